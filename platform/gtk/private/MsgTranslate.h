// Pure translation tables from GDK input to the layer's messages: key values to the program's
// key codes (the Mac key codes) and characters, buttons and click counts to mouse messages,
// modifier state to key-state bits, wheel steps to wheel amounts. No GTK types here.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"

// GdkModifierType bits the tables read (MsgTranslate.cpp checks them against GDK's).
constexpr uint32_t kGdkShift = 1u << 0;
constexpr uint32_t kGdkControl = 1u << 2;   // the Command key of the program
constexpr uint32_t kGdkAlt = 1u << 3;       // Mod1: the Option key
constexpr uint32_t kGdkButton1 = 1u << 8;
constexpr uint32_t kGdkButton2 = 1u << 9;   // the middle, "other" button
constexpr uint32_t kGdkButton3 = 1u << 10;  // the right button
constexpr uint32_t kGdkSuper = 1u << 26;    // the Control key of the program

// Key-state bits: the wParam of mouse messages and the low 16 bits of message 261's.
constexpr UINT kKeyCommand = 0x01;
constexpr UINT kKeyLeftButton = 0x02;
constexpr UINT kKeyOtherButton = 0x04;
constexpr UINT kKeyRightButton = 0x08;  // also the left button with Command
constexpr UINT kKeyShift = 0x10;
constexpr UINT kKeyControl = 0x40;

// The key state of a GDK modifier and button mask, as it is while the event happens.
UINT HsKeyState(uint32_t gdkState);
// The GDK button mask bit of a button number (1 left, 2 middle, 3 right), 0 for others.
uint32_t HsButtonMask(int button);

// What a button press becomes. When askContextMenu is set, 222 is sent first and message
// follows only when 222 was not handled.
struct HsPress {
    UINT message;
    bool askContextMenu;
    bool releaseAsRight;  // a Control-click: its release is reported as 212
};
HsPress HsButtonPress(int button, int clickCount, uint32_t gdkState);
// releasedAsRight: the press of this left button was a Control-click.
UINT HsButtonRelease(int button, bool releasedAsRight);

// Click counting, since GDK reports a double click as two presses plus a third event: a press
// continues the count when it comes with the same button within the double-click time and
// distance of the last one.
struct HsClick {
    int button = 0;
    uint32_t time = 0;  // milliseconds
    double x = 0;
    double y = 0;
    int count = 0;
};
int HsNextClickCount(const HsClick& last, int button, uint32_t time, double x, double y,
                     int doubleClickMs, int doubleClickDistance);

// The wheel amount of message 261: the vertical delta (positive away from the user) times
// 120, truncated, times 10 with Option; 0 sends nothing.
int HsWheelAmount(double deltaY, uint32_t gdkState);
// direction: 0 up, 1 down, 2 left, 3 right (GdkScrollDirection); vertical steps only.
double HsWheelDelta(int direction);

// A key press as the view reports it. character 0 means the key types nothing and sends
// nothing.
struct HsKey {
    int macCode;       // the program's key code; 0xFF for a key it has no code for
    uint32_t character;  // the character ignoring modifiers other than Shift (16 bits)
    uint32_t value;    // wParam of 290: the table's value for the code, else the character
    bool typesCharacter;  // 275 may follow: no Command, Option or Control held
};
// keyval: the event's key value (with Shift applied); baseKeyval: the key's value without
// any modifier, which names the key on the keyboard.
HsKey HsTranslateKey(uint32_t keyval, uint32_t baseKeyval, uint32_t gdkState);
// The program's key code of an unmodified GDK key value, or -1.
int HsMacKeyCode(uint32_t baseKeyval);
// The 290 value for a key code and character.
uint32_t HsKeyValue(int macCode, uint32_t character);

// The scroller part a GtkScrollType hit, as message 220/221 reports it: 3 the page before the
// knob, 1 the page after it, 5 the knob (with the position), -1 nothing (line arrows).
int HsScrollCode(int gtkScrollType);
