// The resource system's loaders for sound files.
#pragma once

namespace platform {

// Adds the ".wav" and ".mp3" file loaders to Resources, so that Resources::Load<AudioClip> and the
// asset loader read clips from the content folder ("Assets/Resources/AudioClip/0.mp3" is the file
// AudioClip/0.mp3 under the content root). Idempotent; call it again after Resources::Reset.
void RegisterAudioLoaders();

}  // namespace platform
