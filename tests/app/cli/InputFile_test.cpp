// Input files named on the command line: every failure is a value with the path in it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/cli/InputFile.h"

namespace fs = std::filesystem;
using salon::cli::InputFile;

TEST(InputFile, UnreadablePathsGiveOneLineNamingThem) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("salon_input_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path locked = dir / "locked";
    // The temporary stream closes at the end of this statement, so the file is written before its
    // permissions are taken away.
    std::ofstream(locked) << "x";
    fs::permissions(locked, fs::perms::none);
    struct Case {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir, "Is a directory"},
        {dir / "missing", "No such file"},
        {locked, ::geteuid() == 0 ? "" : "Permission denied"},  // root reads anything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        InputFile file;
        std::string error;
        bool opened = file.Open(c.path.string(), error);
        // Opening may succeed only where the table gives an empty reason, which is the locked file
        // when run as root. Success on the folder or the missing file fails the comparison below.
        if (opened) {
            EXPECT_EQ(std::string(c.reason), "");
            continue;
        }
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    fs::permissions(locked, fs::perms::owner_all);
    fs::remove_all(dir);
}

TEST(InputFile, ReadsToTheEnd) {
    const fs::path path = fs::temp_directory_path() / ("salon_input_read_" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << "abcdef";
    InputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    // Four bytes for a text of six, so one read cannot be enough and the loop has to join the
    // pieces.
    char buffer[4];
    std::string got;
    while (std::size_t n = file.Read(buffer, sizeof buffer)) got.append(buffer, n);
    EXPECT_EQ(got, "abcdef");
    // A read of zero bytes ends the loop; this tells a real end of file from a read that went
    // wrong.
    EXPECT_FALSE(file.Failed());
    fs::remove(path);
}
