// The control-type records and the registry.
#include <cstring>
#include <mutex>

#include "controls/ControlInfo.h"
#include "controls/VTArrayControl.h"
#include "controls/VTBitmapControl.h"
#include "controls/VTBlockControl.h"
#include "controls/VTButtonControl.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCustomControl.h"
#include "controls/VTGraphControl.h"
#include "controls/VTGridControl.h"
#include "controls/VTHelpControl.h"
#include "controls/VTKbdDisplayControl.h"
#include "controls/VTKeyboardControl.h"
#include "controls/VTKnobControl.h"
#include "controls/VTLevelControl.h"
#include "controls/VTMidiFilterControl.h"
#include "controls/VTMultiBitmapControl.h"
#include "controls/VTMultiToggleControl.h"
#include "controls/VTNoteCounterControl.h"
#include "controls/VTNumericControl.h"
#include "controls/VTRangeControl.h"
#include "controls/VTSliderBitmapControl.h"
#include "controls/VTSliderControl.h"
#include "controls/VTSliderGraphicControl.h"
#include "controls/VTStringControl.h"
#include "controls/VTSysXFilterControl.h"
#include "controls/VTTabControl.h"
#include "controls/VTTextControl.h"
#include "controls/VTTimerControl.h"
#include "controls/VTTransparentBitmapControl.h"
#include "controls/VTToggleControl.h"
#include "controls/VTXYSliderControl.h"
#include "hostshim/App.h"

namespace {

// Defines a GetInfo function that hands out the address of its own function-local static record,
// so repeated calls give the same pointer. The initialisers follow the member order of
// ControlInfo; the two literal zeros are m_reserved and m_minor. The tag is passed as single
// characters because m_tag has no room for a terminator, and a three-letter tag is padded with a
// space, as in "TAB ". The module handle is stored again at each call.
#define TV_CONTROL_TYPE(function, id, name, tag, version, cleanup, factory)                   \
    ControlInfo* function()                                                                    \
    {                                                                                          \
        static ControlInfo info = {nullptr, id, name, factory, {tag[0], tag[1], tag[2],         \
                                   tag[3]}, 0, version, 0, cleanup};                           \
        info.m_module = AfxGetInstanceHandle();                                                \
        return &info;                                                                          \
    }

// Holds pointers to the static records, not copies, in the order of EntryFns. Only FillAppControls
// adds to it.
std::vector<ControlInfo*> g_appControls;  // the registry, filled once
std::once_flag g_filled;

}  // namespace

// The type id is not the registry position: ids 24 and 25 are unused here, String List has id 4
// but sits at position 2, and Custom has id 26 at position 24. A new type needs a line here, an
// entry in EntryFns and a larger kControlTypeCount.
TV_CONTROL_TYPE(GetInfo_Numeric, 0, "Numeric", "NUMB", 4, nullptr, CreateNumericControl)
TV_CONTROL_TYPE(GetInfo_Toggle, 1, "Toggle", "TOGL", 4, nullptr, CreateToggleControl)
TV_CONTROL_TYPE(GetInfo_CharStr, 4, "String List", "CSTR", 4, nullptr, CreateCharStrControl)
TV_CONTROL_TYPE(GetInfo_Level, 2, "Level", "LEVL", 4, nullptr, CreateLevelControl)
TV_CONTROL_TYPE(GetInfo_SliderGraphic, 3, "Slider (Graphic)", "SLDG", 4, nullptr, CreateSliderGraphicControl)
TV_CONTROL_TYPE(GetInfo_String, 5, "String", "STRG", 4, nullptr, CreateStringControl)
TV_CONTROL_TYPE(GetInfo_Graph, 6, "Graph", "GRPH", 4, nullptr, CreateGraphControl)
TV_CONTROL_TYPE(GetInfo_Knob, 7, "Knob", "KNOB", 4, nullptr, CreateKnobControl)
TV_CONTROL_TYPE(GetInfo_Text, 8, "Text", "TEXT", 4, nullptr, CreateTextControl)
TV_CONTROL_TYPE(GetInfo_Bitmap, 9, "Bitmap", "BMAP", 4, nullptr, CreateBitmapControl)
TV_CONTROL_TYPE(GetInfo_Slider, 10, "Slider", "SLDR", 4, nullptr, CreateSliderControl)
TV_CONTROL_TYPE(GetInfo_Tab, 11, "Tab", "TAB ", 4, nullptr, CreateTabControl)
TV_CONTROL_TYPE(GetInfo_Button, 12, "Button", "BTTN", 4, DeleteLocalKLFileBitmaps,
                CreateButtonControl)
