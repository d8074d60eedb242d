// Pointer routing: clicks from the scripted finger through the raycasters to buttons, blocking by
// graphics above, canvas sorting, drags and the pointer data handed to handlers.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/physics/PrimitiveColliders.h"
#include "UITestScene.h"

using namespace platform;
using uitest::UITestScene;

namespace {

// Records every pointer event it receives, with the dragging flag at that moment.
class Recorder : public Graphic,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    std::vector<std::string> events;
    bool clickWhileDragging = false;
    glm::vec2 lastPosition{0.0f};
    // The starting value 1 is a marker that is neither null nor a real camera. It lets an expected
    // nullptr prove that OnBeginDrag ran and stored it. It is only compared, so it must not be
    // dereferenced.
    Camera* pressCamera = reinterpret_cast<Camera*>(1);
    // Taken from the raycast result at the end of the drag, so it names the object under the
    // pointer at release, not the one being dragged.
    Ref<GameObject> endDragOver;

    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData& e) override {
        events.push_back("click");
        clickWhileDragging = e.dragging;
    }
    void OnBeginDrag(PointerEventData& e) override {
        events.push_back("begin");
        pressCamera = e.pressEventCamera();
    }
    void OnDrag(PointerEventData& e) override {
        // The number of OnDrag calls depends on how many frames the movement takes, so a run of
        // them is stored as one "drag" and the tests can compare exact lists. A drag that follows
        // some other event is still recorded again.
        if (events.empty() || events.back() != "drag") events.push_back("drag");
        lastPosition = e.position;
    }
    void OnEndDrag(PointerEventData& e) override {
        events.push_back("end");
        endDragOver = e.pointerCurrentRaycast.gameObject;
    }
    void OnDrop(PointerEventData&) override { events.push_back("drop"); }
};

}  // namespace

class PointerRoutingTest : public UITestScene {
protected:
    // Adds a counting listener and returns the counter's index in m_Counts for Count: 0 for the
    // first call in a test, 1 for the second. The listener and the vector share ownership of the
    // counter, so it stays valid when the vector grows or the button is destroyed.
    int Clicks(Button* b) {
        auto count = std::make_shared<int>(0);
        b->onClick.AddListener([count] { ++*count; });
        m_Counts.push_back(count);
        return static_cast<int>(m_Counts.size()) - 1;
    }
    int Count(int id) const { return *m_Counts[static_cast<size_t>(id)]; }
    // Steps the engine until the queued gesture is finished. The frame limit keeps a gesture that
    // never finishes from hanging the test, and the expectations after the call then show what was
    // missing.
    void RunFinger(int maxFrames = 120) {
        auto finger = UIFinger::Finger();
        for (int i = 0; i < maxFrames && !finger->Finished(); ++i) engine.Step();
        // These frames run after the finger is done, so that handling left over from the release
        // has happened before the counts are read.
        engine.RunFrames(2);
    }

    std::vector<std::shared_ptr<int>> m_Counts;
};

TEST_F(PointerRoutingTest, PressAndReleaseOverAButtonClicksItOnce) {
    Button* ok = MakeButton("OK", {200, 100}, {0, -300});
    int id = Clicks(ok);
    ASSERT_TRUE(UIFinger::ClickAndRun(engine, "OK"));
    EXPECT_EQ(Count(id), 1);
    // Idle frames with no new gesture: the count must stay at 1, so a click may not repeat while
    // the finger is up.
    engine.RunFrames(5);
    EXPECT_EQ(Count(id), 1);
}

TEST_F(PointerRoutingTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    Button* a = MakeButton("A", {200, 100}, {-300, 0});
    Button* b = MakeButton("B", {200, 100}, {300, 0});
    int ia = Clicks(a), ib = Clicks(b);
    // The finger goes down at the centre of A and up at the centre of B. A sees only the press and
    // B only the release, and neither half is enough for a click.
    UIFinger::Finger()->Press(Screen({-300, 0})).HoldFrames(1).MoveTo(Screen({300, 0}), 0).HoldFrames(1).Release();
    RunFinger();
    EXPECT_EQ(Count(ia), 0);
    EXPECT_EQ(Count(ib), 0);
    // A release over empty space clicks nothing either.
    UIFinger::Finger()->Press(Screen({-300, 0})).HoldFrames(1).MoveTo({5, 5}, 0).HoldFrames(1).Release();
    RunFinger();
    // The point (5, 5) is given directly in screen pixels near the bottom-left corner. It lies far
    // from A, which covers about 140 to 340 across and 910 to 1010 up.
    EXPECT_EQ(Count(ia), 0);
}

