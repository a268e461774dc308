// Tests of the translation tables from GDK input to the layer's key codes, characters, key
// state and mouse messages.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include "gtk/private/MsgTranslate.h"
#include "hostshim/Messages.h"

// Runs GDK keyvals, buttons, modifier bits and scroll steps through the translation functions and
// compares the results with fixed tables. The tests share no state, and most loop over rows whose
// name goes into SCOPED_TRACE, so that a failure tells its row. Some functions build on each
// other: the key code from HsMacKeyCode is the input of HsKeyValue, the result of HsButtonPress
// decides what HsButtonRelease sends, and HsWheelDelta supplies the delta for HsWheelAmount.
TEST(MsgTranslate, KeysBecomeTheProgramsCodesCharactersAndValues)
{
    // keyval is the symbol with the modifiers applied and baseKeyval the key without them. The
    // code and the value follow baseKeyval while the character follows keyval: shift 1 arrives as
    // exclam over 1 and gives code 18 and value '1', but character '!'.
    struct Case {
        const char* name;
        uint32_t keyval;
        uint32_t baseKeyval;
        uint32_t state;
        int macCode;
        uint32_t character;
        uint32_t value;
        bool typesCharacter;
    };
    // Control, Alt and Super clear typesCharacter yet leave character at 'a'; shift alone keeps it
    // true and has character 0 instead. F5 and F12 share the value 16, so only code and character
    // tell them apart. A key without a value entry takes its character as value, as escape does
    // with 0x1B, and a key without a code gets 0xFF.
    const Case cases[] = {
        {"a", GDK_KEY_a, GDK_KEY_a, 0, 0, 'a', 'A', true},
        {"shift a", GDK_KEY_A, GDK_KEY_a, kGdkShift, 0, 'A', 'A', true},
        {"command a (Control)", GDK_KEY_a, GDK_KEY_a, kGdkControl, 0, 'a', 'A', false},
        {"option a (Alt)", GDK_KEY_a, GDK_KEY_a, kGdkAlt, 0, 'a', 'A', false},
        {"control a (Super)", GDK_KEY_a, GDK_KEY_a, kGdkSuper, 0, 'a', 'A', false},
        {"shift 1 is the 1 key", GDK_KEY_exclam, GDK_KEY_1, kGdkShift, 18, '!', '1', true},
        {"0", GDK_KEY_0, GDK_KEY_0, 0, 29, '0', '0', true},
        {"F5", GDK_KEY_F5, GDK_KEY_F5, 0, 96, 0xF708, 16, true},
        {"F12", GDK_KEY_F12, GDK_KEY_F12, 0, 111, 0xF70F, 16, true},
        {"backspace", GDK_KEY_BackSpace, GDK_KEY_BackSpace, 0, 51, 0x7F, 8, true},
        {"return", GDK_KEY_Return, GDK_KEY_Return, 0, 36, '\r', 13, true},
        {"tab", GDK_KEY_Tab, GDK_KEY_Tab, 0, 48, '\t', 9, true},
        {"shift tab", GDK_KEY_ISO_Left_Tab, GDK_KEY_Tab, kGdkShift, 48, '\t', 9, true},
        {"space", GDK_KEY_space, GDK_KEY_space, 0, 49, ' ', 32, true},
        {"escape: no table entry", GDK_KEY_Escape, GDK_KEY_Escape, 0, 53, 0x1B, 0x1B, true},
        {"left", GDK_KEY_Left, GDK_KEY_Left, 0, 123, 0xF702, 28, true},
        {"up", GDK_KEY_Up, GDK_KEY_Up, 0, 126, 0xF700, 30, true},
        {"home", GDK_KEY_Home, GDK_KEY_Home, 0, 115, 0xF729, 1, true},
        {"end", GDK_KEY_End, GDK_KEY_End, 0, 119, 0xF72B, 4, true},
        {"page down", GDK_KEY_Page_Down, GDK_KEY_Page_Down, 0, 121, 0xF72D, 12, true},
        {"forward delete", GDK_KEY_Delete, GDK_KEY_Delete, 0, 117, 0xF728, 0xF728, true},
        {"bracket: the character itself", GDK_KEY_bracketleft, GDK_KEY_bracketleft, 0, 33, '[',
         '[', true},
        {"keypad 5", GDK_KEY_KP_5, GDK_KEY_KP_5, 0, 87, '5', '5', true},
        {"a key without a code", GDK_KEY_adiaeresis, GDK_KEY_adiaeresis, 0, 0xFF, 0xE4, 0xE4,
         true},
        {"shift alone types nothing", GDK_KEY_Shift_L, GDK_KEY_Shift_L, 0, 0xFF, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HsKey key = HsTranslateKey(c.keyval, c.baseKeyval, c.state);
        EXPECT_EQ(key.macCode, c.macCode);
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.value, c.value);
        EXPECT_EQ(key.typesCharacter, c.typesCharacter);
    }
}

// Chains the two lookups for each plain key. The fallback character passed is 0, so a letter or
// digit absent from the value table would give 0 and fail instead of being hidden by its own
// character.
TEST(MsgTranslate, EveryLetterAndDigitKeepsItsValue)
{
    // GDK numbers the letters a to z in sequence, and the digits too, so an offset reaches each
    // key: letter 25 is z and must give 'Z'.
    for (uint32_t letter = 0; letter < 26; ++letter)
        EXPECT_EQ(HsKeyValue(HsMacKeyCode(GDK_KEY_a + letter), 0), 'A' + letter) << char('a' + letter);
    for (uint32_t digit = 0; digit < 10; ++digit)
        EXPECT_EQ(HsKeyValue(HsMacKeyCode(GDK_KEY_0 + digit), 0), '0' + digit) << digit;
    // The table's placeholders match no key, not even code 255.
    EXPECT_EQ(HsKeyValue(0xFF, 'x'), static_cast<uint32_t>('x'));
}

