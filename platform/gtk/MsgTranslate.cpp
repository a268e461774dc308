// The translation tables from GDK input to the layer's key codes, characters, key state and
// mouse messages; pure functions, tested with tables of cases.
#include "gtk/private/MsgTranslate.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "gtk/private/WrapGtk.h"
#include "hostshim/Messages.h"

// Turns GDK key values, modifier masks, buttons and scroll types into the layer's codes and
// messages. A key press goes through HsTranslateKey, which finds the key code in one table, the
// character in a second or from GDK, and then the message value in a third through HsKeyValue.
// Mouse presses and releases are turned into messages by button number, and wheel directions into
// signed amounts. Nothing is kept between calls, so click history and modifier state come in as
// arguments.
static_assert(kGdkShift == GDK_SHIFT_MASK && kGdkControl == GDK_CONTROL_MASK &&
              kGdkAlt == GDK_MOD1_MASK && kGdkSuper == GDK_SUPER_MASK);
// The masks are tested against raw GDK state words below, so a value that differed from GDK's
// would misread buttons or modifiers; the build stops instead.
static_assert(kGdkButton1 == GDK_BUTTON1_MASK && kGdkButton2 == GDK_BUTTON2_MASK &&
              kGdkButton3 == GDK_BUTTON3_MASK);

