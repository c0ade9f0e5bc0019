// The common resources, the stage start and the seven stage loaders through the game harness: every
// file loads with no failure in the log, each stage sets its numbers and replaces its pictures slot
// by slot, the character chooses stage 4's files, a stage start leaves play in its start state, and
// data that cannot be read is said once per file while the game plays on.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/core/log.h"
#include "library/graphics/graph.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

// Every line the library logs, as it logs it (Shift-JIS).
std::string g_log;
void KeepLog(const char* text, size_t length) { g_log.append(text, length); }

// The lines that say a file did not load.
std::vector<std::string> FailedLoads() {
    std::vector<std::string> failed;
    size_t start = 0;
    while (start < g_log.size()) {
        size_t end = g_log.find('\n', start);
        if (end == std::string::npos) end = g_log.size();
        const std::string line = g_log.substr(start, end - start);
        if (line.find(SJ("失敗")) != std::string::npos || line.find(SJ("ありません")) != std::string::npos)
            failed.push_back(line);
        start = end + 1;
    }
    return failed;
}

// What the library said on standard error about files it could not read, without the program's
// name before it: "<file> could not be read: <reason>".
std::vector<std::string> UnreadableFiles(const std::string& captured) {
    std::vector<std::string> said;
    std::istringstream in(captured);
    for (std::string line; std::getline(in, line);) {
        const size_t name = line.find(": ");
        if (name != std::string::npos && line.find(" could not be read: ") != std::string::npos)
            said.push_back(line.substr(name + 2));
    }
    return said;
}

// Starts the game and plays five seconds of a story run: play goes on whatever could not be loaded.
void StartAndPlayAWhile(gh::Game& game) {
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    ASSERT_TRUE(gh::StartRecordedRun(2, 0, 0));
    const uint64_t start = game.Hash();
    EXPECT_EQ(game.Run(300), 300);
    EXPECT_EQ(game.Scene(), 101);
    EXPECT_NE(game.Hash(), start);
}

