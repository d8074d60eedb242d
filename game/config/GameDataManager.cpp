// Stored encodings of the account data.
#include "game/config/GameDataManager.h"

#include "platform/prefs/Prefs.h"

using platform::Prefs;

// Stores typed account values in Prefs under keys that GetSaveKey prefixes with the current sign,
// so sign must be set before any read or write. The plain int, float and string accessors add no
// suffix and share one key space, so a key must keep one kind. Bools, arrays, vectors and
// quaternions append a suffix and are spread over string, int or float entries, and each getter
// rebuilds its value from the same keys its setter wrote.
void GameDataManager::SetInt(const std::string& key, int32_t value) { Prefs::SetInt(GetSaveKey(key), value); }
int32_t GameDataManager::GetInt(const std::string& key) { return Prefs::GetInt(GetSaveKey(key), 0); }
void GameDataManager::SetFloat(const std::string& key, float value) { Prefs::SetFloat(GetSaveKey(key), value); }
float GameDataManager::GetFloat(const std::string& key) { return Prefs::GetFloat(GetSaveKey(key), 0.0f); }
void GameDataManager::SetString(const std::string& key, const std::string& value) {
    Prefs::SetString(GetSaveKey(key), value);
}
std::string GameDataManager::GetString(const std::string& key) { return Prefs::GetString(GetSaveKey(key), ""); }

// With sign "DefineAccount", key "music" is stored under "DefineAccount_musicBool" as text, not as
// a number.
void GameDataManager::SetBool(const std::string& key, bool value) {
    Prefs::SetString(GetSaveKey(key) + "Bool", value ? "True" : "False");
}
// Only the exact text "True" reads as true; an absent entry, "true" or "1" reads as false.
bool GameDataManager::GetBool(const std::string& key) { return Prefs::GetString(GetSaveKey(key) + "Bool", "") == "True"; }

namespace {
// Shared by the three array setters; set writes one element in the store's own type. For base "B"
// and values {7, 9} it writes B = 2, B0 = 7 and B1 = 9.
template <class T, class Setter>
void SetArray(const std::string& base, const std::vector<T>* values, Setter set) {
    // The length and its elements belong together, so they are written within one batch.
    Prefs::Batch([&] {
        const auto length = values ? static_cast<int32_t>(values->size()) : 0;
        Prefs::SetInt(base, length);
        for (int32_t i = 0; i < length; ++i) set(base + std::to_string(i), (*values)[static_cast<size_t>(i)]);
    });
}

// Mirrors SetArray: it reads the length first, then exactly that many elements through get, which
// supplies the default for a missing element.
template <class T, class Getter>
std::vector<T> GetArray(const std::string& base, Getter get) {
    const int32_t length = Prefs::GetInt(base, 0);
    // Covers an absent, zero or negative length before the cast to size_t, where -1 would turn
    // into a huge size. The one element is value-initialised, so callers cannot tell an empty
    // array from one holding a single default.
    if (length <= 0) return std::vector<T>(1);
    std::vector<T> values(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) values[static_cast<size_t>(i)] = get(base + std::to_string(i));
    return values;
}
}  // namespace

// The suffix names the element kind, so int, float and string arrays can use the same key without
// overwriting each other.
void GameDataManager::SetIntArray(const std::string& key, const std::vector<int32_t>* values) {
    SetArray(GetSaveKey(key) + "IntArray", values, [](const std::string& k, int32_t v) { Prefs::SetInt(k, v); });
}
std::vector<int32_t> GameDataManager::GetIntArray(const std::string& key) {
    return GetArray<int32_t>(GetSaveKey(key) + "IntArray", [](const std::string& k) { return Prefs::GetInt(k, 0); });
}
void GameDataManager::SetFloatArray(const std::string& key, const std::vector<float>* values) {
    SetArray(GetSaveKey(key) + "FloatArray", values, [](const std::string& k, float v) { Prefs::SetFloat(k, v); });
}
std::vector<float> GameDataManager::GetFloatArray(const std::string& key) {
    return GetArray<float>(GetSaveKey(key) + "FloatArray", [](const std::string& k) { return Prefs::GetFloat(k, 0.0f); });
}
void GameDataManager::SetStringArray(const std::string& key, const std::vector<std::string>* values) {
    SetArray(GetSaveKey(key) + "StringArray", values,
             [](const std::string& k, const std::string& v) { Prefs::SetString(k, v); });
}
std::vector<std::string> GameDataManager::GetStringArray(const std::string& key) {
    return GetArray<std::string>(GetSaveKey(key) + "StringArray",
                                 [](const std::string& k) { return Prefs::GetString(k, ""); });
}

void GameDataManager::SetVector2(const std::string& key, const glm::vec2& value) {
    // The prefixed key is built once, so every component lands under the same sign.
    const std::string k = GetSaveKey(key);
    Prefs::Batch([&] {
        Prefs::SetFloat(k + "Vector2X", value.x);
        Prefs::SetFloat(k + "Vector2Y", value.y);
    });
}
glm::vec2 GameDataManager::GetVector2(const std::string& key) {
    const std::string k = GetSaveKey(key);
    // Each component has its own default, so a missing Y reads as 0 while a stored X is kept.
    return {Prefs::GetFloat(k + "Vector2X", 0.0f), Prefs::GetFloat(k + "Vector2Y", 0.0f)};
}
void GameDataManager::SetVector3(const std::string& key, const glm::vec3& value) {
    const std::string k = GetSaveKey(key);
    Prefs::Batch([&] {
        Prefs::SetFloat(k + "Vector3X", value.x);
        Prefs::SetFloat(k + "Vector3Y", value.y);
        Prefs::SetFloat(k + "Vector3Z", value.z);
    });
}
glm::vec3 GameDataManager::GetVector3(const std::string& key) {
    const std::string k = GetSaveKey(key);
    return {Prefs::GetFloat(k + "Vector3X", 0.0f), Prefs::GetFloat(k + "Vector3Y", 0.0f),
            Prefs::GetFloat(k + "Vector3Z", 0.0f)};
}
// Components are stored by name rather than by position, so the getter may read them in the order
// its constructor needs.
void GameDataManager::SetQuaternion(const std::string& key, const glm::quat& value) {
    const std::string k = GetSaveKey(key);
    Prefs::Batch([&] {
        Prefs::SetFloat(k + "QuaternionX", value.x);
        Prefs::SetFloat(k + "QuaternionY", value.y);
        Prefs::SetFloat(k + "QuaternionZ", value.z);
        Prefs::SetFloat(k + "QuaternionW", value.w);
    });
}
glm::quat GameDataManager::GetQuaternion(const std::string& key) {
    const std::string k = GetSaveKey(key);
    // glm::quat's constructor takes w first.
    return glm::quat(Prefs::GetFloat(k + "QuaternionW", 0.0f), Prefs::GetFloat(k + "QuaternionX", 0.0f),
                     Prefs::GetFloat(k + "QuaternionY", 0.0f), Prefs::GetFloat(k + "QuaternionZ", 0.0f));
}
