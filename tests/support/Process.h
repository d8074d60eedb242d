// Running the project's programs from tests: a shell command's output and exit status, and where the
// build put a tool.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace salon::test {

struct ShellResult {
    int status = -1;  // the exit status; -1 when the command could not start or ended by a signal
    std::string out;  // what it wrote on standard output (redirect inside the command for more)
};

// Runs `command` in a shell and reads its standard output to the end.
inline ShellResult RunShell(const std::string& command) {
    ShellResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The build's bin/<name>: under SALON_BUILD_DIR when set and there, else in the nearest folder above
// the running test program that has it; empty when neither has it.
inline std::string ToolPath(const std::string& name) {
    namespace fs = std::filesystem;
    if (const char* dir = std::getenv("SALON_BUILD_DIR"); dir && fs::exists(std::string(dir) + "/bin/" + name))
        return std::string(dir) + "/bin/" + name;
    std::error_code ec;
    for (auto at = fs::read_symlink("/proc/self/exe", ec).parent_path(); !ec && !at.empty() && at != at.root_path();
         at = at.parent_path())
        if (fs::exists(at / "bin" / name)) return (at / "bin" / name).string();
    return {};
}

}  // namespace salon::test
