// Character input: the typed-character ring, the editing of a key-input handle, handle deletion
// and the input method's composition string.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/core/keyinput.h"
#include "library/core/lock.h"
#include "library/core/memory.h"
#include "platform/sys/codepage.h"
#include "platform/window/window.h"
#include "startup_fixture.h"

namespace {

// The ring is emptied before and after each test so that no bytes carry over between tests.
class KeyInputTest : public ::testing::Test {
  protected:
    void SetUp() override { InitCharCodeBuffer(); }
    void TearDown() override { InitCharCodeBuffer(); }
};

// An ASSERT failure only returns from this helper; the test goes on.
void Put(const std::string& bytes) {
    for (char c : bytes)
        ASSERT_EQ(PutCharCode(c), 0);
}

// Takes one character at a time, one or two bytes, until GetCharCode returns 0.
std::string Drain() {
    std::string out;
    char c[2];
    int n;
    while ((n = GetCharCode(c, 1)) != 0)
        out.append(c, n);
    return out;
}

} // namespace

// 1024 bytes fill the ring and the 1025th is refused. Reading 1000 frees room, so the ten bytes
// that follow wrap past the end and must still come out in order.
TEST_F(KeyInputTest, RingHolds1024BytesAndKeepsOrderAcrossTheWrap) {
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(PutCharCode('a' + i % 26), 0) << i;
    EXPECT_EQ(PutCharCode('x'), -1) << "the 1025th byte is refused";
    char c[2];
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(GetCharCode(c, 1), 1);
    std::string expected;
    for (int i = 1000; i < 1024; ++i)
        expected += char('a' + i % 26);
    Put("0123456789");
    expected += "0123456789";
    EXPECT_EQ(Drain(), expected);
    EXPECT_EQ(GetCharCode(c, 1), 0);
    EXPECT_EQ(c[0], 0);
}

// A lead byte without its trail byte yields nothing and zeroes both output bytes. A second
// argument of 0 looks without taking.
TEST_F(KeyInputTest, LeadByteWaitsForItsPartnerAndPeekingTakesNothing) {
    char c[2] = {'x', 'x'};
    Put("\x82");
    EXPECT_EQ(GetCharCode(c, 1), 0);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    Put("\xa0");
    EXPECT_EQ(GetCharCode(c, 0), 2) << "a look";
    EXPECT_EQ(GetCharCode(c, 1), 2) << "the same character again";
    EXPECT_EQ(std::string(c, 2), "\x82\xa0");
    EXPECT_EQ(GetCharCode(c, 1), 0);
    // Control codes are never taken for lead bytes, and only the editing keys' codes are "pair" bytes.
    for (int code : {16, 28, 29, 30, 31})
        EXPECT_EQ(IsPairTableByte(code), 1) << code;
    for (int code : {8, 9, 13, 27, 0x2E, 0x81})
        EXPECT_EQ(IsPairTableByte(code), 0) << code;
}

TEST_F(KeyInputTest, CountSjisChars) {
    // "a", a kanji and "b" make 3 characters in 4 bytes, but only 2 in the first 3 bytes.
    EXPECT_EQ(CountSjisChars("a\x8e\x9a"
                             "b",
                             4),
              3);
    EXPECT_EQ(CountSjisChars("a\x8e\x9a"
                             "b",
                             3),
              2);
    EXPECT_EQ(CountSjisChars("ab\0cd", 5), 2) << "stops at the zero";
    EXPECT_EQ(CountSjisChars("a\x8e", 2), 2) << "a lone lead byte at the end counts once";
}

// One editing case: the starting text and cursor, the handle's limit and flags, the bytes typed,
// and the record expected after one ProcessKeyInput.
struct EditCase {
    const char* name;
    std::string text;
    int cursor; // -1: at the end
    int limit;
    int flags; // 1 escape allowed, 2 single-byte only, 4 digits only
    std::string typed;
    std::string wantText;
    int wantCursor;
    int wantEnd;
    int wantCancelled;
};

