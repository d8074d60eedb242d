// The key builder of the stored account data and its typed accessors over the persistent store.
// Every key and value encoding here is read back by older and newer builds: change none of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Main thread only. Each accessor takes the unprefixed key and stores under GetSaveKey(key) plus
// the suffix of its kind; reads of absent keys give the defaults noted and write nothing.
class GameDataManager {
public:
    // The account name; set to "DefineAccount" when the account loads.
    static inline std::string sign;

    static std::string GetSaveKey(const std::string& key) { return sign + "_" + key; }

    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key);  // 0
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key);  // 0
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key);  // ""
    // "True" / "False" under key + "Bool".
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key);  // false

    // Length under key + "IntArray", element i under key + "IntArray" + i. Storing a shorter array
    // leaves the old elements past its end in the store; they are never read. A null array (a null
    // pointer here) stores length 0. A stored length 0 reads as one element holding 0.
    static void SetIntArray(const std::string& key, const std::vector<int32_t>* values);
    static std::vector<int32_t> GetIntArray(const std::string& key);
    static void SetFloatArray(const std::string& key, const std::vector<float>* values);
    static std::vector<float> GetFloatArray(const std::string& key);
    // Absent elements read as the empty string; length 0 reads as one empty element.
    static void SetStringArray(const std::string& key, const std::vector<std::string>* values);
    static std::vector<std::string> GetStringArray(const std::string& key);

    static void SetVector2(const std::string& key, const glm::vec2& value);  // + "Vector2X", "Vector2Y"
    static glm::vec2 GetVector2(const std::string& key);
    static void SetVector3(const std::string& key, const glm::vec3& value);  // + "Vector3X" .. "Vector3Z"
    static glm::vec3 GetVector3(const std::string& key);
    // + "QuaternionX" .. "QuaternionW"; an absent quaternion reads as all zeros (not identity).
    static void SetQuaternion(const std::string& key, const glm::quat& value);
    static glm::quat GetQuaternion(const std::string& key);
};
