// Clips and controllers from JSON: what they hold, what bad input says, and loading by path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/anim/AnimationJson.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"

using namespace platform;

namespace {

// Feeds JSON text to AnimationJson and checks the clips and controllers it builds. The controller
// below is compared field by field and then played on a small hierarchy, which shows that parsed
// clips really move bones and that parameters drive transitions. A table of broken inputs checks
// that parsing returns nothing and that the error names the field. The last test writes files and
// loads them through Resources, where a state refers to its clip by path instead of by a name in
// the same text.
const char* kController = R"({
  "name": "Customer",
  "clips": [
    {"name": "Idle", "loop": true, "length": 1,
     "tracks": [{"bone": "Hips", "position": [[0, 0, 1, 0], [1, 0, 1.1, 0]]}]},
    {"name": "SitDown",
     "tracks": [{"path": "Hips", "euler": [[0, 0, 0, 0], [2, 0, 90, 0]]},
                {"bone": "Head", "rotation": [[0, 0, 0, 0, 1]], "scale": [[0, 1, 1, 1]]}],
     "events": [{"time": 1.5, "function": "Event", "string": "SitDownDone"}]}
  ],
  "parameters": [{"name": "Action", "type": "int", "default": -1}, {"name": "Go", "type": "trigger"},
                 {"name": "Happy", "type": "bool", "default": true}, {"name": "Blend", "type": "float", "default": 0.5}],
  "layers": [
    {"name": "Base Layer", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"}, {"name": "SitDown", "clip": "SitDown", "speed": 2}],
     "transitions": [{"from": "Any State", "to": "SitDown", "duration": 0.1,
                      "conditions": [{"parameter": "Action", "mode": "Equals", "threshold": 2}]},
                     {"from": "SitDown", "to": "Idle", "exitTime": 0.9, "duration": 0.5, "fixedDuration": false}]},
    {"name": "IK", "weight": 1, "ikPass": true, "states": [{"name": "Empty"}]}
  ]
})";

TEST(AnimationJson, ControllerHoldsWhatItSays) {
    std::string error;
    auto c = AnimationJson::ParseController(kController, &error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->parameters.size(), 4u);
    // The default differs from the 2 that the Any State transition waits for, so the controller
    // stays in Idle until Action is set.
    EXPECT_EQ(c->parameters[0].defaultInt, -1);
    EXPECT_EQ(c->parameters[1].type, AnimatorControllerParameterType::Trigger);
    EXPECT_TRUE(c->parameters[2].defaultBool);
    EXPECT_FLOAT_EQ(c->parameters[3].defaultFloat, 0.5f);
    ASSERT_EQ(c->layers.size(), 2u);
    const auto& base = c->layers[0];
    // The JSON gives the default state by name; the controller holds its index, and Idle comes
    // first.
    EXPECT_EQ(base.defaultState, 0);
    ASSERT_EQ(base.states.size(), 2u);
    EXPECT_FLOAT_EQ(base.states[1].speed, 2.0f);
    ASSERT_TRUE(base.states[1].motion);
    EXPECT_FLOAT_EQ(base.states[1].motion->length, 2.0f) << "length defaults to the last key";
    EXPECT_EQ(base.states[1].motion->events.at(0).stringParameter, "SitDownDone");
    ASSERT_EQ(base.transitions.size(), 2u);
    // "Any State" is not a state in the list, so it becomes a special source value instead of an
    // index.
    EXPECT_EQ(base.transitions[0].source, AnimatorStateTransition::kAnyState);
    // This transition has no exitTime in the JSON, so only its condition can start it; the other
    // one gives 0.9 and so has an exit time.
    EXPECT_FALSE(base.transitions[0].hasExitTime);
    EXPECT_EQ(base.transitions[0].conditions.at(0).mode, AnimatorConditionMode::Equals);
    EXPECT_TRUE(base.transitions[1].hasExitTime);
    EXPECT_FALSE(base.transitions[1].hasFixedDuration);
    EXPECT_TRUE(c->layers[1].iKPass);

    // And it plays: the loaded clips move the bones they name.
    Engine engine;
    GameObject* root = GameObject::Create("Customer");
    // Only Hips exists here, so the Head track of SitDown has no bone to move and must not stop
    // playback.
    GameObject* hips = GameObject::Create("Hips");
    hips->transform().SetParent(&root->transform());
    auto* animator = root->AddComponent<Animator>(c);
    // Ten frames a second makes each step 0.1 s, which the numbers below depend on.
    engine.SetTargetFrameRate(10);
    engine.Step();
    // Idle raises y from 1 to 1.1 over one second, so after 0.1 s it is 1.01.
    EXPECT_NEAR(hips->transform().localPosition().y, 1.01f, 1e-4f);
    animator->SetInteger("Action", 2);
    // Three frames are 0.3 s, longer than the 0.1 s transition. At speed 2 SitDown is then at most
    // 0.6 s into its 2 s, well before the exit time of 0.9 that leads back to Idle.
    engine.RunFrames(3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("SitDown"));
}

