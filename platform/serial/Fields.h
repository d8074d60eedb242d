// Declared field lists: the one reflection mechanism for records that are saved, serialised or packed.
//
// A record declares its fields once, in declaration order, with a static function:
//
//     struct PhoneSetting {
//         bool Shake = true, Music = true, ADS = true;
//         static constexpr auto Fields() {
//             return platform::FieldList(SALON_FIELD(PhoneSetting, Shake), SALON_FIELD(PhoneSetting, Music),
//                                        SALON_FIELD(PhoneSetting, ADS));
//         }
//     };
//
// A derived record puts its base's fields first: platform::FieldList(Base::Fields(), SALON_FIELD(...)).
// JSON (JsonRecord.h), XML, the stored-record machinery and the packet serializer all walk this list.
#pragma once

#include <tuple>
#include <type_traits>

namespace platform {

template <class Class, class Member>
struct Field {
    const char* name;
    Member Class::*member;
    using ClassType = Class;
    using MemberType = Member;
};

template <class Class, class Member>
constexpr Field<Class, Member> MakeField(const char* name, Member Class::*member) {
    return {name, member};
}

namespace detail {
template <class T>
constexpr auto AsTuple(T field) {
    return std::make_tuple(field);
}
template <class... T>
constexpr auto AsTuple(std::tuple<T...> fields) {
    return fields;
}
}  // namespace detail

// Concatenates fields and field lists (tuples of fields) into one flat list.
template <class... Items>
constexpr auto FieldList(Items... items) {
    return std::tuple_cat(detail::AsTuple(items)...);
}

template <class T>
concept HasFields = requires { T::Fields(); };

// Calls fn(name, member) for each declared field of `record`, in order; member is a reference.
template <class T, class Fn>
void ForEachField(T& record, Fn&& fn) {
    using Record = std::remove_const_t<T>;
    std::apply([&](auto... field) { (fn(field.name, record.*(field.member)), ...); }, Record::Fields());
}

template <class T>
constexpr std::size_t FieldCount() {
    return std::tuple_size_v<decltype(T::Fields())>;
}

}  // namespace platform

#define SALON_FIELD(Class, name) ::platform::MakeField(#name, &Class::name)
