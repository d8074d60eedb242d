list(APPEND game_sources
    character/AnimatorEvent.cpp
    character/AnimatorIK.cpp
    character/CameraControl.cpp
    character/CameraManager.cpp
    character/CameraView.cpp
    character/CharacterAniLogic.cpp
    character/FaceCollider.cpp
    character/FaceUpdate.cpp
    character/GameRoom0.cpp
    character/GameRoomCamMgr.cpp
    character/GameSceneManager.cpp
    character/IKData.cpp
    character/PlayerBehaviour.cpp
    character/ScreenDrag.cpp
    character/UICamera.cpp
)
