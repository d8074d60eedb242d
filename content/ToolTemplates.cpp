// Placeholder: to be written.
#include "content/ToolTemplates.h"

void RegisterToolTemplates() {}
