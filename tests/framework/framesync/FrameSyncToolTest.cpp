// The framesync tool's contract, run as a process on loopback: options, JSON lines and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/Process.h"

namespace {

// A child process whose standard output is read line by line, with a time limit.
class Tool {
public:
    // Standard error goes to `errFile` when given, else nowhere.
    explicit Tool(std::vector<std::string> args, const std::string& errFile = "") {
        int out[2];
        if (pipe(out) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            // From here to execv is the child: its standard output becomes the write end of the
            // pipe.
            dup2(out[1], 1);
            int err = open(errFile.empty() ? "/dev/null" : errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            close(out[0]);
            // argv points into `path` and `args`, which stay alive until execv replaces the
            // process. execv needs the closing null pointer.
            std::vector<char*> argv;
            std::string path = salon::test::ToolPath("framesync");
            argv.push_back(path.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream flushing
            // inherited from the test process, and 127 then shows up as the status from Wait.
            _exit(127);
        }
        // The parent must drop its write end, or read would never report the end of the output and
        // Line would wait out its whole limit.
        close(out[1]);
        m_Out = out[0];
    }
    ~Tool() {
        // A child already waited for is not signalled again, since its process id may belong to
        // another process by then.
        if (m_Pid > 0 && !m_Reaped) {
            kill(m_Pid, SIGTERM);
            Wait();
        }
        if (m_Out >= 0) close(m_Out);
    }
    // The next line, or "" when the output ends or `limit` passes.
    std::string Line(std::chrono::milliseconds limit = std::chrono::seconds(8)) {
        // The deadline is fixed once, so a line arriving in several pieces still has to be
        // complete within one `limit`.
        auto until = std::chrono::steady_clock::now() + limit;
        while (true) {
            auto nl = m_Buffer.find('\n');
            // One read may bring several lines. The rest stays in the buffer and is handed out by
            // later calls before the pipe is read again.
            if (nl != std::string::npos) {
                std::string line = m_Buffer.substr(0, nl);
                m_Buffer.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return "";
            pollfd p{m_Out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) return "";
            char chunk[4096];
            ssize_t n = read(m_Out, chunk, sizeof chunk);
            // At the end of the output, text without a closing newline stays in the buffer and is
            // not returned.
            if (n <= 0) return "";
            m_Buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Gives null when no line came and a discarded value when the line is not JSON; the `false`
    // turns off parse exceptions.
    nlohmann::json Json() {
        auto line = Line();
        return line.empty() ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    }
    // The next line of the given event, skipping others (an empty object when none comes).
    nlohmann::json Next(const std::string& event) {
        // Bounds the number of lines skipped. When nothing fits, the result answers true to
        // empty(), which ends the reading loops of the callers.
        for (int i = 0; i < 1000; ++i) {
            auto j = Json();
            if (j.is_null() || j.is_discarded()) return {};
            if (j["event"] == event) return j;
        }
        return {};
    }
    int Wait() {
        int status = 0;
        if (waitpid(m_Pid, &status, 0) == m_Pid) m_Reaped = true;
        // A process killed by a signal gives -1. Expecting 0 after Stop() therefore shows that the
        // tool handled SIGTERM and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Only sends the signal; Wait collects the status.
    void Stop() { kill(m_Pid, SIGTERM); }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    bool m_Reaped = false;
    std::string m_Buffer;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ErrFile(const std::string& name) {
    // The process id in the name keeps test processes running side by side from writing to the
    // same file.
    return (std::filesystem::temp_directory_path() / ("framesync_tool_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(FrameSyncToolTest, DedicatedHostClientsAndDiscovery) {
    // Port 0 lets the system pick a free port, which the "listening" line reports. The broadcast
    // port differs from test to test, so hosts of tests running together are not mistaken for each
    // other.
    Tool host({"host", "--listen", "127.0.0.1:0", "--dedicated", "--broadcast", "127.255.255.255:47981", "--text", "tool room",
               "--duration", "20"});
    auto listening = host.Json();
    ASSERT_EQ(listening["event"], "listening");
    int port = listening["port"];
    ASSERT_GT(port, 0);

    Tool discover({"discover", "--broadcast", "127.255.255.255:47981", "--duration", "5"});
    auto heard = discover.Json();
    EXPECT_EQ(heard, (nlohmann::json{{"event", "host"}, {"address", "127.0.0.1"}, {"port", port}, {"text", "tool room"}}))
        << "the port to connect to, beside the address";

    // The first client opens the game and so starts the match alone; the second joins a running
    // match, gets no chair, says so and fails (it only watched).
    std::string where = "127.0.0.1:" + std::to_string(port);
    Tool a({"client", "--connect", where, "--frames", "3", "--input", "2:5", "--duration", "10"});
    EXPECT_EQ(host.Json(), (nlohmann::json{{"event", "connect"}, {"id", 1}}));
    EXPECT_EQ(a.Json(), (nlohmann::json{{"event", "chair"}, {"chair", 0}}));
    // Waiting for a's first frame makes sure the match is running before b is started.
    auto first = a.Json();
    ASSERT_EQ(first["event"], "frame");
    const std::string bErr = ErrFile("b");
    Tool b({"client", "--connect", where, "--frames", "3", "--input", "9:1", "--duration", "10"}, bErr);
    EXPECT_EQ(host.Json(), (nlohmann::json{{"event", "connect"}, {"id", 2}}));

    // The elements of a braced list are evaluated left to right, so the lines land in the order
    // they were read.
    std::vector<nlohmann::json> framesA{first, a.Json(), a.Json()};
    std::vector<nlohmann::json> framesB{b.Json(), b.Json(), b.Json()};
    for (auto* frames : {&framesA, &framesB}) {
        for (std::size_t i = 0; i < frames->size(); ++i) {
            const auto& f = (*frames)[i];
            SCOPED_TRACE(f.dump());
            ASSERT_EQ(f["event"], "frame");
            // Each message carries four frames, and each frame holds one input pair for each of
            // the two chairs.
            ASSERT_EQ(f["frames"].size(), 4u);
            for (const auto& frame : f["frames"]) ASSERT_EQ(frame.size(), 2u);
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(framesA[i]["cur"], i) << "every frame from the first, in order";
    // Chair 0 holds a's "2:5" as the pair {2, 5}; chair 1 is empty and stays {0, 0}.
    EXPECT_EQ(framesA[2]["frames"][0], (nlohmann::json{{2, 5}, {0, 0}}));
    EXPECT_EQ(framesB[2]["frames"][0], (nlohmann::json{{2, 5}, {0, 0}})) << "the late joiner's input is ignored";
    // Where b comes in depends on timing, so only the step from one frame to the next is checked,
    // not the number it starts at.
    EXPECT_EQ(framesB[1]["cur"].get<int>(), framesB[0]["cur"].get<int>() + 1);
    EXPECT_EQ(a.Line(std::chrono::milliseconds(3000)), "") << "nothing after the last frame";
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Line(std::chrono::milliseconds(3000)), "");
    EXPECT_EQ(b.Wait(), 1) << "no chair is a failure";
    const std::string message = ReadFile(bErr);
    EXPECT_NE(message.find("no chair at " + where), std::string::npos) << message;
    // One newline means the whole complaint is a single line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    std::filesystem::remove(bErr);
    EXPECT_EQ(host.Json()["event"], "disconnect");
    EXPECT_EQ(host.Json()["event"], "disconnect");
    host.Stop();
    EXPECT_EQ(host.Wait(), 0) << "SIGTERM ends the host cleanly";
}

// The README's example: a dedicated host told to wait for two players, two clients started together.
// Both get a chair, and both inputs are in the frames; a third client gets no chair.
TEST(FrameSyncToolTest, HostWaitingForTwoPlayersSeatsBothClients) {
    Tool host({"host", "--listen", "127.0.0.1:0", "--dedicated", "--players", "2", "--broadcast", "127.255.255.255:47983",
               "--duration", "30"});
    auto listening = host.Json();
    ASSERT_EQ(listening["event"], "listening");
    std::string where = "127.0.0.1:" + std::to_string(listening["port"].get<int>());
    Tool a({"client", "--connect", where, "--frames", "60", "--input", "1:0", "--duration", "25"});
    Tool b({"client", "--connect", where, "--frames", "60", "--input", "2:0", "--duration", "25"});
    std::set<int> chairs;
    // The clients start together, so either may get chair 0; the set checks that both chairs are
    // given out without fixing who has which.
    for (Tool* client : {&a, &b}) chairs.insert(client->Next("chair")["chair"].get<int>());
    EXPECT_EQ(chairs, (std::set<int>{0, 1}));
    // Each answers every frame with its input; the last frames hold both.
    for (Tool* client : {&a, &b}) {
        nlohmann::json last;
        // Reads until the client's output ends and keeps the last frame seen.
        for (auto j = client->Next("frame"); !j.empty(); j = client->Next("frame")) last = j;
        ASSERT_FALSE(last.empty());
        // Sixty frames counted from 0 end at 59.
        EXPECT_EQ(last["cur"], 59) << "the match started with both: frames counted from then";
        const auto& newest = last["frames"][0];
        // The first entry of each chair's pair is the key part of "1:0" or "2:0". Which chair
        // holds which is open, so this is compared as a set as well.
        std::set<int> keys{newest[0][0].get<int>(), newest[1][0].get<int>()};
        EXPECT_EQ(keys, (std::set<int>{1, 2})) << last.dump();
    }
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    host.Stop();
    EXPECT_EQ(host.Wait(), 0);
}

TEST(FrameSyncToolTest, HostWithItsOwnPlayerReportsChairZeroConnecting) {
    // Without --dedicated the host brings its own player, which connects with id 0; remote clients
    // in the first test are numbered from 1.
    Tool host({"host", "--listen", "127.0.0.1:0", "--broadcast", "127.255.255.255:47982", "--duration", "0.5"});
    auto listening = host.Json();
    EXPECT_EQ(listening["event"], "listening");
    EXPECT_EQ(host.Json(), (nlohmann::json{{"event", "connect"}, {"id", 0}}));
    EXPECT_EQ(host.Wait(), 0) << "ends by itself after --duration";
}

TEST(FrameSyncToolTest, BadOptionsAndNoHost) {
    struct Case {
        std::vector<std::string> args;
        // 2 is for a command line the tool refuses, such as a port above 65535, an input value of
        // 256 or an unknown command. 1 is for a valid command that fails when run, here a client
        // that finds no host.
        int status;
    } cases[] = {
        {{"client"}, 2},
        {{"client", "--connect", "127.0.0.1:99999"}, 2},
        {{"client", "--connect", "127.0.0.1", "--input", "256:0"}, 2},
        {{"host", "--broadcast", "127.255.255.255"}, 2},
        {{"host", "--listen", "127.0.0.1:70000"}, 2},
        {{"discover", "--broadcast", "nowhere"}, 2},
        {{"fly"}, 2},
        {{"client", "--connect", "127.0.0.1:1", "--duration", "2"}, 1},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Tool tool(c.args);
        // No case prints anything to standard output. The limit of 3 s leaves room for the last
        // one, which runs for up to 2 s.
        EXPECT_EQ(tool.Line(std::chrono::milliseconds(3000)), "");
        EXPECT_EQ(tool.Wait(), c.status);
    }
}

}  // namespace
