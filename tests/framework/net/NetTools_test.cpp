// The tools' command-line contract (netdump), run as programs from the build's bin folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Process.h"

namespace {

// Runs netdump, netprobe and gateway-sim as separate processes and checks their exit status and
// output text. The netdump tests write their input to a temporary folder and go through RunTool,
// which waits for the command to end. The netprobe test also needs a simulator running beside the
// probe, so it opens one with popen, reads the addresses from its output and closes the pipe once
// the probe is done. Tests are skipped when the programs they look for were not built.
std::string Bin(const char* name) { return salon::test::ToolPath(name); }

// Runs `command` in a shell, returns its standard output; `status` gets the exit status.
std::string RunTool(const std::string& command, int& status) {
    salon::test::ShellResult run = salon::test::RunShell(command);
    status = run.status;
    // A member of a local object is not moved implicitly on return, so the move saves a copy.
    return std::move(run.out);
}

class NetdumpTool : public ::testing::Test {
protected:
    void SetUp() override {
        netdump = Bin("netdump");
        if (netdump.empty() || !std::filesystem::exists(netdump)) GTEST_SKIP() << "netdump not built";
        // The process id keeps test runs that overlap out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("netdump_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp; `dir` is still empty then and there is nothing
        // to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string File(const std::string& name, const std::string& bytes) {
        auto path = (dir / name).string();
        // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of
        // the statement, so the file is complete before a tool opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string netdump;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(NetdumpTool, EncodeThenDecodeRoundTrips) {
    // The second line leaves out time, index and body, which must come back as 0, 0 and an empty
    // string.
    auto input = File("in.jsonl", "{\"main\":200,\"sub\":2,\"time\":5,\"index\":7,\"body\":\"0102ff\"}\n"
                                  "{\"main\":1,\"sub\":0}\n");
    int status = -1;
    RunTool(netdump + " --encode < " + input + " > " + (dir / "packets.bin").string(), status);
    ASSERT_EQ(status, 0);
    auto out = RunTool(netdump + " " + (dir / "packets.bin").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("{\"status\":\"ok\",\"kind\":1,"), std::string::npos) << out;
    // 19 is the 4-byte packet header, the 12-byte message header and 3 body bytes. The payload
    // starts with 200 as c800, since its fields are little-endian.
    EXPECT_NE(out.find("\"size\":19,\"payload\":\"c80002000500000007000000"), std::string::npos) << out;
    EXPECT_NE(out.find("\"main\":200,\"sub\":2,\"time\":5,\"index\":7,\"body\":\"0102ff\"}"), std::string::npos) << out;
    EXPECT_NE(out.find("\"main\":1,\"sub\":0,\"time\":0,\"index\":0,\"body\":\"\"}"), std::string::npos) << out;
}

TEST_F(NetdumpTool, BadCheckSkipsShortSizeAndTruncationFail) {
    // Each packet starts with kind, check and a little-endian 16-bit size that counts these four
    // bytes too, so size 5 means one payload byte. A bad check is reported and reading goes on
    // with status 0, while a size of 3, below the header itself, or missing bytes end with status
    // 1. The explicit string lengths matter because the literals contain zero bytes.
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* expected;
    } cases[] = {
        {"badcheck", std::string("\x01\x00\x05\x00\x42", 5) + std::string("\x00\x00\x05\x00\x42", 5), 0,
         "{\"status\":\"bad-check\",\"kind\":1,\"check\":0,\"size\":5}\n{\"status\":\"ok\",\"kind\":0,\"check\":0,\"size\":5,\"payload\":\"42\"}\n"},
        {"small", std::string("\x00\x00\x03\x00", 4), 1, "{\"status\":\"error\",\"size\":3}\n"},
        {"truncated", std::string("\x00\x00\x09\x00\x61\x62", 6), 1, "{\"status\":\"truncated\",\"need\":9,\"have\":6}\n"},
        {"header", std::string("\x00\x00", 2), 1, "{\"status\":\"truncated\",\"need\":4,\"have\":2}\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        auto out = RunTool(netdump + " < " + File(c.name, c.bytes), status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(NetdumpTool, MapPrintsTheSendTable) {
    int status = -1;
    auto out = RunTool(netdump + " --map", status);
    EXPECT_EQ(status, 0);
    // Must come first and stop the test, since back() on an empty string is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    // Starts at one because 256 entries have 255 spaces between them; the check for double spaces
    // keeps an empty entry from being counted.
    int count = 1;
    for (char ch : out) count += ch == ' ';
    EXPECT_EQ(count, 256);
    EXPECT_EQ(out.find("  "), std::string::npos);
}

TEST_F(NetdumpTool, EncodeRejectsBadLines) {
    int status = -1;
    // 70000 does not fit the 16-bit main id, whose limit is 65535.
    RunTool(netdump + " --encode < " + File("bad1", "{\"main\":70000,\"sub\":1}\n") + " 2>/dev/null", status);
    EXPECT_EQ(status, 1);
    // Three hex digits do not make whole bytes.
    RunTool(netdump + " --encode < " + File("bad2", "{\"main\":1,\"sub\":1,\"body\":\"abc\"}\n") + " 2>/dev/null", status);
    EXPECT_EQ(status, 1);
    RunTool(netdump + " --encode < " + File("bad3", "not json\n") + " 2>/dev/null", status);
    EXPECT_EQ(status, 1);
}

TEST(NetprobeTool, TalksToGatewaySimThroughTwoGateways) {
    std::string sim = Bin("gateway-sim"), probe = Bin("netprobe");
    if (sim.empty() || !std::filesystem::exists(sim) || !std::filesystem::exists(probe))
        GTEST_SKIP() << "tools not built";
    // Runs for 2.5 seconds, longer than the probe's 1.5, and then ends by itself, so the final
    // pclose does not wait forever.
    FILE* simOut = popen((sim + " --listen 127.0.0.1:0,127.0.0.1:0 --duration 2.5").c_str(), "r");
    ASSERT_TRUE(simOut);
    std::vector<std::string> addresses;
    char line[512];
    while (addresses.size() < 2 && fgets(line, sizeof(line), simOut)) {
        std::string text = line;
        auto at = text.find("\"address\":\"");
        if (at == std::string::npos) continue;
        // 11 is the length of the search text, which puts `at` on the first character of the
        // address; the next quote ends it.
        at += 11;
        addresses.push_back(text.substr(at, text.find('"', at) - at));
    }
    ASSERT_EQ(addresses.size(), 2u);
    int status = -1;
    // Two --send options repeated twice give four echoes. They are expected once each and in
    // order, with one index sequence from 0 to 3 across both gateways.
    auto out = RunTool(probe + " --gateway 1@" + addresses[0] + " --gateway 2@" + addresses[1] +
                           " --send-count 2 --heartbeat 1 --watch 200:2 --send 200:2:0a0b --send 200:2:0c --repeat 2"
                           " --duration 1.5",
                       status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "{\"event\":\"connect\",\"code\":0}\n"
              "{\"event\":\"message\",\"main\":200,\"sub\":2,\"index\":0,\"time\":0,\"body\":\"0a0b\"}\n"
              "{\"event\":\"message\",\"main\":200,\"sub\":2,\"index\":1,\"time\":0,\"body\":\"0c\"}\n"
              "{\"event\":\"message\",\"main\":200,\"sub\":2,\"index\":2,\"time\":0,\"body\":\"0a0b\"}\n"
              "{\"event\":\"message\",\"main\":200,\"sub\":2,\"index\":3,\"time\":0,\"body\":\"0c\"}\n");
    // Reads to the end of the output, so that the simulator can finish writing before the pipe is
    // closed.
    while (fgets(line, sizeof(line), simOut)) {
    }
    // pclose waits for the simulator and returns its exit status.
    EXPECT_EQ(pclose(simOut), 0);
}

TEST(NetprobeTool, RefusesBadOptions) {
    std::string probe = Bin("netprobe"), sim = Bin("gateway-sim");
    if (probe.empty() || !std::filesystem::exists(probe)) GTEST_SKIP() << "netprobe not built";
    int status = -1;
    // The body is not hex, so this must fail as a usage error with status 2, as must a call
    // without any options.
    RunTool(probe + " --connect 127.0.0.1:1 --send 1:2:xyz 2>/dev/null", status);
    EXPECT_EQ(status, 2);
    RunTool(probe + " 2>/dev/null", status);
    EXPECT_EQ(status, 2);
    RunTool(sim + " --listen 192.0.2.1:5000 --duration 1 2>/dev/null", status);
    EXPECT_EQ(status, 1);  // not loopback
}
