// The run start: starting values by difficulty and practice stage and the bonuses they scale, the
// recorded replay's header, a playback from a stage-start snapshot, and damaged replay headers that
// must not start a run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "objects_fixture.h"

namespace {

void PutWord(std::vector<uint8_t>& h, int offset, int32_t v) {
    for (int i = 0; i < 4; ++i) h[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t Word(int offset) { return ReplayHeaderGet(offset); }

class RunStartTest : public PlayObjectsTest {
protected:
    void SetUp() override {
        PlayObjectsTest::SetUp();
        std::remove("replay00.dat");
        // The score record as the file holds it: the configured starting level is 3.
        ScoreFile().version = 100;
        ScoreFile().startingLevel = 3;
        ScoreFile().ranking[5][0].score = 424242; // table of Difficulty 2, character 1
        FILE* f = std::fopen("score.dat", "wb");
        ASSERT_TRUE(f);
        std::fwrite(&ScoreFile(), sizeof(ScoreRecord), 1, f);
        std::fclose(f);
    }

    static bool Start(int difficulty, int character, int practice) {
        Play().Difficulty = difficulty;
        Player().PlayerCharacter = character;
        Play().practiceStage = practice;
        Shell().ReplayPlayback = 0;
        return StartGameSession();
    }

    // A saved replay of a story run that reached stage 4, with a snapshot for each stage left, and a
    // stream of frames whose byte A counts up.
    static std::vector<uint8_t> SampleReplay() {
        std::vector<uint8_t> h(kReplayHeaderSize, 0);
        PutWord(h, kHeaderVersion, 20);
        PutWord(h, kHeaderStreamLength, 40);
        PutWord(h, kHeaderDifficulty, 3);
        PutWord(h, kHeaderCharacter, 1);
        PutWord(h, kHeaderScore, 3); // last stage 4
        for (int t = 1; t <= 7; ++t) PutWord(h, HeaderByStage(kHeaderLevel, t - 1), 2);
        for (int s = 1; s <= 3; ++s) {
            PutWord(h, kHeaderScore + 4 * s, 1000 * s);
            PutWord(h, kHeaderLives + 4 * s, 4);
            PutWord(h, kHeaderExtends + 4 * s, 1);
            PutWord(h, kHeaderPowerPoints + 4 * s, 100 + 2 * s);
            PutWord(h, kHeaderPowerCap + 4 * s, 140);
            PutWord(h, kHeaderBombs + 4 * s, 3);
            PutWord(h, kHeaderBombFragments + 4 * s, 30);
            PutWord(h, kHeaderGrazeCount + 4 * s, 77);
            PutWord(h, kHeaderMoney + 4 * s, 50 + s);
            PutWord(h, kHeaderMoneyEarned + 4 * s, 90 + s);
            for (int w = 0; w < 5; ++w) {
                PutWord(h, kHeaderUpgrades + 20 * s + 4 * w, 7);
                PutWord(h, kHeaderWeaponStocks + 20 * s + 4 * w, w);
            }
            PutWord(h, kHeaderWeapon + 4 * s, 3);
            PutWord(h, kHeaderStageStreamLength + 4 * s, 8 * s);
        }
        PutWord(h, HeaderByStage(kHeaderLevel, 2), 4); // the level when stage 3 started
        for (int i = 0; i < 20; ++i) {
            h.push_back(static_cast<uint8_t>(i & 15));
            h.push_back(0);
        }
        return h;
    }

    static void WriteSlot(int slot, const std::vector<uint8_t>& bytes) {
        char name[16];
        std::snprintf(name, sizeof name, "replay%02d.dat", slot);
        FILE* f = std::fopen(name, "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // One play frame with only `key` held (0: none).
    static void PlayFrame(int key) {
        std::memset(Shell().PlayKeyBuffer, 0, sizeof Shell().PlayKeyBuffer);
        if (key) Shell().PlayKeyBuffer[key] = 1;
        PlaySceneFrame();
    }

    static bool StartPlayback(int slotRow, int page, int startStage) {
        Shell().ReplayPlayback = 1;
        Shell().ReplayListRow = slotRow;
        Shell().ReplayListPage = page;
        Shell().PlaybackStartStage = startStage;
        return StartGameSession();
    }
};

TEST_F(RunStartTest, StartingValuesOfStoryAndPracticeRuns) {
    struct Row {
        int practice, lives, bombs, stock, money, power, stage, between, stageFrame;
    };
    const Row rows[] = {
        // Stage 1's loader starts its frame counter at -230.
        {0, 5, 2, 2, 10, 0, 1, 0, -230},       {1, 15, 6, 9, 10, 0, 1, 0, -230},
        {2, 15, 6, 9, 90, 100, 1, 1, 1000000}, {4, 15, 6, 9, 300, 180, 3, 1, 1000000},
        {7, 15, 6, 9, 800, 180, 6, 1, 1000000},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(Start(3, 0, r.practice));
        const PlayerState& pl = Player();
        const PlayState& p = Play();
        EXPECT_EQ(pl.lives, r.lives) << r.practice;
        EXPECT_EQ(pl.bombs, r.bombs) << r.practice;
        EXPECT_EQ(pl.weaponStock[0], r.stock) << r.practice;
        EXPECT_EQ(pl.weaponStock[4], r.practice ? 9 : 1) << r.practice;
        EXPECT_EQ(pl.money, r.money) << r.practice;
        EXPECT_EQ(p.MoneyEarned, r.money) << r.practice;
        EXPECT_EQ(pl.powerPoints, r.power) << r.practice;
        EXPECT_EQ(p.stage, r.stage) << r.practice;
        EXPECT_EQ(p.BetweenStagesFlag, r.between) << r.practice;
        EXPECT_EQ(p.StageFrame, r.stageFrame) << r.practice;
        EXPECT_EQ(p.noContinue, r.practice ? 1 : 0) << r.practice;
        EXPECT_EQ(pl.upgradeLevel[2], 6);
        EXPECT_EQ(pl.level, 3) << "the configured starting level";
        EXPECT_EQ(p.BonusDecay, 7) << "Hard: 12 * 6 / 10 cut toward zero";
        EXPECT_EQ(p.Difficulty, 3);
    }
}

// What each difficulty sets at a run's start: the factor of every bonus, and how much a boss phase's
// bonus wears away each frame.
struct DifficultyRow {
    int difficulty, factor, decay;
};
constexpr DifficultyRow kDifficultyRows[] = {{1, 8, 4}, {2, 10, 6}, {3, 12, 7}, {4, 15, 9}};

// The stage-clear bonus as the stage-clear screen states it: graze, money kept and lives with the stage
// as a base, times the best chain's rate and the difficulty's factor.
int64_t StageClearBonus(int64_t graze, int64_t money, int64_t lives, int64_t stage, int64_t bestChain,
                        int64_t factor) {
    return (graze + (money + (lives + stage) * 10) * 20) * (bestChain + 100) * factor / 40;
}

// A boss phase's starting bonus: ((stage + 5) x 200 + money earned) x factor x rate x 100 / 10.
int64_t PhaseBonus(int64_t stage, int64_t earned, int64_t factor, int64_t rate) {
    return ((stage + 5) * 200 + earned) * factor * rate * 100 / 10;
}

// Pays the stage-clear bonus of the stage being played, with these counters, and gives what it paid.
int64_t PayStageClear(int graze, int bestChain) {
    PlayState& p = Play();
    p.GrazeCount = graze;
    p.BestItemChain = bestChain;
    p.StageFrame = 1000000; // past the last stage's final count too
    p.DialogueStep = 77777;
    const int64_t before = Player().score;
    RunStageFrame();
    EXPECT_EQ(p.BetweenStagesFlag, 1) << "the stage is cleared";
    return Player().score - before;
}

// Each difficulty's run-start values through everything they scale: the stage-clear bonus, a boss
// phase's bonus and how fast it wears away, and a point item's value. Both characters.
TEST_F(RunStartTest, EachDifficultyScalesTheBonusesOfItsRun) {
    for (const DifficultyRow& r : kDifficultyRows)
        for (int character : {0, 1}) {
            SCOPED_TRACE(::testing::Message()
                         << "difficulty " << r.difficulty << ", character " << character);
            ASSERT_TRUE(Start(r.difficulty, character, 0));
            PlayState& p = Play();
            PlayerState& pl = Player();

            // A phase's bonus from the run's starting money earned (10), at rate 2.
            p.PhaseRate = 2;
            CalcPhaseBonus();
            EXPECT_EQ(p.PhaseBonusValue, PhaseBonus(1, 10, r.factor, 2)) << "a phase's bonus";

            // While the boss is shown and the phase unbroken, the bonus wears away each frame.
            p.BossGaugeShown = 1;
            p.PhaseBonusIntact = 1;
            p.PhaseWaitTimer = 0;
            p.BossPhaseTimer = 600;
            p.BossPhaseCount = 5;
            p.PhaseBonusValue = 50000;
            RunStageOverlays();
            RunStageOverlays();
            EXPECT_EQ(p.PhaseBonusValue, 50000 - 2 * r.decay) << "the bonus after two frames";
            p.BossGaugeShown = 0;

            // A point item taken high up: 5000 x (10 / 10 + 100) x (1 + 9) / 1000, times the factor / 10.
            pl.x = 30000;
            pl.y = 10000;
            PlaceItem(0, 30000, 10000, 1, 1);
            RunItems();
            EXPECT_EQ(pl.score, 5050 * r.factor / 10) << "a point item";

            // The stage-clear bonus of stage 1.
            pl.money = 57;
            pl.lives = 4;
            EXPECT_EQ(PayStageClear(321, 23), StageClearBonus(321, 57, 4, 1, 23, r.factor))
                << "the stage-clear bonus";
        }
}

// Every practice stage opens with the values of its table: stage 1 starts at once, the others in the
// shop after the stage before, which hands over to the practised stage. The money and the lives then
// show in the stage's bonuses. Each stage on each difficulty.
TEST_F(RunStartTest, EachPracticeStageOpensWithItsPresetsAndPaysFromThem) {
    struct Row {
        int stage, powerPoints, powerLevel, money;
    };
    const Row rows[] = {
        {1, 0, -1, 10},    {2, 100, 6, 90},   {3, 160, 10, 185}, {4, 180, 10, 300},
        {5, 180, 10, 450}, {6, 180, 10, 610}, {7, 180, 10, 800},
    };
    for (const Row& r : rows)
        for (const DifficultyRow& d : kDifficultyRows) {
            SCOPED_TRACE(::testing::Message()
                         << "practice stage " << r.stage << ", difficulty " << d.difficulty);
            ASSERT_TRUE(Start(d.difficulty, r.stage % 2, r.stage));
            PlayState& p = Play();
            PlayerState& pl = Player();
            EXPECT_EQ(pl.lives, 15);
            EXPECT_EQ(pl.bombs, 6);
            EXPECT_EQ(pl.money, r.money);
            EXPECT_EQ(p.MoneyEarned, r.money);
            EXPECT_EQ(pl.powerPoints, r.powerPoints);
            if (r.powerLevel >= 0) {
                EXPECT_EQ(pl.powerLevel, r.powerLevel);
            }
            EXPECT_EQ(pl.powerCap, 100);
            for (int w = 0; w < 5; ++w) {
                EXPECT_EQ(pl.weaponStock[w], 9) << "weapon " << w;
                EXPECT_EQ(pl.upgradeLevel[w], 6) << "weapon " << w;
            }
            EXPECT_EQ(p.noContinue, 1);
            EXPECT_EQ(pl.score, 0);
            if (r.stage == 1) {
                EXPECT_EQ(p.stage, 1);
                EXPECT_EQ(p.BetweenStagesFlag, 0);
            } else {
                EXPECT_EQ(p.stage, r.stage - 1) << "in the shop after the stage before";
                EXPECT_EQ(p.BetweenStagesFlag, 1);
                // Through the shop's next-stage row, as a player leaves it: Down to it, then Z.
                for (int i = 0; i < 40 && p.ShopCursor != 5; ++i) PlayFrame(i % 2 ? 0 : rdv::kKeyDown);
                for (int i = 0; i < 40 && p.BetweenStagesFlag != 0; ++i) PlayFrame(i % 2 ? 0 : rdv::kKeyZ);
                ASSERT_EQ(p.BetweenStagesFlag, 0) << "the shop hands over";
                EXPECT_EQ(p.stage, r.stage);
                EXPECT_EQ(pl.lives, 15);
                EXPECT_EQ(pl.bombs, 6);
                EXPECT_EQ(pl.money, r.money) << "nothing bought";
                EXPECT_EQ(p.MoneyEarned, r.money);
            }
            p.PhaseRate = 1;
            CalcPhaseBonus();
            EXPECT_EQ(p.PhaseBonusValue, PhaseBonus(r.stage, r.money, d.factor, 1)) << "a phase's bonus";
            EXPECT_EQ(PayStageClear(40, 5), StageClearBonus(40, r.money, 15, r.stage, 5, d.factor))
                << "the stage-clear bonus";
        }
}

TEST_F(RunStartTest, CharacterSetsSpeedsAndTheShownHighScoreComesFromItsTable) {
    ASSERT_TRUE(Start(2, 1, 0));
    EXPECT_EQ(Play().PlayerSpeed, 400);
    EXPECT_EQ(Play().PlayerFocusSpeed, 150);
    EXPECT_EQ(Shell().ShownHighScore, 424242);
    EXPECT_EQ(Player().PlayerCharacter, 1);
    ASSERT_TRUE(Start(4, 0, 0));
    EXPECT_EQ(Play().PlayerSpeed, 500);
    EXPECT_EQ(Play().PlayerFocusSpeed, 100);
    EXPECT_EQ(Play().DifficultyFactor, 15);
}

TEST_F(RunStartTest, ARunStartsFromAFreshState) {
    Play().BossPhaseCount = 9;
    Enemy(30).alive = 1;
    Item(4).inUse = 1;
    Play().GrazeCount = 500;
    ASSERT_TRUE(Start(2, 0, 0));
    EXPECT_EQ(Play().BossPhaseCount, 0);
    EXPECT_EQ(Enemy(30).alive, 0);
    EXPECT_EQ(Item(4).inUse, 0);
    EXPECT_EQ(Play().GrazeCount, 0);
}

TEST_F(RunStartTest, RecordingOpensTheRunFileWithAFreshHeader) {
    std::memset(Shell().ReplayHeaderBuffer, 0xAB, kReplayHeaderSize);
    ASSERT_TRUE(Start(4, 1, 5));
    ASSERT_NE(Shell().ReplayFile, nullptr);
    EXPECT_EQ(Word(kHeaderVersion), 20);
    EXPECT_EQ(Word(kHeaderStreamLength), 0);
    EXPECT_EQ(Word(kHeaderDifficulty), 4);
    EXPECT_EQ(Word(kHeaderCharacter), 1);
    EXPECT_EQ(Word(kHeaderPracticeStage), 5);
    for (int t = 1; t <= 7; ++t) EXPECT_EQ(Word(HeaderByStage(kHeaderLevel, t - 1)), 3);
    // Everything else, the unlisted holes included, is zero.
    std::vector<int> set = {kHeaderVersion, kHeaderDifficulty, kHeaderCharacter, kHeaderPracticeStage};
    for (int t = 1; t <= 7; ++t) set.push_back(HeaderByStage(kHeaderLevel, t - 1));
    for (int off = 0; off < kReplayHeaderSize; off += 4) {
        if (std::find(set.begin(), set.end(), off) == set.end()) {
            EXPECT_EQ(Word(off), 0) << off;
        }
    }
    FILE* probe = std::fopen("replay00.dat", "rb");
    EXPECT_TRUE(probe);
    if (probe) std::fclose(probe);
}

TEST_F(RunStartTest, PlaybackFromTheFirstStageStartsLikeTheRecording) {
    WriteSlot(13, SampleReplay());
    ASSERT_TRUE(StartPlayback(2, 1, 1));
    EXPECT_EQ(Play().Difficulty, 3);
    EXPECT_EQ(Player().PlayerCharacter, 1);
    EXPECT_EQ(Play().stage, 1);
    EXPECT_EQ(Player().lives, 5);
    EXPECT_EQ(Player().level, 2);
    EXPECT_EQ(Word(kHeaderStreamLength), 0);
    ReadReplayFrame();
    EXPECT_EQ(Shell().PlayKeyBuffer[rdv::kKeyUp], 0);
    ReadReplayFrame();
    EXPECT_EQ(Shell().PlayKeyBuffer[rdv::kKeyUp], 1) << "the second frame's byte A is 1";
    EXPECT_EQ(Word(kHeaderStreamLength), 4);
}

TEST_F(RunStartTest, PlaybackFromALaterStageRestoresItsSnapshot) {
    WriteSlot(1, SampleReplay());
    ASSERT_TRUE(StartPlayback(0, 0, 3));
    const PlayerState& pl = Player();
    EXPECT_EQ(Play().stage, 3);
    EXPECT_EQ(pl.score, 2000);
    EXPECT_EQ(pl.lives, 4);
    EXPECT_EQ(pl.powerPoints, 104);
    EXPECT_EQ(pl.powerLevel, 104 / 20 + 1);
    EXPECT_EQ(pl.powerCap, 140);
    EXPECT_EQ(pl.money, 52);
    EXPECT_EQ(Play().MoneyEarned, 92);
    EXPECT_EQ(pl.weapon, 3);
    EXPECT_EQ(pl.weaponStock[4], 4);
    EXPECT_EQ(pl.upgradeLevel[1], 7);
    EXPECT_EQ(pl.level, 4);
    EXPECT_EQ(Word(kHeaderStreamLength), 16);
    // The stream resumes 2 bytes past the stored 16: at frame 9.
    ReadReplayFrame();
    uint8_t* k = Shell().PlayKeyBuffer;
    EXPECT_EQ(k[rdv::kKeyUp] | k[rdv::kKeyLeft] << 2 | k[rdv::kKeyRight] << 3, 9);
}

TEST_F(RunStartTest, ASnapshotKnowsWhetherAContinueHadBeenUsed) {
    // A continue used during stage 2: the snapshots of stages 2 and 3 carry it, the first does not.
    std::vector<uint8_t> replay = SampleReplay();
    PutWord(replay, kHeaderContinueFlags, 0b1100);
    WriteSlot(1, replay);
    for (int start : {2, 3, 4}) {
        ASSERT_TRUE(StartPlayback(0, 0, start)) << start;
        EXPECT_EQ(Play().ContinueUsed, start >= 3 ? 1 : 0) << start;
    }
    // A file from before the flags (the word 0) plays back as a run without a continue.
    WriteSlot(1, SampleReplay());
    ASSERT_TRUE(StartPlayback(0, 0, 4));
    EXPECT_EQ(Play().ContinueUsed, 0);
}

TEST_F(RunStartTest, DamagedHeadersStartNoRun) {
    struct Damage {
        const char* what;
        int offset, value, startStage;
    };
    const Damage damages[] = {
        {"version", kHeaderVersion, 19, 1},
        {"difficulty 0", kHeaderDifficulty, 0, 1},
        {"difficulty 5", kHeaderDifficulty, 5, 1},
        {"character 2", kHeaderCharacter, 2, 1},
        {"practice 8", kHeaderPracticeStage, 8, 1},
        {"negative lives", kHeaderLives + 8, -1, 3},
        {"extends 10", kHeaderExtends + 8, 10, 3},
        {"upgrade 11", kHeaderUpgrades + 40, 11, 3},
        {"stage not reached", kHeaderScore, 0, 3},
        {"stage snapshot past the stream", kHeaderStageStreamLength + 8, 42, 3},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = SampleReplay();
        PutWord(bytes, d.offset, d.value);
        WriteSlot(2, bytes);
        std::memset(Shell().ReplayHeaderBuffer, 0x5A, kReplayHeaderSize);
        Shell().SceneNumber = 101;
        EXPECT_FALSE(StartPlayback(1, 0, d.startStage)) << d.what;
        EXPECT_EQ(Shell().ReplayFile, nullptr) << d.what;
        EXPECT_EQ(Shell().SceneNumber, 0) << d.what;
        EXPECT_EQ(Shell().ReplayHeaderBuffer[0], 0x5A) << d.what << ": the header is left as it was";
    }
    std::vector<uint8_t> shortFile = SampleReplay();
    shortFile.resize(500);
    WriteSlot(2, shortFile);
    EXPECT_FALSE(StartPlayback(1, 0, 1));
    std::remove("replay02.dat");
    EXPECT_FALSE(StartPlayback(1, 0, 1)) << "a missing slot";
    EXPECT_FALSE(StartPlayback(9, 4, 1)) << "a slot beyond the forty";
}

// A snapshot holds at most what the stages behind it can have given: each bound itself starts a
// run, one beyond it does not; the growing counters' bounds rise with each stage cleared.
TEST_F(RunStartTest, SnapshotsBeyondWhatTheStagesBehindThemGiveStartNoRun) {
    struct Bound {
        const char* what;
        int field;
        int32_t atStage1, atStage2; // the largest value of the snapshots of stages 1 and 2
    };
    const Bound bounds[] = {
        {"lives", kHeaderLives, 15, 15},
        {"bombs", kHeaderBombs, 6, 6},
        {"extends", kHeaderExtends, 9, 9},
        {"bomb pieces", kHeaderBombFragments, 89, 89},
        {"power cap", kHeaderPowerCap, 180, 180},
        {"score", kHeaderScore, 300000000, 600000000},
        {"graze count", kHeaderGrazeCount, 30000, 60000},
        {"money earned", kHeaderMoneyEarned, 5010, 10010},
        {"money", kHeaderMoney, 5010, 10010},
    };
    for (const Bound& b : bounds) {
        for (int s : {1, 2}) {
            const int32_t top = s == 1 ? b.atStage1 : b.atStage2;
            for (int32_t value : {top, top + 1, INT32_MAX, -1}) {
                SCOPED_TRACE(::testing::Message() << b.what << " " << value << " in snapshot " << s);
                std::vector<uint8_t> bytes = SampleReplay();
                PutWord(bytes, b.field + 4 * s, value);
                if (b.field == kHeaderPowerCap) PutWord(bytes, kHeaderPowerPoints + 4 * s, 0);
                WriteSlot(2, bytes);
                std::memset(Shell().ReplayHeaderBuffer, 0x5A, kReplayHeaderSize);
                const bool started = StartPlayback(1, 0, s + 1);
                EXPECT_EQ(started, value == top);
                if (!started) {
                    EXPECT_EQ(Shell().ReplayFile, nullptr);
                    EXPECT_EQ(Shell().ReplayHeaderBuffer[0], 0x5A) << "the header is left as it was";
                }
                if (Shell().ReplayFile) std::fclose(Shell().ReplayFile);
                Shell().ReplayFile = nullptr;
            }
        }
    }
}

// Every stage of the stored whole run, a run the game recorded, may be played from.
TEST_F(RunStartTest, TheStoredWholeRunStartsFromEveryStage) {
    FILE* f = std::fopen(SV_TEST_SOURCE_DIR "/../../app/fixture/story_run.dat", "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> header(kReplayHeaderSize);
    ASSERT_EQ(std::fread(header.data(), 1, header.size(), f), header.size());
    std::fclose(f);
    for (int stage = 1; stage <= 7; ++stage) EXPECT_TRUE(ReplayHeaderValid(header.data(), stage)) << stage;
}

} // namespace
