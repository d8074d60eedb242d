// The framesync tool's three commands; each returns the process exit status.
#pragma once

#include "app/cli/JsonLines.h"
#include "app/framesync/Options.h"
#include "app/framesync/StopSignal.h"

int RunHost(const FrameSyncOptions& options, salon::cli::JsonLines& out);
int RunClient(const FrameSyncOptions& options, salon::cli::JsonLines& out);
int RunDiscover(const FrameSyncOptions& options, salon::cli::JsonLines& out);
