// XmlTool: the class name of a record for its root element.
#include "framework/common/XmlTool.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace TavoBasic::Common {

std::string XmlTool::ClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Template arguments may hold "::" too; cut only before the first '<'.
    std::string::size_type end = name.find('<');
    std::string::size_type cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    // An element name cannot hold the characters of a template name.
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) c = '_';
    return name;
}

}  // namespace TavoBasic::Common
