// Packet: the abstract base of every network message body (its wire form is written by VPacketBase).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TavoBasic::Net {

class Packet {
public:
    virtual ~Packet() = default;

    // Writes the body into `arrcData`. On entry `nSize` is the room in the buffer (0 or less: unchecked,
    // the caller guarantees room); on return the bytes written, which is also the result (0 on failure).
    virtual int64_t ToData(uint8_t* arrcData, int64_t& nSize) = 0;
    // Reads the body from the first `nSize` bytes; returns the bytes the message's fields take.
    virtual int64_t FromData(const uint8_t* arrcData, int64_t nSize) = 0;
    // Logs a mismatch between `length` and what FromData read.
    virtual void OnDeserialize(int64_t length) = 0;

    // Packs into a fresh buffer of SOCKET_TCP_PACKET bytes; `size` gets the bytes used. None (and the
    // "data erro" log on key 0x80000000) when packing fails.
    std::optional<std::vector<uint8_t>> ByteArray(int64_t& size);
    // The same, trimmed to the bytes written.
    std::optional<std::vector<uint8_t>> ByteArray();

    // Reads a T from `length` bytes of `data` (-1: all of them); none for no data.
    template <class T>
    static std::unique_ptr<T> Deserialize(const std::vector<uint8_t>* data, int64_t length = -1) {
        if (data == nullptr) return nullptr;
        if (length < 0 || length > static_cast<int64_t>(data->size())) {
            // A length beyond the array would read past it; the mismatch is still reported below.
            int64_t asked = length < 0 ? static_cast<int64_t>(data->size()) : length;
            auto value = std::make_unique<T>();
            value->FromData(data->data(), static_cast<int64_t>(data->size()));
            value->OnDeserialize(asked);
            return value;
        }
        auto value = std::make_unique<T>();
        value->FromData(data->data(), length);
        value->OnDeserialize(length);
        return value;
    }
    template <class T>
    static std::unique_ptr<T> Deserialize(const uint8_t* data, int64_t length) {
        if (data == nullptr) return nullptr;
        auto value = std::make_unique<T>();
        value->FromData(data, length);
        value->OnDeserialize(length);
        return value;
    }
};

}  // namespace TavoBasic::Net
