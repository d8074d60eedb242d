// One writer for every tool's JSON lines.
#include "app/cli/JsonLines.h"

namespace salon::cli {

std::string JsonLines::Text(const nlohmann::ordered_json& line) {
    // Texts from the network may hold invalid UTF-8; replace it rather than fail the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLines::Write(const nlohmann::ordered_json& line) {
    std::string text = Text(line);
    std::lock_guard lock(m_Mutex);
    if (m_Held) {
        m_Pending.push_back(std::move(text));
        return;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), m_Out);
    std::fflush(m_Out);
}

void JsonLines::Hold() {
    std::lock_guard lock(m_Mutex);
    m_Held = true;
}

void JsonLines::Release(const nlohmann::ordered_json* first) {
    std::lock_guard lock(m_Mutex);
    m_Held = false;
    std::string text;
    if (first) text += Text(*first) + '\n';
    for (const auto& line : m_Pending) text += line + '\n';
    m_Pending.clear();
    std::fwrite(text.data(), 1, text.size(), m_Out);
    std::fflush(m_Out);
}

}  // namespace salon::cli
