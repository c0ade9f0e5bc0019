// The game harness: runs Sorvantel headless inside a test, one pass of its scene loop at a time.
//
// How to use it:
//
//   gh::Game game;                        // a fresh working folder holding the generated Data/
//   ASSERT_EQ(game.Start(), 0);           // the game's own start-up (score file, library, resources)
//   game.Hold(rdv::kKeyZ);                // keys go into the library's keyboard ...
//   game.Run(3);                          // ... and reach the key buffers through EndFrame
//   EXPECT_EQ(game.Scene(), 1);
//   uint64_t h = game.Hash();             // HashPlayState()
//   game.WritePng("title.png");           // the last presented frame, for looking at
//
// - Each Game starts in a fresh folder under /tmp (Data/ is linked in from the build tree's
//   generated data; score.dat and the replay files are written there) and removes it at the end.
//   Put files there before Start with WriteFile. One running game at a time per process: End one
//   (its folder stays until it is destroyed) before another starts.
// - Time runs on a manual clock: the display's vertical blank (60 Hz) and EndFrame's clock and
//   sleep all use it, so nothing really sleeps and 60 passes take one emulated second.
// - Keys: Hold/Release/SetKeys change the keys held from the next read on. EndFrame reads them at
//   the end of a pass, so the scene sees a key the pass after it was first held. Tap holds a key
//   for exactly one read. A virtual joypad is attached with Options::pad (then use
//   input::SetVirtualPadButton / SetVirtualPadAxis on PadHook()).
// - Render path per test: Direct3D (default), DirectDraw without a 3D device, or the library's
//   software renderer. A recorded run must play back the same on each. Every Start chooses its path
//   afresh (the library itself never leaves software rendering within a process), and a start that
//   lands on another path fails the test with the reasons the library logged.
// - Drivers run before and after each pass: ScriptedPlayer plays (shot held, sweeping, Ctrl through
//   dialogue); Watchdog fails a run whose boss phase count or dialogue step stands still too long;
//   HashRecorder keeps the play-state hash of every frame of a recording or a playback, so that
//   FirstDifference finds where a playback leaves its recording.
//   Options::keepPlayerAlive sets the play module's keep-alive seam.
// - Options::draw = false for long runs: the library's draw area is emptied before every pass, so
//   every draw of the game is clipped away early; presenting and the state go on as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/work_folder.h"

