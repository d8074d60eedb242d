// The player's account: three currencies, kept in the store and announced with "AccountUpdates".
#pragma once

#include <cstdint>

#include "game/config/GameLoaclDataTool.h"

class AccountData : public StoredRecord<AccountData> {
public:
    int32_t Gold = 0;
    int32_t Star = 0;
    int32_t Coupon = 0;

    AccountData() : StoredRecord("AccountData") {}

    // new = old + count. A negative result is refused: the currency shows 0 in memory, nothing is
    // stored or posted, and the result is false. Otherwise the whole record is stored, "AccountUpdates"
    // is posted and the result is true. A sum beyond the 32-bit range stops at the largest value
    // instead of wrapping to a negative one (which would wipe the balance).
    bool UpdateGold(int32_t count) { return Update(Gold, count); }
    bool UpdateStar(int32_t count) { return Update(Star, count); }
    bool UpdateCoupon(int32_t count) { return Update(Coupon, count); }
    void SendAccountUpdates();

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(AccountData, Gold), SALON_FIELD(AccountData, Star),
                                   SALON_FIELD(AccountData, Coupon));
    }

private:
    bool Update(int32_t& currency, int32_t count);
};