class Resources : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        SetLogDebugSink(KeepLog);
    }
    void TearDown() override {
        game.End();
        SetLogDebugSink(nullptr);
    }
    void StartStageOf(int stage, int character) {
        Play().stage = stage;
        Player().PlayerCharacter = character;
        StartStage();
    }
    // Replaces the linked Data folder by one that lacks the given files (paths under the folder).
    void HideDataFiles(const std::vector<std::string>& hidden) {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(game.Folder()) / "Data";
        const fs::path source = fs::read_symlink(data);
        fs::remove(data);
        CopyTreeOfLinks(source, data, "Data", hidden);
    }
    static void CopyTreeOfLinks(const std::filesystem::path& from, const std::filesystem::path& to,
                                const std::string& relative, const std::vector<std::string>& hidden) {
        namespace fs = std::filesystem;
        fs::create_directory(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const std::string name = relative + "/" + entry.path().filename().string();
            bool hides = false, holds = false;
            for (const std::string& h : hidden) {
                hides = hides || h == name;
                holds = holds || h.rfind(name + "/", 0) == 0;
            }
            if (hides) continue;
            if (holds)
                CopyTreeOfLinks(entry.path(), to / entry.path().filename(), name, hidden);
            else
                fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
    gh::Game game;
};

TEST_F(Resources, TheCommonResourcesLoadWithNoFailure) {
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    EXPECT_EQ(FailedLoads(), std::vector<std::string>{});
    const GameResources& res = Res();
    for (int i = 0; i < kCommonImageRowCount; ++i) EXPECT_NE(*kCommonImageRows[i].handle, -1) << kCommonImageRows[i].path;
    for (int i = 0; i < kCommonSoundRowCount; ++i) EXPECT_NE(*kCommonSoundRows[i].handle, -1) << kCommonSoundRows[i].path;
    for (int kind = 0; kind < 192; ++kind) {
        char path[96];
        bool hasFile = kind >= 190 || BulletKindFile(kind, path, sizeof path);
        // Kinds that a stage shows with another kind's picture have a row of their own.
        for (int i = 0; i < kCommonImageRowCount; ++i) hasFile = hasFile || kCommonImageRows[i].handle == &res.BulletGraphTable[kind];
        EXPECT_EQ(res.BulletGraphTable[kind] != -1, hasFile) << "bullet kind " << kind;
    }
    EXPECT_EQ(res.BulletGraphTable[8], -1);
    EXPECT_EQ(res.BulletGraphTable[49], -1);
    EXPECT_NE(res.BulletGraphTable[18], res.BulletGraphTable[17]) << "kind 18 has its own handle of kind 17's picture";
    for (int kind = 0; kind < 16; ++kind)
        EXPECT_EQ(res.ItemGraphTable[kind] != -1, kind <= 5 || kind == 7 || kind == 10) << "item " << kind;
    for (int h : res.EnemyShotSoundTable) EXPECT_NE(h, -1);
    for (const int* set : {res.digitsRed, res.digitsWhite, res.digitsGreen, res.digitsBlue, res.digitsYellow})
        for (int d = 0; d < 10; ++d) EXPECT_NE(set[d], -1);
    for (int h : res.bonusNumList) EXPECT_NE(h, -1);
    for (int h : res.wordList) EXPECT_NE(h, -1);
    for (int h : res.replayLevelIcons) EXPECT_NE(h, -1);
    for (int h : {res.font14, res.font18, res.font20, res.font24}) EXPECT_NE(h, -1);
    // The front end's own pictures: every slot of its section.
    const int* slots = reinterpret_cast<const int*>(&res);
    const size_t first = offsetof(GameResources, echoSound) / sizeof(int);
    const size_t last = offsetof(GameResources, characterPortraits) / sizeof(int) + 1;
    for (size_t i = first; i <= last; ++i) EXPECT_NE(slots[i], -1) << "front-end slot " << i - first;
}

// The bullet kinds' files by the table of shapes and colours.
TEST(BulletFiles, KindsNameTheirShapeAndColour) {
    struct Case {
        int kind;
        const char* file;
    };
    const Case cases[] = {
        {0, "Data/img/shot/enemy/shotSS0.png"},  {9, "Data/img/shot/enemy/shotSS9.png"},
        {8, nullptr},                            {17, "Data/img/shot/enemy/shotS7.png"},
        {18, "Data/img/shot/enemy/shotS7.png"},  {47, "Data/img/shot/enemy/shotLL7.png"},
        {45, nullptr},                           {82, nullptr},
        {90, "Data/img/shot/enemy/dream.png"},   {91, nullptr},
        {100, "Data/img/shot/enemy/laserP0.png"}, {110, "Data/img/shot/enemy/laserP0-2.png"},
        {116, "Data/img/shot/enemy/laserP6-2.png"}, {117, nullptr},
        {157, "Data/img/shot/enemy/starSS7.png"}, {186, "Data/img/shot/enemy/starL6.png"},
        {187, nullptr},
    };
    for (const Case& c : cases) {
        char path[96] = "";
        const int has = BulletKindFile(c.kind, path, sizeof path);
        EXPECT_EQ(has, c.file ? 1 : 0) << c.kind;
        if (c.file) {
            EXPECT_STREQ(path, c.file) << c.kind;
        }
    }
}

TEST_F(Resources, EveryStageLoadsForBothCharactersWithNoFailure) {
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    struct Numbers {
        int stageFrame, arrival, phases, portraitX, portraitY;
        int backgrounds, portraits, plates;
    };
    const Numbers kStages[7] = {
        {-230, 4820, 11, 40, 103, 1, 5, 7},  {-210, 5400, 13, 40, 80, 1, 5, 8},   {5, 22220, 15, 40, 50, 2, 4, 10},
        {-420, 6950, 19, 40, 90, 1, 7, 12},  {-40, 9750, 17, 20, 70, 3, 5, 12},   {-200, 12600, 21, 40, 85, 3, 5, 13},
        {46, 3740, 23, 40, 118, 2, 10, 14},
    };
    for (int character = 0; character < 2; ++character) {
        for (int stage = 1; stage <= 7; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage) + ", character " + std::to_string(character));
            g_log.clear();
            Play().StageFade = 77;
            Play().noContinue = 0;
            StartStageOf(stage, character);
            EXPECT_EQ(FailedLoads(), std::vector<std::string>{});
            const Numbers& n = kStages[stage - 1];
            EXPECT_EQ(Play().StageFrame, n.stageFrame);
            EXPECT_EQ(Play().BossArrivalFrame, n.arrival);
            EXPECT_EQ(Play().BossPhaseCountMax, n.phases);
            EXPECT_EQ(Play().BossPortraitX, n.portraitX);
            EXPECT_EQ(Play().BossPortraitY, n.portraitY);
            EXPECT_EQ(Play().StageFade, 0);
            EXPECT_EQ(Play().noContinue, stage == 7 ? 1 : 0);
            const GameResources& res = Res();
            EXPECT_NE(res.StageLeftPanelGraph, -1);
            EXPECT_NE(res.StageTitleGraph, -1);
            EXPECT_NE(res.BossBackgroundGraph, -1);
            for (int k = 0; k < n.backgrounds; ++k) EXPECT_NE(res.StageBackgroundGraphs[k], -1);
            for (int i = 1; i <= n.portraits; ++i) EXPECT_NE(res.BossPortraitTable[i], -1);
            for (int j = 0; j < n.plates; ++j) EXPECT_NE(res.StageWeaponGraphTable[j], -1);
            for (int f = 0; f < 3; ++f) EXPECT_NE(res.EnemyGraphTable[20 * 4 + f], -1) << "the boss, frame " << f;
            EXPECT_EQ(Play().BackgroundFade, stage == 7 ? 255 : 100);
        }
        // The second character's long beams of stage 7, in the slots of its run's shots.
        if (character == 1) {
            EXPECT_NE(Res().PlayerShotGraph[kShot1BeamVertical], -1);
            EXPECT_NE(Res().PlayerShotGraph[kShot1BeamHorizontal], -1);
        }
    }
    EXPECT_EQ(Shell().RequestedBgm, 1) << "stage 1 asks for its track";
}

