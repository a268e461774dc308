// VTCommon: the property rows of a parameter block.
#include <climits>
#include <cstdio>

#include "controls/ControlRows.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

// Each label's number equals its index. The conversion is saved as a plain byte in the record, so
// reordering the labels would make the list disagree with stored values.
const char* const kConvertNames[kConvertCount] = {
    "0) None",           "1) UBYTE to SBYTE",  "2) 6-bit signed",   "3) 7-bit signed",
    "4) SBYTE8 / 2",     "5) -ve",             "6) 10-bit signed",  "7) UWORD to SWORD",
    "8) 5-bit signed",   "9) 4-bit signed",    "10) 2-bit signed",  "11) 9-bit signed",
    "12) 3-bit signed",  "13) 11-bit signed",  "14) 12-bit signed", "15) 13-bit signed",
    "16) 14-bit signed", "17) 15-bit signed"};
// The positions match the values that GetCommMode and OnLButtonUp test: 1 and 4 send the macro on
// release, 2 sends in bulk, 3 is resolved through the callback.
const char* const kCommModeNames[kCommModeCount] = {"0) Use Macro", "1) Macro on release",
                                                    "2) Bulk Transmit", "3) Use V40 setting",
                                                    "4) Macro + On Release"};

namespace {

const char* const kRandomizeNames[] = {"Continuous", "Modal", "Non-SysEx Param",
                                       "Not Randomizable"};
// Same order as the values listed at m_inputMode: 0, 1, 2.
const char* const kInputModeNames[] = {"Scaled", "Linear", "Scaled/Linear"};
const char* const kNoteNames[] = {"None", "Note #", "Note # (active)", "Velocity (active)",
                                  "Note # (MIDI Focus)"};
// Runs parallel to kPenLabels and m_pens; the loop in BuildParmEditList uses one index for all
// three, so they need the same four entries in the same order.
const char* const kPenHelps[] = {"Drawing color of the parameter when not edited",
                                 "Background color of the parameter when not edited",
                                 "Drawing color of the parameter when edited",
                                 "Background color of the parameter when edited"};
const char* const kPenLabels[] = {"A Pen", "B Pen", "C Pen", "D Pen"};
// One label for each entry of m_updateIds, paired by index with the help texts below.
const char* const kUpdateLabels[] = {"Update Control #1", "Update Control #2",
                                     "Update Control #3", "Update Control #4",
                                     "Update Control #5"};
const char* const kUpdateHelps[] = {"First control to refresh when this control is edited",
                                    "Second control to refresh when this control is edited",
                                    "Third control to refresh when this control is edited",
                                    "Fourth ontrol to refresh when this control is edited",
                                    "Fifth control to refresh when this control is edited"};

// Passed to rows whose value affects how the control is drawn, such as the range, pens and
// conversion; rows given a null pointer there have no such step.
constexpr auto OnRedraw = RedrawOnEdit;
// Keeps the active controller in step with an edit of the stored one. It also replaces a learned
// controller, since both use the same active number.
void OnController(ParmEdit& row)
{
    row.m_pCommon->m_activeController = row.m_pCommon->m_controller;
}
// Serves both NRPN rows and copies both halves, so an edit of either one also puts the stored
// value of the other in place of a learned one.
void OnNrpn(ParmEdit& row)
{
    row.m_pCommon->m_activeNrpnLsb = row.m_pCommon->m_nrpnLsb;
    row.m_pCommon->m_activeNrpnMsb = row.m_pCommon->m_nrpnMsb;
}

}  // namespace

