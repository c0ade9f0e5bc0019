// Connection handles over non-blocking sockets: the byte rings, framed receiving and sending,
// accept, close, and the socket events the pump synthesises from a zero-wait poll.
#include "library/core/network.h"

#include <cstdarg>
#include <cstring>

#include "library/core/clock.h"
#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/text.h"
#include "platform/net/net.h"
#include "platform/sys/codepage.h"

namespace {

// The state starts uninitialised, with the same values EndNetWork restores; rawMode and keepClosed
// start off.
NetWorkState g_net{0, -1, 0, 0, -1};
HandleTable<NetWorkRecord> g_connections(kHandleKindNetwork, kNetWorkTableSize, HandleSlotChoice::FirstFree);
// Sentinel head and tail of the list of live connection records. EnsureList sets them up on first
// use.
LinkListNode g_head{uint32_t(-1), 0, nullptr, nullptr};
LinkListNode g_tail{uint32_t(-1), 0, nullptr, nullptr};
// Re-entry guards. Each is set while its operation runs, so a nested RecvSocket or SendSocket
// returns -1 and a nested pump returns 0 at once.
int g_inRecv = 0;
int g_inSend = 0;
int g_inPump = 0;

// The largest ring: positions and lengths stay 32-bit.
constexpr int64_t kRingLimit = 0x7FFFFFFF;
// A message's bytes are made room for as they arrive, a piece at a time, so that a length a peer
// announces does not by itself make the library allocate.
constexpr int kReceivePiece = 65536;

// head.next is null only before the first InitLinkList.
void EnsureList() {
    if (g_head.next == nullptr) InitLinkList(&g_head, &g_tail);
}

// The record of a handle the public operations accept, or null after logging why not.
NetWorkRecord* CheckedRecord(int handle, const char* name) {
    // Before StartNetWork it returns null without logging.
    if (!g_net.initialised) return nullptr;
    NetWorkRecord* r = g_connections.Get(handle);
    if (r == nullptr || !r->used) {
        LogWrite(FormatText("%s in %s\n", SJ("有効なネットワークハンドルではありません"), name).c_str());
        return nullptr;
    }
    if (r->error) {
        LogWrite(
            FormatText("%s in %s\n", SJ("このネットワークハンドルにはエラーが発生しています"), name).c_str());
        return nullptr;
    }
    return r;
}

// Pumps the sockets' events (nothing while a pump is already running further up).
void PumpEvents() {
    // Passing 0 only polls the sockets; finished connections are not closed here.
    PumpNetWorkMessages(0);
}

// Little-endian; for example bytes 05 01 00 00 give 261.
uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Receives up to count bytes into the ring's free space at its write position (two pieces when
// the space wraps). The bytes taken; *last is the last receive's result.
int ReceiveIntoRing(int socket, RingBuffer* ring, int count, int* last) {
    // The free run is from write to the buffer's end when write is at or past read and the ring is
    // not full, and from write up to read otherwise. For example, with capacity 10, read 2, write
    // 8 and stored 6 it takes 2 bytes at 8-9, wraps, then 2 at 0-1. A full ring gives room 0 and
    // stops.
    int total = 0;
    *last = 0;
    while (total < count) {
        WrapRingBufferPositions(ring);
        const int room = ring->write >= ring->read && ring->stored < ring->capacity
                             ? ring->capacity - ring->write
                             : ring->read - ring->write;
        const int ask = count - total < room ? count - total : room;
        if (ask <= 0) break;
        const int n = net::Receive(socket, ring->data + ring->write, size_t(ask), false);
        *last = n;
        // Zero or a failure means nothing more can be taken now; the caller sees it in *last.
        if (n <= 0) break;
        ring->write += n;
        ring->stored += n;
        total += n;
        // A short read means the socket had no more bytes, so asking again is pointless.
        if (n < ask) break;
    }
    WrapRingBufferPositions(ring);
    return total;
}

// Closes the socket, frees both rings and unlinks the node before the handle is deleted.
// lastAccepted is cleared only when it names this handle.
void FreeRecord(int handle, NetWorkRecord* r) {
    net::Close(r->socket);
    RingBufferFree(&r->receive);
    RingBufferFree(&r->send);
    r->used = 0;
    r->connected = 0;
    r->closeNoticed = 1;
    RemoveLinkListNode(&r->node);
    g_connections.Delete(handle);
    if (g_net.lastAccepted == handle) g_net.lastAccepted = -1;
}

// A new record linked into the list, or -1.
int NewRecord(int socket) {
    EnsureList();
    const int handle = g_connections.Add(-1, {SJ("空きソケットデータがなかったので accept を拒否しました \n"),
                                              SJ("ソケット用のメモリの確保に失敗しました\n")});
    if (handle == -1) return -1;
    NetWorkRecord* r = g_connections.Get(handle);
    r->used = 1;
    r->socket = socket;
    // Framing and auto close are taken from the global settings when the record is made; later
    // changes leave existing connections as they are.
    r->framed = !g_net.rawMode;
    r->autoClose = !g_net.keepClosed;
    // The node's id is the handle and its data is the record pointer. The pump and
    // HandleSocketEvent recover both from the node.
    InsertLinkListNode(&g_head, &r->node, uint32_t(handle), reinterpret_cast<uintptr_t>(r));
    return handle;
}

// The events a connection is ready for now, as the window messages a socket would have sent.
void PollConnection(NetWorkRecord* r) {
    const int handle = int(r->node.id);
    // A pending connect finishes on writable or hang-up. ConnectError goes into the event's upper
    // 16 bits, and the connection counts as connected only when that error is 0.
    if (r->connecting) {
        const int bits = net::Ready(r->socket, true);
        if (bits & (net::kWritable | net::kHangUp)) {
            HandleSocketEvent(kNetEventConnect | uint32_t(net::ConnectError(r->socket)) << 16, r->socket);
        }
        return;
    }
    if (!r->connected) return;
    // Write readiness is asked for only when framed bytes are queued.
    const bool wantWrite = r->framed && r->send.stored > 0;
    const int bits = net::Ready(r->socket, wantWrite);
    if (bits & net::kHangUp) r->peerEnded = 1;
    if (bits & (net::kReadable | net::kHangUp)) {
        uint8_t probe[4];
        // A one-byte peek tells data from end of stream: 0 means the peer ended with nothing left.
        int n = net::Receive(r->socket, probe, 1, true);
        if (n > 0) {
            // The read event pulls what it can into the ring. The second peek of up to 4 bytes
            // then shows what is left in the socket.
            HandleSocketEvent(kNetEventRead, r->socket);
            // The record is looked up again by handle instead of trusting the earlier pointer;
            // null ends this record's poll.
            r = g_connections.Get(handle);
            if (r == nullptr) return;
            n = net::Receive(r->socket, probe, sizeof probe, true);
        }
        // The stream has ended once its last byte is taken; a framed stream that ends inside a
        // length can never complete it, so it has ended too.
        const bool stuckHeader = r->framed && r->peerEnded && r->incomingRemainder == 0 && n > 0 && n < 4;
        // A close event is raised for an orderly end (0), a failure, or a stuck header. In a stuck
        // header, for example, 2 bytes of a length remain after the peer hung up.
        if (n == 0 || n == net::kFailed || stuckHeader) HandleSocketEvent(kNetEventClose, r->socket);
    }
    // connected is tested again because a close event just above may have cleared it.
    if ((bits & net::kWritable) && r->connected && r->framed && r->send.stored > 0) {
        HandleSocketEvent(kNetEventWrite, r->socket);
    }
}

} // namespace

