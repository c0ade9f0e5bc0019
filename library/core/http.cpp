// The HTTP/1.0 client: GET, POST and HEAD requests over a plain-byte connection, advanced one
// step per pump pass, with the body going to a file or to a memory block.
#include <cctype>
#include <cstring>
#include <new>

#include "library/core/clock.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/network.h"
#include "library/core/startup_seam.h"
#include "library/core/text.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file.h"

namespace {

HttpRecord* g_http[kHttpTableSize];
int g_httpCount = 0;

constexpr int kFileReceivePiece = 4096;
constexpr int kLineWaitLimit = 255; // bytes a header line may take before its line feed

// Gives null both for an index outside the table and for a free slot, so every public entry below
// returns -1 for either.
HttpRecord* Record(int index) {
    return index >= 0 && index < kHttpTableSize ? g_http[index] : nullptr;
}

// Compares case-insensitively only as far as the prefix reaches. A text shorter than the prefix
// fails at its terminating zero. For example, "content-length: 12" matches "Content-Length:".
bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*prefix))) {
            return false;
        }
    }
    return true;
}

// Sends all of a request; a peer that takes nothing for two seconds has gone.
bool SendAll(int net, const char* data, int length) {
    // Time is measured from this single start, so the two-second limit covers the whole send. The
    // send also ends at once when the accept state is no longer 1.
    const uint32_t start = WaitClockNow();
    while (length > 0) {
        // A partial send moves the pointer on. A result of zero or less means nothing was taken on
        // this try, so the loop sleeps 1 ms and tries again.
        const int n = NetWorkSend(net, data, length);
        if (n > 0) {
            data += n;
            length -= n;
        } else if (WaitClockNow() - start > 2000 || GetNetWorkAcceptState(net) != 1) {
            return false;
        } else {
            WaitClockSleep(1);
        }
    }
    return true;
}

// The next response line: 1 with a line, 0 to wait for the next pass, -1 when the request was
// ended (a line too long for the line reader, or a peer that ended in the middle of a line).
int ReadLine(int index, HttpRecord* h, char* line) {
    // Zero from the line reader means a full line is now in line; callers pass 256-byte buffers.
    if (NetWorkRecvLine(h->netHandle, line) == 0) return 1;
    char peeked[kLineWaitLimit];
    // Peeking tells a line still arriving apart from one that can never fit: 255 or more waiting
    // bytes with no line feed ends the request with state 2 and result 0.
    const int waiting = NetWorkRecvToPeek(h->netHandle, peeked, kLineWaitLimit);
    if (waiting >= kLineWaitLimit) {
        CloseHttpHandle(index, 2, 0);
        return -1;
    }
    // A peer that ended in the middle of a line gets result 3, the same result as a failed
    // connection or send.
    const NetWorkRecord* n = GetNetWorkRecord(h->netHandle);
    if (n == nullptr || n->peerEnded) {
        CloseHttpHandle(index, 2, 3);
        return -1;
    }
    return 0;
}

// GET lines end in CR LF and ask the peer to close, while POST and HEAD lines end in bare LF. HEAD
// sends no Host line. The POST body goes raw after the blank line, with exactly postLength bytes.
int SendRequest(int index, HttpRecord* h) {
    std::string request;
    switch (h->kind) {
    case kHttpGet:
        request = FormatText("GET %s HTTP/1.0\r\nHost: %s:%d\r\nConnection: close\r\n\r\n", h->path, h->host,
                             h->port);
        break;
    case kHttpPost:
        request = FormatText("POST %s HTTP/1.0\nHost: %s:%d\nContent-Length: %d\n\n", h->path, h->host,
                             h->port, h->postLength);
        request.append(h->postBody ? h->postBody : "", size_t(h->postLength));
        break;
    default:
        request = FormatText("HEAD %s HTTP/1.0\n\n", h->path);
        break;
    }
    if (!SendAll(h->netHandle, request.data(), int(request.size()))) return CloseHttpHandle(index, 2, 3);
    h->step = 1;
    return 0;
}