namespace {

constexpr uint32_t kCommandKeys = kGdkControl;
constexpr uint32_t kOptionKeys = kGdkAlt;
// The names are the layer's, not GDK's: Ctrl plays Command, Alt plays Option, and the layer's
// Control is the Super key.
constexpr uint32_t kControlKeys = kGdkSuper;

// The special keys' values of message 290: high byte the program's key code, low byte the
// value; searched from the first. 0xFFFF entries hold places and match no key.
constexpr uint16_t kKeyValues[] = {
    51 << 8 | 8,     // Delete (backspace)
    125 << 8 | 31,   // Down arrow
    119 << 8 | 4,    // End
    122 << 8 | 16, 120 << 8 | 16, 99 << 8 | 16, 118 << 8 | 16,   // F1 to F4
    96 << 8 | 16, 97 << 8 | 16, 98 << 8 | 16, 100 << 8 | 16,     // F5 to F8
    101 << 8 | 16, 109 << 8 | 16, 103 << 8 | 16, 111 << 8 | 16,  // F9 to F12
    115 << 8 | 1,    // Home
    0xFFFF,
    123 << 8 | 28,   // Left arrow
    0xFFFF,
    0xFFFF,
    36 << 8 | 13,    // Return
    124 << 8 | 29,   // Right arrow
    49 << 8 | 32,    // Space
    48 << 8 | 9,     // Tab
    126 << 8 | 30,   // Up arrow
    116 << 8 | 11,   // Page up
    121 << 8 | 12,   // Page down
    // A to Z
    0 << 8 | 'A', 11 << 8 | 'B', 8 << 8 | 'C', 2 << 8 | 'D', 14 << 8 | 'E', 3 << 8 | 'F',
    5 << 8 | 'G', 4 << 8 | 'H', 34 << 8 | 'I', 38 << 8 | 'J', 40 << 8 | 'K', 37 << 8 | 'L',
    46 << 8 | 'M', 45 << 8 | 'N', 31 << 8 | 'O', 35 << 8 | 'P', 12 << 8 | 'Q', 15 << 8 | 'R',
    1 << 8 | 'S', 17 << 8 | 'T', 32 << 8 | 'U', 9 << 8 | 'V', 13 << 8 | 'W', 7 << 8 | 'X',
    16 << 8 | 'Y', 6 << 8 | 'Z',
    // 0 to 9
    29 << 8 | '0', 18 << 8 | '1', 19 << 8 | '2', 20 << 8 | '3', 21 << 8 | '4', 23 << 8 | '5',
    22 << 8 | '6', 26 << 8 | '7', 28 << 8 | '8', 25 << 8 | '9',
};
// The three place holders count too: 27 special entries, 26 letters and 10 digits make 63.
static_assert(std::size(kKeyValues) == 63);

// Both tables below share this pair, so macCode holds a key code in kKeyCodes but a character in
// kKeyCharacters.
struct KeyCode {
    uint32_t keyval;
    int macCode;
};

// Unmodified GDK key values and the program's key codes, which name keys by their place on
// the keyboard.
constexpr KeyCode kKeyCodes[] = {
    {GDK_KEY_a, 0}, {GDK_KEY_s, 1}, {GDK_KEY_d, 2}, {GDK_KEY_f, 3}, {GDK_KEY_h, 4},
    {GDK_KEY_g, 5}, {GDK_KEY_z, 6}, {GDK_KEY_x, 7}, {GDK_KEY_c, 8}, {GDK_KEY_v, 9},
    {GDK_KEY_b, 11}, {GDK_KEY_q, 12}, {GDK_KEY_w, 13}, {GDK_KEY_e, 14}, {GDK_KEY_r, 15},
    {GDK_KEY_y, 16}, {GDK_KEY_t, 17}, {GDK_KEY_1, 18}, {GDK_KEY_2, 19}, {GDK_KEY_3, 20},
    {GDK_KEY_4, 21}, {GDK_KEY_6, 22}, {GDK_KEY_5, 23}, {GDK_KEY_equal, 24}, {GDK_KEY_9, 25},
    {GDK_KEY_7, 26}, {GDK_KEY_minus, 27}, {GDK_KEY_8, 28}, {GDK_KEY_0, 29},
    {GDK_KEY_bracketright, 30}, {GDK_KEY_o, 31}, {GDK_KEY_u, 32}, {GDK_KEY_bracketleft, 33},
    {GDK_KEY_i, 34}, {GDK_KEY_p, 35}, {GDK_KEY_Return, 36}, {GDK_KEY_l, 37}, {GDK_KEY_j, 38},
    {GDK_KEY_apostrophe, 39}, {GDK_KEY_k, 40}, {GDK_KEY_semicolon, 41},
    {GDK_KEY_backslash, 42}, {GDK_KEY_comma, 43}, {GDK_KEY_slash, 44}, {GDK_KEY_n, 45},
    {GDK_KEY_m, 46}, {GDK_KEY_period, 47}, {GDK_KEY_Tab, 48}, {GDK_KEY_ISO_Left_Tab, 48},
    {GDK_KEY_space, 49}, {GDK_KEY_grave, 50}, {GDK_KEY_BackSpace, 51}, {GDK_KEY_Escape, 53},
    {GDK_KEY_KP_Decimal, 65}, {GDK_KEY_KP_Multiply, 67}, {GDK_KEY_KP_Add, 69},
    {GDK_KEY_Num_Lock, 71}, {GDK_KEY_KP_Divide, 75}, {GDK_KEY_KP_Enter, 76},
    {GDK_KEY_KP_Subtract, 78}, {GDK_KEY_KP_Equal, 81}, {GDK_KEY_KP_0, 82}, {GDK_KEY_KP_1, 83},
    {GDK_KEY_KP_2, 84}, {GDK_KEY_KP_3, 85}, {GDK_KEY_KP_4, 86}, {GDK_KEY_KP_5, 87},
    {GDK_KEY_KP_6, 88}, {GDK_KEY_KP_7, 89}, {GDK_KEY_KP_8, 91}, {GDK_KEY_KP_9, 92},
    {GDK_KEY_F5, 96}, {GDK_KEY_F6, 97}, {GDK_KEY_F7, 98}, {GDK_KEY_F3, 99}, {GDK_KEY_F8, 100},
    {GDK_KEY_F9, 101}, {GDK_KEY_F11, 103}, {GDK_KEY_F13, 105}, {GDK_KEY_F16, 106},
    {GDK_KEY_F14, 107}, {GDK_KEY_F10, 109}, {GDK_KEY_F12, 111}, {GDK_KEY_F15, 113},
    {GDK_KEY_Help, 114}, {GDK_KEY_Insert, 114}, {GDK_KEY_Home, 115}, {GDK_KEY_Page_Up, 116},
    {GDK_KEY_Delete, 117}, {GDK_KEY_F4, 118}, {GDK_KEY_End, 119}, {GDK_KEY_F2, 120},
    {GDK_KEY_Page_Down, 121}, {GDK_KEY_F1, 122}, {GDK_KEY_Left, 123}, {GDK_KEY_Right, 124},
    {GDK_KEY_Down, 125}, {GDK_KEY_Up, 126},
};

// The characters the program has always seen for keys that type none of their own: the
// private-use values of the function keys, 127 for backspace, 3 for keypad Enter.
constexpr KeyCode kKeyCharacters[] = {
    {GDK_KEY_BackSpace, 0x7F}, {GDK_KEY_Return, '\r'}, {GDK_KEY_KP_Enter, 0x03},
    {GDK_KEY_Tab, '\t'}, {GDK_KEY_ISO_Left_Tab, '\t'}, {GDK_KEY_Escape, 0x1B},
    {GDK_KEY_Up, 0xF700}, {GDK_KEY_Down, 0xF701}, {GDK_KEY_Left, 0xF702},
    {GDK_KEY_Right, 0xF703}, {GDK_KEY_F1, 0xF704}, {GDK_KEY_F2, 0xF705}, {GDK_KEY_F3, 0xF706},
    {GDK_KEY_F4, 0xF707}, {GDK_KEY_F5, 0xF708}, {GDK_KEY_F6, 0xF709}, {GDK_KEY_F7, 0xF70A},
    {GDK_KEY_F8, 0xF70B}, {GDK_KEY_F9, 0xF70C}, {GDK_KEY_F10, 0xF70D}, {GDK_KEY_F11, 0xF70E},
    {GDK_KEY_F12, 0xF70F}, {GDK_KEY_F13, 0xF710}, {GDK_KEY_F14, 0xF711},
    {GDK_KEY_F15, 0xF712}, {GDK_KEY_F16, 0xF713}, {GDK_KEY_Insert, 0xF746},
    {GDK_KEY_Help, 0xF746}, {GDK_KEY_Delete, 0xF728}, {GDK_KEY_Home, 0xF729},
    {GDK_KEY_End, 0xF72B}, {GDK_KEY_Page_Up, 0xF72C}, {GDK_KEY_Page_Down, 0xF72D},
    {GDK_KEY_Num_Lock, 0xF739},
};

// Linear search where the first match wins. The caller picks a missing value that its table does
// not contain: -1 for key codes, because 0 is the A key, and 0 for characters.
int Lookup(const KeyCode* begin, const KeyCode* end, uint32_t keyval, int missing)
{
    for (const KeyCode* entry = begin; entry != end; ++entry)
        if (entry->keyval == keyval)
            return entry->macCode;
    return missing;
}

}  // namespace

