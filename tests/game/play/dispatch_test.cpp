// The behaviour dispatcher: the chain's order with the type read again after each handler, the types
// that run twice, per-slot boss phase handlers, and the behaviours kept in the dispatcher.
#include <map>
#include <utility>
#include <vector>

#include "objects_fixture.h"

namespace {

// One logged handler call, compared by value so a whole pass can be checked against an expected
// list.
struct Call {
    int slot, type;
    bool operator==(const Call&) const = default;
};
// These are globals because handlers are plain function pointers with no context; SetUp clears all
// three.
std::vector<Call> g_calls;
std::vector<std::pair<int, int>> g_shots; // (slot, pattern)
// What each logged handler turns its enemy's type into (0: keep).
std::map<int, int> g_next;

// The call is recorded first, and then the enemy's type is changed if g_next maps this handler's
// type. This lets a test drive the dispatcher's re-read of the type.
void Logged(int slot, int type) {
    g_calls.push_back({slot, type});
    if (auto it = g_next.find(type); it != g_next.end()) Enemy(slot).BehaviourType = it->second;
}

// One instantiation per type gives each handler its own address and its own logged number.
template <int kType>
void Handler(int slot) {
    Logged(slot, kType);
}

// Handlers for a few types; slot-dependent phases log the slot's handler as type * 10 + column.
EnemyHandler FakeOrdinary(int type) {
    // Types without a case return nullptr and have no ordinary handler.
    switch (type) {
    case 5: return Handler<5>;
    case 12: return Handler<12>;
    case 31: return Handler<31>;
    case 32: return Handler<32>;
    case 33: return Handler<33>;
    case 1002: return Handler<1002>;
    default: return nullptr;
    }
}

// Each entry is a phase type followed by handler columns chosen by slot, and a nullptr column runs
// nothing. Per BossPhasesPickTheirHandlerBySlot, 40007 in slot 7 runs 400073 and 40001 in slot 5
// runs nothing, so slots past the last column take the last column.
const BossPhaseEntry kPhases[] = {
    {40001, nullptr, Handler<400011>, Handler<400012>, nullptr},
    {40007, Handler<400070>, Handler<400073>, Handler<400073>, Handler<400073>},
    {60007, Handler<600070>, Handler<600071>, nullptr, nullptr},
    {60008, Handler<600080>, Handler<600081>, nullptr, nullptr},
    {80003, Handler<80003>, Handler<80003>, Handler<80003>, Handler<80003>},
};
// This is a linear lookup, so an unlisted phase such as 10001 gets nullptr.
const BossPhaseEntry* FakeBoss(int type) {
    for (const BossPhaseEntry& e : kPhases)
        if (e.type == type) return &e;
    return nullptr;
}
// Only slot and pattern are kept; the third argument is ignored.
void FakeShot(int slot, int pattern, int) { g_shots.push_back({slot, pattern}); }

// Passed to RunEnemyBehavioursFrom in place of the real behaviour tables.
const BehaviourSource kSource{FakeOrdinary, FakeBoss, FakeShot};

class DispatchTest : public PlayObjectsTest {
protected:
    void SetUp() override {
        PlayObjectsTest::SetUp();
        g_calls.clear();
        g_shots.clear();
        g_next.clear();
    }
    // Clears the log first so the result holds only this one pass.
    static std::vector<Call> RunOnce() {
        g_calls.clear();
        RunEnemyBehavioursFrom(kSource);
        return g_calls;
    }
};

TEST_F(DispatchTest, SwitchToALaterTypeRunsNowToAnEarlierOneNextFrame) {
    // 60007 turns into 60008, which sits later in the chain and runs in the same pass. That
    // handler turns the type back to 60007, which, being earlier, waits for the next pass, so both
    // passes log the same pair.
    PlaceEnemy(0, 320, 100, 10, 60007);
    g_next[600070] = 60008;
    g_next[600080] = 60007;
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{0, 600070}, {0, 600080}}));
    EXPECT_EQ(Enemy(0).BehaviourType, 60007);
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{0, 600070}, {0, 600080}}));
}

TEST_F(DispatchTest, LowerTypeTurnedIntoAnEntranceRunsItTheSameFrame) {
    // 12 becomes 1000, which is not in FakeOrdinary and is not logged. Its inline entrance still
    // runs in the same pass, as the 220 added to y and the BossPhaseCount of 4 show.
    PlaceEnemy(0, 320, 100, 10, 12);
    g_next[12] = 1000;
    Enemy(0).age = 5;
    int y = Enemy(0).y;
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{0, 12}}));
    EXPECT_EQ(Enemy(0).y, y + 220);
    EXPECT_EQ(Play().BossPhaseCount, 4);
}

