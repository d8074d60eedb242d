// A file a tool reads as its input, opened so that every way it can fail (missing, a folder, no
// permission, a read error midway) comes back as one line naming the path, never as an exception.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace salon::cli {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` for reading; false with `error` set to e.g. "cannot read /tmp: Is a directory".
    bool Open(const std::string& path, std::string& error);
    // Wraps standard input (not closed by this object).
    void UseStandardInput();

    // Up to `size` bytes; 0 at the end of the input. A read error returns 0 and makes Failed() true.
    std::size_t Read(void* buffer, std::size_t size);
    bool Failed() const { return m_Failed; }
    // The one-line reason after Failed() (the path and the system's message).
    const std::string& Error() const { return m_Error; }
    const std::string& Name() const { return m_Name; }

private:
    void Reset();

    std::FILE* m_File = nullptr;
    bool m_Owned = false;
    bool m_Failed = false;
    std::string m_Name;
    std::string m_Error;
};

}  // namespace salon::cli
