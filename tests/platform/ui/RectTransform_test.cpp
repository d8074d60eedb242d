// Rectangles from anchors, pivot and size; offsets; children following a parent's size; the canvas
// scaler; screen points to local points through a camera.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "UITestScene.h"

using namespace platform;
using uitest::UITestScene;

namespace {

// Compares both components within eps. The wider 0.05 is passed where values have gone through a
// camera, because the projection and its inverse lose some precision. A failure points into this
// function, so the loops add a trace that names the case.
void ExpectVec2(glm::vec2 actual, glm::vec2 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

}  // namespace

class RectTransformTest : public UITestScene {};

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInReferenceUnits) {
    RectTransform* rt = RectTransform::Of(*canvasObject);
    Rect r = rt->rect();
    EXPECT_FLOAT_EQ(r.width, 1080);
    EXPECT_FLOAT_EQ(r.height, 1920);
    // The pivot is in the middle, and on this overlay canvas world positions are screen pixels, so
    // the position is half of 1080x1920.
    ExpectVec2(glm::vec2(canvasObject->transform().position()), {540, 960});
}

TEST_F(RectTransformTest, RectFromAnchorsPivotAndSize) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Rect rect;                // local, relative to the pivot
        glm::vec2 worldMin;       // bottom-left corner on screen
    };
    // The size is the span between the anchors plus sizeDelta. For "stretch inset" the width is
    // 1080 - 100 = 980, so the rectangle starts at -490 from its pivot and at 540 - 490 = 50 on
    // screen. For "top-left corner" the pivot is at (20, 1920 - 30), and the bottom edge lies 120
    // below it, at 1770.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {-100, -50, 200, 100}, {440, 910}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-540, -960, 1080, 1920}, {0, 0}},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {-490, -860, 980, 1720}, {50, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {300, 120}, {20, -30}, {0, -120, 300, 120}, {20, 1770}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 10}, {-540, 0, 1080, 150}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Make(c.name, {100, 100});
        RectTransform* rt = RectTransform::Of(*o);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        // Set last, so that it is measured with the final anchors, pivot and size. The read-back
        // at the end of the loop checks that it is returned unchanged.
        rt->SetAnchoredPosition(c.anchored);
        Rect r = rt->rect();
        EXPECT_NEAR(r.x, c.rect.x, 1e-3);
        EXPECT_NEAR(r.y, c.rect.y, 1e-3);
        EXPECT_NEAR(r.width, c.rect.width, 1e-3);
        EXPECT_NEAR(r.height, c.rect.height, 1e-3);
        glm::vec3 corners[4];
        rt->GetWorldCorners(corners);
        ExpectVec2(glm::vec2(corners[0]), c.worldMin);
        ExpectVec2(rt->anchoredPosition(), c.anchored);
    }
}

TEST_F(RectTransformTest, OffsetsMoveTheEdgesAndZeroOffsetsFillTheParent) {
    GameObject* o = Make("panel", {300, 300}, {100, 50});
    RectTransform* rt = RectTransform::Of(*o);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    // Each offset is measured from its own anchor corner, so insets from the right and top are
    // negative. The top-right corner ends up at (1080 - 30, 1920 - 40) = (1050, 1880).
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectVec2(rt->offsetMin(), {10, 20});
    ExpectVec2(rt->offsetMax(), {-30, -40});
    glm::vec3 corners[4];
    rt->GetWorldCorners(corners);
    ExpectVec2(glm::vec2(corners[0]), {10, 20});
    ExpectVec2(glm::vec2(corners[2]), {1050, 1880});

    // With both offsets at zero the edges lie on the anchors. The size and position the panel was
    // created with must leave nothing behind in sizeDelta or anchoredPosition.
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    ExpectVec2(rt->sizeDelta(), {0, 0});
    ExpectVec2(rt->anchoredPosition(), {0, 0});
    EXPECT_FLOAT_EQ(rt->rect().width, 1080);
}

