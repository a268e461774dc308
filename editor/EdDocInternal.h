// Helpers shared by the files of the editor document's messages.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "macro/HostOps.h"

namespace eddoc {

constexpr int kRecordMessage = 0x8000;
constexpr int kTypeNumeric = 0;
constexpr int kTypeToggle = 1;
constexpr int kTypeStringList = 4;
constexpr int kTypeString = 5;
constexpr int kTypeGraph = 6;
constexpr int kTypeText = 8;
constexpr int kTypeTab = 11;
constexpr int kTypeCustom = 26;
constexpr int kTypeGrid = 30;
constexpr const char* kCaption = "Editor Window";
// Layers 0 to 2999 have lists of their own: only they can be moved or randomised whole.
constexpr int kListedLayers = 3000;

inline intptr_t Arg(const Message* record, int n)
{
    return reinterpret_cast<intptr_t>(record->m_args[n]);
}

inline void SetArg(Message* record, int n, intptr_t value)
{
    record->m_args[n] = reinterpret_cast<void*>(value);
}

inline int Low16(uint64_t value) { return static_cast<int>(value & 0xFFFF); }
inline int High16(uint64_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }

// The binding of a control: its first parameter block.
inline VTCommon* Binding(VTControl* control) { return control ? control->GetCommon(0) : nullptr; }

// The control as the class of its type, or null: the type is checked first, as controls of
// other types may share a base with T.
template <class T>
T* ControlAs(VTControl* control, int type)
{
    return control && control->m_type == type ? dynamic_cast<T*>(control) : nullptr;
}

// The control as a String List (type 4), or null.
inline VTCharStrControl* CharStrOf(VTControl* control)
{
    return ControlAs<VTCharStrControl>(control, 4);
}

// A name joined to a folder: a relative path, which may begin with the separator the join would
// otherwise add.
inline bool JoinableName(const char* name)
{
    return MacroPathAllowed(name && name[0] == '\\' ? name + 1 : name);
}

// The ids of keys <prefix>0, <prefix>1, ... up to "Number" of a section of the instrument INI.
std::vector<int> IdList(const char* ini, const char* section, const char* prefix);

}  // namespace eddoc
