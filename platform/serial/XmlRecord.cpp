// The XML handles over pugixml: the one place that includes the library for records.
#include "platform/serial/XmlRecord.h"

#include <sstream>

#include <pugixml.hpp>

namespace platform {
namespace {

// Wraps pugixml nodes in handles that carry only the library's internal node pointer, which Node
// turns back into an xml_node for each call. XmlDocument owns the nodes. Writing goes from
// MakeRoot through Child and SetText to Dump; reading goes from Parse through Root to Find,
// Children and Text. Handles must not outlive the document's content.
pugi::xml_node Node(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }
// pugixml has no read-only node type, hence the const_cast; the XmlIn methods only read through
// it.
pugi::xml_node Node(const void* node) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node)));
}

}  // namespace

struct XmlDocument::Impl {
    pugi::xml_document document;
};

// The copy supplies the terminator that set() needs and a string_view may lack.
void XmlOut::SetText(std::string_view text) { Node(m_Node).text().set(std::string(text).c_str()); }

// Appends even when the name already exists, so repeated calls build a list that XmlIn::Children
// reads back in order.
XmlOut XmlOut::Child(const char* name) { return XmlOut(Node(m_Node).append_child(name).internal_object()); }

std::string XmlIn::Text() const {
    std::string text;
    // Text may be split over several nodes: text "a", a CDATA section "b" and text "c" give "abc".
    // Text inside child elements is not included.
    for (pugi::xml_node child : Node(m_Node).children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

// Takes the first child of that name; *child is untouched when there is none.
bool XmlIn::Find(const char* name, XmlIn* child) const {
    pugi::xml_node found = Node(m_Node).child(name);
    if (!found) return false;
    *child = XmlIn(found.internal_object());
    return true;
}

std::vector<XmlIn> XmlIn::Children(const char* name) const {
    std::vector<XmlIn> out;
    for (pugi::xml_node child : Node(m_Node).children(name)) out.emplace_back(child.internal_object());
    return out;
}

bool XmlIn::HasChildElements() const {
    for (pugi::xml_node child : Node(m_Node).children())
        if (child.type() == pugi::node_element) return true;
    return false;
}

XmlDocument::XmlDocument() : m_Impl(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlOut XmlDocument::MakeRoot(const char* name) {
    // Destroys the old tree, so handles taken from it are dead after this.
    m_Impl->document.reset();
    // Nodes are saved in the order they are appended, and an XML declaration must come before the
    // root element.
    pugi::xml_node declaration = m_Impl->document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    return XmlOut(m_Impl->document.append_child(name).internal_object());
}

bool XmlDocument::Root(XmlIn* root) const {
    // Skips the declaration that MakeRoot puts ahead of the root.
    pugi::xml_node element = m_Impl->document.document_element();
    if (!element) return false;
    *root = XmlIn(element.internal_object());
    return true;
}

std::string XmlDocument::RootName() const { return m_Impl->document.document_element().name(); }

std::string XmlDocument::Dump(bool indent) const {
    std::ostringstream out;
    m_Impl->document.save(out, "  ", indent ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

bool XmlDocument::Parse(std::string_view text, std::string* error) {
    // Whitespace-only text is kept: a string field of blanks must read back as written.
    pugi::xml_parse_result result =
        m_Impl->document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                                     pugi::encoding_utf8);
    if (!result) {
        if (error) *error = std::string("invalid XML at offset ") + std::to_string(result.offset) + ": " + result.description();
        return false;
    }
    return true;
}

}  // namespace platform
