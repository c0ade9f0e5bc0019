// Character input: the typed-character ring, key-input handles and their editing, and the input
// method's composition string.
#include "library/core/keyinput.h"

#include <cstring>
#include <string>

#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/startup_seam.h"
#include "library/core/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"

namespace {

// The one character-input state; InitCharCodeBuffer resets it, and every function below reads or
// changes it.
KeyInputState g_state{};
HandleTable<KeyInputRecord> g_handles(kHandleKindKeyInput, kHandleLimitKeyInput, HandleSlotChoice::FirstFree);

// Editing keys and the control codes they give, ended by a zero.
constexpr uint8_t kControlKeyTable[] = {0x2E, 0x10, 0x25, 0x1D, 0x27, 0x1C, 0x26, 0x1E, 0x28, 0x1F, 0};

// Ring indices wrap at kCharCodeBufferSize: NextIndex takes 1024 to 0, and PreviousIndex takes 0
// back to 1024.
int NextIndex(int i) {
    return i + 1 == kCharCodeBufferSize ? 0 : i + 1;
}
int PreviousIndex(int i) {
    return i == 0 ? kCharCodeBufferSize - 1 : i - 1;
}

bool IsLead(char c) {
    return IsSjisLeadByte(static_cast<unsigned char>(c));
}

// Bytes of the character at pos of a text of length bytes (a lead byte at the end counts alone).
int CharSizeAt(const char* text, int pos, int length) {
    return IsLead(text[pos]) && pos + 1 < length ? 2 : 1;
}

// Where the character before pos starts. Trail bytes share values with lead bytes, so the only
// sure way is to walk from the start of the text.
int PreviousCharStart(const char* text, int pos, int length) {
    int at = 0;
    int previous = 0;
    while (at < pos) {
        previous = at;
        at += CharSizeAt(text, at, length);
    }
    return previous;
}

void RemoveBytes(KeyInputRecord* r, int at, int count) {
    // The +1 also moves the terminating zero, so the text stays terminated after the cut.
    MoveBytes(r->text + at, r->text + at + count, r->length - at - count + 1);
    r->length -= count;
}

void InsertChar(KeyInputRecord* r, const char* c, int n) {
    // A minus sign is accepted only at the start, so "-12" can be typed but "1-2" cannot.
    if (r->digitsOnly) {
        const bool digit = n == 1 && c[0] >= '0' && c[0] <= '9';
        const bool minus = n == 1 && c[0] == '-' && r->cursor == 0;
        if (!digit && !minus) return;
    }
    if (r->singleByteOnly && n == 2) return;
    // A character longer than the whole limit can never fit: emptying the text would not help.
    if (n > r->limit) return;
    // The text is trimmed from its end one whole character at a time, and the cursor is pulled
    // back if it stood in the removed part. Example: limit 4, text "abcd", cursor 2, typing 'x':
    // last is 3 and "d" goes, then 'x' lands at 2, giving "abxc" with the cursor at 3.
    while (r->length + n > r->limit) {
        const int last = PreviousCharStart(r->text, r->length, r->length);
        if (r->cursor > last) r->cursor = last;
        RemoveBytes(r, last, r->length - last);
    }
    // This opens a gap of n bytes at the cursor, carrying the terminator along.
    MoveBytes(r->text + r->cursor + n, r->text + r->cursor, r->length - r->cursor + 1);
    CopyBytes(r->text + r->cursor, c, n);
    r->cursor += n;
    r->length += n;
}

void EditWith(KeyInputRecord* r, const char* c, int n) {
    // A two-byte character maps to 0x100, which matches no control code and falls through to
    // insertion.
    switch (n == 1 ? static_cast<uint8_t>(c[0]) : 0x100) {
    case kCharBackspace:
        if (r->cursor > 0) {
            const int start = PreviousCharStart(r->text, r->cursor, r->length);
            const int count = r->cursor - start;
            RemoveBytes(r, start, count);
            r->cursor = start;
        }
        break;
    case kCharDelete:
        if (r->cursor < r->length) RemoveBytes(r, r->cursor, CharSizeAt(r->text, r->cursor, r->length));
        break;
    case kCharLeft:
        if (r->cursor > 0) r->cursor = PreviousCharStart(r->text, r->cursor, r->length);
        break;
    case kCharRight:
        if (r->cursor < r->length) r->cursor += CharSizeAt(r->text, r->cursor, r->length);
        break;
    case kCharEnter:
        r->endFlag = 1;
        break;
    case kCharEscape:
        if (r->escapeAllowed) {
            r->cancelled = 1;
            r->endFlag = 1;
        }
        break;
    case kCharTab:
    // Tab and the vertical arrows are swallowed so they never become text.
    case kCharUp:
    case kCharDown:
        break;
    default:
        InsertChar(r, c, n);
        break;
    }
}

void NoteTyping() {
    // Typing stamps the time and shows the cursor at once.
    g_state.lastTypedTime = sys::MilliTime();
    g_state.cursorVisible = 1;
}

void FreeCandidateList() {
    SV_FREE(g_state.ime.candidateList);
    g_state.ime.candidateList = nullptr;
}

// The composition as Shift-JIS, cut to fit the buffer at a character boundary.
void StoreComposition(const char* utf8) {
    std::string sjis;
    sys::Utf8ToShiftJis(utf8, &sjis);
    size_t n = 0;
    while (n < sjis.size()) {
        const size_t size = IsLead(sjis[n]) && n + 1 < sjis.size() ? 2 : 1;
        // The copy stops one byte short of kImeTextSize so the terminator always fits, and it
        // never splits a double-byte character.
        if (n + size > kImeTextSize - 1) break;
        n += size;
    }
    std::memcpy(g_state.ime.composition, sjis.data(), n);
    g_state.ime.composition[n] = 0;
}

// The input method's re-opening after the window came back: save and cancel the composition,
// close, open, and put the saved composition back, all in one pass.
void RunImeResetSteps() {
    ImeState& ime = g_state.ime;
    // All four steps run within one call. The step ends at 0, so later calls do nothing until
    // OnImeWindowActivated sets it to 1 again.
    while (ime.resetStep != 0) {
        switch (ime.resetStep) {
        case 1:
            std::memset(ime.savedComposition, 0, sizeof ime.savedComposition);
            CopyBytes(ime.savedComposition, ime.composition, kImeTextSize);
            std::memset(ime.composition, 0, sizeof ime.composition);
            ime.composing = 0;
            break;
        case 2:
            ime.open = 0;
            break;
        case 3:
            ime.open = 1;
            break;
        case 4:
            ime.open = 1;
            CopyBytes(ime.composition, ime.savedComposition, kImeTextSize);
            ime.composing = ime.composition[0] != 0;
            break;
        }
        ime.resetStep = ime.resetStep == 4 ? 0 : ime.resetStep + 1;
    }
}

} // namespace

