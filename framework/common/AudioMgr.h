// Music and sound effects by resource path: a pool of audio sources on the manager's own object, each
// clip loaded once and kept while a source is filed under it, one volume per kind of sound.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class AssetHandle;
class AssetLoader;
class AudioClip;
class AudioSource;
}  // namespace platform

namespace TavoBasic::Common {

// Main thread only, like the scene. Playback keeps time on the engine's clock (platform/audio), so a
// source's IsPlay turns false in the first frame at or past the end of a clip that does not loop.
class AudioMgr : public platform::Component {
public:
    enum class PlayType : int32_t {
        OnlyOne = 0,  // one source per clip: a clip that already has a source plays again on it
        NoLimit = 1,  // every call takes a free source, so a clip may sound several times at once
        OnShot = 2,   // as NoLimit, and the clip is fired as a one-shot on the source
    };
    enum class AudioType : int32_t { back = 0, effect = 1 };

    // One pooled player.
    class MAudioSource {
    public:
        std::string clipName;  // the path of the clip the source last played
        AudioType aType = AudioType::back;
        platform::Ref<platform::AudioSource> mAS;
        // Whether mAS is playing now (false once its component is gone).
        bool IsPlay() const;

    private:
        friend class AudioMgr;
        platform::Tween m_Fade;  // Stop's fade-out while it runs
    };
    using SourceList = std::vector<std::shared_ptr<MAudioSource>>;

    // A new object "AudioMgr" carrying the manager, which loads clips through `assets` (not owned; it
    // must outlive the manager's use of it, or be replaced with Init).
    static AudioMgr* Create(platform::AssetLoader* assets);
    void Init(platform::AssetLoader* assets);

    // Plays the clip at path `name` on a source chosen by `type` (see GetAS), filed under `aType`.
    // A path with no audio clip logs "no audio:<path>" on channel 0x80000000 and takes no source.
    void Play(const std::string& name, bool loop, PlayType type, AudioType aType);
    // Fades every playing source filed under `name` to silence over `Fadeout` seconds of game time
    // with a tween of the default easing, then stops it. Sources of that path that are not playing
    // are left alone.
    void Stop(const std::string& name, float Fadeout);

    // Stores the volume of a kind and applies it at once to that kind's playing sources; sources not
    // playing take it when they are handed out next.
    void SetVoice(AudioType type, float v);
    // The volume of a kind; a kind never set is stored as 1 and reads 1.
    float GetVoice(AudioType type);

    // The clip at a path, loaded on first use and cached (an empty result too, once the path loaded to
    // something that is not a clip). Null when there is no clip.
    std::shared_ptr<platform::AudioClip> GetAC(const std::string& name);
    // The source that is to play `name`: filed under `name` and `aType`, its volume set.
    std::shared_ptr<MAudioSource> GetAS(const std::string& name, PlayType type, AudioType aType);
    // The sources filed under `name`, or null when the path was never played.
    const SourceList* GetAllAS(const std::string& name) const;
    // Drops every source that is not playing and releases the clips no source is filed under any more.
    void ClearNoUse();
    // Releases every clip, empties all tables and destroys the manager's object.
    void DestroyAll();

    void OnDestroy() override;

    // Declaration order as the manager's records list them.
    std::map<AudioType, float> voiceDic;
    std::map<std::string, SourceList> asDic;
    std::map<AudioType, SourceList> audioTypeDic;
    SourceList asList;  // every source ever made, in creation order
    std::map<std::string, std::shared_ptr<platform::AudioClip>> audioDic;
    std::map<std::string, std::shared_ptr<platform::AssetHandle>> AssetDic;
    platform::AssetLoader* assets = nullptr;

private:
    struct LoaderRef {
        platform::AssetLoader* loader = nullptr;
        std::weak_ptr<bool> alive;  // the loader's token: no release through a loader that is gone
    };
    // Forgets the clip of `name` and gives its handle back to the loader it came from.
    void DropClip(const std::string& name);
    void ReleaseHandle(const std::string& name, const std::shared_ptr<platform::AssetHandle>& handle);
    void ReleaseAllHandles();
    std::shared_ptr<MAudioSource> NewSource();
    static void Unfile(SourceList& list, const std::shared_ptr<MAudioSource>& source);

    LoaderRef m_Assets;                             // `assets` with its token
    std::map<std::string, LoaderRef> m_HandleFrom;  // the loader each AssetDic handle came from
};

}  // namespace TavoBasic::Common
