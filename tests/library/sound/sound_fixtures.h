// Shared helpers of the sound tests: WAV files built byte by byte, a memory-stream source, the log
// captured, and the sound system started on the mixer's manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/core/fileaccess.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/sound/convert.h"
#include "library/sound/system.h"
#include "platform/audio/audio.h"
#include "platform/sys/codepage.h"

namespace soundtest {

inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
inline void PutId(std::vector<uint8_t>& v, const char* id) {
    v.insert(v.end(), id, id + 4);
}

// A "fmt " chunk body of the given length (16, 18 or more; extra bytes zero).
inline std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                    size_t length, uint16_t blockAlign = 0) {
    std::vector<uint8_t> f;
    if (!blockAlign) blockAlign = uint16_t(channels * bits / 8);
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * blockAlign);
    Put16(f, blockAlign);
    Put16(f, bits);
    while (f.size() < length)
        f.push_back(0);
    f.resize(length);
    return f;
}

struct Chunk {
    const char* id;
    std::vector<uint8_t> body;
    uint32_t statedSize = 0xFFFFFFFF; // the size written in the head; default: the body's
};

// A RIFF WAVE file of the given chunks, each padded to even length.
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> body;
    PutId(body, "WAVE");
    for (const Chunk& c : chunks) {
        PutId(body, c.id);
        Put32(body, c.statedSize == 0xFFFFFFFF ? uint32_t(c.body.size()) : c.statedSize);
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) body.push_back(0);
    }
    std::vector<uint8_t> file;
    PutId(file, "RIFF");
    Put32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 37 + (i >> 8));
    return v;
}

// A memory stream over a vector; closes itself.
class Source {
  public:
    explicit Source(const std::vector<uint8_t>& bytes) : bytes_(bytes) {
        data_.functions = *GetMemoryStreamFunctions();
        data_.handle = OpenMemoryStream(bytes_.data(), bytes_.size());
    }
    ~Source() { CloseMemoryStream(data_.handle); }
    const StreamData* get() const { return &data_; }

  private:
    std::vector<uint8_t> bytes_;
    StreamData data_{};
};

// Every log text written while it lives (Shift-JIS), joined.
class LogCapture {
  public:
    LogCapture() {
        text().clear();
        SetLogOutputUnlocked(0);
        SetLogDebugSink([](const char* t, size_t n) { text().append(t, n); });
    }
    ~LogCapture() { SetLogDebugSink(nullptr); }
    // The log writes line feeds as CR LF.
    bool Has(const char* utf8) const {
        std::string want;
        for (const char* p = SJ(utf8); *p; ++p) {
            if (*p == '\n') want += '\r';
            want += *p;
        }
        return text().find(want) != std::string::npos;
    }
    static std::string& text() {
        static std::string s;
        return s;
    }
};

// The sound system up on the manual clock for the length of a test.
class SoundSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioSetManualClock(true);
        allocBefore_ = GetAllocCount();
        ASSERT_EQ(InitializeDirectSound(), 0);
        AudioSetCapture(true);
    }
    void TearDown() override {
        AudioSetCapture(false);
        AudioSetFaults(0);
        AudioFailDuplicatesAfter(-1);
        TerminateDirectSound();
        AudioSetManualClock(false);
        EXPECT_EQ(GetAllocCount(), allocBefore_) << "every sound block freed";
        EXPECT_EQ(AudioLiveBufferCount(), 0u);
    }
    static std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        AudioMixFrames(out.data(), frames);
        return out;
    }
    LogCapture log_;
    int allocBefore_ = 0;
};

} // namespace soundtest
