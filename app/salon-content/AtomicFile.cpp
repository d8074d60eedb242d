// AtomicFile: temporary, fsync, rename, fsync of the folder; a signal handler that removes the temporary
// in flight; and the clean-up of temporaries that killed runs left.
#include "app/salon-content/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace content_tool {

namespace {

// The temporary being written, for the signal handler (which may only read plain memory).
char g_InFlight[4096];
volatile sig_atomic_t g_HasInFlight = 0;
struct sigaction g_Previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void RemoveInFlight(int signal) {
    if (g_HasInFlight) ::unlink(g_InFlight);
    // Then end as the signal would have ended us (or as the handler that was there before wants).
    for (int i = 0; i < 2; ++i)
        if (kSignals[i] == signal) ::sigaction(signal, &g_Previous[i], nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = RemoveInFlight;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &g_Previous[i]);
    });
}

std::string Errno(const std::string& what, const std::string& path) { return what + " " + path + ": " + std::strerror(errno); }

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// "<pid>" at the start of `text` when it is all digits up to `end`, else 0.
long LeadingPid(std::string_view text) {
    long pid = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i) pid = pid * 10 + (text[i] - '0');
    return i == 0 ? 0 : pid;
}

bool Alive(long pid) { return pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Whether `name` is a temporary that a run no longer alive left behind.
bool IsStaleTemporary(const std::string& name) {
    if (auto at = name.find(AtomicFile::kTempMarker); at != std::string::npos && !name.empty() && name[0] == '.') {
        long pid = LeadingPid(std::string_view(name).substr(at + AtomicFile::kTempMarker.size()));
        return pid != ::getpid() && !Alive(pid);
    }
    // Earlier builds: "<file>.<ext>.tmp" and "<file>.<ext>.tmp.<pid>.<n>".
    auto tmp = name.rfind(".tmp");
    if (tmp == std::string::npos || tmp == 0 || name.find('.') == tmp) return false;
    std::string_view rest = std::string_view(name).substr(tmp + 4);
    if (rest.empty()) return true;
    if (rest[0] != '.') return false;
    long pid = LeadingPid(rest.substr(1));
    return pid > 0 && !Alive(pid);
}

}  // namespace

std::string AtomicFile::TemporaryFor(const std::string& path) {
    const fs::path target(path);
    return (target.parent_path() / ("." + target.filename().string() + std::string(kTempMarker) + std::to_string(::getpid())))
        .string();
}

bool AtomicFile::Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error) {
    InstallHandlers();
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    const std::string temp = TemporaryFor(path);
    if (temp.size() >= sizeof g_InFlight) {
        SetError(error, path + ": path too long");
        return false;
    }
    // Published before the file exists, withdrawn only once it is gone or renamed.
    std::memcpy(g_InFlight, temp.c_str(), temp.size() + 1);
    g_HasInFlight = 1;
    auto withdraw = [] { g_HasInFlight = 0; };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, Errno("cannot create", temp));
        withdraw();
        return false;
    }
    auto fail = [&](const std::string& message) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        withdraw();
        SetError(error, message);
        return false;
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Errno("cannot write", temp));
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(Errno("cannot flush", temp));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(Errno("cannot flush", temp));
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(Errno("cannot replace", path));
    withdraw();
    // The rename itself must reach the disk too.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

int AtomicFile::CleanTemporaries(const std::string& root) {
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsStaleTemporary(it->path().filename().string())) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

}  // namespace content_tool
