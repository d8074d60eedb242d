// The audio manager: source pool, clip cache with handle release, volumes per kind, fade-outs.
#include "framework/common/AudioMgr.h"

#include <algorithm>

#include "logging/XDebug.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/resources/AssetLoader.h"
#include "platform/tween/Tweens.h"

namespace TavoBasic::Common {
namespace {

// The top bit: the channel of the audio manager's errors, with no registered name.
constexpr uint32_t kAudioLogKey = 0x80000000u;

}  // namespace

// The other methods treat false as free for reuse, so a source whose component is gone is handed
// out again, and GetAS then gives it a new component.
bool AudioMgr::MAudioSource::IsPlay() const {
    const platform::AudioSource* as = mAS.Get();
    return as && as->isPlaying();
}

AudioMgr* AudioMgr::Create(platform::AssetLoader* assets) {
    platform::GameObject* object = platform::GameObject::Create("AudioMgr");
    AudioMgr* mgr = object->AddComponent<AudioMgr>();
    mgr->Init(assets);
    return mgr;
}

void AudioMgr::Init(platform::AssetLoader* loader) {
    assets = loader;
    // The token is stored with the pointer because the pointer alone cannot tell whether the
    // loader still exists. A null loader gets an empty token, which counts as expired.
    m_Assets = {loader, loader ? std::weak_ptr<bool>(loader->AliveToken()) : std::weak_ptr<bool>()};
}

void AudioMgr::Play(const std::string& name, bool loop, PlayType type, AudioType aType) {
    std::shared_ptr<platform::AudioClip> clip = GetAC(name);
    if (!clip) {
        XDebug::LogError("no audio:" + name, kAudioLogKey);
        return;
    }
    // Fetched after the clip, so a failed load disturbs no source. GetAS relies on this order too:
    // it spares the cache entry of `name` when it recycles a source.
    std::shared_ptr<MAudioSource> source = GetAS(name, type, aType);
    platform::AudioSource* as = source->mAS.Get();
    if (!as) return;
    as->SetClip(clip);
    as->SetLoop(loop);
    if (type == PlayType::OnShot)
        as->PlayOneShot(clip);
    else
        as->Play();
}

void AudioMgr::Stop(const std::string& name, float Fadeout) {
    const SourceList* list = GetAllAS(name);
    if (!list) return;
    for (const auto& source : *list) {
        if (!source->IsPlay()) continue;
        // The tween's callbacks hold this reference, not a raw pointer, and test it each time,
        // because the component may be destroyed during the fade.
        platform::Ref<platform::AudioSource> as = source->mAS;
        // Ends the fade of an earlier Stop, so that two tweens never drive the same volume.
        source->m_Fade.Kill(false);
        source->m_Fade = platform::Tweens::To([as] { return as ? as->volume() : 0.0f; },
                                              [as](float v) {
                                                  if (as) as->SetVolume(v);
                                              },
                                              0.0f, Fadeout)
                             .SetTarget(*as.Get())
                             .OnComplete([as] {
                                 if (as) as->Stop();
                             });
    }
}

void AudioMgr::SetVoice(AudioType type, float v) {
    voiceDic[type] = v;
    auto it = audioTypeDic.find(type);
    if (it == audioTypeDic.end()) return;
    // IsPlay also proves that the component exists, which makes the dereference of mAS valid.
    for (const auto& source : it->second)
        if (source->IsPlay()) source->mAS->SetVolume(v);
}

// try_emplace inserts 1 only when the kind has no entry; a stored volume, 0 included, is left as
// it is.
float AudioMgr::GetVoice(AudioType type) { return voiceDic.try_emplace(type, 1.0f).first->second; }

std::shared_ptr<platform::AudioClip> AudioMgr::GetAC(const std::string& name) {
    // A hit may hold a null clip, for a path that loaded to something else. Such a path is not
    // loaded again.
    if (auto it = audioDic.find(name); it != audioDic.end()) return it->second;
    // The token is checked before `assets` is touched, since the loader is not owned and may be
    // gone.
    if (!assets || m_Assets.alive.expired()) return nullptr;
    std::shared_ptr<platform::AssetHandle> handle = assets->Load(name);
    if (!handle) return nullptr;
    if (!handle->asset()) {
        assets->Unload(handle);  // nothing to keep, and nothing cached: the loader forgets it too
        return nullptr;
    }
    // A handle still held under this name goes back before it is overwritten. This must come
    // before the new loader is recorded, because ReleaseHandle reads and erases the entry in
    // m_HandleFrom.
    if (auto old = AssetDic.find(name); old != AssetDic.end()) ReleaseHandle(name, old->second);
    AssetDic[name] = handle;
    // Kept per handle because Init may switch loaders later, while a handle must return to the one
    // that made it.
    m_HandleFrom[name] = m_Assets;
    std::shared_ptr<platform::AudioClip> clip = handle->As<platform::AudioClip>();
    audioDic[name] = clip;
    return clip;
}

std::shared_ptr<AudioMgr::MAudioSource> AudioMgr::GetAS(const std::string& name, PlayType type, AudioType aType) {
    std::shared_ptr<MAudioSource> source;
    if (type == PlayType::OnlyOne) {
        // The source is taken even while it plays, so the sound restarts on it. The list can be
        // empty when its sources were recycled for other paths.
        if (auto it = asDic.find(name); it != asDic.end() && !it->second.empty()) source = it->second.front();
    }
    if (!source) {
        // Takes the first idle source in creation order. If all are busy the pool grows by one;
        // there is no upper limit.
        for (const auto& candidate : asList) {
            if (!candidate->IsPlay()) {
                source = candidate;
                break;
            }
        }
        if (source) {
            const std::string oldName = source->clipName;
            if (auto it = asDic.find(oldName); it != asDic.end()) {
                Unfile(it->second, source);
                // Recycling the last source of another path frees that path's clip. When both
                // names are equal the clip must stay: it is about to play, and the source is filed
                // under the same name again below.
                if (it->second.empty() && oldName != name) DropClip(oldName);
            }
            if (auto it = audioTypeDic.find(source->aType); it != audioTypeDic.end()) Unfile(it->second, source);
        } else {
            source = NewSource();
            asList.push_back(source);
        }
        source->clipName = name;
        source->aType = aType;
        // Every pooled source is filed once by path and once by kind. Unfile must therefore run on
        // both old lists before this point, or Stop and SetVoice would reach it under its former
        // path or kind.
        asDic[name].push_back(source);
        audioTypeDic[aType].push_back(source);
    }
    // A fade still running from Stop would silence and stop the sound about to start.
    source->m_Fade.Kill(false);
    if (!source->mAS) source->mAS = NewSource()->mAS;  // its component was destroyed from outside
    // Set at every hand-out, because a fade leaves the source at a lowered volume, down to 0 when
    // it ran to its end, and because SetVoice passes over idle sources.
    source->mAS->SetVolume(GetVoice(source->aType));
    return source;
}

// The result points into asDic and may be an empty list, since recycling and ClearNoUse leave the
// entry in place. Do not keep it beyond DestroyAll.
const AudioMgr::SourceList* AudioMgr::GetAllAS(const std::string& name) const {
    auto it = asDic.find(name);
    return it == asDic.end() ? nullptr : &it->second;
}

void AudioMgr::ClearNoUse() {
    for (size_t i = 0; i < asList.size(); ++i) {
        // This copy keeps the source alive after it is erased from asList, as its name and kind
        // are still needed to unfile it.
        std::shared_ptr<MAudioSource> source = asList[i];
        if (source->IsPlay()) continue;
        // Index i is visited again after a removal. With idle A, playing B and idle C, A goes at
        // 0, B is passed at 0, and C goes at 1.
        asList.erase(asList.begin() + static_cast<std::ptrdiff_t>(i));
        --i;  // the next source now sits at i (wraps to the loop's ++i)
        if (auto it = asDic.find(source->clipName); it != asDic.end()) {
            Unfile(it->second, source);
            if (it->second.empty()) DropClip(source->clipName);
        }
        if (auto it = audioTypeDic.find(source->aType); it != audioTypeDic.end()) Unfile(it->second, source);
    }
}

void AudioMgr::DestroyAll() {
    // Goes first, while the handle and loader tables are still filled. It leaves them empty, so a
    // later OnDestroy returns nothing twice.
    ReleaseAllHandles();
    voiceDic.clear();
    asDic.clear();
    audioTypeDic.clear();
    asList.clear();
    audioDic.clear();
    platform::GameObject::Destroy(&gameObject());
}

void AudioMgr::OnDestroy() {
    // Destroyed without DestroyAll (the registry makes a new manager then): the handles still go back.
    ReleaseAllHandles();
    // Stops running fades, so that no tween outlives the manager that started it.
    for (const auto& source : asList) source->m_Fade.Kill(false);
}

void AudioMgr::DropClip(const std::string& name) {
    audioDic.erase(name);
    if (auto it = AssetDic.find(name); it != AssetDic.end()) {
        // Released before the erase, because the handle is passed by reference to the map entry.
        ReleaseHandle(name, it->second);
        AssetDic.erase(it);
    }
}

// Leaves the AssetDic entry for the caller to erase or overwrite.
void AudioMgr::ReleaseHandle(const std::string& name, const std::shared_ptr<platform::AssetHandle>& handle) {
    LoaderRef from = m_Assets;
    // The recorded loader wins over the current one: after a switch from loader A to B, a handle
    // loaded through A still returns to A. If A is gone, the handle is not passed to any loader.
    if (auto it = m_HandleFrom.find(name); it != m_HandleFrom.end()) {
        from = it->second;
        m_HandleFrom.erase(it);
    }
    if (handle && from.loader && !from.alive.expired()) from.loader->Unload(handle);
}

void AudioMgr::ReleaseAllHandles() {
    // ReleaseHandle changes m_HandleFrom but not AssetDic, so the iteration stays valid.
    for (const auto& [name, handle] : AssetDic) ReleaseHandle(name, handle);
    AssetDic.clear();
    m_HandleFrom.clear();
}

// Adds the component to the manager's own object but puts the source in no table; pooling and
// filing are up to GetAS.
std::shared_ptr<AudioMgr::MAudioSource> AudioMgr::NewSource() {
    auto source = std::make_shared<MAudioSource>();
    platform::AudioSource* as = gameObject().AddComponent<platform::AudioSource>();
    as->SetPlayOnAwake(false);
    source->mAS = platform::Ref<platform::AudioSource>(as);
    return source;
}

// A source that is not in the list changes nothing. The list may end up empty, and the caller
// decides whether its clip is dropped.
void AudioMgr::Unfile(SourceList& list, const std::shared_ptr<MAudioSource>& source) {
    list.erase(std::remove(list.begin(), list.end(), source), list.end());
}

}  // namespace TavoBasic::Common
