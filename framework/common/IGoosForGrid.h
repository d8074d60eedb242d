// IGoosForGrid: what an item placed in a GoodsGrid cell is told by the cell.
#pragma once

#include <glm/vec3.hpp>

namespace TavoBasic::Common {

class GoodsGrid;

class IGoosForGrid {
public:
    virtual ~IGoosForGrid() = default;
    virtual void SetPositionByGrid(const glm::vec3& position) = 0;
    virtual void SetGoodsGrid(GoodsGrid* grid) = 0;
    // `draging`: the pointer reports a drag in progress and the cell allows dragging.
    virtual void OnGridClick(bool draging) = 0;
    virtual void OnBeginDrag(GoodsGrid* grid) = 0;
    // `target` is the cell under the pointer at the drop, or null; the item decides whether to move,
    // swap or go back.
    virtual void OnEndDrag(GoodsGrid* self, GoodsGrid* target) = 0;
};

}  // namespace TavoBasic::Common
