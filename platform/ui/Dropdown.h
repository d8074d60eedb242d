// A drop-down list: a caption showing the chosen option; a click opens a list of the options above
// everything else, and a click on one chooses it (a click outside closes the list).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class GameObject;
class Image;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    Ref<Text> captionText;
    Ref<Image> captionImage;
    // Height of one row of the open list, in canvas units.
    float itemHeight = 60.0f;

    const std::vector<OptionData>& options() const { return m_Options; }
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();

    int value() const { return m_Value; }
    // Clamped to the options; fires onValueChanged when it changes.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    UIEvent<int> onValueChanged;

    // The open list: a canvas sorted above the rest, holding one button per option named
    // "Item {index}: {text}" and a full-screen blocker that closes it.
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(m_List); }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnDisable() override { Hide(); }
    void Start() override { RefreshShownValue(); }

private:
    void Set(int v, bool notify);

    std::vector<OptionData> m_Options;
    int m_Value = 0;
    Ref<GameObject> m_List;
    Ref<GameObject> m_Blocker;
};

}  // namespace platform
