// GoodsGrid: one cell of an inventory grid in the scene. It holds at most one item, snaps it to the
// cell's centre, drags it across a plane through the cell and reports drops and clicks to it.
#pragma once

#include <glm/vec3.hpp>

#include "framework/common/IGoosForGrid.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventHandlers.h"

namespace TavoBasic::Common {

// Receives pointer events from the UI event system (the object needs a collider or graphic that a
// raycaster hits). Main thread only.
class GoodsGrid : public platform::Component,
                  public platform::IBeginDragHandler,
                  public platform::IDragHandler,
                  public platform::IEndDragHandler,
                  public platform::IPointerClickHandler {
public:
    enum class NormalType { Formard = 0, Up = 1, Right = 2 };

    // Set by the scene's author.
    bool _drag = true;
    int _id = 0;
    int _bagtype = 0;
    NormalType _normalType = NormalType::Formard;
    glm::vec3 _centerOffest{0.0f};

    // The item in the cell, or null. An item that is a component reads as null once destroyed.
    IGoosForGrid* Goods() const;
    // A different item is stored, then (unless null) placed at GetPos() and told its cell.
    void SetGoods(IGoosForGrid* value);

    bool Drag() const { return _drag; }
    void SetDrag(bool drag) { _drag = drag; }
    int Id() const { return _id; }
    int BagType() const { return _bagtype; }

    glm::vec3 GetPos() const;
    // _centerOffest in the cell's own axes (x right, y up, z forward), in world space.
    glm::vec3 CenterOffset() const;
    // The drag plane's normal by _normalType (remembered; another value gives the remembered one).
    glm::vec3 _Normal();
    // Where the ray from the camera that received the press (else the main camera) through the
    // pointer meets the drag plane; GetPos() when there is no camera.
    glm::vec3 GetTargrtPos(const platform::PointerEventData& pointer);

    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;

    // Equal when both are null, or both exist with the same BagType and Id.
    static bool Same(const GoodsGrid* a, const GoodsGrid* b);

private:
    bool HasGoods() const { return Goods() != nullptr; }

    IGoosForGrid* _goods = nullptr;
    platform::Ref<platform::Component> m_GoodsComponent;  // set when the item is a component
    bool m_GoodsIsComponent = false;
    glm::vec3 __normal{0.0f};
};

// Cells compare by BagType and Id; identity (address) stays their hash and their Equals.
inline bool operator==(const GoodsGrid& a, const GoodsGrid& b) { return GoodsGrid::Same(&a, &b); }

}  // namespace TavoBasic::Common
