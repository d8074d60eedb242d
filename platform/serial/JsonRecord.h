// JSON for records with declared field lists (Fields.h): nested records, vectors, strings, bools,
// numbers, enums (as integers), glm vectors and quaternions (as {"x":..,"y":..}). Field order is kept.
//
// Light on purpose: this header pulls in no JSON library. ToJsonString / FromJsonString work on text;
// ToJson / FromJson hand over nlohmann values, and only a caller using those includes
// <nlohmann/json.hpp> itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/fwd.hpp>
#include <nlohmann/json_fwd.hpp>

#include "platform/serial/Fields.h"

namespace platform {

// A handle to a node being written, inside a JsonDocument. Cheap to copy; valid while the document
// lives and the node's parent is not changed.
class JsonOut {
public:
    explicit JsonOut(void* node) : m_Node(node) {}
    void SetBool(bool value);
    void SetInt(int64_t value);
    void SetUInt(uint64_t value);
    // Written in the shortest form that reads back as the same float (0.1f gives 0.1).
    void SetFloat(float value);
    void SetDouble(double value);
    void SetString(std::string_view value);
    void MakeArray();
    void MakeObject();
    // The named member of this object (made an object if it is not), appended in call order.
    JsonOut Member(const char* name);
    // A new last element of this array (made an array if it is not).
    JsonOut Append();

private:
    void* m_Node;
};

// A read-only handle to a node inside a JsonDocument or a caller's nlohmann value.
class JsonIn {
public:
    enum class Type { Null, Bool, Int, UInt, Float, String, Array, Object };
    explicit JsonIn(const void* node) : m_Node(node) {}
    Type GetType() const;
    bool IsNumber() const;
    bool GetBool() const;
    int64_t GetInt() const;    // for Int and UInt within range
    uint64_t GetUInt() const;  // for UInt and non-negative Int
    double GetDouble() const;  // for any number
    std::string GetString() const;
    std::size_t Size() const;
    JsonIn At(std::size_t index) const;
    // False when this is not an object or has no such member.
    bool Find(const char* name, JsonIn* member) const;
    static const char* TypeName(Type type);

private:
    const void* m_Node;
};

// Owns one JSON value (an nlohmann ordered_json).
class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    JsonOut Root();
    JsonIn View() const;
    // Compact with indent < 0, else pretty-printed.
    std::string Dump(int indent = -1) const;
    bool Parse(std::string_view text, std::string* error);
    // The nlohmann::ordered_json inside.
    void* Raw();
    const void* Raw() const;

private:
    std::unique_ptr<nlohmann::ordered_json> m_Value;
};

// What FromJson does with a field that the JSON lacks.
enum class MissingField { Fail, KeepValue };

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsGlmVec : std::false_type {};
template <glm::length_t L, class T, glm::qualifier Q>
struct IsGlmVec<glm::vec<L, T, Q>> : std::true_type {
    static constexpr int kLength = L;
};

template <class T>
struct IsGlmQuat : std::false_type {};
template <class T, glm::qualifier Q>
struct IsGlmQuat<glm::qua<T, Q>> : std::true_type {
    static constexpr int kLength = 4;
};

template <class T>
inline constexpr bool kUnsupported = false;

// nlohmann::ordered_json, spelled so that it depends on a template parameter: the header only has
// the library's declarations, and the type need not be complete until a caller instantiates.
template <class Dependent>
struct OrderedJson {
    using type = nlohmann::ordered_json;
};

inline constexpr const char* kAxisNames[] = {"x", "y", "z", "w"};