// Stages replace their pictures slot by slot: after the first round the number of live graphs
// stays the same however often the stages follow one another.
TEST_F(Resources, StagesReplaceTheirPicturesWithoutKeepingOldOnes) {
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    int graphs = -1;
    for (int round = 0; round < 2; ++round) {
        for (int character = 0; character < 2; ++character)
            for (int stage = 1; stage <= 7; ++stage) StartStageOf(stage, character);
        if (round == 0) graphs = GetGraphCount();
    }
    EXPECT_EQ(GetGraphCount(), graphs);
}

// Stage 4 is fought against another boss by the second character: its boss panel, portraits,
// plates 3 to 12 and boss picture come from other files.
TEST_F(Resources, TheCharacterChoosesStageFoursFiles) {
    HideDataFiles({"Data/img/back/backBoss4.png", "Data/img/char/Boss4-1.png", "Data/img/weapon/weapon403.png",
                   "Data/img/enemy/4boss.png", "Data/img/back/backBoss4-2.png", "Data/img/char/Boss8-7.png",
                   "Data/img/weapon/weapon812.png", "Data/img/enemy/4boss2.png"});
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    const GameResources& res = Res();
    StartStageOf(4, 0);
    EXPECT_EQ(res.BossBackgroundGraph, -1);
    EXPECT_EQ(res.BossPortraitTable[1], -1);
    EXPECT_NE(res.BossPortraitTable[7], -1);
    EXPECT_EQ(res.StageWeaponGraphTable[2], -1);
    EXPECT_NE(res.StageWeaponGraphTable[11], -1);
    EXPECT_EQ(res.EnemyGraphTable[20 * 4], -1);
    for (const std::string& line : FailedLoads()) {
        const bool hidden = line.find("backBoss4.png") != std::string::npos || line.find("Boss4-1.png") != std::string::npos ||
                            line.find("weapon403.png") != std::string::npos || line.find("4boss.png") != std::string::npos;
        EXPECT_TRUE(hidden) << line;
    }

    StartStageOf(4, 1);
    EXPECT_EQ(res.BossBackgroundGraph, -1);
    EXPECT_NE(res.BossPortraitTable[1], -1);
    EXPECT_EQ(res.BossPortraitTable[7], -1);
    EXPECT_NE(res.StageWeaponGraphTable[2], -1);
    EXPECT_EQ(res.StageWeaponGraphTable[11], -1);
    EXPECT_NE(res.StageWeaponGraphTable[0], -1) << "plates 1 and 2 are the stage's own";
    EXPECT_EQ(res.EnemyGraphTable[20 * 4], -1);
}

