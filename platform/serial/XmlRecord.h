// XML for records with declared field lists (Fields.h), the same kinds as JsonRecord.h: each field is
// an element named after it holding its text (numbers, bools "true"/"false", strings, enums as
// integers); nested records and glm vectors (x, y, z, w) are elements with child elements; a vector
// holds one "Item" element per entry. Field order is kept.
//
// Light on purpose: this header pulls in no XML library.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include <glm/fwd.hpp>

#include "platform/serial/Fields.h"
#include "platform/serial/JsonRecord.h"  // MissingField and the kind traits

namespace platform {

// A handle to an element being written, inside an XmlDocument.
class XmlOut {
public:
    explicit XmlOut(void* node) : m_Node(node) {}
    void SetText(std::string_view text);
    // A new last child element.
    XmlOut Child(const char* name);

private:
    void* m_Node;
};

// A read-only handle to an element inside an XmlDocument.
class XmlIn {
public:
    explicit XmlIn(const void* node) : m_Node(node) {}
    // The element's text (the concatenation of its text children).
    std::string Text() const;
    // False when there is no such child element.
    bool Find(const char* name, XmlIn* child) const;
    // The child elements named `name`, in document order.
    std::vector<XmlIn> Children(const char* name) const;
    bool HasChildElements() const;

private:
    const void* m_Node;
};

// Owns one XML document (a pugixml document).
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    // Replaces the document with a declaration and one root element.
    XmlOut MakeRoot(const char* name);
    // The root element; false when there is none.
    bool Root(XmlIn* root) const;
    std::string RootName() const;
    // Indented with two blanks when `indent` is true, else on one line.
    std::string Dump(bool indent = true) const;
    bool Parse(std::string_view text, std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

namespace xml_detail {

template <class T>
inline constexpr bool kUnsupported = false;

template <class T>
std::string NumberText(T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class T>
void Write(XmlOut out, const T& value) {
    using json_detail::IsGlmQuat;
    using json_detail::IsGlmVec;
    using json_detail::IsVector;
    if constexpr (std::is_same_v<T, bool>) {
        out.SetText(value ? "true" : "false");
    } else if constexpr (std::is_enum_v<T>) {
        out.SetText(NumberText(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (std::is_arithmetic_v<T>) {
        // Shortest text that reads back as the same value.
        out.SetText(NumberText(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.SetText(value);
    } else if constexpr (IsVector<T>::value) {
        for (const auto& element : value) Write(out.Child("Item"), static_cast<const typename T::value_type&>(element));
    } else if constexpr (IsGlmVec<T>::value || IsGlmQuat<T>::value) {
        constexpr int kLength = std::conditional_t<IsGlmQuat<T>::value, IsGlmQuat<T>, IsGlmVec<T>>::kLength;
        for (int i = 0; i < kLength; ++i) Write(out.Child(json_detail::kAxisNames[i]), value[i]);
    } else if constexpr (HasFields<T>) {
        ForEachField(value, [&](const char* name, const auto& member) { Write(out.Child(name), member); });
    } else {
        static_assert(kUnsupported<T>, "this field kind has no XML form; declare Fields() or use a supported type");
    }
}

struct ReadContext {
    std::string* error;
    MissingField missing;
    bool Fail(const std::string& path, const std::string& what) {
        if (error) *error = "element '" + (path.empty() ? std::string("(root)") : path) + "': " + what;
        return false;
    }
};

inline std::string_view Trimmed(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\n' || view.front() == '\r'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t' || view.back() == '\n' || view.back() == '\r'))
        view.remove_suffix(1);
    return view;
}

template <class T>
bool ReadNumber(XmlIn in, T& out, const std::string& path, ReadContext& context) {
    std::string text = in.Text();
    std::string_view view = Trimmed(text);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    T value{};
    auto result = std::from_chars(view.data(), view.data() + view.size(), value);
    if (result.ec == std::errc::result_out_of_range) return context.Fail(path, "out of range: \"" + text + "\"");
    if (view.empty() || result.ec != std::errc() || result.ptr != view.data() + view.size())
        return context.Fail(path, std::string("expected ") + (std::is_integral_v<T> ? "an integer" : "a number") +
                                      ", found \"" + text + "\"");
    out = value;
    return true;
}

template <class T>
bool Read(XmlIn in, T& out, const std::string& path, ReadContext& context);

template <class T>
bool ReadChild(XmlIn parent, const char* name, T& out, const std::string& path, ReadContext& context) {
    XmlIn child(nullptr);
    std::string childPath = path.empty() ? std::string(name) : path + "." + name;
    if (!parent.Find(name, &child)) {
        if (context.missing == MissingField::KeepValue) return true;
        return context.Fail(childPath, "missing");
    }
    return Read(child, out, childPath, context);
}

template <class T>
bool Read(XmlIn in, T& out, const std::string& path, ReadContext& context) {
    using json_detail::IsGlmQuat;
    using json_detail::IsGlmVec;
    using json_detail::IsVector;
    if constexpr (std::is_same_v<T, bool>) {
        std::string text = in.Text();
        std::string_view view = Trimmed(text);
        if (view == "true" || view == "1") out = true;
        else if (view == "false" || view == "0") out = false;
        else return context.Fail(path, "expected true or false, found \"" + text + "\"");
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadNumber(in, raw, path, context)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return ReadNumber(in, out, path, context);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = in.Text();
        return true;
    } else if constexpr (IsVector<T>::value) {
        std::vector<XmlIn> items = in.Children("Item");
        T result(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            typename T::value_type element{};
            if (!Read(items[i], element, path + "[" + std::to_string(i) + "]", context)) return false;
            result[i] = std::move(element);
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsGlmVec<T>::value || IsGlmQuat<T>::value) {
        T result = out;
        constexpr int kLength = std::conditional_t<IsGlmQuat<T>::value, IsGlmQuat<T>, IsGlmVec<T>>::kLength;
        for (int i = 0; i < kLength; ++i)
            if (!ReadChild(in, json_detail::kAxisNames[i], result[i], path, context)) return false;
        out = result;
        return true;
    } else if constexpr (HasFields<T>) {
        bool ok = true;
        ForEachField(out, [&](const char* name, auto& member) {
            if (ok) ok = ReadChild(in, name, member, path, context);
        });
        return ok;
    } else {
        static_assert(kUnsupported<T>, "this field kind has no XML form; declare Fields() or use a supported type");
        return false;
    }
}

}  // namespace xml_detail

// The record as XML text under a root element named `rootName`.
template <class T>
std::string ToXmlString(const T& record, const std::string& rootName, bool indent = true) {
    XmlDocument document;
    xml_detail::Write(document.MakeRoot(rootName.c_str()), record);
    return document.Dump(indent);
}

// Parses `text` into `record` (whatever the root element is called). On a parse error, a missing
// element (unless KeepValue) or a value of the wrong kind, returns false with *error naming the
// element, and leaves `record` unchanged. Elements the record does not declare are ignored.
template <class T>
bool FromXmlString(std::string_view text, T& record, std::string* error = nullptr,
                   MissingField missing = MissingField::Fail) {
    XmlDocument document;
    if (!document.Parse(text, error)) return false;
    XmlIn root(nullptr);
    if (!document.Root(&root)) {
        if (error) *error = "no root element";
        return false;
    }
    T result = record;
    xml_detail::ReadContext context{error, missing};
    if (!xml_detail::Read(root, result, std::string(), context)) return false;
    record = std::move(result);
    return true;
}

}  // namespace platform