TEST_F(DispatchTest, TypesThatRunTwice) {
    // 80003 is logged twice in one pass, so its behaviour runs twice a frame.
    PlaceEnemy(3, 100, 100, 10, 80003);
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{3, 80003}, {3, 80003}}));

    PlaceEnemy(3, 100, 100, 10, 31);
    g_next[31] = 32;
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{3, 31}, {3, 31}})) << "31 runs twice and 32 waits a frame";
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{3, 32}}));

    // After the second 31 call the type is 33, which does run in the same pass, whereas 32 waited
    // a frame.
    Enemy(3).BehaviourType = 31;
    g_next[31] = 33;
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{3, 31}, {3, 31}, {3, 33}})) << "only the 32 test reads the old type";
}

TEST_F(DispatchTest, BossPhasesPickTheirHandlerBySlot) {
    struct Row {
        int type, slot;
        std::vector<Call> calls;
    };
    const Row rows[] = {
        {40001, 0, {}},
        {40001, 1, {{1, 400011}}},
        {40001, 2, {{2, 400012}}},
        {40001, 5, {}},
        {40007, 0, {{0, 400070}}},
        {40007, 2, {{2, 400073}}},
        {40007, 7, {{7, 400073}}},
        {60007, 1, {{1, 600071}}},
        {60007, 2, {}},
        {10001, 0, {}}, // a phase no stage has runs nothing
    };
    // The state is reset per row so that only this row's enemy is in the table.
    for (const Row& r : rows) {
        ResetPlayState();
        PlaceEnemy(r.slot, 100, 100, 10, r.type);
        EXPECT_EQ(RunOnce(), r.calls) << "type " << r.type << " slot " << r.slot;
    }
}

TEST_F(DispatchTest, OnlyLivingEnemiesRunAndTypeZeroDoesNothing) {
    // Slot 1 is dead and slot 2 has type 0. Only slot 4 logs, and the unchanged hash shows that
    // type 0 touched nothing.
    PlaceEnemy(1, 100, 100, 10, 5).alive = 0;
    PlaceEnemy(2, 100, 100, 10, 0);
    PlaceEnemy(4, 100, 100, 10, 5);
    uint64_t before = HashPlayState();
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{4, 5}}));
    EXPECT_EQ(HashPlayState(), before);
}

// y after n frames of an inline behaviour, the age advancing by one a frame as the stage step does.
std::vector<int> Track(int frames, int stageFrame = 0) {
    // Each frame runs one pass, records y, then adds one to the age.
    PlayState& p = Play();
    p.StageFrame = stageFrame;
    EnemyRecord& e = Enemy(6);
    std::vector<int> ys;
    for (int i = 0; i < frames; ++i) {
        RunEnemyBehavioursFrom(kSource);
        ys.push_back(e.y);
        e.age += 1;
    }
    return ys;
}

TEST_F(DispatchTest, DropInStayLeave) {
    // Type 67 descends 300 a frame. After 51 frames y is 51 x 300; it holds there through index
    // 230 and then moves back up by one step.
    PlaceEnemy(6, 100, 0, 10, 67);
    std::vector<int> ys = Track(300);
    EXPECT_EQ(ys[50], 51 * 300);
    EXPECT_EQ(ys[230], 51 * 300) << "stays from age 51 to 230";
    EXPECT_EQ(ys[231], 50 * 300);
}

TEST_F(DispatchTest, InlineShootersFireAtTheirAge) {
    struct Row {
        int type, difficulty, stageFrame, fireAge, pattern;
    };
    // Rows give the type, difficulty, stage frame, the age it fires at (-1 for never) and the
    // pattern. Type 103 fires at age 90 on difficulty 1 and at 45 above it; type 110 at stage
    // frame 11950 never fires.
    const Row rows[] = {
        {103, 1, 0, 90, 135}, {103, 2, 0, 45, 135}, {103, 4, 0, 45, 135}, {107, 2, 11000, 40, 136},
        {109, 2, 11000, 40, 135}, {110, 2, 11949, 40, 136}, {110, 2, 11950, -1, 0},
    };
    for (const Row& r : rows) {
        ResetPlayState();
        g_shots.clear();
        Play().Difficulty = r.difficulty;
        PlaceEnemy(6, 100, 0, 10, r.type);
        // Frames in which the behaviour fired, by the age it had.
        std::vector<int> ages;
        // The age is set directly each iteration, and a shot is detected by g_shots growing during
        // the pass.
        for (int age = 0; age < 200; ++age) {
            Enemy(6).age = age;
            Play().StageFrame = r.stageFrame;
            size_t before = g_shots.size();
            RunEnemyBehavioursFrom(kSource);
            if (g_shots.size() != before) {
                ages.push_back(age);
                EXPECT_EQ(g_shots.back(), std::make_pair(6, r.pattern));
            }
        }
        std::vector<int> expected;
        if (r.fireAge >= 0) expected.push_back(r.fireAge);
        EXPECT_EQ(ages, expected) << "type " << r.type << " difficulty " << r.difficulty;
    }
}