// Appends one heap-allocated row per property, in the order of the list. Most rows get the address
// of a member and so work on this block directly, which means the block must outlive them.
// CPtrArray holds bare pointers and does not delete the rows, so that falls to whoever holds the
// list.
void VTCommon::BuildParmEditList(CPtrArray& rows, const char* title)
{
    // The control must be set here: the pointer is dereferenced without a test, unlike in the host
    // value methods.
    VTControl& control = *m_pControl;
    rows.Add(new HeaderEdit(control, this, title ? title : "Common Parameters",
                            "Parameter common to most edit controls"));
    // Both limits accept the full int range in either order, because GetLow and GetHigh sort them:
    // a minimum of 127 with a maximum of 0 still gives 0..127.
    rows.Add(new SLongEdit(&m_min, INT_MIN, INT_MAX, control, this, "Min Value",
                           "The minimum value of the parameter", OnRedraw));
    rows.Add(new SLongEdit(&m_max, INT_MIN, INT_MAX, control, this, "Max Value",
                           "The maximum value of the parameter", OnRedraw));
    // The default is not tied to Min Value and Max Value here; the row accepts any int.
    rows.Add(new SLongEdit(&m_default, INT_MIN, INT_MAX, control, this, "Default",
                           "The value to use when a new editor is created", nullptr));
    rows.Add(new SLongEdit(&m_defaultW, INT_MIN, INT_MAX, control, this, "Default W",
                           "Set the default value of W during macro execution", nullptr));
    rows.Add(new SLongEdit(&m_defaultY, INT_MIN, INT_MAX, control, this, "Default Y",
                           "Set the default value of Y during macro execution", nullptr));
    rows.Add(new SLongEdit(&m_defaultZ, INT_MIN, INT_MAX, control, this, "Default Z",
                           "Set the default value of Z during macro execution", nullptr));
    // A macro row takes the addresses of both pointer and length, because replacing a macro
    // changes the two together and FreeMem later relies on the pair.
    rows.Add(new MacroEdit(&m_pTransmit, &m_transmitLength, control, this, "Transmit",
                           "Macro to execute when the control is edited in order to update the "
                           "instrument"));
    // The flag also decides whether the macro is saved: with it off, Save writes a length of 0 in
    // its place.
    rows.Add(new CheckEdit(&m_useRetrieveMacro, nullptr, control, this, "Use Retrieve Macro",
                           "Use the retrieve macro to get the parameter value otherwise uses the "
                           "offset"));
    // Offsets run over the patch, in bits for the bit-addressed formats.
    const Synth* synth = m_pCallback ? m_pCallback->GetInfo() : nullptr;
    // Without a synth the limit is 0, so the two offset rows accept nothing but 0. The wide type
    // leaves room for the multiplication by 8.
    long long units = synth ? synth->m_paramCount : 0;
    // For these two formats 500 parameters allow offsets up to 4000.
    if (synth && (synth->m_storageFormat == 12 || synth->m_storageFormat == 13))
        units *= 8;
    // The rows take an int limit, so a larger product is cut to INT_MAX: 300,000,000 parameters
    // times 8 is 2,400,000,000, above 2,147,483,647.
    const int maxOffset = units > INT_MAX ? INT_MAX : static_cast<int>(units);
    rows.Add(new ULongEdit(&m_retrieveOffset, 0, maxOffset, control, this, "Retrieve Offset",
                           "The offset containing the current parameter value", nullptr));
    rows.Add(new MacroEdit(&m_pRetrieve, &m_retrieveLength, control, this, "Retrieve Macro",
                           "Macro to execute to retrieve the current parameter value"));
    // Works like the retrieve flag: it also governs whether the store macro goes into the saved
    // record.
    rows.Add(new CheckEdit(&m_useStoreMacro, nullptr, control, this, "Use Store Macro",
                           "Use the save macro to store the parameter value otherwise uses the "
                           "offset"));
    // Shares the limit of the retrieve offset but is a separate value, so a parameter can be read
    // from one place and stored to another.
    rows.Add(new ULongEdit(&m_storeOffset, 0, maxOffset, control, this, "Store Offset",
                           "The offset to store the parameter value from", nullptr));
    rows.Add(new MacroEdit(&m_pStore, &m_storeLength, control, this, "Store Macro",
                           "Macro to execute to store the parameter value"));
    rows.Add(new MacroEdit(&m_pActivate, &m_activateLength, control, this, "Activate",
                           "Macro to execute when the control is activated"));
    // This row gets the whole block instead of the address of one member, as does the number map
    // row further down.
    rows.Add(new BitMaskEdit(this, control, "Bitmask",
                             "Select which bits to edit. Bits are automatically shifted right"));
    // The colour names are fetched once and shared by the four pen rows.
    const CStringArray colours = ColourNames(m_pCallback);
    for (int i = 0; i < 4; ++i)
        rows.Add(new UByteListEdit(&m_pens[i], colours, 0, control, this, kPenLabels[i],
                                   kPenHelps[i], OnRedraw));
    rows.Add(new SWordEdit(&m_updateCount, 0, 16, control, this, "Num Control update",
                           "Set the number of controls to update when this control is edited",
                           nullptr));
    // The whole range of a WORD is allowed; nothing here checks that a control with that id
    // exists.
    for (int i = 0; i < 5; ++i)
        rows.Add(new UWordEdit(&m_updateIds[i], 0, 65535, control, this, kUpdateLabels[i],
                               kUpdateHelps[i], nullptr));
    rows.Add(new UByteListEdit(&m_convert, ListNames(kConvertNames), 0, control, this, "Convert",
                               "Convert stored value to a particular format", OnRedraw));
    // The row edits the raw mode. With entry 3 chosen, the behaviour on release depends on what
    // GetCommMode gets from the callback.
    rows.Add(new UByteListEdit(&m_commMode, ListNames(kCommModeNames), 0, control, this,
                               "Comm Mode", "type of instrument update communication", nullptr));
    rows.Add(new NumberMapEdit(this, control, "Map",
                               "Create a number map for non-linear parameter editing"));
    rows.Add(new CheckEdit(&m_oldMode, nullptr, control, this, "Old Mode",
                           "Use the old display mode"));
    rows.Add(new UByteListEdit(&m_randomizeType, ListNames(kRandomizeNames), 0, control, this,
                               "Randomize Type", "Data Type", nullptr));
    rows.Add(new HeaderEdit(control, this, "CC/NRPN + Note Control",
                            "CC/NRPN parameters common to most edit controls"));
    rows.Add(new UByteListEdit(&m_inputMode, ListNames(kInputModeNames), 0, control, this,
                               "Input Mode", "The type of CC/NRPN input processing", OnRedraw));
    // Stored as number + 1: shown one lower, -1 for none.
    rows.Add(new UByteEdit(&m_controller, 0, 128, control, this, "Controller #",
                           "The number of the controller used to automate the control (-1 = no "
                           "assignment)",
                           OnController, 1));
    // An NRPN number is split into two 7-bit halves. Number 1000 is MSB 7 and LSB 104, since 7 *
    // 128 + 104 = 1000; the rows show 7 and 104 while the fields hold 8 and 105.
    rows.Add(new UByteEdit(&m_nrpnMsb, 0, 128, control, this, "NRPN MSB# (CC99)",
                           "The MSB of the NRPN number used to automate the control (-1 = no "
                           "assignment)",
                           OnNrpn, 1));
    // Has the same edit function as the MSB row, so the active pair is refreshed as a whole
    // whichever half changes.
    rows.Add(new UByteEdit(&m_nrpnLsb, 0, 128, control, this, "NRPN LSB# (CC98)",
                           "The LSB of the NRPN number used to automate the control (-1 = no "
                           "assignment)",
                           OnNrpn, 1));
    rows.Add(new SWordEdit(&m_inputOffset, -32767, 32767, control, this, "Input Ofs",
                           "The value to offset the controller input value by to produce the "
                           "desired input",
                           nullptr));
    rows.Add(new UByteListEdit(&m_noteEditing, ListNames(kNoteNames), 0, control, this,
                               "Note # Editing",
                               "set whether incoming notes can modify the control",
                               nullptr));
    // The limits are symmetric and fit a signed char. The record stores the offset as an unsigned
    // byte, so -5 is written as 251, and Load casts it back.
    rows.Add(new SByteEdit(&m_noteOffset, -127, 127, control, this, "Note # Ofs",
                           "Offset to convert input to value ", nullptr));
    rows.Add(new CheckEdit(&m_simpleDefault, nullptr, control, this, "Simple Default",
                           "pressing ^SPACE sets the parameter to default and updates only the "
                           "parameter - no bulk dump"));
    rows.Add(new HeaderEdit(control, this, title ? title : "Automation",
                            "parameters to control automation"));
    // The minimum is -1 and not INT_MIN, because -1 is the one negative value with a meaning for
    // this row.
    rows.Add(new SLongEdit(&m_pluginId, -1, INT_MAX, control, this, "Plugin Id",
                           "If set, overrides VstId with assigned value (-1=no automation, 0=off, "
                           ">0 --> automation ID = PluginId - 1",
                           nullptr));
    // A category of 0 also keeps the label, the count and the display index out of the saved
    // record; they are written only for other values.
    rows.Add(new UByteEdit(&m_category, 0, 255, control, this, "Vst Category #",
                           "The category to group controls into, 0=off ", nullptr));
    // The size includes the terminator, so 23 characters are usable. Save and Load cut at the same
    // length.
    rows.Add(new TextEdit(m_categoryLabel, control, this, "Vst Category Label",
                          "The name of the category", nullptr, kCategoryLabelSize));
    rows.Add(new UByteEdit(&m_categoryCount, 0, 255, control, this, "# in Category",
                           "The # of parameters in the category", nullptr));
    // Zero based, and stored in one byte like the category and its count, which gives the limit of
    // 255.
    rows.Add(new UByteEdit(&m_displayIndex, 0, 255, control, this, "Display Index",
                           "Placement of parameter in group (0 based)", nullptr));
    // SaveSize counts at most 255 characters of this name, the largest length that the single
    // length byte read by Load can express.
    rows.Add(new TextEdit(m_hostName, control, this, "Vst Name",
                          "The short name of the Vst Control",
                          nullptr, 0));
}