TEST_F(KeyInputTest, EditingTable) {
    // The trail byte 0x9a is also a lead byte, so moving and deleting must stay on character
    // boundaries.
    const std::string ji = "\x8e\x9a"; // a kanji whose trail byte is also a lead byte
    const std::string a = "\x82\xa0";
    // Example: "abcd" with a limit of 4, typing "e" replaces the last letter to give "abce" with
    // the cursor at 4.
    const std::vector<EditCase> cases = {
        {"type at the end of a full text replaces the last letter", "abcd", -1, 4, 0, "e", "abce", 4, 0, 0},
        {"a double-byte character replaces the last two letters", "abcd", -1, 4, 0, a, "ab" + a, 4, 0, 0},
        {"insert in the middle", "ad", 1, 8, 0, "bc", "abcd", 3, 0, 0},
        {"backspace at 0", "ab", 0, 8, 0, "\x08", "ab", 0, 0, 0},
        {"left at 0", "ab", 0, 8, 0, "\x1d", "ab", 0, 0, 0},
        {"right at the end", "ab", -1, 8, 0, "\x1c", "ab", 2, 0, 0},
        {"delete at the end", "ab", -1, 8, 0, "\x10", "ab", 2, 0, 0},
        {"backspace after a letter behind a kanji", ji + "a", -1, 8, 0, "\x08", ji, 2, 0, 0},
        {"backspace after the kanji", "a" + ji, -1, 8, 0, "\x08", "a", 1, 0, 0},
        {"left over the letter, then over the kanji", ji + "a", -1, 8, 0, "\x1d\x1d", ji + "a", 0, 0, 0},
        {"right over the kanji, then delete the letter", ji + "a", 0, 8, 0, "\x1c\x10", ji, 2, 0, 0},
        {"delete the kanji", ji + "a", 0, 8, 0, "\x10", "a", 0, 0, 0},
        {"the limit drops the letter, not half the kanji", ji + "a", -1, 3, 0, "b", ji + "b", 3, 0, 0},
        {"the limit drops the kanji whole", "a" + ji, -1, 3, 0, "b", "ab", 2, 0, 0},
        {"a double-byte character over a limit of 1 is dropped", "", 0, 1, 0, a + "x", "x", 1, 0, 0},
        {"a limit of 0 takes nothing", "", 0, 0, 0, "x" + a, "", 0, 0, 0},
        {"digits only: minus first", "", 0, 8, 4, "-12", "-12", 3, 0, 0},
        {"digits only: minus later refused, letters too", "", 0, 8, 4, "1-a" + a + "2", "12", 2, 0, 0},
        {"single-byte only drops double-byte characters", "", 0, 8, 2, "a" + a + "b", "ab", 2, 0, 0},
        {"enter ends and later characters wait", "", 0, 8, 0, "a\rb", "a", 1, 1, 0},
        {"escape not allowed does nothing", "", 0, 8, 0,
         "\x1b"
         "a",
         "a", 1, 0, 0},
        {"escape allowed ends and cancels", "", 0, 8, 1, "a\x1b", "a", 1, 1, 1},
        {"tab, up and down do nothing", "ab", 1, 8, 0, "\t\x1e\x1f", "ab", 1, 0, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        InitCharCodeBuffer();
        // Flag bits 1, 2 and 4 become the escape, single-byte and digits-only arguments.
        const int h = AddKeyInput(c.limit, c.flags & 1, c.flags & 2, c.flags & 4);
        ASSERT_NE(h, -1);
        KeyInputRecord* r = GetKeyInputRecord(h);
        std::copy(c.text.begin(), c.text.end(), r->text);
        r->length = int(c.text.size());
        r->cursor = c.cursor < 0 ? r->length : c.cursor;
        Put(c.typed);
        ASSERT_EQ(ProcessKeyInput(), 0);
        EXPECT_EQ(std::string(r->text), c.wantText);
        EXPECT_EQ(r->length, int(c.wantText.size()));
        EXPECT_EQ(r->cursor, c.wantCursor);
        EXPECT_EQ(r->endFlag, c.wantEnd);
        EXPECT_EQ(r->cancelled, c.wantCancelled);
        // Processing leaves the cursor visible after every case.
        EXPECT_EQ(GetKeyInputState().cursorVisible, 1);
    }
}

TEST_F(KeyInputTest, DeletingHandles) {
    EXPECT_EQ(ProcessKeyInput(), 0) << "no active handle";
    const int blocks = GetAllocCount();
    const int first = AddKeyInput(8, 0, 0, 0);
    const int second = AddKeyInput(8, 0, 0, 0);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    // The newest handle becomes the active one.
    EXPECT_EQ(GetKeyInputState().activeHandle, second);
    SetImeEnabled(1);
    EXPECT_EQ(DeleteKeyInput(second), 0);
    EXPECT_EQ(GetKeyInputState().activeHandle, -1);
    // Deleting the active handle clears activeHandle, but the input method stays on while any
    // handle is left.
    EXPECT_EQ(GetKeyInputState().ime.enabled, 1) << "a handle is left";
    EXPECT_EQ(DeleteKeyInput(second), -1) << "stale";
    EXPECT_EQ(DeleteKeyInput(-1), -1);
    EXPECT_EQ(DeleteKeyInput(0x08000000), -1) << "another kind";
    // A stale active handle makes ProcessKeyInput fail with -1.
    GetKeyInputState().activeHandle = second;
    EXPECT_EQ(ProcessKeyInput(), -1) << "a stale active handle";
    EXPECT_EQ(DeleteKeyInput(first), 0);
    EXPECT_EQ(GetKeyInputState().ime.enabled, 0) << "the last handle switches the input method off";
    // Deleting frees each handle's blocks, so the allocation count is back where it started.
    EXPECT_EQ(GetAllocCount(), blocks);

    for (int i = 0; i < 20; ++i)
        ASSERT_NE(AddKeyInput(4, 0, 0, 0), -1);
    EXPECT_EQ(AddKeyInput(4, 0, 0, 0), -1) << "twenty at most";
    DeleteAllKeyInputs();
    EXPECT_EQ(GetKeyInputState().activeHandle, -1);
    EXPECT_EQ(GetAllocCount(), blocks);
}

TEST_F(KeyInputTest, CompositionStringAndReopening) {
    ImeState& ime = GetKeyInputState().ime;
    // While the input method is off, compositions are ignored.
    HandleImeComposition("かんじ", 2, 0);
    EXPECT_EQ(ime.composing, 0) << "switched off: no composition";
    EXPECT_EQ(ime.composition[0], 0);
    SetImeEnabled(1);
    HandleImeComposition("かんじ", 2, 0);
    std::string sjis;
    sys::Utf8ToShiftJis("かんじ", &sjis);
    // The composition is stored in Shift-JIS and the cursor is counted in characters.
    EXPECT_EQ(std::string(ime.composition), sjis);
    EXPECT_EQ(ime.composing, 1);
    EXPECT_EQ(ime.compositionCursor, 2);
    EXPECT_EQ(ime.candidateList, nullptr);
    // Cursor 9 exceeds the single-character composition, so it is held at 1.
    HandleImeComposition("か", 9, 0);
    EXPECT_EQ(std::string(ime.composition), sjis.substr(0, 2)) << "a shorter composition keeps no old tail";
    EXPECT_EQ(ime.compositionCursor, 1) << "the cursor stays inside the composition";

    // Re-activation with the input method on (and so open) saves and restores the composition.
    EXPECT_EQ(ime.open, 1);
    // Activation only marks a reset (resetStep 1). The next ProcessKeyInput carries it out and
    // keeps the open state and composition.
    OnImeWindowActivated();
    EXPECT_EQ(ime.resetStep, 1);
    ProcessKeyInput();
    EXPECT_EQ(ime.resetStep, 0);
    EXPECT_EQ(ime.open, 1);
    EXPECT_EQ(std::string(ime.composition), sjis.substr(0, 2));

    HandleImeComposition("", 0, 0);
    EXPECT_EQ(ime.composing, 0);
    EXPECT_EQ(ime.composition[0], 0);

    // A very long composition is cut at a character boundary.
    std::string many;
    for (int i = 0; i < 700; ++i)
        many += "あ";
    HandleImeComposition(many.c_str(), 0, 0);
    // 700 characters take 1400 bytes. The cut at 1022 bytes keeps exactly 511 whole characters.
    EXPECT_EQ(std::string(ime.composition).size(), 1022u);
    SetImeEnabled(0);
    // Switching the input method off clears the composition.
    EXPECT_EQ(ime.composition[0], 0);
}

// The running library: typed keys and text reach the active handle through the message pump.
class TypedTextTest : public StartupTest {};

TEST_F(TypedTextTest, TypedKeysEditTheActiveHandleThroughThePump) {
    // Installs the seam that sends the pump's key and text events to key input, before the start.
    RegisterKeyInputSeam();
    ASSERT_EQ(InitLibrary(), 0);
    EnterLibraryLock();
    const int h = AddKeyInput(16, 1, 0, 0);
    SetImeEnabled(1);
    LeaveLibraryLock();
    ASSERT_NE(h, -1);
    window::InjectText("ab");
    window::InjectText("字");
    window::InjectKeyDown(SDL_SCANCODE_LEFT);
    window::InjectKeyDown(SDL_SCANCODE_BACKSPACE);
    window::InjectText("c");
    window::InjectTextEditing("かな", 1, 0);
    // One pump pass handles everything injected: "ab" and the kanji are typed, left puts the
    // cursor before the kanji, backspace removes "b", and "c" is inserted, giving "ac" plus the
    // kanji with the cursor at 2.
    ProcessMessage();
    std::string kanji, kana;
    sys::Utf8ToShiftJis("字", &kanji);
    sys::Utf8ToShiftJis("かな", &kana);
    EnterLibraryLock();
    const KeyInputRecord* r = GetKeyInputRecord(h);
    EXPECT_EQ(std::string(r->text), "ac" + kanji);
    EXPECT_EQ(r->cursor, 2);
    EXPECT_EQ(std::string(GetKeyInputState().ime.composition), kana);
    EXPECT_EQ(GetKeyInputState().ime.compositionCursor, 1);
    LeaveLibraryLock();
    // The handle was made with escape allowed, so escape ends the input and marks it cancelled.
    window::InjectKeyDown(SDL_SCANCODE_ESCAPE);
    ProcessMessage();
    EnterLibraryLock();
    EXPECT_EQ(GetKeyInputRecord(h)->endFlag, 1);
    EXPECT_EQ(GetKeyInputRecord(h)->cancelled, 1);
    LeaveLibraryLock();
}