TEST_F(RectTransformTest, ChildrenKeepTheirAnchoredPositionWhenTheParentResizes) {
    GameObject* parent = Make("parent", {400, 400});
    GameObject* corner = Make("corner", {50, 50}, {0, 0}, parent);
    RectTransform* crt = RectTransform::Of(*corner);
    crt->SetAnchorMin({1, 1});
    crt->SetAnchorMax({1, 1});
    crt->SetAnchoredPosition({-10, -10});
    GameObject* fill = Make("fill", {0, 0}, {0, 0}, parent);
    RectTransform* frt = RectTransform::Of(*fill);
    frt->SetAnchorMin({0, 0});
    frt->SetAnchorMax({1, 1});
    // With the anchors at opposite corners, a zero sizeDelta means exactly the parent's size,
    // whatever that becomes.
    frt->SetSizeDelta({0, 0});

    RectTransform::Of(*parent)->SetSizeDelta({600, 200});
    ExpectVec2(crt->anchoredPosition(), {-10, -10});
    // The local position is measured from the parent's centre. The new half size is (300, 100),
    // and the corner keeps its distance of 10 from both edges, which gives (290, 90); before the
    // resize it was (190, 190).
    ExpectVec2(glm::vec2(corner->transform().localPosition()), {290, 90});
    EXPECT_FLOAT_EQ(frt->rect().width, 600);
    EXPECT_FLOAT_EQ(frt->rect().height, 200);
}

// A panel laid out on its own (no parent rectangle) and then put under the canvas, as the panel
// manager does: its corner children land in the canvas's corners.
TEST_F(RectTransformTest, ChildrenFollowWhenTheParentIsReparentedIntoALargerRectangle) {
    GameObject* panel = GameObject::Create("panel");
    RectTransform* prt = RectTransform::Ensure(*panel);
    prt->SetAnchorMin({0, 0});
    prt->SetAnchorMax({1, 1});
    prt->SetSizeDelta({0, 0});
    GameObject* corner = GameObject::Create("corner");
    RectTransform* crt = RectTransform::Ensure(*corner);
    // The corner is laid out while the panel has no parent rectangle to stretch over. Its position
    // has to be worked out again once the panel gets a real size.
    corner->transform().SetParent(&panel->transform(), false);
    crt->SetSizeDelta({50, 50});
    crt->SetAnchorMin({1, 1});
    crt->SetAnchorMax({1, 1});
    crt->SetAnchoredPosition({-10, -10});

    panel->transform().SetParent(&canvasObject->transform(), false);
    // Brings the panel back to the middle of its anchors after the change of parent, so that it
    // fills the canvas exactly.
    prt->SetAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(prt->rect().width, 1080);
    ExpectVec2(crt->anchoredPosition(), {-10, -10});
    ExpectVec2(glm::vec2(corner->transform().position()), {1080 - 10, 1920 - 10});
}

TEST_F(RectTransformTest, SizeChangesReachUIBehavioursOnce) {
    struct Listener : UIBehaviour {
        int calls = 0;
        void OnRectTransformDimensionsChange() override { ++calls; }
    };
    GameObject* parent = Make("parent", {400, 400});
    GameObject* child = Make("child", {0, 0}, {0, 0}, parent);
    RectTransform::Of(*child)->SetAnchorMin({0, 0});
    RectTransform::Of(*child)->SetAnchorMax({1, 1});
    // Added only after the anchors are set, so the setup itself is not counted.
    auto* listener = child->AddComponent<Listener>();
    RectTransform::Of(*parent)->SetAnchoredPosition({30, 0});  // a move is no resize
    EXPECT_EQ(listener->calls, 0);
    // The listener sits on the child. The child stretches with its parent, so widening the parent
    // from 400 to 500 has to reach it, and exactly once.
    RectTransform::Of(*parent)->SetSizeDelta({500, 400});
    EXPECT_EQ(listener->calls, 1);
    // The same size again changes nothing and must not send another notification.
    RectTransform::Of(*parent)->SetSizeDelta({500, 400});
    EXPECT_EQ(listener->calls, 1);
}