TEST_F(DispatchTest, DescentSpeedsAndLeaving) {
    // Each type descends its step for 40 frames and then holds. At stage frame 12201 with age 100,
    // a single pass takes an enemy placed at y 0 to -300.
    for (auto [type, step] : {std::pair{107, 300}, {108, 200}, {109, 400}, {110, 100}}) {
        ResetPlayState();
        PlaceEnemy(6, 100, 0, 10, type);
        std::vector<int> ys = Track(60, 12000);
        EXPECT_EQ(ys[39], 40 * step) << type;
        EXPECT_EQ(ys[59], 40 * step) << type;
        ResetPlayState();
        PlaceEnemy(6, 100, 0, 10, type);
        Enemy(6).age = 100;
        ys = Track(1, 12201);
        EXPECT_EQ(ys[0], -300) << type;
    }
}

TEST_F(DispatchTest, OddAgeShooters) {
    PlaceEnemy(6, 100, 0, 10, 212);
    // Over ages 58 to 64 type 212 fires exactly twice, each time with pattern 302.
    for (int age = 58; age <= 64; ++age) {
        Enemy(6).age = age;
        RunEnemyBehavioursFrom(kSource);
    }
    EXPECT_EQ(g_shots, (std::vector<std::pair<int, int>>{{6, 302}, {6, 302}}));
}

TEST_F(DispatchTest, EntrancesHoldTheCountEvenUntilTheirMoment) {
    // 1004 carried by a part still times the body in slot 0.
    PlaceEnemy(0, 320, 100, 10, 0);
    // The count follows slot 0's age even though 1004 runs in slot 1: 6 at age 179 and 7 at age
    // 180.
    PlaceEnemy(1, 320, 100, 10, 1004);
    Enemy(0).age = 179;
    RunEnemyBehavioursFrom(kSource);
    EXPECT_EQ(Play().BossPhaseCount, 6);
    Enemy(0).age = 180;
    RunEnemyBehavioursFrom(kSource);
    EXPECT_EQ(Play().BossPhaseCount, 7);

    // 1001 lowers slot 0 only while its age is below 89.
    ResetPlayState();
    // Only the pass at age 88 moves it, by 120, so after both passes y is 120.
    PlaceEnemy(0, 320, 0, 10, 1001);
    Enemy(0).age = 88;
    RunEnemyBehavioursFrom(kSource);
    Enemy(0).age = 89;
    RunEnemyBehavioursFrom(kSource);
    EXPECT_EQ(Enemy(0).y, 120);

    // 1010 rises to y 150 px and holds the count until slot 0's age 120.
    ResetPlayState();
    // One pass moves it from 15200 up by 300 to 14900, and the next pass leaves it there.
    PlaceEnemy(0, 320, 152, 10, 1010);
    Enemy(0).age = 120;
    RunEnemyBehavioursFrom(kSource);
    EXPECT_EQ(Play().BossPhaseCount, 7);
    EXPECT_EQ(Enemy(0).y, 14900);
    RunEnemyBehavioursFrom(kSource);
    EXPECT_EQ(Enemy(0).y, 14900);
}

TEST_F(DispatchTest, Entrance1007FillsTheCountEveryNineAges) {
    // The y check shows that 1007 descends 120 a frame, giving 127 x 120 after 127 passes.
    PlaceEnemy(0, 320, 0, 10, 1007);
    for (int age = 0; age <= 126; ++age) {
        Enemy(0).age = age;
        RunEnemyBehavioursFrom(kSource);
    }
    // Ages 0, 9, ..., 126 (15 of them) add 2 each, age 118 adds 1.
    EXPECT_EQ(Play().BossPhaseCount, 15 * 2 + 1);
    EXPECT_EQ(Enemy(0).y, 127 * 120);
}

TEST_F(DispatchTest, OrdinaryEntranceComesFromTheBehaviourTable) {
    // 1002 has a FakeOrdinary case, so it runs through the table's handler rather than an inline
    // entrance.
    PlaceEnemy(0, 320, 0, 10, 1002);
    EXPECT_EQ(RunOnce(), (std::vector<Call>{{0, 1002}}));
}

} // namespace
