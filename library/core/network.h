// Network connections: growable byte rings, connection handles over non-blocking sockets whose
// readiness the message pump polls, the framing of a byte stream into length-prefixed messages,
// and the HTTP/1.0 client that runs a step per pump pass.
#pragma once

#include <cstdint>

#include "library/core/fileaccess.h"

namespace sys {
struct File;
}

struct RingBuffer {
    uint8_t* data; // tracked
    int32_t read;
    int32_t write;
    int32_t stored;
    int32_t capacity;
};

int WrapRingBufferPositions(RingBuffer* ring);
// Room for needed more bytes: 0, or -1 (logged; the ring keeps what it holds).
int RingBufferReserve(RingBuffer* ring, int64_t needed);
int RingBufferAdd(RingBuffer* ring, const void* data, int count);
// 0, or -1 (nothing taken) when fewer than count bytes are stored. peek leaves them.
int RingBufferRead(RingBuffer* ring, void* destination, int count, int peek);
int RingBufferFree(RingBuffer* ring);

constexpr int kNetWorkTableSize = 4096;

struct NetWorkRecord {
    int32_t used;
    int32_t error;
    int32_t connected;
    int32_t closeNoticed;
    int32_t reserved;
    int32_t accepted;
    int32_t framed;
    int32_t autoClose;
    int32_t check;
    int32_t socket;
    int32_t incomingRemainder; // 0: the next 4 bytes are a length
    RingBuffer receive;
    int32_t incomingSize;
    int32_t completeBytes;
    RingBuffer send;
    int32_t outgoingRemainder; // while the header is unsent, the message's length (the header)
    int32_t headerRemainder;
    uint32_t peerAddress; // network order
    uint16_t peerPort;    // network order
    LinkListNode node;
    int32_t connecting; // an outgoing connection is still being made
    int32_t peerEnded;  // the peer has ended its side (bytes may still wait to be read)
};

struct NetWorkState {
    int32_t initialised;
    int32_t listener;     // the listening socket, -1 when none
    int32_t rawMode;      // new connections carry plain bytes
    int32_t keepClosed;   // closed connections stay until CloseNetWork
    int32_t lastAccepted; // the handle AcceptNetWork made last, -1 when none
};

NetWorkState& GetNetWorkState();
// The record of a live connection handle, or null.
NetWorkRecord* GetNetWorkRecord(int handle);

int RecvSocket(int handle);
int SendSocket(int handle);
// Framed: 0 or -1 (only whole messages are handed out); raw: the byte count, -1.
int NetWorkRecv(int handle, void* buffer, int length);
int NetWorkRecvToPeek(int handle, void* buffer, int length);
int NetWorkSend(int handle, const void* data, int length);
// The next line without its line feed into line (256 bytes). 0, or -1 when no whole line waits.
int NetWorkRecvLine(int handle, char* line);
int GetNetWorkDataLength(int handle);
int GetNetWorkAcceptState(int handle);
int CloseNetWork(int handle);
int AcceptNetWork();
// Socket events as the pump synthesises them.
constexpr int kNetEventRead = 1;
constexpr int kNetEventWrite = 2;
constexpr int kNetEventAccept = 8;
constexpr int kNetEventConnect = 16;
constexpr int kNetEventClose = 32;
int HandleSocketEvent(uint32_t event, int socket);
// closeFinished 1: first closes connections that are gone and seen, or failed.
int PumpNetWorkMessages(int closeFinished);
int EndNetWork();
int LogNetWorkError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Setting up the network and its connections (the parts a program adds on top).
int StartNetWork();
int SetNetWorkRawMode(int flag);
int SetKeepClosedNetWork(int flag);
// Listens on ipv4:port (0: any free port, written to *boundPort). 0, or -1.
int ListenNetWork(const char* ipv4, int port, int* boundPort);
// Starts a connection: its handle, or -1. It reports connected once the connection is made.
int ConnectNetWork(const char* host, int port);

// HTTP.
constexpr int kHttpTableSize = 100;
enum HttpKind { kHttpGet = 0, kHttpPost = 1, kHttpHead = 2 };

struct HttpRecord {
    int32_t kind;
    int32_t step;
    int32_t finalState; // -1 running, 0 success, 2 error
    int32_t result;     // -1; on error 0 other status, 1 status 404, 2 no memory, 3 closed early
    int32_t netHandle;  // -1 when none
    int32_t outputKind; // 0 a file, 1 a memory block
    sys::File* file;
    void** memory;         // the caller's pointer to the body's block (tracked)
    int64_t contentLength; // -1 while not given
    int64_t received;
    char host[128];
    char path[256];
    char* postBody; // tracked
    int32_t postLength;
    int32_t port;
};

HttpRecord* GetHttpRecord(int index);
int ProcessHttpHandles();
int ProcessHttpHandle(int index);
int HttpGet(int index);
int HttpPost(int index);
int HttpHead(int index);
int CloseHttpHandle(int index, int finalState, int result);
int DeleteHttpHandle(int index);
int DeleteAllHttpHandles();
int ClearHttpHandleTable();
// The decimal number after the line's first blank, -1 without a blank.
int ParseContentLength(const char* line);
// Starts a request (kind of HttpKind) to host:port for path: its index, or -1. The body goes to
// file (which the request then owns and closes) or, when file is null, into a tracked block whose
// address lands in *memory (null again when the request fails). body/bodyLength: the POST body.
int StartHttpRequest(int kind, const char* host, int port, const char* path, const void* body, int bodyLength,
                     sys::File* file, void** memory);

// Fills the network entries of the start-up seam.
void RegisterNetWorkSeam();
