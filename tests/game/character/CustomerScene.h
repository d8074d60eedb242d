// The game's first scene from the shipped content, with the fixture customer registered under the
// customer template's path: the setting of the customer and camera tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "content/GameContent.h"
#include "content/RoleTemplate.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/CameraConfig.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/config/Gamelevel.h"
#include "game/core/GameIo.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"
#include "tests/game/character/RoleFixture.h"

class CustomerScene : public ::testing::Test {
protected:
    void SetUp() override {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::Random::InitState(7);
        const char* content = std::getenv("SALON_TEST_CONTENT");
        platform::Resources::SetContentRoot(content && *content ? content : SALON_SOURCE_DIR "/content");
        platform::Resources::ClearCache();
        CameraConfig::ResetConfigDic();
        Gamelevel::ResetLevelDic();
        RegisterGameContent();
        if (fixtureModel)
            RegisterRoleTemplate([this](const std::string&, std::string*) { return rolefixture::BuildModel(omit); });
        engine.LoadScene(kFirstScene);
        engine.Step();
    }
    void TearDown() override { GameIo::Reset(); }

    // The customer as the level flow places it: at "InitPos", under the scene's plane.
    PlayerBehaviour* Spawn() {
        GameConfig* config = GameIo::GameConfig();
        if (!config) return nullptr;
        const PlayerMoveParameter& init = config->PlayerDic().at("InitPos");
        platform::GameObject* role =
            GameIo::GameData()->LoadRole(0, init.pos, platform::EulerToQuat(init.rat), glm::vec3(1.0f));
        return role ? role->GetComponent<PlayerBehaviour>() : nullptr;
    }
    // A customer already on the seat, facing the room, its body animator out of any transition.
    PlayerBehaviour* SpawnSeated() {
        PlayerBehaviour* player = Spawn();
        if (!player) return nullptr;
        engine.Step();
        player->isEnterSite = true;
        player->transform().SetPosition(Place("Chair").pos + glm::vec3(0, 0, PlayerBehaviour::kSeatSlide));
        player->transform().SetEulerAngles({0, 180, 0});
        engine.Step();
        StepUntil([&] { return !player->CharacterAniLogic->m_animator->IsInTransition(0); }, 100);
        return player;
    }
    // Steps until `done` holds (checked before each frame), at most `maxFrames` frames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step();
        }
        return done();
    }
    void StepFor(float seconds) {
        const double end = engine.time() + seconds;
        while (engine.time() < end - 1e-6) engine.Step();
    }
    const PlayerMoveParameter& Place(const char* name) { return GameIo::GameConfig()->PlayerDic().at(name); }

    platform::Engine engine;
    // The fixture model under the customer's path; false: the shipped customer.
    bool fixtureModel = true;
    rolefixture::Omit omit;
};