int ReadStatus(int index, HttpRecord* h) {
    char line[256];
    if (ReadLine(index, h, line) != 1) return 0;
    // The status line goes through the Content-Length parser, which reads the number after the
    // first space: "HTTP/1.0 200 OK" gives 200.
    const int status = ParseContentLength(line);
    if (status == 200) {
        h->step = 2;
        return 0;
    }
    if (h->kind == kHttpGet) LogWrite(FormatText(SJ("接続に失敗しました (戻り値:%d)"), status).c_str());
    // A 404 gives result 1. Any other non-200 status, including a line with no space (parsed as
    // -1), gives result 0; all of them end with final state 2.
    return CloseHttpHandle(index, 2, status == 404 ? 1 : 0);
}

int ReadHeader(int index, HttpRecord* h) {
    char line[256];
    if (ReadLine(index, h, line) != 1) return 0;
    // Any line without a colon is taken as the end of the header.
    if (std::strchr(line, ':') == nullptr) {
        // The empty line: a body for memory needs its length to have a place to go.
        if (h->outputKind == 1 && h->contentLength < 0) return CloseHttpHandle(index, 2, 2);
        // From step 3 a body of unknown length is read until the stream ends, and
        // ProcessHttpHandle counts that end as success.
        h->step = 3;
        // An empty body is complete now, before the peer's close could be taken for an early one.
        if (h->contentLength == 0) {
            h->step = 4;
            // Final state 0 with result -1 is the success pair used throughout.
            return CloseHttpHandle(index, 0, -1);
        }
        return 0;
    }
    // Header lines other than Content-Length are skipped.
    if (!StartsWithNoCase(line, "Content-Length:")) return 0;
    // "Content-Length: 1234" gives 1234. With no space after the colon the parser returns -1,
    // which leaves the length unknown.
    h->contentLength = ParseContentLength(line);
    if (h->outputKind == 1 && h->contentLength >= 0) {
        // A repeated Content-Length frees the earlier block first. A zero length still allocates 1
        // byte, so the caller gets a non-null block for an empty body.
        SV_FREE(*h->memory);
        *h->memory = SV_ALLOC(size_t(h->contentLength > 0 ? h->contentLength : 1));
        if (*h->memory == nullptr) return CloseHttpHandle(index, 2, 2);
    }
    return 0;
}

int ReadBody(int index, HttpRecord* h) {
    // With an unknown length only file output gets here, because ReadHeader ends memory output
    // without a length. Each read then asks for up to 4096 bytes.
    int ask = kFileReceivePiece;
    if (h->contentLength >= 0) {
        const int64_t left = h->contentLength - h->received;
        // Memory output asks for everything still due, received straight into the block at offset
        // received. File output caps each read at 4096: with length 10000 and 9000 received it
        // asks for 1000.
        if (h->outputKind == 1 || left < ask) ask = int(left);
    }
    if (ask > 0) {
        int n;
        if (h->outputKind == 1) {
            n = NetWorkRecv(h->netHandle, static_cast<char*>(*h->memory) + h->received, ask);
        } else {
            char piece[kFileReceivePiece];
            n = NetWorkRecv(h->netHandle, piece, ask);
            if (n > 0 && sys::WriteFile(h->file, piece, size_t(n)) != n) return CloseHttpHandle(index, 2, 2);
        }
        // No bytes this pass means waiting for the next one; the end of the stream is noticed in
        // ProcessHttpHandle, not here.
        if (n <= 0) return 0;
        h->received += n;
    }
    if (h->contentLength >= 0 && h->received >= h->contentLength) {
        h->step = 4;
        return CloseHttpHandle(index, 0, -1);
    }
    return 0;
}

// POST has no steps of its own: HttpPost forwards to HttpGet.
int RunStep(int index, HttpRecord* h) {
    switch (h->kind) {
    case kHttpGet:
        return HttpGet(index);
    case kHttpPost:
        return HttpPost(index);
    default:
        return HttpHead(index);
    }
}

} // namespace

