// Sound start-up and shutdown with their log lines, the music handle table over the MIDI layer,
// the WAV capture header and the full-path builder.
#include "library/sound/system.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/text.h"
#include "library/sound/convert_internal.h"
#include "library/sound/sounddata.h"
#include "platform/audio/audio.h"
#include "platform/midi/midi.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file.h"

int32_t SoundCreateType = 0;
int32_t MusicPlayMode = 0;

namespace {

// Played for as long as the system is up, and released at termination.
SoundBuffer g_silentBuffer{};
WaveFormatEx g_primaryFormat{};
// The one MCI state shared by every music handle. CheckMusicPlaying reads it and
// RefreshMusicPlayFlags updates it.
MciMusicState g_mci{};
int32_t g_currentMusic = -1; // the library's own current music (never set here)

// active allows only one capture at a time. frames counts the frames written so far, for the
// header that FinishWaveCapture writes.
struct WaveCapture {
    bool active = false;
    sys::File* file = nullptr;
    uint32_t frames = 0;
} g_capture;

HandleTable<MusicData>& MusicTable() {
    // A function-local static, built on first use.
    static HandleTable<MusicData> table(kHandleKindMusic, kHandleLimitMusic, HandleSlotChoice::UsedEnd);
    return table;
}

MusicData* GetMusicData(int32_t handle) {
    // Lookups yield null while the system is down.
    return SoundSystemIsUp() ? MusicTable().Get(handle) : nullptr;
}

const char* Ok(uint32_t flags, uint32_t bit) {
    return (flags & bit) ? "OK" : "NO";
}

void LogText(const std::string& text) {
    LogWrite(text.c_str());
}

// The silent buffer keeps the device busy for as long as the system is up.
void StartSilentBuffer() {
    // 400 bytes is 100 frames at 4 bytes each (stereo, 16 bits).
    WaveFormatEx f = MakePcmFormat(2, 16, 44100);
    if (CreateSoundBuffer(&g_silentBuffer, &f, 400, 0x8002) != 0) {
        LogWrite(SJ("無音バッファの作成に失敗しました"));
        return;
    }
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (LockSoundBuffer(&g_silentBuffer, 0, 400, &p1, &n1, &p2, &n2) != 0) {
        LogWrite(SJ("無音バッファのロックに失敗しました"));
        ReleaseSoundBuffer(&g_silentBuffer);
        return;
    }
    // Both parts of the lock are zeroed, because the locked area may wrap.
    std::memset(p1, 0, n1);
    if (p2) std::memset(p2, 0, n2);
    UnlockSoundBuffer(&g_silentBuffer, p1, n1, p2, n2);
    PlaySoundBuffer(&g_silentBuffer, 1);
}

void LogDevicesAndCaps(const AudioCaps& caps) {
    LogWrite(SJ("DirectSound デバイスを列挙します\n"));
    LogIndentIn();
    // Device names arrive as UTF-8 and are converted to Shift-JIS before EnumSoundDriversCallback
    // logs them.
    for (const AudioDeviceInfo& d : AudioEnumerateDevices()) {
        std::string description, module;
        sys::Utf8ToShiftJis(d.description.c_str(), &description);
        sys::Utf8ToShiftJis(d.module.c_str(), &module);
        EnumSoundDriversCallback(description.c_str(), module.c_str());
    }
    LogIndentOut();
    LogText(FormatText(SJ("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz "),
                       caps.maxSecondaryRate / 1000.0, caps.minSecondaryRate / 1000.0));
    LogText(FormatText(SJ("総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n"),
                       caps.totalHwMemBytes / 1024.0, caps.freeHwMemBytes / 1024.0));
    LogWrite(SJ("利用可能サンプリング精度\n"));
    LogText(FormatText(SJ(" プライマリ １６bit = %s  ８bit = %s "), Ok(caps.flags, kAudioCapsPrimary16Bit),
                       Ok(caps.flags, kAudioCapsPrimary8Bit)));
    LogText(FormatText(SJ(" セカンダリ １６bit = %s  ８bit = %s \n"),
                       Ok(caps.flags, kAudioCapsSecondary16Bit), Ok(caps.flags, kAudioCapsSecondary8Bit)));
    LogWrite(SJ("利用可能チャンネル\n"));
    LogText(FormatText(SJ(" プライマリ MONO = %s  STEREO = %s "), Ok(caps.flags, kAudioCapsPrimaryMono),
                       Ok(caps.flags, kAudioCapsPrimaryStereo)));
    LogText(FormatText(SJ(" セカンダリ MONO = %s  STEREO = %s \n"), Ok(caps.flags, kAudioCapsSecondaryMono),
                       Ok(caps.flags, kAudioCapsSecondaryStereo)));
}

} // namespace

int EnumSoundDriversCallback(const char* description, const char* module) {
    LogText(FormatText(SJ("モジュール名:%15s  ドライバ記述:%s "), module ? module : "",
                       description ? description : ""));
    return 1;
}

WaveFormatEx GetSoundPrimaryFormat() {
    return g_primaryFormat;
}

