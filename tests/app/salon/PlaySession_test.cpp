// The built-in player, recordings and replays through the salon executable: a level played to its
// line on standard output, two runs of one seed alike, a recording's replay alike byte for byte,
// and the refusals (bad options, recordings that cannot be replayed) that change nothing stored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/prefs/KeyValueStore.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

// Runs the built salon executable through a shell and judges it by exit code, its two output
// streams and what it leaves on disk. The fixture's Salon() sends standard error to a file in the
// test's folder and returns everything in a Result. Runs are linked through that folder: a store
// written by Store() feeds a later run, and a file made with --record goes to --replay. Success is
// expected as 0, a run that fails as 1 and options that do not fit as 2.
struct Result {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, with no error raised. Binary mode keeps
// the bytes as they are for the exact comparisons.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline ending the last line adds no empty entry: "a\nb\n" gives two lines and "" gives
// none, so the size can be checked as the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class PlaySessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("salon-play-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a run that was killed could have this
        // very name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Joined by the compiler as neighbouring string literals, which needs SALON_SOURCE_DIR to
        // be defined as a quoted string.
        content = SALON_SOURCE_DIR "/content";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Standard output and standard error apart; `environment` goes before the program.
    Result Salon(const std::string& args, const std::string& environment = "") {
        // The same file serves every call within a test; it is read into the Result before the
        // next run overwrites it.
        const fs::path err = dir / "stderr.txt";
        // A shell takes the whole string, so `environment` may be NAME=value or a wrapping command
        // with quoted arguments, as the xvfb-run test uses.
        const std::string command = environment + (environment.empty() ? "" : " ") + SALON_BIN + " " + args + " 2> " +
                                    err.string();
        salon::test::ShellResult run = salon::test::RunShell(command);
        return Result{run.status, std::move(run.out), ReadAll(err)};
    }
    // Only names the folder. Whether it comes to exist is up to the program or Store(), which lets
    // a test check that nothing was created.
    std::string Data(const std::string& name) const { return "--data-dir " + (dir / name).string(); }
    std::string Content() const { return "--content " + content; }
    // A store in `name` holding these integers, as an earlier run would have left it.
    void Store(const std::string& name, std::initializer_list<std::pair<const char*, int32_t>> values) {
        fs::create_directories(dir / name);
        platform::KeyValueStore store;
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(store.Open((dir / name / "store.db").string()));
        // The store object is destroyed when the helper returns, before the test starts the
        // program on the same file.
        for (auto [key, value] : values) store.SetInt(key, value);
    }

    fs::path dir;
    std::string content;
};

TEST_F(PlaySessionTest, TheBuiltInPlayerPlaysALevelToOneLineAndAdvancesTheStoredLevel) {
    Result r = Salon("--headless --autoplay --seed 5 " + Data("data") + " " + Content());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    const nlohmann::json level = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(level["level"], 0);
    ASSERT_EQ(level["steps"].size(), 2u);
    EXPECT_EQ(level["steps"][0]["mode"], "Tattoo");
    EXPECT_EQ(level["steps"][1]["mode"], "Injection");
    for (const auto& step : level["steps"]) {
        EXPECT_GT(step["seconds"].get<double>(), 0.0);
        EXPECT_GT(step["cleared"].get<double>(), 0.0);
    }
    // The level's time has to exceed its first step's alone, since the second step took time as
    // well.
    EXPECT_GT(level["seconds"].get<double>(), level["steps"][0]["seconds"].get<double>());
    EXPECT_TRUE(level["reward"].contains("Gold") && level["reward"].contains("Coupon"));
    // One progress line on standard error, and nothing else.
    EXPECT_EQ(r.err.rfind("salon: level 0 finished in ", 0), 0u) << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;

    platform::KeyValueStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "store.db").string()));
    // The run began with no store at level 0, so one finished level moves the index to 1, and the
    // gold stored is exactly this level's reward.
    EXPECT_EQ(store.GetInt("CurrentTaskIndex"), 1);
    EXPECT_EQ(store.GetInt("AllGameCount"), 2);
    EXPECT_EQ(store.GetInt("DefineAccount_AccountData_Gold"), level["reward"]["Gold"].get<int>());
}

TEST_F(PlaySessionTest, EveryLevelFromTheStoredOneWrapsRoundTheContent) {
    // Starting at 3, "all" plays each of the six levels once and goes from 5 back to 0, rather
    // than stopping at the last.
    Store("data", {{"CurrentTaskIndex", 3}});
    Result r = Salon("--headless --autoplay --levels all --quiet --seed 2 " + Data("data") + " " + Content());
    ASSERT_EQ(r.code, 0) << r.err;
    // --quiet takes away the progress line that the test above finds on standard error.
    EXPECT_EQ(r.err, "");
    std::vector<int> played;
    for (const std::string& line : Lines(r.out)) played.push_back(nlohmann::json::parse(line)["level"].get<int>());
    EXPECT_EQ(played, (std::vector<int>{3, 4, 5, 0, 1, 2}));
}

TEST_F(PlaySessionTest, RunsOfOneSeedAndAReplayOfARecordingPrintTheSameLines) {
    const std::string play = "--headless --autoplay --seed 42 --trace events,analytics,haptics " + Content();
    const std::string record = (dir / "run.jsonl").string();
    Result first = Salon(play + " " + Data("a") + " --record " + record);
    // A data folder of its own: if it reused "a", this run would start from the level the first
    // one stored. Leaving out --record also shows that recording does not change the output.
    Result second = Salon(play + " " + Data("b"));
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, second.err);
    // Two runs that traced nothing would be equal as well; this makes sure a finished level is in
    // the trace.
    EXPECT_NE(first.err.find("\"event\":\"GameOver\""), std::string::npos);

    // Neither --autoplay nor --seed is given, as the input and the seed come from the recording.
    // --trace must be repeated, because it chooses what is printed.
    Result replay = Salon("--headless --replay " + record + " --trace events,analytics,haptics " + Content());
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.out, first.out);
    EXPECT_EQ(replay.err, first.err);
}