TEST_F(PointerRoutingTest, GraphicsAboveBlockAndNonTargetsLetThrough) {
    // Each case puts a 400x400 cover over the same 200x100 button and clicks the shared centre.
    // The flags select how the cover is built; expectedClicks is 0 when the cover takes the touch
    // and 1 when it lets it through.
    struct Case {
        const char* name;
        bool coverIsTarget;
        // True means that no CanvasGroup is added at all; false adds one that has blocksRaycasts
        // switched off.
        bool coverBlocksByGroup;
        bool coverOnHigherCanvas;
        bool coverIsEmptyColour;
        int expectedClicks;
    };
    const Case cases[] = {
        {"raycast target on top", true, true, false, false, 0},
        {"invisible (alpha 0) target still blocks", true, true, false, true, 0},
        {"not a raycast target", false, true, false, false, 1},
        {"canvas group lets touches through", true, false, false, false, 1},
        {"target on a higher canvas", true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* layer = MakeLayer(std::string("layer ") + c.name, 10);
        Button* button = MakeButton("Target", {200, 100}, {0, 0}, layer);
        int id = Clicks(button);
        // The higher cover gets a canvas of its own with order 20 against the button's 10. In the
        // other cases the cover shares the button's layer, and sibling order decides which is in
        // front.
        GameObject* coverParent = c.coverOnHigherCanvas ? MakeLayer("top", 20) : layer;
        GameObject* cover = Make("cover", {400, 400}, {0, 0}, coverParent);
        if (!c.coverOnHigherCanvas) cover->transform().SetAsLastSibling();
        Image* image = cover->AddComponent<Image>();
        image->raycastTarget = c.coverIsTarget;
        if (c.coverIsEmptyColour) image->SetColor({1, 1, 1, 0});
        // The image keeps raycastTarget true in this case, so a click that arrives shows that the
        // group alone took the cover out of the raycast.
        if (!c.coverBlocksByGroup) cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;

        UIFinger::ClickAt(Screen({0, 0}));
        RunFinger();
        EXPECT_EQ(Count(id), c.expectedClicks);
        GameObject::Destroy(layer);
        // coverParent is the button's layer itself unless the cover had its own canvas; without
        // the check the same layer would be destroyed twice.
        if (coverParent != layer) GameObject::Destroy(coverParent);
        // Gives the engine a frame after the Destroy calls, before the next case builds its
        // objects in the same place.
        engine.Step();
    }
}

TEST_F(PointerRoutingTest, TopmostCanvasBySortingOrderWinsWhateverTheHierarchyOrder) {
    GameObject* high = MakeLayer("high", 200);
    GameObject* low = MakeLayer("low", 100);  // later in the hierarchy, but sorted below
    // Both buttons have the same size and position, so only the order of their canvases can decide
    // which one is clicked.
    Button* top = MakeButton("Top", {200, 100}, {0, 0}, high);
    Button* below = MakeButton("Below", {200, 100}, {0, 0}, low);
    int it = Clicks(top), ib = Clicks(below);
    UIFinger::ClickAt(Screen({0, 0}));
    RunFinger();
    EXPECT_EQ(Count(it), 1);
    EXPECT_EQ(Count(ib), 0);
    // Hiding the high layer lets the click reach the one below.
    high->SetActive(false);
    UIFinger::ClickAt(Screen({0, 0}));
    RunFinger();
    EXPECT_EQ(Count(ib), 1);
}

TEST_F(PointerRoutingTest, NonInteractableButtonsAndGroupsDoNotClick) {
    Button* b = MakeButton("B", {200, 100});
    int id = Clicks(b);
    b->SetInteractable(false);
    UIFinger::ClickAt(Screen({0, 0}));
    RunFinger();
    EXPECT_EQ(Count(id), 0);
    // The button's own flag goes back on before the group is switched off, so the second click
    // tests the group alone. The group sits on the root canvas, above the button, and its setting
    // has to reach down to it.
    b->SetInteractable(true);
    canvasObject->AddComponent<CanvasGroup>()->interactable = false;
    UIFinger::ClickAt(Screen({0, 0}));
    RunFinger();
    EXPECT_EQ(Count(id), 0);
}

TEST_F(PointerRoutingTest, ClickReachesTheNearestClickHandlerAboveTheHitGraphic) {
    Button* b = MakeButton("B", {300, 300});
    // The icon covers the middle of the button and takes the hit, but it has only an Image and no
    // click handler. The event therefore has to climb to its parent, the button.
    GameObject* icon = Make("icon", {50, 50}, {0, 0}, &b->gameObject());
    icon->AddComponent<Image>();
    int id = Clicks(b);
    UIFinger::ClickAt(Screen({0, 0}));
    RunFinger();
    EXPECT_EQ(Count(id), 1);
}

TEST_F(PointerRoutingTest, DragEventsInOrderWithPointerData) {
    GameObject* cell = Make("cell", {300, 300});
    auto* rec = cell->AddComponent<Recorder>();
    GameObject* other = Make("other", {200, 200}, {0, 500});
    other->AddComponent<Image>();
    // A small wobble under the threshold is no drag.
    UIFinger::Finger()->Press(Screen({0, 0})).HoldFrames(1).MoveTo(Screen({4, 3}), 0).HoldFrames(1).Release();
    RunFinger();
    // The move to (4, 3) is 5 units long. Staying under the threshold means no "begin", and the
    // release still counts as a click on the cell.
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_FALSE(rec->clickWhileDragging);

    rec->events.clear();
    UIFinger::Finger()->Press(Screen({0, 0})).MoveTo(Screen({0, 500}), 3000).Release();
    RunFinger();
    // The cell ends at y 150 and the other object starts at y 400, so the release is outside the
    // cell. It gets no click and no drop, but as the pressed and dragged object it still receives
    // "up" and then "end".
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    EXPECT_EQ(rec->endDragOver.Get(), other);
    EXPECT_EQ(rec->pressCamera, nullptr);  // overlay canvas
    // The last drag event has to carry the finger's final position, not one from a frame earlier
    // on the path.
    EXPECT_NEAR(rec->lastPosition.y, Screen({0, 500}).y, 1e-3);

    // Released back over the cell: the click comes after the drag, while it still reports dragging.
    rec->events.clear();
    UIFinger::Finger()->Press(Screen({-100, 0})).MoveTo(Screen({100, 0}), 3000).Release();
    RunFinger();
    // Both ends of this move, x -100 and 100, lie inside the cell's range of -150 to 150. Press
    // and release share one object, which gives the click, and the cell is also what lies under
    // the pointer, so it receives its own drop before "end".
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "begin", "drag", "up", "click", "drop", "end"}));
    EXPECT_TRUE(rec->clickWhileDragging);
}

