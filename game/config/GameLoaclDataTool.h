// The base of stored records: each declared field is kept in the persistent store under
// sign + "_" + TypeKey + "_" + field name, in the encoding of its kind (GameDataManager).
//
// A record derives from StoredRecord<Self>, declares Fields() and may list fields that are read but
// never saved with `static constexpr auto IgnoreData() { return std::array<std::string_view, N>{...}; }`.
// Field kinds: int32_t, bool, float, std::string, std::vector of int32_t / float / std::string,
// glm::vec3, glm::quat, and nested records deriving from GameLoaclDataTool (stored field by field
// with the parent field's key as their TypeKey). Fields of any other kind are neither saved nor read.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/config/GameDataManager.h"
#include "platform/prefs/Prefs.h"
#include "platform/serial/Fields.h"

class GameLoaclDataTool {
public:
    virtual ~GameLoaclDataTool() = default;
    // Reads every declared field from the store (absent values read as their defaults).
    virtual void ReadInfo() = 0;
    // Stores every declared field not listed in IgnoreData().
    virtual void SaveInfo() = 0;

    const std::string& GetTypeKey() const { return TypeKey; }
    void SetTypeKey(std::string key) { TypeKey = std::move(key); }

protected:
    explicit GameLoaclDataTool(std::string typeKey) : TypeKey(std::move(typeKey)) {}
    GameLoaclDataTool(const GameLoaclDataTool&) = default;
    GameLoaclDataTool& operator=(const GameLoaclDataTool&) = default;

    std::string TypeKey;  // the record's class name, or the parent field's key when nested
};

namespace stored_detail {

template <class T>
concept HasIgnoreData = requires { T::IgnoreData(); };

template <class T>
bool IsIgnored(std::string_view name) {
    if constexpr (HasIgnoreData<T>) {
        for (std::string_view ignored : T::IgnoreData())
            if (ignored == name) return true;
    }
    return false;
}

template <class T>
inline constexpr bool kIsNested = std::is_base_of_v<GameLoaclDataTool, T>;

// Takes the value by non-const reference: a nested record takes its key before it saves itself.
template <class T>
void Save(const std::string& key, T& value) {
    if constexpr (std::is_same_v<T, int32_t>) GameDataManager::SetInt(key, value);
    else if constexpr (std::is_same_v<T, bool>) GameDataManager::SetBool(key, value);
    else if constexpr (std::is_same_v<T, float>) GameDataManager::SetFloat(key, value);
    else if constexpr (std::is_same_v<T, std::string>) GameDataManager::SetString(key, value);
    else if constexpr (std::is_same_v<T, std::vector<int32_t>>) GameDataManager::SetIntArray(key, &value);
    else if constexpr (std::is_same_v<T, std::vector<float>>) GameDataManager::SetFloatArray(key, &value);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) GameDataManager::SetStringArray(key, &value);
    else if constexpr (std::is_same_v<T, glm::vec3>) GameDataManager::SetVector3(key, value);
    else if constexpr (std::is_same_v<T, glm::quat>) GameDataManager::SetQuaternion(key, value);
    else if constexpr (kIsNested<T>) {
        value.SetTypeKey(key);
        value.SaveInfo();
    }
}

template <class T>
void Read(const std::string& key, T& value) {
    if constexpr (std::is_same_v<T, int32_t>) value = GameDataManager::GetInt(key);
    else if constexpr (std::is_same_v<T, bool>) value = GameDataManager::GetBool(key);
    else if constexpr (std::is_same_v<T, float>) value = GameDataManager::GetFloat(key);
    else if constexpr (std::is_same_v<T, std::string>) value = GameDataManager::GetString(key);
    else if constexpr (std::is_same_v<T, std::vector<int32_t>>) value = GameDataManager::GetIntArray(key);
    else if constexpr (std::is_same_v<T, std::vector<float>>) value = GameDataManager::GetFloatArray(key);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) value = GameDataManager::GetStringArray(key);
    else if constexpr (std::is_same_v<T, glm::vec3>) value = GameDataManager::GetVector3(key);
    else if constexpr (std::is_same_v<T, glm::quat>) value = GameDataManager::GetQuaternion(key);
    else if constexpr (kIsNested<T>) {
        value.SetTypeKey(key);
        value.ReadInfo();
    }
}

}  // namespace stored_detail

template <class Self>
class StoredRecord : public GameLoaclDataTool {
public:
    void ReadInfo() override {
        platform::ForEachField(static_cast<Self&>(*this), [&](const char* name, auto& member) {
            stored_detail::Read(FieldKey(name), member);
        });
    }
    void SaveInfo() override {
        // One transaction: the record is never left half written.
        platform::Prefs::Batch([&] {
            platform::ForEachField(static_cast<Self&>(*this), [&](const char* name, auto& member) {
                if (!stored_detail::IsIgnored<Self>(name)) stored_detail::Save(FieldKey(name), member);
            });
        });
    }
    // TypeKey + "_" + field name ("AccountData_Gold"), before GameDataManager adds the account name.
    std::string FieldKey(const char* name) const { return TypeKey + "_" + name; }

protected:
    using GameLoaclDataTool::GameLoaclDataTool;
};
