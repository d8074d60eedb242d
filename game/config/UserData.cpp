// Loading the account.
#include "game/config/UserData.h"

#include "game/core/GameDefine.h"

void UserData::Awake() {
    // The engine has no collector to run here: memory is released as objects go.
    LoadAccountData(GameDefine::DefineAccount);
}

void UserData::LoadAccountData(const std::string& account) {
    GameDataManager::sign = account;
    AccountData = std::make_shared<::AccountData>();
    AccountData->ReadInfo();
}
