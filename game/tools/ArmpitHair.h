// The patch of armpit hair: its tufts, and the report to the level flow when the last one is done.
#pragma once

#include <vector>

#include "game/tools/TransformRef.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class ArmpitHairItem;
namespace platform {
class Transform;
}

// On the patch object, which the shaving mode places under the customer's upper spine. Main thread.
class ArmpitHair : public platform::Component {
public:
    static constexpr const char* kTemplatePath = "Assets/Resources/Model/Porp/ArmpitHair.prefab";

    // Authored.
    TransformRef childRoot;  // the tufts are found below it
    float dropSpeed = 2.0f;  // fall speed of a cut strand, units per second
    float fadeSpeed = 2.0f;  // fade of a cut strand per second

    std::vector<platform::Ref<ArmpitHairItem>> items;  // the tufts not yet finished

    // Takes a finished tuft out (it disappears 2 s later); reports the task done to the level flow
    // when the last one leaves. The task is reported once.
    void Remove(ArmpitHairItem* item);

    void Start() override;

    // How often the task was reported (0 or 1).
    int Reports() const { return m_Reports; }

private:
    void ReportDone();
    int m_Reports = 0;
};
