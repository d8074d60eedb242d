// XmlTool: objects with declared field lists to XML text and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "logging/XDebug.h"
#include "platform/serial/XmlRecord.h"

namespace TavoBasic::Common {

class XmlTool {
public:
    // None for none; else the XML text of `obj`, its root element named `xmlRootName`, or after the
    // class (without namespaces) when that is empty.
    template <class T>
    static std::optional<std::string> SaveToXml(const T* obj, const std::string& xmlRootName = "") {
        if (!obj) return std::nullopt;
        return platform::ToXmlString(*obj, xmlRootName.empty() ? ClassName(typeid(T)) : xmlRootName);
    }

    // None for empty text; else the T read from the XML. Text that does not read as a T is logged
    // as an error on the platform log and gives none. Elements the text lacks keep T's defaults.
    template <class T>
    static std::optional<T> LoadFromXml(std::string_view xml) {
        if (xml.empty()) return std::nullopt;
        T value{};
        std::string error;
        if (!platform::FromXmlString(xml, value, &error, platform::MissingField::KeepValue)) {
            platform::Log::Error("XmlTool: cannot read " + ClassName(typeid(T)) + ": " + error);
            return std::nullopt;
        }
        return value;
    }

    // The demangled class name without its namespaces ("ShopCfg").
    static std::string ClassName(const std::type_info& type);
};

}  // namespace TavoBasic::Common
