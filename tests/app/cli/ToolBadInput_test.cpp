// Every tool against bad input, run as processes: one line on standard error naming what was wrong,
// exit 2 for a bad option or value, exit 1 for an input that cannot be read or a connection that fails;
// and the conventions they share: --version, --help, "--opt=value", localhost.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

// An empty path means that the tool was not built, and the tests then skip it.
std::string Bin(const std::string& name) { return salon::test::ToolPath(name); }

// What a run left behind. The status starts at -1, which none of the tests expects, until a run
// fills it in.
struct Outcome {
    int status = -1;
    std::string err;  // or standard output, with Stream::Out
};

// Chooses the stream that RunTool keeps; the other one is thrown away.
enum class Stream { Err, Out };

// Runs `tool args` with no input, keeping one of its streams; the tools end by themselves (bounded
// durations), and `timeout` stops one that would not.
Outcome RunTool(const std::string& tool, const std::string& args, Stream keep = Stream::Err) {
    // The order of the redirections matters: standard error is first pointed at the captured
    // output, and only then is standard output discarded. The other way round both would be lost.
    // The arguments go to the shell unquoted, so it splits them at spaces. A run stopped by
    // `timeout` ends with status 124, which no case expects.
    const std::string command = "timeout 30 " + Bin(tool) + " " + args +
                                (keep == Stream::Err ? " 2>&1 >/dev/null </dev/null" : " 2>/dev/null </dev/null");
    salon::test::ShellResult run = salon::test::RunShell(command);
    // The shell's output is whichever stream was kept, so for Stream::Out the member `err` holds
    // standard output.
    return Outcome{run.status, std::move(run.out)};
}

// A loopback port nothing listens on (bound, then released).
int ClosedPort() {
    // The port in the zeroed address is 0, which lets the system pick a free one.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Reads back the port that the system picked; it is in network byte order, hence the ntohs on
    // return.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// One run of a tool and what it must end with.
struct Case {
    std::string tool, args;
    int status;
    std::string fragment;  // part of the one line on standard error
};

// Runs one case and checks its status, its message and that the message is a single line. Failed
// assertions and skips return only from this function, so the caller's loop goes on with the next
// case.
void Check(const Case& c) {
    SCOPED_TRACE(c.tool + " " + c.args);
    if (Bin(c.tool).empty()) GTEST_SKIP() << c.tool << " not built";
    Outcome o = RunTool(c.tool, c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.fragment), std::string::npos) << o.err;
    // An empty text has to be ruled out first, because it would pass the next check: the search
    // finds nothing and gives npos, and size() - 1 wraps round to the same value.
    ASSERT_FALSE(o.err.empty());
    // The first newline must also be the last character, which means exactly one line, properly
    // ended.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
}

}  // namespace

