// The salon executable's contract: exit codes, the headless run, the data commands, traces.
#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/PngCodec.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

// Checks what a user of the salon command sees: exit codes, messages, the files it writes and the
// data commands. Salon() runs the program through a shell with both output streams merged, so a
// message is found whichever stream it was printed to. Tests that run it several times use one
// data folder, and the order of their runs matters: a count stored by one run is raised by the
// next and starts over after a reset. Tests that need to draw are skipped where there is no EGL
// device.
struct Result {
    int code = -1;
    std::string out;  // standard output and standard error together
};

// `environment` goes before the program ("NAME=value ...", or an env command).
Result Salon(const std::string& args, const std::string& environment = "") {
    const std::string command = environment + (environment.empty() ? "" : " ") + std::string(SALON_BIN) + " " + args + " 2>&1";
    salon::test::ShellResult run = salon::test::RunShell(command);
    return Result{run.status, std::move(run.out)};
}

class SalonCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("salon-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removed but not created, so a test begins with no data folder at all. Tests that put
        // files there first have to create it themselves.
        fs::remove_all(dir);
        content = SALON_SOURCE_DIR "/content";
    }
    void TearDown() override { fs::remove_all(dir); }
    // The data folder is the test's folder itself, which puts the store at dir / "store.db".
    std::string Common() const { return "--data-dir " + dir.string() + " --content " + content; }
    fs::path dir;
    std::string content;
};

