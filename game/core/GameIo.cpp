// The registry's entries and their first-read rules.
#include "game/core/GameIo.h"

#include <memory>

#include "framework/common/AudioMgr.h"
#include "framework/ui/UIMgr.h"
#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/config/PhoneData.h"
#include "game/core/GameDefine.h"
#include "game/core/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/AssetLoader.h"

using platform::Ref;

namespace {
// Scene objects are held by Ref, which gives null once the engine destroys them; the others are
// owned here through unique_ptr. Members are destroyed in reverse order, so uiMgr goes before the
// loader it was built with.
struct Entries {
    Ref<platform::GameObject> manager;
    Ref<::GameManager> gameManager;
    Ref<::GameSceneManager> sceneManager;
    std::unique_ptr<platform::AssetLoader> assets;
    std::unique_ptr<TavoBasic::UI::UIMgr> uiMgr;
    Ref<TavoBasic::Common::AudioMgr> audioMgr;
    std::unique_ptr<::GameData> gameData;
    std::unique_ptr<::PhoneData> phoneData;
};
Entries& E() {
    static Entries entries;
    return entries;
}
}  // namespace

platform::GameObject* GameIo::Manager() {
    Entries& e = E();
    if (platform::GameObject* live = e.manager.Get()) return live;
    // A failed search is not remembered: each call searches the scenes again until a GameManager
    // turns up.
    if (::GameManager* found = platform::Engine::Current().FindObjectOfType<::GameManager>())
        e.manager = Ref<platform::GameObject>(&found->gameObject());
    return e.manager.Get();
}

::GameManager* GameIo::GameManager() {
    Entries& e = E();
    if (::GameManager* live = e.gameManager.Get()) return live;
    // Found through the root object, so this stays null until Manager() finds one, and is looked
    // up again on the next call.
    if (platform::GameObject* root = Manager()) e.gameManager = Ref<::GameManager>(root->GetComponent<::GameManager>());
    return e.gameManager.Get();
}

::GameSceneManager* GameIo::SceneManager() {
    Entries& e = E();
    if (::GameSceneManager* live = e.sceneManager.Get()) return live;
    if (platform::GameObject* root = Manager())
        e.sceneManager = Ref<::GameSceneManager>(root->GetComponent<::GameSceneManager>());
    return e.sceneManager.Get();
}

platform::AssetLoader* GameIo::Assets() {
    Entries& e = E();
    if (!e.assets) e.assets = std::make_unique<platform::AssetLoader>(kAssetRootName);
    return e.assets.get();
}

TavoBasic::UI::UIMgr* GameIo::UIMgr() {
    Entries& e = E();
    // Asking for the panels creates the asset loader first if there is none yet.
    if (!e.uiMgr) e.uiMgr = std::make_unique<TavoBasic::UI::UIMgr>(Assets());
    return e.uiMgr.get();
}

TavoBasic::Common::AudioMgr* GameIo::AudioMgr() {
    using TavoBasic::Common::AudioMgr;
    Entries& e = E();
    if (AudioMgr* live = e.audioMgr.Get()) return live;
    AudioMgr* made = AudioMgr::Create(Assets());
    // One Music setting drives both music and effects, as 1 or 0. It is applied only when the
    // manager is made, so a later change of the setting has to reach the volumes another way.
    const float volume = PhoneData()->LocalData().Music ? 1.0f : 0.0f;
    made->SetVoice(AudioMgr::AudioType::back, volume);
    made->SetVoice(AudioMgr::AudioType::effect, volume);
    e.audioMgr = Ref<AudioMgr>(made);
    return made;
}

::GameData* GameIo::GameData() {
    Entries& e = E();
    if (!e.gameData) e.gameData = std::make_unique<::GameData>();
    return e.gameData.get();
}

::PhoneData* GameIo::PhoneData() {
    Entries& e = E();
    if (!e.phoneData) e.phoneData = std::make_unique<::PhoneData>();
    return e.phoneData.get();
}

::GameConfig* GameIo::GameConfig() {
    ::GameManager* gm = GameManager();
    // A borrowed pointer: the GameManager's shared_ptr keeps the configuration alive.
    return gm ? gm->GameConfig.get() : nullptr;
}

void GameIo::Reset() {
    Entries& e = E();
    // The panel manager was given the loader's raw pointer, so it has to go before the loader
    // does.
    e.uiMgr.reset();
    e.assets.reset();
    e.gameData.reset();
    e.phoneData.reset();
    e.manager.Reset();
    e.gameManager.Reset();
    e.sceneManager.Reset();
    e.audioMgr.Reset();
}

namespace {
bool SameColor(const glm::vec4& x, const glm::vec4& y) {
    const glm::vec4 d = x - y;
    // Alpha counts like the other channels. One 8-bit step in a single channel, 1/255, squares to
    // about 0.000015 and already makes the colours differ.
    return glm::dot(d, d) < 1e-10f;
}
}  // namespace

int GameIo::ContrastTexture2D(const platform::Texture2D* a, const platform::Texture2D* b) {
    if (!a || !b || a->width() != b->width() || a->height() != b->height()) {
        platform::Log::Error("图片大小不一");
        return 1;
    }
    int counted = 0;
    int matching = 0;
    for (int x = 0; x < a->width(); ++x)
        for (int y = 0; y < a->height(); ++y) {
            const glm::vec4 colour = a->GetPixel(x, y);
            // Texels that are transparent black in a are left out of both counts, so whatever b
            // holds there does not change the score.
            if (SameColor(colour, glm::vec4(0.0f))) continue;
            ++counted;
            if (SameColor(colour, b->GetPixel(x, y))) ++matching;
        }
    // Also keeps the division below from being 0/0.
    if (counted == 0) return 100;
    // The cast cuts off the fraction: 151 matches out of 200 counted give 75.5, returned as 75.
    return static_cast<int>(static_cast<float>(matching) / static_cast<float>(counted) * 100.0f);
}
