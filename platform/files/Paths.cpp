// Data folder resolution and file helpers over POSIX calls (fsync is what makes the rename durable).
#include "platform/files/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform {
namespace {

// A function-local static is built on first use, so the mutex is ready even for a call made during
// static initialization.
std::mutex& DirMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by DirMutex; an empty string means no override.
std::string& DirOverride() {
    static std::string dir;
    return dir;
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Reads errno, so it must run before another system call can overwrite it.
std::string Errno(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

std::string Paths::DataDir() {
    {
        // The lock is held while the override is copied out, so a concurrent SetDataDir cannot
        // change the string midway.
        std::lock_guard lock(DirMutex());
        if (!DirOverride().empty()) return DirOverride();
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithSlash(xdg) + "salon/";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return WithSlash(home) + ".local/share/salon/";
    return "./salon-data/";
}

void Paths::SetDataDir(std::string dir) {
    std::lock_guard lock(DirMutex());
    DirOverride() = dir.empty() ? std::string() : WithSlash(std::move(dir));
}

bool Paths::Exists(const std::string& path) {
    // stat follows symbolic links, so a link whose target is gone reads as absent.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool Paths::IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Paths::CreateDirectories(const std::string& path, std::string* error) {
    std::error_code code;
    std::filesystem::create_directories(path, code);
    // The outcome is judged by what is on disk, not by the error code, so a folder that was
    // already there counts as success.
    if (IsDirectory(path)) return true;
    SetError(error, "cannot create folder '" + path + "': " + (code ? code.message() : "not a folder"));
    return false;
}

std::optional<std::string> Paths::ReadFile(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Errno("cannot open", path));
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data arrived; try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which may change errno.
            SetError(error, Errno("cannot read", path));
            ::close(fd);
            return std::nullopt;
        }
        // Zero bytes means end of file, so an empty file yields an empty string rather than
        // nullopt.
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

bool Paths::WriteFileAtomic(const std::string& path, std::string_view content, std::string* error) {
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates calls within one, giving names
    // such as "a.json.tmp.812.0". Staying in the target's folder keeps the rename within one file
    // system.
    std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, Errno("cannot create", temp));
        return false;
    }
    const char* data = content.data();
    std::size_t left = content.size();
    // write may accept fewer bytes than asked: if it takes 4 of 10, the next pass starts at byte 4
    // with 6 left.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, Errno("cannot write", temp));
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content. close runs even when fsync failed, so the descriptor is not leaked.
    bool synced = ::fsync(fd) == 0;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        SetError(error, Errno("cannot flush", temp));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, Errno("cannot replace", path));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent part, so the current folder is synced. A failure here does
    // not change the result, because the target has already been replaced.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string Paths::Join(std::string_view a, std::string_view b) {
    std::string out(a);
    while (!out.empty() && out.back() == '/') out.pop_back();
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    // Tests a, not the trimmed out: a lone "/" trims to nothing but must still give "/b", while an
    // empty a adds no slash.
    if (a.empty()) return std::string(b);
    out += '/';
    out += b;
    return out;
}

}  // namespace platform
