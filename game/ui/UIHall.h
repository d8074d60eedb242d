// The hall, the game's home screen. For now its start only: load the current level, announce the
// hall and start the hall music (the currencies, the start button and the menus come with the hall's
// full panel).
#pragma once

#include "framework/ui/UIBase.h"

class UIHall : public TavoBasic::UI::UIBase {
public:
    static constexpr const char* kHallMusic = "Assets/Resources/AudioClip/0.mp3";
    void Start() override;
};
