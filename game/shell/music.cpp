// The music switch: each track loaded on its first request (with the tracks that follow it in
// play), its loop point set, the old track stopped and the new one looped; and the sound-effect
// volume applied to every effect.
#include <algorithm>
#include <cstring>

#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

constexpr int kTracks = 19;
constexpr int kNoLoop = -1;

struct BgmTrack {
    const char* path;
    int loopPoint;      // in samples at 44100 Hz, or kNoLoop
    int preload[2];     // tracks loaded with this one (-1 none)
};

// Loop points are seconds × 44100 as the music was cut, truncated.
constexpr BgmTrack kBgmTracks[kTracks] = {
    {"Data/bgm/M001.mp3", kNoLoop, {-1, -1}},
    {"Data/bgm/M002.mp3", 44100, {2, -1}},
    {"Data/bgm/M003.mp3", 529200, {-1, -1}},
    {"Data/bgm/M004.mp3", 0, {4, -1}},
    {"Data/bgm/M005.mp3", 0, {-1, -1}},
    {"Data/bgm/M006.mp3", 0, {6, -1}},
    {"Data/bgm/M007.mp3", 498330, {-1, -1}},
    {"Data/bgm/M008.mp3", kNoLoop, {8, 9}},
    {"Data/bgm/M009a.mp3", 97461, {-1, -1}},
    {"Data/bgm/M009b.mp3", 425124, {-1, -1}},
    {"Data/bgm/M010.mp3", 0, {11, -1}},
    {"Data/bgm/M011.mp3", 90404, {-1, -1}},
    {"Data/bgm/M012.mp3", 0, {13, -1}},
    {"Data/bgm/M013.mp3", 88200, {-1, -1}},
    {"Data/bgm/M014.mp3", kNoLoop, {15, 16}},
    {"Data/bgm/M015.mp3", 639450, {-1, -1}},
    {"Data/bgm/M016.mp3", 238140, {-1, -1}},
    {"Data/bgm/M017.mp3", kNoLoop, {-1, -1}},
    {"Data/bgm/M018.mp3", kNoLoop, {-1, -1}},
};

// Volume 0..255 by sound-effect level 0..10.
constexpr int kEffectVolume[11] = {0, 5, 10, 20, 30, 40, 50, 60, 80, 110, 160};

// 1 once a track's file has been loaded: a track is loaded at most once in a library's life.
uint8_t g_bgmLoaded[kTracks];

void LoadTrack(int track) {
    if (track < 0 || g_bgmLoaded[track]) return;
    Res().bgm[track] = LoadSoundFile(kBgmTracks[track].path, 3, -1);
    g_bgmLoaded[track] = 1;
}

bool ValidTrack(int track) { return track >= 0 && track < kTracks; }

} // namespace

void ResetMusicTracks() {
    std::memset(g_bgmLoaded, 0, sizeof g_bgmLoaded);
    for (int& handle : Res().bgm) handle = 0;
}

const char* BgmTrackPath(int track) { return ValidTrack(track) ? kBgmTracks[track].path : nullptr; }

int MusicVolume() { return std::clamp(ScoreFile().musicVolume, 0, 10) * 25; }

int SoundEffectVolume() { return kEffectVolume[std::clamp(ScoreFile().soundEffectVolume, 0, 10)]; }

void PlayRequestedBgm() {
    ShellState& sh = Shell();
    GameResources& res = Res();
    const int r = sh.RequestedBgm;
    if (ValidTrack(r)) {
        ScoreFile().musicUnlocked[r] = 1;
        LoadTrack(r);
        for (int p : kBgmTracks[r].preload) LoadTrack(p);
        if (kBgmTracks[r].loopPoint != kNoLoop) SetSoundLoopPosition(kBgmTracks[r].loopPoint, res.bgm[r]);
    }
    if (ValidTrack(sh.CurrentBgm)) {
        // A track slowed down by the pause menu plays at its own rate next time.
        SetSoundHandleFrequency(-1, res.bgm[sh.CurrentBgm]);
        StopSoundHandle(res.bgm[sh.CurrentBgm]);
    }
    // A track number outside the table stops the music and plays nothing.
    sh.CurrentBgm = r;
    if (!ValidTrack(r)) return;
    PlaySoundHandle(res.bgm[r], rdv::kPlayLoop, 1);
    SetSoundHandleVolume(MusicVolume(), res.bgm[r]);
}

void ApplySoundEffectVolume() {
    const int volume = SoundEffectVolume();
    for (int i = 0; i < kCommonSoundRowCount; ++i) {
        const ResourceRow& row = kCommonSoundRows[i];
        // The echo is never played as an effect and keeps its own level.
        if (row.handle == &Res().echoSound) continue;
        SetSoundHandleVolume(volume, *row.handle);
    }
    for (int handle : Res().EnemyShotSoundTable) SetSoundHandleVolume(volume, handle);
}
