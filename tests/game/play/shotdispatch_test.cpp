// The pattern dispatcher: every pattern id of the game reaches the function it names with the values it
// stands for, the streams' turning angles wrap in 32 bits, and ids without a pattern run nothing.
#include "game/play/shotdispatch.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "game/content/content.h"
#include "game/play/shotblocks.h"
#include "tests/game/play/shotblocks_fixture.h"

namespace {

// Every pattern id of the game, with the function it runs, as the game's table lists them (ranges
// first..last; ids 40200 and 61010 run one of two or three rows by difficulty).
struct NamedIds {
    // Both bounds are inclusive, so a single id has first equal to last and the entry 10600..10615
    // stands for 16 ids, each counted on its own by the first test.
    int32_t first, last;
    // Compared as a whole string with the dispatcher row's function name, so the spelling must
    // match exactly.
    const char* function;
};
// Id 40200 is listed three times and 61010 twice, once for each dispatcher row it matches. Because
// the first test counts every listing, its total only equals the dispatcher's served total when
// the dispatcher repeats those rows the same number of times. The lookups here scan the whole
// array, so entries out of id order (50410 before 50400, 51020 before 51011) change nothing in the
// checks.
const NamedIds kGameIds[] = {
    {1, 1, "FireAimedSpread"}, {2, 2, "FireAimedSpreadDropCentre"}, {3, 3, "FireAimedSpread"},
    {4, 4, "FireAimedSpread"}, {5, 5, "FireAimedSpreadDropCentre"}, {6, 6, "FireAimedSpreadDropCentre"},
    {7, 7, "FireAimedSpread"}, {8, 8, "FireAimedSpreadDropCentre"}, {9, 9, "FireAimedSpreadDropCentre"},
    {10, 10, "FireAimedSpreadDropCentre"}, {21, 21, "FireAimedSpreadDropCentre"},
    {22, 22, "FireAimedSpreadDropCentre"}, {23, 23, "FireAimedSpreadDropCentre"}, {24, 24, "FireAimedSpread"},
    {25, 25, "FireAimedSpread"}, {26, 26, "FireAimedSpread"}, {27, 27, "FireAimedSpread"},
    {28, 28, "FireAimedSpread"}, {29, 29, "FireAimedSpread"}, {30, 30, "FireAimedSpreadHalfOffset"},
    {31, 31, "FireAimedSpreadHalfOffset"}, {32, 32, "FireAimedSpreadHalfOffset"},
    {33, 33, "FireAimedSpreadHalfOffset"}, {51, 51, "FireSpreadAtAngle"}, {52, 52, "FireSpreadAtAngle"},
    {53, 53, "FireAimedSpread"}, {54, 54, "FireAimedSpread"}, {55, 55, "FireAimedSpreadDropCentre"},
    {56, 56, "FireAimedSpread"}, {57, 57, "FireAimedSpreadDropCentre"}, {58, 58, "FireSpreadAtAngle"},
    {59, 60, "FireAimedSpreadDropCentre"}, {61, 61, "FireAimedSpread"}, {62, 62, "FireAimedSpreadHalfOffset"},
    {63, 63, "FireAimedSpread"}, {64, 64, "FireAimedSpreadHalfOffset"}, {65, 65, "FireAimedSpread"},
    {66, 66, "FireAimedSpreadHalfOffset"}, {67, 67, "FireAimedSpread"}, {68, 68, "FireAimedSpreadHalfOffset"},
    {69, 69, "FireSpreadAtAngle"}, {70, 70, "FireSpreadAtAngle"}, {71, 71, "FireSpreadAtAngle"},
    {72, 72, "FireSpreadAtAngle"}, {73, 73, "FireAimedSpread"}, {74, 74, "FireAimedSpread"},
    {75, 75, "FireSpreadAtAngle"}, {76, 76, "FireSpreadAtAngle"}, {77, 77, "FireAimedSpread"},
    {78, 78, "FireAimedSpreadDropCentre"}, {79, 79, "FireSpreadAtAngle"}, {80, 80, "FireSpreadAtAngle"},
    {81, 81, "FireSpreadAtAngle"}, {82, 82, "FireSpreadAtAngle"}, {83, 83, "FireAimedSpread"},
    {84, 84, "FireAimedSpread"}, {85, 85, "FireAimedSpread"}, {86, 86, "FireAimedSpread"},
    {87, 87, "FireAimedSpreadHalfOffset"}, {88, 88, "FireAimedSpreadHalfOffset"},
    {89, 89, "FireAimedSpreadHalfOffset"}, {90, 90, "FireAimedSpreadHalfOffset"}, {91, 91, "FireSpreadAtAngle"},
    {92, 92, "FireSpreadAtAngle"}, {93, 93, "FireSpreadAtAngle"}, {94, 94, "FireSpreadAtAngle"},
    {95, 95, "FireSpreadAtAngle"}, {96, 96, "FireSpreadAtAngle"}, {101, 101, "FireAimedSpread"},
    {102, 102, "FireAimedSpread"}, {103, 103, "FireAimedSpread"}, {104, 104, "FireSpreadAtAngle"},
    {105, 105, "FireSpreadAtAngle"}, {106, 106, "ShotPattern106"}, {107, 107, "ShotPattern106"},
    {108, 108, "FireSpreadAtAngle"}, {109, 109, "FireSpreadAtAngle"}, {110, 110, "ShotPattern110"},
    {111, 111, "ShotPattern110"}, {112, 112, "ShotPattern110"}, {120, 120, "FireAimedSpread"},
    {121, 121, "FireAimedSpreadHalfOffset"}, {130, 130, "FireSpreadAtAngle"},
    {131, 131, "FireAimedSpreadDropCentre"}, {132, 132, "ShotPattern132"}, {133, 133, "ShotPattern132"},
    {134, 134, "ShotPattern134"}, {135, 135, "ShotPattern135"}, {136, 136, "ShotPattern134"},
    {141, 141, "ShotPattern141"}, {142, 142, "ShotPattern141"}, {143, 143, "ShotPattern141"},
    {301, 301, "FireSpreadAtAngle"}, {302, 302, "FireSpreadAtAngle"}, {303, 303, "ShotPattern303"},
    {304, 304, "ShotPattern304"}, {305, 305, "ShotPattern304"}, {306, 306, "ShotPattern304"},
    {10100, 10100, "ShotPattern10100"}, {10200, 10200, "ShotPattern10200"}, {10300, 10300, "ShotPattern10300"},
    {10400, 10400, "ShotPattern10400"}, {10500, 10500, "ShotPattern10500"}, {10600, 10615, "ShotPattern10600"},
    {10700, 10700, "ShotPattern10700"}, {20100, 20100, "FireStreamFromSlot"}, {20101, 20101, "FireStreamFromSlot"},
    {20102, 20102, "FireStreamFromSlot"}, {20103, 20103, "FireStreamFromSlot"}, {20200, 20200, "ShotPattern20200"},
    {20300, 20300, "FireAimedRing"}, {20301, 20301, "FireAimedRing"}, {20302, 20302, "FireAimedRing"},
    {20310, 20310, "FireStreamFromSlot"}, {20400, 20400, "FireStreamFromSlot"}, {20410, 20410, "ShotPattern20410"},
    {20500, 20500, "ShotPattern20500"}, {20501, 20501, "ShotPattern20500"}, {20510, 20510, "FireStreamFromSlot"},
    {20600, 20600, "ShotPattern20600"}, {20601, 20601, "ShotPattern20600"}, {20602, 20602, "ShotPattern20600"},
    {20603, 20603, "ShotPattern20600"}, {20604, 20604, "ShotPattern20600"}, {20650, 20650, "ShotPattern20600"},
    {20651, 20651, "ShotPattern20600"}, {20652, 20652, "ShotPattern20600"}, {20653, 20653, "ShotPattern20600"},
    {20654, 20654, "ShotPattern20600"}, {20655, 20655, "ShotPattern20600"}, {20700, 20748, "ShotPattern20700"},
    {20750, 20798, "ShotPattern20700"}, {20800, 20801, "ShotPattern20800"}, {20810, 20810, "FireStreamFromSlot"},
    {20811, 20811, "FireStreamFromSlot"}, {20812, 20812, "FireStreamFromSlot"},
    {20813, 20813, "FireStreamFromSlot"}, {20814, 20814, "FireStreamFromSlot"},
    {20815, 20815, "FireStreamFromSlot"}, {20816, 20816, "FireStreamFromSlot"},
    {20817, 20817, "FireStreamFromSlot"}, {30200, 30200, "ShotPattern30200"}, {30300, 30300, "ShotPattern30300"},
    {30301, 30301, "ShotPattern30300"}, {30400, 30400, "FireAimedRing"}, {30500, 30500, "FireAimedRing"},
    {30600, 30601, "ShotPattern30600"}, {30700, 30700, "ShotPattern30700"}, {30800, 30800, "ShotPattern30800"},
    {30801, 30801, "ShotPattern30800"}, {30810, 30810, "FireAimedRing"}, {30811, 30811, "FireAimedRing"},
    {30900, 30900, "ShotPattern30900"}, {31000, 31000, "ShotPattern31000"}, {31001, 31001, "ShotPattern31000"},
    {31002, 31002, "ShotPattern31000"}, {31003, 31003, "ShotPattern31000"}, {31010, 31010, "FireAimedRing"},
    {40100, 40100, "FireAimedRing"}, {40101, 40101, "FireAimedRing"}, {40102, 40102, "FireAimedRing"},
    {40103, 40103, "FireAimedRing"}, {40200, 40200, "ShotPattern40200"}, {40200, 40200, "ShotPattern40200"},
    {40200, 40200, "ShotPattern40200"}, {40210, 40210, "ShotPattern40210"}, {40310, 40310, "ShotPattern40310"},
    {40400, 40400, "ShotPattern40400"}, {40500, 40500, "ShotPattern40500"}, {40600, 40600, "ShotPattern40600"},
    {40610, 40610, "FireAimedRing"}, {40611, 40611, "FireAimedRing"}, {40700, 40700, "FireStreamFromSlot"},
    {40710, 40719, "ShotPattern40710"}, {40800, 40800, "ShotPattern40800"}, {40801, 40801, "ShotPattern40800"},
    {40850, 40850, "FireAimedRing"}, {40851, 40851, "FireAimedRing"}, {40852, 40852, "FireAimedRing"},
    {40853, 40853, "FireAimedRing"}, {40860, 40860, "FireStreamFromSlot"}, {40900, 40929, "ShotPattern40900"},
    {40950, 40950, "FireAimedRing"}, {41000, 41000, "ShotPattern41000"}, {41010, 41010, "FireStreamFromSlot"},
    {41011, 41011, "FireStreamFromSlot"}, {41012, 41012, "FireStreamFromSlot"},
    {41013, 41013, "FireStreamFromSlot"}, {41100, 41100, "ShotPattern41100"}, {41110, 41110, "FireAimedRing"},
    {41111, 41111, "FireAimedRing"}, {41120, 41120, "FireStreamFromSlot"}, {41200, 41200, "ShotPattern41200"},
    {41210, 41216, "ShotPattern41210"}, {50100, 50100, "ShotPattern50100"}, {50200, 50200, "ShotPattern50200"},
    {50300, 50300, "ShotPattern50300"}, {50310, 50310, "ShotPattern50310"}, {50410, 50410, "ShotPattern50410"},
    {50400, 50400, "FireStreamFromSlot"}, {50401, 50401, "FireStreamFromSlot"}, {50500, 50500, "ShotPattern50500"},
    {50600, 50600, "ShotPattern50600"}, {50610, 50610, "ShotPattern50610"}, {50700, 50700, "ShotPattern50700"},
    {50710, 50710, "FireStreamFromSlot"}, {50711, 50711, "FireStreamFromSlot"},
    {50712, 50712, "FireStreamFromSlot"}, {50713, 50713, "FireStreamFromSlot"},
    {50714, 50714, "FireStreamFromSlot"}, {50715, 50715, "FireStreamFromSlot"}, {50720, 50720, "FireAimedRing"},
    {50800, 50800, "FireStreamFromSlot"}, {50801, 50801, "FireStreamFromSlot"},
    {50802, 50802, "FireStreamFromSlot"}, {50803, 50803, "FireStreamFromSlot"}, {50810, 50810, "ShotPattern50810"},
    {50900, 50900, "FireStreamFromSlot"}, {50901, 50901, "FireStreamFromSlot"},
    {50902, 50902, "FireStreamFromSlot"}, {50903, 50903, "FireStreamFromSlot"},
    {50904, 50904, "FireStreamFromSlot"}, {50905, 50905, "FireStreamFromSlot"},
    {50906, 50906, "FireStreamFromSlot"}, {50907, 50907, "FireStreamFromSlot"},
    {50908, 50908, "FireStreamFromSlot"}, {50909, 50909, "FireStreamFromSlot"},
    {50910, 50910, "FireStreamFromSlot"}, {50911, 50911, "FireStreamFromSlot"}, {50920, 50920, "FireAimedRing"},
    {50921, 50921, "FireAimedRing"}, {51000, 51000, "ShotPattern51000"}, {51001, 51001, "ShotPattern51000"},
    {51002, 51002, "ShotPattern51000"}, {51003, 51003, "ShotPattern51000"}, {51004, 51004, "ShotPattern51000"},
    {51005, 51005, "ShotPattern51000"}, {51010, 51010, "ShotPattern51010"}, {51020, 51020, "FireStreamFromSlot"},
    {51021, 51021, "FireStreamFromSlot"}, {51011, 51011, "ShotPattern51010"}, {51012, 51012, "ShotPattern51010"},
    {51013, 51013, "ShotPattern51010"}, {51014, 51014, "ShotPattern51010"}, {51015, 51015, "ShotPattern51010"},
    {51100, 51100, "ShotPattern51100"}, {51200, 51200, "ShotPattern51200"}, {51220, 51220, "ShotPattern51220"},
    {51221, 51221, "ShotPattern51220"}, {51222, 51222, "ShotPattern51220"}, {51223, 51223, "ShotPattern51220"},
    {51224, 51224, "ShotPattern51220"}, {51225, 51225, "ShotPattern51220"}, {60100, 60100, "ShotPattern60100"},
    {60200, 60200, "ShotPattern60200"}, {60300, 60300, "ShotPattern60300"}, {60400, 60400, "ShotPattern60400"},
    {60500, 60500, "ShotPattern60500"}, {60600, 60600, "ShotPattern60600"}, {60700, 60700, "ShotPattern60700"},
    {60710, 60710, "ShotPattern60710"}, {60800, 60800, "ShotPattern60800"}, {60801, 60801, "ShotPattern60800"},
    {60900, 60900, "ShotPattern60900"}, {60910, 60910, "ShotPattern60910"}, {61000, 61000, "ShotPattern61000"},
    {61010, 61010, "FireStreamFromSlot"}, {61010, 61010, "FireStreamFromSlot"}, {61100, 61100, "ShotPattern61100"},
    {61110, 61110, "ShotPattern61110"}, {61200, 61200, "ShotPattern61200"}, {61210, 61210, "ShotPattern61210"},
    {61300, 61300, "ShotPattern61300"}, {61310, 61310, "ShotPattern61310"}, {61320, 61320, "FireStreamFromSlot"},
    {70100, 70100, "ShotPattern70100"}, {70110, 70110, "ShotPattern70110"}, {70200, 70200, "ShotPattern70200"},
    {70300, 70300, "ShotPattern70300"}, {70400, 70400, "ShotPattern70400"}, {70500, 70500, "ShotPattern70500"},
    {70600, 70600, "ShotPattern70600"}, {70610, 70610, "ShotPattern70610"}, {70611, 70611, "ShotPattern70610"},
    {70700, 70700, "ShotPattern70700"}, {70800, 70800, "ShotPattern70800"}, {70801, 70801, "ShotPattern70800"},
    {70810, 70810, "ShotPattern70810"}, {70811, 70811, "ShotPattern70810"}, {70900, 70900, "ShotPattern70900"},
    {70902, 70902, "ShotPattern70900"}, {70901, 70901, "FireAimedRing"}, {71000, 71000, "ShotPattern71000"},
    {71100, 71100, "ShotPattern71100"}, {71200, 71200, "ShotPattern71200"}, {71210, 71219, "ShotPattern71210"},
    {71220, 71229, "ShotPattern71210"}, {71230, 71230, "FireSpreadAtAngle"}, {71300, 71300, "ShotPattern71300"},
    {71301, 71301, "ShotPattern71300"}, {71400, 71400, "ShotPattern71400"}, {71401, 71401, "ShotPattern71400"},
    {71402, 71402, "ShotPattern71400"}, {71410, 71410, "ShotPattern71410"}, {71411, 71411, "ShotPattern71410"},
    {71420, 71420, "ShotPattern71420"}, {71421, 71421, "ShotPattern71420"}, {71430, 71430, "ShotPattern71430"},
    {71440, 71440, "ShotPattern71440"}, {71441, 71441, "ShotPattern71440"}, {80300, 80300, "ShotPattern80300"},
    {80301, 80301, "ShotPattern80300"}, {80302, 80302, "ShotPattern80300"}, {80303, 80303, "ShotPattern80300"},
    {80400, 80400, "ShotPattern80400"}, {80500, 80509, "ShotPattern80500"}, {80510, 80519, "ShotPattern80500"},
    {80520, 80520, "FireStreamFromSlot"}, {80600, 80600, "ShotPattern80600"}, {80610, 80610, "FireStreamFromSlot"},
    {80700, 80759, "ShotPattern80700"}, {80770, 80770, "ShotPattern80770"}, {80800, 80800, "ShotPattern80800"},
    {80810, 80810, "ShotPattern80810"}, {80900, 80900, "ShotPattern80900"}, {80901, 80901, "ShotPattern80900"},
    {80902, 80902, "ShotPattern80900"}, {80903, 80903, "ShotPattern80900"}, {80904, 80904, "ShotPattern80900"},
    {80905, 80905, "ShotPattern80900"}, {80906, 80906, "ShotPattern80900"}, {81000, 81000, "ShotPattern81000"},
    {81001, 81001, "ShotPattern81000"}, {81002, 81002, "ShotPattern81000"}, {81003, 81003, "ShotPattern81000"},
    {81010, 81010, "ShotPattern81000"}, {81011, 81011, "ShotPattern81000"}, {81100, 81100, "ShotPattern81100"},
    {81110, 81110, "ShotPattern81110"}, {81120, 81120, "FireStreamFromSlot"}, {81201, 81201, "ShotPattern81201"},
    {81202, 81202, "ShotPattern81201"}, {81210, 81214, "ShotPattern81210"}, {100000, 100000, "ShotPattern100000"},
};

// The dispatcher rows that an id matches.
std::vector<const ShotPatternRow*> RowsOf(int32_t id) {
    // Collects every matching row, not just the first, so an id served by several rows (40200,
    // 61010) has each of those rows checked.
    std::vector<const ShotPatternRow*> rows;
    // A linear scan over the dispatcher table, with both ends of each row's range inclusive, read
    // the same way as the kGameIds ranges.
    for (int i = 0; i < kShotPatternRowCount; ++i)
        if (id >= kShotPatternRows[i].first && id <= kShotPatternRows[i].last) rows.push_back(&kShotPatternRows[i]);
    // An empty result means the dispatcher has no row for the id; the first test stops on that.
    return rows;
}

// Whether the stage content has the pattern function (asked on a scratch state, since it runs it).
bool ContentHasPattern(int32_t function) {
    // The probe runs the real function, so the state is reset first. Callers that need their own
    // state afterwards reset again, as the second test does.
    ResetPlayState();
    // The difficulty, block 5 and k 0 are only probe arguments; nothing but the returned flag is
    // used.
    Play().Difficulty = 4;
    // Calls RunBossPattern directly, not through the g_runBossPattern hook, so the answer comes
    // from the content even while a recorder is installed.
    return RunBossPattern(function, 5, 0);
}

// Checks both directions: each listed id is served with its named function, and each served id is
// listed somewhere. The equal totals at the end then rule out an extra or a dropped copy of a row.
TEST(ShotDispatchTable, EveryIdOfTheGameRunsTheFunctionItNames) {
    int listed = 0;
    // Each range is expanded id by id, so the range 20700..20748 adds 49 to listed.
    for (const NamedIds& named : kGameIds) {
        for (int32_t id = named.first; id <= named.last; ++id) {
            ++listed;
            const auto rows = RowsOf(id);
            // ASSERT ends the test at the first unserved id and reports it.
            ASSERT_FALSE(rows.empty()) << id;
            for (const ShotPatternRow* row : rows) {
                EXPECT_EQ(std::string(row->function), named.function) << id;
                // Only rows that call a stage function carry a nonzero bossFunction. Generic rows
                // such as FireAimedSpread skip the next check.
                if (row->bossFunction != 0) {
                    // The row's name must be "ShotPattern" followed by its number. For example,
                    // bossFunction 20600 must pair with "ShotPattern20600", so the two fields
                    // cannot drift apart.
                    EXPECT_EQ("ShotPattern" + std::to_string(row->bossFunction), row->function) << id;
                }
            }
        }
    }
    // And the dispatcher serves no id beyond these.
    int served = 0;
    // The reverse pass walks each dispatcher row's own range.
    for (int i = 0; i < kShotPatternRowCount; ++i) {
        const ShotPatternRow& row = kShotPatternRows[i];
        for (int32_t id = row.first; id <= row.last; ++id) {
            bool named = false;
            // True if any kGameIds entry covers the id; a duplicated listing neither helps nor
            // hurts here.
            for (const NamedIds& n : kGameIds) named = named || (id >= n.first && id <= n.last);
            EXPECT_TRUE(named) << id;
            ++served;
        }
    }
    // served is counted per dispatcher row and listed per kGameIds entry. With three rows for
    // 40200 both sides count 3 for it, while a dispatcher with only two such rows would leave
    // served one short.
    EXPECT_EQ(served, listed);
}

// Lists the stage pattern functions that the content does not have yet; their ids run nothing.
TEST(ShotDispatchTable, PatternFunctionsTheStagesLackRunNothing) {
    // Collects the missing stage function numbers for the printed report.
    std::string missing;
    // Holds the previous missing number, so consecutive rows of one function are reported once.
    // Non-adjacent rows of the same function are reported again.
    int32_t last = 0;
    for (int i = 0; i < kShotPatternRowCount; ++i) {
        const ShotPatternRow& row = kShotPatternRows[i];
        // Skips generic rows and every stage function the content already has. The probe has reset
        // and changed play state, hence the reset below.
        if (row.bossFunction == 0 || ContentHasPattern(row.bossFunction)) continue;
        if (row.bossFunction != last) missing += " " + std::to_string(row.bossFunction);
        last = row.bossFunction;
        // A fresh state after the probe, so the hash below is taken over a state the probe has not
        // touched.
        ResetPlayState();
        // Gives block 3 an emitter that starts with the row's first id, so RunShotPattern looks
        // that id up.
        Block(3).emitter = {row.first, 0, 100, 100, 200, 200, 1, {}};
        // Gives the block one live bullet record, so a pattern that ran would have something to
        // move.
        Bullet(3, 0) = {5, 0, 300, 300, 10, 10, 0, 0, 1, 1};
        // Hashes the whole play state, so any change at all made by running the id fails the check
        // below.
        const uint64_t before = HashPlayState();
        RunShotPattern(3);
        EXPECT_EQ(HashPlayState(), before) << row.first;
    }
    // Printed rather than asserted, so the test passes while stage functions are still absent; an
    // empty list prints " none".
    std::cout << "pattern functions the stages do not have yet:" << (missing.empty() ? " none" : missing) << "\n";
}

// Replaces the stage-pattern hook with a recorder. Dispatch tests then see which function, block
// and k an id reaches without running stage content.
class ShotDispatch : public FreshPlay {
  protected:
    // One call of the hook, with its three arguments in call order.
    struct Call {
        int function, block, k;
    };
    // A function-local static, so the static Record (stored in g_runBossPattern) and the test
    // bodies share one list.
    static std::vector<Call>& Calls() {
        static std::vector<Call> calls;
        return calls;
    }
    // Returns true for every call, so each stage function looks present to whatever checks the
    // hook's result.
    static bool Record(int function, int block, int k) {
        Calls().push_back({function, block, k});
        return true;
    }
    // The base SetUp runs first; the list is cleared and the hook installed afterwards, so calls
    // left by an earlier test are not counted.
    void SetUp() override {
        FreshPlay::SetUp();
        Calls().clear();
        g_runBossPattern = Record;
    }
    // Restores the real content function, so tests outside this fixture run stage patterns again.
    void TearDown() override { g_runBossPattern = RunBossPattern; }

