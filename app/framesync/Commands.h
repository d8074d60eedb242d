// The framesync tool's three commands; each returns the process exit status.
#pragma once

#include "app/framesync/JsonLines.h"
#include "app/framesync/Options.h"

int RunHost(const FrameSyncOptions& options, JsonLines& out);
int RunClient(const FrameSyncOptions& options, JsonLines& out);
int RunDiscover(const FrameSyncOptions& options, JsonLines& out);
