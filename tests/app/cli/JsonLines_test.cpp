// The tools' JSON-lines writer: escaped, whole lines, held lines written after the first one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/JsonLines.h"

using salon::cli::JsonLines;

namespace {

// What was written to a scratch file.
class JsonLinesTest : public ::testing::Test {
protected:
    // Each test gets a scratch file of its own, which the system deletes when it is closed.
    void SetUp() override { file = std::tmpfile(); }
    void TearDown() override { std::fclose(file); }
    // Returns everything written so far. It reads until end of file, and C lets a stream turn from
    // reading to writing at that point, so a test can go on writing after looking.
    std::string Written() {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        return text;
    }
    std::FILE* file = nullptr;
};

}  // namespace

TEST_F(JsonLinesTest, TextsAreEscapedAndInvalidUtf8Replaced) {
    JsonLines out(file);
    out.Write({{"event", "host"}, {"text", "a \"room\"\n\\ \x01"}, {"port", 7777}});
    out.Write({{"text", std::string("bad \xff byte")}});
    EXPECT_EQ(Written(),
              "{\"event\":\"host\",\"text\":\"a \\\"room\\\"\\n\\\\ \\u0001\",\"port\":7777}\n"
              "{\"text\":\"bad \xEF\xBF\xBD byte\"}\n");
}

TEST_F(JsonLinesTest, HeldLinesFollowTheFirstLineInOrder) {
    JsonLines out(file);
    out.Hold();
    out.Write({{"event", "connect"}, {"id", 0}});
    out.Write({{"event", "connect"}, {"id", 1}});
    // While held, lines must not reach the file at all.
    EXPECT_EQ(Written(), "");
    const nlohmann::ordered_json first{{"event", "listening"}};
    // The line passed here goes out ahead of the held ones, although it was made last; after that,
    // writes go straight to the file again.
    out.Release(&first);
    out.Write({{"event", "disconnect"}, {"id", 1}});
    EXPECT_EQ(Written(),
              "{\"event\":\"listening\"}\n{\"event\":\"connect\",\"id\":0}\n{\"event\":\"connect\",\"id\":1}\n"
              "{\"event\":\"disconnect\",\"id\":1}\n");
}

TEST_F(JsonLinesTest, LinesFromManyThreadsStayWhole) {
    JsonLines out(file);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&out, t] {
            // Four threads write 200 lines each, which gives the 800 counted below.
            for (int i = 0; i < 200; ++i) out.Write({{"thread", t}, {"i", i}, {"pad", std::string(100, 'x')}});
        });
    for (auto& w : writers) w.join();
    const std::string text = Written();
    size_t lines = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // Text without a closing newline must end the test here: end + 1 would otherwise wrap
        // round to 0 and the loop would start over without end.
        ASSERT_NE(end, std::string::npos);
        // With exceptions off, the parser returns a discarded value for broken text, as two mixed
        // lines would be.
        EXPECT_FALSE(nlohmann::json::parse(text.substr(start, end - start), nullptr, false).is_discarded());
        start = end + 1;
        ++lines;
    }
    EXPECT_EQ(lines, 800u);
}
