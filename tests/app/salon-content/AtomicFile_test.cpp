// How the content tool writes: whole files only, no temporaries left by a run that was stopped or
// killed (the next run clears them), and `generate` killed at any moment never leaves a level without
// its pixel lists.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/salon-content/AtomicFile.h"
#include "app/salon-content/PixelSync.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;
using content_tool::AtomicFile;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Temporaries(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.find(AtomicFile::kTempMarker) != std::string::npos || name.find(".tmp") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// A process id that no process has now.
pid_t DeadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("salon-atomic-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

}  // namespace

TEST_F(AtomicFileTest, WritesWholeFilesAndLeavesNothingBeside) {
    const fs::path file = root / "Config" / "Level" / "Level0.json";
    std::string error;
    ASSERT_TRUE(AtomicFile::Write(file.string(), std::string("first"), &error)) << error;
    ASSERT_TRUE(AtomicFile::Write(file.string(), std::vector<uint8_t>{'s', 'e', 'c', 0, 'd'}, &error)) << error;
    EXPECT_EQ(Read(file), std::string("sec\0d", 5));
    EXPECT_TRUE(Temporaries(root).empty());
    // A target that cannot be replaced (a folder in its place) fails, names it and leaves no temporary.
    fs::create_directories(root / "taken");
    EXPECT_FALSE(AtomicFile::Write((root / "taken").string(), std::string("x"), &error));
    EXPECT_NE(error.find((root / "taken").string()), std::string::npos) << error;
    EXPECT_TRUE(Temporaries(root).empty());
}

TEST_F(AtomicFileTest, CleaningRemovesOnlyTheTemporariesOfRunsThatAreGone) {
    const std::string dead = std::to_string(DeadPid());
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".Level0.json" + std::string(AtomicFile::kTempMarker) + dead, true},
        {".Level0.json" + std::string(AtomicFile::kTempMarker) + "1", false},  // pid 1 is alive
        {".Level1.json" + std::string(AtomicFile::kTempMarker) + own, false},  // this run's own
        {"Rose.png.tmp", true},                                                  // earlier builds
        {"Level2.json.tmp." + dead + ".0", true},
        {"Level2.json.tmp.1.0", false},
        {"notes.tmp", false},  // not a temporary of a file of ours
        {"a.tmpl", false},
        {"Level3.json", false},
    };
    fs::create_directories(root / "Texture" / "Mask");
    for (const auto& c : cases) std::ofstream(root / "Texture" / "Mask" / c.name) << "x";
    EXPECT_EQ(AtomicFile::CleanTemporaries(root.string()), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(root / "Texture" / "Mask" / c.name), !c.removed);
    }
}

// `salon-content generate` as a process on a scratch copy of the content, stopped at random moments.
class GenerateKillTest : public AtomicFileTest {
protected:
    void SetUp() override {
        AtomicFileTest::SetUp();
        tool = salon::test::ToolPath("salon-content");
        if (tool.empty()) GTEST_SKIP() << "salon-content not built";
        const char* fromEnvironment = std::getenv("SALON_TEST_CONTENT");
        const fs::path shipped = fromEnvironment && *fromEnvironment ? fromEnvironment : SALON_SOURCE_CONTENT;
        for (const char* folder : {"Config", "Texture"}) fs::copy(shipped / folder, root / folder, fs::copy_options::recursive);
    }
    // Starts generate, sends `signal` after `delay` (unless it ended first); returns its exit status.
    int RunAndStop(std::chrono::microseconds delay, int signal, pid_t* ran = nullptr) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string content = root.string();
            execl(tool.c_str(), tool.c_str(), "generate", "--content", content.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (ran) *ran = pid;
        std::this_thread::sleep_for(delay);
        ::kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Every level reads back with complete pixel lists.
    void ExpectCompleteLevels() {
        std::ostringstream out, err;
        const PixelSyncResult result = SyncPixelLists(root.string(), /*check=*/true);
        for (const auto& e : result.errors) ADD_FAILURE() << e;
        for (const auto& d : result.differences) ADD_FAILURE() << d;
        EXPECT_GE(result.levels, 5);
    }
    std::string tool;
};

TEST_F(GenerateKillTest, AKillAtAnyMomentLeavesCompleteFilesAndTheNextRunClearsTemporaries) {
    // How long a whole run takes here, so that the stops fall inside it.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunAndStop(std::chrono::seconds(0), 0), 0);
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ExpectCompleteLevels();

    std::mt19937 random(11);
    std::uniform_int_distribution<long> moment(0, whole.count());
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const int signal = round % 2 ? SIGKILL : SIGTERM;
        pid_t pid = 0;
        RunAndStop(std::chrono::microseconds(moment(random)), signal, &pid);
        ExpectCompleteLevels();
        // A stopping signal lets the run take its temporary with it (a killed one's waits for the next
        // run to get far enough to clear it).
        if (signal == SIGTERM) {
            const std::string mine = std::string(AtomicFile::kTempMarker) + std::to_string(pid);
            for (const auto& left : Temporaries(root)) EXPECT_FALSE(left.ends_with(mine)) << left;
        }
    }
    ASSERT_EQ(RunAndStop(std::chrono::seconds(0), 0), 0);
    EXPECT_TRUE(Temporaries(root).empty());
    ExpectCompleteLevels();
}
