// The content module: the code that builds the game's templates and registers them by path, the
// file loaders of the content folder, and the first scene.
#pragma once

// Registers every template, loader and scene builder of the game with the resources and the current
// engine. Call once per engine run, after the content root is set.
void RegisterGameContent();

// The name of the first scene (its builder places the GlobalGenerator).
inline constexpr const char* kFirstScene = "Main";
