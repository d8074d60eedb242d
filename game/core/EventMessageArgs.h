// The event bus's payload: a string-keyed dictionary of values that may be shared between records.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

class EventMessageArgs {
public:
    EventMessageArgs() : messages(std::make_shared<std::map<std::string, std::any>>()) {}

    // Sets the value under the key, replacing any earlier one.
    void AddOrReplaceMessage(const std::string& key, std::any value);
    void RemoveMessage(const std::string& key);
    bool CheckMessage(const std::string& key) const;
    // The value, or an empty std::any when the key is absent.
    std::any GetMessage(const std::string& key) const;
    // The value as T. Absent key: T's zero value for value types, nullptr for pointer types. An
    // object type (a pointer or a shared_ptr) also gives nullptr when the key holds nothing (nullptr).
    // A value of another kind raises std::bad_any_cast to the caller.
    template <class T>
    T GetMessage(const std::string& key) const {
        const std::any value = GetMessage(key);
        if (!value.has_value()) return T{};
        if constexpr (IsObjectType<T>)
            if (value.type() == typeid(std::nullptr_t)) return T{};
        return std::any_cast<T>(value);
    }
    // Shares the other record's dictionary: later changes and disposal affect both.
    void CopyMessage(const EventMessageArgs& other);
    // Empties the dictionary and drops it. Using the record afterwards raises std::logic_error.
    void Dispose();
    bool IsDisposed() const { return !messages; }

    std::shared_ptr<std::map<std::string, std::any>> messages;

private:
    template <class T>
    struct IsSharedPtr : std::false_type {};
    template <class U>
    struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
    template <class T>
    static constexpr bool IsObjectType = std::is_pointer_v<T> || IsSharedPtr<T>::value;

    std::map<std::string, std::any>& Live() const;
};
