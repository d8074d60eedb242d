// The boot and shutdown every run shares (data folder and store, content, logging, randomness,
// traces, the engine and the first scene), around what a windowed or headless run does with it.
#pragma once

#include <string>

#include "app/salon/Options.h"
#include "app/salon/PlaySession.h"
#include "platform/core/Engine.h"

class RunDriver {
public:
    virtual ~RunDriver() = default;
    virtual platform::EngineOptions engineOptions() const { return {}; }
    // Before the engine exists (a window, a GL context). False stops the run: exit 1, `error` printed.
    virtual bool Prepare(std::string* error) = 0;
    // With the first scene loaded (content registered) and the session attached (its player, replay
    // or recording); returns the exit status. The driver calls session.AfterFrame after each frame.
    // The engine is then torn down (every component told the application quits) and the store closed.
    virtual int Run(platform::Engine& engine, salon::PlaySession& session) = 0;
};

int RunGame(const SalonOptions& options, RunDriver& driver);
