// Network connections over loopback: the byte rings, framed messages split across reads and sent
// past a full socket buffer, hostile framing peers, and HTTP requests against a scripted server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "library/core/memory.h"
#include "library/core/message.h"
#include "library/core/network.h"
#include "library/core/startup_seam.h"
#include "manual_wait_clock.h"
#include "platform/sys/file.h"
#include "wait_until.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds a frame as the library's framed connections expect it: the body's length as four
// little-endian bytes, then the body. For example, Frame("XYZ") is 03 00 00 00 followed by X Y Z,
// and Frame("") is four zero bytes.
std::string Frame(const std::string& body) {
    const uint32_t n = uint32_t(body.size());
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + body;
}

// The same four length bytes with no body after them, so a test can send a header whose body is
// short, late or missing. For example, Le32(10) + "12345" is half of a ten-byte message.
std::string Le32(uint32_t n) {
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

// A blocking loopback client socket (with a small receive buffer when asked).
int ConnectTo(int port, int receiveBuffer = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The receive buffer is set before connect, so it is already in force when the connection is
    // set up.
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor is closed here, so a caller that gets -1 has nothing to close.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may accept only part of the bytes, so the loop resumes at done. MSG_NOSIGNAL makes
        // a write to a peer that has gone return an error instead of raising SIGPIPE.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        // An error or zero ends the loop silently; the caller learns how much arrived only from
        // what the other side reads.
        if (n <= 0) return;
        done += size_t(n);
    }
}

// Bytes waiting to be read on a socket.
int Readable(int fd) {
    int n = 0;
    // FIONREAD gives the count of bytes queued on the socket, or -1 when the ioctl fails.
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Reads exactly n bytes (or less when the peer ends or a generous deadline passes).
std::string ReadExactly(int fd, size_t n) {
    std::string out;
    const auto end = Clock::now() + kGenerousWait;
    while (out.size() < n && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Polling in 50 ms slices lets the deadline be checked even while no data comes.
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[65536];
        // Reading no more than is still missing leaves the bytes of the next frame in the socket
        // for the next call.
        const ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
        if (got <= 0) break;
        out.append(buffer, size_t(got));
    }
    return out;
}

// Runs pump passes until done() holds or a generous deadline passes; true when it held.
bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
        // Each check first runs one unlocked pump pass, so whatever the test waits for can only
        // progress through the pump.
        ProcessMessageUnlocked();
        return done();
    });
}

class NetWorkTest : public ::testing::Test {
  protected:
    // The allocation count is taken before StartNetWork, and TearDown ends the network before
    // comparing. So each block the connections allocated, including the listener's, must be freed
    // by then.
    void SetUp() override {
        ResetLibrarySeam();
        RegisterNetWorkSeam();
        ClearHttpHandleTable();
        blocks_ = GetAllocCount();
        StartNetWork();
    }
    void TearDown() override {
        // HTTP handles are deleted before EndNetWork, and the raw mode goes back to 0 before the
        // allocation check, so the next test starts from the same state.
        DeleteAllHttpHandles();
        EndNetWork();
        SetNetWorkRawMode(0);
        EXPECT_EQ(GetAllocCount(), blocks_) << "everything the connections held is freed";
        ResetLibrarySeam();
    }
    // A connection accepted by the library from a test client: the client's socket.
    int AcceptClient(int* handle, int receiveBuffer = 0) {
        int port = 0;
        // The first call in a test listens on port 0, so the system picks a free port. Later calls
        // find the listener open, leave port at 0 and keep port_.
        if (GetNetWorkState().listener < 0) {
            EXPECT_EQ(ListenNetWork("127.0.0.1", 0, &port), 0);
        }
        port_ = port ? port : port_;
        const int fd = ConnectTo(port_, receiveBuffer);
        // Clearing lastAccepted first means the wait below ends on this client's accept, not an
        // earlier one.
        GetNetWorkState().lastAccepted = -1;
        EXPECT_TRUE(PumpUntil([] { return GetNetWorkState().lastAccepted != -1; }));
        *handle = GetNetWorkState().lastAccepted;
        return fd;
    }
    int blocks_ = 0;
    int port_ = 0;
};

} // namespace

