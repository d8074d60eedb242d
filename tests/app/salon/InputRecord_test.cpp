// Recordings of a run's input: what is written reads back exactly (events, frames, the real
// clock's readings, so that a replayed windowed run has the same frame times), and a file that is
// not a whole recording is refused with its name and line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/salon/InputRecord.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"

namespace fs = std::filesystem;

namespace {

// Records engine runs to files in a temporary folder and reads them back through
// salon::InputRecording::Read. A recording is made in a set order: Open, Begin with a filled
// header, AfterFrame following each engine step, then Finish with the number of levels. One test
// compares events and header fields with what went in, another drives a second engine from the
// recorded clock, and the last hands Read broken texts and expects its exact messages. The folder
// is the only thing the fixture's helpers share.
class InputRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel test processes, and the tests within one
        // process, out of each other's folder; TearDown deletes the whole of it.
        dir = fs::temp_directory_path() / ("salon-input-record-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path file = dir / name;
        // The unnamed stream is destroyed, and so flushed and closed, at the end of this
        // statement, before the caller gets the path to read.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    fs::path dir;
};

const std::string kHeader =
    R"({"salon-input":1,"content":"00ff","seed":9,"clock":"simulated","screen":[1080,1920],"clock0":0,"store":[]})";

TEST_F(InputRecordingTest, WhatIsRecordedReadsBackExactly) {
    const std::string file = (dir / "run.jsonl").string();
    {
        // The engine and recorder end with this block, so the reading below has nothing but the
        // file to go by.
        platform::Engine engine;
        platform::Input::Install();
        auto finger = std::make_shared<platform::ScriptedPointer>();
        // 100.25 and 200.125 are exact in binary, 333.3 and 444.4 are not: the second pair comes
        // back equal only if enough digits were written.
        finger->AtFrame(3).Press({100.25f, 200.125f}).MoveTo({333.3f, 444.4f}, 2000.0f).Release();
        platform::Input::AddSource(finger);
        salon::InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file, &error)) << error;
        salon::InputRecording header;
        header.content = "c0ffee";
        header.seed = 77;
        // The second value contains quotes of its own, so it survives only if it is escaped within
        // the header's JSON.
        header.store = {{"AllGameCount", "int", "3"}, {"PhoneLocalDataKey", "string", "{\"Shake\":true}"}};
        recorder.Begin(engine, header);
        for (int i = 0; i < 30; ++i) {
            engine.Step();
            recorder.AfterFrame(engine);
        }
        // No level is played here; the 2 is just a number to find again in the closing line as
        // `levels`, beside the 30 frames stepped above.
        ASSERT_TRUE(recorder.Finish(engine, 2, &error)) << error;
    }
    std::string error;
    auto read = salon::InputRecording::Read(file, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->content, "c0ffee");
    EXPECT_EQ(read->seed, 77u);
    EXPECT_FALSE(read->realClock);
    ASSERT_EQ(read->store.size(), 2u);
    EXPECT_EQ(read->store[1].value, "{\"Shake\":true}");
    EXPECT_EQ(read->endFrame, 30);
    EXPECT_EQ(read->levels, 2);
    // Down, at least one event between, and Up. The exact number of moves is left open.
    ASSERT_GE(read->events.size(), 3u);
    EXPECT_EQ(read->events.front().frame, 3);
    EXPECT_EQ(read->events.front().event.kind, platform::PointerEvent::Kind::Down);
    EXPECT_EQ(read->events.front().event.position, glm::vec2(100.25f, 200.125f));
    EXPECT_EQ(read->events.back().event.kind, platform::PointerEvent::Kind::Up);
    EXPECT_EQ(read->events.back().event.position, glm::vec2(333.3f, 444.4f));  // floats come back bit for bit
    // Equal frames are allowed, as several events can fall in one frame; only going backwards is
    // wrong, and Read refuses that too.
    for (size_t i = 1; i < read->events.size(); ++i) EXPECT_GE(read->events[i].frame, read->events[i - 1].frame);
}

