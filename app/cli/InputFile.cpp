// Input files over stdio, with the checks a path from the command line needs before it is read.
#include "app/cli/InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace salon::cli {

namespace {
std::string Reason(const std::string& path, int error) { return "cannot read " + path + ": " + std::strerror(error); }
}  // namespace

InputFile::~InputFile() { Reset(); }

InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        Reset();
        m_File = std::exchange(other.m_File, nullptr);
        m_Owned = std::exchange(other.m_Owned, false);
        m_Failed = other.m_Failed;
        m_Name = std::move(other.m_Name);
        m_Error = std::move(other.m_Error);
    }
    return *this;
}

void InputFile::Reset() {
    if (m_File && m_Owned) std::fclose(m_File);
    m_File = nullptr;
    m_Owned = false;
    m_Failed = false;
}

bool InputFile::Open(const std::string& path, std::string& error) {
    Reset();
    m_Name = path;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = Reason(path, errno);
        return false;
    }
    // A folder opens like a file here and fails only on the first read; say so up front.
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        error = Reason(path, EISDIR);
        return false;
    }
    m_File = file;
    m_Owned = true;
    return true;
}

void InputFile::UseStandardInput() {
    Reset();
    m_File = stdin;
    m_Name = "standard input";
}

std::size_t InputFile::Read(void* buffer, std::size_t size) {
    if (!m_File || m_Failed) return 0;
    errno = 0;
    std::size_t got = std::fread(buffer, 1, size, m_File);
    if (got == 0 && std::ferror(m_File)) {
        m_Failed = true;
        m_Error = Reason(m_Name, errno ? errno : EIO);
    }
    return got;
}

}  // namespace salon::cli
