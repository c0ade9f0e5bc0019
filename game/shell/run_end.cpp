// The end of a run (scene 112): the replay closed, a story run's score put into its ranking table;
// and the ranking's name entry (scene 113).
#include <algorithm>
#include <utility>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

RankingEntry* RunTable() {
    return ScoreFile().ranking[RankingTableIndex(Play().Difficulty, Player().PlayerCharacter)];
}

} // namespace

int InsertRankingEntry(RankingEntry table[10], int32_t score, int year, int month, int day) {
    if (score <= table[9].score) return -1;
    table[9].score = score;
    table[9].year = year;
    table[9].month = month;
    table[9].day = day;
    // One pass upward; an equal score does not pass an older entry. The new entry is followed
    // through the swaps, so a damaged, unsorted table cannot hand its row to another entry.
    int row = 9;
    for (int r = 9; r >= 1; --r) {
        if (table[r].score <= table[r - 1].score) continue;
        std::swap(table[r], table[r - 1]);
        if (row == r)
            row = r - 1;
        else if (row == r - 1)
            row = r;
    }
    return row;
}

void FinishGame() {
    FinishReplayRecording();
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    DateTimeRecord now{};
    GetLocalDateTime(&now);
    scr.runYear = now.year;
    scr.runMonth = now.month;
    scr.runDay = now.day;

    int row = -1;
    if (Play().practiceStage == 0) row = InsertRankingEntry(RunTable(), Player().score, now.year, now.month, now.day);
    if (row >= 0) {
        scr.NewEntryRow = row;
        sh.SceneNumber = 113;
    } else {
        sh.SceneNumber = RunReplayCanBeSaved() ? 114 : 0;
    }
}

void ScoreNameEntryScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    RankingEntry* table = RunTable();

    CloseOpenReplayFile();
    sh.RequestedBgm = 0;
    DrawMenuPicture();
    DrawMenuBackground();

    for (int r = 0; r < 10; ++r) {
        RankingEntry& e = table[r];
        const int y = 10 + 28 * r;
        const bool fresh = r == scr.NewEntryRow;
        SetDrawBlend(rdv::kBlendAlpha, fresh ? 255 : 100);
        if (fresh) {
            e.score = Player().score;
            e.year = scr.runYear;
            e.month = scr.runMonth;
            e.day = scr.runDay;
        }
        DrawRowNumber(y, r + 1);
        if (!fresh) DrawGlyphName(y, e.name);
        DrawRowScore(y, e.score);
        DrawRowDate(y, e.year, e.month, e.day);
    }

    NameEntryKeyboard();
    DrawTypedName(10 + 28 * scr.NewEntryRow);
}