// The kinds of mistake, on every tool: an unknown option, a missing value, a long option with one
// dash, and a value given with "=" that is wrong.
TEST(ToolBadInput, MistakesOfEveryKindAreOneLineAndExitTwo) {
    const Case cases[] = {
        {"salon", "--bogus", 2, "salon: unknown option --bogus"},
        {"salon", "--headless --frames", 2, "salon: --frames needs a value"},
        {"salon", "-headless", 2, "salon: -headless: long options start with two dashes (--headless)"},
        {"salon", "--headless --frames=nan", 2, "salon: --frames: \"nan\""},
        {"salon", "--headless --trace events --trace nope", 2, "salon: --trace: unknown kind \"nope\""},
        {"salon", "data", 2, "salon: a command is required: list or reset"},
        {"salon-content", "--bogus", 2, "salon-content: unknown option --bogus"},
        {"salon-content", "pixels --content", 2, "salon-content: --content needs a value"},
        {"salon-content", "-pixels", 2, "salon-content: unknown option -pixels"},
        {"salon-content", "preview --out x.png --width=nan", 2, "salon-content: --width: \"nan\""},
        {"salon-content", "preview --out x.png --width 100000", 2, "--width: \"100000\" is not a whole number from 16"},
        {"salon-content", "preview --out x.png --mask Skin", 2, "--mask: \"Skin\" is not PART=PATH"},
        {"salon-content", "", 2, "salon-content: a command is required: pixels, generate or preview"},
        {"netdump", "--bogus", 2, "netdump: unknown option --bogus"},
        {"netdump", "-map", 2, "netdump: -map: long options start with two dashes (--map)"},
        {"netdump", "--map --encode", 2, "netdump: --map excludes --encode"},
        {"netdump", "--map FILE", 2, "netdump: --map takes no FILE"},
        {"gateway-sim", "--bogus", 2, "gateway-sim: unknown option --bogus"},
        {"gateway-sim", "--listen", 2, "gateway-sim: --listen needs a value"},
        {"gateway-sim", "--duration 1", 2, "gateway-sim: --listen is required"},
        {"gateway-sim", "--listen 127.0.0.1:0 --reason 3", 2, "gateway-sim: --reason requires --close-after"},
        {"gateway-sim", "--listen=127.0.0.1:0 --duration=nan", 2, "gateway-sim: --duration: \"nan\""},
        {"netprobe", "--bogus", 2, "netprobe: unknown option --bogus"},
        {"netprobe", "--connect", 2, "netprobe: --connect needs a value"},
        {"netprobe", "", 2, "netprobe: give --connect HOST:PORT or --gateway ID@HOST:PORT"},
        {"netprobe", "--connect 127.0.0.1:9 --gateway 1@127.0.0.1:9", 2, "--gateway excludes --connect"},
        {"netprobe", "--connect=127.0.0.1:9 --heartbeat=inf", 2, "netprobe: --heartbeat: \"inf\""},
        {"framesync", "", 2, "framesync: a command is required: host, client or discover"},
        {"framesync", "fly", 2, "framesync: unexpected argument fly"},
        {"framesync", "host --bogus", 2, "framesync: unknown option --bogus"},
        {"framesync", "client", 2, "framesync: --connect is required"},
        {"framesync", "client --connect", 2, "framesync: --connect needs a value"},
        {"framesync", "host -dedicated", 2, "framesync: -dedicated: long options start with two dashes (--dedicated)"},
        {"framesync", "host --players=3", 2, "framesync: --players: \"3\""},
    };
    // Each case runs as a process of its own, so nothing carries over from one mistake to the
    // next.
    for (const Case& c : cases) Check(c);
}

