// Start-up surface of the audio manager.
#include "framework/common/AudioMgr.h"

#include "platform/core/GameObject.h"

namespace TavoBasic::Common {

AudioMgr* AudioMgr::Create(platform::AssetLoader* assets) {
    platform::GameObject* object = platform::GameObject::Create("AudioMgr");
    AudioMgr* mgr = object->AddComponent<AudioMgr>();
    mgr->m_assets = assets;
    return mgr;
}

float AudioMgr::GetVoice(AudioType type) const {
    auto it = voiceDic.find(type);
    return it == voiceDic.end() ? 1.0f : it->second;
}

void AudioMgr::Play(const std::string&, bool, PlayType, AudioType) {}
void AudioMgr::Stop(const std::string&, float) {}

}  // namespace TavoBasic::Common
