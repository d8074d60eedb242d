// The game booted through its first scene with the shipped content (root object, hall, curtain),
// an in-memory store, recorded haptics, and short helpers to click by name and open panels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/GameContent.h"
#include "framework/ui/UIMgr.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/haptics/RecordingHaptics.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UI.h"

namespace paneltest {

inline std::string ContentRoot() {
    const char* content = std::getenv("SALON_TEST_CONTENT");
    return content ? content : SALON_SOURCE_DIR "/content";
}

class PanelTest : public ::testing::Test {
protected:
    explicit PanelTest(platform::EngineOptions options = {}) : engine(options) {}

    void SetUp() override {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::Random::InitState(7);
        platform::Resources::SetContentRoot(ContentRoot());
        RegisterGameContent();
        engine.LoadScene(kFirstScene);
        engine.Step();
    }
    void TearDown() override { GameIo::Reset(); }

    TavoBasic::UI::UIMgr& UI() { return *GameIo::UIMgr(); }

    // A click at the control's centre through the pointer routing.
    bool Click(const std::string& name) { return platform::UIFinger::ClickAndRun(engine, name); }
    // A press and release at a screen point, whatever is there.
    void Tap(glm::vec2 point) {
        platform::UIFinger::ClickAt(point);
        engine.RunFrames(3);
    }
    void RunSeconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 100.0f + 0.5f)); }

    // Loads level `index` of the shipped content as the current level.
    void LoadLevel(int index) {
        platform::Prefs::SetInt(GameConfig::kCurrentTaskIndexKey, index);
        GameIo::GameData()->LoadGameLevle();
    }

    template <class T>
    T* Open(const char* path) {
        return UI().CreateUIByPath<T>(path);
    }

    platform::Engine engine;
    platform::RecordingHaptics::Scope haptics;
};

}  // namespace paneltest
