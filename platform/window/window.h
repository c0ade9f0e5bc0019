// The one main window over SDL2: creation, window and full-screen styles, title and icon, cursor,
// screen saver, desktop mode, and SDL's events translated into the messages of a window procedure.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace window {

// Kinds of translated messages; the fields of Message they use are listed with each.
enum class MessageKind : int32_t {
    NoMessage = 0,
    Activate,      // a: 1 activated, 0 deactivated; b: 1 when minimised
    Close,         // the user (or the system) asks the window to close
    Paint,         // the client area needs drawing again
    Move,          // a, b: client origin on the screen
    Size,          // a, b: client width and height; c: 0 restored, 1 minimised, 2 maximised
    KeyDown,       // a: virtual-key code of the editing keys (Delete 0x2E, arrows 0x25..0x28)
    Char,          // a: a control character the keyboard gives (8, 9, 13, 27)
    Text,          // text: UTF-8 characters typed (at most 31 bytes)
    TextEditing,   // text: UTF-8 composition; a: cursor; b: selection length
    Wheel,         // a: wheel delta, positive away from the user
    Mouse,         // mouse motion or a button inside the window
    Quit,          // the process is asked to end (interrupt or terminate signal)
    DisplayChange, // the desktop's mode changed: a colour bits, b width, c height
};

struct Message {
    MessageKind kind;
    int32_t a;
    int32_t b;
    int32_t c;
    char text[32];
};

// Virtual-key codes carried by KeyDown.
constexpr int32_t kVkLeft = 0x25;
constexpr int32_t kVkUp = 0x26;
constexpr int32_t kVkRight = 0x27;
constexpr int32_t kVkDown = 0x28;
constexpr int32_t kVkDelete = 0x2E;

struct CreateParams {
    const char* title; // UTF-8
    int clientWidth;   // window mode: client size; full screen: the picture size
    int clientHeight;
    int fullScreen;           // 1: borderless desktop full screen (the picture is letterboxed into it)
    const uint32_t* iconArgb; // optional icon, width*height pixels 0xAARRGGBB
    int iconWidth;
    int iconHeight;
};

// Opens SDL's video subsystem on a display somebody sees. The driver SDL_VIDEODRIVER names is used
// as it is (the tests name the offscreen one); otherwise SDL chooses among its drivers that show a
// window, never a headless one, so that a machine without a display refuses the window instead of
// running it where nobody sees it. 0, or -1 with the reason in *why (when not null): the displays
// that were named and SDL's reason. Each success is matched by one CloseVideo.
int OpenVideo(std::string* why);
void CloseVideo();

// Opens the video subsystem and the window, centred on the desktop in window mode, not resizable.
// The calling thread becomes the window's thread: only it may pump messages. 0, or -1 (nothing
// open) with the reason in *why when it is not null.
int Open(const CreateParams& params, std::string* why = nullptr);
// Destroys the window and closes the video subsystem. Harmless without a window.
void Close();
bool IsOpen();
SDL_Window* SdlWindow();

// True on the thread that opened the window (or, before any window, on no thread).
bool IsWindowThread();

int SetTitle(const char* utf8);
// Sets the icon from 0xAARRGGBB pixels; a null pointer sets no icon.
int SetIcon(const uint32_t* argb, int width, int height);

// Window mode (fullScreen 0): a bordered window whose client area is clientWidth x clientHeight,
// keeping its top-left corner. Full screen: borderless desktop full screen.
int ApplyMode(int fullScreen, int clientWidth, int clientHeight);
// Resizes the client area, keeping the top-left corner.
int SetClientSize(int width, int height);
// Fills the client area with black, for the time before anything else draws into the window.
// -1 without a window.
int ClearToBlack();
// The client area in screen coordinates (left, top, right, bottom); -1 without a window.
int GetClientRect(int* left, int* top, int* right, int* bottom);
void Raise();
void Minimize();
// Takes the window off the screen; it (and what draws into it) lives on until Close.
void Hide();
bool IsHidden();
// The window belongs to the offscreen video driver: nobody ever sees it.
bool IsOffscreen();
void ShowCursor(int show);

// The desktop's size and depth. The depth is bytes per pixel x 8, so the usual X desktop of
// 24 colour bits in 32-bit pixels counts as 32. -1 when SDL cannot tell.
int GetDesktopMode(int* width, int* height, int* bits);

// Holds the screen saver off (hold 1) or lets it run again (0), for this process only.
void HoldScreenSaver(int hold);

// Mouse position relative to the client area (outside it too), in window pixels.
int GetMouse(int* x, int* y);

// Tells the window's thread that the desktop's display mode is now width x height with the given
// colour bits; it arrives as a DisplayChange message. Any thread (the mode switch calls it). SDL
// reports no mode change of its own: a display event of SDL gives the message only when the
// desktop's mode differs from the last one seen. -1 without a window.
int PostDisplayChange(int bits, int width, int height);

// Pumps SDL's queue and takes the next translated message: 1 with a message, 0 when the queue holds
// no more, -1 off the window's thread or without a window (nothing is pumped then).
int PollMessage(Message* out);

// Where a picture of srcWidth x srcHeight goes inside an area of outWidth x outHeight: as large as
// fits with its aspect ratio kept, centred (letterbox or pillarbox).
void Letterbox(int outWidth, int outHeight, int srcWidth, int srcHeight, int* x, int* y, int* w, int* h);

// Test hooks: push an event into SDL's queue as the system would deliver it. Any thread.
// -1 without a window.
int InjectClose();
int InjectQuit();
int InjectFocus(int active);
int InjectMinimize();
int InjectRestore();
int InjectExpose();
int InjectMove(int x, int y);
// scancode is an SDL_Scancode value.
int InjectKeyDown(int scancode);
int InjectText(const char* utf8);
int InjectTextEditing(const char* utf8, int start, int length);
int InjectWheel(int delta);

} // namespace window
