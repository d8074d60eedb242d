// CommonTool: small utilities (local address, device id, MD5 text, texture scaling, random picks,
// line-plane intersection).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace platform {
class Texture2D;
}

namespace TavoBasic::Common {

class CommonTool {
public:
    // The first IPv4 address of this host's name lookup, its bytes read as a little-endian uint32
    // (127.0.0.1 gives 0x0100007F); 0 when the host has none.
    static uint32_t LocalIPUInt();
    // The same address as text; empty when the host has none.
    static std::string LocalIPStr();
    // The operating system's name, release and version.
    static std::string GetOsVersion();

    // MD5 of the text's ASCII bytes as 32 lowercase hex digits; each character outside ASCII counts
    // as one '?'.
    static std::string GetMD5String(std::string_view text);
    // MD5 text of the machine's unique id (the operating system's machine id), computed once.
    static std::string GetMachineID();
    static std::string GetMachineID31();
    // The machine's unique id as the operating system gives it; empty when it gives none.
    static std::string ReadDeviceUniqueIdentifier();

    // The bytes as ASCII text (a byte above 127 reads as '?'); with `istrim`, characters that cannot stand in a path are trimmed from
    // both ends.
    static std::string ByteToString(std::span<const uint8_t> bytes, bool istrim);

    // `source` itself when it has the size already; else a new texture of the same format without
    // mipmaps, pixel (x, y) being the bilinear sample of `source` at (x / targetW, y / targetH).
    // Null for a null source or a size below 1.
    static std::shared_ptr<platform::Texture2D> ScaleTexure(const std::shared_ptr<platform::Texture2D>& source,
                                                             int targetW, int targetH);

    // `count` distinct integers of [0, value) / [startv, endv) in draw order. A count larger than
    // the range gives the whole range (each number once); an empty range or a count below 1 gives
    // none.
    static std::vector<int> RandomNums(int value, int count);
    static std::vector<int> RandomNums(int startv, int endv, int count);
    // An index drawn with probability proportional to its weight; -1 for an empty list. Weights
    // below 0 count as 0; when all are 0 the last index is returned.
    static int RandomNumArr(std::span<const int> arr);

    // Where the line through `point` along `direct` meets the plane. A line parallel to the plane
    // (or a zero direction) has no such point: `point` itself is returned.
    static glm::vec3 PointOfLineAndPlane(const glm::vec3& point, const glm::vec3& direct, const glm::vec3& planeNormal,
                                         const glm::vec3& planePoint);

    // Forgets the cached machine id (tests).
    static void ResetMachineID();

private:
    static inline std::string __MachineID;
};

}  // namespace TavoBasic::Common
