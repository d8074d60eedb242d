// Templates of the panels that start-up opens: the hall and the fade curtain.
#pragma once

void RegisterPanelTemplates();
