// netdump: decodes a byte stream in the framework's packet format into JSON lines, prints the send table
// (--map), or frames JSON-described messages into packets (--encode).
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "app/cli/InputFile.h"
#include "app/cli/JsonLines.h"
#include "framework/message/PacketFormat.h"
#include "framework/net/ByteMapper.h"
#include "framework/net/PacketParser.h"

namespace Wire = TavoBasic::Net::Wire;

namespace {

// Converts between framed binary packets and JSON lines, one packet to a line, and can print the
// send table instead. Decoding pulls one packet at a time through Reader: first the fixed header,
// then the full size it announces, after which the payload is unmapped, checked and printed.
// Encoding goes the other way, checking each JSON line's fields, building the command header and
// body, and framing them to standard output. Main picks one of the three modes, and input that
// cannot be followed further ends the run with status 1.
std::string Hex(const uint8_t* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// Appends to `out` without clearing it, which Encode relies on to put the body after the command
// header. An empty text succeeds and adds nothing; on failure, bytes decoded before the bad digit
// remain in `out`. "1f" gives 1 * 16 + 15 = 31.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Holds at most one packet (65535 bytes) at a time, so any input, a device that never ends included,
// is decoded in bounded memory.
class Reader {
public:
    explicit Reader(salon::cli::InputFile& in) : m_In(in) {}
    // Makes at least `want` bytes available, fewer only at the end of the input.
    std::size_t Fill(std::size_t want) {
        // Consumed bytes are removed only when more input is needed. This moves the buffer, so a
        // pointer from Data() must not be used after another Fill.
        if (m_At > 0 && m_Buffer.size() - m_At < want) {
            m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<long>(m_At));
            m_At = 0;
        }
        uint8_t chunk[65536];
        while (m_Buffer.size() - m_At < want && !m_Ended) {
            // Asks only for the missing bytes, so the buffer never grows past `want`. A read may
            // return less, hence the loop.
            std::size_t got = m_In.Read(chunk, std::min(sizeof chunk, want - (m_Buffer.size() - m_At)));
            // Zero bytes ends the input for good, whether by end of file or by error; Decode asks
            // the file which it was.
            if (got == 0) m_Ended = true;
            m_Buffer.insert(m_Buffer.end(), chunk, chunk + got);
        }
        return m_Buffer.size() - m_At;
    }
    const uint8_t* Data() const { return m_Buffer.data() + m_At; }
    // `n` must not exceed what Fill returned, or the unsigned difference of size and m_At would
    // wrap to a huge count.
    void Skip(std::size_t n) { m_At += n; }

private:
    salon::cli::InputFile& m_In;
    std::vector<uint8_t> m_Buffer;
    std::size_t m_At = 0;
    bool m_Ended = false;
};

int Decode(salon::cli::InputFile& in) {
    Reader reader(in);
    salon::cli::JsonLines out;
    auto readFailed = [&] {
        if (!in.Failed()) return false;
        std::fprintf(stderr, "netdump: %s\n", in.Error().c_str());
        return true;
    };
    while (true) {
        size_t have = reader.Fill(Wire::kInfoSize);
        // Tested before the empty case, or a read error at a packet boundary would pass for a
        // normal end.
        if (readFailed()) return 1;
        if (have == 0) return 0;
        if (have < Wire::kInfoSize) {
            out.Write({{"status", "truncated"}, {"need", Wire::kInfoSize}, {"have", have}});
            return 1;
        }
        const uint8_t* head = reader.Data();
        uint8_t kind = head[Wire::kKindOffset];
        uint8_t check = head[Wire::kCheckOffset];
        uint16_t size = Wire::ReadU16(head + Wire::kSizeOffset);
        // The size counts the header too. A smaller one would make the payload range below run
        // backwards and gives no way to find the next packet, so decoding stops.
        if (size < Wire::kInfoSize) {
            out.Write({{"status", "error"}, {"size", size}});
            return 1;
        }
        // Nothing has been skipped yet, so this counts from the start of the same packet, header
        // included. The header fields were copied out first because this call may move the bytes
        // `head` points to.
        have = reader.Fill(size);
        if (readFailed()) return 1;
        if (have < size) {
            out.Write({{"status", "truncated"}, {"need", size}, {"have", have}});
            return 1;
        }
        std::vector<uint8_t> payload(reader.Data() + Wire::kInfoSize, reader.Data() + size);
        reader.Skip(size);
        if (kind & Wire::DK_MAPPED) {
            uint8_t sum = TavoBasic::Net::ByteMapper::Unmap(payload.data(), payload.size());
            // The sum of the bytes and the check byte must be 0 modulo 256: a sum of 240 needs a
            // check of 16. The cast is needed because the addition is done in int, where 256 is
            // not 0.
            if (static_cast<uint8_t>(sum + check) != 0) {
                out.Write({{"status", "bad-check"}, {"kind", kind}, {"check", check}, {"size", size}});
                // The packet has already been skipped by its size, so decoding stays in step and
                // goes on with the next one.
                continue;
            }
        }
        nlohmann::ordered_json line{{"status", "ok"},
                                    {"kind", kind},
                                    {"check", check},
                                    {"size", size},
                                    {"payload", Hex(payload.data(), payload.size())}};
        // A payload too short for the command header is still reported, with its raw bytes only.
        if (payload.size() >= Wire::kCommandSize) {
            const uint8_t* p = payload.data();
            line["main"] = Wire::ReadU16(p);
            line["sub"] = Wire::ReadU16(p + 2);
            line["time"] = Wire::ReadU32(p + 4);
            line["index"] = Wire::ReadU32(p + 8);
            line["body"] = Hex(p + Wire::kCommandSize, payload.size() - Wire::kCommandSize);
        }
        out.Write(line);
    }
}

bool Field(const nlohmann::json& line, const char* name, uint64_t max, bool required, uint64_t& value,
           std::string& error) {
    auto found = line.find(name);
    if (found == line.end()) {
        if (required) error = std::string("missing \"") + name + "\"";
        // A missing optional field reads as 0 and succeeds; a missing required one fails with the
        // error set.
        value = 0;
        return !required;
    }
    // Negative numbers, fractions and strings are refused here, before the conversion to unsigned
    // could turn -1 into a huge value.
    if (!found->is_number_unsigned() && !(found->is_number_integer() && found->get<int64_t>() >= 0)) {
        error = std::string("\"") + name + "\" must be a non-negative integer";
        return false;
    }
    value = found->get<uint64_t>();
    if (value > max) {
        error = std::string("\"") + name + "\" is out of range (at most " + std::to_string(max) + ")";
        return false;
    }
    return true;
}

// A line longer than any message could be (a 16 KiB body is 32 Ki hex digits) is refused rather than
// held: the input may be a stream without newlines.
constexpr std::size_t kMaxLine = 1 << 20;

// False at the end of the input; `tooLong` when a line passed kMaxLine (the rest is not read).
bool ReadLine(std::FILE* in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c;
    // `c` is an int so that a byte of 0xFF is not mistaken for EOF.
    while ((c = std::fgetc(in)) != EOF) {
        if (c == '\n') return true;
        if (line.size() >= kMaxLine) {
            tooLong = true;
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a newline still counts as a line.
    return !line.empty();
}

int Encode(std::FILE* in) {
    std::string text;
    int lineNumber = 0;
    bool tooLong = false;
    while (ReadLine(in, text, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            std::fprintf(stderr, "netdump: line %d: longer than %zu bytes\n", lineNumber, kMaxLine);
            return 1;
        }
        // Blank lines are skipped after being counted, so error messages keep the input's own line
        // numbers.
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto fail = [&](const std::string& why) {
            std::fprintf(stderr, "netdump: line %d: %s\n", lineNumber, why.c_str());
            return 1;
        };
        // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) return fail("not a JSON object");
        uint64_t mainId = 0, subId = 0, time = 0, index = 0;
        std::string error;
        // The chain stops at the first bad field, so `error` describes that one. The limits match
        // the widths written below, so the narrowing casts lose nothing.
        if (!Field(line, "main", 65535, true, mainId, error) || !Field(line, "sub", 65535, true, subId, error) ||
            !Field(line, "time", 0xFFFFFFFFu, false, time, error) ||
            !Field(line, "index", 0xFFFFFFFFu, false, index, error))
            return fail(error);
        std::vector<uint8_t> payload(Wire::kCommandSize);
        Wire::WriteU16(&payload[0], static_cast<uint16_t>(mainId));
        Wire::WriteU16(&payload[2], static_cast<uint16_t>(subId));
        Wire::WriteU32(&payload[4], static_cast<uint32_t>(time));
        Wire::WriteU32(&payload[8], static_cast<uint32_t>(index));
        if (auto body = line.find("body"); body != line.end()) {
            if (!body->is_string() || !ParseHex(body->get<std::string>(), payload))
                return fail("\"body\" must be a hex string");
        }
        // Checked before framing, so an oversized message never reaches Frame. Packets of earlier
        // lines have already been written by then.
        if (payload.size() > Wire::kMaxPayload) return fail("message too large for one packet");
        std::vector<uint8_t> packet(payload.size() + Wire::kInfoSize);
        TavoBasic::Net::PacketParser::Frame(payload.data(), payload.size(), packet.data());
        std::fwrite(packet.data(), 1, packet.size(), stdout);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    salon::cli::CommandLine cli("netdump",
                                "netdump: decodes a byte stream of the framework's TCP packet format into JSON lines "
                                "(one object per packet), prints the send substitution table, or frames JSON-described "
                                "messages into packets.");
    std::string file;
    bool map = false, encode = false;
    CLI::App& app = cli.App();
    app.add_option("FILE", file, "Packets to decode (default, or \"-\": standard input)");
    auto* mapFlag = app.add_flag("--map", map, "Print the send substitution table (256 numbers) and exit");
    app.add_flag("--encode", encode,
                 "Read {\"main\",\"sub\",\"time\",\"index\",\"body\":\"HEX\"} lines from standard input and write "
                 "their packets to standard output")
        ->excludes(mapFlag);
    app.footer("Exit status: 0 done, 1 unreadable or malformed input, 2 usage error.");
    if (auto status = cli.Parse(argc, argv)) return *status;
    // The two flags exclude each other, so at most one is set and the message names the right one.
    if ((map || encode) && !file.empty())
        return cli.UsageError(std::string(map ? "--map" : "--encode") + " takes no FILE");

    if (map) {
        for (size_t i = 0; i < 256; ++i) std::printf(i ? " %u" : "%u", Wire::g_SendByteMap[i]);
        std::printf("\n");
        return 0;
    }
    if (encode) return Encode(stdin);
    salon::cli::InputFile input;
    if (file.empty() || file == "-") {
        input.UseStandardInput();
        return Decode(input);
    }
    std::string error;
    if (!input.Open(file, error)) return cli.Failure(error);
    return Decode(input);
}
