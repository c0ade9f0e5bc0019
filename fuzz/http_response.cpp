// Fuzz target: a server answers a GET, POST or HEAD request of the HTTP client with any bytes, in
// writes of any sizes, then ends the stream; the request must reach a final state, with its body
// (in memory or in a file) never written or read outside its block.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "library/core/memory.h"
#include "fuzz/net_peer.h"
#include "library/core/network.h"
#include "library/core/startup_seam.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"

namespace {

int g_listener = -1;
int g_port = 0;
char g_bodyFile[] = "/tmp/fuzz_http_XXXXXX";

void Start() {
    static const bool started = [] {
        ResetLibrarySeam();
        RegisterNetWorkSeam();
        ClearHttpHandleTable();
        StartNetWork();
        g_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (bind(g_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(g_listener, 8) != 0 ||
            getsockname(g_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            abort();
        g_port = ntohs(a.sin_port);
        const int fd = mkstemp(g_bodyFile);
        if (fd < 0) abort();
        close(fd);
        std::atexit([] { std::remove(g_bodyFile); });
        return true;
    }();
    (void)started;
}

// Reads whatever of the request has arrived, so that closing the server's side ends the stream
// cleanly instead of resetting it.
void DrainRequest(int fd) {
    char buffer[4096];
    while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

void Step() {
    PumpNetWorkMessages(1);
    ProcessHttpHandles();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Start();
    if (size < 2) return 0;
    const int kind = data[0] % 3;
    const bool toFile = (data[0] / 3) % 2 == 1;
    uint32_t rng = data[1] * 2654435761u + 7;
    data += 2;
    size -= 2;

    const int blocks = GetAllocCount();
    void* memory = nullptr;
    sys::File* file = toFile ? sys::OpenFile(g_bodyFile, sys::FileMode::Write) : nullptr;
    if (toFile && file == nullptr) abort();
    static const char kBody[] = "name=value";
    const int index = StartHttpRequest(kind, "127.0.0.1", g_port, "/index.html", kBody, sizeof kBody - 1, file,
                                       toFile ? nullptr : &memory);
    if (index < 0) abort();
    const int server = accept(g_listener, nullptr, nullptr);
    if (server < 0) abort();

    size_t sent = 0;
    while (sent < size) {
        rng = rng * 1103515245u + 12345u;
        size_t piece = 1 + (rng >> 16) % 113;
        if (piece > size - sent) piece = size - sent;
        SendAllToPeer(server, data + sent, piece);
        sent += piece;
        Step();
        DrainRequest(server);
    }
    DrainRequest(server);
    shutdown(server, SHUT_WR);

    // The server has said all it will: the request must end, one way or the other.
    const uint32_t start = sys::MilliTime();
    for (;;) {
        Step();
        DrainRequest(server);
        const HttpRecord* h = GetHttpRecord(index);
        if (h->finalState != -1) break;
        if (sys::MilliTime() - start > 5000) abort(); // a request that never ends
    }
    const HttpRecord* h = GetHttpRecord(index);
    if (h->finalState != 0 && h->finalState != 2) abort();
    // A finished body holds what the length announced; a failed one leaves no block behind.
    if (!toFile && h->finalState == 2 && memory != nullptr) abort();
    if (!toFile && h->finalState == 0 && h->contentLength >= 0 && h->received > h->contentLength) abort();
    if (!toFile) SV_FREE(memory);
    DeleteHttpHandle(index);
    close(server);
    if (GetAllocCount() != blocks) abort(); // everything the request held is given back
    return 0;
}
