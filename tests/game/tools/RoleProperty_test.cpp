// The customer's materials: found by name, the level's layers, hints, and the touchable part with
// its collider on the animated pose.
#include "ToolTestSupport.h"
#include "game/config/GameData.h"
#include "game/config/Gamelevel.h"
#include "game/core/Util.h"
#include "game/tools/GameShader.h"
#include "game/tools/UpdateMesh.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/physics/MeshCollider.h"

namespace {

using namespace tooltest;

TEST(RoleProperty, ReadsThePartFromTheSecondPieceOfAMaterialName) {
    struct Case {
        const char* name;
        const char* part;
    };
    // The part is the text between the first and second underscore, with blanks trimmed and a
    // bracketed suffix cut off; without an underscore it is empty. The second literal is written
    // in two pieces because a hex escape takes in each hex digit that follows, and the F and a of
    // Face are hex digits.
    const Case cases[] = {
        {"Role0_Face", "Face"},
        {"Role0_\xE3\x80\x80" "Face\xE3\x80\x80", "Face"},  // ideographic spaces go
        {"Role0_  Face\t", "Face"},                         // blanks are trimmed
        {"Role0_Face_Detail", "Face"},
        {"Role0_Face (Instance)", "Face"},  // a renderer's own copy
        {"Role0Face", ""},
        {"Role0_face", "face"},  // read as written: not a part name
        {"_RightHand", "RightHand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoleProperty::PartNameOf(c.name), c.part);
    }
    // Part names are matched with their case, so the lower-case name is read but leads to no part.
    EXPECT_FALSE(ParsePartType(RoleProperty::PartNameOf("Role0_face")));
}

class RolePropertyTest : public ToolTest {};

TEST_F(RolePropertyTest, FindsEachPartsFirstMaterialIncludingInactiveRenderersAndSetsTheSkinShader) {
    platform::Engine::InstantiateScope scope;
    auto* root = platform::GameObject::Create("Role0");
    auto* role = root->AddComponent<RoleProperty>();
    auto face = MakePart(&root->transform(), "Face", {0, 0, 1}, 0.1f, SkinMaterial("Role0_Face"));
    // A second material for the same part, later in the hierarchy: the first one found must keep
    // the entry.
    auto second = MakePart(&root->transform(), "Face2", {0, 0, 1}, 0.1f, SkinMaterial("Other_Face"));
    auto hidden = MakePart(&root->transform(), "Hand", {0, 0, 1}, 0.1f, SkinMaterial("Role0_RightHand"));
    hidden.object->SetActive(false);
    auto plain = std::make_shared<platform::Material>();
    // There is no underscore in this name, so it yields no part and stays out of the map.
    plain->name = "NoPart";
    MakePart(&root->transform(), "Prop", {0, 0, 1}, 0.1f, plain);
    role->Face = face.renderer;
    role->RightHand = hidden.renderer;
    role->Eye = second.renderer;

    // Called by hand because the instantiate scope is still open here; the renderers must be
    // assigned first, since this call builds both maps.
    role->Awake();  // as at creation
    ASSERT_EQ(role->MatTypeDic.size(), 2u);
    EXPECT_EQ(role->MatTypeDic[EPartType::Face], face.material);
    EXPECT_EQ(role->MatTypeDic[EPartType::RightHand], hidden.material);
    EXPECT_EQ(role->TypeMaterial.size(), 2u);
    for (const auto& m : role->TypeMaterial) {
        EXPECT_EQ(m->shader()->name(), "Game/Beauty");
        EXPECT_EQ(m->GetFloat("Outline"), 1.0f) << "the shipped configuration asks for an outline";
        EXPECT_EQ(m->GetColor("_OutlineColor"), Config().outlineColor);
    }
    // Only fields named after a part enter the renderer map: Eye does not.
    ASSERT_EQ(role->RendererDic.size(), 2u);
    EXPECT_EQ(role->RendererDic[EPartType::Face].Get(), face.renderer);
    EXPECT_EQ(role->RendererDic[EPartType::RightHand].Get(), hidden.renderer);
}

TEST_F(RolePropertyTest, SwitchesOnEveryStepsLayerWithItsMaskAndOffAtTheStepsEnd) {
    // The level has to be loaded before the customer is made, because the layers are switched on
    // while the role is created.
    GameIo::GameData()->LoadGameLevle(Config(), [](const auto&) { return true; });
    const auto& level = GameIo::GameData()->curLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Config.size(), 2u);  // level 0: tattoo, then injection, both on the right hand
    auto c = MakeCustomer({{EPartType::RightHand, {0, 0, 1}}});
    platform::Material& hand = *c.parts.front().material;
    EXPECT_EQ(hand.GetFloat("Tattoo"), 1.0f);
    EXPECT_EQ(hand.GetFloat("Injection"), 1.0f);
    // No step of this level uses the wrinkle layer, so it stays off although the same material can
    // show it.
    EXPECT_EQ(hand.GetFloat("Wrinkle"), 0.0f);
    EXPECT_EQ(hand.GetTexture("_TattooTex"), level->Config[0].tattooConfig.Tattoo.Get());
    EXPECT_EQ(hand.GetTexture("_BloodTex"), level->Config[1].injectionConfig.blood.Get());
    ASSERT_NE(hand.GetTexture("_BloodTex"), nullptr);

    // Takes off the layer of the step passed in and no other: the injection layer must last until
    // its own step ends.
    c.role->CloseMatTex(level->Config[0]);
    EXPECT_EQ(hand.GetFloat("Tattoo"), 0.0f);
    EXPECT_EQ(hand.GetFloat("Injection"), 1.0f);
    c.role->CloseMatTex(level->Config[1]);
    EXPECT_EQ(hand.GetFloat("Injection"), 0.0f);
}

TEST_F(RolePropertyTest, HintsComeFromTheConfigurationAndAMissingOneIsReported) {
    auto c = MakeCustomer({{EPartType::RightHand, {0, 0, 1}}, {EPartType::Face, {0, 0, 1}}});
    struct Case {
        EPartType part;
        EGameLevelMode mode;
        const TextureRef* hint;
    };
    // A null hint means that none is configured for the pair. The face's tattoo step has no
    // picture of its own and shares the wrinkle hint.
    const Case cases[] = {
        {EPartType::RightHand, EGameLevelMode::Injection, &Config().RightHand_Injection},
        {EPartType::RightHand, EGameLevelMode::Tattoo, &Config().RightHand_Tattoo},
        {EPartType::Face, EGameLevelMode::Tattoo, &Config().Face_Wrinkle},
        {EPartType::Face, EGameLevelMode::Wrinkle, &Config().Face_Wrinkle},
        {EPartType::Face, EGameLevelMode::EyeBag, &Config().Face_EyeBag},
        {EPartType::RightHand, EGameLevelMode::Wrinkle, nullptr},
        {EPartType::Body, EGameLevelMode::Tattoo, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(EnumName(k.part)) + "/" + std::string(EnumName(k.mode)));
        auto hint = c.role->GetHintTex(k.part, k.mode);
        if (k.hint) {
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint, k.hint->Get());
        } else {
            EXPECT_EQ(hint, nullptr);
        }
    }

