// What each control processor changes. Fields are the controls' own; NRPN and controller
// numbers are stored as the number + 1, 0 meaning none.
#include "templates/ControlProcessors.h"

#include <cctype>
#include <cstring>

#include "controls/VTBitmapControl.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTKnobControl.h"
#include "controls/VTNumericControl.h"
#include "controls/VTSliderGraphicControl.h"
#include "controls/VTTextControl.h"
#include "controls/VTToggleControl.h"

// Offers batch edits to template controls by name and supplies, for each number, the function that
// makes the edit on one control. A name in ProcessorsStr, a function in ControlFns and a row of
// the dialog's list are tied together only by sharing an index. Functions meant for one kind of
// control test it with dynamic_cast, and those that edit parameter blocks go through FirstBlock or
// EachBlock, so a control that does not fit is left as it was. The dialog itself changes no
// control: it collects the chosen numbers in m_chosen for its caller. Several functions test or
// overwrite fields that others set, so the order in which they run affects the result.
int AllControls = 0;

// The position is the processor number, so a new name goes at the end, together with its function
// at the same index of ControlFns. Inserting one in the middle would renumber all that follow.
const char* const ProcessorsStr[kProcessorCount] = {
    "Bitmap Controls - 2-bit border, 7-bit rounding, 16-bit title",
    "Bitmap Controls - 2-bit border, 7-bit rounding",
    "Text Controls - Set Title Text centered with title color (6)",
    "Text Controls - Set Title Text left with title color (1)",
    "Bitmap Controls - move up 20 bits",
    "Text Controls - Set Title text to std color+ background",
    "Char List - Set control as background and correct colors",
    "Text Controls - if Title Font & Text Color=1 & Centered, make Left",
    "Char List - set to standard parameters",
    "Knob - set to small Knob (color 15)",
    "Knob - set Transparent",
    "All Controls - set Flat",
    "All Controls - set Num Control update = 0",
    "All Controls - set Maximum = 128",
    "All Controls - set Mask Bits 0 - 6",
    "All Controls - set Mask Bits 7 - 11",
    "All Controls - set Comm Mode = 0 (Macro)",
    "Numeric - set Sign",
    "All Controls - set Name text to upper and lower case",
    "All Controls - Set CreateHidden",
    "All Controls - Clear CreateHidden",
    "Text Controls - CAPITALIZE text (toupper)",
    "String List Fixup #1",
    "Custom1 - link to .ini",
    "Numeric: -1000 -> 1000 Fixup",
    "Korg Combi Offset repair",
    "Toggle - set Type 11, Bitmap list",
    "Text Controls - Remove bracket text",
    "Source text and control adjust",
    "Unselect All except Text + Bitmap controls",
    "Set controls with 'Pitch EG' to Layer 7",
    "OR 0x100 into Y",
    "OR 0x200 into Y",
    "OR 0x300 into Y",
    "All Controls - set Comm Mode = 2 (Bulk Transmit)",
    "Repair Damaged Text controls",
    "All Controls - Set Drop Icon Off",
    "All Controls - Set Text Justify Center",
    "String List - Set MultiLine on",
    "All Controls - Set Min=0, Max=1",
    "String List - Set read from ini, #16",
    "Knobs - turn manual transparency off",
    "String List + Numeric - Set Click Step",
    "All Controls - Add space if num abuts char",
    "All Controls - Substitute text - FIXED!!!",
    "All Controls - Misc Processing",
    "All Controls - Set RandomizeType = 1",
    "All Controls - Set RandomizeType = 3",
    "All Controls - VST Repair",
    "All Controls - Set 'Exclude from'",
    "Graphic Slider - set Horizontal",
    "All Controls - set Comm Mode (1)",
    "All Controls - set icon",
    "All Controls - clear CC",
    "All Controls - clear NRPN",
    "All Controls - Left Align",
    "All Controls - Right Align",
    "All Controls - Center Align",
    "All Controls - Set CC/NRPN Linear",
    "All Controls - Add 4 to NRPN LSB",
    "All Controls - NRPN from Default Z",
    "Graphic Slider - Embed number",
    "Numeric - configure for Encircle",
    "Numeric - Set Encircle Pen (fixed: dk green)",
    "Clean Control Names",
    "All Controls - Randomize Type -> Not Randomize",
    "Toggle - adjust for IOS square style toggle",
    "All Controls - Max -= 1",
    "Knob Controls - assign string knob",
    "Knob Controls - resize knob to image",
    "All Controls - Fixup W - Hex to Dec",
    "Configure for 80 x 30 background bitmap",
    "All Controls - Clear all VSTid Assignments",
    "All Controls - Copy ROfs to DefaultW",
    "All Controls - Set Comm Mode = 3 (V40)",
    "All Controls - Clear Bitmask",
    "All Controls - Copy Properties",
    "All Controls - Paste Properties",
    "Numeric - Add Display Bar",
    "Nautilus Fixup",
    "All Controls - NRPN from Default W",
};