TEST_F(SalonCliTest, UsageErrorsExitTwoNamingTheOption) {
    struct Case {
        const char* args;
        // Text the message must contain. It need not be what was typed: -headless has to be
        // answered with --headless. Among the sizes, 540 lacks a height, 0x960 has a width of zero
        // and "wide" has no numbers.
        const char* named;
    } cases[] = {
        {"--headless --frames abc", "--frames"},
        {"--headless --bogus", "--bogus"},
        {"--headless --trace nope", "--trace"},
        {"--headless --log-channels 0xZZ", "--log-channels"},
        {"--headless --seed -3", "--seed"},
        {"--headless --size 540", "--size"},
        {"--headless --size 0x960", "--size"},
        {"--headless --size wide", "--size"},
        {"--screenshots pictures", "--screenshots"},
        {"-headless", "--headless"},  // one dash: an error, not a cluster of short options
        {"--headless --trace events --trace nope", "--trace"},
        {"--headless --frames=abc", "--frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Salon(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
    }
}

TEST_F(SalonCliTest, FailuresExitOne) {
    // Spelled out instead of using Common(), which would add a second --content.
    Result r = Salon("--headless --frames 1 --data-dir " + dir.string() + " --content /nonexistent/salon-content");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("/nonexistent/salon-content"), std::string::npos) << r.out;

    // No display for the window, no GL for pictures: one line each, and nothing else to say.
    Result window = Salon("--frames 1 " + Common(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(window.code, 1);
    EXPECT_EQ(window.out, "salon: no display: no X or Wayland server to open a window on (set DISPLAY, or use --headless)\n");
    // Points the EGL loader at a vendor file that does not exist, so no device is found even on a
    // machine with a working driver.
    Result noGl = Salon("--headless --frames 1 --screenshot " + (dir / "x.png").string() + " " + Common(),
                        "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl-vendor.json");
    EXPECT_EQ(noGl.code, 1);
    // The start of the message is fixed and its end left open; the newline count below still holds
    // it to a single line.
    EXPECT_EQ(noGl.out.rfind("salon: cannot draw pictures: no EGL device", 0), 0u) << noGl.out;
    EXPECT_EQ(std::count(noGl.out.begin(), noGl.out.end(), '\n'), 1) << noGl.out;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

TEST_F(SalonCliTest, AShaderThatDoesNotCompileIsNamedWithItsFile) {
    const fs::path copy = dir / "content";
    // Needed because SetUp leaves the folder absent, and fs::copy creates the target directory but
    // not its parents.
    fs::create_directories(dir);
    fs::copy(content, copy, fs::copy_options::recursive);
    // Opening without append empties the file first, so this text replaces the whole shader.
    // Working on a copy keeps the source tree's content as it is.
    std::ofstream(copy / "Shaders" / "Standard.frag") << "#version 300 es\nvoid main() { not glsl }\n";
    // --screenshot is what makes a headless run draw. The store goes to a folder of its own,
    // beside the copied content.
    Result r = Salon("--headless --frames 1 --screenshot " + (dir / "x.png").string() + " --data-dir " +
                     (dir / "data").string() + " --content " + copy.string());
    // Asked before the exit code, since a machine without EGL also fails and would look like the
    // wrong error.
    if (r.out.find("no EGL device") != std::string::npos) GTEST_SKIP() << r.out;
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("shader Game/Standard does not compile: " + (copy / "Shaders" / "Standard.frag").string()),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

TEST_F(SalonCliTest, AHeadlessScreenshotIsTheLastFrame) {
    // Neither "shots" nor its parent exists at this point, so the program has to create the
    // folders on the way to the picture.
    const fs::path file = dir / "shots" / "hall.png";
    Result r = Salon("--headless --frames 20 --size 108x192 --screenshot " + file.string() + " " + Common());
    if (r.out.find("no EGL device") != std::string::npos) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.code, 0) << r.out;
    std::string error;
    auto picture = platform::LoadPng(file.string(), &error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->width(), 108);
    EXPECT_EQ(picture->height(), 192);
    // The hall: the room's back wall covers the top corner, not the camera's background colour.
    const glm::vec4 top = picture->GetPixel(2, 189);
    // Adds up the differences of the three channels from the background colour (0.19, 0.30, 0.47).
    // A background pixel gives about 0, while (0.6, 0.5, 0.4) would give 0.41 + 0.20 + 0.07 =
    // 0.68.
    EXPECT_GT(std::abs(top.r - 0.19f) + std::abs(top.g - 0.30f) + std::abs(top.b - 0.47f), 0.1f);
    EXPECT_GT(top.r, top.b) << "the wall's warm plaster";
}

TEST_F(SalonCliTest, AFirstHeadlessRunLoadsALevelAndTheDataListShowsIt) {
    Result run = Salon("--headless --frames 30 --trace events " + Common());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("{\"frame\":1,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"event\":\"CreateHall\"}"), std::string::npos) << run.out;

    Result list = Salon("data list --data-dir " + dir.string());
    ASSERT_EQ(list.code, 0) << list.out;
    // The list prints key, type and value separated by tabs. Matching up to the newline keeps a
    // value such as 10 from passing for 1.
    EXPECT_NE(list.out.find("AllGameCount\tint\t1\n"), std::string::npos) << list.out;

    // A second run on the same folder must go on from the stored count, 1 to 2, rather than start
    // again.
    EXPECT_EQ(Salon("--headless --frames 5 " + Common()).code, 0);
    EXPECT_NE(Salon("data list --data-dir " + dir.string()).out.find("AllGameCount\tint\t2\n"), std::string::npos);

    // Input from /dev/null ends at once, so the question gets no answer. That must count as a no:
    // exit 1, with the data still listed afterwards.
    Result refused = Salon("data reset --data-dir " + dir.string() + " < /dev/null");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(Salon("data list --data-dir " + dir.string()).out.find("AllGameCount"), std::string::npos);
    EXPECT_EQ(Salon("data reset --yes --data-dir " + dir.string()).code, 0);
    // Both streams are merged in `out`, so an empty string also means that listing after a reset
    // gives no warning.
    EXPECT_EQ(Salon("data list --data-dir " + dir.string()).out, "");
}

TEST_F(SalonCliTest, ADamagedStoreIsReportedAndLeftAsItIs) {
    fs::create_directories(dir);
    const fs::path store = dir / "store.db";
    {
        FILE* f = std::fopen(store.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a database, and it must survive", f);
        std::fclose(f);
    }
    // Taken after fclose has flushed the text. The size is compared again after each command that
    // must not touch the file.
    const auto before = fs::file_size(store);
    Result run = Salon("--headless --frames 5 " + Common());
    EXPECT_EQ(run.code, 0) << run.out;  // the game runs on defaults
    EXPECT_NE(run.out.find("store.db"), std::string::npos) << run.out;
    // Unlike the game, which can do without its store, the list has nothing to show and so fails.
    EXPECT_EQ(Salon("data list --data-dir " + dir.string()).code, 1);
    EXPECT_EQ(fs::file_size(store), before);

    // The way back: reset removes the file it cannot read, after asking, and says so.
    Result refused = Salon("data reset --data-dir " + dir.string() + " < /dev/null");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_EQ(fs::file_size(store), before);
    Result reset = Salon("data reset --yes --data-dir " + dir.string());
    EXPECT_EQ(reset.code, 0) << reset.out;
    EXPECT_NE(reset.out.find("removed " + store.string()), std::string::npos) << reset.out;
    EXPECT_FALSE(fs::exists(store));
    EXPECT_EQ(Salon("--headless --frames 5 " + Common()).code, 0);
    // A count of 1 shows that the run after the reset made a new, readable store and began from
    // nothing.
    EXPECT_NE(Salon("data list --data-dir " + dir.string()).out.find("AllGameCount\tint\t1\n"), std::string::npos);
}

TEST_F(SalonCliTest, TracesAddUpAndAnalyticsComeWithALevel) {
    // The hall alone sends no analytics; the built-in player starts and ends a level.
    Result hall = Salon("--headless --frames 30 --trace events --trace analytics " + Common());
    ASSERT_EQ(hall.code, 0) << hall.out;
    EXPECT_NE(hall.out.find("\"event\":\"CreateHall\""), std::string::npos) << hall.out;
    EXPECT_EQ(hall.out.find("\"analytics\""), std::string::npos) << hall.out;
    // Uses the hall run's data folder. That run finished no level, so the player still starts at
    // level 0, as the event names below expect.
    Result level = Salon("--headless --autoplay --quiet --trace analytics,haptics " + Common());
    ASSERT_EQ(level.code, 0) << level.out;
    EXPECT_NE(level.out.find("\"analytics\":\"event_start_level0\"}"), std::string::npos) << level.out;
    EXPECT_NE(level.out.find("\"analytics\":\"event_End_level0\"}"), std::string::npos) << level.out;
    EXPECT_NE(level.out.find("\"haptic\":"), std::string::npos) << level.out;
}

TEST_F(SalonCliTest, HelpListsEveryOption) {
    Result r = Salon("--help");
    EXPECT_EQ(r.code, 0);
    // The data commands' own words, list, reset and --yes, are expected in the main help too, not
    // only in help for the commands.
    for (const char* option : {"--headless", "--frames", "--data-dir", "--content", "--seed", "--log-channels",
                               "--trace", "--size", "--screenshot", "--screenshots", "list", "reset", "--yes", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // The channel names --log-channels takes, and where log lines go.
    for (const char* channel : {"dev1 (0x1)", "socket (0x20)", "message (0x10000)", "c_hot (0x20000)", "sys (0x40000)"})
        EXPECT_NE(r.out.find(channel), std::string::npos) << channel;
    EXPECT_NE(r.out.find("standard error"), std::string::npos);
}

}  // namespace
