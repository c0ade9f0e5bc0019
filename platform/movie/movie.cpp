// Movie streams over FFmpeg: libavformat reads the file, libavcodec decodes, libswscale converts each
// picture into the caller's pixel format and libswresample the sound into what the audio device plays.
// One decoder thread per movie runs one frame ahead of the movie's clock and publishes each frame
// into a one-slot buffer when it falls due; the draw path only polls that slot.
#include "platform/movie/movie.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace movie {

namespace {

constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 2;
// sws_scale may store whole vector words past a row's last pixel.
constexpr size_t kRowSlack = 64;

int BytesPerPixel(FrameFormat f) {
    switch (f) {
    case FrameFormat::Bgr24:
        return 3;
    case FrameFormat::Rgb565:
        return 2;
    case FrameFormat::Xrgb8888:
        return 4;
    }
    return 4;
}

AVPixelFormat AvFormatOf(FrameFormat f) {
    switch (f) {
    case FrameFormat::Bgr24:
        return AV_PIX_FMT_BGR24;
    case FrameFormat::Rgb565:
        return AV_PIX_FMT_RGB565LE;
    case FrameFormat::Xrgb8888:
        return AV_PIX_FMT_BGR0;
    }
    return AV_PIX_FMT_BGR0;
}

// Still pictures are not movies, even where a container reader would take them: a damaged picture
// file must stay a failed picture load.
bool IsStillImageReader(const AVInputFormat* f) {
    if (!f || !f->name) return false;
    const std::string name = f->name;
    if (name == "image2" || name == "image2pipe") return true;
    return name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0;
}

AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

} // namespace

struct Movie {
    AVFormatContext* container = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    int videoIndex = -1;
    int soundIndex = -1;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;

    FrameFormat format = FrameFormat::Xrgb8888;
    int width = 0, height = 0, pitch = 0;
    int64_t frameTime = 0, duration = 0;
    AVRational videoTimeBase{1, 1};
    int64_t lastPts = -1;
    bool inputOver = false; // the decoder has been told that no more packets come

    // Shared with the decoder thread, under mutex.
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool quit = false;
    bool playing = false;
    int64_t clockBase = 0;  // movie time when the clock last stopped or was set
    uint64_t playStart = 0; // Now() when it last started
    bool seekRequested = false;
    int64_t seekTarget = 0;
    int64_t discardBefore = -1; // frames ending at or before this time are skipped (after a seek)
    bool ended = false;
    std::vector<uint8_t> back, front; // back: decoder's own; front: the published frame
    bool haveBack = false;
    int64_t backPts = 0;
    bool frontReady = false;

    std::string tempFile; // a temporary copy that the movie removes (a library path), or ""
};