// A stage records itself as reached in the run's table only when the table had reached the stage
// before it, and never in a replay's playback; only the record in memory changes.
TEST_F(Resources, AStageIsRecordedAsReachedFromTheStageBefore) {
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    struct Case {
        int stored, stage, playback, character, difficulty, result;
    };
    const Case cases[] = {
        {2, 3, 0, 0, 2, 3}, {1, 3, 0, 0, 2, 1}, {3, 3, 0, 0, 2, 3}, {4, 5, 1, 0, 2, 4},
        {1, 1, 0, 0, 2, 1}, {0, 2, 0, 1, 1, 2}, {9, 3, 0, 0, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " " << c.stage << " " << c.playback);
        const int table = (c.difficulty - 1) + 4 * c.character;
        ScoreFile().stageReached[table] = c.stored;
        Shell().ReplayPlayback = c.playback;
        Play().Difficulty = c.difficulty;
        StartStageOf(c.stage, c.character);
        EXPECT_EQ(ScoreFile().stageReached[table], c.result);
    }
    Shell().ReplayPlayback = 0;
    EXPECT_FALSE(game.FileExists("score.dat"));
}

TEST_F(Resources, AStageStartLeavesPlayInItsStartState) {
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    for (int stage : {0, 1, 8}) {
        SCOPED_TRACE(stage);
        PlayerState& p = Player();
        PlayState& play = Play();
        for (EnemyRecord& e : g_enemies) e.alive = 1;
        for (ItemRecord& i : g_items) i.inUse = 1;
        for (ShotBlock& b : g_shotBlocks) {
            b.emitter.inUse = 1;
            for (BulletRecord& r : b.bullets) {
                r.reserved = 1;
                r.kind = 12;
                r.glow = 0;
            }
        }
        for (auto& group : g_playerShots)
            for (PlayerShot& s : group) s.active = 1;
        p.powerPoints = 180;
        p.powerCap = 120;
        p.bombTimer = 40;
        p.deathTimer = 100;
        play.BossShotStream = play.BossShotStream3 = 9;
        play.lastEnemySlot = 55;
        play.wholeScreen = 1;
        play.levelKeyLocked = 1;
        play.BossGaugeShown = play.WarningFlag = 1;
        play.PanelFade = play.Stage3Dim = 0;
        play.DialogueLeftPortrait = 4;
        for (int32_t& c : Shell().menuRepeat) c = 5;
        const int panel = Res().StageLeftPanelGraph;
        play.StageFrame = 1234;

        StartStageOf(stage, 0);
        EXPECT_EQ(p.x, 32000);
        EXPECT_EQ(p.y, 40000);
        EXPECT_EQ(p.powerPoints, 120);
        EXPECT_EQ(p.powerLevel, 7);
        EXPECT_EQ(p.bombTimer, 0);
        EXPECT_EQ(p.deathTimer, 0);
        EXPECT_EQ(play.BossShotStream, 0);
        EXPECT_EQ(play.BossShotStream3, 0);
        EXPECT_EQ(play.lastEnemySlot, 1);
        EXPECT_EQ(play.wholeScreen, 0);
        EXPECT_EQ(play.levelKeyLocked, 0);
        EXPECT_EQ(play.BossPlateY, 208);
        EXPECT_EQ(play.PhaseRate, 1);
        EXPECT_EQ(play.BossGaugeShown, 0);
        EXPECT_EQ(play.WarningFlag, 0);
        EXPECT_EQ(play.PanelFade, 255);
        EXPECT_EQ(play.Stage3Dim, 255);
        EXPECT_EQ(play.BackgroundFade, 100);
        EXPECT_EQ(play.DialogueLeftPortrait, -1);
        for (int32_t c : Shell().menuRepeat) EXPECT_EQ(c, 29);
        for (int32_t c : Shell().playRepeat) EXPECT_EQ(c, 29);
        for (const EnemyRecord& e : g_enemies) ASSERT_EQ(e.alive, 0);
        for (const ItemRecord& i : g_items) ASSERT_EQ(i.inUse, 0);
        for (const ShotBlock& b : g_shotBlocks) {
            ASSERT_EQ(b.emitter.inUse, 0);
            for (const BulletRecord& r : b.bullets) {
                ASSERT_EQ(r.reserved, 0);
                ASSERT_EQ(r.kind, 0);
                ASSERT_EQ(r.glow, 1);
            }
        }
        for (const auto& group : g_playerShots)
            for (const PlayerShot& s : group) {
                ASSERT_EQ(s.active, 0);
                ASSERT_EQ(s.target, kNoTarget);
            }
        // No loader outside 1..7: the stage frame and the pictures stay.
        if (stage != 1) {
            EXPECT_EQ(play.StageFrame, 1234);
            EXPECT_EQ(Res().StageLeftPanelGraph, panel);
        }
    }
}

