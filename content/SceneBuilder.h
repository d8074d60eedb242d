// The first scene: the entry point, the cameras and the UI root the panels hang under.
#pragma once

void BuildFirstScene();
