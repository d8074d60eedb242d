// Boot order of a run: data folder and store, content, engine, the first scene's entry point.
#include "app/salon/GameRun.h"

#include <iostream>

#include "app/salon/Trace.h"
#include "content/GameContent.h"
#include "game/core/GameIo.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/core/Random.h"
#include "platform/files/Paths.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"

int RunGame(const SalonOptions& o, RunDriver& driver) {
    const std::string content = platform::Resources::FindContentRoot(o.contentDir);
    if (content.empty()) {
        std::cerr << "salon: no readable content folder"
                  << (o.contentDir.empty() ? std::string(" next to the executable (use --content DIR)")
                                           : " at " + o.contentDir)
                  << "\n";
        return 1;
    }
    platform::Resources::SetContentRoot(content);
    salon::PlaySession session(o);
    if (auto status = session.Load(content)) return *status;
    std::string error;
    if (!driver.Prepare(&error)) {
        std::cerr << "salon: " << error << "\n";
        return 1;
    }
    if (auto status = session.OpenRecording()) return *status;
    if (!o.dataDir.empty()) platform::Paths::SetDataDir(o.dataDir);
    // A store that cannot be opened is logged by the store itself (its path, why, and that the game
    // goes on without saved data); saying it a second time here would only repeat it.
    if (!session.replaying()) platform::Prefs::Open("");
    session.StoreReady();

    TavoBasic::LogHelper::Init();
    TavoBasic::XDebug::SetMask(o.logChannels);
    if (auto seed = session.Seed()) platform::Random::InitState(*seed);
    InstallTraces(o.trace);

    int status = 0;
    {
        const platform::EngineOptions engineOptions = driver.engineOptions();
        platform::Engine engine(engineOptions);
        session.SetClock(engine, !engineOptions.simulatedClock);
        RegisterGameContent();
        engine.LoadScene(kFirstScene);
        session.Attach(engine);
        status = driver.Run(engine, session);
        if (auto closed = session.Detach(engine); closed && status == 0) status = *closed;
        GameIo::Reset();
    }
    RemoveTraces();
    platform::Prefs::Close();
    return status;
}
