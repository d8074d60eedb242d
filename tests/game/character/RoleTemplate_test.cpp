// The customer template: every component and authored value the game reads, on the model's
// pieces; a model missing a piece is refused, naming the file and the piece.
#include "game/character/AnimatorEvent.h"
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/FaceCollider.h"
#include "game/character/FaceUpdate.h"
#include "game/character/PlayerLevelSetting.h"
#include "game/core/Util.h"
#include "game/tools/RoleProperty.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Renderer.h"
#include "tests/game/character/CustomerScene.h"

using platform::GameObject;

namespace {

class RoleTemplateTest : public CustomerScene {
protected:
    GameObject* Instantiate() { return platform::Resources::Instantiate(kRoleTemplatePath); }
    int Count(const char* name) const {
        int n = 0;
        for (GameObject* root : engine.RootObjects())
            if (root->name() == name) ++n;
        return n;
    }
};

TEST_F(RoleTemplateTest, TheCustomerCarriesEveryComponentAndAuthoredValue) {
    GameObject* role = Instantiate();
    ASSERT_NE(role, nullptr);
    auto* player = role->GetComponent<PlayerBehaviour>();
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->moveSpeed, 0.0f);
    ASSERT_NE(player->FaceAnimArea.eyeArea.Get(), nullptr);
    EXPECT_EQ(player->FaceAnimArea.eyeArea->name(), "EyeArea");

    auto* materials = role->GetComponent<RoleProperty>();
    ASSERT_NE(materials, nullptr);
    const std::pair<const char*, platform::Ref<platform::Renderer>*> parts[] = {
        {"Body", &materials->Body},   {"TopClothing", &materials->TopClothing}, {"LowerClothing", &materials->LowerClothing},
        {"Eye", &materials->Eye},     {"Hair", &materials->Hair},               {"Face", &materials->Face},
        {"Eyelash", &materials->Eyelash}, {"Shoes", &materials->Shoes},         {"RightHand", &materials->RightHand}};
    for (const auto& [name, field] : parts) {
        SCOPED_TRACE(name);
        ASSERT_NE(field->Get(), nullptr);
        EXPECT_EQ((*field)->gameObject().name(), name);
        EXPECT_EQ((*field)->gameObject().layer(), GameLayerDefine::Player);
    }

    auto* avatar = role->GetComponent<AvatarNode>();
    ASSERT_NE(avatar, nullptr);
    const std::pair<const char*, platform::Ref<GameObject>*> anchors[] = {
        {"R_UpperArm", &avatar->R_UpperArm}, {"R_Forearm", &avatar->R_Forearm}, {"R_Hand", &avatar->R_Hand},
        {"L_Eye", &avatar->L_Eye},           {"R_Eye", &avatar->R_Eye},         {"Lift_Hand_R", &avatar->Lift_Hand_R},
        {"spine2", &avatar->spine2}};
    for (const auto& [name, field] : anchors) {
        ASSERT_NE(field->Get(), nullptr) << name;
        EXPECT_EQ((*field)->name(), name);
    }
    EXPECT_NE(role->GetComponent<PlayerLevelSetting>(), nullptr);

    // The body animator's object gets the clip receiver, the action queue and the IK pass.
    auto* logic = role->GetComponentInChildren<CharacterAniLogic>();
    ASSERT_NE(logic, nullptr);
    GameObject& model = logic->gameObject();
    EXPECT_EQ(model.transform().parent(), &role->transform());
    EXPECT_NE(model.GetComponent<platform::Animator>(), nullptr);
    EXPECT_NE(model.GetComponent<AnimatorEvent>(), nullptr);
    auto* ik = model.GetComponent<AnimatorIK>();
    ASSERT_NE(ik, nullptr);
    EXPECT_NE(ik->LR_HeadAngle, glm::vec2(0.0f));
    EXPECT_NE(ik->UD_HeadAngle, glm::vec2(0.0f));

    auto* face = role->GetComponentInChildren<FaceUpdate>();
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->gameObject().GetComponent<platform::Animator>(), nullptr);
    EXPECT_EQ(face->eyeRnderer.Get(), materials->Eye.Get());

    // One trigger box per face tag, sized by its node, off the tools' ray layer.
    const auto volumes = role->GetComponentsInChildren<FaceCollider>();
    ASSERT_EQ(volumes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const FaceCollider& v = *volumes[static_cast<size_t>(i)];
        SCOPED_TRACE(v.gameObject().name());
        EXPECT_EQ(v.gameObject().name(), std::string("FaceVolume_") + FaceColliderTagName(v.tag));
        auto* box = v.gameObject().GetComponent<platform::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        EXPECT_NE(v.gameObject().layer(), GameLayerDefine::Player);
        EXPECT_EQ(v.cd, 1.0f);
    }
}

TEST_F(RoleTemplateTest, AModelMissingAPieceIsRefusedNamingTheFileAndThePiece) {
    struct Case {
        rolefixture::Omit omit;
        const char* named;
    } cases[] = {
        {{"Head"}, "bone Head"},
        {{"RightLowerArm"}, "bone RightLowerArm"},
        {{"Eye"}, "renderer \"Eye\""},
        {{"RightHand"}, "renderer \"RightHand\""},
        {{"Lift_Hand_R"}, "node \"Lift_Hand_R\""},
        {{"EyeArea"}, "node \"EyeArea\""},
        {{"FaceVolume_rotLeft"}, "node \"FaceVolume_rotLeft\""},
        {{"", true}, "the face animator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        omit = c.omit;
        EXPECT_EQ(Instantiate(), nullptr);
        const std::string& message = Util::LastDialogMessage();
        EXPECT_NE(message.find(kRoleModelFile), std::string::npos) << message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        engine.Step();
        EXPECT_EQ(Count("Role0"), 0) << "the refused tree is gone";
    }
}

TEST_F(RoleTemplateTest, AControllerWithoutTheGamesStatesOrEventsIsRefused) {
    GameObject* model = rolefixture::BuildModel();
    auto* body = model->transform().Find("Model")->gameObject().GetComponent<platform::Animator>();
    auto controller = rolefixture::BodyController();
    for (auto& layer : controller->layers)
        for (auto& state : layer.states) {
            if (state.name == "death") state.name = "dead";
            if (state.motion) state.motion->events.clear();
        }
    body->SetRuntimeAnimatorController(controller);
    std::string error;
    EXPECT_FALSE(DressRoleModel(model, "Role/Test.glb", &error));
    for (const char* piece : {"Role/Test.glb", "state \"death\"", "clip event \"SitDown\"", "clip event \"SitDownDone\"",
                              "clip event \"StandUp\""})
        EXPECT_NE(error.find(piece), std::string::npos) << piece << " in: " << error;
    EXPECT_EQ(model->GetComponent<PlayerBehaviour>(), nullptr) << "nothing attached";
}

TEST_F(RoleTemplateTest, AModelThatCannotBeBuiltLeavesTheLevelWithoutACustomer) {
    RegisterRoleTemplate([](const std::string& file, std::string* error) -> GameObject* {
        *error = file + ": truncated (12 of 4096 bytes)";
        return nullptr;
    });
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_NE(Util::LastDialogMessage().find("truncated (12 of 4096 bytes)"), std::string::npos);
    engine.RunFrames(3);
}

}  // namespace
