// The data folder rules and the file helpers.
#include "platform/files/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using platform::Paths;
namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    // Copies the old value before changing the variable, since getenv's pointer may not survive
    // setenv. A null value removes the variable, while "" sets it to empty. The name is kept as a
    // bare pointer and must outlive the object; the callers pass literals.
    EnvVar(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        // An empty optional means the variable did not exist, so it is removed again rather than
        // set to an empty string.
        if (m_Old) ::setenv(m_Name, m_Old->c_str(), 1);
        else ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

}  // namespace

TEST(Paths, DataDirFollowsTheEnvironment) {
    // The override is static state that would hide the environment, so it is cleared first.
    Paths::SetDataDir("");
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/salon/"},
        {"/xdg/data/", "/home/u", "/xdg/data/salon/"},
        {"relative/data", "/home/u", "/home/u/.local/share/salon/"},  // a relative XDG path is ignored
        {"", "/home/u", "/home/u/.local/share/salon/"},
        {nullptr, "/home/u/", "/home/u/.local/share/salon/"},
        {nullptr, nullptr, "./salon-data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        // Both variables are set or removed in every case, so the machine's own values never show
        // through; they come back at the end of each pass.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(c.expected, Paths::DataDir());
    }
}

TEST(Paths, OverrideWinsUntilCleared) {
    EnvVar xdg("XDG_DATA_HOME", "/xdg");
    Paths::SetDataDir("/tmp/mine");
    EXPECT_EQ("/tmp/mine/", Paths::DataDir());
    // Unlike a relative XDG path, a relative override is accepted as it stands, and its trailing
    // slash is not doubled.
    Paths::SetDataDir("rel/");
    EXPECT_EQ("rel/", Paths::DataDir());
    Paths::SetDataDir("");
    EXPECT_EQ("/xdg/salon/", Paths::DataDir());
}

TEST(Paths, Join) {
    // The seam gets exactly one slash however many the parts bring: "a//" and "/b" give "a/b". An
    // empty first part adds none, and an empty second part still leaves "a/".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a//", "/b", "a/b"}, {"/", "b", "/b"}, {"", "b", "b"}, {"a", "", "a/"},
    };
    for (auto [a, b, expected] : cases) {
        SCOPED_TRACE(std::string(a) + " + " + b);
        EXPECT_EQ(expected, Paths::Join(a, b));
    }
}

class PathsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; a folder left under the
        // same id is removed first.
        m_Dir = fs::path(testing::TempDir()) / ("paths_" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }
    fs::path m_Dir;
};

TEST_F(PathsFileTest, CreateDirectoriesMakesParents) {
    std::string deep = (m_Dir / "a" / "b" / "c").string();
    EXPECT_FALSE(Paths::Exists(deep));
    EXPECT_TRUE(Paths::CreateDirectories(deep));
    EXPECT_TRUE(Paths::IsDirectory(deep));
    EXPECT_TRUE(Paths::CreateDirectories(deep));  // already there
    std::string file = (m_Dir / "file").string();
    ASSERT_TRUE(Paths::WriteFileAtomic(file, "x"));
    std::string error;
    // A regular file stands where a parent folder is needed, so the call must fail and name that
    // file.
    EXPECT_FALSE(Paths::CreateDirectories(file + "/sub", &error));
    EXPECT_NE(std::string::npos, error.find(file)) << error;
    EXPECT_FALSE(Paths::IsDirectory(file));
}

TEST_F(PathsFileTest, AtomicWriteReplacesAndLeavesNoTemporary) {
    std::string path = (m_Dir / "data.json").string();
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a".
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(Paths::WriteFileAtomic(path, "first"));
    ASSERT_TRUE(Paths::WriteFileAtomic(path, binary));
    // The "?" fallback tells a failed read from an empty file, which matters for the empty write
    // below.
    EXPECT_EQ(binary, Paths::ReadFile(path).value_or("?"));
    ASSERT_TRUE(Paths::WriteFileAtomic(path, ""));
    EXPECT_EQ("", Paths::ReadFile(path).value_or("?"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Dir)) ++files;
    EXPECT_EQ(1u, files);
}

TEST_F(PathsFileTest, FailuresNameThePath) {
    std::string error;
    std::string missing = (m_Dir / "missing.txt").string();
    EXPECT_FALSE(Paths::ReadFile(missing, &error).has_value());
    EXPECT_NE(std::string::npos, error.find(missing)) << error;
    std::string noFolder = (m_Dir / "nofolder" / "x.txt").string();
    // The write does not create the missing parent; "nofolder" would otherwise raise the entry
    // count at the end to 2.
    EXPECT_FALSE(Paths::WriteFileAtomic(noFolder, "x", &error));
    EXPECT_NE(std::string::npos, error.find(noFolder)) << error;
    // A folder in the way of the target: the old folder stays and the temporary is gone.
    fs::create_directories(m_Dir / "taken");
    EXPECT_FALSE(Paths::WriteFileAtomic((m_Dir / "taken").string(), "x", &error));
    EXPECT_TRUE(fs::is_directory(m_Dir / "taken"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Dir)) ++files;
    EXPECT_EQ(1u, files);
}