TEST(AnimationJson, BadInputNamesTheField) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Paths in the messages count from 0, like the arrays. The key [0, 1, 2] is refused because a
    // position key needs four numbers, a time and then x, y and z.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"layers": []})", "layers"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "Missing"}]}]})", "layers[0].states[0].clip"},
        {R"({"layers": [{"states": [{"name": "A"}], "defaultState": "B"}]})", "layers[0].defaultState"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "a second state"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "B"}]}]})", "layers[0].transitions[0].to"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "X"}]}]}]})",
         "conditions[0].parameter"},
        {R"({"parameters": [{"name": "P", "type": "vector"}], "layers": [{"states": []}]})", "parameters[0].type"},
        {R"({"clips": [{"tracks": [{"bone": "Tail", "position": []}]}], "layers": [{"states": []}]})", "Tail"},
        {R"({"clips": [{"tracks": [{"position": [[0, 1, 2]]}]}], "layers": [{"states": []}]})",
         "clips[0].tracks[0].position[0]"},
        {R"({"clips": [{"events": [{"time": 1}]}], "layers": [{"states": []}]})", "events[0].function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // The lookup passed here finds no clip, so "Missing" stays unresolved without touching
        // Resources.
        EXPECT_FALSE(AnimationJson::ParseController(c.json, &error, [](const std::string&) { return nullptr; }));
        // Only a part of the message is compared, so its wording can change as long as the field
        // is still named.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(AnimationJson, FilesLoadByResourcePath) {
    const auto root = std::filesystem::temp_directory_path() / ("salon_anim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Anim");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(root / "Anim" / "Wave.anim") << R"({"loop": true, "tracks": [{"bone": "RightHand", "euler": [[0, 0, 0, 0], [1, 0, 0, 30]]}]})";
    std::ofstream(root / "Anim" / "Hand.controller")
        << R"({"layers": [{"states": [{"name": "Wave", "clip": "Anim/Wave"}]}]})";
    // Valid JSON with a number where the list of tracks belongs, so it is the content that fails
    // and not the syntax.
    std::ofstream(root / "Anim" / "Broken.anim") << R"({"tracks": 3})";

    Resources::Reset();
    Resources::SetContentRoot(root.string());
    // The content root and the loaders must both be in place before the first Load.
    AnimationJson::RegisterLoaders();
    auto clip = Resources::Load<AnimationClip>("Anim/Wave");
    ASSERT_TRUE(clip);
    // The file gives no name, so the clip takes the file's.
    EXPECT_EQ(clip->name, "Wave");
    EXPECT_TRUE(clip->isLooping);
    // The long form with folder and extension must reach the same content root as the short
    // "Anim/Wave".
    auto controller = Resources::Load<AnimatorController>("Assets/Resources/Anim/Hand.controller");
    ASSERT_TRUE(controller);
    // Compares pointers: the state must hold the very clip loaded above, not a second copy with
    // equal data.
    EXPECT_EQ(controller->layers[0].states[0].motion, clip) << "the state shares the loaded clip";
    EXPECT_FALSE(Resources::Load<AnimationClip>("Anim/Broken"));
    Resources::Reset();
    std::filesystem::remove_all(root);
}

}  // namespace
