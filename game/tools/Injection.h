// A touch component that moves an injection canvas's area to the point tapped.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class InjectionCanvas;

class Injection : public platform::Component {
public:
    platform::Ref<::InjectionCanvas> InjectionCanvas;  // the canvas whose area it moves

    void Update() override;
};