NetWorkState& GetNetWorkState() {
    return g_net;
}
NetWorkRecord* GetNetWorkRecord(int handle) {
    return g_connections.Get(handle);
}

// --- Rings ---

int WrapRingBufferPositions(RingBuffer* ring) {
    // Positions can be left equal to capacity after an advance. Callers wrap them before using
    // them as indexes.
    if (ring->read >= ring->capacity) ring->read = 0;
    if (ring->write >= ring->capacity) ring->write = 0;
    return 0;
}

// Grows only when stored plus needed exceeds capacity, to stored + needed + 1000. For example,
// stored 300 and needed 800 in a 1024-byte ring give 2100. The kept bytes are unwrapped to the
// start, so read becomes 0 and write becomes stored.
int RingBufferReserve(RingBuffer* ring, int64_t needed) {
    WrapRingBufferPositions(ring);
    if (int64_t(ring->capacity) >= int64_t(ring->stored) + needed) return 0;
    const int64_t capacity = int64_t(ring->stored) + needed + 1000;
    uint8_t* data = nullptr;
    // A negative need or a size past kRingLimit is refused without allocating, and the old ring is
    // kept.
    if (needed >= 0 && capacity <= kRingLimit) data = static_cast<uint8_t*>(SV_ALLOC(size_t(capacity)));
    if (data == nullptr) {
        // What is queued stays: a half-sent message still has the bytes it counts on.
        LogWrite(FormatText(SJ("リングバッファの再確保に失敗しました(確保しようとしたサイズ %lld byte)"),
                            static_cast<long long>(capacity))
                     .c_str());
        return -1;
    }
    // The stored bytes are copied in two runs: from read to the buffer's end, then from the start.
    // For example, capacity 10, read 7 and stored 5 give 3 bytes, then 2.
    const int first = ring->stored < ring->capacity - ring->read ? ring->stored : ring->capacity - ring->read;
    if (ring->stored > 0) {
        CopyBytes(data, ring->data + ring->read, first);
        CopyBytes(data + first, ring->data, ring->stored - first);
    }
    SV_FREE(ring->data);
    ring->data = data;
    ring->capacity = int32_t(capacity);
    ring->read = 0;
    ring->write = ring->stored;
    return 0;
}

