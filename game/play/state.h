// The play state: the object pools (enemies, shot blocks with their bullets, items, player shots), the
// player and every play global, declared once. Nothing here is allocated; one reset gives a fresh run.
#pragma once

#include <cstddef>
#include <cstdint>

// Records are laid out without hidden padding (explicit pad bytes, sizes checked), so that the state
// hash sees only values that play wrote.

// One enemy, boss body (slot 0) or boss part (slots 1 and 2). Positions in 1/100 px.
struct EnemyRecord {
    int32_t x, y;
    int32_t hitSize;       // 1/100 px
    int32_t age;           // frames since creation, counted by the drawing passes
    int32_t hp;
    int32_t BehaviourType;
    int32_t itemDrop;      // item-drop code
    int32_t EnemyImageType;
    int32_t lockOn;        // lock-on counter of the homing shots
    int32_t deathSeq;      // death-sequence counter: 0 normally, 1.. while the death sequence runs
    int32_t drawKind;
    uint8_t behaviourFlag; // while set the enemy is kept on leaving the play field
    uint8_t hittable;
    uint8_t alive;
    uint8_t pad;
};
static_assert(sizeof(EnemyRecord) == 48);

// Record 0 of a shot block: the emitter. Same size and word positions as a bullet record.
struct ShotEmitter {
    int32_t ShotPatternId;
    int32_t frame;          // 0 when started; advanced after each run of the pattern
    int32_t originX, originY;
    int32_t aimX, aimY;     // the player's position when the block started
    uint8_t inUse;
    uint8_t pad[3];
};

// Records 1..200 of a shot block.
struct BulletRecord {
    int32_t kind;           // BulletKind: shape * 10 + colour; 190 cancelled, 191 harmless
    int32_t counter;
    int32_t x, y;
    int32_t angle;          // 1/100 rad, 628 a turn, 0 rightward, 157 downward
    int32_t speed;
    uint8_t glow;
    uint8_t protectedFlag;  // spared by bombs, the death clear and CancelEnemyBullets
    uint8_t reserved;       // 1 while the record is taken
    uint8_t grazable;
};
static_assert(sizeof(ShotEmitter) == 28 && sizeof(BulletRecord) == 28);

constexpr int kEnemySlots = 100;
constexpr int kShotBlocks = 100;
constexpr int kBulletsPerBlock = 200;
constexpr int kItemRecords = 100;
constexpr int kPlayerShotGroups = 14;
constexpr int kPlayerShotsPerGroup = 24;
constexpr int kNoTarget = 400;

struct ShotBlock {
    ShotEmitter emitter;
    BulletRecord bullets[kBulletsPerBlock]; // bullet index 0..199
};
static_assert(sizeof(ShotBlock) == 201 * 28);

struct ItemRecord {
    int32_t x, y;
    int32_t inUse;          // 0 free, 1 present, 10000 and above collected with its value on show
    int32_t ItemKind;
    int32_t vy;             // vertical speed (mode 0): moves by vy / 15 a frame
    int32_t mode;           // 0 dropped, 1 to the player, 2 to the enemy in BossTargetSlot
    int32_t shownValue;
};
static_assert(sizeof(ItemRecord) == 28);

struct PlayerShot {
    int32_t x, y;
    int32_t angle;          // 1/100 rad, homing shots (471 straight up)
    int32_t target;         // enemy slot, kNoTarget for none
    int32_t counter;
    int32_t hitTimer;       // 0 while flying; 94 on a hit, counting down
    uint8_t active;
    uint8_t pad[3];
};
static_assert(sizeof(PlayerShot) == 28);

// The player's globals.
struct PlayerState {
    int32_t x, y;               // ship centre, 1/100 px
    int32_t PlayerCharacter;    // 0 or 1
    int32_t weapon;             // 0..4
    int32_t weaponStock[5];
    int32_t upgradeLevel[5];    // per weapon, 6 at a run start, raised in the shop
    int32_t shotLevel;          // min(power level, current weapon's upgrade level), set by the status panel
    int32_t powerPoints, powerCap, powerLevel;
    int32_t level;              // the level key's level (1..5), staked as PhaseStake
    int32_t lives;
    int32_t extends;            // extra lives given for score (0..9)
    int32_t deathTimer;         // 0 hittable; 249 on a hit, counted down
    int32_t bombs;
    int32_t bombTimer;          // 60 at a bomb start, down to -30
    int32_t money;
    int32_t score;
};