TEST(CanvasScalerTest, ScaleFactorMatchesWidthOrHeightOnALogScale) {
    struct Case {
        float w, h, match, expected;
    };
    // The reference size is 1080x1920. A match of 0 uses the width ratio and 1 the height ratio.
    // For 1440x1920 these are 4/3 and 1, and halfway on a log scale is their geometric mean,
    // sqrt(4/3) or about 1.155, not the plain average of 1.167.
    const Case cases[] = {
        {1080, 1920, 0, 1},      {2160, 3840, 0, 2},          {2160, 3840, 1, 2},
        {1440, 1920, 0, 4.0f / 3}, {1440, 1920, 1, 1},        {1440, 1920, 0.5f, std::sqrt(4.0f / 3)},
        {1920, 1080, 1, 0.5625f}, {540, 1920, 0, 0.5f},
    };
    CanvasScaler scaler;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.w, c.h), c.expected, 1e-4);
    }
}

TEST_F(RectTransformTest, ScreenSizeChangeRescalesTheRootCanvas) {
    engine.SetScreenSize(540, 960);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    // The screen is half as large, but the canvas stays 1080 wide in its own units; only the scale
    // factor takes up the difference.
    EXPECT_FLOAT_EQ(RectTransform::Of(*canvasObject)->rect().width, 1080);
    GameObject* o = Make("box", {200, 200}, {100, 0});
    glm::vec2 local;
    // The box is 100 canvas units right of centre, which is 50 pixels at scale 0.5. Its centre is
    // therefore at 270 + 50 = 320 across and 480 up. An overlay canvas is converted with a null
    // camera.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*RectTransform::Of(*o), {320, 480}, nullptr,
                                                                       local));
    ExpectVec2(local, {0, 0});
}

TEST_F(RectTransformTest, ScreenPointToLocalPointThroughACamera) {
    GameObject* camObject = GameObject::Create("UICamera");
    Camera* camera = camObject->AddComponent<Camera>();
    camObject->transform().SetPosition({0, 0, -10});
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = Ref<Camera>(camera);
    canvas->planeDistance = 50;
    Canvas::ForceUpdateCanvases();

    RectTransform* root = RectTransform::Of(*canvasObject);
    struct Case {
        glm::vec2 screen, local;
    };
    // Local points are in canvas units from the centre, however far away the plane is. The last
    // case gives 810 - 540 = 270 and 480 - 960 = -480.
    const Case cases[] = {{{540, 960}, {0, 0}}, {{0, 0}, {-540, -960}}, {{1080, 1920}, {540, 960}}, {{810, 480}, {270, -480}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        glm::vec2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, c.screen, camera, local));
        ExpectVec2(local, c.local, 0.05f);
    }
    // A child panel converts to its own rectangle, and the finger aims at its centre.
    GameObject* o = Make("box", {200, 200}, {100, 0});
    glm::vec2 local;
    // The point (640, 960) is the centre of the box, 100 to the right of the screen centre, so it
    // converts to zero in the box's own space.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*RectTransform::Of(*o), {640, 960}, camera, local));
    ExpectVec2(local, {0, 0}, 0.05f);
    // The result is optional, so it is checked before the next line reads its value.
    ASSERT_TRUE(UIFinger::ScreenPointOf(*o).has_value());
    ExpectVec2(*UIFinger::ScreenPointOf(*o), {640, 960}, 0.05f);

    // Looking away from the canvas plane: the conversion fails.
    camObject->transform().SetEulerAngles({0, 180, 0});
    // The canvas has not been updated since the camera turned, so its plane is still where it was,
    // now behind the camera. The ray through the screen point never meets it.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, {540, 960}, camera, local));
}