namespace gh {

enum class RenderPath { Direct3D, DirectDraw, Software };
const char* RenderPathName(RenderPath path);
inline void PrintTo(RenderPath path, std::ostream* out) { *out << RenderPathName(path); }
// Every path, for parameterised tests.
inline constexpr RenderPath kAllRenderPaths[] = {RenderPath::Direct3D, RenderPath::DirectDraw, RenderPath::Software};

struct Options {
    RenderPath path = RenderPath::Direct3D;
    bool archiveData = false;     // the packed Data.dat instead of the Data/ folder
    bool windowed = true;         // window mode whatever score.dat says (false: the game's choice)
    bool keepPlayerAlive = false; // g_testKeepPlayerAlive
    bool draw = true;             // false: every draw clipped away (long runs)
    bool pad = false;             // a virtual joypad (6 axes, 32 buttons, 1 hat) as pad 1
    bool realClock = false;       // the real clock and real sleeping (pacing tests of the program)
};

class Game;

// Runs around every pass of a Game it was added to.
class Driver {
  public:
    virtual ~Driver() = default;
    virtual void BeforePass(Game&) {}
    virtual void AfterPass(Game&) {}
};

class Game {
  public:
    explicit Game(const Options& options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // --- The working folder ---
    const std::string& Folder() const { return folder_.Path(); }
    std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> ReadFile(const std::string& name) const; // empty when missing
    bool FileExists(const std::string& name) const;

    // --- The game ---
    // StartGame: 0, or -1 when the library could not start.
    int Start();
    // One pass of the scene loop (drivers around it): false once the loop has ended.
    bool Pass();
    // Up to n passes; the number run (fewer when the loop ended or a driver failed the run).
    int Run(int n);
    // Passes until done() holds after a pass; false when it did not within maxPasses.
    bool RunUntil(const std::function<bool()>& done, int maxPasses);
    // EndGame (also done by the destructor).
    void End();
    bool Started() const { return started_; }
    bool LoopEnded() const { return loopEnded_; }
    int Passes() const { return passes_; }

    // --- Keys (DirectInput codes, rdv::kKey...) ---
    void Hold(int key);
    void Release(int key);
    void SetKeys(std::initializer_list<int> keys); // exactly these held
    void ReleaseAll();
    void Tap(int key);                             // held for the next read only
    int PadHook() const { return padHook_; }

    // --- Drivers (not owned; run in the order added) ---
    void Add(Driver* driver) { drivers_.push_back(driver); }
    // A driver fails the run: Run stops and the test gets the message as a failure.
    void Fail(const std::string& why);
    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    // Keys the drivers hold for the coming pass (cleared before each pass's drivers run).
    std::set<int>& DriverKeys() { return driverKeys_; }

    // --- State ---
    int Scene() const;
    uint64_t Hash() const;
    double ClockMs() const; // the manual clock since Start
    uint64_t Presents() const;
    // The path the library really draws on (a refused 3D device or display falls back).
    RenderPath ActivePath() const;

    // --- The last presented frame ---
    std::vector<uint32_t> Frame(int* width = nullptr, int* height = nullptr) const; // 0x00RRGGBB rows
    bool WritePng(const std::string& path) const;

  private:
    void ApplyKeys();
    Options options_;
    TestFolder folder_;
    bool started_ = false;
    bool ended_ = false;
    bool loopEnded_ = false;
    int passes_ = 0;
    int padHook_ = -1;
    std::set<int> held_, tapped_, driverKeys_;
    std::vector<Driver*> drivers_;
    std::string failure_;
};

// A whole file's bytes (empty when it cannot be read), and a file made of bytes.
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Starts a recorded run as the difficulty select (practice stage 0) or the practice select does:
// play's choices set, scene 101, StartGameSession; its result.
bool StartRecordedRun(int difficulty, int character, int practiceStage);

// The game's own lines ("sorvantel: ...") in text captured from standard error, in order; the
// library's debug log, when switched on, is left out.
std::vector<std::string> GameLines(const std::string& captured);

// While it lives, no file this process writes can grow past the given size: a write beyond it fails
// (EFBIG) as on a full disk, also for root, for whom a read-only folder is no obstacle. SIGXFSZ is
// ignored meanwhile. Keep other file output (a captured standard error) below the size.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long oldLimit_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// Writes 0x00RRGGBB pixels as a PNG file. false when it cannot be written.
bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height);

// Plays scene 101: shot held, sweeping left and right across the field (by the ship's position),
// Ctrl held while a story dialogue runs. Outside play it holds nothing.
class ScriptedPlayer : public Driver {
  public:
    bool shoot = true;
    bool sweep = true;
    bool ctrlThroughDialogue = true;
    int playScene = 101;                    // the scene it plays in
    int leftEdge = 8000, rightEdge = 40000; // ship x in 1/100 px where the sweep turns
    // Called after the player's own choice, to add or remove keys for the pass.
    std::function<void(Game&, std::set<int>&)> extra;
    void BeforePass(Game& game) override;

  private:
    bool goingRight_ = false;
};

// Fails a run whose BossPhaseCount (while above 0) or DialogueStep (while a dialogue runs, 1..9999)
// stays the same for more than the given number of passes of play.
class Watchdog : public Driver {
  public:
    int bossPhasePasses = 7200;
    int dialoguePasses = 1800;
    int playScene = 101;
    void AfterPass(Game& game) override;

  private:
    int lastBossCount_ = -1, lastDialogueStep_ = -1;
    int bossStill_ = 0, dialogueStill_ = 0;
};

// Records the play-state hash after every pass of play (scene 101) that moved the run's replay
// stream (a frame recorded or played back), keyed by the stream position after it: the same key in
// a recording and in its playback (from any stage) names the same frame of play.
class HashRecorder : public Driver {
  public:
    std::map<long, uint64_t> hashes;
    int playScene = 101;
    void BeforePass(Game& game) override;
    void AfterPass(Game& game) override;

  private:
    bool inPlay_ = false;
};

// The first stream position that both runs reached with different hashes, or -1 when they agree;
// *common counts the positions both reached.
long FirstDifference(const HashRecorder& a, const HashRecorder& b, int* common = nullptr);

} // namespace gh
