// Number displays: digit splitting, fixed slots and on-demand slots.
#include "framework/ui/UINumber.h"

#include <algorithm>
#include <string>

#include "framework/ui/NumFont.h"
#include "framework/ui/UINumberX.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace TavoBasic::UI {

// Turns a number into decimal digits and shows each as a font sprite. UINumber fills a fixed row
// of images, while UINumberX adds images as needed and positions them itself. In both, SetValue
// skips an unchanged value and SetNum always redraws, showing negative numbers as 0.
std::vector<int64_t> UINumBase::splitNum(int64_t num) {
    std::vector<int64_t> digits;
    while (true) {
        digits.insert(digits.begin(), num % 10);
        // Tested after the insert, so 0 still yields one digit. 407 gives 7, then 0, then 4, each
        // put in front: {4, 0, 7}.
        if (num >= -9 && num <= 9) break;
        num /= 10;
    }
    return digits;
}

namespace {

void Show(platform::Image* image, const NumFont* font, int64_t digit) {
    if (!image) return;
    image->gameObject().SetActive(true);
    // Without a font the old sprite is cleared rather than left showing an outdated digit.
    image->SetSprite(font ? font->NumSprite(digit) : nullptr);
}

}  // namespace

void UINumber::SetValue(int64_t value) {
    if (value == _value) return;
    _value = value;
    SetNum(value);
}

void UINumber::SetNum(int64_t num) {
    std::vector<int64_t> digits = splitNum(std::max<int64_t>(0, num));
    size_t slots = numbers.size();
    // Capped at the slot count, so the unsigned slots - k below cannot wrap around.
    size_t k = std::min(digits.size(), slots);
    const NumFont* f = font.Get();
    if (align == AlignType::rihgt) {
        // For 42 in five slots, the first three show 0 or hide and the last two show 4 and 2.
        for (size_t i = 0; i < slots - k; ++i) {
            platform::Image* image = numbers[i].Get();
            if (!image) continue;
            if (showZreo) Show(image, f, 0);
            else image->gameObject().SetActive(false);
        }
        for (size_t j = 0; j < k; ++j) Show(numbers[slots - k + j].Get(), f, digits[j]);
    } else {
        for (size_t j = 0; j < k; ++j) Show(numbers[j].Get(), f, digits[j]);
        for (size_t i = k; i < slots; ++i)
            if (platform::Image* image = numbers[i].Get()) image->gameObject().SetActive(false);
    }
}

void UINumberX::SetValue(int64_t value) {
    if (value == _value) return;
    _value = value;
    SetNum(value);
}

void UINumberX::Init() {
    inited = true;
    numbers.clear();
    // A child without an Image still takes up a slot, which SetNum fills with a new digit when it
    // is needed.
    for (platform::Transform* child : transform().children())
        numbers.emplace_back(child->gameObject().GetComponent<platform::Image>());
}

platform::Image* UINumberX::MakeDigit(size_t index) {
    platform::GameObject* object = platform::GameObject::Create(std::to_string(index));
    platform::RectTransform::Ensure(*object);
    object->SetLayer(gameObject().layer());
    object->transform().SetParent(&transform(), false);
    object->transform().SetLocalScale(glm::vec3(1.0f));
    return object->AddComponent<platform::Image>();
}

void UINumberX::SetNum(int64_t num) {
    if (!inited) Init();
    std::vector<int64_t> digits = splitNum(std::max<int64_t>(0, num));
    size_t n = digits.size();
    const NumFont* f = font.Get();
    float count = static_cast<float>(n);
    for (size_t a = 0; a < n; ++a) {
        if (a < numbers.size()) {
            if (!numbers[a]) numbers[a] = platform::Ref<platform::Image>(MakeDigit(a));
        } else {
            numbers.emplace_back(MakeDigit(a));
        }
        platform::Image* image = numbers[a].Get();
        float index = static_cast<float>(a);
        // With a spacing of 10 and three digits, x runs -20, -10, 0 for right, -10, 0, 10 for
        // centre and 0, 10, 20 for left.
        float x = align == AlignType::rihgt    ? space * (index + 1.0f - count)
                  : align == AlignType::center ? space * (index - (count * 0.5f - 0.5f))
                                               : space * index;
        image->transform().SetLocalPosition({x, 1.0f, 1.0f});
        image->SetEnabled(true);
        image->SetSprite(f ? f->NumSprite(digits[a]) : nullptr);
        image->SetNativeSize();
    }
    // Spare images are only disabled, so a longer number later enables them again.
    for (size_t a = n; a < numbers.size(); ++a)
        if (platform::Image* image = numbers[a].Get()) image->SetEnabled(false);
}

}  // namespace TavoBasic::UI
