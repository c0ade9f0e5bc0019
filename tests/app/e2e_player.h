// The whole game played the way a player does it: keys pressed from the title through the menus, a
// pilot that plays every stage and the shop, types a name and saves the replay, and the replay list
// that plays a saved slot back from a chosen stage.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/harness/harness.h"

namespace e2e {

// Presses a key for one read and lets the scene act on it: true when the scene loop still runs.
bool Press(gh::Game& game, int key, int times = 1);

// Plays scene 101 of a story run as a careful player would: shot held, the ship kept under the boss
// (or sweeping the field between bosses) and out of the way of the bullets it sees coming, a bomb
// when nothing else helps, the level raised to what the money allows, a short pause in the shooting
// every few seconds so that the dropped items fly to the ship, Ctrl through the dialogues; in the
// shop the cheapest upgrades first, then the next stage; after stage 7 Z on the results. In the
// ending it holds Ctrl, which runs the narration a line a frame. Everything it decides comes from the
// play state, so a run is the same each time it is played.
class StoryPilot : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override;
    bool on = true;
    int purchases = 0;  // upgrades bought in the shop
    int stagesLeft = 0; // next-stage rows chosen
    int bombs = 0;      // bombs set off

  private:
    void Fly(gh::Game& game);
    void Shop(gh::Game& game);
    bool pressedLast_ = false;
    bool goingRight_ = false;
    // Where each bullet was a frame ago, for its speed.
    struct Seen {
        int32_t x, y, kind;
        bool valid;
    };
    Seen seen_[100][200] = {};
};

// The title's menu: from the title (scene 0) to the first frame of a story run of the character
// on the difficulty (1..4). false when the scenes did not follow.
bool StartStoryRun(gh::Game& game, int character, int difficulty);

// Runs passes until the scene is one of those given (or the loop ends, or a driver fails).
bool RunToScene(gh::Game& game, std::initializer_list<int> scenes, int maxPasses);

// The name-entry keyboard (scenes 113 and 114): moves the cursor to each cell in turn and types it,
// then chooses the end cell.
bool TypeName(gh::Game& game, const std::vector<int>& cells);

// The slot row + 10 page chosen in the save screen (scene 114, choosing a slot).
bool ChooseSaveSlot(gh::Game& game, int slot);

// From the title to the playback of a slot from stage `stage` (1..7) through the replay list.
bool PlaySlotFromTitle(gh::Game& game, int slot, int stage);

// The harness's hash recorder, with the stage and the live enemy bullets of each recorded position.
class RunRecorder : public gh::HashRecorder {
  public:
    bool on = true;
    std::map<long, int> stageAt;
    std::map<long, int> bulletsAt;
    void BeforePass(gh::Game& game) override;
    void AfterPass(gh::Game& game) override;
};

// Where, in a run's stream, each stage had its hardest second: the aligned 60 frames of play with
// the most live enemy bullets summed over them.
struct HardSecond {
    int stage = 0;
    long firstPosition = 0; // stream position after the second's first frame
    long bullets = 0;       // live enemy bullets summed over its 60 frames
};
std::vector<HardSecond> HardestSeconds(const RunRecorder& run);

// A story run played from the title to its saved replay, as the tests see it.
struct StoryRun {
    int character = 0, difficulty = 0;
    int lastStage = 0;           // the stage the run ended in
    int endingScene = -1;        // the scene the play scene handed the run to
    int32_t score = 0, moneyEarned = 0;
    int rankingRow = -1;         // the ranking row the name went into
    std::vector<uint8_t> slotFile; // the saved replay
    // The drivers of the recording: added to the game, they must live as long as it runs.
    RunRecorder recording;
    StoryPilot pilot;
    gh::Watchdog watchdog;
};

// Plays a story run of the character on the difficulty from the title, with the pilot, through every
// stage and the shop to the ending, types `name` for the ranking, saves the replay into `slot` and
// returns to the title. Failures are reported to the running test.
void PlayStoryRun(gh::Game& game, int character, int difficulty, const std::vector<int>& name, int slot,
                  StoryRun& run);

// Plays slot back from the title, from stage `stage`, until the title shows again. The hashes and
// stages of the frames played go to `playback`, which stays added to the game.
void PlayBackSlot(gh::Game& game, int slot, int stage, RunRecorder& playback, int maxPasses);

// The positions both recorders reached (from `from` on), and the first at which they differ (-1 none).
struct Comparison {
    int common = 0;
    long firstDifference = -1;
};
Comparison Compare(const gh::HashRecorder& a, const gh::HashRecorder& b, long from = 0);

// Name cells of the name-entry sheet: letters A..Z are cells 0..25, digits 64..73.
std::vector<int> NameCells(const std::string& text);

// The file of a saved slot 0..39: "replay01.dat" .. "replay40.dat".
std::string SlotFileName(int slot);

// The reserved enemy bullets of the field.
int LiveBullets();

} // namespace e2e
