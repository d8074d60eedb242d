// A list of a panel's buttons by name with one click callback (no panel of the game uses it).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class GameObject;
}  // namespace platform

namespace TavoBasic::UI {

class UIBaseBTList : public platform::Component {
public:
    std::vector<platform::Ref<platform::Button>> Buttons;
    std::map<std::string, platform::Ref<platform::Button>> ButtonDic;
    // Called with the button's object and the name it had when the list was made.
    std::function<void(platform::GameObject*, const std::string&)> OnClick;

    platform::Button* operator[](const std::string& name) const;
    bool ContainsKey(const std::string& key) const { return ButtonDic.count(key) != 0; }

    void Awake() override;
};

}  // namespace TavoBasic::UI