int RingBufferAdd(RingBuffer* ring, const void* data, int count) {
    // Reserving first means the copy below can never run past the buffer. A count of 0 succeeds
    // after a no-op reserve.
    if (count < 0 || RingBufferReserve(ring, count) != 0) {
        LogWrite(FormatText(SJ("リングバッファへのデータの追加に失敗しました(追加する長さ %d byte)"), count)
                     .c_str());
        return -1;
    }
    if (count == 0) return 0;
    WrapRingBufferPositions(ring);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const int first = count < ring->capacity - ring->write ? count : ring->capacity - ring->write;
    CopyBytes(ring->data + ring->write, bytes, first);
    CopyBytes(ring->data, bytes + first, count - first);
    // The modulo wraps write back to the start. For example, with capacity 10, write 8 and count
    // 5, write becomes 3.
    ring->write = (ring->write + count) % ring->capacity;
    ring->stored += count;
    return 0;
}

// All or nothing: a count greater than stored fails with nothing copied. A peek copies without
// moving read or changing stored.
int RingBufferRead(RingBuffer* ring, void* destination, int count, int peek) {
    if (count < 0 || count > ring->stored) return -1;
    if (count == 0) return 0;
    WrapRingBufferPositions(ring);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int first = count < ring->capacity - ring->read ? count : ring->capacity - ring->read;
    CopyBytes(out, ring->data + ring->read, first);
    CopyBytes(out + first, ring->data, count - first);
    if (!peek) {
        ring->read = (ring->read + count) % ring->capacity;
        ring->stored -= count;
    }
    return 0;
}

int RingBufferFree(RingBuffer* ring) {
    SV_FREE(ring->data);
    *ring = RingBuffer{};
    return 0;
}

// --- Receiving and sending ---

