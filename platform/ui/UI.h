// UI widgets and pointer routing. Start here.
//
//   Canvas, CanvasScaler      root of a UI tree: sorting order, screen placement, scale factor
//   RectTransform             anchors, pivot, size and the computed rectangle (beside the Transform)
//   CanvasGroup               alpha, interactable and touch blocking for a subtree
//   Graphic, Image, Text      drawable widgets (colour, raycast target; sprite and fill; string and font)
//   Button, Slider, InputField, Dropdown, ScrollRect   the controls
//   GraphicRaycaster          what a canvas has under the pointer
//   PhysicsRaycaster          what a camera sees under the pointer (objects with colliders)
//   EventSystem               routing of the primary pointer to the handlers (EventHandlers.h)
//   RectTransformUtility      screen point <-> rectangle conversions through a camera
//   UIFinger                  clicking a control by name through the pointer input
//
// A minimal screen:
//     auto* canvasObject = platform::GameObject::Create("Canvas");
//     canvasObject->AddComponent<platform::Canvas>();
//     canvasObject->AddComponent<platform::CanvasScaler>();
//     canvasObject->AddComponent<platform::GraphicRaycaster>();
//     auto* ok = platform::GameObject::Create("OK");
//     platform::RectTransform::Ensure(*ok);
//     ok->transform().SetParent(&canvasObject->transform(), false);
//     ok->AddComponent<platform::Image>();
//     ok->AddComponent<platform::Button>()->onClick.AddListener([] { /* clicked */ });
//     platform::UIFinger::ClickAndRun(engine, "OK");
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PhysicsRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFinger.h"
