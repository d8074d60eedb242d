// GoodsGrid: placing an item, the drag plane, drag and click rules, drops onto cells or empty
// space (through the real pointer routing), and cell equality.
#include "framework/common/GoodsGrid.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/ui/PhysicsRaycaster.h"
#include "platform/ui/UIFinger.h"

namespace {

using TavoBasic::Common::GoodsGrid;
using TavoBasic::Common::IGoosForGrid;

// Tests a cell that holds one item and passes pointer events on to it. Item writes each callback
// into a list as text, so a test can compare which calls came, in what order and with which cells.
// The first fixture calls the cell's methods directly; the routing fixture adds a camera with a
// raycaster and drives a scripted finger, so that events reach the cells by way of their
// colliders. Both keep one Engine, which the tests step to let frames pass.
std::string Name(const GoodsGrid* grid) { return grid ? grid->gameObject().name() : "none"; }

// An item that records what its cell tells it.
struct Item : platform::Component, IGoosForGrid {
    void SetPositionByGrid(const glm::vec3& position) override {
        // The position is stored apart from the event text so that the drag tests can compare it
        // with a tolerance.
        positions.push_back(position);
        events.push_back("position");
    }
    void SetGoodsGrid(GoodsGrid* grid) override { events.push_back("grid " + Name(grid)); }
    void OnGridClick(bool draging) override { events.push_back(std::string("click ") + (draging ? "true" : "false")); }
    void OnBeginDrag(GoodsGrid* grid) override { events.push_back("begin " + Name(grid)); }
    void OnEndDrag(GoodsGrid* self, GoodsGrid* target) override {
        events.push_back("end " + Name(self) + " " + Name(target));
    }
    std::vector<std::string> events;
    std::vector<glm::vec3> positions;
};

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) { return glm::length(a - b) < eps; }

class GoodsGridTest : public ::testing::Test {
protected:
    // The box collider gives the raycaster something to hit; without it, a press or drop in the
    // routing tests would find no cell. The bag and id are what cell equality compares.
    GoodsGrid* MakeCell(const char* name, glm::vec3 position, int bag, int id) {
        platform::GameObject* object = platform::GameObject::Create(name);
        object->transform().SetPosition(position);
        object->AddComponent<platform::BoxCollider>();
        GoodsGrid* cell = object->AddComponent<GoodsGrid>();
        cell->_bagtype = bag;
        cell->_id = id;
        return cell;
    }
    Item* MakeItem() { return platform::GameObject::Create("item")->AddComponent<Item>(); }

    platform::Engine engine;
};

TEST_F(GoodsGridTest, SettingAnItemPlacesItAndTellsItItsCell) {
    GoodsGrid* cell = MakeCell("A", {1, 2, 3}, 0, 1);
    Item* item = MakeItem();
    cell->SetGoods(item);
    EXPECT_EQ(cell->Goods(), item);
    // The item gets its position before it learns its cell, and the order is part of the check.
    EXPECT_EQ(item->events, (std::vector<std::string>{"position", "grid A"}));
    EXPECT_EQ(item->positions[0], glm::vec3(1, 2, 3));
    // The same item again calls nothing.
    cell->SetGoods(item);
    EXPECT_EQ(item->events.size(), 2u);
    // None clears the cell without telling anyone.
    cell->SetGoods(nullptr);
    EXPECT_EQ(cell->Goods(), nullptr);
    EXPECT_EQ(item->events.size(), 2u);
}

TEST_F(GoodsGridTest, DestroyedItemLeavesTheCellEmpty) {
    GoodsGrid* cell = MakeCell("A", {0, 0, 0}, 0, 1);
    Item* item = MakeItem();
    cell->SetGoods(item);
    platform::GameObject::Destroy(&item->gameObject());
    // Destruction is checked after a frame step, and the cell must then report no item rather than
    // a pointer to the destroyed one.
    engine.Step();
    EXPECT_EQ(cell->Goods(), nullptr);
    platform::PointerEventData pointer;
    cell->OnPointerClick(pointer);  // nothing to call, nothing dangling
}

TEST_F(GoodsGridTest, CenterOffsetIsInTheCellsOwnAxes) {
    GoodsGrid* cell = MakeCell("A", {1, 0, 0}, 0, 1);
    cell->_centerOffest = {0, 0, 1};
    // With no rotation the offset is simply added: (1, 0, 0) plus (0, 0, 1).
    EXPECT_TRUE(Near(cell->GetPos(), {1, 0, 1}));
    // Turned 90 degrees about Y, the cell's forward is world +X.
    cell->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_TRUE(Near(cell->GetPos(), {2, 0, 0}));
    cell->_centerOffest = {1, 2, 0};
    // The same quarter turn takes the cell's +X to world -Z and leaves Y alone, so (1, 2, 0)
    // becomes (0, 2, -1). Unlike GetPos, this does not add the cell's position.
    EXPECT_TRUE(Near(cell->CenterOffset(), {0, 2, -1}));
}