int InitializeDirectSound() {
    // A second start fails without logging.
    if (SoundSystemIsUp()) return -1;
    LogWrite(SJ("DirectSound の初期化を行います\n"));
    LogWrite(SJ("DirectSound インターフェースの取得を行います....  "));
    LogWrite(SJ("成功"));
    LogWrite(SJ("引き続きインターフェースの初期化処理...  "));
    // Opening the device stands for the interface's initialisation; the cooperative level and
    // the primary buffer have nothing that can fail over the mixer.
    if (AudioOpenDevice() != 0) return LogWrite(SJ("初期化に失敗しました\n"));
    LogWrite(SJ("成功"));
    // The system is marked up before the primary format, the silent buffer and the stream list are
    // set up.
    SetSoundSystemUp(true);

    AudioCaps caps{};
    AudioGetCaps(&caps);
    // Stereo and 16 bits are chosen when the device supports them, and the rate is capped at
    // 44100. Example: a maximum of 48000 gives 44100, and 22050 stays 22050.
    const uint16_t channels = (caps.flags & kAudioCapsPrimaryStereo) ? 2 : 1;
    const uint16_t bits = (caps.flags & kAudioCapsPrimary16Bit) ? 16 : 8;
    const uint32_t rate = caps.maxSecondaryRate < 44100 ? caps.maxSecondaryRate : 44100;
    g_primaryFormat = MakePcmFormat(channels, bits, rate);
    // A failure here is only logged, and start-up goes on.
    if (AudioSetPrimaryFormat(ToAudioFormat(g_primaryFormat)) != 0) {
        LogWrite(SJ("DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n"));
    }
    StartSilentBuffer();
    SoundCreateType = 0;
    OggOutputBytesPerSample = 2;
    InitStreamSoundList();
    LogDevicesAndCaps(caps);
    LogWrite(SJ("DirectSound の初期化は正常に終了しました\n"));
    DeleteAllSoundHandles();
    return 0;
}

int TerminateDirectSound() {
    if (!SoundSystemIsUp()) return -1;
    // The capture header is written before anything shuts down, and every handle is deleted before
    // the device closes.
    FinishWaveCapture();
    DeleteAllSoundHandles();
    DeleteAllMusicHandles();
    StopSoundBuffer(&g_silentBuffer);
    ReleaseSoundBuffer(&g_silentBuffer);
    AudioCloseDevice();
    SetSoundSystemUp(false);
    LogWrite(SJ("DirectSound の終了処理は正常に終了しました\n"));
    return 0;
}

// ---- Music ------------------------------------------------------------------------------------

MciMusicState& GetMciMusicState() {
    return g_mci;
}

int32_t AddMusicData(int32_t handle) {
    if (!SoundSystemIsUp()) return -1;
    return MusicTable().Add(handle);
}

int32_t GetMusicHandleCount() {
    return MusicTable().Count();
}

int CheckMusicPlaying(int32_t handle) {
    MusicData* m = GetMusicData(handle);
    if (!m) return -1;
    // In mode 0 the shared MCI flag is reported, not the record's own flag.
    return MusicPlayMode == 0 ? g_mci.playing : m->playing;
}

void RefreshMusicPlayFlags() {
    // The MIDI layer's end reports stand for MCI's notification: a play that ended by itself
    // restarts when the music loops, else the device closes.
    int device = 0;
    // All pending end reports are drained. Only the current device, and only while it is playing,
    // is acted on; the rest are dropped.
    while (midi::TakeFinished(&device) == 1) {
        if (device == g_mci.deviceId && g_mci.playing) HandleMciMusicNotify();
    }
}

void HandleMciMusicNotify() {
    // A looping music restarts from its start. Otherwise the device is closed and the state
    // cleared, provided it was playing.
    if (g_mci.loop == 1) {
        midi::PlayFromStart(g_mci.deviceId);
        g_mci.playing = 1;
    } else if (g_mci.playing == 1) {
        midi::Close(g_mci.deviceId);
        g_mci.deviceId = 0;
        g_mci.playing = 0;
    }
}

int StopMusicHandle(int32_t handle) {
    MusicData* m = GetMusicData(handle);
    if (!m) return -1;
    // loop is cleared first, so that HandleMciMusicNotify closes the device instead of restarting
    // it.
    g_mci.loop = 0;
    // Closing the device is immediate here; nothing waits for a notification.
    if (MusicPlayMode == 0) HandleMciMusicNotify();
    if (g_mci.tempFileExists) {
        sys::DeleteFile(g_mci.tempFile);
        g_mci.tempFileExists = 0;
    }
    m->playing = 0;
    m->playing2 = 0;
    return 0;
}

namespace {

void ReleaseMusicData(int32_t handle, MusicData* m) {
    // A playing music is stopped before its MIDI data is freed. The current music is forgotten if
    // it is this handle.
    if (CheckMusicPlaying(handle) == 1 || m->playing) StopMusicHandle(handle);
    SV_FREE(m->midiData);
    m->midiData = nullptr;
    m->midiSize = 0;
    if (g_currentMusic == handle) g_currentMusic = -1;
}

} // namespace

