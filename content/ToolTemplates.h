// The templates of the procedure tools (laser, smoothing tools, projector, syringe, shaver, armpit hair), registered by path.
#pragma once

void RegisterToolTemplates();