TEST(RingBuffer, GrowsWithItsBytesInOrderAndKeepsThemWhenGrowthFails) {
    const int blocks = GetAllocCount();
    // A ring that has wrapped, with capacity 8: "abc" sits at 5..7, then "def" at 0..2, so six
    // bytes are stored.
    RingBuffer ring{static_cast<uint8_t*>(SV_ALLOC(8)), 5, 3, 6, 8};
    std::memcpy(ring.data + 5, "abc", 3);
    std::memcpy(ring.data, "def", 3);
    // Adding five bytes to six stored overflows 8. The ring grows to 6 + 5 + 1000 = 1011 and
    // unwraps, so reading starts at 0 and writing at 11.
    ASSERT_EQ(RingBufferAdd(&ring, "ghijk", 5), 0);
    EXPECT_EQ(ring.capacity, 6 + 5 + 1000);
    EXPECT_EQ(ring.read, 0);
    EXPECT_EQ(ring.write, 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ring.data), 11), "abcdefghijk");

    char out[16] = {};
    // Asking for 12 of 11 bytes fails and leaves all 11 stored.
    EXPECT_EQ(RingBufferRead(&ring, out, 12, 0), -1) << "more than is stored";
    EXPECT_EQ(ring.stored, 11);
    EXPECT_EQ(RingBufferRead(&ring, out, 3, 1), 0);
    EXPECT_EQ(ring.read, 0) << "a peek does not move";
    EXPECT_EQ(RingBufferRead(&ring, out, 3, 0), 0);
    EXPECT_EQ(std::string(out, 3), "abc");

    // A failed growth and an impossible one keep what is queued.
    SetAllocFailAfter(0);
    EXPECT_EQ(RingBufferReserve(&ring, 5000), -1);
    SetAllocFailAfter(-1);
    EXPECT_EQ(RingBufferAdd(&ring, out, -1), -1);
    EXPECT_EQ(RingBufferReserve(&ring, 0xFFFFFFF0LL), -1);
    EXPECT_EQ(RingBufferReserve(&ring, 0x7FFFFFFFLL), -1);
    // The earlier read of three bytes took "abc" away, so 11 - 3 = 8 remain, and none of the
    // refused calls above changed that.
    EXPECT_EQ(ring.stored, 8);
    EXPECT_EQ(RingBufferRead(&ring, out, 8, 0), 0);
    EXPECT_EQ(std::string(out, 8), "defghijk");
    RingBufferFree(&ring);
    EXPECT_EQ(GetAllocCount(), blocks);
}

TEST_F(NetWorkTest, FramedMessagesSplitAcrossReads) {
    int h = -1;
    const int fd = AcceptClient(&h);
    ASSERT_NE(h, -1);
    EXPECT_EQ(GetNetWorkAcceptState(h), 1);
    EXPECT_EQ(GetNetWorkRecord(h)->accepted, 1);
    EXPECT_EQ(GetNetWorkRecord(h)->peerAddress, htonl(INADDR_LOOPBACK));

    // A 16-byte message in three pieces, the length itself split: complete only at its last byte.
    // Each piece has reached the library's socket before the library reads.
    const std::string message = Frame("0123456789abcdef");
    // Before each write, the library's own socket is sampled, then the test waits until the piece
    // shows up there. This makes every PumpNetWorkMessages(1) call read exactly one piece.
    const int librarySide = GetNetWorkRecord(h)->socket;
    // The pieces are 2 bytes (half the length), 9 bytes (the rest of the length and 7 body bytes)
    // and the last 9 body bytes, 20 in all.
    for (const auto& piece : {message.substr(0, 2), message.substr(2, 9), message.substr(11)}) {
        EXPECT_EQ(GetNetWorkDataLength(h), 0);
        const int waiting = Readable(librarySide);
        WriteAll(fd, piece);
        ASSERT_TRUE(WaitUntil([&] { return Readable(librarySide) >= waiting + int(piece.size()); }));
        PumpNetWorkMessages(1);
    }
    EXPECT_EQ(GetNetWorkDataLength(h), 16);
    // A second message arrives half: only whole messages are handed out.
    WriteAll(fd, Frame("XYZ") + Le32(10) + "12345");
    ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(h) == 19; }));
    char buffer[32] = {};
    EXPECT_EQ(NetWorkRecv(h, buffer, 20), -1) << "bytes of the unfinished message";
    EXPECT_EQ(GetNetWorkDataLength(h), 19);
    EXPECT_EQ(NetWorkRecvToPeek(h, buffer, 4), 0);
    EXPECT_EQ(NetWorkRecv(h, buffer, 19), 0);
    EXPECT_EQ(std::string(buffer, 19), "0123456789abcdefXYZ");
    EXPECT_EQ(GetNetWorkDataLength(h), 0);
    // "67890" completes the ten-byte message, the empty frame adds nothing and "!" adds one byte:
    // 10 + 1 = 11.
    WriteAll(fd, "67890" + Frame("") + Frame("!"));
    ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(h) == 11; }));
    EXPECT_EQ(NetWorkRecv(h, buffer, 11), 0);
    EXPECT_EQ(std::string(buffer, 11), "1234567890!");

    // Lines over a framed connection come from whole messages.
    WriteAll(fd, Frame("first line\nrest"));
    ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(h) == 15; }));
    char line[256];
    EXPECT_EQ(NetWorkRecvLine(h, line), 0);
    EXPECT_STREQ(line, "first line");
    // "rest" has no newline after it, so no line is returned; the next call reads those four bytes
    // raw.
    EXPECT_EQ(NetWorkRecvLine(h, line), -1);
    EXPECT_EQ(NetWorkRecv(h, buffer, 4), 0);

    // The peer leaves: the connection reports it, and once seen, the pump closes it.
    close(fd);
    // Seeing the peer gone sets the accept state to 0. A pump pass after that removes the record,
    // so the handle then finds nothing.
    ASSERT_TRUE(PumpUntil([&] { return GetNetWorkAcceptState(h) == 0; }));
    PumpNetWorkMessages(1);
    EXPECT_EQ(GetNetWorkRecord(h), nullptr);
}

