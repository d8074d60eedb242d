// JsonLines: the tools' machine-readable output, one JSON object per line, built with nlohmann/json
// (so every text is escaped, invalid UTF-8 replaced) and written whole from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace salon::cli {

class JsonLines {
public:
    // `out` stays open and owned by the caller (standard output for reports, standard error for traces).
    explicit JsonLines(std::FILE* out = stdout) : m_Out(out) {}

    // Writes the object as one line and flushes, so a reader of a pipe sees it at once.
    void Write(const nlohmann::ordered_json& line);

    // Lines written while held are kept and written, in order, at Release, after `first` if given
    // (a notice that races ahead of the "listening" line still comes after it).
    void Hold();
    void Release(const nlohmann::ordered_json* first = nullptr);

    // The line as Write would print it, without the line end.
    static std::string Text(const nlohmann::ordered_json& line);

private:
    std::FILE* m_Out;
    std::mutex m_Mutex;
    bool m_Held = false;
    std::vector<std::string> m_Pending;
};

}  // namespace salon::cli