TEST_F(GoodsGridTest, NormalFollowsTheNormalType) {
    GoodsGrid* cell = MakeCell("A", {0, 0, 0}, 0, 1);
    // After this turn forward points along +X, up stays +Y and right points along -Z, so the three
    // normal types give three different answers.
    cell->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    struct Case {
        GoodsGrid::NormalType type;
        glm::vec3 normal;
    } cases[] = {{GoodsGrid::NormalType::Formard, {1, 0, 0}},
                 {GoodsGrid::NormalType::Up, {0, 1, 0}},
                 {GoodsGrid::NormalType::Right, {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        cell->_normalType = c.type;
        EXPECT_TRUE(Near(cell->_Normal(), c.normal));
    }
    // Another value keeps the last normal.
    cell->_normalType = static_cast<GoodsGrid::NormalType>(9);
    // The loop ended on Right, so its normal is the one still returned.
    EXPECT_TRUE(Near(cell->_Normal(), {0, 0, -1}));
}

TEST_F(GoodsGridTest, CellWithDragOffIgnoresDragsButClicksStillArriveWithFalse) {
    GoodsGrid* cell = MakeCell("A", {0, 0, 10}, 0, 1);
    Item* item = MakeItem();
    cell->SetGoods(item);
    // Placing the item has already logged two events; they are dropped so that the comparisons
    // below show pointer calls alone.
    item->events.clear();
    cell->SetDrag(false);
    platform::PointerEventData pointer;
    // The pointer says it is dragging, yet the click must report false while the cell's drag is
    // off. The flag is true only when both the cell allows dragging and the pointer is dragging.
    pointer.dragging = true;
    cell->OnBeginDrag(pointer);
    cell->OnDrag(pointer);
    cell->OnEndDrag(pointer);
    cell->OnPointerClick(pointer);
    EXPECT_EQ(item->events, std::vector<std::string>{"click false"});
    cell->SetDrag(true);
    cell->OnPointerClick(pointer);
    pointer.dragging = false;
    cell->OnPointerClick(pointer);
    EXPECT_EQ(item->events, (std::vector<std::string>{"click false", "click true", "click false"}));
}

TEST_F(GoodsGridTest, CellsWithTheSameBagAndIdAreEqual) {
    GoodsGrid* a = MakeCell("A", {0, 0, 0}, 2, 5);
    GoodsGrid* b = MakeCell("B", {9, 0, 0}, 2, 5);
    GoodsGrid* c = MakeCell("C", {0, 0, 0}, 2, 6);
    GoodsGrid* d = MakeCell("D", {0, 0, 0}, 3, 5);
    // The cells stand at different places, which shows that position plays no part in equality.
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *c);
    EXPECT_TRUE(*a != *d);
    // The static form accepts null on either side: two nulls are the same, and null never matches
    // a cell.
    EXPECT_TRUE(GoodsGrid::Same(nullptr, nullptr));
    EXPECT_FALSE(GoodsGrid::Same(a, nullptr));
    EXPECT_FALSE(GoodsGrid::Same(nullptr, a));
    EXPECT_NE(a, b);  // identity stays apart
}

class GoodsGridRoutingTest : public GoodsGridTest {
protected:
    void SetUp() override {
        platform::GameObject* eye = platform::GameObject::Create("Main Camera");
        // The tag marks this as the main camera, and it keeps its default place, so the cells ten
        // units along +Z are in view.
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<platform::Camera>();
        eye->AddComponent<platform::PhysicsRaycaster>();
        from = MakeCell("A", {0, 0, 10}, 0, 1);
        to = MakeCell("B", {2, 0, 10}, 0, 2);
        item = MakeItem();
        from->SetGoods(item);
        // Clearing after placement means the first event a test sees comes from the finger.
        item->events.clear();
        item->positions.clear();
    }
    glm::vec2 Screen(const glm::vec3& world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
    // Steps frames until the scripted finger is done, or 120 at most so that a stuck script cannot
    // hang the test. The two extra frames leave time for the release to reach the cells.
    void RunFinger() {
        auto finger = platform::UIFinger::Finger();
        for (int i = 0; i < 120 && !finger->Finished(); ++i) engine.Step();
        engine.RunFrames(2);
    }

    platform::Camera* camera = nullptr;
    GoodsGrid* from = nullptr;
    GoodsGrid* to = nullptr;
    Item* item = nullptr;
};

TEST_F(GoodsGridRoutingTest, DraggingOntoAnotherCellReportsThatCell) {
    platform::UIFinger::Finger()->Press(Screen({0, 0, 10})).MoveTo(Screen({2, 0, 10}), 3000).Release();
    RunFinger();
    ASSERT_FALSE(item->events.empty());
    // Only the first and last events are fixed; the number of moves in between depends on how the
    // finger is stepped.
    EXPECT_EQ(item->events.front(), "begin A");
    EXPECT_EQ(item->events.back(), "end A B");
    // Every move stays on the plane through the cell facing the camera, and the last is at B.
    ASSERT_GE(item->positions.size(), 2u);
    // Both cells lie at z = 10, so a drag plane facing the camera keeps that depth for every
    // position.
    for (const glm::vec3& p : item->positions) EXPECT_NEAR(p.z, 10.0f, 1e-3f);
    EXPECT_TRUE(Near(item->positions.back(), {2, 0, 10}, 0.05f)) << item->positions.back().x;
}

TEST_F(GoodsGridRoutingTest, DroppingOnEmptySpaceReportsNone) {
    platform::UIFinger::Finger()->Press(Screen({0, 0, 10})).MoveTo(Screen({0, 4, 10}), 3000).Release();
    RunFinger();
    ASSERT_FALSE(item->events.empty());
    EXPECT_EQ(item->events.back(), "end A none");
    // No cell lies at this point, yet the item still follows the finger there. Where it goes after
    // an empty drop is up to the item, which is told the target is none.
    EXPECT_TRUE(Near(item->positions.back(), {0, 4, 10}, 0.05f));
}

TEST_F(GoodsGridRoutingTest, TapIsAClickWithoutDrag) {
    platform::UIFinger::ClickAt(Screen({0, 0, 10}));
    RunFinger();
    // Exact equality also proves that a tap sends neither a begin nor an end.
    EXPECT_EQ(item->events, std::vector<std::string>{"click false"});
}

}  // namespace