// Data files that are missing or damaged leave their slots at -1 while the game plays on; each is
// said once on standard error with its reason, however often it is loaded again.
TEST_F(Resources, FilesThatCannotBeReadAreSaidOnceAndTheGamePlaysOn) {
    HideDataFiles({"Data/sound/others/move.wav", "Data/img/process/cursor.png", "Data/img/back/stageTitle1.png"});
    gh::WriteBytes(game.PathOf("Data/img/process/cursor.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    testing::internal::CaptureStderr();
    StartAndPlayAWhile(game);
    // The stage's pictures are loaded again by each start of the stage.
    StartStageOf(1, 0);
    StartStageOf(1, 0);
    EXPECT_EQ(Res().StageTitleGraph, -1);
    EXPECT_EQ(Res().cursorGraph, -1);
    EXPECT_EQ(Res().moveSound, -1);
    EXPECT_EQ(UnreadableFiles(testing::internal::GetCapturedStderr()),
              (std::vector<std::string>{
                  "Data/sound/others/move.wav could not be read: No such file or directory",
                  "Data/img/process/cursor.png could not be read: it is damaged or cut short, or not a picture "
                  "that can be read",
                  "Data/img/back/stageTitle1.png could not be read: No such file or directory",
              }));
}

// A data archive cut short is said once; the game, which finds none of its files, starts and plays on.
TEST(DamagedArchive, ACutArchiveIsSaidOnceAndTheGamePlaysOn) {
    gh::Options options;
    options.archiveData = true;
    gh::Game game(options);
    std::vector<uint8_t> archive = gh::ReadBytes(game.PathOf("Data.dat"));
    ASSERT_GT(archive.size(), 1000u);
    archive.resize(archive.size() * 2 / 3);
    std::filesystem::remove(game.PathOf("Data.dat")); // the link to the build's data, not written through
    game.WriteFile("Data.dat", archive);
    testing::internal::CaptureStderr();
    StartAndPlayAWhile(game);
    Play().stage = 1;
    StartStage();
    const std::vector<std::string> said = UnreadableFiles(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "Data.dat could not be read: its index lies past its end: the file is cut short");
    std::set<std::string> seen;
    for (const std::string& line : said) EXPECT_TRUE(seen.insert(line).second) << "said twice: " << line;
    EXPECT_TRUE(seen.count("Data/img/back/stageTitle1.png could not be read: No such file or directory"));
}

} // namespace
