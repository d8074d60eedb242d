// `salon-content generate` writes the same bytes every run, and the shipped models and treatment
// textures are what it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "app/salon-content/ContentGenerator.h"

namespace fs = std::filesystem;

namespace {

// Loads every regular file below root into memory, keyed by its path relative to root with forward
// slashes, so trees in different folders can be compared key by key. Binary mode keeps the bytes
// as they are on disk.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files[fs::relative(entry.path(), root).generic_string()] = s.str();
    }
    return files;
}

// A variable that is set but empty counts as unset and falls back to the path compiled in.
std::string ShippedContent() {
    const char* dir = std::getenv("SALON_TEST_CONTENT");
    return dir && *dir ? dir : SALON_SOURCE_CONTENT;
}

}  // namespace

TEST(ContentGeneratorTest, GenerateWritesTheSameBytesEveryRun) {
    // The process id keeps test processes running side by side out of each other's folders.
    const fs::path base = fs::temp_directory_path() / ("salon-generate-" + std::to_string(::getpid()));
    std::map<std::string, std::string> runs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path root = base / std::to_string(i);
        fs::create_directories(root);
        std::ostringstream out, err;
        ASSERT_EQ(RunGenerateCommand(root.string(), out, err), 0) << err.str();
        runs[i] = Files(root);
    }
    fs::remove_all(base);
    ASSERT_FALSE(runs[0].empty());
    // The loop below walks the first run only. Equal sizes are what rule out a file that only the
    // second run wrote.
    EXPECT_EQ(runs[0].size(), runs[1].size());
    for (const auto& [path, bytes] : runs[0]) EXPECT_TRUE(runs[1].count(path) && runs[1].at(path) == bytes) << path;

    // The model and treatment files in the content folder are the generator's (run it after a change).
    const auto shipped = Files(ShippedContent());
    int compared = 0;
    for (const auto& [path, bytes] : runs[0]) {
        // rfind with position 0 can match only at the start, so this is a prefix test. Generated
        // files outside these folders are left out of the comparison.
        const bool mine = path.rfind("Role/", 0) == 0 || path.rfind("Room/", 0) == 0 || path.rfind("Texture/Mask/", 0) == 0 ||
                          path.rfind("Texture/Blood/", 0) == 0 || path.rfind("Texture/Hint/", 0) == 0 || path.rfind("Texture/Cloth/", 0) == 0;
        if (!mine) continue;
        ++compared;
        EXPECT_TRUE(shipped.count(path) && shipped.at(path) == bytes) << path << " differs from what salon-content generate writes";
    }
    // Without a lower bound, prefixes that match nothing would let the loop pass with nothing
    // compared.
    EXPECT_GE(compared, 19);
}
