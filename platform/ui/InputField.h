// A text input: clicked to start editing, fed typed text (EventSystem::current().SendText, or
// AppendText), and done on Submit or when a press lands elsewhere, which fires onEndEdit.
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class Graphic;
class Text;

class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

    ContentType contentType = ContentType::Standard;
    // Characters (code points) at most; 0 for no limit.
    int characterLimit = 0;
    // Shows the text; the placeholder shows only while the text is empty.
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;

    const std::string& text() const { return m_Text; }
    // Replaces the text (cut to the limit); fires onValueChanged when it changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    bool isFocused() const { return m_Focused; }
    // Starts or ends editing. Ending an edit that was going on fires onEndEdit with the text.
    void ActivateInputField();
    void DeactivateInputField();
    // While editing: typed text (characters the content type refuses are dropped), the erase key,
    // and the enter key (ends the edit).
    void AppendText(std::string_view typed);
    void Backspace();
    void Submit();

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnDisable() override;
    void Start() override { UpdateLabel(); }

private:
    void Assign(std::string text, bool notify);
    bool Accepts(char32_t c, const std::u32string& current) const;
    void UpdateLabel();

    std::string m_Text;
    bool m_Focused = false;
};

}  // namespace platform
