// The far side of a loopback connection in the network fuzz targets.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

// Sends all of data on a blocking socket (less only when the connection has gone).
inline void SendAllToPeer(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}