namespace {

// A message the receive ring cannot take: the connection is marked failed. -1.
int FailReceive(NetWorkRecord* r, int64_t size) {
    LogWrite(
        FormatText(SJ("受信データを保存するリングバッファのリサイズに失敗しました(データサイズ %lld byte)"),
                   static_cast<long long>(size))
            .c_str());
    // The error flag makes CheckedRecord refuse the handle, and a pump pass with closeFinished
    // closes it.
    r->error = 1;
    return -1;
}

// Takes whatever the socket holds of framed messages into the receive ring. 0, or -1 after a
// length that no ring can hold or a failed growth (the connection is then marked failed).
int ReceiveMessages(NetWorkRecord* r) {
    // The length header is only peeked until the size is accepted. A partial header waits for more
    // bytes, and a rejected length is left in the socket.
    for (;;) {
        if (r->incomingRemainder == 0) {
            uint8_t header[4];
            if (net::Receive(r->socket, header, 4, true) < 4) break;
            const int64_t size = ReadLe32(header);
            // Keeps the ring within kRingLimit after RingBufferReserve's 1000 bytes of slack; with
            // an empty ring the largest accepted length is 0x7FFFFFFF - 1000.
            if (size > kRingLimit - 1000 - r->receive.stored) return FailReceive(r, size);
            net::Receive(r->socket, header, 4, false);
            r->incomingRemainder = int32_t(size);
            r->incomingSize = int32_t(size);
            // A zero-length message completes at once and adds nothing to completeBytes.
            if (size == 0) continue; // an empty message is complete at once
        }
        // A 200000-byte message is reserved and received as pieces of 65536, 65536, 65536 and
        // 3392.
        const int piece = r->incomingRemainder < kReceivePiece ? r->incomingRemainder : kReceivePiece;
        if (RingBufferReserve(&r->receive, piece) != 0) return FailReceive(r, r->incomingSize);
        int last = 0;
        const int got = ReceiveIntoRing(r->socket, &r->receive, piece, &last);
        r->incomingRemainder -= got;
        // completeBytes counts only finished messages, and NetWorkRecv hands out no more than
        // that.
        if (r->incomingRemainder == 0) r->completeBytes += r->incomingSize;
        // Go on while a message was completed or the piece was filled, and bytes came.
        if (last < 1 || (r->incomingRemainder != 0 && got < piece)) break;
    }
    return 0;
}

// Sends what the send ring holds, everything queued at the start of a message going as one message.
int SendMessages(NetWorkRecord* r) {
    // Each message is a 4-byte little-endian length followed by its bytes. headerRemainder tracks
    // how much of the header is still unsent, so a header split over several calls resumes at
    // header + 4 - headerRemainder.
    for (;;) {
        if (r->headerRemainder == 0 && r->outgoingRemainder == 0) {
            if (r->send.stored == 0) break;
            // Everything queued now goes as one message.
            r->outgoingRemainder = r->send.stored;
            r->headerRemainder = 4;
        }
        if (r->headerRemainder > 0) {
            // Rebuilt on each call from outgoingRemainder, which does not change while the header
            // is going out. For example, 261 bytes give 05 01 00 00; after one byte went out, the
            // next call sends the remaining 3.
            const uint32_t size = uint32_t(r->outgoingRemainder);
            const uint8_t header[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                                       uint8_t(size >> 24)};
            const int n = net::Send(r->socket, header + 4 - r->headerRemainder, size_t(r->headerRemainder));
            if (n <= 0) break;
            r->headerRemainder -= n;
            if (r->headerRemainder > 0) break;
        }
        WrapRingBufferPositions(&r->send);
        // Only the run up to the buffer's end is sent in one go; the wrapped rest goes in the next
        // loop iteration.
        const int contiguous = r->send.capacity - r->send.read;
        const int ask = r->outgoingRemainder < contiguous ? r->outgoingRemainder : contiguous;
        const int n = net::Send(r->socket, r->send.data + r->send.read, size_t(ask));
        if (n <= 0) break;
        r->send.read += n;
        r->send.stored -= n;
        r->outgoingRemainder -= n;
        WrapRingBufferPositions(&r->send);
        if (n < ask) break;
    }
    // Returns 0 even when the socket took nothing. What is left stays queued for the next call.
    return 0;
}

} // namespace

