#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Protocol::Rooms {

/// The growable buffer that MessagePack packers write into.
struct ByteBuffer {
    std::vector<std::uint8_t> Bytes;

    void write(const char* data, std::size_t size) {
        Bytes.insert(Bytes.end(), reinterpret_cast<const std::uint8_t*>(data),
                     reinterpret_cast<const std::uint8_t*>(data) + size);
    }
};

}  // namespace Protocol::Rooms
