// CommonTool: host facts through the operating system, MD5 through OpenSSL, and the small maths.
#include "framework/common/CommonTool.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include <glm/geometric.hpp>
#include <openssl/evp.h>

#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"

namespace TavoBasic::Common {

namespace {

// The first IPv4 address of the host name's lookup, in network byte order.
bool FirstIPv4(in_addr* out) {
    // The call is given one byte less than the buffer, so the zeroed last byte still ends the name
    // if it is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With the socket type left open, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            *out = reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr;
            ok = true;
            break;
        }
    }
    // The address was copied into `out`, so it outlives the list freed here.
    freeaddrinfo(found);
    return ok;
}

std::string Trim(std::string text) {
    // Taking the character as unsigned matters: isspace is undefined for negative values, which a
    // plain char above 127 can be.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

// Control characters and the characters no portable path may hold.
bool InvalidPathChar(unsigned char c) { return c < 32 || c == '"' || c == '<' || c == '>' || c == '|' || c == 127; }

// The text as ASCII: every character outside it (a whole UTF-8 sequence, or a stray byte) becomes
// one '?', so that digests of text match those of peers that encode text as ASCII.
std::string AsciiOf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The lead byte tells how many bytes the character should span; a continuation byte
        // without a lead counts as 1. For example 0xC3 0xA9 has length 2 and becomes a single '?'.
        std::size_t length = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::size_t taken = 1;
        // Stops at the end of the text or at the first byte not of the form 10xxxxxx, so a broken
        // sequence does not swallow what follows: 0xE2 then 'A' gives "?A".
        while (taken < length && i + taken < text.size() && (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80)
            ++taken;
        out.push_back('?');
        i += taken;
    }
    return out;
}

}  // namespace

uint32_t CommonTool::LocalIPUInt() {
    in_addr address{};
    if (!FirstIPv4(&address)) return 0;
    // s_addr holds the bytes in address order; reading them little-endian puts the first byte low.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.s_addr);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::string CommonTool::LocalIPStr() {
    in_addr address{};
    if (!FirstIPv4(&address)) return std::string();
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

std::string CommonTool::GetOsVersion() {
    utsname names{};
    if (uname(&names) != 0) return "Unknown";
    return std::string(names.sysname) + " " + names.release + " " + names.version;
}

std::string CommonTool::GetMD5String(std::string_view text) {
    const std::string ascii = AsciiOf(text);
    // Sized for the largest digest OpenSSL can produce; `length` receives the real size, 16 bytes
    // for MD5, hence 32 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(ascii.data(), ascii.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        platform::Log::Error("CommonTool: MD5 failed");
        return std::string();
    }
    std::string hex;
    hex.reserve(length * 2);
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // The padding keeps a leading zero, so byte 10 gives "0a" and each byte takes exactly two
        // digits.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// Tries the files in order and reads only the first line of each; a missing, unreadable or blank
// one passes on to the next.
std::string CommonTool::ReadDeviceUniqueIdentifier() {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id)) {
            id = Trim(id);
            if (!id.empty()) return id;
        }
    }
    return std::string();
}

std::string CommonTool::GetMachineID() {
    // Empty stands for not yet computed, so a failed digest, which is empty too, is tried again at
    // the next call.
    if (__MachineID.empty()) {
        std::string id = ReadDeviceUniqueIdentifier();
        if (id.empty()) platform::Log::Warning("CommonTool: the system gives no machine id");
        __MachineID = GetMD5String(id);
    }
    return __MachineID;
}

std::string CommonTool::GetMachineID31() {
    std::string id = GetMachineID();
    // Drops the last of the 32 digits; the test is needed because pop_back on an empty string is
    // undefined.
    if (!id.empty()) id.pop_back();
    return id;
}

void CommonTool::ResetMachineID() { __MachineID.clear(); }

std::string CommonTool::ByteToString(std::span<const uint8_t> bytes, bool istrim) {
    std::size_t begin = 0, end = bytes.size();
    // Only the ends are trimmed: such characters between kept ones stay. Spaces are kept as well,
    // since the test begins below 32.
    if (istrim) {
        while (begin < end && InvalidPathChar(bytes[begin])) ++begin;
        while (end > begin && InvalidPathChar(bytes[end - 1])) --end;
    }
    std::string text;
    text.reserve(end - begin);
    // ASCII decoding: a byte above 127 has no character and reads as '?'.
    for (std::size_t i = begin; i < end; ++i) text.push_back(bytes[i] < 0x80 ? static_cast<char>(bytes[i]) : '?');
    return text;
}