namespace {

std::atomic<uint64_t (*)()> g_clock{nullptr};
// The open movies, whose decoders a moved clock wakes.
std::mutex g_openGuard;
std::vector<Movie*> g_open;

// A clock that a test moves by hand: nothing is due until it moves, however long one waits.
bool ClockIsManual() { return g_clock.load() != nullptr; }

int64_t ClockLocked(const Movie* m) {
    return m->clockBase + (m->playing ? int64_t(Now() - m->playStart) : 0);
}

// Waits for the movie's next event: the decoder publishing or ending, a command, the clock moving;
// on the monotonic clock at most until `until`.
void WaitLocked(Movie* m, std::unique_lock<std::mutex>& lock, uint64_t until) {
    const uint64_t now = Now();
    if (ClockIsManual() || until == UINT64_MAX)
        m->wake.wait(lock);
    else if (until > now)
        m->wake.wait_for(lock, std::chrono::microseconds(until - now));
}

void QueueSound(Movie* m, const AVFrame* f) {
    if (!m->resampler || !m->device) return;
    const int outMax = swr_get_out_samples(m->resampler, f->nb_samples);
    if (outMax <= 0) return;
    std::vector<int16_t> out(size_t(outMax) * kSoundChannels);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int got = swr_convert(m->resampler, outPlanes, outMax,
                                const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (got > 0) SDL_QueueAudio(m->device, out.data(), Uint32(got * kSoundChannels * sizeof(int16_t)));
}

// Converts the picture just received into m->back and gives its time on the movie's clock.
bool ConvertPicture(Movie* m, int64_t* pts) {
    const int64_t t = m->picture->best_effort_timestamp;
    int64_t micros;
    if (t == AV_NOPTS_VALUE) {
        micros = m->lastPts < 0 ? 0 : m->lastPts + m->frameTime;
    } else {
        micros = av_rescale_q(t, m->videoTimeBase, AVRational{1, 1000000});
        if (m->container->start_time != AV_NOPTS_VALUE) micros -= m->container->start_time;
    }
    m->lastPts = micros = std::max<int64_t>(micros, 0);
    m->scaler = sws_getCachedContext(m->scaler, m->picture->width, m->picture->height,
                                     AVPixelFormat(m->picture->format), m->width, m->height,
                                     AvFormatOf(m->format), SWS_POINT, nullptr, nullptr, nullptr);
    const bool ok = m->scaler && m->picture->width == m->width && m->picture->height == m->height;
    if (ok) {
        uint8_t* planes[4] = {m->back.data(), nullptr, nullptr, nullptr};
        int strides[4] = {m->pitch, 0, 0, 0};
        sws_scale(m->scaler, m->picture->data, m->picture->linesize, 0, m->picture->height, planes, strides);
        // The unused byte of a 32-bit pixel is all ones, as in the library's own X8R8G8B8 pictures,
        // so that frames can be copied as they are (a colour key compares whole pixels).
        if (m->format == FrameFormat::Xrgb8888)
            for (int y = 0; y < m->height; ++y) {
                uint8_t* row = m->back.data() + size_t(y) * size_t(m->pitch);
                for (int x = 0; x < m->width; ++x)
                    row[4 * x + 3] = 0xFF;
            }
    }
    av_frame_unref(m->picture);
    *pts = micros;
    return ok;
}

void DecodeSoundPacket(Movie* m) {
    if (!m->sound || avcodec_send_packet(m->sound, m->packet) != 0) return;
    AVFrame* f = av_frame_alloc();
    while (f && avcodec_receive_frame(m->sound, f) == 0) {
        QueueSound(m, f);
        av_frame_unref(f);
    }
    av_frame_free(&f);
}

// Reads on until the next picture is decoded (decoding sound packets on the way); true with it
// converted into m->back. False at the end of the stream or on a damaged one.
bool DecodeNextPicture(Movie* m, int64_t* pts) {
    for (;;) {
        const int r = avcodec_receive_frame(m->video, m->picture);
        if (r == 0) return ConvertPicture(m, pts);
        if (r != AVERROR(EAGAIN) || m->inputOver) return false;
        if (av_read_frame(m->container, m->packet) < 0) {
            // No more input: the decoder hands out what it still holds, then ends.
            avcodec_send_packet(m->video, nullptr);
            m->inputOver = true;
            continue;
        }
        if (m->packet->stream_index == m->videoIndex)
            avcodec_send_packet(m->video, m->packet);
        else if (m->packet->stream_index == m->soundIndex)
            DecodeSoundPacket(m);
        av_packet_unref(m->packet);
    }
}

void SeekStream(Movie* m, int64_t micros) {
    int64_t ts = micros;
    if (m->container->start_time != AV_NOPTS_VALUE) ts += m->container->start_time;
    av_seek_frame(m->container, -1, ts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m->video);
    if (m->sound) avcodec_flush_buffers(m->sound);
    if (m->device) SDL_ClearQueuedAudio(m->device);
    m->inputOver = false;
    m->lastPts = -1;
}

void DecoderLoop(Movie* m) {
    std::unique_lock<std::mutex> lock(m->mutex);
    while (!m->quit) {
        if (m->seekRequested) {
            const int64_t target = m->seekTarget;
            m->seekRequested = false;
            // While the stream moves, no frame is out and an end reached before no longer holds: a
            // taker must see Pending, not the old end.
            m->haveBack = false;
            m->frontReady = false;
            m->ended = false;
            lock.unlock();
            SeekStream(m, target);
            lock.lock();
            m->clockBase = target;
            m->playStart = Now();
            m->discardBefore = target;
            continue;
        }
        if (m->ended) {
            m->wake.wait(lock);
            continue;
        }
        if (!m->haveBack) {
            lock.unlock();
            int64_t pts = 0;
            const bool got = DecodeNextPicture(m, &pts);
            lock.lock();
            if (m->seekRequested || m->quit) continue;
            if (!got) {
                m->ended = true;
                m->wake.notify_all();
                continue;
            }
            // After a seek the frames before the target are decoded only to reach it; the frame
            // that covers the target is kept.
            if (m->discardBefore >= 0 && pts + m->frameTime <= m->discardBefore) continue;
            m->discardBefore = -1;
            m->backPts = pts;
            m->haveBack = true;
        }
        const int64_t now = ClockLocked(m);
        if (m->backPts > now) {
            WaitLocked(m, lock, m->playing ? Now() + uint64_t(m->backPts - now) : UINT64_MAX);
            continue;
        }
        // Due: publish it. A frame the draw path has not taken yet is replaced by the newer one.
        m->front.swap(m->back);
        m->frontReady = true;
        m->haveBack = false;
        m->wake.notify_all();
    }
}

void FreeMovie(Movie* m) {
    if (m->device) SDL_CloseAudioDevice(m->device);
    if (m->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    swr_free(&m->resampler);
    sws_freeContext(m->scaler);
    av_frame_free(&m->picture);
    av_packet_free(&m->packet);
    avcodec_free_context(&m->video);
    avcodec_free_context(&m->sound);
    avformat_close_input(&m->container);
    // Only once the reader has let go of it.
    if (!m->tempFile.empty()) sys::DeleteFile(m->tempFile.c_str());
    delete m;
}

// The sound track is optional: without a device (or with a sound the resampler cannot take) the
// movie plays silently.
void OpenSound(Movie* m) {
    const int index = av_find_best_stream(m->container, AVMEDIA_TYPE_AUDIO, -1, m->videoIndex, nullptr, 0);
    if (index < 0) return;
    m->sound = OpenDecoder(m->container->streams[index]);
    if (!m->sound) return;
    m->soundIndex = index;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, kSoundChannels);
    if (swr_alloc_set_opts2(&m->resampler, &outLayout, AV_SAMPLE_FMT_S16, kSoundRate, &m->sound->ch_layout,
                            m->sound->sample_fmt, m->sound->sample_rate, 0, nullptr) < 0 ||
        swr_init(m->resampler) < 0) {
        swr_free(&m->resampler);
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    m->audioStarted = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kSoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = kSoundChannels;
    want.samples = 1024;
    m->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// Opens systemPath; tempFile names a temporary copy that goes with the movie, failure included.
Movie* OpenAt(const char* systemPath, FrameFormat format, OpenError* error, const char* tempFile) {
    *error = OpenError::CannotOpen;
    Movie* m = new Movie;
    if (tempFile) m->tempFile = tempFile;
    m->format = format;
    if (avformat_open_input(&m->container, systemPath, nullptr, nullptr) < 0) {
        m->container = nullptr;
        FreeMovie(m);
        return nullptr;
    }
    if (IsStillImageReader(m->container->iformat)) {
        *error = OpenError::NotAMovie;
        FreeMovie(m);
        return nullptr;
    }
    if (avformat_find_stream_info(m->container, nullptr) < 0) {
        FreeMovie(m);
        return nullptr;
    }
    m->videoIndex = av_find_best_stream(m->container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = m->videoIndex >= 0 ? m->container->streams[m->videoIndex] : nullptr;
    if (!stream || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->codecpar->width <= 0 ||
        stream->codecpar->height <= 0) {
        *error = OpenError::NotAMovie;
        FreeMovie(m);
        return nullptr;
    }
    m->video = OpenDecoder(stream);
    m->packet = av_packet_alloc();
    m->picture = av_frame_alloc();
    if (!m->video || !m->packet || !m->picture) {
        FreeMovie(m);
        return nullptr;
    }
    m->videoTimeBase = stream->time_base;
    m->width = stream->codecpar->width;
    m->height = stream->codecpar->height;
    m->pitch = (BytesPerPixel(format) * m->width + 3) & ~3;
    const AVRational rate = av_guess_frame_rate(m->container, stream, nullptr);
    m->frameTime = rate.num > 0 && rate.den > 0 ? av_rescale(1000000, rate.den, rate.num) : 1000000 / 30;
    if (m->frameTime <= 0) m->frameTime = 1000000 / 30;
    m->duration = m->container->duration != AV_NOPTS_VALUE ? m->container->duration : 0;
    const size_t bytes = size_t(m->pitch) * size_t(m->height) + kRowSlack;
    m->back.assign(bytes, 0);
    m->front.assign(bytes, 0);

    OpenSound(m);

    // A movie must have at least one picture that decodes: a file cut short after its headers is
    // refused here rather than shown as an empty graph.
    int64_t pts = 0;
    if (!DecodeNextPicture(m, &pts)) {
        *error = OpenError::NotAMovie;
        FreeMovie(m);
        return nullptr;
    }
    m->backPts = pts;
    m->haveBack = true;
    *error = OpenError::None;
    m->thread = std::thread(DecoderLoop, m);
    std::lock_guard<std::mutex> open(g_openGuard);
    g_open.push_back(m);
    return m;
}

} // namespace

Movie* Open(const char* systemPath, FrameFormat format, OpenError* error) {
    OpenError dummy;
    if (!error) error = &dummy;
    *error = OpenError::CannotOpen;
    if (!systemPath) return nullptr;
    return OpenAt(systemPath, format, error, nullptr);
}

Movie* OpenMemory(const void* data, size_t size, FrameFormat format, OpenError* error) {
    OpenError dummy;
    if (!error) error = &dummy;
    *error = OpenError::CannotOpen;
    if (!data && size != 0) return nullptr;
    char name[4096];
    sys::File* file = sys::CreateTempFile(name, sizeof name);
    if (!file) return nullptr;
    const bool written = sys::WriteFile(file, data, size) == int64_t(size);
    const bool closed = sys::CloseFile(file) == 0;
    std::string systemPath;
    if (!written || !closed || sys::ResolvePath(name, &systemPath) != 0) {
        sys::DeleteFile(name);
        return nullptr;
    }
    return OpenAt(systemPath.c_str(), format, error, name);
}

void SetClock(uint64_t (*now)()) {
    g_clock.store(now);
    ClockMoved();
}

void ClockMoved() {
    std::lock_guard<std::mutex> open(g_openGuard);
    for (Movie* m : g_open) {
        // Taken and left, so that a decoder between reading the clock and waiting is not missed.
        { std::lock_guard<std::mutex> lock(m->mutex); }
        m->wake.notify_all();
    }
}

uint64_t Now() {
    uint64_t (*now)() = g_clock.load();
    return now ? now() : sys::MicroTime();
}

void Close(Movie* m) {
    if (!m) return;
    {
        std::lock_guard<std::mutex> open(g_openGuard);
        g_open.erase(std::remove(g_open.begin(), g_open.end(), m), g_open.end());
    }
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->quit = true;
    }
    m->wake.notify_all();
    if (m->thread.joinable()) m->thread.join();
    FreeMovie(m);
}

int Width(const Movie* m) {
    return m ? m->width : 0;
}
int Height(const Movie* m) {
    return m ? m->height : 0;
}
FrameFormat Format(const Movie* m) {
    return m ? m->format : FrameFormat::Xrgb8888;
}
int Pitch(const Movie* m) {
    return m ? m->pitch : 0;
}
int64_t FrameTime(const Movie* m) {
    return m ? m->frameTime : 0;
}
int64_t Duration(const Movie* m) {
    return m ? m->duration : 0;
}
bool HasSound(const Movie* m) {
    return m && m->sound;
}

void Play(Movie* m) {
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (m->playing) return;
        m->playStart = Now();
        m->playing = true;
    }
    if (m->device) SDL_PauseAudioDevice(m->device, 0);
    m->wake.notify_all();
}

void Pause(Movie* m) {
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (!m->playing) return;
        m->clockBase = ClockLocked(m);
        m->playing = false;
    }
    if (m->device) SDL_PauseAudioDevice(m->device, 1);
    m->wake.notify_all();
}

bool IsPlaying(const Movie* m) {
    if (!m) return false;
    std::lock_guard<std::mutex> lock(const_cast<Movie*>(m)->mutex);
    return m->playing;
}

int64_t Tell(const Movie* m) {
    if (!m) return 0;
    std::lock_guard<std::mutex> lock(const_cast<Movie*>(m)->mutex);
    return ClockLocked(m);
}

void Seek(Movie* m, int64_t micros) {
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->seekRequested = true;
        m->seekTarget = std::max<int64_t>(micros, 0);
        m->frontReady = false;
        // The clock stands at the target at once; the decoder catches up to it.
        m->clockBase = m->seekTarget;
        m->playStart = Now();
    }
    m->wake.notify_all();
}

namespace {

FrameState TakeLocked(Movie* m, void* pixels) {
    if (m->frontReady && !m->seekRequested) {
        std::memcpy(pixels, m->front.data(), size_t(m->pitch) * size_t(m->height));
        m->frontReady = false;
        m->wake.notify_all();
        return FrameState::Ready;
    }
    return m->ended && !m->seekRequested ? FrameState::Ended : FrameState::Pending;
}

} // namespace

FrameState TakeFrame(Movie* m, void* pixels) {
    if (!m || !pixels) return FrameState::Ended;
    std::lock_guard<std::mutex> lock(m->mutex);
    return TakeLocked(m, pixels);
}

FrameState WaitFrame(Movie* m, void* pixels, int timeoutMs) {
    if (!m || !pixels) return FrameState::Ended;
    std::unique_lock<std::mutex> lock(m->mutex);
    const uint64_t until = Now() + uint64_t(std::max(timeoutMs, 0)) * 1000;
    for (;;) {
        const FrameState s = TakeLocked(m, pixels);
        if (s != FrameState::Pending || Now() >= until) return s;
        WaitLocked(m, lock, until);
    }
}

} // namespace movie