KeyInputState& GetKeyInputState() {
    return g_state;
}

int InitCharCodeBuffer() {
    LogWrite(SJ("文字コードバッファの初期化を行います... "));
    // The candidate list and the handles' texts are freed before the state is wiped, because the
    // reset below would drop their pointers.
    FreeCandidateList();
    DeleteAllKeyInputs();
    g_state = KeyInputState{};
    g_state.activeHandle = -1;
    g_state.lastTypedTime = 0;
    g_state.blinkPeriod = 500;
    g_state.cursorVisible = 1;
    LogWrite(SJ("完了しました\n"));
    return 0;
}

int PutCharCode(char code) {
    CharCodeBuffer& b = g_state.buffer;
    // One slot always stays empty, so read == write can only mean an empty ring.
    if (NextIndex(b.write) == b.read) return -1;
    b.data[b.write] = static_cast<uint8_t>(code);
    b.write = NextIndex(b.write);
    return 0;
}

int GetCharCode(char out[2], int remove) {
    CharCodeBuffer& b = g_state.buffer;
    out[0] = out[1] = 0;
    if (b.read == b.write) return 0;
    const int start = b.read;
    const uint8_t first = b.data[b.read];
    b.read = NextIndex(b.read);
    out[0] = static_cast<char>(first);
    int result = 1;
    // Control codes are returned alone even where their value could pass the lead-byte test. Any
    // other lead byte needs its trail byte.
    if (!IsPairTableByte(first) && IsSjisLeadByte(first)) {
        if (b.read == b.write) {
            // This undoes the read, so the lone lead byte waits in the ring for its partner.
            b.read = PreviousIndex(b.read);
            out[0] = 0;
            return 0;
        }
        out[1] = static_cast<char>(b.data[b.read]);
        if (remove) b.read = NextIndex(b.read);
        result = 2;
    }
    // Peeking rewinds to the first byte, so the next call returns the same character.
    if (!remove) b.read = start;
    return result;
}

int CountSjisChars(const char* text, int byteCount) {
    int chars = 0;
    for (int i = 0; i < byteCount && text[i] != 0; ++chars) {
        // Example: with the bytes 'a', a lead byte, a trail byte and 'b', i goes 0, 1, 3, 4 and
        // the count is 3.
        i += IsLead(text[i]) && i + 1 < byteCount && text[i + 1] != 0 ? 2 : 1;
    }
    return chars;
}

int IsPairTableByte(uint8_t code) {
    // The loop steps over the key codes and checks only the second byte of each pair.
    for (int i = 0; kControlKeyTable[i] != 0; i += 2) {
        if (kControlKeyTable[i + 1] == code) return 1;
    }
    return 0;
}