    platform::Material& face = *c.parts[1].material;
    c.role->StartHintTex(EPartType::Face, EGameLevelMode::Tattoo);
    EXPECT_EQ(face.GetFloat("Hint"), 1.0f);
    EXPECT_EQ(face.GetTexture("_HintTex"), Config().Face_Wrinkle.Get());
    // The mode differs from the one the hint was started with, and the hint still goes off:
    // stopping depends on the part.
    c.role->StopHintTex(EPartType::Face, EGameLevelMode::None);
    EXPECT_EQ(face.GetFloat("Hint"), 0.0f);

    platform::Material& hand = *c.parts[0].material;
    c.role->StartHintTex(EPartType::RightHand, EGameLevelMode::Wrinkle);
    EXPECT_EQ(hand.GetFloat("Hint"), 0.0f);
    // The message ends with the part and mode names run together, and the Hint switch stays off.
    EXPECT_EQ(Util::LastDialogMessage(), "找不到提示贴图，RightHandWrinkle");
}

TEST_F(RolePropertyTest, SetUpdateMeshMakesOnePartTouchableAtATime) {
    // The parts are 0.6 apart in y, so their quads do not overlap.
    auto c = MakeCustomer({{EPartType::RightHand, {0, 0, 1}}, {EPartType::Face, {0, 0.6f, 1}}});
    RoleProperty& role = *c.role;

    // A request for the part already current returns at once, and so nothing is made touchable
    // here.
    role.SetUpdateMesh(EPartType::Body);  // the starting part: nothing happens
    EXPECT_FALSE(role.upMesh);
    EXPECT_EQ(c.parts[0].object->GetComponent<platform::MeshCollider>(), nullptr);

    role.SetUpdateMesh(EPartType::RightHand);
    UpdateMesh* hand = role.upMesh.Get();
    ASSERT_NE(hand, nullptr);
    auto* collider = c.parts[0].object->GetComponent<platform::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->sharedMesh(), c.parts[0].renderer->sharedMesh()) << "the bind pose until the first bake";
    // Asking again for the same part must not replace the follower or add a second collider.
    role.SetUpdateMesh(EPartType::RightHand);
    EXPECT_EQ(role.upMesh.Get(), hand);
    EXPECT_EQ(c.parts[0].object->GetComponents<platform::MeshCollider>().size(), 1u);

    role.SetUpdateMesh(EPartType::Face);
    EXPECT_EQ(role.CurUseEPartType, EPartType::Face);
    // Lets the removal of the hand's UpdateMesh go through. The collider is left on the hand,
    // which is why going back to it below finds one to reuse.
    engine.Step();
    EXPECT_EQ(c.parts[0].object->GetComponent<UpdateMesh>(), nullptr) << "the hand stops following the pose";
    ASSERT_NE(role.upMesh.Get(), nullptr);

    role.SetUpdateMesh(EPartType::RightHand);  // back to a part touched before: its collider is reused
    EXPECT_EQ(c.parts[0].object->GetComponents<platform::MeshCollider>().size(), 1u);

    role.SetUpdateMesh(EPartType::Shoes);  // no renderer: nothing stays touchable
    EXPECT_FALSE(role.upMesh);
    // The current part changes even though there is nothing to touch, so a later call with Shoes
    // counts as a repeat.
    EXPECT_EQ(role.CurUseEPartType, EPartType::Shoes);
}

