list(APPEND game_sources
    character/AnimatorEvent.cpp
    character/AnimatorIK.cpp
    character/CameraControl.cpp
    character/CharacterAniLogic.cpp
    character/IKData.cpp
    character/PlayerBehaviour.cpp
    character/ScreenDrag.cpp
    character/UICamera.cpp
)
