list(APPEND game_sources
    core/EventManager.cpp
    core/EventMessageArgs.cpp
    core/GameDelayEvents.cpp
    core/GameIo.cpp
    core/GameManager.cpp
    core/GlobalGenerator.cpp
    core/Loom.cpp
    core/Util.cpp
    core/WaitForTheDelay.cpp
)
