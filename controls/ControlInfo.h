// The table of control types: one ControlInfo record per type, the ordered GetInfo functions
// (EntryFns) and the registry AppControls that the template loader, the editor and the designer
// search by tag, type id or position.
#pragma once

#include <vector>

#include "hostshim/Types.h"

class VTCallback;
class VTControl;

struct ControlInfo {
    HMODULE m_module;                          // the program's instance, stored by GetInfo
    int m_typeId;                              // the control's type field
    char m_name[36];                           // display name
    VTControl* (*m_factory)(VTCallback&);      // a new control of the type, or null
    char m_tag[4];                             // record tag, not terminated
    WORD m_reserved;
    WORD m_version;                            // record version this program writes and reads
    WORD m_minor;
    void (*m_cleanup)();                       // forgets the type's shared images; may be null
};

constexpr int kControlTypeCount = 29;
using GetInfoFn = ControlInfo* (*)();
// The GetInfo functions in registry order.
extern const GetInfoFn EntryFns[kControlTypeCount];

// Fills the registry from EntryFns, once per process; safe from any thread.
void FillAppControls();
// The registry (filled on first use).
const std::vector<ControlInfo*>& AppControls();
// The first type whose tag equals the four bytes; null when none.
ControlInfo* FindControlInfo(const unsigned char* tag);
// The type a template record's tag names: the table's, or a type built beside the table that
// templates may hold but the designer does not offer ("TBMP"); null when none.
ControlInfo* FindRecordControlInfo(const unsigned char* tag);
// The first type with that type id; null when none.
ControlInfo* FindControlInfoById(int typeId);
// The type at a registry position; null beyond the end.
ControlInfo* GetControlInfoAt(unsigned index);
// The name of the type with that id, or "Unknown".
const char* GetControlTypeName(int typeId);

// A four-character tag as a value, for lists of tags.
inline DWORD ControlTag(const unsigned char* tag)
{
    return DWORD(tag[0]) << 24 | DWORD(tag[1]) << 16 | DWORD(tag[2]) << 8 | tag[3];
}
// The tags of the types that a template's "CVER" body (length / 8 pairs of a tag and a
// big-endian word: high half minor version, low half version) declares newer than this
// program's; pairs of unknown tags are ignored.
std::vector<DWORD> NewerControlTypes(const unsigned char* body, unsigned length);

ControlInfo* GetInfo_Numeric();
ControlInfo* GetInfo_Toggle();
ControlInfo* GetInfo_CharStr();
ControlInfo* GetInfo_Level();
ControlInfo* GetInfo_SliderGraphic();
ControlInfo* GetInfo_String();
ControlInfo* GetInfo_Graph();
ControlInfo* GetInfo_Knob();
ControlInfo* GetInfo_Text();
ControlInfo* GetInfo_Bitmap();
ControlInfo* GetInfo_Slider();
ControlInfo* GetInfo_Tab();
ControlInfo* GetInfo_Button();
ControlInfo* GetInfo_Keyboard();
ControlInfo* GetInfo_Array();
ControlInfo* GetInfo_Range();
ControlInfo* GetInfo_XYSlider();
ControlInfo* GetInfo_MidiFilter();
ControlInfo* GetInfo_Timer();
ControlInfo* GetInfo_MultiBitmap();
ControlInfo* GetInfo_NoteCounter();
ControlInfo* GetInfo_SysXFilter();
ControlInfo* GetInfo_KbdDisplay();
ControlInfo* GetInfo_SliderBitmap();
ControlInfo* GetInfo_Custom();
ControlInfo* GetInfo_MultiToggle();
ControlInfo* GetInfo_Block();
ControlInfo* GetInfo_Help();
ControlInfo* GetInfo_Grid();
