// The names of the event bus: every event the game defines, each constant named as its value.
#pragma once

// Gives posters and listeners one spelling for each event key. EventManager turns the constant
// into a std::string and finds the chain by its text, not by the pointer, so a listener registered
// with a literal of the same text lands in the same chain. Two constants given equal values would
// share one chain, and a value changed here no longer matches a literal written elsewhere. The
// keys say nothing about the payload; that is agreed between poster and listener.
struct EventKey {
    static constexpr const char* EnterGameMode = "EnterGameMode";
    static constexpr const char* ExitGameMode = "ExitGameMode";
    static constexpr const char* GameOver = "GameOver";
    static constexpr const char* GameOverRoleStandUp = "GameOverRoleStandUp";
    // EyeBagModeData::TaskDone posts this with a null payload, so a listener has to check args
    // before reading it.
    static constexpr const char* GameRoleResetFace = "GameRoleResetFace";
    static constexpr const char* StartTake = "StartTake";
    static constexpr const char* UpdateTake = "UpdateTake";
    static constexpr const char* EndTake = "EndTake";
    static constexpr const char* InjectionStateUpdate = "InjectionStateUpdate";
    static constexpr const char* StartInjectionArea = "StartInjectionArea";
    static constexpr const char* ProjectorDone = "ProjectorDone";
    static constexpr const char* AccountUpdates = "AccountUpdates";
    static constexpr const char* CreateHall = "CreateHall";
    static constexpr const char* GameRoleEyeLookLeft = "GameRoleEyeLookLeft";
    static constexpr const char* GameRoleEyeLookRight = "GameRoleEyeLookRight";
    static constexpr const char* GameRoleEyeLookIder = "GameRoleEyeLookIder";
    static constexpr const char* GameRoleCloseAllEyes = "GameRoleCloseAllEyes";
    static constexpr const char* GameRoleOpenAllEyes = "GameRoleOpenAllEyes";
    static constexpr const char* GameRoleRotHeadLeft = "GameRoleRotHeadLeft";
    static constexpr const char* GameRoleRotHeadRight = "GameRoleRotHeadRight";
    static constexpr const char* GameRoleRotHeadCenter = "GameRoleRotHeadCenter";
    static constexpr const char* UpdateGameModePro = "UpdateGameModePro";
    static constexpr const char* CameraModeUpdate = "CameraModeUpdate";
    static constexpr const char* GameStart = "GameStart";
    static constexpr const char* StartScan = "StartScan";
    static constexpr const char* InsertFailure = "InsertFailure";
    static constexpr const char* EndPat = "EndPat";
    static constexpr const char* GameSettle = "GameSettle";
    static constexpr const char* CameraUpdate = "CameraUpdate";
    static constexpr const char* DragProjector = "DragProjector";
    static constexpr const char* EndDragProjector = "EndDragProjector";
};
