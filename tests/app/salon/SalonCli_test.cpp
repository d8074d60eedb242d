// The salon executable's contract: exit codes, the headless run, the data commands, traces.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string out;  // standard output and standard error together
};

Result Salon(const std::string& args) {
    Result r;
    const std::string command = std::string(SALON_BIN) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class SalonCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("salon-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        content = SALON_SOURCE_DIR "/content";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Common() const { return "--data-dir " + dir.string() + " --content " + content; }
    fs::path dir;
    std::string content;
};

TEST_F(SalonCliTest, UsageErrorsExitTwoNamingTheOption) {
    struct Case {
        const char* args;
        const char* named;
    } cases[] = {
        {"--headless --frames abc", "--frames"},
        {"--headless --bogus", "--bogus"},
        {"--headless --trace nope", "--trace"},
        {"--headless --log-channels 0xZZ", "--log-channels"},
        {"--headless --seed -3", "--seed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Salon(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
    }
    EXPECT_EQ(Salon("").code, 2);  // no window in this build
}

TEST_F(SalonCliTest, FailuresExitOne) {
    Result r = Salon("--headless --frames 1 --data-dir " + dir.string() + " --content /nonexistent/salon-content");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("/nonexistent/salon-content"), std::string::npos) << r.out;
}

TEST_F(SalonCliTest, AFirstHeadlessRunLoadsALevelAndTheDataListShowsIt) {
    Result run = Salon("--headless --frames 30 --trace events " + Common());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("{\"frame\":1,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"event\":\"CreateHall\"}"), std::string::npos) << run.out;

    Result list = Salon("data list --data-dir " + dir.string());
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("AllGameCount\tint\t1\n"), std::string::npos) << list.out;

    EXPECT_EQ(Salon("--headless --frames 5 " + Common()).code, 0);
    EXPECT_NE(Salon("data list --data-dir " + dir.string()).out.find("AllGameCount\tint\t2\n"), std::string::npos);

    Result refused = Salon("data reset --data-dir " + dir.string() + " < /dev/null");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(Salon("data list --data-dir " + dir.string()).out.find("AllGameCount"), std::string::npos);
    EXPECT_EQ(Salon("data reset --yes --data-dir " + dir.string()).code, 0);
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
    const auto before = fs::file_size(store);
    Result run = Salon("--headless --frames 5 " + Common());
    EXPECT_EQ(run.code, 0) << run.out;  // the game runs on defaults
    EXPECT_NE(run.out.find("store.db"), std::string::npos) << run.out;
    EXPECT_EQ(Salon("data list --data-dir " + dir.string()).code, 1);
    EXPECT_EQ(fs::file_size(store), before);
}

TEST_F(SalonCliTest, HelpListsEveryOption) {
    Result r = Salon("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--headless", "--frames", "--data-dir", "--content", "--seed", "--log-channels",
                               "--trace", "list", "reset", "--yes"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