HttpRecord* GetHttpRecord(int index) {
    return Record(index);
}

// Reads a signed decimal after the first space and any spaces or tabs. No space gives -1, and no
// digits give 0. "Content-Length: 42" gives 42, and "-5" gives -5; the header readers treat any
// negative value as an unknown length.
int ParseContentLength(const char* line) {
    const char* blank = std::strchr(line, ' ');
    if (blank == nullptr) return -1;
    const char* p = blank + 1;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    // A number too large for the count is taken as the largest one (no body is ever that long).
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0') > 0x7FFFFFFF ? 0x7FFFFFFF : value * 10 + (*p - '0');
    return int(negative ? -value : value);
}

int HttpGet(int index) {
    HttpRecord* h = Record(index);
    if (h == nullptr) return -1;
    // Steps are 0 send, 1 status, 2 header lines, 3 body and 4 done. Each call handles at most one
    // line or one receive.
    switch (h->step) {
    case 0:
        return SendRequest(index, h);
    case 1:
        return ReadStatus(index, h);
    case 2:
        return ReadHeader(index, h);
    case 3:
        return ReadBody(index, h);
    default:
        return 0;
    }
}

int HttpPost(int index) {
    return HttpGet(index);
}

int HttpHead(int index) {
    HttpRecord* h = Record(index);
    if (h == nullptr) return -1;
    // HEAD shares the steps up to the header. It then succeeds at the first Content-Length line.
    // Without one it keeps waiting, and when the stream ends ProcessHttpHandle records a failure
    // with result 3, because the kind is HEAD.
    if (h->step != 2) return HttpGet(index);
    char line[256];
    if (ReadLine(index, h, line) != 1) return 0;
    if (StartsWithNoCase(line, "Content-Length:")) {
        h->contentLength = ParseContentLength(line);
        return CloseHttpHandle(index, 0, -1);
    }
    return 0;
}

int ProcessHttpHandle(int index) {
    HttpRecord* h = Record(index);
    if (h == nullptr) return -1;
    // A finished record is left in place so the caller can read finalState, result and the output
    // before deleting it.
    if (h->finalState != -1) return 0;
    // A connection still being made has not closed.
    const NetWorkRecord* n = GetNetWorkRecord(h->netHandle);
    if (n != nullptr && n->connecting) return 0;
    // The stream counts as ended only once nothing buffered is left, so data that arrived before
    // the close is still read first.
    if (GetNetWorkAcceptState(h->netHandle) != 1 && GetNetWorkDataLength(h->netHandle) <= 0) {
        // Without a length the body ends where the stream ends.
        const bool bodyEnded = h->kind != kHttpHead && h->step == 3 && h->contentLength < 0;
        return bodyEnded ? CloseHttpHandle(index, 0, -1) : CloseHttpHandle(index, 2, 3);
    }
    return RunStep(index, h);
}

int ProcessHttpHandles() {
    // Each occupied slot moves at most one step per pass.
    for (int i = 0; i < kHttpTableSize; ++i) {
        if (g_http[i] != nullptr) ProcessHttpHandle(i);
    }
    return 0;
}

// Closing releases the connection, the POST copy and the caller's file. Only the first final state
// and result are kept, so later calls cannot overwrite a recorded outcome.
int CloseHttpHandle(int index, int finalState, int result) {
    HttpRecord* h = Record(index);
    if (h == nullptr) return -1;
    if (h->netHandle != -1) {
        CloseNetWork(h->netHandle);
        h->netHandle = -1;
    }
    SV_FREE(h->postBody);
    h->postBody = nullptr;
    if (h->file != nullptr) {
        sys::CloseFile(h->file);
        h->file = nullptr;
    }
    if (h->finalState == -1) h->finalState = finalState;
    if (h->result == -1) h->result = result;
    // On any failure the caller's block is freed and its pointer set to null. On success the block
    // stays with the caller.
    if (h->finalState != 0 && h->memory != nullptr) {
        SV_FREE(*h->memory);
        *h->memory = nullptr;
    }
    return 0;
}

