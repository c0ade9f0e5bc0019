// Fuzz target: a peer sends any byte stream to a framed connection, in reads of any sizes; between
// reads the connection is pumped and every complete message is read out (whole, by line and by
// peeking), then the peer ends the stream and the connection is closed.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/net_peer.h"
#include "library/core/network.h"
#include "library/core/startup_seam.h"
#include "platform/sys/clock.h"

namespace {

int g_port = 0;

void Start() {
    static const bool started = [] {
        ResetLibrarySeam();
        RegisterNetWorkSeam();
        StartNetWork();
        if (ListenNetWork("127.0.0.1", 0, &g_port) != 0) abort();
        return true;
    }();
    (void)started;
}

int ConnectPeer() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(g_port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) abort();
    return fd;
}

// Takes every complete message out of the connection in the ways a program may. Returns false once
// the handle is gone or failed.
bool Drain(int handle, uint32_t* rng) {
    static uint8_t buffer[1 << 16];
    for (int rounds = 0; rounds < 64; ++rounds) {
        const int waiting = GetNetWorkDataLength(handle);
        if (waiting < 0) return false;
        if (waiting == 0) return true;
        *rng = *rng * 1103515245u + 12345u;
        switch ((*rng >> 16) % 4) {
        case 0: {
            char line[256];
            NetWorkRecvLine(handle, line);
            break;
        }
        case 1:
            NetWorkRecvToPeek(handle, buffer, waiting < int(sizeof buffer) ? waiting : int(sizeof buffer));
            [[fallthrough]];
        default: {
            const int take = waiting < int(sizeof buffer) ? waiting : int(sizeof buffer);
            if (NetWorkRecv(handle, buffer, take) != 0) abort(); // bytes it reported must be readable
            break;
        }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Start();
    if (size < 1) return 0;
    uint32_t rng = data[0] * 2654435761u + 1;
    ++data;
    --size;

    GetNetWorkState().lastAccepted = -1;
    const int peer = ConnectPeer();
    int handle = -1;
    for (int i = 0; i < 10000 && handle == -1; ++i) {
        PumpNetWorkMessages(1);
        handle = GetNetWorkState().lastAccepted;
    }
    if (handle == -1) abort();

    bool alive = true;
    size_t sent = 0;
    while (sent < size && alive) {
        rng = rng * 1103515245u + 12345u;
        size_t piece = 1 + (rng >> 16) % 97;
        if (piece > size - sent) piece = size - sent;
        SendAllToPeer(peer, data + sent, piece);
        sent += piece;
        PumpNetWorkMessages(1);
        alive = Drain(handle, &rng);
    }

    // The peer ends its side: the connection must notice, whatever state its framing is in.
    shutdown(peer, SHUT_WR);
    const uint32_t start = sys::MilliTime();
    while (alive) {
        PumpNetWorkMessages(0);
        alive = Drain(handle, &rng);
        if (!alive) break;
        if (GetNetWorkAcceptState(handle) != 1) break;
        if (sys::MilliTime() - start > 5000) abort(); // a connection that never sees its peer's end
    }
    CloseNetWork(handle);
    close(peer);
    return 0;
}
