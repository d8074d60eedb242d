// Registration of the game's content: loaders, templates, the first scene.
#include "content/GameContent.h"

#include "content/PanelTemplates.h"
#include "content/RoleTemplate.h"
#include "content/RootTemplate.h"
#include "content/SceneBuilder.h"
#include "content/ShaderLibrary.h"
#include "content/ToolTemplates.h"
#include "platform/core/Engine.h"
#include "platform/anim/AnimationJson.h"
#include "platform/audio/AudioLoaders.h"
#include "platform/render/PngCodec.h"
#include "platform/resources/Resources.h"

// Hooks the game's content into the platform: the file loaders go first, then the shaders, the
// templates, and last the first scene's builder, which the current engine keeps under kFirstScene.
void RegisterGameContent() {
    platform::RegisterPngLoader();
    platform::AnimationJson::RegisterLoaders();
    platform::RegisterAudioLoaders();
    // The root is passed as it stands now; one set later does not reach this call.
    RegisterShaders(platform::Resources::ContentRoot());
    RegisterRootTemplate();
    RegisterPanelTemplates();
    RegisterToolTemplates();
    RegisterRoleTemplate();
    platform::Engine::Current().RegisterSceneBuilder(kFirstScene, BuildFirstScene);
}
