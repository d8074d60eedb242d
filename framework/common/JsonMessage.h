// JsonMessage: the base of messages that travel as UTF-8 JSON text of their declared fields.
//
//     struct LoginReq : JsonMessageOf<LoginReq> {
//         SALON_MESSAGE_ID(1, 2);
//         std::string Name;
//         static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(LoginReq, Name)); }
//     };
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/common/IMessage.h"
#include "framework/common/MessageIDAttribute.h"
#include "platform/serial/JsonRecord.h"

namespace TavoBasic::Common {

class JsonMessage : public IMessage {
public:
    void ToData(std::vector<uint8_t>& bytes) const override { bytes = GetBytes(); }
    std::vector<uint8_t> GetBytes() const {
        std::string text = ToJsonText();
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // A received message is read with Deserialize.
    void FromData(const std::vector<uint8_t>& /*bytes*/) override {}

    template <class T>
    static std::vector<uint8_t> Serialize(const T& obj) {
        std::string text = platform::ToJsonString(obj);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // None for no bytes, and for bytes that are not a T's JSON (fields the text lacks keep their
    // defaults).
    template <class T>
    static std::optional<T> Deserialize(std::span<const uint8_t> bytes) {
        if (bytes.empty()) return std::nullopt;
        T value{};
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!platform::FromJsonString(text, value, nullptr, platform::MissingField::KeepValue)) return std::nullopt;
        return value;
    }

protected:
    virtual std::string ToJsonText() const = 0;
};

// Gives a message class its JSON text from its own declared fields.
template <class Derived>
class JsonMessageOf : public JsonMessage {
protected:
    std::string ToJsonText() const override { return platform::ToJsonString(static_cast<const Derived&>(*this)); }
};

}  // namespace TavoBasic::Common
