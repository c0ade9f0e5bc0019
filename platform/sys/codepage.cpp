// Code-page conversion through iconv and the interned Shift-JIS literals of SJ().
#include "platform/sys/codepage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace sys {

namespace {

const char* IconvName(int codePage) {
    switch (codePage) {
    case kCodePageShiftJis:
        return "CP932"; // not "SHIFT_JIS": that one maps 0x5C to the yen sign
    case kCodePageKorean:
        return "CP949";
    case kCodePageUtf8:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// Bytes of the character that starts at p (at most left), so a bad character is skipped whole.
size_t CharLength(int codePage, const unsigned char* p, size_t left) {
    size_t n = 1;
    if (codePage == kCodePageUtf8) {
        if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4;
        else if (p[0] >= 0xE0 && p[0] <= 0xEF) n = 3;
        else if (p[0] >= 0xC2 && p[0] <= 0xDF) n = 2;
        for (size_t i = 1; i < n && i < left; ++i)
            if ((p[i] & 0xC0) != 0x80) return i;
    } else if (codePage == kCodePageShiftJis) {
        if (IsShiftJisLeadByte(p[0])) n = 2;
    } else if (codePage == kCodePageKorean) {
        if (p[0] >= 0x81 && p[0] <= 0xFE) n = 2;
    }
    return n < left ? n : left;
}

} // namespace

int ConvertCodePage(int fromCodePage, int toCodePage, const char* text, size_t len, std::string* out) {
    const char* from = IconvName(fromCodePage);
    const char* to = IconvName(toCodePage);
    if (!from || !to || !out || (!text && len)) return -1;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;

    int result = 0;
    char* in = const_cast<char*>(text);
    size_t inLeft = len;
    char buffer[1024];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out->append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (no such character) or EINVAL (cut off at the end): one '?' for the character.
        result = -1;
        size_t skip = CharLength(fromCodePage, reinterpret_cast<unsigned char*>(in), inLeft);
        out->push_back('?');
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    iconv_close(cd);
    return result;
}

int ShiftJisToUtf8(const char* sjis, std::string* out) {
    return ConvertCodePage(kCodePageShiftJis, kCodePageUtf8, sjis, sjis ? std::strlen(sjis) : 0, out);
}

int Utf8ToShiftJis(const char* utf8, std::string* out) {
    return ConvertCodePage(kCodePageUtf8, kCodePageShiftJis, utf8, utf8 ? std::strlen(utf8) : 0, out);
}

} // namespace sys

const char* SJ(const char* utf8) {
    if (!utf8) return "";
    // Never destroyed: the texts must outlive every static destructor that may still log.
    static std::mutex* mutex = new std::mutex;
    static auto* table = new std::unordered_map<std::string, std::string>;
    std::lock_guard<std::mutex> lock(*mutex);
    auto it = table->find(utf8);
    if (it == table->end()) {
        std::string sjis;
        sys::Utf8ToShiftJis(utf8, &sjis);
        it = table->emplace(utf8, std::move(sjis)).first;
    }
    // Node-based map: the string and its bytes stay where they are for the life of the process.
    return it->second.c_str();
}
