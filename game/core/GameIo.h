// The static registry of the shared services: each entry is made or looked up on first read and
// cached; entries that are scene objects are looked up again once destroyed. Main thread only.
#pragma once

#include "platform/core/GameObject.h"

class GameManager;
class GameSceneManager;
class GameConfig;
class GameData;
class PhoneData;
namespace platform {
class AssetLoader;
class Texture2D;
}
namespace TavoBasic::UI {
class UIMgr;
}
namespace TavoBasic::Common {
class AudioMgr;
}

class GameIo {
public:
    // The root object: the object of the first GameManager in the loaded scenes; null when none.
    static platform::GameObject* Manager();
    static ::GameManager* GameManager();
    static ::GameSceneManager* SceneManager();
    static platform::AssetLoader* Assets();
    static TavoBasic::UI::UIMgr* UIMgr();
    // Made with AudioMgr::Create(Assets()), then both volumes set from the stored Music setting.
    static TavoBasic::Common::AudioMgr* AudioMgr();
    static ::GameData* GameData();
    static ::PhoneData* PhoneData();
    // Not cached: always GameManager()->gameConfig (null without a root object).
    static ::GameConfig* GameConfig();

    // The share of `a`'s texels other than transparent black whose colour `b` has at the same place
    // (channels squared and summed below 1e-10), in percent, truncated. Textures of different
    // sizes (or a missing one) log "图片大小不一" and give 1. When `a` is all transparent black there
    // is nothing to disagree with: 100. Both must be CPU-readable.
    static int ContrastTexture2D(const platform::Texture2D* a, const platform::Texture2D* b);

    // Drops every cached entry (a new engine run in the same process: tests, tools).
    static void Reset();
};
