list(APPEND game_sources
    ui/UIHall.cpp
)