TEST_F(PlaySessionTest, BadOptionsExitTwoNamingTheOption) {
    // Never written. An absent recording makes a replay exit with 1, so the 2 expected below shows
    // that the options are judged first.
    const std::string record = (dir / "r.jsonl").string();
    struct Case {
        std::string args;
        const char* named;
    } cases[] = {
        {"--headless --autoplay --levels 0", "--levels"},
        {"--headless --autoplay --levels some", "--levels"},
        {"--headless --levels 2", "--levels needs --autoplay"},
        {"--autoplay", "--autoplay needs --headless"},
        {"--replay " + record, "--replay needs --headless"},
        {"--headless --autoplay --replay " + record, "--autoplay and --replay"},
        {"--headless --record " + record + " --replay " + record, "--record and --replay"},
        {"--headless --replay " + record + " " + Data("data"), "--data-dir does not apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Salon(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    // Only the last case names this folder, and refusing it must come before the folder is
    // created.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

// A replay never opens the store: a failed one leaves the data folder as it was (here: absent).
TEST_F(PlaySessionTest, ARecordingThatCannotBeReplayedIsNamedWithItsLineAndNothingIsStored) {
    const std::string record = (dir / "run.jsonl").string();
    ASSERT_EQ(Salon("--headless --autoplay --quiet --seed 3 " + Data("recorded") + " --record " + record + " " + Content()).code, 0);
    const std::vector<std::string> lines = Lines(ReadAll(record));
    // The cases below need a first line, a line after it and a closing line to take away.
    ASSERT_GT(lines.size(), 3u);
    // `out` is closed when the lambda returns, so the text is on disk before the path is used in a
    // command.
    auto write = [&](const std::string& name, const std::vector<std::string>& keep) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const std::string& line : keep) out << line << "\n";
        return (dir / name).string();
    };
    const std::string truncated = write("truncated.jsonl", {lines.begin(), lines.end() - 1});
    const std::string garbled = write("garbled.jsonl", {"{\"salon-input\":1,", lines[1]});
    // Other content: a copy of the content folder with one level changed.
    const fs::path other = dir / "other-content";
    fs::copy(content, other, fs::copy_options::recursive);
    // A newline at the end leaves the meaning of the JSON alone, yet it must count as other
    // content.
    std::ofstream(other / "Config" / "Level" / "Level5.json", std::ios::app) << "\n";

    // --data-dir is refused together with --replay, so the default data location is moved into the
    // test's folder instead. A store opened by mistake would show up there.
    const std::string home = "XDG_DATA_HOME=" + (dir / "home").string();
    struct Case {
        std::string args;
        // A seed that contradicts the recording counts as a wrong option, 2; a file that cannot be
        // read or does not match the content is a failure, 1.
        int code;
        std::string message;
    } cases[] = {
        {"--replay " + truncated + " " + Content(), 1,
         "salon: " + truncated + ":" + std::to_string(lines.size() - 1) + ": the file ends before its closing line"},
        {"--replay " + garbled + " " + Content(), 1, "salon: " + garbled + ":1: not a JSON object"},
        {"--replay " + record + " --content " + other.string(), 1, "salon: " + record + ":1: recorded with other content"},
        {"--replay " + record + " --seed 4 " + Content(), 2, "salon: --seed 4: the recording was made with seed 3"},
        {"--replay " + (dir / "absent.jsonl").string() + " " + Content(), 1,
         "salon: " + (dir / "absent.jsonl").string() + ": cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Salon("--headless " + c.args, home);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir / "home"));
    }
}

TEST_F(PlaySessionTest, ALevelNotFinishedWithinTheFramesGivenIsNamed) {
    // 600 frames do not get the player through step 0. Standard output carries finished levels
    // only and so stays empty, while the message names where the run stood.
    Result r = Salon("--headless --autoplay --frames 600 " + Data("data") + " " + Content());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "salon: level 0, step 0 (Tattoo): the run reached its limit of 600 frames first\n");
}

// A person's windowed run, recorded, replays headless to the same trace: the recording keeps the
// frame times of the real clock.
TEST_F(PlaySessionTest, AWindowedRunRecordedReplaysHeadlessToTheSameTrace) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const std::string record = (dir / "window.jsonl").string();
    Result window = Salon("--frames 40 --seed 8 --trace events,analytics " + Data("data") + " --record " + record + " " + Content(),
                          "xvfb-run -a -s '-screen 0 1280x1024x24 -noreset'");
    // xvfb-run can be installed and still give no usable display. That is skipped, while other
    // failures go on to the assertion below.
    if (window.code != 0 && window.err.find("no display") != std::string::npos) GTEST_SKIP() << window.err;
    ASSERT_EQ(window.code, 0) << window.err;
    Result replay = Salon("--headless --replay " + record + " --trace events,analytics " + Content());
    ASSERT_EQ(replay.code, 0) << replay.err;
    // Keeps only the trace lines, which begin with {"frame":, so that other messages on standard
    // error do not count in the comparison.
    auto traced = [](const std::string& err) {
        std::string lines;
        for (const std::string& line : Lines(err))
            if (line.rfind("{\"frame\":", 0) == 0) lines += line + "\n";
        return lines;
    };
    // Guards the comparison after it, which two empty traces would pass.
    EXPECT_NE(traced(window.err), "");
    EXPECT_EQ(traced(replay.err), traced(window.err));
    EXPECT_EQ(replay.out, window.out);
}

}  // namespace
