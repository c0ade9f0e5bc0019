// The enemy behaviour dispatcher: each living enemy's BehaviourType runs its behaviour, entrance or
// boss phase through a fixed chain of tests in increasing type, and the few short behaviours kept here.
#include <array>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"

namespace {

using InlineBehaviour = void (*)(int slot, const BehaviourSource& source);

enum class Handler : uint8_t {
    kOrdinary, // the ordinary behaviours and the boss entrances
    kTwice,    // type 31: its behaviour runs twice, and the type 32 test after it sees the old type
    kInline,
    kBossPhase,
};

struct Test {
    int32_t type;
    Handler handler;
    InlineBehaviour inlined;
};

// --- Behaviours kept here ---

// 67, 68: drop in, stay, leave upward.
void DropInAndLeave(int slot, const BehaviourSource&) {
    EnemyRecord& e = Enemy(slot);
    if (e.age <= 50) e.y += 300;
    if (e.age > 230) e.y -= 300;
}

void Behaviour103(int slot, const BehaviourSource& source) {
    EnemyRecord& e = Enemy(slot);
    if (e.age < 45) e.y += 300;
    if (e.age > 240) e.y += 300;
    if (e.age == (Play().Difficulty == 1 ? 90 : 45)) source.startShot(slot, 135, 140);
}

// 107..110: come down at their own speed, fire once, and leave near the end of the stage's waves.
void DescendFireLeave(int slot, const BehaviourSource& source, int32_t descent, int pattern) {
    EnemyRecord& e = Enemy(slot);
    if (e.age < 40) e.y += descent;
    if (Play().StageFrame > 12200) e.y -= 300;
    if (e.age == 40 && Play().StageFrame < 11950) source.startShot(slot, pattern, 135);
}
void Behaviour107(int slot, const BehaviourSource& s) { DescendFireLeave(slot, s, 300, 136); }
void Behaviour108(int slot, const BehaviourSource& s) { DescendFireLeave(slot, s, 200, 136); }
void Behaviour109(int slot, const BehaviourSource& s) { DescendFireLeave(slot, s, 400, 135); }
void Behaviour110(int slot, const BehaviourSource& s) { DescendFireLeave(slot, s, 100, 136); }

// 212, 213: a shot on every odd age above 60.
void OddAgeShots(int slot, const BehaviourSource& source, int pattern, int bulletKind) {
    const EnemyRecord& e = Enemy(slot);
    if (e.age > 60 && e.age % 2 != 0) source.startShot(slot, pattern, bulletKind);
}
void Behaviour212(int slot, const BehaviourSource& s) { OddAgeShots(slot, s, 302, 1); }
void Behaviour213(int slot, const BehaviourSource& s) { OddAgeShots(slot, s, 301, 6); }

// The inline entrances 1000, 1001, 1003 and 1004 move and time the boss body in slot 0, whichever slot
// carries the type; the count held even keeps the script waiting, the odd value starts the first phase.
void Entrance1000(int, const BehaviourSource&) {
    Enemy(0).y += 220;
    Play().BossPhaseCount = Enemy(0).age == 106 ? 5 : 4;
}
void Entrance1001(int, const BehaviourSource&) {
    if (Enemy(0).age < 89) Enemy(0).y += 120;
}
void Entrance1004(int, const BehaviourSource&) { Play().BossPhaseCount = Enemy(0).age == 180 ? 7 : 6; }
void Entrance1007(int slot, const BehaviourSource&) {
    EnemyRecord& e = Enemy(slot);
    e.y += 120;
    if (e.age % 9 == 0) {
        Play().BossPhaseCount += 2;
        if (e.age < 120) PlayGameSound(Res().BossLifeSound);
    }
    if (e.age == 118) Play().BossPhaseCount += 1;
}
void Entrance1010(int slot, const BehaviourSource&) {
    Play().BossPhaseCount = Enemy(0).age == 120 ? 7 : 6;
    EnemyRecord& e = Enemy(slot);
    if (e.y > 15000) e.y -= 300;
}

// --- The chain ---

constexpr Test Ordinary(int32_t type) { return {type, Handler::kOrdinary, nullptr}; }
constexpr Test Inline(int32_t type, InlineBehaviour f) { return {type, Handler::kInline, f}; }
constexpr Test Phase(int32_t type) { return {type, Handler::kBossPhase, nullptr}; }

// Every test in the order the chain runs them: increasing type, 80003 twice.
struct Chain {
    std::array<Test, 256> tests{};
    int length = 0;
};
constexpr Chain BuildChain() {
    Chain chain;
    auto& c = chain.tests;
    int& n = chain.length;
    auto range = [&](int32_t first, int32_t last, Test (*make)(int32_t)) {
        for (int32_t t = first; t <= last; ++t) c[n++] = make(t);
    };
    auto ordinary = [](int32_t t) { return Ordinary(t); };
    auto phase = [](int32_t t) { return Phase(t); };
    range(1, 30, ordinary);
    c[n++] = {31, Handler::kTwice, nullptr};
    range(32, 35, ordinary);
    range(40, 66, ordinary);
    c[n++] = Inline(67, DropInAndLeave);
    c[n++] = Inline(68, DropInAndLeave);
    range(69, 75, ordinary);
    c[n++] = Ordinary(101);
    c[n++] = Ordinary(102);
    c[n++] = Inline(103, Behaviour103);
    range(104, 106, ordinary);
    c[n++] = Inline(107, Behaviour107);
    c[n++] = Inline(108, Behaviour108);
    c[n++] = Inline(109, Behaviour109);
    c[n++] = Inline(110, Behaviour110);
    range(120, 122, ordinary);
    range(201, 211, ordinary);
    c[n++] = Inline(212, Behaviour212);
    c[n++] = Inline(213, Behaviour213);
    c[n++] = Ordinary(214);
    c[n++] = Inline(1000, Entrance1000);
    c[n++] = Inline(1001, Entrance1001);
    c[n++] = Ordinary(1002);
    c[n++] = Inline(1003, Entrance1001);
    c[n++] = Inline(1004, Entrance1004);
    c[n++] = Ordinary(1005);
    c[n++] = Ordinary(1006);
    c[n++] = Inline(1007, Entrance1007);
    c[n++] = Ordinary(1008);
    c[n++] = Ordinary(1009);
    c[n++] = Inline(1010, Entrance1010);
    c[n++] = Ordinary(1011);
    range(10001, 10007, phase);
    range(20001, 20008, phase);
    range(30001, 30010, phase);
    range(40001, 40012, phase);
    range(50001, 50012, phase);
    range(60001, 60013, phase);
    range(70001, 70014, phase);
    c[n++] = Phase(80003); // this phase runs two steps a frame
    range(80003, 80012, phase);
    c[n++] = Ordinary(100001);
    c[n++] = Ordinary(100002);
    return chain;
}
constexpr Chain kBuiltChain = BuildChain();
constexpr const std::array<Test, 256>& kChain = kBuiltChain.tests;
constexpr int kChainLength = kBuiltChain.length;

constexpr bool ChainAscends() {
    for (int i = 1; i < kChainLength; ++i)
        if (kChain[i].type < kChain[i - 1].type || kChain[i].type == 0) return false;
    return true;
}
static_assert(ChainAscends(), "the behaviour chain must list every test once, in increasing type");

// The first test at or after `from` whose type is not below `type`.
int NextTest(int from, int32_t type) {
    int lo = from, hi = kChainLength;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (kChain[mid].type < type)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

EnemyHandler PhaseHandlerForSlot(const BossPhaseEntry& entry, int slot) {
    switch (slot) {
    case 0: return entry.slot0;
    case 1: return entry.slot1;
    case 2: return entry.slot2;
    default: return entry.parts;
    }
}

void RunTest(const Test& test, int slot, const BehaviourSource& source) {
    switch (test.handler) {
    case Handler::kOrdinary:
        if (EnemyHandler h = source.ordinary(test.type)) h(slot);
        break;
    case Handler::kTwice:
        if (EnemyHandler h = source.ordinary(test.type)) {
            h(slot);
            h(slot);
        }
        break;
    case Handler::kInline: test.inlined(slot, source); break;
    case Handler::kBossPhase:
        if (const BossPhaseEntry* entry = source.bossPhase(test.type))
            if (EnemyHandler h = PhaseHandlerForSlot(*entry, slot)) h(slot);
        break;
    }
}

} // namespace

void RunEnemyBehavioursFrom(const BehaviourSource& source) {
    for (int slot = 0; slot < kEnemySlots; ++slot) {
        EnemyRecord& e = Enemy(slot);
        if (e.alive != 1) continue;
        // Walking the ascending chain: after each handler the type is read again, so a switch to a
        // later type runs now, a switch to an earlier one waits for the next frame.
        int t = NextTest(0, e.BehaviourType);
        while (t < kChainLength && kChain[t].type == e.BehaviourType) {
            const Test& test = kChain[t];
            RunTest(test, slot, source);
            // The type 32 test after type 31 compares the type read before 31 ran, which was 31.
            t = NextTest(test.handler == Handler::kTwice ? t + 2 : t + 1, e.BehaviourType);
        }
    }
}

void RunEnemyBehaviours() { RunEnemyBehavioursFrom({FindOrdinaryBehaviour, FindBossPhase, StartEnemyShot}); }