TEST_F(NetWorkTest, SendsResumePastAFullSocketBuffer) {
    int h = -1;
    // The client's 4096-byte receive buffer keeps the socket from taking much, so most of the 8
    // MiB sent below must wait in the library's send ring.
    const int fd = AcceptClient(&h, 4096);
    ASSERT_NE(h, -1);
    // Far more than the socket buffers hold, while the peer reads nothing.
    std::string sent;
    for (int i = 0; i < 128; ++i) {
        std::string block(65536, char('A' + i % 26));
        // The first byte holds the block number, so blocks that arrive reordered or duplicated do
        // not compare equal.
        block[0] = char(i);
        ASSERT_EQ(NetWorkSend(h, block.data(), int(block.size())), 0);
        sent += block;
    }
    EXPECT_GT(GetNetWorkRecord(h)->send.stored, 0);
    std::string received;
    // The reader parses frames as it meets them, so the test does not assume that one NetWorkSend
    // call becomes one frame.
    std::thread reader([&] {
        // Whatever the message boundaries, the frames carry the bytes in order.
        while (received.size() < sent.size()) {
            const std::string header = ReadExactly(fd, 4);
            if (header.size() < 4) break;
            const uint32_t n = uint8_t(header[0]) | uint8_t(header[1]) << 8 | uint8_t(header[2]) << 16 |
                               uint32_t(uint8_t(header[3])) << 24;
            const std::string body = ReadExactly(fd, n);
            if (body.size() < n) break;
            received += body;
        }
    });
    // The pump keeps writing from the send ring as the reader frees room in the socket; an empty
    // ring means every byte has been handed to the socket.
    EXPECT_TRUE(PumpUntil([&] { return GetNetWorkRecord(h)->send.stored == 0; }));
    reader.join();
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size();
    // The peer answers with a message of its own.
    WriteAll(fd, Frame("ok"));
    ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(h) == 2; }));
    EXPECT_EQ(CloseNetWork(h), 0);
    EXPECT_EQ(GetNetWorkRecord(h), nullptr);
    EXPECT_EQ(CloseNetWork(h), -1) << "stale";
    close(fd);
}