// Starts from a touchable hand that has not been baked, so each test decides when the collider
// takes up the pose.
class UpdateMeshTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        customer = MakeCustomer({{EPartType::RightHand, {0, 0, 1}}});
        customer.role->SetUpdateMesh(EPartType::RightHand);
        mesh = customer.role->upMesh.Get();
        ASSERT_NE(mesh, nullptr);
        hand = customer.parts.front();
    }
    // Where a ray down the camera's axis through world x meets the collider, if it does.
    std::optional<float> DepthAt(float x) {
        // Casts from z 0 along +z against layer 8 alone, as 256 is 1 << 8. With the hand at z 1,
        // the depth found shows where the collider's surface is.
        auto hit = platform::Physics::Raycast({{x, 0, 0}, {0, 0, 1}}, 5.0f, 256);
        if (!hit) return std::nullopt;
        return hit->point.z;
    }
    Customer customer;
    UpdateMesh* mesh = nullptr;
    Part hand;
};

TEST_F(UpdateMeshTest, TheColliderFollowsThePoseOnlyWhenBaked) {
    // Moves the right-hand bone 0.2 back and leaves the other one, so the mesh tilts.
    hand.boneR->SetLocalPosition(hand.boneR->localPosition() + glm::vec3(0, 0, 0.2f));
    engine.Step();
    ASSERT_TRUE(DepthAt(0.24f));
    EXPECT_NEAR(*DepthAt(0.24f), 1.0f, 1e-4f) << "not baked: the bind pose";
    mesh->OnUpdateMesh();
    // The bones' weights run linearly across the 0.5 width. At x 0.24 the right bone has 0.49 /
    // 0.5 = 0.98 and the surface goes to 1.196; at -0.24 it has 0.02 and the surface stays near
    // 1.004.
    EXPECT_NEAR(*DepthAt(0.24f), 1.0f + 0.2f * 0.98f, 0.01f) << "baked: the right edge moved back";
    EXPECT_NEAR(*DepthAt(-0.24f), 1.0f + 0.2f * 0.02f, 0.01f);
}

