// The first scene: the room, the camera rig, the UI camera and root, the step watcher and the
// entry point.
#pragma once

// Builds the first scene's objects in the active scene (the engine's builder for kFirstScene).
void BuildFirstScene();
