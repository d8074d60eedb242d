// The JSON handles over nlohmann::ordered_json: the one place that includes the library for records.
#include "platform/serial/JsonRecord.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

// Implements the untyped handles through which the record templates write and read JSON. A
// JsonDocument owns the value; Root and View give handles to its top node, and Member, Append, At
// and Find step from there to nodes inside the same value. The handles own nothing and carry a
// bare pointer that Node casts back unchecked, so it must point to an ordered_json.
Json& Node(void* node) { return *static_cast<Json*>(node); }
const Json& Node(const void* node) { return *static_cast<const Json*>(node); }

}  // namespace

void JsonOut::SetBool(bool value) { Node(m_Node) = value; }
void JsonOut::SetInt(int64_t value) { Node(m_Node) = value; }
void JsonOut::SetUInt(uint64_t value) { Node(m_Node) = value; }
void JsonOut::SetDouble(double value) { Node(m_Node) = value; }

void JsonOut::SetFloat(float value) {
    // Widening 0.1f gives 0.10000000149011612; going through the float's shortest text gives the
    // double nearest to what a person wrote, which narrows back to the same float.
    char buffer[32];
    // to_chars writes no terminator and strtod needs one, so the last byte of the buffer is held
    // back.
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    Node(m_Node) = std::strtod(buffer, nullptr);
}

void JsonOut::SetString(std::string_view value) { Node(m_Node) = std::string(value); }
void JsonOut::MakeArray() { Node(m_Node) = Json::array(); }
void JsonOut::MakeObject() { Node(m_Node) = Json::object(); }

// A new node is null and becomes an object here; any other non-object value is discarded. Adding a
// member can move its siblings in memory, so finish writing one member before asking for the next,
// as json_detail::Write does.
JsonOut JsonOut::Member(const char* name) {
    Json& node = Node(m_Node);
    if (!node.is_object()) node = Json::object();
    return JsonOut(&node[name]);
}

JsonOut JsonOut::Append() {
    Json& node = Node(m_Node);
    if (!node.is_array()) node = Json::array();
    // The null is a placeholder that the caller fills through the returned handle. That handle may
    // dangle after the next Append, since the array can reallocate.
    node.push_back(nullptr);
    return JsonOut(&node.back());
}

JsonIn::Type JsonIn::GetType() const {
    const Json& node = Node(m_Node);
    switch (node.type()) {
        case Json::value_t::boolean: return Type::Bool;
        case Json::value_t::number_integer: return Type::Int;
        // The parser stores non-negative integers as unsigned, so 5 written with SetInt comes back
        // from text as UInt. Readers of integers have to accept both types.
        case Json::value_t::number_unsigned: return Type::UInt;
        case Json::value_t::number_float: return Type::Float;
        case Json::value_t::string: return Type::String;
        case Json::value_t::array: return Type::Array;
        case Json::value_t::object: return Type::Object;
        default: return Type::Null;
    }
}

bool JsonIn::IsNumber() const { return Node(m_Node).is_number(); }
// The getters throw when the node holds an incompatible type, so check GetType or IsNumber first.
// GetInt does not check range: ReadInteger rejects unsigned values above INT64_MAX before calling
// it.
bool JsonIn::GetBool() const { return Node(m_Node).get<bool>(); }
int64_t JsonIn::GetInt() const { return Node(m_Node).get<int64_t>(); }
uint64_t JsonIn::GetUInt() const { return Node(m_Node).get<uint64_t>(); }
double JsonIn::GetDouble() const { return Node(m_Node).get<double>(); }
std::string JsonIn::GetString() const { return Node(m_Node).get<std::string>(); }
std::size_t JsonIn::Size() const { return Node(m_Node).size(); }
// The index is not checked; it must be below Size() of an array.
JsonIn JsonIn::At(std::size_t index) const { return JsonIn(&Node(m_Node)[index]); }

// Leaves *member untouched when it returns false, and never inserts, unlike JsonOut::Member.
bool JsonIn::Find(const char* name, JsonIn* member) const {
    const Json& node = Node(m_Node);
    if (!node.is_object()) return false;
    auto it = node.find(name);
    if (it == node.end()) return false;
    *member = JsonIn(&*it);
    return true;
}

// The article is part of the text because it completes messages such as "expected an integer,
// found a string".
const char* JsonIn::TypeName(Type type) {
    switch (type) {
        case Type::Null: return "null";
        case Type::Bool: return "a bool";
        case Type::Int:
        case Type::UInt: return "an integer";
        case Type::Float: return "a number with a fraction";
        case Type::String: return "a string";
        case Type::Array: return "an array";
        case Type::Object: return "an object";
    }
    return "null";
}

JsonDocument::JsonDocument() : m_Value(std::make_unique<Json>()) {}
// Destructor and moves are defined here, where the JSON type is complete; the header only declares
// it. A move hands over the heap value, so existing handles stay valid.
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonOut JsonDocument::Root() { return JsonOut(m_Value.get()); }
JsonIn JsonDocument::View() const { return JsonIn(m_Value.get()); }
void* JsonDocument::Raw() { return m_Value.get(); }
const void* JsonDocument::Raw() const { return m_Value.get(); }

std::string JsonDocument::Dump(int indent) const {
    // Replacing bad UTF-8 rather than throwing: a stray byte in a name must not lose the whole save.
    return m_Value->dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The assignment runs only after parsing succeeds, so a failure keeps the previous value. Success
// replaces it, and handles to nodes inside the old value dangle.
bool JsonDocument::Parse(std::string_view text, std::string* error) {
    try {
        *m_Value = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // The library's message names the position and the cause.
        if (error) *error = std::string("invalid JSON: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace platform