TEST_F(UpdateMeshTest, BakesOnceForAWhileOrAtEveryPhysicsStep) {
    const int start = mesh->BakeCount();
    RunFor(0.2f);
    EXPECT_EQ(mesh->BakeCount(), start) << "no refresh asked for";

    mesh->OnUpdateMesh(0.1f);
    // Three times the length of the refresh, so the count also shows that the baking stops by
    // itself.
    RunFor(0.3f);
    const int timed = mesh->BakeCount() - start;
    // 0.1 s makes five steps of 0.02 s; one more or less is allowed for where the refresh starts
    // and ends between steps.
    EXPECT_GE(timed, 4);
    EXPECT_LE(timed, 6);  // 0.1 s of 0.02 s steps
    EXPECT_FALSE(mesh->isDurationUpdate);

    mesh->isEverUpdate = true;
    const int before = mesh->BakeCount();
    RunFor(0.5f);
    // 0.5 s at 0.02 s a step is 25 bakes, again with one to spare. This mode has no end of its own
    // and runs until the flag is cleared.
    EXPECT_NEAR(mesh->BakeCount() - before, 25, 1);
    mesh->isEverUpdate = false;
    const int after = mesh->BakeCount();
    RunFor(0.2f);
    EXPECT_EQ(mesh->BakeCount(), after);
}

TEST_F(UpdateMeshTest, AReBakedPoseRefitsTheCollidersTreeRatherThanRebuildingIt) {
    auto* collider = hand.object->GetComponent<platform::MeshCollider>();
    mesh->OnUpdateMesh();
    // The query makes sure the tree for the baked mesh exists before its builds are counted.
    DepthAt(0.0f);
    const int builds = collider->BuildCount();
    for (int i = 0; i < 10; ++i) {
        hand.boneR->SetLocalPosition(hand.boneR->localPosition() + glm::vec3(0, 0, 0.01f));
        mesh->OnUpdateMesh();
        // Each round asks again after the bake, so that the new pose has to reach the tree; ten
        // rounds must give at least ten refits.
        DepthAt(0.0f);
    }
    EXPECT_EQ(collider->BuildCount(), builds);
    EXPECT_GE(collider->RefitCount(), 10);
}

TEST_F(UpdateMeshTest, TheEraseCanvasPaintsTheModesMaskOnEverySlotAndBakesItBackWhenItGoes) {
    hand.material->SetTexture("_WrinkleTex", Solid(8, 8, {0, 0, 0, 1}, "Mask"));
    auto* canvas = customer.root->AddComponent<VavuraDareriModelCanvas>();
    // The canvas sits on the root, but the painting component goes on the renderer's own object,
    // with one paint set for its one material.
    canvas->InitData(hand.renderer, EGameLevelMode::Wrinkle);
    platform::PaintCanvas* paint = canvas->paintCanvas.Get();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(&paint->gameObject(), hand.object);
    EXPECT_TRUE(paint->eraseMode);
    ASSERT_EQ(paint->paintSets.size(), 1u);
    EXPECT_EQ(paint->paintSets[0].mainTextureName, "_WrinkleTex");
    EXPECT_TRUE(paint->paintSets[0].useMainPaint);
    engine.Step();
    // From its start on, painting goes to a target of its own, which takes the mask's place in the
    // material.
    auto target = paint->GetPaintMainTexture("_WrinkleTex");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(hand.material->GetTexture("_WrinkleTex"), target);
    platform::Brush brush;
    // Large enough to cover the middle of the 8 x 8 mask and small enough to leave the corner, the
    // two pixels checked at the end.
    brush.scale = 0.5f;
    ASSERT_TRUE(paint->PaintUVDirect(brush, {0.5f, 0.5f}));

    // Destroys the component and not the root. The paint target goes with it, so the material must
    // be given a copy that does not depend on it.
    platform::GameObject::Destroy(canvas);
    engine.Step();
    EXPECT_EQ(hand.object->GetComponent<platform::PaintCanvas>(), nullptr);
    auto baked = hand.material->GetTexture("_WrinkleTex");
    ASSERT_NE(baked, nullptr);
    EXPECT_NE(baked, target);
    // Index 4 + 4 * 8 is the pixel at column 4, row 4, in the middle of the stroke. Erasing takes
    // its alpha to 0, while the untouched corner keeps 255.
    EXPECT_EQ(baked->RawPixels()[4 + 4 * 8].a, 0) << "the painted state stays";
    EXPECT_EQ(baked->RawPixels()[0].a, 255);
}

}  // namespace
