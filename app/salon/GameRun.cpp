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
    std::string error;
    if (!driver.Prepare(&error)) {
        std::cerr << "salon: " << error << "\n";
        return 1;
    }
    if (!o.dataDir.empty()) platform::Paths::SetDataDir(o.dataDir);
    std::string storeError;
    if (!platform::Prefs::Open("", &storeError))
        std::cerr << "salon: " << storeError << "; playing on defaults, nothing will be saved\n";

    TavoBasic::LogHelper::Init();
    TavoBasic::XDebug::SetMask(o.logChannels);
    if (o.seed) platform::Random::InitState(*o.seed);
    InstallTraces(o.trace);

    int status = 0;
    {
        platform::Engine engine(driver.engineOptions());
        RegisterGameContent();
        engine.LoadScene(kFirstScene);
        status = driver.Run(engine);
        GameIo::Reset();
    }
    RemoveTraces();
    platform::Prefs::Close();
    return status;
}
