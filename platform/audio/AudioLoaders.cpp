// Sound file loaders of the resource system.
#include "platform/audio/AudioLoaders.h"

#include "platform/audio/Mp3Decoder.h"
#include "platform/audio/WavCodec.h"
#include "platform/resources/Resources.h"

namespace platform {

// Ties the two sound file extensions to their decoders; the lambdas spell out their return type so
// that each result converts to the shared Asset pointer.
void RegisterAudioLoaders() {
    Resources::AddFileLoader(".wav", [](const std::string& file, std::string* error) -> std::shared_ptr<Asset> {
        return LoadWav(file, error);
    });
    Resources::AddFileLoader(".mp3", [](const std::string& file, std::string* error) -> std::shared_ptr<Asset> {
        return LoadMp3(file, error);
    });
}

}  // namespace platform