TEST_F(PointerRoutingTest, ADragTakenByAScrollViewCancelsTheButtonClick) {
    GameObject* view = Make("view", {600, 600});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = Make("content", {600, 1200}, {0, 0}, view);
    scroll->content = Ref<RectTransform>(RectTransform::Of(*content));
    scroll->horizontal = false;
    Button* item = MakeButton("item", {200, 100}, {0, 0}, content);
    int id = Clicks(item);
    RectTransform* crt = RectTransform::Of(*content);
    // The content is 1200 high and centred on its position, so its top is at -300 + 600 = 300, the
    // top edge of the 600 high view.
    crt->SetAnchoredPosition({0, -300});  // top edge at the view's top

    UIFinger::Finger()->Press(Screen({0, 0})).MoveTo(Screen({0, 200}), 3000).Release();
    RunFinger();
    EXPECT_EQ(Count(id), 0);
    // The content follows the finger one to one: -300 + 200 = -100. The distance used up before
    // the drag began is not lost.
    EXPECT_NEAR(crt->anchoredPosition().y, -100, 1e-3);
    // Dragging far past the bottom edge stops with the content's bottom at the view's.
    UIFinger::Finger()->Press(Screen({0, 0})).MoveTo(Screen({0, 900}), 6000).Release();
    RunFinger();
    // Unlimited, the content would move from -100 to 800. At 300 its bottom is at 300 - 600 =
    // -300, the bottom edge of the view, and it stops there.
    EXPECT_NEAR(crt->anchoredPosition().y, 300, 1e-3);
    // The finger was released far outside the view, and the drag must end all the same.
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(PointerRoutingTest, ClickByNameReportsMissingControls) {
    EXPECT_FALSE(UIFinger::Click("Nope"));
    EXPECT_FALSE(UIFinger::CanClick("Nope"));
    Button* covered = MakeButton("Covered", {100, 100});
    EXPECT_TRUE(UIFinger::CanClick("Covered"));
    GameObject* cover = Make("cover", {300, 300});
    cover->AddComponent<Image>();
    // The cover has the same centre as the button and hides all of it, so finding the name is not
    // enough: the control must also be what a touch at that point would reach.
    EXPECT_FALSE(UIFinger::CanClick("Covered"));
    // Removes the cover first, so that the next check depends only on the button being
    // non-interactable.
    cover->SetActive(false);
    covered->SetInteractable(false);
    EXPECT_TRUE(UIFinger::CanClick("Covered"));  // reachable, though it will not act
    Button* hidden = MakeButton("Hidden", {100, 100});
    hidden->gameObject().SetActive(false);
    EXPECT_FALSE(UIFinger::Click("Hidden"));
}

TEST_F(PointerRoutingTest, ClicksThroughACameraCanvas) {
    GameObject* camObject = GameObject::Create("UICamera");
    Camera* camera = camObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(9.6f);
    // Moves the camera well away from the origin, so a click lands only if screen points are
    // converted through the camera and not used as world positions.
    camObject->transform().SetPosition({100, 0, 0});
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = Ref<Camera>(camera);
    // The canvas has just changed its mode and camera. Updating it now places it in front of the
    // camera before the buttons are added and aimed at.
    Canvas::ForceUpdateCanvases();
    Button* right = MakeButton("Right", {200, 200}, {300, 0});
    Button* left = MakeButton("Left", {200, 200}, {-300, 0});
    int ir = Clicks(right), il = Clicks(left);
    ASSERT_TRUE(UIFinger::ClickAndRun(engine, "Right"));
    EXPECT_EQ(Count(ir), 1);
    EXPECT_EQ(Count(il), 0);
    // The x value is the screen centre plus the button's position: 540 + 300 = 840.
    UIFinger::ClickAt({840, 960});  // screen right of centre is the right button
    RunFinger();
    EXPECT_EQ(Count(ir), 2);

    // Layers seen through one camera sort by their order, not by depth or hierarchy.
    GameObject* high = MakeLayer("high", 300);
    GameObject* low = MakeLayer("low", 100);
    RectTransform::Of(*low)->SetAnchoredPosition3D({0, 0, -50});  // nearer the camera, still below
    Button* top = MakeButton("Top", {200, 200}, {0, 0}, high);
    Button* under = MakeButton("Under", {200, 200}, {0, 0}, low);
    int it = Clicks(top), iu = Clicks(under);
    // The centre of the screen, where the buttons of both layers overlap completely.
    UIFinger::ClickAt({540, 960});
    RunFinger();
    EXPECT_EQ(Count(it), 1);
    EXPECT_EQ(Count(iu), 0);
}

TEST_F(PointerRoutingTest, SceneObjectsWithCollidersGetDragAndClickThroughACamera) {
    GameObject* camObject = GameObject::Create("Main Camera");
    Camera* camera = camObject->AddComponent<Camera>();
    // No canvas takes part in the drag below; this raycaster finds the objects through their
    // colliders.
    camObject->AddComponent<PhysicsRaycaster>();
    GameObject* cell = GameObject::Create("cell");
    cell->transform().SetPosition({0, 0, 10});
    cell->AddComponent<BoxCollider>();
    auto* rec = cell->AddComponent<Recorder>();
    GameObject* other = GameObject::Create("other cell");
    other->transform().SetPosition({2, 0, 10});
    other->AddComponent<BoxCollider>();
    // Both points come from the camera itself, so they stay on the objects if its default
    // projection changes. The conversion to vec2 drops the depth.
    glm::vec2 from(camera->WorldToScreenPoint({0, 0, 10}));
    glm::vec2 to(camera->WorldToScreenPoint({2, 0, 10}));

    UIFinger::Finger()->Press(from).MoveTo(to, 3000).Release();
    RunFinger();
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    // The camera whose raycaster found the object is reported, where the overlay canvas reported
    // null.
    EXPECT_EQ(rec->pressCamera, camera);
    // The second object has a collider but no handler, and it still counts as what the pointer was
    // over.
    EXPECT_EQ(rec->endDragOver.Get(), other);

    // A UI graphic over the object takes the touch first.
    rec->events.clear();
    // Make places objects relative to the middle of the canvas, so the screen centre (540, 960) is
    // subtracted to put the panel exactly over the cell.
    Make("panel", {300, 300}, from - glm::vec2(540, 960))->AddComponent<Image>();
    UIFinger::ClickAt(from);
    RunFinger();
    EXPECT_TRUE(rec->events.empty());
}