// Every play global that is not a pool. Parts that own a value add it to their section; each value
// is an int32 (or a double where the game keeps one), so the record has no hidden padding.
// Reset with memset and never assigned as a whole, so any padding stays zero for the hash.
struct PlayState {
    double StageScroll;         // background scroll position in pixels

    // --- Run and stage ---
    int32_t Difficulty;         // 1..4
    int32_t stage;              // stage number 1..7
    int32_t practiceStage;      // 0 story run, else the practice stage
    int32_t StageFrame;
    int32_t DialogueStep;
    int32_t BetweenStagesFlag;
    int32_t ContinueUsed;
    int32_t noContinue;         // continues barred (practice, stage 7)
    int32_t PauseState;
    int32_t PauseCursor;
    int32_t GameOverState;
    int32_t GameOverCursor;
    int32_t MoneyEarned;
    int32_t DifficultyFactor, BonusDecay, ItemBaseValue;
    int32_t GrazeCount;
    int32_t BombFragments;
    int32_t ItemChain, BestItemChain, itemChainTimer;
    int32_t notFiringCounter;
    int32_t PlayerSpeed, PlayerFocusSpeed;
    int32_t PlayerSpriteFrame;
    int32_t ShotAnchorX, ShotAnchorY;
    int32_t ShotAnchorHold;
    int32_t levelKeyLocked;     // set by the stage 7 script, cleared by StartStage
    int32_t wholeScreen;        // the play field covers the screen (after stage 7)
    int32_t lastEnemySlot;      // where FindFreeEnemySlot starts its search

    // --- Boss block and phases ---
    int32_t BossPhaseCount, BossPhaseCountMax;
    int32_t BossPhaseTimer, BossPhaseTimerStart;
    int32_t BossArrivalFrame;
    int32_t PhaseWaitTimer;
    int32_t StakeActive, PhaseStake;
    int32_t PhaseBonusIntact, PhaseBonusValue;
    int32_t PhaseRate, NextPhaseRate;
    int32_t BossKillSoundFlag;
    int32_t BossGaugeMax, BossGaugeShown;
    int32_t BossHomeX, BossHomeY;
    int32_t PartHomeX[2], PartHomeY[2];
    int32_t BossIndicatorFlags[3];
    int32_t BossShotStream, BossShotStream2, BossShotStream3, BossShotStream4, BossShotStream5;
    int32_t BossDriftX, BossDriftY, BossDriftXCount, BossDriftYCount, BossDriftAngle;
    int32_t BossTargetSlot;
    int32_t BossPlateFirst, BossPlateEnd, BossPlateBase, BossPlateY;
    int32_t FinalPhaseLevel;    // unused: the final phase keeps its level in slot 11's HP (FinalPhaseLevel())
    int32_t StageFade;

    // --- Bonuses and pop-ups ---
    int32_t BulletBonusValue, BulletBonusTimer;

    // --- Sound-played flags (cleared every 4th or 10th StageFrame) ---
    int32_t enemyShotSoundPlayed[5];
    int32_t playerShotSoundPlayed;
    int32_t hitSoundPlayed[2];

    // --- Owned by the play frame, run start, enemies, collisions, items, stage step, movement ---
    int32_t PauseFade, GameOverFade; // menu fades, 0..255 (drawing only)
    int32_t weaponKeyLatch;          // 1 while V has been acted on and is still held
    int32_t levelKeyLatch;           // 1 while C has been acted on and is still held
    int32_t lostStakeCounter;        // frames left while a lost stake is released as money items
    int32_t phasesCaptured;

