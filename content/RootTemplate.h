// The root object's template "Game/GameManager": the GameManager with its configuration asset and
// the scene manager with the scene's references.
#pragma once

void RegisterRootTemplate();
