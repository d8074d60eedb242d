// VPacketBase: packs a message body field by field, in declaration order, little-endian, no padding.
//
// A message declares its fields once and derives from VPacket<Self>:
//
//     struct CMD_Example : VPacket<CMD_Example> {
//         int32_t a = 0; uint16_t b = 0; std::array<char16_t, 32> name{};
//         static constexpr auto Fields() {
//             return platform::FieldList(SALON_FIELD(CMD_Example, a), SALON_FIELD(CMD_Example, b),
//                                        SALON_FIELD(CMD_Example, name));
//         }
//     };
//
// Field kinds: bool, uint8_t, char16_t (a 2-byte char), int16/uint16, int32/uint32, int64/uint64, float,
// double, enumerations (by their underlying type), nested messages (by value, or std::shared_ptr where a
// field may hold none), one-dimensional arrays (std::array, C arrays, std::vector sent with its size) and
// two-dimensional ones (arrays of arrays, row by row). std::list is the list kind the automatic form refuses;
// std::string, int8_t and other classes are refused with a log line.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "framework/message/Packet.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/serial/Fields.h"

namespace TavoBasic::Net {

class VPacketBase;

// The readable name of a type, for log lines.
std::string DemangledName(const std::type_info& type);

namespace detail {
template <class T> struct IsStdArray : std::false_type {};
template <class T, size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsList : std::false_type {};
template <class T, class A> struct IsList<std::list<T, A>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
constexpr bool IsScalar = std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, char16_t> ||
                          std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> ||
                          std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
                          std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_enum_v<T>;

// Any one-dimensional array kind (std::array, C array, std::vector).
template <class T>
constexpr bool IsArray = IsStdArray<T>::value || IsVector<T>::value || std::is_array_v<T>;

template <class T> struct ElementOf { using type = std::remove_reference_t<decltype(std::declval<T&>()[0])>; };

// The name of a refused kind, as logged.
template <class T>
const char* KindName() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::u16string>) return "String";
    else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, char>) return "SByte";
    else if constexpr (std::is_same_v<T, long double>) return "Decimal";
    else return "Object";
}
}  // namespace detail

class VPacketBase : public Packet {
public:
    int64_t Offset() const { return _offset; }
    int64_t GOffset() const { return start + _offset; }
    int64_t AOffset() { return start + _offset++; }

    void OnDeserialize(int64_t length) override;
    // Sets the buffer for a hand-written serializer; clears the mask and offset.
    void Reset(uint8_t* data, int64_t size);
    void Reset(const uint8_t* data, int64_t size);
    uint32_t Mask() const { return nMask; }
    void SetMask(uint32_t mask) { nMask = mask; }

    // Typed put: writes at GOffset and advances.
    void DataPacket(bool value);
    void DataPacket(uint8_t value);
    void DataPacket(char16_t value);
    void DataPacket(int16_t value);
    void DataPacket(uint16_t value);
    void DataPacket(int32_t value);
    void DataPacket(uint32_t value);
    void DataPacket(int64_t value);
    void DataPacket(uint64_t value);
    void DataPacket(float value);
    void DataPacket(double value);
    // Typed get: reads at GOffset and advances. Bytes beyond the body read as 0.
    void DataPacketed(bool& value);
    void DataPacketed(uint8_t& value);
    void DataPacketed(char16_t& value);
    void DataPacketed(int16_t& value);
    void DataPacketed(uint16_t& value);
    void DataPacketed(int32_t& value);
    void DataPacketed(uint32_t& value);
    void DataPacketed(int64_t& value);
    void DataPacketed(uint64_t& value);
    void DataPacketed(float& value);
    void DataPacketed(double& value);

    // Any field kind (see the header comment), including enumerations and nested messages.
    template <class T> void DataPacketAny(T& value);
    template <class T> void DataPacketedAny(T& value);

    // The first `size` elements (size1 > 0: `size` rows of `size1`), row by row. A shorter array logs
    // "数组实际长度不够" and writes or reads nothing.
    template <class A> void ArrayPacket(A& array, int64_t size, int64_t size1 = 0);
    template <class A> void ArrayPacketed(A& array, int64_t size, int64_t size1 = 0);

    // A uint32 count, then the elements.
    template <class T> void ListPacket(const std::vector<T>& list);
    template <class T> void ListPacketed(std::vector<T>& list);