int ProcessKeyInput() {
    // The input method's reset runs even when no key-input handle is active.
    RunImeResetSteps();
    if (g_state.activeHandle == -1) return 0;
    KeyInputRecord* r = g_handles.Get(g_state.activeHandle);
    if (r == nullptr || !r->used) return -1;
    char c[2];
    int n;
    // Once Enter or an allowed Escape sets endFlag the loop stops, and later characters stay in
    // the ring.
    while (!r->endFlag && (n = GetCharCode(c, 1)) != 0) {
        NoteTyping();
        EditWith(r, c, n);
    }
    return 0;
}

int SetImeEnabled(int flag) {
    ImeState& ime = g_state.ime;
    if ((flag != 0) == (ime.enabled != 0)) return 0;
    ime.enabled = flag != 0;
    // SDL cannot tell whether the input method is open: it counts as open while it is switched on.
    ime.open = ime.enabled;
    if (!ime.enabled) {
        FreeCandidateList();
        std::memset(ime.composition, 0, sizeof ime.composition);
        ime.composing = 0;
    }
    return 0;
}

int DeleteKeyInput(int handle) {
    KeyInputRecord* r = g_handles.Get(handle);
    if (r == nullptr || !r->used) return -1;
    SV_FREE(r->text);
    g_handles.Delete(handle);
    if (g_state.activeHandle == handle) g_state.activeHandle = -1;
    // With the last handle gone the input method is switched off, which also clears its
    // composition.
    if (g_handles.Count() == 0) SetImeEnabled(0);
    return 0;
}

int DeleteAllKeyInputs() {
    // Slots holding no handle give -1 and are skipped.
    for (int slot = 0; slot < g_handles.UsedEnd(); ++slot) {
        const int handle = g_handles.HandleAt(slot);
        if (handle != -1) DeleteKeyInput(handle);
    }
    g_state.activeHandle = -1;
    return 0;
}

int HandleImeComposition(const char* utf8, int cursor, int) {
    ImeState& ime = g_state.ime;
    // With the input method switched off the library shows no composition.
    if (!ime.enabled) return 0;
    NoteTyping();
    // A null or empty string ends the composition and resets its cursor.
    if (utf8 == nullptr || utf8[0] == 0) {
        std::memset(ime.composition, 0, sizeof ime.composition);
        ime.composing = 0;
        ime.compositionCursor = 0;
        return 0;
    }
    if (!ime.composing) {
        ime.composing = 1;
        ime.compositionCursor = 0;
    }
    StoreComposition(utf8);
    // The cursor comes in characters already; it cannot stand past the end of the composition.
    const int chars = CountSjisChars(ime.composition, kImeTextSize);
    // Example: two composed characters with cursor 5 give 2, and a cursor of -1 gives 0.
    ime.compositionCursor = cursor < 0 ? 0 : cursor > chars ? chars : cursor;
    // SDL gives no clause data.
    ime.clauseCount = 0;
    return 0;
}

int OnImeWindowActivated() {
    // Only an input method that is switched on and open is re-opened, and its steps run at the
    // next ProcessKeyInput.
    if (g_state.ime.enabled && g_state.ime.open) g_state.ime.resetStep = 1;
    return 0;
}

int AddKeyInput(int limit, int escapeAllowed, int singleByteOnly, int digitsOnly) {
    if (limit < 0) return -1;
    const int handle = g_handles.Add(-1);
    if (handle == -1) return -1;
    KeyInputRecord* r = g_handles.Get(handle);
    // The limit + 1 bytes leave room for the terminator, so a limit of 0 gives a one-byte empty
    // text.
    r->text = static_cast<char*>(SV_ALLOC_ZEROED(size_t(limit) + 1));
    if (r->text == nullptr) {
        g_handles.Delete(handle);
        return -1;
    }
    r->used = 1;
    r->limit = limit;
    r->escapeAllowed = escapeAllowed != 0;
    r->singleByteOnly = singleByteOnly != 0;
    r->digitsOnly = digitsOnly != 0;
    // The newest handle becomes the active one, so ProcessKeyInput feeds it rather than any
    // earlier handle.
    g_state.activeHandle = handle;
    return handle;
}

KeyInputRecord* GetKeyInputRecord(int handle) {
    return g_handles.Get(handle);
}

void RegisterKeyInputSeam() {
    LibrarySeam& seam = GetLibrarySeam();
    seam.InitCharCodeBuffer = InitCharCodeBuffer;
    seam.PutCharCode = PutCharCode;
    seam.ProcessKeyInput = ProcessKeyInput;
    seam.DeleteAllKeyInputs = DeleteAllKeyInputs;
    seam.HandleImeComposition = HandleImeComposition;
    // The seam's window-activation entry leads to the input method's re-opening.
    seam.OnWindowActivated = OnImeWindowActivated;
}
