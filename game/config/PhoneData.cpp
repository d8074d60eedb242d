// Device settings and gated haptics.
#include "game/config/PhoneData.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/serial/JsonRecord.h"

namespace {
// Game time now; 0 outside an engine run (tools, early start-up).
float Now() {
    const platform::Engine* engine = platform::Engine::TryCurrent();
    return engine ? static_cast<float>(engine->time()) : 0.0f;
}
}  // namespace

void PhoneLocalData::Save() const { platform::Prefs::SetString(PhoneLocalDataKey, platform::ToJsonString(*this)); }

PhoneLocalData& PhoneData::LocalData() {
    if (!m_Loaded) {
        // Set before parsing, so unreadable text is reported once and not on every call.
        m_Loaded = true;
        const std::string text =
            platform::Prefs::GetString(PhoneLocalData::PhoneLocalDataKey, platform::ToJsonString(PhoneLocalData{}));
        std::string error;
        PhoneLocalData parsed;
        // Parses into a separate record, so a failure partway leaves `localData` at its defaults.
        // Fields absent from the stored text keep their defaults too.
        if (platform::FromJsonString(text, parsed, &error, platform::MissingField::KeepValue)) {
            localData = parsed;
        } else {
            platform::Log::Warning(std::string("stored settings \"") + PhoneLocalData::PhoneLocalDataKey +
                                   "\" unreadable (" + error + "); using the defaults");
        }
    }
    return localData;
}

void PhoneData::OnceHaptic(platform::HapticTypes kind) {
    if (LocalData().Shake) platform::Haptics::Play(kind);
}

void PhoneData::HapticUpdate(platform::HapticTypes kind, float cd) {
    if (!LocalData().Shake) return;
    const float now = Now();
    // Both overloads share this one timer, whatever the haptic kind, so one effect can hold back
    // another. With cd 0.5, a play at 10.0 moves it to 10.5; a call at exactly 10.5 is still
    // refused and a later one plays.
    if (curHapticTime < now) {
        curHapticTime = now + cd;
        platform::Haptics::Play(kind);
    }
}

void PhoneData::HapticUpdate(platform::HapticTypes kind, float min, float max) {
    if (!LocalData().Shake) return;
    const float now = Now();
    if (curHapticTime < now) {
        // The gap is drawn only when a haptic plays, so calls made while waiting do not change it.
        curHapticTime = now + platform::Random::Range(min, max);
        platform::Haptics::Play(kind);
    }
}