UINT HsKeyState(uint32_t gdkState)
{
    const bool command = (gdkState & kCommandKeys) != 0;
    UINT state = 0;
    if (command)
        state |= kKeyCommand;
    if ((gdkState & kGdkButton1) && !command)
        state |= kKeyLeftButton;
    if (gdkState & kGdkButton2)
        state |= kKeyOtherButton;
    // Ctrl with the left button counts as the right button, in step with HsButtonPress. Button1
    // plus Control gives kKeyCommand and kKeyRightButton, without kKeyLeftButton.
    if ((gdkState & kGdkButton3) || ((gdkState & kGdkButton1) && command))
        state |= kKeyRightButton;
    if (gdkState & kGdkShift)
        state |= kKeyShift;
    if (gdkState & kControlKeys)
        state |= kKeyControl;
    return state;
}

// Other button numbers give 0, an empty mask that matches no state bit.
uint32_t HsButtonMask(int button)
{
    switch (button) {
    case 1:
        return kGdkButton1;
    case 2:
        return kGdkButton2;
    case 3:
        return kGdkButton3;
    default:
        return 0;
    }
}

HsPress HsButtonPress(int button, int clickCount, uint32_t gdkState)
{
    // Control is tested before the click count, so a second quick Control-click is another
    // WM_RBUTTONDOWN, while a second click of button 3 is WM_RBUTTONDBLCLK.
    if (button == 1) {
        // A Control-click is a right click.
        if (gdkState & kGdkControl)
            return {WM_RBUTTONDOWN, true, true};
        return {clickCount >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, false, false};
    }
    if (button == 3) {
        if (clickCount >= 2)
            return {WM_RBUTTONDBLCLK, false, false};
        return {WM_RBUTTONDOWN, true, false};
    }
    // Any button other than 1 and 3 lands here, extra side buttons included, and reads as the
    // middle one.
    return {clickCount >= 2 ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN, false, false};
}

