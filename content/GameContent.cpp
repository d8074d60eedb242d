// Registration of the game's content: loaders, templates, the first scene.
#include "content/GameContent.h"

#include "content/PanelTemplates.h"
#include "content/RootTemplate.h"
#include "content/SceneBuilder.h"
#include "platform/core/Engine.h"
#include "platform/anim/AnimationJson.h"
#include "platform/audio/AudioLoaders.h"
#include "platform/render/PngCodec.h"

void RegisterGameContent() {
    platform::RegisterPngLoader();
    platform::AnimationJson::RegisterLoaders();
    platform::RegisterAudioLoaders();
    RegisterRootTemplate();
    RegisterPanelTemplates();
    platform::Engine::Current().RegisterSceneBuilder(kFirstScene, BuildFirstScene);
}
