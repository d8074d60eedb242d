// The device settings (vibration, music, ads) and the haptic feedback they gate.
#pragma once

#include <string>

#include "platform/haptics/Haptics.h"
#include "platform/serial/Fields.h"

// Stored as JSON under "PhoneLocalDataKey", fields in this order, without whitespace.
struct PhoneLocalData {
    static constexpr const char* PhoneLocalDataKey = "PhoneLocalDataKey";

    bool Shake = true;  // vibration on
    bool Music = true;  // music and sound on
    bool ADS = true;    // kept and stored; nothing reads it

    // Writes the record's JSON under "PhoneLocalDataKey".
    void Save() const;

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(PhoneLocalData, Shake), SALON_FIELD(PhoneLocalData, Music),
                                   SALON_FIELD(PhoneLocalData, ADS));
    }
};

// One per run (GameIo::PhoneData). Main thread only.
class PhoneData {
public:
    static constexpr float PhoneBackVolume = 1.0f;
    static constexpr float PhoneEffectVolume = 1.0f;

    // The settings, read from the store on first use. A stored value that is not a settings record
    // is reported and the defaults are used (the stored text stays as it is until the next Save).
    PhoneLocalData& LocalData();

    // Plays the haptic now if vibration is on.
    void OnceHaptic(platform::HapticTypes kind);
    // Plays it if vibration is on and the game time has passed curHapticTime, which then moves to
    // now + cd: called every frame while an effect lasts, it plays at most once per cd seconds.
    void HapticUpdate(platform::HapticTypes kind, float cd);
    // The same with cd drawn uniformly from [min, max] at each play.
    void HapticUpdate(platform::HapticTypes kind, float min, float max);

    float curHapticTime = 0.0f;

private:
    PhoneLocalData localData;
    bool m_Loaded = false;
};