std::shared_ptr<platform::Texture2D> CommonTool::ScaleTexure(const std::shared_ptr<platform::Texture2D>& source,
                                                             int targetW, int targetH) {
    if (!source || targetW < 1 || targetH < 1) return nullptr;
    // The caller gets the same object here, not a copy, so later changes to the result also change
    // the source.
    if (source->width() == targetW && source->height() == targetH) return source;
    auto scaled = std::make_shared<platform::Texture2D>(targetW, targetH, source->format(), false);
    // One colour per target pixel, row after row. A targetW of 4 samples the source at 0, 0.25,
    // 0.5 and 0.75 across, so the coordinate 1 is not reached.
    std::vector<glm::vec4> pixels(static_cast<std::size_t>(targetW) * targetH);
    for (int y = 0; y < targetH; ++y)
        for (int x = 0; x < targetW; ++x)
            pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * targetW] =
                source->GetPixelBilinear(static_cast<float>(x) / targetW, static_cast<float>(y) / targetH);
    scaled->SetPixels(pixels);
    scaled->Apply();
    scaled->name = source->name;
    return scaled;
}

std::vector<int> CommonTool::RandomNums(int value, int count) { return RandomNums(0, value, count); }

std::vector<int> CommonTool::RandomNums(int startv, int endv, int count) {
    std::vector<int> out;
    if (endv <= startv || count < 1) return out;
    const int n = endv - startv;
    // Past n the pool would be read below index 0; the whole range is all there is to give.
    count = std::min(count, n);
    // The pool holds offsets from 0 to n - 1 rather than the values; startv is added when a number
    // is handed out.
    std::vector<int> pool(static_cast<std::size_t>(n));
    std::iota(pool.begin(), pool.end(), 0);
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int k = platform::Random::Range(0, n - i);
        out.push_back(startv + pool[k]);
        // The last offset still in play fills the drawn slot, and the next round looks at one slot
        // fewer, so no number repeats. With n = 4 and k = 1, the pool 0 1 2 3 becomes 0 3 2 3, and
        // only its first three slots remain.
        pool[k] = pool[n - i - 1];
    }
    return out;
}

// Lays the weights end to end as running sums and returns the first index whose sum exceeds the
// draw. Weights 2, 0, 3 give sums 2, 2, 5: draws 0 and 1 pick index 0, draws 2 to 4 pick index 2,
// and index 1 cannot come up.
int CommonTool::RandomNumArr(std::span<const int> arr) {
    if (arr.empty()) return -1;
    // Summed in long long because a few large int weights can exceed the int range.
    std::vector<long long> sums(arr.size());
    long long running = 0;
    for (std::size_t i = 0; i < arr.size(); ++i) {
        running += std::max(arr[i], 0);
        sums[i] = running;
    }
    const long long total = sums.back();
    const int clamped = static_cast<int>(std::min<long long>(total, INT32_MAX));
    const int r = platform::Random::Range(0, clamped);
    for (std::size_t i = 0; i < sums.size(); ++i)
        if (r < sums[i]) return static_cast<int>(i);
    // Reached when no sum exceeds the draw, as when all weights are 0.
    return static_cast<int>(arr.size()) - 1;
}

glm::vec3 CommonTool::PointOfLineAndPlane(const glm::vec3& point, const glm::vec3& direct,
                                          const glm::vec3& planeNormal, const glm::vec3& planePoint) {
    const float length = glm::length(direct);
    if (length <= 0.0f) return point;
    // With unit length, the parallel test below depends on the angle and not on how long `direct`
    // is.
    const glm::vec3 d = direct / length;
    const float facing = glm::dot(d, planeNormal);
    if (std::fabs(facing) < 1e-8f) return point;
    // The quotient is the signed distance along d, so the meeting point may lie behind `point`.
    // From (0,5,0) along (0,-2,0) to the plane through the origin with normal (0,1,0): -5 / -1 =
    // 5, giving the origin. The normal need not be of unit length, as its length cancels out.
    return point + d * (glm::dot(planePoint - point, planeNormal) / facing);
}

}  // namespace TavoBasic::Common