template <class T>
void Write(JsonOut out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out.SetBool(value);
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        if constexpr (std::is_signed_v<U>) out.SetInt(static_cast<int64_t>(value));
        else out.SetUInt(static_cast<uint64_t>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        out.SetInt(static_cast<int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        out.SetUInt(static_cast<uint64_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        out.SetFloat(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        out.SetDouble(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.SetString(value);
    } else if constexpr (IsVector<T>::value) {
        out.MakeArray();
        for (const auto& element : value) Write(out.Append(), static_cast<const typename T::value_type&>(element));
    } else if constexpr (IsGlmVec<T>::value) {
        out.MakeObject();
        for (int i = 0; i < IsGlmVec<T>::kLength; ++i) Write(out.Member(kAxisNames[i]), value[i]);
    } else if constexpr (IsGlmQuat<T>::value) {
        out.MakeObject();
        Write(out.Member("x"), value.x);
        Write(out.Member("y"), value.y);
        Write(out.Member("z"), value.z);
        Write(out.Member("w"), value.w);
    } else if constexpr (HasFields<T>) {
        out.MakeObject();
        ForEachField(value, [&](const char* name, const auto& member) { Write(out.Member(name), member); });
    } else {
        static_assert(kUnsupported<T>, "this field kind has no JSON form; declare Fields() or use a supported type");
    }
}

// Errors name the field by its path ("Outer.List[2].x").
struct ReadContext {
    std::string* error;
    MissingField missing;
    bool Fail(const std::string& path, const std::string& what) {
        if (error) *error = "field '" + (path.empty() ? std::string("(root)") : path) + "': " + what;
        return false;
    }
    bool WrongType(const std::string& path, const char* expected, JsonIn in) {
        return Fail(path, std::string("expected ") + expected + ", found " + JsonIn::TypeName(in.GetType()));
    }
};

inline std::string MemberPath(const std::string& path, const char* name) {
    return path.empty() ? std::string(name) : path + "." + name;
}

template <class T>
bool ReadInteger(JsonIn in, T& out, const std::string& path, ReadContext& context) {
    JsonIn::Type type = in.GetType();
    if (type != JsonIn::Type::Int && type != JsonIn::Type::UInt) return context.WrongType(path, "an integer", in);
    if constexpr (std::is_signed_v<T>) {
        if (type == JsonIn::Type::UInt && in.GetUInt() > static_cast<uint64_t>(INT64_MAX)) {
            return context.Fail(path, "out of range");
        }
        int64_t value = in.GetInt();
        if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            value > static_cast<int64_t>(std::numeric_limits<T>::max())) {
            return context.Fail(path, "out of range");
        }
        out = static_cast<T>(value);
    } else {
        if (type == JsonIn::Type::Int && in.GetInt() < 0) return context.Fail(path, "out of range");
        uint64_t value = in.GetUInt();
        if (value > static_cast<uint64_t>(std::numeric_limits<T>::max())) return context.Fail(path, "out of range");
        out = static_cast<T>(value);
    }
    return true;
}

template <class T>
bool Read(JsonIn in, T& out, const std::string& path, ReadContext& context);

template <class T>
bool ReadMember(JsonIn object, const char* name, T& out, const std::string& path, ReadContext& context) {
    JsonIn member(nullptr);
    std::string memberPath = MemberPath(path, name);
    if (!object.Find(name, &member)) {
        if (context.missing == MissingField::KeepValue) return true;
        return context.Fail(memberPath, "missing");
    }
    return Read(member, out, memberPath, context);
}

template <class T>
bool Read(JsonIn in, T& out, const std::string& path, ReadContext& context) {
    if constexpr (std::is_same_v<T, bool>) {
        if (in.GetType() != JsonIn::Type::Bool) return context.WrongType(path, "a bool", in);
        out = in.GetBool();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadInteger(in, raw, path, context)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(in, out, path, context);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!in.IsNumber()) return context.WrongType(path, "a number", in);
        out = static_cast<T>(in.GetDouble());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (in.GetType() != JsonIn::Type::String) return context.WrongType(path, "a string", in);
        out = in.GetString();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (in.GetType() != JsonIn::Type::Array) return context.WrongType(path, "an array", in);
        T result(in.Size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            typename T::value_type element{};
            if (!Read(in.At(i), element, path + "[" + std::to_string(i) + "]", context)) return false;
            result[i] = std::move(element);
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsGlmVec<T>::value || IsGlmQuat<T>::value) {
        if (in.GetType() != JsonIn::Type::Object) return context.WrongType(path, "an object", in);
        T result = out;
        constexpr int kLength = std::conditional_t<IsGlmQuat<T>::value, IsGlmQuat<T>, IsGlmVec<T>>::kLength;
        for (int i = 0; i < kLength; ++i) {
            // glm keeps x, y, z, w in index order for quaternions too.
            if (!ReadMember(in, kAxisNames[i], result[i], path, context)) return false;
        }
        out = result;
        return true;
    } else if constexpr (HasFields<T>) {
        if (in.GetType() != JsonIn::Type::Object) return context.WrongType(path, "an object", in);
        bool ok = true;
        ForEachField(out, [&](const char* name, auto& member) {
            if (ok) ok = ReadMember(in, name, member, path, context);
        });
        return ok;
    } else {
        static_assert(kUnsupported<T>, "this field kind has no JSON form; declare Fields() or use a supported type");
        return false;
    }
}

template <class T>
bool ReadRecord(JsonIn in, T& record, std::string* error, MissingField missing) {
    // Work on a copy so that a failure halfway leaves the caller's record as it was.
    T result = record;
    ReadContext context{error, missing};
    if (!Read(in, result, std::string(), context)) return false;
    record = std::move(result);
    return true;
}

}  // namespace json_detail

// The record as JSON text, fields in declaration order; compact unless indent >= 0.
template <class T>
std::string ToJsonString(const T& record, int indent = -1) {
    JsonDocument document;
    json_detail::Write(document.Root(), record);
    return document.Dump(indent);
}

// Parses `text` into `record`. On a parse error, a missing field (unless KeepValue) or a field of the
// wrong type, returns false with *error naming the field, and leaves `record` unchanged. Members the
// record does not declare are ignored.
template <class T>
bool FromJsonString(std::string_view text, T& record, std::string* error = nullptr,
                    MissingField missing = MissingField::Fail) {
    JsonDocument document;
    if (!document.Parse(text, error)) return false;
    return json_detail::ReadRecord(document.View(), record, error, missing);
}

// The record as an nlohmann value (the caller includes <nlohmann/json.hpp>). Json is a parameter only
// so that this header needs no JSON library; leave it as it is.
template <class T, class Json = nlohmann::ordered_json>
Json ToJson(const T& record) {
    static_assert(std::is_same_v<Json, nlohmann::ordered_json> || std::is_same_v<Json, nlohmann::json>);
    JsonDocument document;
    json_detail::Write(document.Root(), record);
    using Ordered = typename json_detail::OrderedJson<Json>::type;
    Json result = std::move(*static_cast<Ordered*>(document.Raw()));
    return result;
}

// FromJsonString for a value already parsed (nlohmann::json or nlohmann::ordered_json).
template <class Json, class T>
bool FromJson(const Json& json, T& record, std::string* error = nullptr, MissingField missing = MissingField::Fail) {
    if constexpr (std::is_same_v<Json, nlohmann::ordered_json>) {
        return json_detail::ReadRecord(JsonIn(&json), record, error, missing);
    } else {
        static_assert(std::is_same_v<Json, nlohmann::json>, "FromJson takes nlohmann::json or nlohmann::ordered_json");
        const typename json_detail::OrderedJson<Json>::type ordered(json);
        return json_detail::ReadRecord(JsonIn(&ordered), record, error, missing);
    }
}

}  // namespace platform