namespace {

// Runs fn on each parameter block of a control that has a first block.
template <typename Fn>
void EachBlock(VTControl& c, Fn fn)
{
    // The block at -1 decides for the whole control: without it the loop is not entered, whatever
    // GetNumCommon says. Inside the loop a null block is skipped and the later ones are still
    // visited.
    if (c.GetCommon(-1) == nullptr)
        return;
    for (int i = 0; i < c.GetNumCommon(); ++i)
        if (VTCommon* block = c.GetCommon(i))
            fn(*block);
}

// Changes only the block that GetCommon(-1) returns, so further blocks of a control keep their
// values. Use EachBlock where all of them must agree, as for the communication mode.
template <typename Fn>
void FirstBlock(VTControl& c, Fn fn)
{
    if (VTCommon* block = c.GetCommon(-1))
        fn(*block);
}

// Overwrites the first four pens of the first block together, so a caller has to pass all four
// even to change one. Fn9 and Fn61 write single pens directly for that reason.
void Pens(VTControl& c, BYTE a, BYTE b, BYTE cc, BYTE d)
{
    FirstBlock(c, [&](VTCommon& k) {
        k.m_pens[0] = a;
        k.m_pens[1] = b;
        k.m_pens[2] = cc;
        k.m_pens[3] = d;
    });
}

// Fills the slots of processors that have a name but no work. It keeps the later entries of
// ControlFns at their numbers and lets a caller run any entry without testing for null.
void NoEffect(VTControl&) {}

// Shared by processors 0 and 1, which differ only in m_value: 0 sets it to 16, while 1 leaves the
// control's own value in place.
void BitmapBorder(VTControl& c, bool title)
{
    if (auto* b = dynamic_cast<VTBitmapControl*>(&c)) {
        b->m_bitmapType = 10;
        b->m_borderThickness = 2;
        b->m_borderColor = 6;
        b->m_xRounding = 7;
        b->m_yRounding = 7;
        if (title)
            b->m_value = 16;
    }
}

// Position 0 is left, 1 right and 2 centre, as processors 55 to 57 pass them. Text controls keep
// it in m_hAlign, string lists and numerics in m_displayPosition; other kinds are left alone.
void Align(VTControl& c, BYTE position)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c))
        t->m_hAlign = position;
    else if (auto* s = dynamic_cast<VTCharStrControl*>(&c))
        s->m_displayPosition = position;
    else if (auto* n = dynamic_cast<VTNumericControl*>(&c))
        n->m_displayPosition = position;
}

// NRPN numbers from a default of the control's only block, when 1 to 16383.
void NrpnFrom(VTControl& c, int VTCommon::*field)
{
    // A control with several blocks is refused, because one default could not give each block its
    // own number. The null test comes first, so a control without a block ends here too.
    VTCommon* k = c.GetCommon(-1);
    if (k == nullptr || c.GetNumCommon() != 1)
        return;
    const int v = k->*field;
    if (v < 1 || v > 16383)
        return;
    // The low seven bits go to the LSB and the next seven to the MSB, each plus 1 as stored. For
    // 300 that is 44 and 2, stored as 45 and 3; for the upper limit 16383 both become 128, which
    // still fits a BYTE. The active pair is set to the same numbers.
    k->m_nrpnLsb = k->m_activeNrpnLsb = static_cast<BYTE>((v & 0x7F) + 1);
    k->m_nrpnMsb = k->m_activeNrpnMsb = static_cast<BYTE>(((v >> 7) & 0x7F) + 1);
    k->m_inputMode = 1;
}