    // A boss stream started on block `block` from the boss body, run for `frames` frames.
    static void RunStream(int block, int id, int frames) {
        // Starts the stream on slot 0 with the given id; later frames come only from
        // RunBlockFrame.
        StartBossShot(block, 0, 20, id);
        // Each call advances the block one frame; the tests then keep calling RunBlockFrame
        // themselves.
        for (int f = 0; f < frames; ++f) RunBlockFrame(block);
    }
};

// For each id and difficulty, one RunShotPattern must make exactly one hook call, on block 9, with
// the stage function and k the id stands for.
TEST_F(ShotDispatch, StagePatternsGetTheValuesTheirIdsStandFor) {
    struct Case {
        int32_t id;
        int difficulty;
        int function, k;
    };
    // Some k values are the offset within the range: 10605 gives 5, 40929 gives 29 and 31003 gives
    // 3. Others do not follow the offset (20748 gives 720), and some pack two numbers with
    // PatternValues. For 40200, k follows difficulty: 1 and 2 both give 1, 3 gives 3 and 4 gives
    // 5.
    const Case cases[] = {
        {10100, 4, 10100, 0},
        {10605, 4, 10600, 5},
        {20602, 4, 20600, -90},
        {20655, 4, 20600, -100},
        {20748, 4, 20700, 720},
        {20751, 4, 20700, 15},
        {20801, 4, 20800, 0},
        {30601, 4, 30600, 0},
        {31003, 4, 31000, 3},
        {40200, 1, 40200, 1},
        {40200, 2, 40200, 1},
        {40200, 3, 40200, 3},
        {40200, 4, 40200, 5},
        {40310, 3, 40310, 6},
        {40719, 4, 40710, 0},
        {40929, 4, 40900, 29},
        {41216, 4, 41210, 6},
        {51005, 4, 51000, 150},
        {51015, 4, 51010, 150},
        {51223, 4, 51220, 90},
        {70801, 4, 70800, -1},
        {70902, 4, 70900, 1},
        {71215, 4, 71210, PatternValues(5, 1)},
        {71223, 4, 71210, PatternValues(3, 0)},
        {71440, 2, 71440, PatternValues(5, 2)},
        {71441, 2, 71440, PatternValues(2, 10)},
        {80302, 4, 80300, 60},
        {80509, 4, 80500, PatternValues(1, 9)},
        {80517, 4, 80500, PatternValues(-1, 7)},
        {80745, 4, 80700, PatternValues(5, 5)},
        {80759, 4, 80700, PatternValues(6, 9)},
        {80906, 4, 80900, 1},
        {81000, 4, 81000, PatternValues(1, 0)},
        {81003, 4, 81000, PatternValues(1, 3)},
        {81010, 4, 81000, PatternValues(2, 2)},
        {81011, 4, 81000, PatternValues(2, 0)},
        {81202, 4, 81201, 2},
        {81212, 4, 81210, 8},
        {100000, 4, 100000, 0},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the size check sees only this id's calls.
        Calls().clear();
        // Only difficulty and id change between cases; block 9 otherwise keeps the state the loop
        // leaves it in.
        Play().Difficulty = c.difficulty;
        Block(9).emitter.ShotPatternId = c.id;
        RunShotPattern(9);
        // ASSERT, so Calls()[0] below is never read from an empty list.
        ASSERT_EQ(Calls().size(), 1u) << c.id << " on " << c.difficulty;
        EXPECT_EQ(Calls()[0].function, c.function) << c.id;
        EXPECT_EQ(Calls()[0].block, 9) << c.id;
        EXPECT_EQ(Calls()[0].k, c.k) << c.id << " on " << c.difficulty;
    }
    // 80303 is checked only with BossPhaseTimer at 900; under that timer its k must be 40.
    Play().BossPhaseTimer = 900;
    Calls().clear();
    Block(9).emitter.ShotPatternId = 80303;
    RunShotPattern(9);
    // at(0) throws instead of reading past an empty list if the id made no call.
    EXPECT_EQ(Calls().at(0).k, 40);
}

// A pattern that changes its block's id in its run: the rows further down are tested against the new
// id, the rows above it are not gone back to, and an id set beyond every row ends the search.
TEST_F(ShotDispatch, APatternThatChangesItsIdIsMatchedOnlyFurtherDown) {
    // The start id, the id the first hook call writes into the block, and the stage functions
    // expected in one pass.
    struct Case {
        int32_t start, setTo;
        std::vector<int> functions; // the stage pattern functions run, in order
    };
    const Case cases[] = {
        {10100, 81202, {10100, 81201}},  // later row: run in the same pass
        {81202, 10100, {81201}},         // earlier row: not gone back to
        {20602, 20655, {20600, 20600}},  // the same function's later row
        {80509, 80517, {80500, 80500}},  // the next row of the same function
        {80509, 80505, {80500}},         // within the row just run
        {51005, 100000, {51000, 100000}}, // the last row
        {51005, 100001, {51000}},        // beyond every row
        {50410, 51011, {50410, 51010}},  // past rows listed out of id order
        {51011, 51021, {51010}},         // a row out of order just above: not gone back to
    };
    // Static, so the lambda below can reach these values without capturing anything.
    static int32_t setTo;
    static int runs;
    for (const Case& c : cases) {
        Calls().clear();
        Play().Difficulty = 4;
        setTo = c.setTo;
        runs = 0;
        // Records every call and rewrites the block's id only on the first call, so each case
        // changes the id at most once.
        g_runBossPattern = [](int function, int block, int k) {
            Record(function, block, k);
            if (runs++ == 0) Block(block).emitter.ShotPatternId = setTo;
            return true;
        };
        Block(9).emitter.ShotPatternId = c.start;
        // A single dispatch pass. 10100 set to 81202 gives two calls because 81201's row lies
        // further down. 81202 set to 10100 gives one call because 10100's row has already been
        // passed.
        RunShotPattern(9);
        std::vector<int> functions;
        for (const Call& call : Calls()) functions.push_back(call.function);
        // Compares the whole ordered list, so an extra call and a missing call both fail.
        EXPECT_EQ(functions, c.functions) << c.start << " to " << c.setTo;
    }
}

// The ids lie in gaps around the served ranges. 20749 falls between 20700..20748 and 20750..20798,
// and 100001 lies past the last row, 100000.
TEST_F(ShotDispatch, IdsWithoutAPatternRunNothing) {
    // Places slot 4's enemy at (320, 100) px, so each start has an owner.
    PlaceEnemy(4, 32000, 10000);
    for (int32_t id : {0, 11, 20, 34, 50, 97, 100, 113, 144, 300, 307, 10150, 20749, 99999, 100001}) {
        // Each start reserves a bullet in block 4 before the run.
        StartEnemyShot(4, id, 3);
        // The hash covers the start's reservation as well, so a pattern that fired or moved it
        // would change the hash.
        const uint64_t before = HashPlayState();
        RunShotPattern(4);
        EXPECT_EQ(HashPlayState(), before) << id;
        // No hook call either: an unserved id reaches no stage function.
        EXPECT_TRUE(Calls().empty()) << id;
        // The unfired reservation waits off the field, where the collision step lets it go.
        EXPECT_EQ(Bullet(4, 0).x, -100);
    }
}

// The streams' turning angles, with every product wrapping in 32 bits (computed apart with explicit
// wrapping: R 64-bit would be 240, not -512).
TEST_F(ShotDispatch, StreamAnglesWrapInThirtyTwoBits) {
    // A stream id and the angle its first bullet must carry.
    struct Case {
        int32_t id;
        int32_t firstAngle; // 1/100 rad
    };
    // R = -512, P = 520, Q = 8, W = 190 for StageFrame 100000, score 123456789, block 7, body age 5000.
    const Case cases[] = {{40860, -446}, {20100, 453}, {20400, 165}, {20810, 0}, {41120, -446}};
    // Each case starts from SetUp, so the bullets of earlier streams in block 7 do not carry over.
    for (const Case& c : cases) {
        // Calling SetUp directly also clears the recorded calls and reinstalls the recorder;
        // TearDown still runs once at the end.
        SetUp();
        // The stage frame, score, enemy age and block 7 are the inputs behind the R, P, Q and W
        // values named above; changing any of them changes the expected angles.
        Play().StageFrame = 100000;
        Player().score = 123456789;
        PlaceEnemy(0, 32000, 10000, 5000);
        PlacePlayer(31000, 45000);
        // Starts the stream from the boss in slot 0, placed just above at (320, 100) px with age
        // 5000.
        StartBossShot(7, 0, 20, c.id);
        RunShotPattern(7);
        // The angle must equal the 32-bit wrapped result; 20810 comes out as 0.
        EXPECT_EQ(Bullet(7, 0).angle, c.firstAngle) << c.id;
        // The first bullet must also be reserved, so the angle was set on a bullet the pattern
        // released.
        EXPECT_EQ(Bullet(7, 0).reserved, 1) << c.id;
    }
}

// Stream 61010 is started from the boss in slot 0, but its bullets leave from slot 2. The released
// count and spacing depend on difficulty.
TEST_F(ShotDispatch, TheSlotTwoStreamDependsOnDifficulty) {
    for (int d = 1; d <= 4; ++d) {
        SetUp();
        Play().Difficulty = d;
        PlaceEnemy(0, 32000, 10000);
        // Slot 2 is at y 8000, away from the boss's y of 10000, so the check below can tell which
        // slot the stream used.
        PlaceEnemy(2, 20000, 8000);
        RunStream(40, 61010, 1);
        // After one frame the first bullet is one step of 100 from slot 2's y of 8000, not from
        // the boss's y.
        EXPECT_EQ(Bullet(40, 0).y, 8000 + StepY(Bullet(40, 0).angle, 100)) << d;
        // 199 more frames, 200 in all, counting the frame RunStream ran.
        for (int f = 1; f < 200; ++f) RunBlockFrame(40);
        // Difficulty 1 has released 45 bullets by then, the others 90.
        EXPECT_EQ(Reserved(40), d == 1 ? 45 : 90) << d;
        // Bullet 1 is the second release, so its counter gives the gap after bullet 0: 2 frames on
        // difficulty 1 and 1 frame on the others.
        EXPECT_EQ(Bullet(40, 1).counter, d == 1 ? 198 : 199) << d; // released on frame 2 or 1
    }
}

// Each of the eight streams 50904..50911 must follow its difficulty's bullet count, interval and
// speed.
TEST_F(ShotDispatch, TheSwingingStreamsGrowWithDifficulty) {
    struct Case {
        int difficulty, bullets, interval, speed;
    };
    // For example, difficulty 2 releases 50 bullets, 4 frames apart, at speed 260.
    for (Case c : {Case{1, 25, 8, 280}, Case{2, 50, 4, 260}, Case{3, 75, 2, 240}, Case{4, 100, 2, 220}}) {
        for (int32_t id = 50904; id <= 50911; ++id) {
            // SetUp per id and difficulty, so block 50 and the recorder start empty each time.
            SetUp();
            Play().Difficulty = c.difficulty;
            PlaceEnemy(0, 32000, 10000);
            RunStream(50, id, 1);
            const BulletRecord& b = Bullet(50, 0);
            // After one frame the first bullet is one step of c.speed from the boss at x 32000.
            EXPECT_EQ(b.x, 32000 + StepX(b.angle, c.speed)) << id;
            // 219 more frames, 220 in all.
            for (int f = 1; f < 220; ++f) RunBlockFrame(50);
            EXPECT_EQ(Reserved(50), c.bullets) << id << " on " << c.difficulty;
            // Bullet 1 leaves c.interval frames after bullet 0, so its counter is 220 minus the
            // interval: 212 on difficulty 1 and 218 on difficulties 3 and 4.
            EXPECT_EQ(Bullet(50, 1).counter, 220 - c.interval) << id << " on " << c.difficulty;
        }
    }
}

// Stream 61320 takes its angle from slot 2's age, which grows by one after each frame. Each stored
// angle therefore shows the age at its own release.
TEST_F(ShotDispatch, EachStreamBulletKeepsTheAngleOfItsReleaseFrame) {
    PlaceEnemy(0, 32000, 10000);
    // Slot 2 starts at age 100, which gives the -40 of the formula below.
    PlaceEnemy(2, 30000, 10000, 100);
    StartBossShot(60, 0, 20, 61320);
    for (int f = 0; f < 4; ++f) {
        RunBlockFrame(60);
        // The age is raised after each frame, so the bullet released on frame i sees age 100 + i.
        Enemy(2).age += 1;
    }
    // 2 x age - 240 half-degrees: -40, -38, -36, -34, cut toward zero.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Bullet(60, i).angle, (-40 + 2 * i) * 314 / 360) << i;
}

// Stream 51020 yields a negative first angle, -26, which stays in the bullet as it is rather than
// being moved into a positive range.
TEST_F(ShotDispatch, ANegativeStreamAngleIsUsedAsItIs) {
    // Difficulty and stage frame are pinned, so the expected -26 holds only for these two values.
    Play().Difficulty = 1;
    Play().StageFrame = 0;
    PlaceEnemy(0, 32000, 10000);
    StartBossShot(61, 0, 20, 51020);
    RunShotPattern(61);
    EXPECT_EQ(Bullet(61, 0).angle, -26);
}

// Four generic spread ids are checked on each difficulty for bullet count and placement.
TEST_F(ShotDispatch, OrdinarySpreadsGrowWithDifficulty) {
    struct Case {
        int32_t id;
        int bullets[4];
        int32_t secondAngle[4]; // the first extra bullet, 1/100 rad (ids 91 and 96; the others below)
    };
    // Counts grow with difficulty; id 91 releases 6, 9, 12 and 15. For 91 and 96 the first extra
    // bullet lies 31, 26, 20 or 15 below the straight-down aim of 157.
    const Case cases[] = {
        {91, {6, 9, 12, 15}, {157 - 31, 157 - 26, 157 - 20, 157 - 15}},
        {94, {7, 9, 11, 13}, {}},
        {96, {7, 10, 13, 16}, {157 - 31, 157 - 26, 157 - 20, 157 - 15}},
        {104, {1, 3, 5, 7}, {}},
    };
    for (const Case& c : cases) {
        for (int d = 1; d <= 4; ++d) {
            // SetUp per case, so block 12 holds only this start's bullets.
            SetUp();
            Play().Difficulty = d;
            // Slot 1 at (50, 60) px is the origin id 94 fires from.
            PlaceEnemy(1, 5000, 6000);
            // Block 12's own enemy is at (320, 100) px.
            PlaceEnemy(12, 32000, 10000);
            StartEnemyShot(12, c.id, 0);
            if (c.id == 104) Enemy(12).x = 32000; // angle (13 x 12 mod 180) + 90 = 246 half-degrees
            RunShotPattern(12);
            // The count includes the start's reservation; id 104 on difficulty 1 releases just
            // that one bullet.
            EXPECT_EQ(Reserved(12), c.bullets[d - 1]) << c.id << " on " << d;
            if (c.id == 94) {
                // From slot 1, whatever enemy owns the block.
                EXPECT_EQ(Bullet(12, 0).x, 5000 + StepX(Bullet(12, 0).angle, 101)) << d;
            } else if (c.id == 104) {
                // 246 half-degrees become 1/100 rad as 246 x 314 / 360 = 77244 / 360, cut to 214.
                EXPECT_EQ(Bullet(12, 0).angle, 246 * 314 / 360);
                if (d > 1) {
                    // Bullet 1 is one step of 720 / (2d - 1) half-degrees below 214. On difficulty
                    // 2 that is 240 x 314 / 360 = 209, so the expected angle is 5.
                    EXPECT_EQ(Bullet(12, 1).angle, 214 - (720 / (2 * d - 1)) * 314 / 360) << d;
                }
            } else {
                // Ids 91 and 96 check the first extra bullet against the listed angles.
                EXPECT_EQ(Bullet(12, 1).angle, c.secondAngle[d - 1]) << c.id << " on " << d;
            }
        }
    }
}

} // namespace
