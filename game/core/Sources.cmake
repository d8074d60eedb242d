list(APPEND game_sources
    core/EventManager.cpp
    core/EventMessageArgs.cpp
    core/EyeBagModeData.cpp
    core/GameDelayEvents.cpp
    core/GameIo.cpp
    core/GameManager.cpp
    core/GameModeDataBase.cpp
    core/GameStateMgr.cpp
    core/GlobalGenerator.cpp
    core/InjectionModeData.cpp
    core/Loom.cpp
    core/ShaveArmpitsData.cpp
    core/TattooModeData.cpp
    core/Util.cpp
    core/WaitForTheDelay.cpp
    core/WrinkleModelData.cpp
)