int DeleteMusicHandle(int32_t handle) {
    MusicData* m = GetMusicData(handle);
    if (!m) return -1;
    ReleaseMusicData(handle, m);
    return MusicTable().Delete(handle);
}

void DeleteAllMusicHandles() {
    MusicTable().DeleteAll(ReleaseMusicData);
}

int StopMusic() {
    // With no current music there is nothing to stop.
    if (g_currentMusic == -1) return 0;
    StopMusicHandle(g_currentMusic);
    DeleteMusicHandle(g_currentMusic);
    g_currentMusic = -1;
    return 0;
}

// ---- WAV capture ------------------------------------------------------------------------------

void BuildWaveCaptureHeader(uint32_t frames, uint8_t h[46]) {
    // Writes v in little-endian order at byte offset at.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = uint8_t(v >> (8 * i));
    };
    std::memcpy(h, "RIFF", 4);
    // The RIFF size is the file size less 8: 46 − 8 = 38 header bytes plus 4 bytes per frame.
    // Example: 100 frames give 438.
    put32(4, 4 * frames + 38);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // An 18-byte format follows at offset 20, so "data" begins at offset 38.
    put32(16, 18);
    codec::WriteWaveFormat(MakePcmFormat(2, 16, 44100), h + 20);
    std::memcpy(h + 38, "data", 4);
    put32(42, 4 * frames);
}

int StartWaveCapture(const char* path) {
    if (g_capture.active || !path) return -1;
    sys::File* f = sys::OpenFile(path, sys::FileMode::Write);
    if (!f) return -1;
    // 46 zero bytes hold the header's place until FinishWaveCapture rewrites it with the frame
    // count.
    uint8_t header[46]{};
    sys::WriteFile(f, header, sizeof header);
    g_capture.file = f;
    g_capture.frames = 0;
    g_capture.active = true;
    return 0;
}

int AddWaveCaptureFrames(const int16_t* frames, uint32_t count) {
    if (!g_capture.active) return -1;
    // Each frame is 4 bytes. A short write returns -1 and does not count the frames.
    if (sys::WriteFile(g_capture.file, frames, size_t(count) * 4) != int64_t(count) * 4) return -1;
    g_capture.frames += count;
    return 0;
}

int FinishWaveCapture() {
    if (!g_capture.active) return -1;
    uint8_t header[46];
    BuildWaveCaptureHeader(g_capture.frames, header);
    // Rewinds to offset 0 and rewrites the header over the placeholder.
    sys::SeekFile(g_capture.file, 0, 0);
    sys::WriteFile(g_capture.file, header, sizeof header);
    sys::CloseFile(g_capture.file);
    g_capture.file = nullptr;
    g_capture.active = false;
    return 0;
}

// ---- Paths ------------------------------------------------------------------------------------

int BuildFullPath(const char* relative, char* output, size_t outputSize, const char* base) {
    if (!output || outputSize == 0) return -1;
    std::string baseText;
    if (base) {
        baseText = base;
    } else {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return -1;
        baseText = cwd;
    }
    std::string out;
    const char* rest = relative ? relative : "";
    // An empty relative path returns the base unchanged, with any trailing separator kept.
    if (!relative || !*relative) {
        out = baseText;
    } else {
        // A leading separator starts from the root. out stays empty, and each component adds its
        // own "/".
        if (*rest == '/' || *rest == '\\') {
            ++rest; // from the root
        } else {
            out = baseText;
            // One trailing separator is dropped from the base, so joining does not double it.
            if (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
        }
        // Components, a Shift-JIS lead byte keeping its trail byte (which may be a '\').
        std::vector<std::string> parts;
        std::string part;
        bool more = *rest != 0;
        // Splits on either separator. A trailing or doubled separator yields an empty component,
        // which makes the result -1.
        for (const char* p = rest; more;) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == 0 || c == '/' || c == '\\') {
                parts.push_back(part);
                part.clear();
                more = c != 0;
                ++p;
                continue;
            }
            part += char(c);
            // A lead byte with a following byte takes that byte too, so a trail byte equal to '\'
            // is not read as a separator.
            if (sys::IsShiftJisLeadByte(c) && p[1] != 0) {
                part += p[1];
                ++p;
            }
            ++p;
        }
        for (const std::string& comp : parts) {
            if (comp.empty()) return -1;
            if (comp == ".") continue;
            if (comp == "..") {
                // Removes the last "/" and everything after it. Example: "/a/b" becomes "/a". At
                // the root out becomes empty, and the check after the loop gives "/".
                size_t slash = out.find_last_of('/');
                out.erase(slash == std::string::npos ? 0 : slash);
                continue;
            }
            out += '/';
            out += comp;
        }
        if (out.empty()) out.push_back('/');
    }
    // The result must fit with its terminating zero, otherwise -1 is returned and output is left
    // untouched.
    if (out.size() + 1 > outputSize) return -1;
    std::memcpy(output, out.c_str(), out.size() + 1);
    return 0;
}
