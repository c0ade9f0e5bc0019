// Fuzz target: the archive LZ decoder on any bytes, and the encoder's output decoding back to its
// input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/core/archive.h"
#include "library/core/archivepack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Decode: the header's full size, capped so that a huge claim cannot exhaust memory.
    std::vector<uint8_t> packed(data, data + size); // exactly sized, so any over-read shows
    int64_t full = DecodeArchiveData(packed.data(), packed.size(), nullptr, 0);
    if (full >= 0) {
        size_t room = static_cast<size_t>(full < (1 << 20) ? full : (1 << 20));
        std::vector<uint8_t> out(room);
        int64_t r = DecodeArchiveData(packed.data(), packed.size(), out.data(), out.size());
        if (r != -1 && r != full) __builtin_trap();
    }
    // Encode and decode again: the bytes must come back.
    std::vector<uint8_t> encoded;
    EncodeArchiveData(data, size, &encoded);
    std::vector<uint8_t> back(size);
    if (DecodeArchiveData(encoded.data(), encoded.size(), back.data(), back.size()) != static_cast<int64_t>(size))
        __builtin_trap();
    if (size && std::memcmp(back.data(), data, size) != 0) __builtin_trap();
    return 0;
}