// Works in place on at most size bytes, so a name that fills its array without a terminator is not
// read past its end. "filter CUTOFF" becomes "Filter Cutoff": start is true at the first character
// and again after a space, and the other letters are lowered.
void TitleCase(char* name, size_t size)
{
    const size_t n = strnlen(name, size);
    // The cast to unsigned char matters here and below: toupper and tolower are undefined for
    // negative values, which a plain char above 127 can be.
    for (size_t i = 0; i < n; ++i)
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    bool start = true;
    for (size_t i = 0; i < n; ++i) {
        const auto ch = static_cast<unsigned char>(name[i]);
        if (start) {
            name[i] = static_cast<char>(std::toupper(ch));
            start = false;
        } else if (ch == ' ') {
            start = true;
        } else {
            name[i] = static_cast<char>(std::tolower(ch));
        }
    }
}

void Fn0(VTControl& c) { BitmapBorder(c, true); }
void Fn1(VTControl& c) { BitmapBorder(c, false); }
void Fn2(VTControl& c)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c)) {
        t->m_hAlign = 2;
        t->m_textColor = 7;
    }
}
void Fn3(VTControl& c)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c)) {
        t->m_hAlign = 0;
        t->m_textColor = 1;
    }
}
// The height grows by what the top loses, so the lower edge stays put: top 50 and height 30 become
// 30 and 50, both ending at 80. A top below 20 is not moved, which keeps the subtraction from
// making it negative; the control then grows downwards instead.
void Fn4(VTControl& c)
{
    if (dynamic_cast<VTBitmapControl*>(&c) == nullptr)
        return;
    if (c.m_top >= 20)
        c.m_top = static_cast<short>(c.m_top - 20);
    c.m_height = static_cast<short>(c.m_height + 20);
}
// Touches only text in font 1; a text control in another font keeps its colours and its opacity.
void Fn5(VTControl& c)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c); t != nullptr && t->m_fontSelect == 1) {
        t->m_textColor = 1;
        t->m_backColor = 0;
        t->m_opaque = 0;
    }
}
// Style, background and pens are set as one look, and processor 8 replaces the same fields with
// the plain one. Running both leaves the look of whichever ran last.
void Fn6(VTControl& c)
{
    if (auto* s = dynamic_cast<VTCharStrControl*>(&c)) {
        s->m_style = 1;
        s->m_background = 3;
        Pens(c, 1, 0, 1, 0);
    }
}
// All three values must match before the text moves left. Processor 35 sets exactly these values,
// so running 7 after 35 undoes its centring; in the ascending order of m_chosen 7 comes first.
void Fn7(VTControl& c)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c);
        t != nullptr && t->m_fontSelect == 1 && t->m_hAlign == 2 && t->m_textColor == 1)
        t->m_hAlign = 0;
}
void Fn8(VTControl& c)
{
    if (auto* s = dynamic_cast<VTCharStrControl*>(&c)) {
        s->m_style = 0;
        s->m_background = 0;
        Pens(c, 1, 0, 2, 0);
    }
}
void Fn9(VTControl& c)
{
    if (dynamic_cast<VTKnobControl*>(&c) != nullptr)
        FirstBlock(c, [](VTCommon& k) { k.m_pens[0] = 15; });
}
// Style and colour belong together; processor 41 sets both back to 0.
void Fn10(VTControl& c)
{
    if (auto* k = dynamic_cast<VTKnobControl*>(&c)) {
        k->m_transparencyStyle = 1;
        k->m_transparentColor = 0xFF80FF;
    }
}
void Fn11(VTControl& c) { c.m_frameStyle = 0; }
void Fn12(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_updateCount = 0; });
}
void Fn13(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_max = 128; });
}
// The shift equals the position of the mask's lowest bit, here and in Fn15, and has to change
// along with the mask. Together the two cover a 12-bit number: 0xA85 gives 5 through bits 0 to 6,
// and 21 through bits 7 to 11 shifted down by 7.
void Fn14(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) {
        k.m_bitMask = 0x007F;
        k.m_shift = 0;
    });
}
void Fn15(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) {
        k.m_bitMask = 0x0F80;
        k.m_shift = 7;
    });
}
void Fn16(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_commMode = 0; });
}
void Fn17(VTControl& c)
{
    if (auto* n = dynamic_cast<VTNumericControl*>(&c))
        n->m_showSign = 1;
}
// The size passed is right only while m_name is a char array inside the control; for a pointer,
// sizeof would give the pointer's size.
void Fn18(VTControl& c) { TitleCase(c.m_name, sizeof c.m_name); }
void Fn19(VTControl& c) { c.m_createHidden = 1; }
void Fn20(VTControl& c) { c.m_createHidden = 0; }
void Fn21(VTControl& c) { c.Capitalize(); }
void Fn22(VTControl& c)
{
    if (auto* s = dynamic_cast<VTCharStrControl*>(&c)) {
        s->m_displayPosition = 1;
        s->m_clickStep = 0;
        s->m_vDisplayPosition = 0;
        s->m_multiLine = 0;
        s->m_readFromIni = 0;
        s->m_bitmapFont = 0;
    }
}
// Applies only when the first block's range is exactly -1000 to 1000. The number style on the
// control and the conversion in the block both become 13 and are changed as a pair.
void Fn24(VTControl& c)
{
    auto* n = dynamic_cast<VTNumericControl*>(&c);
    VTCommon* k = c.GetCommon(-1);
    if (n != nullptr && k != nullptr && k->m_min == -1000 && k->m_max == 1000) {
        n->m_numStyle = 13;
        n->m_charWidth = 6;
        k->m_convert = 13;
    }
}
// Moves an offset from units of 186 to units of 188, keeping the place inside the unit: 400 is 2
// units and 28, so it becomes 2 * 188 + 28 = 404. Offsets below 186 stay the same. Run it once
// only: a second pass would take 404 to 408.
void Fn25(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_defaultW = k.m_defaultW % 186 + (k.m_defaultW / 186) * 188; });
}
void Fn26(VTControl& c)
{
    if (auto* t = dynamic_cast<VTToggleControl*>(&c)) {
        t->m_toggleStyle = 11;
        t->m_transparent = 0;
        t->m_offBitmap = 0;
        t->m_onBitmap = 1;
    }
}
// Adds bits and never clears any, so repeating it changes nothing. A Y of 5 becomes 0x105 with
// processor 31, and 0x305 if 32 follows, the same as 33 alone gives.
void OrY(VTControl& c, int bits)
{
    FirstBlock(c, [&](VTCommon& k) { k.m_defaultY |= bits; });
}
void Fn31(VTControl& c) { OrY(c, 0x100); }
void Fn32(VTControl& c) { OrY(c, 0x200); }
void Fn33(VTControl& c) { OrY(c, 0x300); }
void Fn34(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_commMode = 2; });
}
// Overwrites every listed field whatever it held, so colours, font and alignment set by earlier
// processors are lost.
void Fn35(VTControl& c)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c)) {
        t->m_textColor = 1;
        t->m_backColor = 0;
        t->m_fontSelect = 1;
        t->m_hAlign = 2;
        t->m_vAlign = 0;
        t->m_opaque = 0;
        t->m_rounding = 0;
        t->m_multiLine = 1;
        t->m_bitmapFont = 0;
        t->m_transparentColor = 0;
    }
}
void Fn36(VTControl& c) { c.SetDropIcon(0); }
void Fn41(VTControl& c)
{
    if (auto* k = dynamic_cast<VTKnobControl*>(&c)) {
        k->m_transparencyStyle = 0;
        k->m_transparentColor = 0;
    }
}
// Limited to controls on layer 46 with a single block. Of the three pairs, only those whose id is
// 9 and whose selector is not 0 change: 9 with 5 becomes 9 with 8, and 9 with 0 stays. Each
// further run adds 3 again.
void Fn45(VTControl& c)
{
    VTCommon* k = c.GetCommon(-1);
    if (k == nullptr || c.GetNumCommon() != 1 || c.m_layer != 46)
        return;
    // Retrieve, store and Transmit: a control id and its selector each.
    for (int f = 0; f < 3; ++f)
        if (k->m_functionIds[2 * f] == 9 && k->m_functionIds[2 * f + 1] != 0)
            k->m_functionIds[2 * f + 1] = static_cast<WORD>(k->m_functionIds[2 * f + 1] + 3);
}
void Fn46(VTControl& c)
{
    FirstBlock(c, [](VTCommon& k) { k.m_randomizeType = 1; });
}
void Fn47(VTControl& c)
{
    FirstBlock(c, [](VTCommon& k) { k.m_randomizeType = 3; });
}
// Clears both NRPN pairs, where processor 54 clears only the stored one. The controller number is
// kept. The memset calls take their length from the block's own arrays, so they follow a change of
// array size.
void Fn48(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) {
        k.m_nrpnLsb = k.m_nrpnMsb = 0;
        k.m_randomizeType = 0;
        std::memset(k.m_functionIds, 0, sizeof k.m_functionIds);
        std::memset(k.m_reserved, 0, sizeof k.m_reserved);
        k.m_activeNrpnLsb = k.m_activeNrpnMsb = 0;
    });
}
void Fn49(VTControl& c) { c.m_excludeFromWindowSize = 1; }
void Fn50(VTControl& c)
{
    if (auto* s = dynamic_cast<VTSliderGraphicControl*>(&c))
        s->m_direction = 1;
}
void Fn51(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_commMode = 1; });
}
// The two kinds keep the icon in different fields. A string list must also have a first block,
// while a numeric needs none.
void Fn52(VTControl& c)
{
    if (auto* n = dynamic_cast<VTNumericControl*>(&c))
        n->m_drawIcon = 1;
    else if (auto* s = dynamic_cast<VTCharStrControl*>(&c); s != nullptr && c.GetCommon(-1) != nullptr)
        s->m_dropIcon = 1;
}
void Fn53(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_controller = 0; });
}
void Fn54(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_nrpnLsb = k.m_nrpnMsb = 0; });
}
void Fn55(VTControl& c) { Align(c, 0); }
void Fn56(VTControl& c) { Align(c, 1); }
void Fn57(VTControl& c) { Align(c, 2); }
void Fn58(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_inputMode = 1; });
}
void Fn59(VTControl& c)
{
    // The name says LSB; the MSB is the number it changes.
    EachBlock(c, [](VTCommon& k) { k.m_nrpnMsb = static_cast<BYTE>(k.m_nrpnMsb + 4); });
}
void Fn60(VTControl& c) { NrpnFrom(c, &VTCommon::m_defaultZ); }
// A knob shows its number with pen 2 set to 1, while a graphic slider takes 6 for both pens 0 and
// 2. The slider is tried only when the control is not a knob.
void Fn61(VTControl& c)
{
    if (auto* k = dynamic_cast<VTKnobControl*>(&c)) {
        k->m_embedNumber = 1;
        k->m_fontSelect = 1;
        FirstBlock(c, [](VTCommon& b) { b.m_pens[2] = 1; });
    } else if (auto* s = dynamic_cast<VTSliderGraphicControl*>(&c)) {
        s->m_embedNumber = 1;
        s->m_fontSelect = 1;
        FirstBlock(c, [](VTCommon& b) { b.m_pens[0] = b.m_pens[2] = 6; });
    }
}
// Equal width and height give the encircled number a square area, and the drawn icon is switched
// off. Processor 63 can recolour the circle afterwards, and 78 replaces both circle fields with
// its bar values.
void Fn62(VTControl& c)
{
    if (auto* n = dynamic_cast<VTNumericControl*>(&c)) {
        c.m_width = 28;
        c.m_height = 28;
        n->m_encircle = 1;
        n->m_encirclePen = 4;
        n->m_drawIcon = 0;
        n->m_displayPosition = 8;
        n->m_background = 0;
        Pens(c, 1, 0, 2, 0);
    }
}
void Fn63(VTControl& c)
{
    if (auto* n = dynamic_cast<VTNumericControl*>(&c))
        n->m_encirclePen = 3;
}
// Cuts the name at its first carriage return or line feed. Without one, strcspn returns the length
// and the zero lands on the existing terminator, so the name must already be terminated.
void Fn64(VTControl& c) { c.m_name[std::strcspn(c.m_name, "\r\n")] = 0; }
void Fn72(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_pluginId = 0; });
}
void Fn73(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_defaultW = static_cast<int>(k.m_retrieveOffset); });
}
void Fn74(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_commMode = 3; });
}
// Only the mask is cleared; the shift that processor 14 or 15 set stays.
void Fn75(VTControl& c)
{
    EachBlock(c, [](VTCommon& k) { k.m_bitMask = 0; });
}
void Fn76(VTControl& c) { c.CopyProperties(); }
void Fn77(VTControl& c) { c.PasteProperties(); }
// A string list has fields of its own for the bar, while a numeric reuses the encircle fields with
// 2 in place of the 1 that processor 62 sets.
void Fn78(VTControl& c)
{
    if (auto* s = dynamic_cast<VTCharStrControl*>(&c)) {
        s->m_displayBar = 2;
        s->m_drawBarPen = 14;
    } else if (auto* n = dynamic_cast<VTNumericControl*>(&c)) {
        n->m_encircle = 2;
        n->m_encirclePen = 14;
    }
}
// No new colour meets the condition that led to it, so a second run finds nothing to change. Each
// test pairs a colour with a font or a bitmap type, which leaves other uses of that colour alone.
void Fn79(VTControl& c)
{
    if (auto* t = dynamic_cast<VTTextControl*>(&c)) {
        if (t->m_textColor == 0 && t->m_fontSelect == 4)
            t->m_textColor = 9;
    } else if (auto* b = dynamic_cast<VTBitmapControl*>(&c)) {
        if (b->m_bitmapType == 12 && b->m_foreColor == 15) {
            b->m_foreColor = 0;
            b->m_borderColor = 8;
        } else if ((b->m_bitmapType == 13 || b->m_bitmapType == 14) && b->m_foreColor == 1) {
            b->m_foreColor = 8;
        }
    }
}
void Fn80(VTControl& c) { NrpnFrom(c, &VTCommon::m_defaultW); }
void Fn81(VTControl& c) { c.m_oldId = 0; }

}  // namespace

