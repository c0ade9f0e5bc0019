// Character input: the ring of typed Shift-JIS bytes and control codes, the key-input handles that
// edit a line of text from it once a pump pass, and the input method's composition string.
#pragma once

#include <cstdint>

// Control codes in the character stream.
constexpr int kCharBackspace = 8;
constexpr int kCharTab = 9;
constexpr int kCharEnter = 13;
constexpr int kCharDelete = 16;
constexpr int kCharEscape = 27;
constexpr int kCharRight = 28;
constexpr int kCharLeft = 29;
constexpr int kCharUp = 30;
constexpr int kCharDown = 31;

constexpr int kCharCodeBufferSize = 1025; // a ring: at most 1024 bytes are held

struct CharCodeBuffer {
    uint8_t data[kCharCodeBufferSize];
    int32_t read;
    int32_t write;
};

struct KeyInputRecord {
    int32_t used;
    int32_t check;
    int32_t endFlag;
    int32_t cancelled;
    int32_t length;
    int32_t limit;
    int32_t cursor;
    char* text; // tracked, limit + 1 bytes, zero-terminated
    int32_t escapeAllowed;
    int32_t singleByteOnly;
    int32_t digitsOnly;
};

constexpr int kImeTextSize = 1024;

struct ImeState {
    int32_t enabled;
    int32_t open;
    int32_t resetStep; // 0 idle, 1..4 the steps of re-opening after re-activation
    int32_t composing;
    int32_t compositionCursor; // in characters
    char composition[kImeTextSize];
    uint8_t clauses[kImeTextSize];
    int32_t clauseCount;
    void* candidateList; // tracked; always null here, as SDL offers no candidate lists
    char savedComposition[kImeTextSize];
};

struct KeyInputState {
    CharCodeBuffer buffer;
    ImeState ime;
    int32_t activeHandle; // -1 when none
    uint32_t lastTypedTime;
    int32_t cursorVisible;
    int32_t blinkPeriod; // ms
};

KeyInputState& GetKeyInputState();

int InitCharCodeBuffer();
// 0, or -1 when the ring is full.
int PutCharCode(char code);
// The next character into out[0..1] (both cleared first): 0 none, 1 or 2 bytes. A lead byte whose
// partner has not arrived yet stays in the ring. remove 0 only looks.
int GetCharCode(char out[2], int remove);
// Characters in the first byteCount bytes of text (up to a zero byte), a double-byte one once.
int CountSjisChars(const char* text, int byteCount);
// 1 for the control codes the editing keys give (delete and the arrows), else 0.
int IsPairTableByte(uint8_t code);
// Moves the typed characters into the active key-input handle. 0, or -1 for an invalid active handle.
int ProcessKeyInput();
int SetImeEnabled(int flag);
// 0, or -1 for a bad handle.
int DeleteKeyInput(int handle);
int DeleteAllKeyInputs();

// The composition the input method shows (UTF-8; empty: the composition has ended), with the
// cursor in characters; ignored while the input method is switched off. Returns 0.
int HandleImeComposition(const char* utf8, int cursor, int length);
// The window became active: with the input method on and open, its composition is re-opened.
int OnImeWindowActivated();

// Creates a key-input handle with an empty text of at most limit bytes and makes it the active one;
// the handle, or -1. (Whatever shows the text on the screen creates it this way.)
int AddKeyInput(int limit, int escapeAllowed, int singleByteOnly, int digitsOnly);
// The record of a live key-input handle, or null.
KeyInputRecord* GetKeyInputRecord(int handle);

// Fills the character input entries of the start-up seam.
void RegisterKeyInputSeam();