TV_CONTROL_TYPE(GetInfo_Keyboard, 13, "Virtual Keyboard", "KYBD", 4, nullptr, CreateKeyboardControl)
TV_CONTROL_TYPE(GetInfo_Array, 14, "Array", "ARRY", 4, nullptr, CreateArrayControl)
TV_CONTROL_TYPE(GetInfo_Range, 15, "Range Slider", "RANG", 4, nullptr, CreateRangeControl)
TV_CONTROL_TYPE(GetInfo_XYSlider, 16, "XY Slider", "XYSL", 0, nullptr, CreateXYSliderControl)
TV_CONTROL_TYPE(GetInfo_MidiFilter, 17, "MIDI Filter", "MFLT", 4, nullptr, CreateMidiFilterControl)
TV_CONTROL_TYPE(GetInfo_Timer, 18, "Timer", "TIMR", 4, nullptr, CreateTimerControl)
TV_CONTROL_TYPE(GetInfo_MultiBitmap, 19, "Multi Bitmap", "MBMP", 4, nullptr, CreateMultiBitmapControl)
TV_CONTROL_TYPE(GetInfo_NoteCounter, 20, "Note Counter", "NCNT", 4, nullptr, CreateNoteCounterControl)
TV_CONTROL_TYPE(GetInfo_SysXFilter, 21, "SysX Filter", "SYSX", 4, nullptr, CreateSysXFilterControl)
TV_CONTROL_TYPE(GetInfo_KbdDisplay, 22, "Keyboard Display", "KBDD", 4, nullptr, CreateKbdDisplayControl)
TV_CONTROL_TYPE(GetInfo_SliderBitmap, 23, "Slider (Bitmap)", "SLDB", 4, nullptr, CreateSliderBitmapControl)
TV_CONTROL_TYPE(GetInfo_Custom, 26, "Custom", "CSTM", 4, nullptr, CreateCustomControl)
TV_CONTROL_TYPE(GetInfo_MultiToggle, 27, "Multi Toggle", "MTOG", 4, nullptr, CreateMultiToggleControl)
TV_CONTROL_TYPE(GetInfo_Block, 28, "Block Edit Popup", "BLCK", 4, DeleteBlockKLFileBitmaps, CreateBlockControl)
TV_CONTROL_TYPE(GetInfo_Help, 29, "Help Button", "HELP", 4, DeleteHelpBitmaps, CreateHelpControl)
TV_CONTROL_TYPE(GetInfo_Grid, 30, "Grid", "GRID", 4, nullptr, CreateGridControl)

const GetInfoFn EntryFns[kControlTypeCount] = {
    GetInfo_Numeric,    GetInfo_Toggle,      GetInfo_CharStr,      GetInfo_Level,
    GetInfo_SliderGraphic, GetInfo_String,   GetInfo_Graph,        GetInfo_Knob,
    GetInfo_Text,       GetInfo_Bitmap,      GetInfo_Slider,       GetInfo_Tab,
    GetInfo_Button,     GetInfo_Keyboard,    GetInfo_Array,        GetInfo_Range,
    GetInfo_XYSlider,   GetInfo_MidiFilter,  GetInfo_Timer,        GetInfo_MultiBitmap,
    GetInfo_NoteCounter, GetInfo_SysXFilter, GetInfo_KbdDisplay,   GetInfo_SliderBitmap,
    GetInfo_Custom,     GetInfo_MultiToggle, GetInfo_Block,        GetInfo_Help,
    GetInfo_Grid,
};

