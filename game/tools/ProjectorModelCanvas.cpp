// Placeholder bodies: to be written.
#include "game/tools/ProjectorModelCanvas.h"

void ProjectorModelCanvas::PostData(const glm::vec3&, const glm::mat4&) {}
void ProjectorModelCanvas::PostFadeData(const std::string&, bool) {}
void ProjectorModelCanvas::SetProjectoData(const glm::vec3&, const glm::mat4&) {}
void ProjectorModelCanvas::SetFadeAnim(const std::string&, bool) {}
