list(APPEND game_sources
    ui/UIGameEnd.cpp
    ui/UIGameInjection.cpp
    ui/UIGameProcess.cpp
    ui/UIGame_EyeBag.cpp
    ui/UIGame_Tattoo.cpp
    ui/UIGame_Wrinkle.cpp
    ui/UIHall.cpp
    ui/UIPanelTools.cpp
    ui/UIProcessItem.cpp
    ui/UISet.cpp
    ui/UIWG.cpp
)
