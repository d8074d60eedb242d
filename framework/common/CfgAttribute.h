// CfgAttribute: marks a configuration class with the resource path of its data. The path's ending
// selects the format (".xml", ".json", ".asset").
//
//     struct ShopCfg {
//         SALON_CFG(ShopCfg, "Config/Shop.json");
//         int Price = 0;
//         static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(ShopCfg, Price)); }
//     };
//
// The mark belongs to the class that declares it: a class derived from a marked one is not marked.
#pragma once

#include <concepts>
#include <type_traits>

namespace TavoBasic::Common {

struct CfgAttribute {
    const char* path;
};

template <class T>
concept HasCfgAttribute = requires {
    typename T::CfgDeclaredBy;
    { T::kCfgAttribute } -> std::convertible_to<CfgAttribute>;
} && std::is_same_v<typename T::CfgDeclaredBy, T>;

}  // namespace TavoBasic::Common

#define SALON_CFG(Class, cfgPath)   \
    using CfgDeclaredBy = Class;    \
    static constexpr ::TavoBasic::Common::CfgAttribute kCfgAttribute { cfgPath }
