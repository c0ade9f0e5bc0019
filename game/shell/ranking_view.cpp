// The ranking viewer (scene 10): the ten best runs of each difficulty and character, with the best
// money earned of the table and of all eight tables.
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

struct Place {
    int x, y;
};
// The x of each difficulty caption image, indexed by rankingPage 0..3, all on row 68.
constexpr Place kDifficultyCaption[4] = {{287, 68}, {264, 68}, {280, 68}, {249, 68}};

} // namespace

void RankingViewScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    const ScoreRecord& rec = ScoreFile();

    CloseOpenReplayFile();
    sh.RequestedBgm = 0;
    // A page outside 0..3 is reset here, before it indexes the tables and the captions below.
    if (sh.rankingPage < 0 || sh.rankingPage > 3) sh.rankingPage = 0;
    DrawMenuPicture();
    DrawCharacterIcons(scr.RankingCharacterCursor);
    DrawMenuBackground();
    SetDrawBlend(rdv::kBlendAlpha, 130);
    DrawGraphAt(20, 0, Res().playingScoreGraph, 1);
    SetDrawBlend(rdv::kBlendNone, 0);

    // Eight tables: t = page + 4 × character, so page 2 for character 1 is table 6.
    const int t = sh.rankingPage + 4 * scr.RankingCharacterCursor;
    DrawRecordCaption(12, rec.bestMoneyEarned[t] < 0 ? 0 : rec.bestMoneyEarned[t]);
    int64_t sum = 0;
    // The eight bests are summed in 64 bits and shown to four digits: a sum of 123456 shows 3456.
    for (int i = 0; i < 8; ++i) sum += rec.bestMoneyEarned[i];
    DrawGlyph(316, 440, 0);
    DrawGlyph(332, 440, 11);
    DrawGlyph(348, 440, 11);
    DrawRecordCaption(440, static_cast<int>(sum < 0 ? 0 : sum % 10000));

    for (int i = 0; i < 10; ++i) {
        const RankingEntry& e = rec.ranking[t][i];
        const int y = 105 + 30 * i;
        DrawRowNumber(y, i + 1);
        DrawGlyphName(y, e.name);
        DrawRowScore(y, e.score);
        DrawRowDate(y, e.year, e.month, e.day);
    }

    UpdateMenuKeyRepeat();
    if (MenuKeyActs(kRepeatUp)) {
        sh.rankingPage = sh.rankingPage == 0 ? 3 : sh.rankingPage - 1;
        PlayMoveSound();
    }
    if (MenuKeyActs(kRepeatDown)) {
        sh.rankingPage = sh.rankingPage == 3 ? 0 : sh.rankingPage + 1;
        PlayMoveSound();
    }
    // Left and Right both toggle between the two characters.
    if (MenuKeyActs(kRepeatLeft) || MenuKeyActs(kRepeatRight)) {
        scr.RankingCharacterCursor = scr.RankingCharacterCursor == 1 ? 0 : 1;
        PlayMoveSound();
    }
    // The caption is drawn after the keys are handled, so it shows the new page while the rows
    // above still show the old one for this frame.
    const Place& at = kDifficultyCaption[sh.rankingPage];
    DrawGraphAt(at.x, at.y, Res().difficultyItems[sh.rankingPage], 1);

    if (MenuKeyActs(kRepeatEsc)) {
        PlayCancelSound();
        sh.SceneNumber = 0;
    }
}
