// Currency updates of the account.
#include "game/config/AccountData.h"

#include <limits>

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"

// Adds in 64 bits so the sum cannot wrap before the range checks, and sets the currency before
// saving and posting, so listeners read the new balance; 5 plus -8 gives 0 and false.
bool AccountData::Update(int32_t& currency, int32_t count) {
    int64_t sum = static_cast<int64_t>(currency) + count;
    if (sum < 0) {
        currency = 0;
        return false;
    }
    if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
    currency = static_cast<int32_t>(sum);
    SaveInfo();
    SendAccountUpdates();
    return true;
}

void AccountData::SendAccountUpdates() { EventManager::PostEvent(EventKey::AccountUpdates); }
