// The customer template: every component and authored value the game reads, on the model's
// pieces; a model missing a piece is refused, naming the file and the piece.
#include <filesystem>
#include <unistd.h>

#include "content/RoleModel.h"
#include "game/character/AnimatorEvent.h"
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/FaceCollider.h"
#include "game/character/FaceUpdate.h"
#include "game/character/PlayerLevelSetting.h"
#include "framework/ui/UIMgr.h"
#include "game/core/GameDefine.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "game/tools/RoleProperty.h"
#include "platform/log/Log.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Renderer.h"
#include "tests/game/character/CustomerScene.h"

using platform::GameObject;

namespace {

// Checks that instantiating the customer template yields either a fully equipped customer or
// nothing plus a message. The contract test walks the result component by component and then the
// data of its two animator controllers, once for the fixture model and once for the shipped one.
// The other tests spoil an input, such as a node, the controller, the builder or the model file,
// and expect a refusal whose text names the fault. Whatever a test changes has to be set before
// the template is built. Count then shows whether a refused tree has left a root object behind.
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

// The contract, walked on the fixture model and on the shipped one.
class RoleTemplateContractTest : public RoleTemplateTest, public ::testing::WithParamInterface<bool> {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the choice of model is in place
    // when the scene is set up; true means the fixture model.
    RoleTemplateContractTest() { fixtureModel = GetParam(); }
};

TEST_P(RoleTemplateContractTest, TheCustomerCarriesEveryComponentAndAuthoredValue) {
    GameObject* role = Instantiate();
    ASSERT_NE(role, nullptr);
    auto* player = role->GetComponent<PlayerBehaviour>();
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->moveSpeed, 0.0f);
    ASSERT_NE(player->FaceAnimArea.eyeArea.Get(), nullptr);
    EXPECT_EQ(player->FaceAnimArea.eyeArea->name(), "EyeArea");

    auto* materials = role->GetComponent<RoleProperty>();
    ASSERT_NE(materials, nullptr);
    // Each expected object name is paired with a pointer to the field, so a field wired to the
    // wrong part fails on the name, not only a null one.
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
    // The eye renderer is referenced from two components, and both have to point at the same
    // object.
    EXPECT_EQ(face->eyeRnderer.Get(), materials->Eye.Get());

    // One trigger box per face tag, sized by its node, off the tools' ray layer.
    const auto volumes = role->GetComponentsInChildren<FaceCollider>();
    ASSERT_EQ(volumes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const FaceCollider& v = *volumes[static_cast<size_t>(i)];
        SCOPED_TRACE(v.gameObject().name());
        // The node name is rebuilt from the volume's own tag, so a volume carrying another one's
        // tag fails: a tag named leftEye belongs on FaceVolume_leftEye.
        EXPECT_EQ(v.gameObject().name(), std::string("FaceVolume_") + FaceColliderTagName(v.tag));
        auto* box = v.gameObject().GetComponent<platform::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        EXPECT_NE(v.gameObject().layer(), GameLayerDefine::Player);
        EXPECT_EQ(v.cd, 1.0f);
    }

    // What the game asks of the two animators.
    const auto& body = *model.GetComponent<platform::Animator>()->runtimeAnimatorController();
    for (const char* parameter : {"Action", "Speed"}) {
        bool found = false;
        for (const auto& p : body.parameters)
            found |= p.name == parameter && p.type == platform::AnimatorControllerParameterType::Int;
        EXPECT_TRUE(found) << parameter;
    }
    for (const char* state : {"death", "CloseLeftEye", "CloseRightEye", "EyeDefault"}) {
        bool found = false;
        for (const auto& layer : body.layers) found |= layer.FindState(state) >= 0;
        EXPECT_TRUE(found) << state;
    }
    ASSERT_GE(body.layers.size(), 2u);
    EXPECT_TRUE(body.layers[1].iKPass);
    // Only layer 0 is searched, and only Equals conditions count. The fixture also has actions 6
    // and 7, which are not required here. Comparing floats with == is exact for such small whole
    // numbers.
    for (int action : {0, 2, 4, 5, 9, 12}) {
        bool found = false;
        for (const auto& t : body.layers[0].transitions)
            for (const auto& c : t.conditions)
                found |= c.parameter == "Action" && c.mode == platform::AnimatorConditionMode::Equals &&
                         c.threshold == static_cast<float>(action);
        EXPECT_TRUE(found) << "a transition for action " << action;
    }
    // The sit-down clip raises "SitDown" before "SitDownDone"; a clip raises "StandUp".
    bool sitDownInOrder = false, standUp = false;
    for (const auto& clip : body.animationClips()) {
        // -1 stands for an event not found. Both times start afresh for each clip, so the order
        // holds only when one clip carries both: 0.3 and 1.2 pass, while a clip without SitDown
        // fails on sitDown >= 0.
        float sitDown = -1, done = -1;
        for (const auto& e : clip->events) {
            if (e.functionName != "Event") continue;
            if (e.stringParameter == "SitDown") sitDown = e.time;
            if (e.stringParameter == "SitDownDone") done = e.time;
            standUp |= e.stringParameter == "StandUp";
        }
        sitDownInOrder |= sitDown >= 0 && done > sitDown;
    }
    EXPECT_TRUE(sitDownInOrder);
    EXPECT_TRUE(standUp);
    const auto& faceStates = *face->gameObject().GetComponent<platform::Animator>()->runtimeAnimatorController();
    for (const char* state : {"Standby", "biyanj", "xiuxiang", "CloseLeftEye", "CloseRightEye"})
        EXPECT_GE(faceStates.layers.at(0).FindState(state), 0) << state;
}

