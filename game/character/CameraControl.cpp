// Placeholder bodies: to be written.
#include "game/character/CameraControl.h"

void CameraControl::DoCameraConfig(ESceneType) {}
void CameraControl::DoCameraFOV(float, float) {}
void CameraControl::ZoomIn(bool) {}
float CameraControl::GetTouchDis() const { return 0.5f; }
void CameraControl::HorAnim(float) {}
