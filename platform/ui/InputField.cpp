// InputField editing and validation.
#include "platform/ui/InputField.h"

#include "platform/core/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

// The reverse of Font::DecodeUtf8, picking one to four bytes by the size of the code point. U+20AC
// falls in the three-byte range and becomes E2 82 AC.
std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        uint32_t cp = static_cast<uint32_t>(c);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// The setters and the editing methods all change the text through here. The limit counts code
// points, not bytes, and zero or less means no limit.
void InputField::Assign(std::string text, bool notify) {
    if (characterLimit > 0) {
        std::u32string cps = Font::DecodeUtf8(text);
        if (cps.size() > static_cast<size_t>(characterLimit)) {
            cps.resize(static_cast<size_t>(characterLimit));
            text = EncodeUtf8(cps);
        }
    }
    // Unchanged text leaves the label alone and sends no event, so a handler that sets the same
    // text again doesn't loop.
    if (text == m_Text) return;
    m_Text = std::move(text);
    UpdateLabel();
    // Sent last, so that handlers find the text and the label already updated.
    if (notify) onValueChanged.Invoke(m_Text);
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }

void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

// Judges one character against the text before it: a minus is taken only at the start and a point
// only once. Typing "-1.5.2" as a decimal therefore gives "-1.52".
bool InputField::Accepts(char32_t c, const std::u32string& current) const {
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType) {
        case ContentType::IntegerNumber:
            return (c >= U'0' && c <= U'9') || (c == U'-' && current.empty());
        case ContentType::DecimalNumber:
            if (c >= U'0' && c <= U'9') return true;
            if (c == U'-') return current.empty();
            if (c == U'.') return current.find(U'.') == std::u32string::npos;
            return false;
        case ContentType::Alphanumeric:
            return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        case ContentType::Standard:
        default: return true;
    }
}

void InputField::AppendText(std::string_view typed) {
    if (!m_Focused || !IsInteractable()) return;
    std::u32string current = Font::DecodeUtf8(m_Text);
    for (char32_t c : Font::DecodeUtf8(typed)) {
        // A line break ends the edit and the rest of the typed text is dropped. The text is
        // assigned first because Submit passes m_Text to onEndEdit.
        if (c == U'\n' || c == U'\r') {
            Assign(EncodeUtf8(current), true);
            Submit();
            return;
        }
        // Skips the character but keeps reading, so a line break after the limit still submits.
        if (characterLimit > 0 && current.size() >= static_cast<size_t>(characterLimit)) continue;
        if (Accepts(c, current)) current.push_back(c);
    }
    // Assigned once after the loop, so a run of typed characters raises at most one change event.
    Assign(EncodeUtf8(current), true);
}

void InputField::Backspace() {
    if (!m_Focused || m_Text.empty()) return;
    std::u32string current = Font::DecodeUtf8(m_Text);
    // Removes a whole code point; cutting one byte could leave a broken UTF-8 sequence.
    current.pop_back();
    Assign(EncodeUtf8(current), true);
}

void InputField::Submit() { DeactivateInputField(); }

void InputField::ActivateInputField() {
    if (!IsInteractable() || m_Focused) return;
    // Set before selecting, because selecting sends Select, which calls this method again through
    // OnSelect; the check above then returns.
    m_Focused = true;
    if (EventSystem* system = EventSystem::existing()) system->SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    if (!m_Focused) return;
    // Cleared first for the same reason: the Deselect sent below comes back here and must find the
    // edit over, so that onEndEdit fires once.
    m_Focused = false;
    // Clears the selection only while it is still this object, so another object's selection isn't
    // lost.
    if (EventSystem* system = EventSystem::existing(); system && system->currentSelectedGameObject() == &gameObject())
        system->SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(m_Text);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect() { ActivateInputField(); }

void InputField::OnDeselect() { DeactivateInputField(); }

// Disabling the field during an edit ends it and still reports the text through onEndEdit.
void InputField::OnDisable() { DeactivateInputField(); }

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get()) label->SetText(m_Text);
    if (Graphic* p = placeholder.Get()) p->gameObject().SetActive(m_Text.empty());
}

}  // namespace platform
