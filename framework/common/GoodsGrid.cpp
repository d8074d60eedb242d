// GoodsGrid: placement, drag plane and pointer events of one inventory cell.
#include "framework/common/GoodsGrid.h"

#include "framework/common/CommonTool.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace TavoBasic::Common {

// Holds one inventory item for a scene cell and turns pointer events into calls on it. SetGoods
// stores and places the item; the drag handlers then move it to where the pointer's ray meets the
// cell's plane. Handlers fetch the item through Goods(), which hides a destroyed component. A drop
// only reports the target cell, leaving the stored item unchanged here.
IGoosForGrid* GoodsGrid::Goods() const {
    if (m_GoodsIsComponent && !m_GoodsComponent) return nullptr;
    return _goods;
}

void GoodsGrid::SetGoods(IGoosForGrid* value) {
    if (value == Goods()) return;
    // The cell's fields are updated before the item is called, so an item that asks for Goods() in
    // its callbacks sees itself. The previous item is not notified.
    _goods = value;
    auto* component = dynamic_cast<platform::Component*>(value);
    m_GoodsIsComponent = component != nullptr;
    m_GoodsComponent = platform::Ref<platform::Component>(component);
    if (!value) return;
    value->SetPositionByGrid(GetPos());
    value->SetGoodsGrid(this);
}

glm::vec3 GoodsGrid::GetPos() const { return transform().position() + CenterOffset(); }

// With offset (0, 0.5, 0) and the cell's up axis along world x, the result is (0.5, 0, 0).
glm::vec3 GoodsGrid::CenterOffset() const {
    const platform::Transform& t = transform();
    return _centerOffest.x * t.right() + _centerOffest.y * t.up() + _centerOffest.z * t.forward();
}

glm::vec3 GoodsGrid::_Normal() {
    switch (_normalType) {
        case NormalType::Formard: __normal = transform().forward(); break;
        case NormalType::Up: __normal = transform().up(); break;
        case NormalType::Right: __normal = transform().right(); break;
        default: break;
    }
    return __normal;
}

glm::vec3 GoodsGrid::GetTargrtPos(const platform::PointerEventData& pointer) {
    platform::Camera* camera = pointer.pressEventCamera();
    if (!camera) camera = platform::Camera::main();
    if (!camera) return GetPos();
    platform::Ray ray = camera->ScreenPointToRay(pointer.position);
    // The plane passes through the offset centre, the same point where SetGoods rests the item.
    return CommonTool::PointOfLineAndPlane(ray.origin, ray.direction, _Normal(), GetPos());
}

void GoodsGrid::OnBeginDrag(platform::PointerEventData& eventData) {
    if (!_drag || !HasGoods()) return;
    Goods()->OnBeginDrag(this);
    // The item may have left the cell in its handler.
    if (IGoosForGrid* goods = Goods()) goods->SetPositionByGrid(GetTargrtPos(eventData));
}

void GoodsGrid::OnDrag(platform::PointerEventData& eventData) {
    if (!_drag || !HasGoods()) return;
    Goods()->SetPositionByGrid(GetTargrtPos(eventData));
}

void GoodsGrid::OnEndDrag(platform::PointerEventData& eventData) {
    if (!_drag || !HasGoods()) return;
    GoodsGrid* target = nullptr;
    // Stays null when the pointer is over nothing; it can also be this same cell.
    if (platform::GameObject* under = eventData.pointerCurrentRaycast.gameObject.Get())
        target = under->GetComponent<GoodsGrid>();
    Goods()->OnEndDrag(this, target);
}

void GoodsGrid::OnPointerClick(platform::PointerEventData& eventData) {
    if (!HasGoods()) return;
    Goods()->OnGridClick(eventData.dragging && _drag);
}

bool GoodsGrid::Same(const GoodsGrid* a, const GoodsGrid* b) {
    // One null and one real cell are unequal; past this line both pointers can be read.
    if (!a || !b) return !a && !b;
    return a->_bagtype == b->_bagtype && a->_id == b->_id;
}

}  // namespace TavoBasic::Common