TEST_F(NetWorkTest, HostileFramingPeersEndTheConnection) {
    struct Case {
        const char* name;
        std::string bytes;
        bool closes;        // the peer closes after sending
        bool libraryCloses; // the library closes while the peer holds the connection open
    };
    const std::vector<Case> cases = {
        {"a length past any ring", Le32(0xFFFFFFF0u) + "abc", false, false},
        {"a huge length and then nothing", Le32(0x7FFFFF00u) + "abc", true, false},
        {"half a length and then nothing", std::string("\x10\x00", 2), true, false},
        {"a message cut short", Le32(100) + "abc", true, false},
        {"a message that never ends, closed here", Le32(100) + "abc", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int h = -1;
        const int fd = AcceptClient(&h);
        ASSERT_NE(h, -1);
        const int64_t before = GetAllocTotalSize();
        WriteAll(fd, c.bytes);
        if (c.closes) shutdown(fd, SHUT_WR);
        if (c.libraryCloses) {
            // A length of 100 with three body bytes received leaves 97 outstanding, which shows
            // that the library holds the partial message.
            ASSERT_TRUE(PumpUntil([&] { return GetNetWorkRecord(h)->incomingRemainder == 97; }));
            ManualWaitClock clock;
            EXPECT_EQ(CloseNetWork(h), 0);
            // The manual clock records the wait without sleeping, so the one-second wait for the
            // rest of the message costs the test no time.
            EXPECT_EQ(clock.Waited(), 1000u) << "the wait for the rest lasts a second";
        }
        // Seen as gone or failed within seconds, then closed by the pump; nothing large allocated.
        EXPECT_TRUE(PumpUntil([&] {
            // Calling the accept-state getter each pass lets the connection be seen as gone or
            // failed; the pump then removes it.
            GetNetWorkAcceptState(h);
            return GetNetWorkRecord(h) == nullptr;
        }));
        // Growth stays under 1 MiB, so a huge announced length such as 0x7FFFFF00 is never
        // reserved up front.
        EXPECT_LT(GetAllocTotalSize() - before, 1 << 20);
        close(fd);
    }
}

TEST_F(NetWorkTest, RefusalsOfBadHandles) {
    char buffer[4];
    for (int h : {-1, 0, 0x48000000, 0x50000000}) {
        EXPECT_EQ(NetWorkRecv(h, buffer, 1), -1);
        EXPECT_EQ(NetWorkSend(h, buffer, 1), -1);
        EXPECT_EQ(GetNetWorkDataLength(h), -1);
        EXPECT_EQ(GetNetWorkAcceptState(h), -1);
        EXPECT_EQ(CloseNetWork(h), -1);
    }
    // A read event for a socket no connection owns is ignored and returns 0, not an error.
    EXPECT_EQ(HandleSocketEvent(kNetEventRead, 12345), 0) << "no connection has that socket";
    for (int i : {-1, -100, 100, 5}) {
        EXPECT_EQ(DeleteHttpHandle(i), -1);
        EXPECT_EQ(ProcessHttpHandle(i), -1);
        EXPECT_EQ(CloseHttpHandle(i, 2, 0), -1);
    }
    EXPECT_EQ(ParseContentLength("Content-Length: 42\r"), 42);
    // The expectations show that the number after a space is taken, so a status line gives its
    // code. Without the space the result is -1, and a value too large clamps to 0x7FFFFFFF.
    EXPECT_EQ(ParseContentLength("HTTP/1.0 404 Not Found"), 404);
    EXPECT_EQ(ParseContentLength("Content-Length:42"), -1);
    EXPECT_EQ(ParseContentLength("Content-Length: 99999999999999999999"), 0x7FFFFFFF);
}

namespace {

// A one-connection HTTP server on 127.0.0.1: reads a request (with its body when it names a
// length), answers with the given pieces a few milliseconds apart, and closes.
class ScriptedServer {
  public:
    explicit ScriptedServer(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding to port 0 lets the system choose the port; getsockname then reads the chosen one
        // back for port().
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 1);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        // The thread starts last, once port_ and pieces_ are set, because Serve reads them.
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }
    int port() const { return port_; }
    const std::string& request() {
        // Joining first ensures request_ is complete and no longer being written by the server
        // thread.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

  private:
    void Serve() {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, int(kGenerousWait.count())) <= 0) return;
        const int fd = accept(listener_, nullptr, nullptr);
        const auto end = Clock::now() + kGenerousWait;
        size_t headerEnd = std::string::npos;
        size_t need = 0;
        while (Clock::now() < end) {
            if (headerEnd == std::string::npos) {
                // Both blank-line forms end the headers, since the expected POST and HEAD requests
                // below use bare LF.
                for (const char* blank : {"\r\n\r\n", "\n\n"}) {
                    const size_t at = request_.find(blank);
                    if (at != std::string::npos) {
                        headerEnd = at + std::strlen(blank);
                        const size_t length = request_.find("Content-Length: ");
                        // A Content-Length counts only when it appears before the blank line; need
                        // is then the header end plus that length. For example, "Content-Length:
                        // 7" waits for seven body bytes.
                        need = headerEnd + (length < at ? std::stoul(request_.substr(length + 16)) : 0);
                        break;
                    }
                }
            }
            if (headerEnd != std::string::npos && request_.size() >= need) break;
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request_.append(buffer, size_t(n));
        }
        // Spaced so that the client is likely to read them apart; it must cope however they come.
        for (const std::string& piece : pieces_) {
            WriteAll(fd, piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        // Closing is what ends a response without a length, and what the close-early cases rely
        // on.
        close(fd);
    }
    std::vector<std::string> pieces_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

struct Outcome {
    // The -9 defaults stay when the request could not be started.
    int finalState = -9;
    int result = -9;
    std::string body; // memory output (empty when the block was taken back)
    bool blockKept = false;
};

// Runs one request to its end through the pump; the test fails when it does not end.
Outcome RunRequest(int kind, ScriptedServer& server, const std::string& postBody, const char* fileName) {
    Outcome o;
    // A non-null value lets the test see whether the request cleared the pointer; a pointer still
    // set afterwards marks a kept body.
    void* block = reinterpret_cast<void*>(1); // the request clears it
    sys::File* file = fileName ? sys::OpenFile(fileName, sys::FileMode::Write) : nullptr;
    // Either a file or the block pointer is passed, never both, matching fileName.
    const int index = StartHttpRequest(kind, "127.0.0.1", server.port(), "/data/x.bin", postBody.data(),
                                       int(postBody.size()), file, fileName ? nullptr : &block);
    EXPECT_NE(index, -1);
    if (index == -1) return o;
    // A final state of -1 means the request is still running.
    EXPECT_TRUE(PumpUntil([&] { return GetHttpRecord(index)->finalState != -1; }))
        << "the request ends by itself";
    HttpRecord* h = GetHttpRecord(index);
    o.finalState = h->finalState;
    o.result = h->result;
    if (!fileName && block != nullptr) {
        o.blockKept = true;
        o.body.assign(static_cast<char*>(block), size_t(h->received));
        // The body is freed with SV_FREE, so the allocation count checked in TearDown balances.
        SV_FREE(block);
    }
    EXPECT_EQ(DeleteHttpHandle(index), 0);
    return o;
}

std::string Ok(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string ReadWhole(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(NetWorkTest, HttpGetPostAndHead) {
    const std::string body = "body \x00\x01 bytes" + std::string(5000, 'z');
    {
        // The split falls 30 bytes in, inside the headers, so the status and header reading must
        // span two reads.
        ScriptedServer server({Ok(body).substr(0, 30), Ok(body).substr(30)});
        const Outcome o = RunRequest(kHttpGet, server, "", nullptr);
        EXPECT_EQ(o.finalState, 0);
        EXPECT_EQ(o.result, -1);
        EXPECT_TRUE(o.body == body);
        // GET lines end in CRLF and carry Host with the port and Connection: close. The POST and
        // HEAD requests below use bare LF, and HEAD has no Host.
        EXPECT_EQ(server.request(), "GET /data/x.bin HTTP/1.0\r\nHost: 127.0.0.1:" +
                                        std::to_string(server.port()) + "\r\nConnection: close\r\n\r\n");
    }
    {
        const std::string name =
            std::filesystem::temp_directory_path() / ("http_get_" + std::to_string(getpid()));
        ScriptedServer server({Ok(body)});
        const Outcome o = RunRequest(kHttpGet, server, "", name.c_str());
        EXPECT_EQ(o.finalState, 0);
        EXPECT_TRUE(ReadWhole(name.c_str()) == body);
        std::filesystem::remove(name);
    }
    {
        ScriptedServer server({Ok("posted")});
        const Outcome o = RunRequest(kHttpPost, server, "a=1&b=2", nullptr);
        EXPECT_EQ(o.finalState, 0);
        EXPECT_EQ(o.body, "posted");
        EXPECT_EQ(server.request(), "POST /data/x.bin HTTP/1.0\nHost: 127.0.0.1:" +
                                        std::to_string(server.port()) + "\nContent-Length: 7\n\na=1&b=2");
    }
    {
        // The header name is lower case and no body follows, yet the HEAD still ends with state 0.
        ScriptedServer server({"HTTP/1.0 200 OK\r\nServer: test\r\ncontent-length: 1234\r\n\r\n"});
        const Outcome o = RunRequest(kHttpHead, server, "", nullptr);
        EXPECT_EQ(o.finalState, 0);
        EXPECT_EQ(o.result, -1);
        EXPECT_EQ(server.request(), "HEAD /data/x.bin HTTP/1.0\n\n");
    }
}

TEST_F(NetWorkTest, HttpPeersThatFailOrMisbehave) {
    struct Case {
        const char* name;
        int kind;
        bool toFile;
        std::vector<std::string> pieces;
        int finalState;
        int result;
        std::string body; // the memory body or the file's bytes on success
    };
    // This header line is over 300 characters long, longer than the line reader takes.
    const std::string longLine = "X-Filler: " + std::string(300, 'f') + "\r\n";
    const std::vector<Case> cases = {
        {"404", kHttpGet, false, {"HTTP/1.0 404 Not Found\r\n\r\n"}, 2, 1, ""},
        {"404 to a head", kHttpHead, false, {"HTTP/1.0 404 Not Found\r\n\r\n"}, 2, 1, ""},
        {"500", kHttpPost, false, {"HTTP/1.0 500 Oops\r\n\r\n"}, 2, 0, ""},
        {"closed before the status", kHttpGet, false, {}, 2, 3, ""},
        {"closed inside the status line", kHttpGet, false, {"HTTP/1.0 20"}, 2, 3, ""},
        {"closed before the end of the body",
         kHttpGet,
         false,
         {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
         2,
         3,
         ""},
        {"more than its length, to memory",
         kHttpGet,
         false,
         {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA-BYTES"},
         0,
         -1,
         "abcd"},
        {"more than its length, to a file",
         kHttpGet,
         true,
         {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA"},
         0,
         -1,
         "abcd"},
        {"no length, to a file",
         kHttpGet,
         true,
         {"HTTP/1.0 200 OK\r\n\r\nuntil", " the end"},
         0,
         -1,
         "until the end"},
        {"no length, to memory", kHttpGet, false, {"HTTP/1.0 200 OK\r\n\r\nuntil the end"}, 2, 2, ""},
        {"a negative length, to memory",
         kHttpGet,
         false,
         {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nab"},
         2,
         2,
         ""},
        {"a header line longer than the line reader",
         kHttpGet,
         false,
         {"HTTP/1.0 200 OK\r\n" + longLine + "\r\nab"},
         2,
         0,
         ""},
        {"a zero length", kHttpGet, false, {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, 0, -1, ""},
    };
    const std::string name =
        std::filesystem::temp_directory_path() / ("http_peer_" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.pieces);
        const Outcome o = RunRequest(c.kind, server, "", c.toFile ? name.c_str() : nullptr);
        EXPECT_EQ(o.finalState, c.finalState);
        EXPECT_EQ(o.result, c.result);
        // A memory block survives only a successful request to memory; every failure takes it
        // back.
        EXPECT_EQ(o.blockKept, !c.toFile && c.finalState == 0) << "a failed request takes its block back";
        if (c.finalState == 0) {
            EXPECT_EQ(c.toFile ? ReadWhole(name.c_str()) : o.body, c.body);
        }
    }
    std::filesystem::remove(name);
}

TEST_F(NetWorkTest, NoServerAndEndingWithRequestsRunning) {
    // Nothing listens on the port: the request fails rather than waits.
    int port = 0;
    {
        // The probe binds a free port and closes it, so nothing listens there when the request
        // connects.
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(probe, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        close(probe);
    }
    void* block = nullptr;
    const int index = StartHttpRequest(kHttpGet, "127.0.0.1", port, "/", nullptr, 0, nullptr, &block);
    ASSERT_NE(index, -1);
    EXPECT_TRUE(PumpUntil([&] { return GetHttpRecord(index)->finalState != -1; }));
    // A refused connection ends with the same state and result as a server that closes before its
    // status line.
    EXPECT_EQ(GetHttpRecord(index)->finalState, 2);
    EXPECT_EQ(GetHttpRecord(index)->result, 3);
    // A request still running when the library ends is deleted with its connection.
    ScriptedServer silent({});
    const int running =
        StartHttpRequest(kHttpGet, "127.0.0.1", silent.port(), "/", nullptr, 0, nullptr, &block);
    ASSERT_NE(running, -1);
    // One pass gets the request under way against a server that never answers, before all handles
    // are deleted.
    ProcessMessageUnlocked();
    EXPECT_EQ(DeleteAllHttpHandles(), 0);
    EXPECT_EQ(GetHttpRecord(running), nullptr);
}