void FillAppControls()
{
    // Concurrent first callers wait here until the filling is done, and later calls skip it, so no
    // type is entered twice by repeated calls.
    std::call_once(g_filled, [] {
        // An entry of EntryFns left without an initialiser would be null, hence the test before
        // the call. A skipped entry would move the later types one position down.
        for (GetInfoFn fn : EntryFns) {
            if (ControlInfo* info = fn ? fn() : nullptr)
                g_appControls.push_back(info);
        }
    });
}

const std::vector<ControlInfo*>& AppControls()
{
    // Filling before returning the reference lets the lookups below work without any start-up
    // call.
    FillAppControls();
    return g_appControls;
}

ControlInfo* FindControlInfo(const unsigned char* tag)
{
    if (!tag)
        return nullptr;
    for (ControlInfo* info : AppControls()) {
        // Four raw bytes are compared because neither side is terminated; case and the padding
        // space count.
        if (std::memcmp(info->m_tag, tag, 4) == 0)
            return info;
    }
    return nullptr;
}

ControlInfo* FindRecordControlInfo(const unsigned char* tag)
{
    if (ControlInfo* info = FindControlInfo(tag))
        return info;
    // The transparent bitmap's record is not in EntryFns, so the registry search cannot find it.
    // It is tested apart, which keeps it out of AppControls and of the lookups by id and position.
    ControlInfo* beside = GetInfo_TransparentBitmap();
    // A null tag also arrives here, since FindControlInfo answers it with null, so it is tested
    // again before the compare.
    return tag && std::memcmp(beside->m_tag, tag, 4) == 0 ? beside : nullptr;
}

ControlInfo* FindControlInfoById(int typeId)
{
    // The id cannot serve as an index because ids and positions differ, so the records are
    // searched in turn.
    for (ControlInfo* info : AppControls()) {
        if (info->m_typeId == typeId)
            return info;
    }
    return nullptr;
}

ControlInfo* GetControlInfoAt(unsigned index)
{
    const auto& all = AppControls();
    // The unsigned index makes one comparison enough: a negative number passed in becomes a huge
    // one and gives null.
    return index < all.size() ? all[index] : nullptr;
}

const char* GetControlTypeName(int typeId)
{
    const ControlInfo* info = FindControlInfoById(typeId);
    return info ? info->m_name : "Unknown";
}

// Goes through the body in steps of eight bytes and compares each declared version with the record
// found by FindRecordControlInfo, so "TBMP" is checked too. The result keeps the order of the
// body, and a tag declared twice is listed twice.
std::vector<DWORD> NewerControlTypes(const unsigned char* body, unsigned length)
{
    std::vector<DWORD> newer;
    // A null body gives an empty list. An incomplete pair at the end is left out: with length 20
    // the pairs at 0 and 8 are read and the last four bytes ignored.
    for (unsigned at = 0; body && at + 8 <= length; at += 8) {
        const ControlInfo* info = FindRecordControlInfo(body + at);
        if (!info)
            continue;
        // The word is put together byte by byte, so neither the alignment of the body nor the byte
        // order of the machine matters.
        const DWORD word = DWORD(body[at + 4]) << 24 | DWORD(body[at + 5]) << 16 |
                           DWORD(body[at + 6]) << 8 | body[at + 7];
        const unsigned version = word & 0xFFFF;
        const unsigned minor = word >> 16;
        // The minor version decides only when the versions are equal. Against a record with
        // version 4 and minor 0, the bytes 00 01 00 04 (version 4, minor 1) count as newer, while
        // 00 01 00 03 do not.
        if (version > info->m_version || (version == info->m_version && minor > info->m_minor))
            newer.push_back(ControlTag(body + at));
    }
    return newer;
}