    // Characters up to and including the first NUL (2-byte and 1-byte text); `Packeted` reads until a NUL.
    void StringPacket(const char16_t* chars, size_t length);
    void StringPacketed(char16_t* chars, size_t length);
    void AStringPacket(const uint8_t* bytes, size_t length);
    void AStringPacketed(uint8_t* bytes, size_t length);
    template <size_t N> void StringPacket(const std::array<char16_t, N>& a) { StringPacket(a.data(), N); }
    template <size_t N> void StringPacketed(std::array<char16_t, N>& a) { StringPacketed(a.data(), N); }
    template <size_t N> void AStringPacket(const std::array<uint8_t, N>& a) { AStringPacket(a.data(), N); }
    template <size_t N> void AStringPacketed(std::array<uint8_t, N>& a) { AStringPacketed(a.data(), N); }
    // Row `index` of a two-dimensional text field.
    template <size_t R, size_t N> void StringPacket(const std::array<std::array<char16_t, N>, R>& a, size_t index) {
        if (index < R) StringPacket(a[index].data(), N);
    }
    template <size_t R, size_t N> void StringPacketed(std::array<std::array<char16_t, N>, R>& a, size_t index) {
        if (index < R) StringPacketed(a[index].data(), N);
    }
    template <size_t R, size_t N> void AStringPacket(const std::array<std::array<uint8_t, N>, R>& a, size_t index) {
        if (index < R) AStringPacket(a[index].data(), N);
    }
    template <size_t R, size_t N> void AStringPacketed(std::array<std::array<uint8_t, N>, R>& a, size_t index) {
        if (index < R) AStringPacketed(a[index].data(), N);
    }

    // The same operations, done only when `mask` shares a bit with nMask.
    template <class T> void DataPacketMask(T value, uint32_t mask) { if (mask & nMask) DataPacketAny(value); }
    template <class T> void DataPacketMasked(T& value, uint32_t mask) { if (mask & nMask) DataPacketedAny(value); }
    template <class A> void ArrayPacketMask(A& a, int64_t size, int64_t size1, uint32_t mask) {
        if (mask & nMask) ArrayPacket(a, size, size1);
    }
    template <class A> void ArrayPacketMasked(A& a, int64_t size, int64_t size1, uint32_t mask) {
        if (mask & nMask) ArrayPacketed(a, size, size1);
    }
    template <class T> void ListPacketMask(const std::vector<T>& list, uint32_t mask) { if (mask & nMask) ListPacket(list); }
    template <class T> void ListPacketMasked(std::vector<T>& list, uint32_t mask) { if (mask & nMask) ListPacketed(list); }

    // Where this message begins in the buffer (set by an enclosing message).
    int64_t start = 0;

protected:
    // The automatic form over Self::Fields().
    template <class Self> int64_t AutoToData(Self& self, uint8_t* data, int64_t& size);
    template <class Self> int64_t AutoFromData(Self& self, const uint8_t* data, int64_t size);
    virtual const char* TypeName() const { return "VPacketBase"; }

    void PutBytes(const void* bytes, size_t count);
    void GetBytes(void* bytes, size_t count);
    static void LogNet(const std::string& text);

    uint8_t* m_Write = nullptr;        // arrcData while writing
    const uint8_t* arrcData = nullptr;  // the buffer being written or read
    uint32_t nMask = 0;
    int64_t nSize = 0;      // bytes available (reading) or room (writing; 0 = unchecked)
    int64_t _offset = 0;
    bool m_Overflow = false;  // a write ran past the room it was given

private:
    template <class T> bool WriteField(const char* name, T& value);
    template <class T> bool ReadField(const char* name, T& value);
    template <class A> static bool ArrayDims(A& array, int64_t size, int64_t size1, int64_t& actual, int64_t& asked);
};

// The base every declared message derives from: ToData / FromData walk Self::Fields().
template <class Self>
class VPacket : public VPacketBase {
public:
    int64_t ToData(uint8_t* data, int64_t& size) override { return AutoToData(static_cast<Self&>(*this), data, size); }
    int64_t FromData(const uint8_t* data, int64_t size) override {
        return AutoFromData(static_cast<Self&>(*this), data, size);
    }

protected:
    const char* TypeName() const override {
        static const std::string name = DemangledName(typeid(Self));
        return name.c_str();
    }
};

// ---- templates ----