// Pumps the events first. A raw or unconnected connection returns 0 without reading.
int RecvSocket(int handle) {
    if (g_inRecv || !g_net.initialised) return -1;
    g_inRecv = 1;
    PumpEvents();
    NetWorkRecord* r = CheckedRecord(handle, "RecvSocket");
    const int result = r == nullptr ? -1 : r->framed && r->connected ? ReceiveMessages(r) : 0;
    g_inRecv = 0;
    return result;
}

int SendSocket(int handle) {
    if (g_inSend || !g_net.initialised) return -1;
    g_inSend = 1;
    PumpEvents();
    NetWorkRecord* r = CheckedRecord(handle, "SendSocket");
    const int result = r == nullptr ? -1 : r->framed && r->connected ? SendMessages(r) : 0;
    g_inSend = 0;
    return result;
}

// Raw mode reads the socket directly and returns the byte count. Framed mode is all or nothing
// within completeBytes and returns 0, then receives again to refill the ring.
int NetWorkRecv(int handle, void* buffer, int length) {
    NetWorkRecord* r = CheckedRecord(handle, "NetWorkRecv");
    if (r == nullptr) return -1;
    RecvSocket(handle);
    if (!r->framed) {
        const int n = net::Receive(r->socket, buffer, size_t(length < 0 ? 0 : length), false);
        return n < 0 ? -1 : n;
    }
    // Only bytes of whole messages are handed out.
    if (length < 0 || length > r->completeBytes) return -1;
    RingBufferRead(&r->receive, buffer, length, 0);
    r->completeBytes -= length;
    RecvSocket(handle);
    return 0;
}

// The same checks as NetWorkRecv, but the ring keeps the bytes and completeBytes is unchanged.
int NetWorkRecvToPeek(int handle, void* buffer, int length) {
    NetWorkRecord* r = CheckedRecord(handle, "NetWorkRecvToPeek");
    if (r == nullptr) return -1;
    RecvSocket(handle);
    if (!r->framed) {
        const int n = net::Receive(r->socket, buffer, size_t(length < 0 ? 0 : length), true);
        return n < 0 ? -1 : n;
    }
    if (length < 0 || length > r->completeBytes) return -1;
    RingBufferRead(&r->receive, buffer, length, 1);
    return 0;
}

// A message's size is fixed when SendMessages starts it with whatever is queued. The call before
// the add lets earlier bytes start their own message first, and the call after it starts this one
// when the socket allows.
int NetWorkSend(int handle, const void* data, int length) {
    NetWorkRecord* r = CheckedRecord(handle, "NetWorkSend");
    if (r == nullptr || !r->connected) return -1;
    SendSocket(handle);
    if (!r->framed) {
        const int n = net::Send(r->socket, data, size_t(length < 0 ? 0 : length));
        return n < 0 ? -1 : n;
    }
    if (RingBufferAdd(&r->send, data, length) != 0) {
        // LogWrite returns -1, which becomes this call's result.
        return LogWrite(
            FormatText(SJ("送信データ %d byte の追加に失敗しました in NewWorkSend"), length).c_str());
    }
    SendSocket(handle);
    return 0;
}

// Peeks up to 255 bytes and copies the bytes before the first LF, zero-terminated, into line,
// which can take up to 255 bytes. It then takes the line and its LF from the stream; for example
// "OK\nrest" gives "OK" and takes 3 bytes. A CR before the LF is kept.
int NetWorkRecvLine(int handle, char* line) {
    NetWorkRecord* r = CheckedRecord(handle, "NetWorkRecvLine");
    if (r == nullptr) return -1;
    char peeked[255];
    int have = sizeof peeked;
    if (r->framed) {
        RecvSocket(handle);
        // Framed mode peeks no more than the bytes of finished messages.
        if (r->completeBytes < have) have = r->completeBytes;
        if (NetWorkRecvToPeek(handle, peeked, have) != 0) return -1;
    } else {
        have = NetWorkRecvToPeek(handle, peeked, have);
        // Raw mode returns the peeked count, so no byte at all means there is no line.
        if (have <= 0) return -1;
    }
    const void* feed = std::memchr(peeked, '\n', size_t(have));
    if (feed == nullptr) return -1;
    const int length = int(static_cast<const char*>(feed) - peeked);
    CopyBytes(line, peeked, length);
    line[length] = 0;
    char discard[255];
    NetWorkRecv(handle, discard, length + 1);
    return 0;
}

