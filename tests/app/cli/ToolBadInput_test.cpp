// Every tool against bad input, run as processes: one line on standard error naming what was wrong,
// exit 2 for a bad option or value, exit 1 for an input that cannot be read or a connection that fails.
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

namespace fs = std::filesystem;

namespace {

// The build's bin folder: SALON_BUILD_DIR when set, else the nearest folder above this program with one.
std::string Bin(const std::string& name) {
    if (const char* dir = std::getenv("SALON_BUILD_DIR"); dir && fs::exists(std::string(dir) + "/bin/" + name))
        return std::string(dir) + "/bin/" + name;
    std::error_code ec;
    for (auto at = fs::read_symlink("/proc/self/exe", ec).parent_path(); !ec && !at.empty() && at != at.root_path();
         at = at.parent_path())
        if (fs::exists(at / "bin" / name)) return (at / "bin" / name).string();
    return {};
}

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs `tool args` with no input, standard output dropped; the tools end by themselves (bounded
// durations), and `timeout` stops one that would not.
Outcome Run(const std::string& tool, const std::string& args) {
    Outcome outcome;
    const std::string command = "timeout 30 " + Bin(tool) + " " + args + " 2>&1 >/dev/null </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.err.append(buffer, n);
    int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// A loopback port nothing listens on (bound, then released).
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct Case {
    std::string tool, args;
    int status;
    std::string fragment;  // part of the one line on standard error
};

void Check(const Case& c) {
    SCOPED_TRACE(c.tool + " " + c.args);
    if (Bin(c.tool).empty()) GTEST_SKIP() << c.tool << " not built";
    Outcome o = Run(c.tool, c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.fragment), std::string::npos) << o.err;
    ASSERT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
}

}  // namespace

TEST(ToolBadInput, NumbersThatAreNotNumbersAreUsageErrors) {
    const std::string sim = "--listen 127.0.0.1:0 ";
    const std::string probe = "--server 127.0.0.1:9 ";
    const Case cases[] = {
        {"gateway-sim", sim + "--drop-every 1e20", 2, "--drop-every: \"1e20\""},
        {"gateway-sim", sim + "--drop-every nan", 2, "--drop-every"},
        {"gateway-sim", sim + "--delay-ms -5", 2, "--delay-ms: \"-5\""},
        {"gateway-sim", sim + "--duration inf", 2, "--duration: \"inf\""},
        {"gateway-sim", sim + "--duration -1", 2, "--duration"},
        {"gateway-sim", sim + "--close-after nan", 2, "--close-after"},
        {"gateway-sim", sim + "--reason 256", 2, "--reason: \"256\""},
        {"gateway-sim", sim + "--refuse-bind 1.5", 2, "--refuse-bind"},
        {"netprobe", probe + "--duration nan", 2, "--duration: \"nan\""},
        {"netprobe", probe + "--heartbeat -1", 2, "--heartbeat"},
        {"netprobe", probe + "--heartbeat inf", 2, "--heartbeat"},
        {"netprobe", probe + "--repeat 1e9", 2, "--repeat"},
        {"netprobe", probe + "--send-count 99999999999999999999", 2, "--send-count"},
        {"netprobe", probe + "--listen 200:70000", 2, "--listen sub id"},
        {"netprobe", probe + "--send 1:2:ab --repeat 1000000 --send 1:2:" + std::string(16000, 'a'), 2, "MiB"},
        {"framesync", "host --duration inf", 2, "--duration: \"inf\""},
        {"framesync", "host --port 70000", 2, "--port"},
        {"framesync", "host --port -1", 2, "--port"},
        {"framesync", "host --players 3", 2, "--players"},
        {"framesync", "client --connect 127.0.0.1 --frames 0", 2, "--frames"},
        {"framesync", "client --connect 127.0.0.1 --frames 1e3", 2, "--frames"},
        {"framesync", "client --connect 127.0.0.1 --duration nan", 2, "--duration"},
        {"framesync", "client --connect 127.0.0.1 --input 256:0", 2, "--input"},
        {"framesync", "discover --duration -3", 2, "--duration"},
        {"salon", "--headless --frames 1e3", 2, "--frames"},
        {"salon", "--headless --seed -1", 2, "--seed"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ToolBadInput, BadAddressesAreUsageErrors) {
    const Case cases[] = {
        {"netprobe", "--server 127.0.0.1", 2, "--server: \"127.0.0.1\""},
        {"netprobe", "--server 127.0.0.1:", 2, "--server"},
        {"netprobe", "--server 127.0.0.1:99999", 2, "--server"},
        {"netprobe", "--server 127.0.0.1:0", 2, "port 0"},
        {"netprobe", "--server no_such_host:80", 2, "\"no_such_host\" is not a host address"},
        {"netprobe", "--server 300.1.1.1:80", 2, "not a host address"},
        {"netprobe", "--gateway 1@127.0.0.1", 2, "--gateway"},
        {"netprobe", "--gateway 70000@127.0.0.1:5", 2, "--gateway id"},
        {"framesync", "client --connect 127.0.0.1:99999", 2, "--connect"},
        {"framesync", "discover --listen 127.255.255.255", 2, "--listen"},
        {"gateway-sim", "--listen 127.0.0.1:99999", 2, "--listen: \"127.0.0.1:99999\""},
        {"gateway-sim", "--listen localhost", 2, "--listen"},
        {"netdump", "a b", 2, "one FILE"},
        {"netdump", "--bogus", 2, "--bogus"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ToolBadInput, UnreadablePathsExitOne) {
    const fs::path dir = fs::temp_directory_path();
    const Case cases[] = {
        {"netdump", dir.string(), 1, "cannot read " + dir.string() + ": Is a directory"},
        {"netdump", "/no/such/file", 1, "cannot read /no/such/file"},
        {"salon-content", "pixels --check --content /no/such/folder", 1, "/no/such/folder"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ToolBadInput, ConnectionsThatFailExitOne) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    // A plain server speaks no gateway protocol: registration times out (200001) after 3 s.
    if (Bin("gateway-sim").empty()) GTEST_SKIP() << "gateway-sim not built";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t sim = fork();
    if (sim == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::string path = Bin("gateway-sim");
        execl(path.c_str(), path.c_str(), "--server", "127.0.0.1:0", "--duration", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* simOut = fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(fgets(line, sizeof line, simOut), nullptr);
    std::string text = line;
    auto at = text.find("\"address\":\"") + 11;
    const std::string plain = text.substr(at, text.find('"', at) - at);

    const Case cases[] = {
        {"netprobe", "--server " + closed + " --duration 20", 1, "cannot connect to " + closed},
        {"netprobe", "--gateway 1@" + plain + " --heartbeat 1 --duration 20", 1, "(code 200001)"},
        {"netprobe", "--gateway 1@" + plain + " --duration 1", 1, "no connection"},
    };
    for (const Case& c : cases) Check(c);
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    fclose(simOut);
}
