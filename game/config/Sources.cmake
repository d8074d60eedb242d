list(APPEND game_sources
    config/AccountData.cpp
    config/CameraConfig.cpp
    config/GameConfig.cpp
    config/GameData.cpp
    config/GameDataManager.cpp
    config/GameData_Registry.cpp
    config/GameEnums.cpp
    config/Gamelevel.cpp
    config/LevelConfig.cpp
    config/PhoneData.cpp
    config/PixelList.cpp
    config/TextureRef.cpp
    config/UserData.cpp
)
