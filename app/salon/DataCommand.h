// `salon data list` and `salon data reset`.
#pragma once

#include "app/salon/Options.h"

int RunDataList(const SalonOptions& options);
int RunDataReset(const SalonOptions& options);