int DeleteHttpHandle(int index) {
    HttpRecord* h = Record(index);
    if (h == nullptr) return -1;
    // Closing first releases the connection and file before the record itself is freed.
    CloseHttpHandle(index, 0, -1);
    SV_FREE(h);
    g_http[index] = nullptr;
    --g_httpCount;
    return 0;
}

int DeleteAllHttpHandles() {
    for (int i = 0; i < kHttpTableSize; ++i) {
        if (g_http[i] != nullptr) DeleteHttpHandle(i);
    }
    return 0;
}

int ClearHttpHandleTable() {
    // Nulls the slots without freeing them, which suits only a table holding no live records, such
    // as at start-up.
    std::memset(g_http, 0, sizeof g_http);
    g_httpCount = 0;
    return 0;
}

int StartHttpRequest(int kind, const char* host, int port, const char* path, const void* body, int bodyLength,
                     sys::File* file, void** memory) {
    if (kind < kHttpGet || kind > kHttpHead || host == nullptr || path == nullptr) return -1;
    // Host and path must fit their fixed fields together with the terminator.
    if (std::strlen(host) >= sizeof HttpRecord::host || std::strlen(path) >= sizeof HttpRecord::path)
        return -1;
    // When both outputs are given, the file is used and memory is ignored.
    if (file == nullptr && memory == nullptr) return -1;
    if (bodyLength < 0 || (bodyLength > 0 && body == nullptr)) return -1;
    int index = 0;
    // The lowest free slot becomes the handle; a full table returns -1.
    while (index < kHttpTableSize && g_http[index] != nullptr)
        ++index;
    if (index == kHttpTableSize) return -1;
    if (!GetNetWorkState().initialised) StartNetWork();
    HttpRecord* h = static_cast<HttpRecord*>(SV_ALLOC_ZEROED(sizeof(HttpRecord)));
    if (h == nullptr) return -1;
    h->kind = kind;
    h->finalState = -1;
    h->result = -1;
    h->contentLength = -1;
    // outputKind 1 means memory and 0 means file, the values tested by ReadHeader and ReadBody.
    h->outputKind = file == nullptr ? 1 : 0;
    h->file = file;
    h->memory = file == nullptr ? memory : nullptr;
    // The caller's pointer stays null until a Content-Length line allocates the block.
    if (h->memory) *h->memory = nullptr;
    CopyString(h->host, host);
    CopyString(h->path, path);
    h->port = port;
    // A body is kept only for POST; other kinds ignore it.
    h->postLength = kind == kHttpPost ? bodyLength : 0;
    if (h->postLength > 0) {
        h->postBody = static_cast<char*>(SV_ALLOC(size_t(h->postLength)));
        if (h->postBody == nullptr) {
            SV_FREE(h);
            return -1;
        }
        CopyBytes(h->postBody, body, h->postLength);
    }
    h->netHandle = ConnectNetWork(host, port);
    g_http[index] = h;
    ++g_httpCount;
    // A failed connect still returns a valid index, with the record already closed as state 2,
    // result 3, so the caller learns of the failure through the record.
    if (h->netHandle == -1) {
        CloseHttpHandle(index, 2, 3);
    } else if (NetWorkRecord* n = GetNetWorkRecord(h->netHandle)) {
        n->framed = 0; // HTTP is a plain byte stream
    }
    return index;
}

void RegisterNetWorkSeam() {
    LibrarySeam& seam = GetLibrarySeam();
    // These entries let init.cpp's seam steps reach this file. ProcessEachHttpHandle points to the
    // same pass as ProcessHttpHandles.
    seam.ClearHttpHandleTable = ClearHttpHandleTable;
    seam.DeleteAllHttpHandles = DeleteAllHttpHandles;
    seam.EndNetWork = EndNetWork;
    seam.PumpNetWorkMessages = PumpNetWorkMessages;
    seam.ProcessHttpHandles = ProcessHttpHandles;
    seam.ProcessEachHttpHandle = ProcessHttpHandles;
}