// Wrong forms, values out of range, and amounts that are too large must all be caught while the
// command line is read. A negative value such as -5 after --delay-ms must be taken as that
// option's value and quoted in the message, not mistaken for another option.
TEST(ToolBadInput, NumbersThatAreNotNumbersAreUsageErrors) {
    // Supplies the required address, so that the number under test is the only thing wrong and the
    // message has to be about it.
    const std::string sim = "--listen 127.0.0.1:0 ";
    // The address is well formed but need not answer. Status 2, not 1, shows that the tool gave up
    // on the number before any connection failed.
    const std::string probe = "--connect 127.0.0.1:9 ";
    // In the row that expects "MiB" the complaint is about the amount of data: a 16000-character
    // --send together with a million repeats.
    const Case cases[] = {
        {"gateway-sim", sim + "--drop-every 1e20", 2, "--drop-every: \"1e20\""},
        {"gateway-sim", sim + "--drop-every nan", 2, "--drop-every"},
        {"gateway-sim", sim + "--delay-ms -5", 2, "--delay-ms: \"-5\""},
        {"gateway-sim", sim + "--duration inf", 2, "--duration: \"inf\""},
        {"gateway-sim", sim + "--duration -1", 2, "--duration"},
        {"gateway-sim", sim + "--close-after nan", 2, "--close-after"},
        {"gateway-sim", sim + "--close-after 1 --reason 256", 2, "--reason: \"256\""},
        {"gateway-sim", sim + "--refuse-bind 1.5", 2, "--refuse-bind"},
        {"netprobe", probe + "--duration nan", 2, "--duration: \"nan\""},
        {"netprobe", probe + "--heartbeat -1", 2, "--heartbeat"},
        {"netprobe", probe + "--heartbeat inf", 2, "--heartbeat"},
        {"netprobe", probe + "--repeat 1e9", 2, "--repeat"},
        {"netprobe", "--gateway 1@127.0.0.1:9 --send-count 99999999999999999999", 2, "--send-count"},
        {"netprobe", probe + "--watch 200:70000", 2, "--watch sub id"},
        {"netprobe", probe + "--send 1:2:ab --repeat 1000000 --send 1:2:" + std::string(16000, 'a'), 2, "MiB"},
        {"framesync", "host --duration inf", 2, "--duration: \"inf\""},
        {"framesync", "host --players 3", 2, "--players"},
        {"framesync", "client --connect 127.0.0.1 --frames 0", 2, "--frames"},
        {"framesync", "client --connect 127.0.0.1 --frames 1e3", 2, "--frames"},
        {"framesync", "client --connect 127.0.0.1 --duration nan", 2, "--duration"},
        {"framesync", "client --connect 127.0.0.1 --input 256:0", 2, "--input"},
        {"framesync", "discover --duration -3", 2, "--duration"},
        {"salon", "--headless --frames 1e3", 2, "--frames"},
        {"salon", "--headless --seed -1", 2, "--seed"},
        {"salon-content", "preview --out x.png --time nan", 2, "--time: \"nan\""},
        {"salon-content", "preview --out x.png --yaw 1e9", 2, "--yaw"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ToolBadInput, BadAddressesAreUsageErrors) {
    const Case cases[] = {
        {"netprobe", "--connect 127.0.0.1", 2, "--connect: \"127.0.0.1\" has no port"},
        {"netprobe", "--connect 127.0.0.1:", 2, "--connect"},
        {"netprobe", "--connect 127.0.0.1:99999", 2, "--connect"},
        {"netprobe", "--connect 127.0.0.1:0", 2, "port 0"},
        {"netprobe", "--connect no_such_host:80", 2, "a numeric address or localhost"},
        {"netprobe", "--connect 300.1.1.1:80", 2, "a numeric address or localhost"},
        {"netprobe", "--gateway 1@127.0.0.1", 2, "--gateway"},
        {"netprobe", "--gateway 70000@127.0.0.1:5", 2, "--gateway id"},
        {"framesync", "client --connect 127.0.0.1:99999", 2, "--connect"},
        {"framesync", "host --listen 127.0.0.1:70000", 2, "--listen"},
        {"framesync", "host --broadcast 127.255.255.255", 2, "--broadcast"},
        {"framesync", "discover --broadcast nowhere", 2, "--broadcast"},
        {"gateway-sim", "--listen 127.0.0.1:99999", 2, "--listen: \"127.0.0.1:99999\""},
        {"gateway-sim", "--listen somewhere:5", 2, "--listen"},
        {"netdump", "a b", 2, "unexpected argument b"},
    };
    for (const Case& c : cases) Check(c);
}

// --version prints "TOOL VERSION" (the project's version) on standard output, --help the usage;
// both exit 0.
TEST(ToolBadInput, EveryToolHasVersionAndHelp) {
    // Unlike in Check, a skip inside this loop leaves the whole test, so the tools after one that
    // is not built are not tried.
    for (const char* tool : {"salon", "salon-content", "netdump", "gateway-sim", "netprobe", "framesync"}) {
        SCOPED_TRACE(tool);
        if (Bin(tool).empty()) GTEST_SKIP() << tool << " not built";
        Outcome version = RunTool(tool, "--version", Stream::Out);
        EXPECT_EQ(version.status, 0);
        // The whole output is compared, newline included, so nothing may be printed beside the
        // name and version. Standard output was kept, hence its place in `err`.
        EXPECT_EQ(version.err, std::string(tool) + " " + SALON_VERSION + "\n");
        Outcome help = RunTool(tool, "--help", Stream::Out);
        EXPECT_EQ(help.status, 0);
        // The help text must at least mention --version and explain the exit status.
        EXPECT_NE(help.err.find("--version"), std::string::npos) << help.err;
        EXPECT_NE(help.err.find("Exit status"), std::string::npos) << help.err;
    }
}

// "--opt=value" works like "--opt value", and localhost stands for 127.0.0.1: these runs get past
// their command lines and do their work.
TEST(ToolBadInput, ValuesAfterEqualsAndLocalhostAreAccepted) {
    // A data folder for this process alone, so the salon run does not touch a user's own data.
    const fs::path data = fs::temp_directory_path() / ("tool-equals-" + std::to_string(getpid()));
    const std::string content = std::string(SALON_SOURCE_DIR) + "/content";
    // Gives the netprobe row an address where the connection must fail, which proves that the tool
    // got past its command line.
    const std::string closed = std::to_string(ClosedPort());
    struct Accepted {
        std::string tool, args;
        int status;
        std::string fragment;  // of standard error, for the runs that fail on purpose
    } cases[] = {
        {"gateway-sim", "--listen=localhost:0 --duration=0.05", 0, ""},
        {"framesync", "discover --broadcast=127.255.255.255:47991 --duration=0.05", 0, ""},
        {"framesync", "host --listen=localhost:0 --broadcast=127.255.255.255:47992 --dedicated --duration=0.05", 0, ""},
        {"salon", "--headless --frames=2 --content=" + content + " --data-dir=" + data.string(), 0, ""},
        {"salon-content", "pixels --check --content=" + content, 0, ""},
        {"netprobe", "--connect=localhost:" + closed + " --duration=5", 1, "cannot connect to 127.0.0.1:" + closed},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.tool + " " + c.args);
        if (Bin(c.tool).empty()) GTEST_SKIP() << c.tool << " not built";
        Outcome o = RunTool(c.tool, c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        // An empty fragment stands for a run that must print nothing to standard error. Searching
        // for it would not do, as an empty text is found in any message.
        if (c.fragment.empty()) EXPECT_EQ(o.err, "");
        else EXPECT_NE(o.err.find(c.fragment), std::string::npos) << o.err;
    }
    fs::remove_all(data);
}

// These command lines are well formed and only their input is bad, so the status is 1 and not the
// 2 of a usage error. The temporary folder serves as a path that exists but is no file.
TEST(ToolBadInput, UnreadablePathsExitOne) {
    const fs::path dir = fs::temp_directory_path();
    const Case cases[] = {
        {"netdump", dir.string(), 1, "cannot read " + dir.string() + ": Is a directory"},
        {"netdump", "/no/such/file", 1, "cannot read /no/such/file"},
        {"salon-content", "pixels --check --content /no/such/folder", 1, "/no/such/folder"},
    };
    for (const Case& c : cases) Check(c);
}

// Covers three ways to fail: nobody listens, a server accepts but never answers the registration,
// and the run ends before registration is settled. The second and third need a live server, so one
// is started as a child process and its address is read from its output.
TEST(ToolBadInput, ConnectionsThatFailExitOne) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    // A plain server speaks no gateway protocol: registration times out (200001) after 3 s.
    if (Bin("gateway-sim").empty()) GTEST_SKIP() << "gateway-sim not built";
    // Carries the child's standard output to the test, which learns the server's port from it.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t sim = fork();
    // The child makes the pipe its standard output and then becomes the server. It asks for port
    // 0, so the system chooses a free one, and its duration of 60 seconds bounds its life even if
    // the signal below never comes.
    if (sim == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::string path = Bin("gateway-sim");
        execl(path.c_str(), path.c_str(), "--listen", "127.0.0.1:0", "--plain", "--duration", "60",
              static_cast<char*>(nullptr));
        // Reached only if the program could not be started. Leaving with _exit keeps the child
        // from running the test program's own exit handlers and flushing its copied buffers.
        _exit(127);
    }
    // The parent must give up its copy of the writing end. Otherwise a server that dies without a
    // word would leave fgets waiting, since end of file comes only when every writer has closed.
    close(out[1]);
    FILE* simOut = fdopen(out[0], "r");
    char line[512] = {};
    // Waits for the server's first line, so the cases below start only once it has announced its
    // address.
    ASSERT_NE(fgets(line, sizeof line, simOut), nullptr);
    std::string text = line;
    auto at = text.find("\"address\":\"") + 11;
    const std::string plain = text.substr(at, text.find('"', at) - at);

    // The durations decide the outcome of the two gateway rows. 20 seconds leave room for the
    // registration to time out after 3 and report its code, while 1 second ends the run first, so
    // only the missing connection can be reported.
    const Case cases[] = {
        {"netprobe", "--connect " + closed + " --duration 20", 1, "cannot connect to " + closed},
        {"netprobe", "--gateway 1@" + plain + " --heartbeat 1 --duration 20", 1, "(code 200001)"},
        {"netprobe", "--gateway 1@" + plain + " --duration 1", 1, "no connection"},
    };
    for (const Case& c : cases) Check(c);
    kill(sim, SIGTERM);
    // Collects the ended server, so that no dead child process stays behind for the rest of the
    // test run.
    waitpid(sim, nullptr, 0);
    // Also closes the reading end of the pipe, which the stream took over from fdopen.
    fclose(simOut);
}