// Framed mode reports completeBytes. Raw mode reports only whether at least one byte is there, as
// 1 or 0.
int GetNetWorkDataLength(int handle) {
    NetWorkRecord* r = CheckedRecord(handle, "GetNetWorkDataLength");
    if (r == nullptr) return -1;
    RecvSocket(handle);
    SendSocket(handle);
    if (r->framed) return r->completeBytes;
    uint8_t probe;
    return net::Receive(r->socket, &probe, 1, true) == 1 ? 1 : 0;
}

int GetNetWorkAcceptState(int handle) {
    if (!g_net.initialised) return -1;
    NetWorkRecord* r = g_connections.Get(handle);
    if (r == nullptr || !r->used) {
        return LogWrite(SJ("有効なネットワークハンドルではありません in GetNetWorkAcceptState\n"));
    }
    if (r->error)
        return LogWrite(SJ("このネットワークハンドルにはエラーが発生しています in GetNetWorkAcceptStateh\n"));
    if (r->connected) return 1;
    // Marks the close as seen by the program. A pump with closeFinished may then close the record
    // when autoClose is on.
    r->closeNoticed = 1;
    return 0;
}

// Waits up to 1000 ms for a message being received to complete, and up to another 1000 ms for
// queued bytes to go out. It then frees the record whatever is left.
int CloseNetWork(int handle) {
    if (!g_net.initialised) return -1;
    PumpEvents();
    NetWorkRecord* r = g_connections.Get(handle);
    if (r == nullptr) return -1;
    const uint32_t start = WaitClockNow();
    while (r->incomingRemainder != 0 && r->connected && !r->error && WaitClockNow() - start < 1000) {
        RecvSocket(handle);
        WaitClockSleep(1);
    }
    const uint32_t sendStart = WaitClockNow();
    while ((r->send.stored > 0 || r->headerRemainder > 0) && r->connected && !r->error &&
           WaitClockNow() - sendStart < 1000) {
        SendSocket(handle);
        if (r->send.stored > 0 || r->headerRemainder > 0) WaitClockSleep(1);
    }
    FreeRecord(handle, r);
    return 0;
}

// Returns 1, not the handle: the new handle is left in lastAccepted.
int AcceptNetWork() {
    PumpEvents();
    uint32_t address = 0;
    uint16_t port = 0;
    const int socket = net::Accept(g_net.listener, &address, &port);
    if (socket < 0) return LogNetWorkError("%s", SJ("acceptに失敗しました"));
    const int handle = NewRecord(socket);
    if (handle == -1) {
        net::Close(socket);
        return -1;
    }
    NetWorkRecord* r = g_connections.Get(handle);
    r->connected = 1;
    r->accepted = 1;
    r->peerAddress = address;
    r->peerPort = port;
    g_net.lastAccepted = handle;
    return 1;
}

int HandleSocketEvent(uint32_t event, int socket) {
    // The low 16 bits give the event kind; the upper bits carry a connect error.
    const uint32_t kind = event & 0xFFFF;
    if (kind == kNetEventAccept && socket == g_net.listener && socket >= 0) {
        AcceptNetWork();
        return 1;
    }
    EnsureList();
    NetWorkRecord* r = nullptr;
    // A linear search of the live records by socket number.
    for (LinkListNode* n = g_head.next; n != &g_tail; n = n->next) {
        NetWorkRecord* candidate = reinterpret_cast<NetWorkRecord*>(n->data);
        if (candidate->socket == socket) {
            r = candidate;
            break;
        }
    }
    if (r == nullptr) {
        LogWrite(SJ("通信エラー No.1\n"));
        return 0;
    }
    const int handle = int(r->node.id);
    switch (kind) {
    case kNetEventRead:
        RecvSocket(handle);
        break;
    case kNetEventWrite:
        SendSocket(handle);
        break;
    case kNetEventConnect:
        r->connecting = 0;
        if ((event >> 16) == 0) r->connected = 1;
        break;
    case kNetEventClose:
        r->connected = 0;
        // Clearing closeNoticed keeps auto close waiting until GetNetWorkAcceptState reports the
        // close to the program.
        r->closeNoticed = 0;
        break;
    default:
        break;
    }
    return 1;
}