// Control may be let go before the button, so the release relies on releasedAsRight rather than on
// the modifiers. The flag matters for button 1 alone.
UINT HsButtonRelease(int button, bool releasedAsRight)
{
    if (button == 1)
        return releasedAsRight ? WM_RBUTTONUP : WM_LBUTTONUP;
    if (button == 3)
        return WM_RBUTTONUP;
    return WM_MBUTTONUP;
}

int HsNextClickCount(const HsClick& last, int button, uint32_t time, double x, double y,
                     int doubleClickMs, int doubleClickDistance)
{
    // All limits are inclusive, and distance is checked per axis, so the allowed area is a square
    // around the last click. With last.time also 32-bit unsigned, the subtraction survives the
    // clock's wrap: 0x10 minus 0xFFFFFFF0 is 32 ms.
    const bool continues = last.count > 0 && last.button == button &&
                           time - last.time <= static_cast<uint32_t>(doubleClickMs) &&
                           std::fabs(x - last.x) <= doubleClickDistance &&
                           std::fabs(y - last.y) <= doubleClickDistance;
    // The count keeps growing, so a third quick click gives 3, which HsButtonPress still reports
    // as a double click.
    return continues ? last.count + 1 : 1;
}

int HsWheelAmount(double deltaY, uint32_t gdkState)
{
    // One notch is 120, and the cast drops fractions toward zero before the tenfold step: 0.5
    // gives 60, or 600 with Alt, but 0.004 gives 0 either way.
    const int amount = static_cast<int>(deltaY * 120);
    return (gdkState & kOptionKeys) ? amount * 10 : amount;
}

double HsWheelDelta(int direction)
{
    switch (direction) {
    case GDK_SCROLL_UP:
        return 1;
    case GDK_SCROLL_DOWN:
        return -1;
    // Sideways and smooth scrolling have no fixed vertical step, so they give 0.
    default:
        return 0;
    }
}

int HsMacKeyCode(uint32_t baseKeyval)
{
    // The table lists letters in lower case, hence the folding. Shifted signs are not folded back
    // to their digit, which is why the unmodified key value is wanted.
    return Lookup(std::begin(kKeyCodes), std::end(kKeyCodes), gdk_keyval_to_lower(baseKeyval), -1);
}

uint32_t HsKeyValue(int macCode, uint32_t character)
{
    // The place holder's high byte is 255, the same 0xFF that HsTranslateKey uses for an unknown
    // key; without the skip such a key would get the value 255 instead of its character.
    for (uint16_t entry : kKeyValues)
        if (entry != 0xFFFF && (entry >> 8) == macCode)
            return entry & 0xFF;
    // Keys outside the table keep their character: Escape, code 53, gives 0x1B.
    return character & 0xFFFF;
}

// Traced for a plain "a": code 0, character 0x61, value 0x41, since the value table holds
// capitals. Left arrow gives code 123, character 0xF702 and value 28.
HsKey HsTranslateKey(uint32_t keyval, uint32_t baseKeyval, uint32_t gdkState)
{
    HsKey key{};
    int code = HsMacKeyCode(baseKeyval);
    // The key value as typed is a second chance when the unmodified one is not in the table.
    if (code < 0)
        code = HsMacKeyCode(keyval);
    key.macCode = code < 0 ? 0xFF : code;
    uint32_t character = static_cast<uint32_t>(
        Lookup(std::begin(kKeyCharacters), std::end(kKeyCharacters), keyval, 0));
    if (character == 0)
        character = gdk_keyval_to_unicode(keyval);
    // Only 16 bits are kept, so a character above 0xFFFF loses its upper part.
    key.character = character & 0xFFFF;
    key.value = HsKeyValue(key.macCode, key.character);
    // Judged by modifiers alone: Shift leaves it true, and so does an arrow key pressed without
    // Ctrl, Alt or Super.
    key.typesCharacter = (gdkState & (kCommandKeys | kOptionKeys | kControlKeys)) == 0;
    return key;
}

// Up and left share the backward code, down and right the forward one, so the result does not tell
// the axis. Single steps and other types give -1, which is none of the codes.
int HsScrollCode(int gtkScrollType)
{
    switch (gtkScrollType) {
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT:
        return 3;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT:
        return 1;
    case GTK_SCROLL_JUMP:
    case GTK_SCROLL_START:
    case GTK_SCROLL_END:
        return 5;
    default:
        return -1;
    }
}