TEST(MsgTranslate, ModifiersAndButtonsBecomeKeyState)
{
    struct Case {
        const char* name;
        uint32_t state;
        UINT keyState;
    };
    // Command turns the left button into the right one: the left bit must be gone from the result,
    // not merely joined by the right bit. Alt gives 0 because no key state bit stands for it.
    const Case cases[] = {
        {"nothing", 0, 0},
        {"left button", kGdkButton1, kKeyLeftButton},
        {"left button with Command", kGdkButton1 | kGdkControl, kKeyCommand | kKeyRightButton},
        {"right button", kGdkButton3, kKeyRightButton},
        {"middle button", kGdkButton2, kKeyOtherButton},
        {"shift", kGdkShift, kKeyShift},
        {"control (Super)", kGdkSuper, kKeyControl},
        {"option has no bit", kGdkAlt, 0},
        {"shift and left", kGdkShift | kGdkButton1, kKeyShift | kKeyLeftButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HsKeyState(c.state), c.keyState);
    }
}

TEST(MsgTranslate, ButtonsAndClickCountsBecomeMouseMessages)
{
    struct Case {
        const char* name;
        int button;
        int count;
        uint32_t state;
        UINT down;
        bool askContextMenu;
        UINT up;
    };
    // Counts above two stay double clicks, so a triple click sends WM_LBUTTONDBLCLK again. A
    // control double-click is still a plain right press that asks for the context menu, whereas a
    // true right double click sends WM_RBUTTONDBLCLK and asks for none. Button 8 falls in with the
    // middle button.
    const Case cases[] = {
        {"left", 1, 1, 0, WM_LBUTTONDOWN, false, WM_LBUTTONUP},
        {"left double", 1, 2, 0, WM_LBUTTONDBLCLK, false, WM_LBUTTONUP},
        {"left triple", 1, 3, 0, WM_LBUTTONDBLCLK, false, WM_LBUTTONUP},
        {"control-click", 1, 1, kGdkControl, WM_RBUTTONDOWN, true, WM_RBUTTONUP},
        {"control double-click", 1, 2, kGdkControl, WM_RBUTTONDOWN, true, WM_RBUTTONUP},
        {"right", 3, 1, 0, WM_RBUTTONDOWN, true, WM_RBUTTONUP},
        {"right double", 3, 2, 0, WM_RBUTTONDBLCLK, false, WM_RBUTTONUP},
        {"middle", 2, 1, 0, WM_MBUTTONDOWN, false, WM_MBUTTONUP},
        {"middle double", 2, 2, 0, WM_MBUTTONDBLCLK, false, WM_MBUTTONUP},
        {"back button", 8, 1, 0, WM_MBUTTONDOWN, false, WM_MBUTTONUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HsPress press = HsButtonPress(c.button, c.count, c.state);
        EXPECT_EQ(press.message, c.down);
        EXPECT_EQ(press.askContextMenu, c.askContextMenu);
        // The release gets no modifier state, only what the press decided. A control-click
        // therefore ends with WM_RBUTTONUP even if the Control key is let go before the button.
        EXPECT_EQ(HsButtonRelease(c.button, press.releaseAsRight), c.up);
    }
}

TEST(MsgTranslate, ClicksCountOnlyWhenCloseInTimeAndPlace)
{
    // Button, time, x, y and click count of the press before.
    const HsClick last{1, 1000, 50, 50, 1};
    struct Case {
        const char* name;
        HsClick previous;
        int button;
        uint32_t time;
        double x;
        int count;
    };
    // The call below allows 400 between the times and 5 between the places. A press at 1300 and x
    // 52 is 300 later and 2 away, so the count goes from 1 to 2; 1401 is 401 later and x 56 is 6
    // away, so each starts again at 1. Another button also starts again.
    const Case cases[] = {
        {"first click", HsClick{}, 1, 1000, 50, 1},
        {"second click", last, 1, 1300, 52, 2},
        {"third click", HsClick{1, 1300, 52, 50, 2}, 1, 1500, 52, 3},
        {"too late", last, 1, 1401, 50, 1},
        {"too far", last, 1, 1100, 56, 1},
        {"other button", last, 3, 1100, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HsNextClickCount(c.previous, c.button, c.time, c.x, 50, 400, 5), c.count);
    }
}

TEST(MsgTranslate, WheelStepsBecomeAmounts)
{
    struct Case {
        const char* name;
        double delta;
        uint32_t state;
        int amount;
    };
    // One whole step is 120, and Alt makes it ten times as much. A delta of 0.004 comes to 0.48,
    // which is less than one unit and becomes 0.
    const Case cases[] = {
        {"one step away", HsWheelDelta(0), 0, 120},
        {"one step back", HsWheelDelta(1), 0, -120},
        {"sideways sends nothing", HsWheelDelta(2), 0, 0},
        {"a tiny delta", 0.004, 0, 0},
        {"option", 1, kGdkAlt, 1200},
        {"command does not multiply", 1, kGdkControl, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HsWheelAmount(c.delta, c.state), c.amount);
    }
}