    // --- Owned by player shots, background, overlays, shop, motion helpers ---
    // The background cross-fade of stage 6 and the closing fade of stage 7 (one value): StartStage
    // sets 100, and 255 for stage 7; the shop after stage 7 runs it down to 0.
    int32_t BackgroundFade;
    int32_t Stage3Dim;              // brightness of stage 3's dimmed layer, 255 at each stage start
    int32_t PanelFade;              // alpha of the frame and panels in whole-screen mode (0..255)
    int32_t WarningFlag;            // 1 while the pre-boss warning pulses (set by the story)
    // Notice pop-ups by kind (0 extend, 1 power level, 2 bomb, 3 weapon): frames left, started at 60
    // by whoever gives the notice; the place (1/100 px) is taken from the ship at 60.
    int32_t NoticeTimer[4];
    int32_t NoticeX[4], NoticeY[4];
    int32_t ShopCursor;             // 0 at opening, 1..4 the upgrade rows, 5 the next stage
    // Stage 6's two mid-stage image swaps, each done once a stage (frames 10181 and 11500).
    int32_t Stage6SwapDone[2];
    // Kept by the stage step's phase end and stage clear, shown by the overlays and the shop.
    int32_t BonusDisplayTimer;      // 180 after a captured phase; the break-bonus pop-up runs on it
    int32_t ShownStake, ShownBonus; // the captured phase's stake and bonus
    int32_t StageEndMoney;          // money at the stage clear

    // --- Owned by behaviours, entrances, shot blocks, patterns ---
    // (add further values of those here)
    int32_t EnemyHeading[kEnemySlots]; // 1/100 rad: the dash or orbit direction of types 106, 121, 122

    // --- Owned by the stage machinery and the stages ---
    int32_t BurstBlock;         // stage 2's second mid-boss phase: the block its next laser burst starts
    // (add further values of those here)

    // --- Owned by the shell: stage start, stage loaders, status panel ---
    int32_t BossPortraitX, BossPortraitY; // where the dialogue draws the boss's portrait (stage loaders)
    // Stage 5: the side (0..3) from which the last boss phase swoops, and the frames the stage clear
    // is held after the boss's death.
    int32_t Stage5SwoopSide;
    int32_t StageEndDelay;
    // Stages 6 and 7 and the story dialogue.
    int32_t DialogueSpeaker;        // 0 neither portrait bright, 1 the character, 2 the other party
    int32_t DialogueLeftPortrait;   // 1..10 in the other party's portraits; others hide it
    int32_t DialogueRightPortrait;  // 1..10 in the character's portraits; others hide it
    int32_t DialogueWait;           // while above 0 the advance keys only count it down
    int32_t DialogueFade;           // alpha of the full-screen flash over a scene
    int32_t dialogueStepSeen;       // the step whose one-time events have run
    int32_t Stage6MidBlock;         // the block counter of stage 6's mid-boss phases
    int32_t Phase60013Angle[3];     // stage 6's last phase: each slot's turn on its circle (1/120 rad)
};

// The one play state of the process and its pools.
extern PlayState g_play;
extern PlayerState g_player;
extern EnemyRecord g_enemies[kEnemySlots];
extern ShotBlock g_shotBlocks[kShotBlocks];
extern ItemRecord g_items[kItemRecords];
extern PlayerShot g_playerShots[kPlayerShotGroups][kPlayerShotsPerGroup];

inline PlayState& Play() { return g_play; }
inline PlayerState& Player() { return g_player; }
inline EnemyRecord& Enemy(int slot) { return g_enemies[slot]; }
inline ShotBlock& Block(int block) { return g_shotBlocks[block]; }
inline BulletRecord& Bullet(int block, int index) { return g_shotBlocks[block].bullets[index]; }
inline ItemRecord& Item(int index) { return g_items[index]; }
inline PlayerShot& Shot(int group, int index) { return g_playerShots[group][index]; }

// Sets every play global and every pool to its fresh-run value (all zero; the run start then applies
// its starting values). Called by StartGameSession before anything else.
void ResetPlayState();

// A 64-bit hash over every pool and every play global: equal states give equal hashes. For tests.
uint64_t HashPlayState();
