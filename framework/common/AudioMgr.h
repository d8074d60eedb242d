// Music and sound effects by resource path, one volume per kind of sound.
// For now this is the start-up surface only (creation and volumes); playback lands with the audio
// engine behind the sources.
#pragma once

#include <map>
#include <string>

#include "platform/core/Component.h"

namespace platform {
class AssetLoader;
}

namespace TavoBasic::Common {

class AudioMgr : public platform::Component {
public:
    enum class PlayType : int32_t { OnlyOne = 0, NoLimit = 1, OnShot = 2 };
    enum class AudioType : int32_t { back = 0, effect = 1 };

    // A new object "AudioMgr" carrying the manager, which loads clips through `assets`.
    static AudioMgr* Create(platform::AssetLoader* assets);
    void Init(platform::AssetLoader* assets) { m_assets = assets; }

    void SetVoice(AudioType type, float v) { voiceDic[type] = v; }
    // The volume of a kind; 1 for a kind never set.
    float GetVoice(AudioType type) const;

    void Play(const std::string& name, bool loop, PlayType type, AudioType aType);
    void Stop(const std::string& name, float Fadeout);

    std::map<AudioType, float> voiceDic;

private:
    platform::AssetLoader* m_assets = nullptr;
};

}  // namespace TavoBasic::Common
