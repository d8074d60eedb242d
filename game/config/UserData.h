// The component singleton that holds the loaded account.
#pragma once

#include <memory>
#include <string>

#include "framework/common/MonoSingletion.h"
#include "game/config/AccountData.h"

class UserData : public TavoBasic::Common::MonoSingletion<UserData> {
public:
    // The loaded account; read once when the singleton is made, then kept in memory.
    std::shared_ptr<::AccountData> AccountData;

    // Made by the first read of UserData::Instance(): loads the fixed account "DefineAccount".
    void Awake() override;
    // Sets the account name of the store keys, then reads a fresh account record.
    void LoadAccountData(const std::string& account);
};