template <class T>
void VPacketBase::DataPacketAny(T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<V>) {
        auto raw = static_cast<std::underlying_type_t<V>>(value);
        if constexpr (std::is_same_v<std::underlying_type_t<V>, int8_t>) DataPacket(static_cast<uint8_t>(raw));
        else DataPacket(raw);
    } else if constexpr (detail::IsScalar<V>) {
        DataPacket(value);
    } else if constexpr (std::is_base_of_v<VPacketBase, V>) {
        value.start = GOffset();
        int64_t room = nSize > 0 ? nSize - _offset : 0;
        if (nSize > 0 && room <= 0) room = -1;  // no room left: the nested write fails
        int64_t written = room < 0 ? 0 : value.ToData(m_Write, room);
        if (room < 0 || written < 1) {
            LogNet("DataPacket Error");
            if (room < 0) m_Overflow = true;
        }
        _offset += written;
        value.start = 0;
    } else if constexpr (detail::IsSharedPtr<V>::value) {
        if (value) DataPacketAny(*value);
        else LogNet("DataPacket Error");
    } else {
        LogNet(std::string("DataPacket no type: ") + detail::KindName<V>());
    }
}

template <class T>
void VPacketBase::DataPacketedAny(T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<V>) {
        using U = std::underlying_type_t<V>;
        if constexpr (std::is_same_v<U, int8_t>) {
            uint8_t raw = 0;
            DataPacketed(raw);
            value = static_cast<V>(static_cast<int8_t>(raw));
        } else {
            U raw{};
            DataPacketed(raw);
            value = static_cast<V>(raw);
        }
    } else if constexpr (detail::IsScalar<V>) {
        DataPacketed(value);
    } else if constexpr (std::is_base_of_v<VPacketBase, V>) {
        value.start = GOffset();
        int64_t left = nSize - _offset;
        int64_t read = value.FromData(arrcData, left < 0 ? 0 : left);
        _offset += read;
        value.start = 0;
    } else if constexpr (detail::IsSharedPtr<V>::value) {
        if (!value) value = std::make_shared<typename V::element_type>();
        DataPacketedAny(*value);
    } else {
        LogNet(std::string("DataPacketed no type: ") + detail::KindName<V>());
    }
}

template <class A>
bool VPacketBase::ArrayDims(A& array, int64_t size, int64_t size1, int64_t& actual, int64_t& asked) {
    actual = static_cast<int64_t>(std::size(array));
    asked = size;
    if (actual < size) return false;
    if (size1 > 0) {
        using Row = typename detail::ElementOf<A>::type;
        if constexpr (detail::IsArray<std::remove_cv_t<Row>>) {
            for (int64_t r = 0; r < size; ++r) {
                int64_t cols = static_cast<int64_t>(std::size(array[r]));
                if (cols < size1) {
                    actual = cols;
                    asked = size1;
                    return false;
                }
            }
        } else {
            actual = 0;
            asked = size1;
            return false;
        }
    }
    return true;
}

template <class A>
void VPacketBase::ArrayPacket(A& array, int64_t size, int64_t size1) {
    int64_t actual = 0, asked = 0;
    if (!ArrayDims(array, size, size1, actual, asked)) {
        LogNet(StringFormat("数组实际长度不够:{0},{1},{2}", DemangledName(typeid(A)), actual, asked));
        return;
    }
    using E = std::remove_cv_t<typename detail::ElementOf<A>::type>;
    if (size1 > 0) {
        if constexpr (detail::IsArray<E>) {
            for (int64_t r = 0; r < size; ++r)
                for (int64_t c = 0; c < size1; ++c) DataPacketAny(array[r][c]);
        }
        return;
    }
    if constexpr (std::is_same_v<E, uint8_t>) {
        if (size > 0) PutBytes(&array[0], static_cast<size_t>(size));
    } else if constexpr (detail::IsArray<E>) {
        // A two-dimensional field written in its one-dimensional form: every row whole.
        for (int64_t r = 0; r < size; ++r) ArrayPacket(array[r], static_cast<int64_t>(std::size(array[r])));
    } else {
        for (int64_t i = 0; i < size; ++i) DataPacketAny(array[i]);
    }
}