// A run on the real clock and its replay: every frame's length and times are the recorded ones.
TEST_F(InputRecordingTest, AReplayedRealClockRunHasTheRecordedFrameTimes) {
    const std::string file = (dir / "real.jsonl").string();
    std::vector<std::array<double, 3>> recorded;  // delta, game time, real time of each frame
    {
        platform::Engine engine(platform::EngineOptions{false});
        auto clock = std::make_shared<salon::RecordingClock>();
        engine.SetClock(clock);
        salon::InputRecorder recorder;
        ASSERT_TRUE(recorder.Open(file, nullptr));
        salon::InputRecording header;
        header.realClock = true;
        // Taken after SetClock has handed the clock to the engine. `first` is an optional: if it
        // held no reading yet, the header would get -1.0.
        header.clock0 = clock->first.value_or(-1.0);
        recorder.Begin(engine, header);
        for (int i = 0; i < 25; ++i) {
            engine.Step();
            recorder.AfterFrame(engine);
            recorded.push_back({engine.unscaledDeltaTime(), engine.time(), engine.realtimeSinceStartup()});
        }
        ASSERT_TRUE(recorder.Finish(engine, 0, nullptr));
    }
    std::string error;
    auto read = salon::InputRecording::Read(file, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_TRUE(read->realClock);
    // One reading for each of the 25 steps. Read refuses a real-clock recording whose count
    // differs from its closing line, as a case below shows.
    ASSERT_EQ(read->clock.size(), 25u);
    platform::Engine engine;
    auto replay = std::make_shared<salon::ReplayClock>(*read);
    engine.SetClock(replay);
    for (int i = 0; i < 25; ++i) {
        // Recorded frames count from 1 and the vector from 0: for i = 0 the clock is set to frame
        // 1 and the results are compared with recorded[0]. It has to come before Step, which takes
        // its times from the clock.
        replay->Frame(i + 1);
        engine.Step();
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // Compared with EXPECT_EQ, not a tolerance: a reading rounded on its way through the file
        // would fail here.
        EXPECT_EQ(engine.unscaledDeltaTime(), recorded[static_cast<size_t>(i)][0]);
        EXPECT_EQ(engine.time(), recorded[static_cast<size_t>(i)][1]);
        EXPECT_EQ(engine.realtimeSinceStartup(), recorded[static_cast<size_t>(i)][2]);
    }
}

TEST_F(InputRecordingTest, AFileThatIsNotAWholeRecordingIsRefusedWithItsLine) {
    // Claims 5 frames, which is what the case with a single clock reading runs up against.
    const std::string end = R"({"end":5,"levels":0})";
    // The case cut inside a line keeps 20 characters of this, {"frame":2,"kind":"d, so the JSON
    // breaks off within a string.
    const std::string down = R"({"frame":2,"kind":"down","x":1,"y":2})";
    struct Case {
        const char* name;
        std::string text;
        // Messages about a line start with ":N: "; an empty file has no line to name. Two cases
        // turn on size: 1e999 is beyond a double, so the line fails as JSON before "x" is looked
        // at, and 9999999999 is beyond the 32-bit maximum of 2147483647.
        std::string error;  // after "<file>"
    } cases[] = {
        {"empty", "", ": is empty"},
        {"not JSON", "salon run\n", ":1: not a JSON object"},
        {"another program's JSON", R"({"frame":1})" "\n", ":1: not a recording of salon's input (no \"salon-input\")"},
        {"a later format", R"({"salon-input":2})" "\n", ":1: recording format 2, this salon reads 1"},
        {"no seed", R"({"salon-input":1,"content":"00","clock":"simulated","screen":[1,1],"clock0":0,"store":[]})" "\n",
         ":1: no \"seed\""},
        {"cut short", kHeader + "\n" + down + "\n", ":2: the file ends before its closing line (a run cut short?)"},
        {"cut inside a line", kHeader + "\n" + down.substr(0, 20) + "\n" + end + "\n", ":2: not a JSON object"},
        {"frames out of order", kHeader + "\n" + R"({"frame":3,"kind":"down","x":1,"y":2})" "\n" + down + "\n" + end + "\n",
         ":3: frame 2 out of order"},
        {"an unknown event", kHeader + "\n" + R"({"frame":2,"kind":"pinch","x":1,"y":2})" "\n" + end + "\n",
         ":2: unknown event kind \"pinch\""},
        {"a position that is no number", kHeader + "\n" + R"({"frame":2,"kind":"down","x":"left","y":2})" "\n" + end + "\n",
         ":2: \"x\" is not a finite number"},
        {"an endless position (beyond what JSON numbers hold)",
         kHeader + "\n" + R"({"frame":2,"kind":"down","x":1e999,"y":2})" "\n" + end + "\n", ":2: not a JSON object"},
        {"a line after the end", kHeader + "\n" + end + "\n" + down + "\n", ":3: a line after the closing line"},
        {"a clock reading on the simulated clock", kHeader + "\n" + R"({"frame":1,"clock":0.5})" "\n" + end + "\n",
         ":2: a clock reading in a run on the simulated clock"},
        {"a real clock short of frames",
         R"({"salon-input":1,"content":"00","seed":1,"clock":"real","screen":[1080,1920],"clock0":0,"store":[]})" "\n"
         R"({"frame":1,"clock":0.5})" "\n" + end + "\n",
         ":3: the clock of 1 frames, the run of 5"},
        {"a saved value of no known kind",
         R"({"salon-input":1,"content":"00","seed":1,"clock":"simulated","screen":[1080,1920],"clock0":0,"store":[{"key":"k","kind":"blob","value":"x"}]})" "\n" + end + "\n",
         ":1: saved value \"k\" has the unknown kind \"blob\""},
        {"a saved integer that is no integer",
         R"({"salon-input":1,"content":"00","seed":1,"clock":"simulated","screen":[1080,1920],"clock0":0,"store":[{"key":"AllGameCount","kind":"int","value":"9999999999"}]})" "\n" + end + "\n",
         ":1: saved value \"AllGameCount\" is not a 32-bit whole number: \"9999999999\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("bad.jsonl", c.text);
        // Declared anew for each case, so a message left by the case before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(salon::InputRecording::Read(file, &error));
        EXPECT_EQ(error, file + c.error);
    }
    std::string error;
    EXPECT_FALSE(salon::InputRecording::Read((dir / "absent.jsonl").string(), &error));
    EXPECT_EQ(error, (dir / "absent.jsonl").string() + ": cannot be read");
}

}  // namespace
