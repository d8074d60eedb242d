// Constants of the game: panel resource paths, the fixed account name, the root template folder.
#pragma once

struct GameDefine {
    static constexpr const char* UIHall = "Assets/Resources/UI/UIHall.prefab";
    static constexpr const char* UIFade = "Assets/Resources/UI/UIFade.prefab";
    static constexpr const char* UIGameProcess = "Assets/Resources/UI/UIGameProcess.prefab";
    static constexpr const char* UIGameEnd = "Assets/Resources/UI/UIGameEnd.prefab";
    static constexpr const char* UIGame_Injection = "Assets/Resources/UI/UIGame_Injection.prefab";
    static constexpr const char* UIGame_Tattoo = "Assets/Resources/UI/UIGame_Tattoo.prefab";
    static constexpr const char* UIGame_Wrinkle = "Assets/Resources/UI/UIGame_Wrinkle.prefab";
    static constexpr const char* UIGame_EyeBag = "Assets/Resources/UI/UIGame_EyeBag.prefab";
    static constexpr const char* DefineAccount = "DefineAccount";
};

struct Const {
    // The resource folder of the root object's template.
    static constexpr const char* GamePrefabDir = "Game/";
};

// The asset loader's fixed root name, shared by every load of the game.
inline constexpr const char* kAssetRootName = "salon";