int PumpNetWorkMessages(int closeFinished) {
    if (!g_net.initialised || g_inPump) return 0;
    g_inPump = 1;
    EnsureList();
    if (closeFinished) {
        for (LinkListNode* n = g_head.next; n != &g_tail;) {
            // next is read before CloseNetWork unlinks the node.
            LinkListNode* next = n->next;
            NetWorkRecord* r = reinterpret_cast<NetWorkRecord*>(n->data);
            // A record is closed if it has failed, or if it is finished, its close was seen and
            // auto close is on.
            if ((!r->connected && !r->connecting && r->closeNoticed && r->autoClose) || r->error) {
                CloseNetWork(int(n->id));
            }
            n = next;
        }
    }
    // A readable listener means a pending connection, which goes through the accept event.
    if (g_net.listener >= 0 && (net::Ready(g_net.listener, false) & net::kReadable)) {
        HandleSocketEvent(kNetEventAccept, g_net.listener);
    }
    for (LinkListNode* n = g_head.next; n != &g_tail; n = n->next) {
        PollConnection(reinterpret_cast<NetWorkRecord*>(n->data));
    }
    g_inPump = 0;
    return 0;
}

int EndNetWork() {
    if (!g_net.initialised) return 0;
    LogWrite(SJ("ネットワーク関連の終了処理を行います \n"));
    EnsureList();
    // Closes the head record until the list is empty, because each close unlinks the node.
    while (g_head.next != &g_tail)
        CloseNetWork(int(g_head.next->id));
    net::Close(g_net.listener);
    // Everything resets except rawMode and keepClosed, which carry over to the next StartNetWork.
    g_net = NetWorkState{0, -1, g_net.rawMode, g_net.keepClosed, -1};
    LogWrite(SJ("ネットワーク関連の終了処理は完了しました\n"));
    return 0;
}

int LogNetWorkError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatTextV(format, args);
    va_end(args);
    return LogWrite(FormatText(SJ("ネットワークログ。%s[%d]"), message.c_str(), net::LastError()).c_str());
}

// --- Setting up ---

int StartNetWork() {
    EnsureList();
    g_net.initialised = 1;
    return 0;
}

int SetNetWorkRawMode(int flag) {
    g_net.rawMode = flag != 0;
    return 0;
}

int SetKeepClosedNetWork(int flag) {
    g_net.keepClosed = flag != 0;
    return 0;
}

int ListenNetWork(const char* ipv4, int port, int* boundPort) {
    // Only one listener at a time; a second call fails until EndNetWork.
    if (!g_net.initialised || g_net.listener >= 0) return -1;
    g_net.listener = net::Listen(ipv4, port, boundPort);
    return g_net.listener >= 0 ? 0 : LogNetWorkError("listen %s:%d", ipv4, port);
}

int ConnectNetWork(const char* host, int port) {
    if (!g_net.initialised) return -1;
    int inProgress = 0;
    uint32_t address = 0;
    uint16_t peerPort = 0;
    const int socket = net::Connect(host, port, &inProgress, &address, &peerPort);
    if (socket < 0) return LogNetWorkError("connect %s:%d", host ? host : "", port);
    const int handle = NewRecord(socket);
    if (handle == -1) {
        net::Close(socket);
        return -1;
    }
    NetWorkRecord* r = g_connections.Get(handle);
    // A non-blocking connect starts out connecting. The pump's poll later marks it connected or
    // ends the wait.
    r->connecting = inProgress;
    r->connected = !inProgress;
    r->peerAddress = address;
    r->peerPort = peerPort;
    return handle;
}