// Indexed by processor number, so each entry must stay level with its name in ProcessorsStr.
// Leaving one out would shift all later processors and leave a null pointer at the end. The last
// entry has no name and cannot be picked in the dialog.
const ControlFn ControlFns[kPluginProcessorCount] = {
    Fn0,      Fn1,      Fn2,      Fn3,      Fn4,      Fn5,      Fn6,      Fn7,      Fn8,
    Fn9,      Fn10,     Fn11,     Fn12,     Fn13,     Fn14,     Fn15,     Fn16,     Fn17,
    Fn18,     Fn19,     Fn20,     Fn21,     Fn22,     NoEffect, Fn24,     Fn25,     Fn26,
    NoEffect, NoEffect, NoEffect, NoEffect, Fn31,     Fn32,     Fn33,     Fn34,     Fn35,
    Fn36,     NoEffect, NoEffect, NoEffect, NoEffect, Fn41,     NoEffect, NoEffect, NoEffect,
    Fn45,     Fn46,     Fn47,     Fn48,     Fn49,     Fn50,     Fn51,     Fn52,     Fn53,
    Fn54,     Fn55,     Fn56,     Fn57,     Fn58,     Fn59,     Fn60,     Fn61,     Fn62,
    Fn63,     Fn64,     NoEffect, NoEffect, NoEffect, NoEffect, NoEffect, NoEffect, NoEffect,
    Fn72,     Fn73,     Fn74,     Fn75,     Fn76,     Fn77,     Fn78,     Fn79,     Fn80,
    Fn81,
};

void WJControlProcessors::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
    DDX_Check(dx, kAll, m_allControls);
}

BOOL WJControlProcessors::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Names are added in table order, and OnOK takes the row as the processor number. The list
    // must therefore not sort its rows.
    for (const char* name : ProcessorsStr)
        m_list.AddString(name);
    return TRUE;
}

void WJControlProcessors::OnOK()
{
    // The selection is read before the base call ends the dialog. GetSel gives a negative value on
    // error, so the test is for more than 0 and not for nonzero. Counting upwards makes the
    // numbers ascend.
    for (int i = 0; i < kProcessorCount; ++i)
        if (m_list.GetSel(i) > 0)
            m_chosen.Add(static_cast<DWORD>(i));
    CDialog::OnOK();
}