template <class A>
void VPacketBase::ArrayPacketed(A& array, int64_t size, int64_t size1) {
    int64_t actual = 0, asked = 0;
    if (!ArrayDims(array, size, size1, actual, asked)) {
        LogNet(StringFormat("数组实际长度不够:{0},{1},{2}", DemangledName(typeid(A)), actual, asked));
        return;
    }
    using E = std::remove_cv_t<typename detail::ElementOf<A>::type>;
    if (size1 > 0) {
        if constexpr (detail::IsArray<E>) {
            for (int64_t r = 0; r < size; ++r)
                for (int64_t c = 0; c < size1; ++c) DataPacketedAny(array[r][c]);
        }
        return;
    }
    if constexpr (std::is_same_v<E, uint8_t>) {
        if (size > 0) GetBytes(&array[0], static_cast<size_t>(size));
    } else if constexpr (detail::IsArray<E>) {
        for (int64_t r = 0; r < size; ++r) ArrayPacketed(array[r], static_cast<int64_t>(std::size(array[r])));
    } else {
        for (int64_t i = 0; i < size; ++i) DataPacketedAny(array[i]);
    }
}

template <class T>
void VPacketBase::ListPacket(const std::vector<T>& list) {
    DataPacket(static_cast<uint32_t>(list.size()));
    if constexpr (std::is_same_v<T, uint8_t>) {
        if (!list.empty()) PutBytes(list.data(), list.size());
    } else {
        for (auto item : list) DataPacketAny(item);
    }
}

template <class T>
void VPacketBase::ListPacketed(std::vector<T>& list) {
    uint32_t count = 0;
    DataPacketed(count);
    // A count from the peer is bounded by the bytes that are really there.
    int64_t left = nSize - _offset;
    int64_t most = left <= 0 ? 0 : left;
    if (static_cast<int64_t>(count) > most) count = static_cast<uint32_t>(most);
    for (uint32_t i = 0; i < count; ++i) {
        T item{};
        DataPacketedAny(item);
        list.push_back(std::move(item));
    }
}

template <class T>
bool VPacketBase::WriteField(const char* name, T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (detail::IsSharedPtr<V>::value) {
        if (!value) {
            LogNet(StringFormat("fieldValue == null:{0},{1}", TypeName(), name));
            return false;
        }
        return WriteField(name, *value);
    } else if constexpr (detail::IsList<V>::value) {
        LogNet("暂不支持List自动压包");
        return true;
    } else if constexpr (detail::IsArray<V>) {
        int64_t size = static_cast<int64_t>(std::size(value));
        int64_t size1 = 0;
        using E = std::remove_cv_t<typename detail::ElementOf<V>::type>;
        if constexpr (detail::IsArray<E>) {
            if (size > 0) size1 = static_cast<int64_t>(std::size(value[0]));
        }
        ArrayPacket(value, size, size1);
        return true;
    } else {
        DataPacketAny(value);
        return true;
    }
}

template <class T>
bool VPacketBase::ReadField(const char* name, T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (detail::IsSharedPtr<V>::value) {
        if (!value) {
            LogNet(StringFormat("fieldValue == null:{0},{1}", TypeName(), name));
            return false;
        }
        return ReadField(name, *value);
    } else if constexpr (detail::IsList<V>::value) {
        LogNet("暂不支持List自动解包");
        return true;
    } else if constexpr (detail::IsArray<V>) {
        int64_t size = static_cast<int64_t>(std::size(value));
        int64_t size1 = 0;
        using E = std::remove_cv_t<typename detail::ElementOf<V>::type>;
        if constexpr (detail::IsArray<E>) {
            if (size > 0) size1 = static_cast<int64_t>(std::size(value[0]));
        }
        ArrayPacketed(value, size, size1);
        return true;
    } else {
        DataPacketedAny(value);
        return true;
    }
}

template <class Self>
int64_t VPacketBase::AutoToData(Self& self, uint8_t* data, int64_t& size) {
    int64_t room = size;
    m_Write = data;
    arrcData = data;
    nMask = 0;
    _offset = 0;
    nSize = room > 0 ? room : 0;
    m_Overflow = false;
    size = 0;
    bool ok = true;
    std::apply([&](auto... field) { ((ok = ok && WriteField(field.name, self.*(field.member))), ...); },
               Self::Fields());
    if (!ok || m_Overflow) {
        if (m_Overflow) LogNet(StringFormat("DataPacket overflow:{0},{1}", TypeName(), room));
        return 0;
    }
    size = _offset;
    return _offset;
}

template <class Self>
int64_t VPacketBase::AutoFromData(Self& self, const uint8_t* data, int64_t size) {
    m_Write = nullptr;
    arrcData = data;
    nSize = size;
    nMask = 0;
    _offset = 0;
    bool ok = true;
    std::apply([&](auto... field) { ((ok = ok && ReadField(field.name, self.*(field.member))), ...); },
               Self::Fields());
    return ok ? _offset : 0;
}

}  // namespace TavoBasic::Net
