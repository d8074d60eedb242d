list(APPEND game_sources
    ui/UIGameInjection.cpp
    ui/UIGame_EyeBag.cpp
    ui/UIGame_Tattoo.cpp
    ui/UIGame_Wrinkle.cpp
    ui/UIHall.cpp
)
