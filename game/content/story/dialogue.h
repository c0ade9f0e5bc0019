// The story dialogue as data: one step table per character and stage (speaker, portraits, text key,
// events), and the lookups the dialogue players and the tests use.
#pragma once

#include <cstdint>

// Who is drawn bright: the playable character (right portrait) or the other party (left portrait).
enum DialogueSpeaker : int8_t { kNeither = 0, kCharacter = 1, kOther = 2 };

enum class DialogueEvent : uint8_t {
    kNone,
    kSpawnBoss,              // a = kind, b = behaviour type, c = x px, d = y px; steps on at once
    kPreBossEnd,             // a = music track: the fight starts (DialogueStep 10000)
    kPostBossEnd,            // DialogueStep 77777 and StageFrame 100000: the stage clear follows
    kStage6Parts,            // the boss's two parts slide in; steps on at once
    kPartsLeave,             // the parts fly off (entrance 1009)
    kStage6Branch,           // a run that ends after stage 6 takes the short scene from step 200
    kSound5,                 // enemy shot sound 5; steps on at once
    kStage3Fade,             // the boss portrait starts to fade; steps on at once
    kReloadPlayerPortrait5,  // right portrait 5 read again from its file
    kStage7Warning,          // the warning, and the boss's full figure at the left
    kFadeUp,                 // the screen whitens; at the top the step moves on
    kReloadBossImages,       // the boss's new form
    kFadeDown,               // the whiteness clears; at 0 the step moves on with no wait left
    kFinalPhase,             // the last phase of stage 7 begins
};

// One row of a scene. Rows run in table order; several rows may share a step (its lines first, then
// its events). A row that draws lines sets the speaker and both portraits; event rows keep them.
struct DialogueRow {
    int16_t step;
    DialogueEvent event;
    int8_t speaker;          // DialogueSpeaker, or -1 to keep the current one
    int8_t left, right;      // portrait indexes 1..10 (0 hides), -1 keeps
    const char* text;        // key of the step's words (name line, then up to three lines), or null
    int16_t a, b, c, d;      // event arguments
};

struct DialogueScene {
    const DialogueRow* rows;
    int count;
};

// The scene table of a character (0 or 1) and stage (1..7); an empty scene outside.
DialogueScene GetDialogueScene(int character, int stage);

// The test that sends a run to the ending after stage 6 instead of on to stage 7 (a continue used,
// or less than 300 gathered). The shop's hand-over after stage 6 decides by the same test.
bool RunEndsAfterStage6();

// One dialogue frame for the given character's scenes (the two players call it).
void RunStoryDialogue(int character);