// The two runs are labelled Fixture and Shipped in the test's name, so a failure shows which model
// broke the contract.
INSTANTIATE_TEST_SUITE_P(Models, RoleTemplateContractTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fixture" : "Shipped"; });

TEST_F(RoleTemplateTest, AModelMissingAPieceIsRefusedNamingTheFileAndThePiece) {
    struct Case {
        // One missing node can take others with it: without Head the eye, hair, face and eyelash
        // boxes are not built either, yet the message must name the bone. RightHand is both a bone
        // and a part, so leaving it out removes both, and the renderer is the one expected in the
        // message.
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
        // The count is taken after a step, so a tree whose destruction waits for the end of the
        // frame also passes as gone.
        engine.Step();
        EXPECT_EQ(Count("Role0"), 0) << "the refused tree is gone";
    }
}

TEST_F(RoleTemplateTest, AControllerWithoutTheGamesStatesOrEventsIsRefused) {
    // The tree comes from code and goes straight to DressRoleModel, so Role/Test.glb is only a
    // name expected back in the error.
    GameObject* model = rolefixture::BuildModel();
    auto* body = model->transform().Find("Model")->gameObject().GetComponent<platform::Animator>();
    auto controller = rolefixture::BodyController();
    for (auto& layer : controller->layers)
        for (auto& state : layer.states) {
            if (state.name == "death") state.name = "dead";
            // The Empty state of the IK layer is added without a clip, hence the test for null.
            if (state.motion) state.motion->events.clear();
        }
    body->SetRuntimeAnimatorController(controller);
    std::string error;
    EXPECT_FALSE(DressRoleModel(model, "Role/Test.glb", &error));
    // The pieces are looked for in one and the same error, so the check must gather its complaints
    // and not stop at the first.
    for (const char* piece : {"Role/Test.glb", "state \"death\"", "clip event \"SitDown\"", "clip event \"SitDownDone\"",
                              "clip event \"StandUp\""})
        EXPECT_NE(error.find(piece), std::string::npos) << piece << " in: " << error;
    EXPECT_EQ(model->GetComponent<PlayerBehaviour>(), nullptr) << "nothing attached";
}

TEST_F(RoleTemplateTest, AModelThatCannotBeBuiltIsReportedAndTheGameStaysInTheHall) {
    // Stands in for a model reader that fails: it fills in the error text and returns null, which
    // is how a builder reports failure to the template.
    RegisterRoleTemplate([](const std::string& file, std::string* error) -> GameObject* {
        *error = file + ": truncated (12 of 4096 bytes)";
        return nullptr;
    });
    auto logged = std::make_shared<int>(0);
    const int hook = platform::Log::AddHook(
        platform::Log::Hook([logged](const std::string& message, const platform::LogStack&, platform::LogLevel level) {
            // Matches level and text, so other errors logged during StartGame do not disturb the
            // count of one.
            if (level == platform::LogLevel::Error && message.find("truncated (12 of 4096 bytes)") != std::string::npos)
                ++*logged;
        }));
    TavoBasic::UI::UIBase* hall = GameIo::UIMgr()->GetUIByPath(GameDefine::UIHall);
    ASSERT_NE(hall, nullptr);
    GameStateMgr* flow = GameStateMgr::Instance();
    flow->StartGame();
    hall->Close();  // as the hall's "Start" button does right after
    platform::Log::RemoveHook(hook);
    EXPECT_EQ(*logged, 1) << "the template names the file and the fault";
    EXPECT_EQ(flow->Role.Get(), nullptr);
    EXPECT_NE(Util::LastDialogMessage().find("no customer could be placed"), std::string::npos)
        << Util::LastDialogMessage();
    EXPECT_EQ(GameIo::UIMgr()->GetUIByPath(GameDefine::UIGameProcess), nullptr) << "the level is not started";
    // The hall was closed by hand above, so its presence after these two frames means it was
    // opened again.
    engine.RunFrames(2);
    EXPECT_NE(GameIo::UIMgr()->GetUIByPath(GameDefine::UIHall), nullptr) << "the hall comes back";
}

TEST_F(RoleTemplateTest, AMissingOrTruncatedModelFileIsReportedNamingTheFile) {
    namespace fs = std::filesystem;
    // Resolved before SetContentRoot changes the root, because both rounds copy their files from
    // here.
    const fs::path shipped = fs::path(platform::Resources::ContentRoot()) / "Role";
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path scratch = fs::temp_directory_path() / ("salon-role-" + std::to_string(::getpid()));
    RegisterRoleTemplate();  // the shipped template, over the model reader
    struct Case {
        const char* name;
        std::uintmax_t keep;  // bytes of Role0.glb kept; 0: no file
    } cases[] = {{"missing", 0}, {"truncated", 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch);
        fs::create_directories(scratch / "Role");
        // Files other than .glb are copied unchanged, so a failure to build can be put down to the
        // model file.
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() != ".glb") fs::copy_file(entry.path(), scratch / "Role" / entry.path().filename());
        if (c.keep > 0) {
            fs::copy_file(shipped / "Role0.glb", scratch / "Role" / "Role0.glb");
            fs::resize_file(scratch / "Role" / "Role0.glb", c.keep);
        }
        platform::Resources::SetContentRoot(scratch.string());
        // Without this, a model read earlier could be handed out from the cache and the damaged
        // file would not be opened.
        ClearRoleModelCache();
        EXPECT_EQ(Instantiate(), nullptr);
        EXPECT_NE(Util::LastDialogMessage().find("Role0.glb"), std::string::npos) << Util::LastDialogMessage();
        engine.Step();
        EXPECT_EQ(Count("Role0"), 0);
    }
    // Nothing cached from the scratch directory should outlast it.
    ClearRoleModelCache();
    fs::remove_all(scratch);
}

}  // namespace
