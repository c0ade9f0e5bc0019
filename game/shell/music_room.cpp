// The music room (scene 11): the nineteen tracks in two columns, those heard so far playable, and the
// playing track's title and pictures crossfading when the track changes.
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

constexpr int kTracks = 19;

bool Unlocked(int track) { return track >= 0 && track < kTracks && ScoreFile().musicUnlocked[track] == 1; }

// Number, title and the two pictures of a track along the bottom of the screen.
void DrawTrackCard(int track) {
    if (track < 0 || track >= kTracks) return;
    const GameResources& res = Res();
    DrawGlyphNumber(30, 443, 12, track + 1, 2);
    DrawGraphAt(60, 440, res.musicTitles[track + 1], 1);
    DrawGraphAt(360, 380, res.musicPictures[track][0], 1);
    DrawGraphAt(500, 380, res.musicPictures[track][1], 1);
}

} // namespace

void MusicRoomScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    const GameResources& res = Res();

    CloseOpenReplayFile();
    DrawMenuPicture();
    SetDrawBrightness(255, 255, 255);
    DrawMenuBackground();
    SetDrawBlend(rdv::kBlendAlpha, 130);
    DrawGraphAt(20, 10, res.musicRoomGraph, 1);

    const int selection = scr.MusicRoomColumn + 2 * scr.MusicRoomRow;
    for (int i = 0; i < kTracks; ++i) {
        SetDrawBlend(rdv::kBlendAlpha, i == selection ? 255 : 130);
        const int line = i / 2;
        const bool left = i % 2 == 0;
        DrawGlyphNumber(left ? 30 : 350, 83 + 32 * line, 12, i + 1, 2);
        DrawGraphAt(left ? 60 : 380, 80 + 32 * line, res.musicTitles[Unlocked(i) ? i + 1 : 0], 1);
    }
    SetDrawBlend(rdv::kBlendNone, 0);

    UpdateMenuKeyRepeat();
    if (MenuKeyActs(kRepeatUp)) {
        scr.MusicRoomRow = scr.MusicRoomRow <= 0 ? 9 : scr.MusicRoomRow - 1;
        PlayMoveSound();
    }
    if (MenuKeyActs(kRepeatDown)) {
        scr.MusicRoomRow = scr.MusicRoomRow >= 9 ? 0 : scr.MusicRoomRow + 1;
        PlayMoveSound();
    }
    if (MenuKeyActs(kRepeatLeft) || MenuKeyActs(kRepeatRight)) {
        scr.MusicRoomColumn = scr.MusicRoomColumn == 1 ? 0 : 1;
        PlayMoveSound();
    }
    if (scr.MusicRoomRow == 9) scr.MusicRoomColumn = 0;

    if (MenuKeyActs(kRepeatEsc)) {
        PlayCancelSound();
        sh.SceneNumber = 0;
    }
    // The selection as drawn this frame, before the moves above; the scene loop switches the track.
    if (MenuKeyActs(kRepeatZ) && selection != sh.RequestedBgm && Unlocked(selection)) {
        scr.MusicPreviousTrack = sh.RequestedBgm;
        scr.MusicFadeCounter = 255;
        sh.RequestedBgm = selection;
    }

    DrawGraphAt(358, 378, res.musicFrameGraph, 1);
    DrawGraphAt(498, 378, res.musicFrameGraph, 1);
    if (scr.MusicFadeCounter > 0) {
        SetDrawBlend(rdv::kBlendAlpha, scr.MusicFadeCounter);
        DrawTrackCard(scr.MusicPreviousTrack);
        SetDrawBlend(rdv::kBlendAlpha, 255 - scr.MusicFadeCounter);
        scr.MusicFadeCounter -= 5;
    }
    DrawTrackCard(sh.CurrentBgm);
    SetDrawBlend(rdv::kBlendNone, 0);
}
