// Macro byte code: opcode numbers, operand encodings, instruction sizes and the names of the
// group members; shared by the compiler, the uncompiler and the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "hostshim/Types.h"

namespace macro {

// ---- Opcodes ------------------------------------------------------------------------------
// A program is a run of instructions, each an opcode byte and its operands, ended by OP_END.
// 13 and 59 to 254 are invalid.
enum Opcode : BYTE {
    OP_T = 0,
    OP_R = 1,
    OP_C = 2,
    OP_B = 3,
    OP_L = 4,
    OP_N = 5,
    OP_D = 6,
    OP_BLOCK_END = 7,  // "]"
    OP_S = 8,
    OP_A = 9,
    OP_K = 10,
    OP_FA = 11,
    OP_F = 12,
    OP_M = 14,
    OP_DM = 15,
    OP_TR = 16,
    OP_RB = 17,
    OP_GROUP18 = 18,  // buffer and editor operations
    OP_FR = 19,
    OP_RET = 20,
    OP_DR = 21,
    OP_DS = 22,
    OP_IF = 23,
    OP_IFN = 24,
    OP_IFE = 25,
    OP_FS = 26,
    OP_IFL = 27,
    OP_IFG = 28,
    OP_FG = 29,
    OP_RA = 30,
    OP_ND = 31,
    OP_NI = 32,
    OP_IFQ = 33,
    OP_MACRO = 34,
    OP_FT = 35,
    OP_BREAK = 36,
    OP_KURZ = 37,
    OP_IFX = 38,
    OP_RCOMM = 39,
    OP_GROUP40 = 40,  // mathematics and a few editor requests
    OP_TRINEFF = 41,
    OP_IFLQ = 42,
    OP_IFGQ = 43,
    OP_GETPARM = 44,
    OP_TIMEOUT = 45,
    OP_IFNQ = 46,
    OP_GROUP47 = 47,  // control and bank-window operations, two L
    OP_GROUP48 = 48,  // "VS", "VL"
    OP_NS = 49,
    OP_GROUP50 = 50,  // "VR", "VW"
    OP_GROUP51 = 51,  // three L
    OP_GROUP52 = 52,  // one L
    OP_GROUP53 = 53,  // no operands
    OP_GROUP54 = 54,  // four L
    OP_GROUP55 = 55,  // two L
    OP_GROUP56 = 56,  // five L
    OP_GROUP57 = 57,  // seven L
    OP_GROUP58 = 58,  // "UNUSED", six L
    OP_END = 255,
};
constexpr int kLastOpcode = OP_GROUP58;  // highest valid opcode below OP_END

// Operator byte of OP_M, indexing kMathOperators.
enum MathOperator : BYTE {
    MATH_ADD = 0,    // "+"
    MATH_SUB = 1,    // "-"
    MATH_MOD = 2,    // "%"
    MATH_DIV = 3,    // "/"
    MATH_SHR = 4,    // ">"
    MATH_SHL = 5,    // "<"
    MATH_MUL = 6,    // "*"
    MATH_SET = 7,    // "="
    MATH_COPY = 8,   // "@": the operand is a variable operand, not a long one
    MATH_OR = 9,     // "|"
    MATH_AND = 10,   // "&"
};
inline constexpr char kMathOperators[] = "+-%/><*=@|&";
constexpr int kMathOperatorCount = 11;
static_assert(sizeof kMathOperators == kMathOperatorCount + 1);

// ---- Operands -----------------------------------------------------------------------------
// Variable indices: 0-3 the registers W X Y Z, n+4 the caller's V-variable n.
constexpr int kRegisterCount = 4;
constexpr int kRegW = 0;
constexpr int kRegX = 1;
constexpr int kRegY = 2;
constexpr int kRegZ = 3;
constexpr int kVarMidiChannel = 44;  // V44 is the MIDI channel of channel messages
constexpr int kVarBlockSize = 4096;  // V0 to V4095
constexpr int kLocalCount = 256;     // register indices 4 to 259 of a long operand
constexpr int kMaxVarIndex = 32767;  // what a two-byte variable operand reaches

// Long operands: four bytes, big-endian.
inline uint32_t ReadLong(const BYTE* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void WriteLong(uint32_t value, BYTE* p)
{
    p[0] = BYTE(value >> 24);
    p[1] = BYTE(value >> 16);
    p[2] = BYTE(value >> 8);
    p[3] = BYTE(value);
}
// Bit 31: a register (or local) reference; else bit 30: a V-variable reference; else a literal.
// The index of a reference is the low 16 bits.
constexpr bool IsRegisterLong(uint32_t value) { return (value & 0x80000000u) != 0; }
constexpr bool IsVariableLong(uint32_t value) { return (value & 0xC0000000u) == 0x40000000u; }
constexpr bool IsLiteralLong(uint32_t value) { return (value & 0xC0000000u) == 0; }
constexpr int LongIndex(uint32_t value) { return int(value & 0xFFFF); }
// The forms the compiler writes.
constexpr uint32_t RegisterLong(int reg) { return 0x80000000u | uint32_t(reg & 0xFFFF); }
constexpr uint32_t VariableLong(uint32_t n) { return 0x40000000u | n; }
constexpr uint32_t kMaxLiteral = 0x3FFFFFFF;
// The largest V number the uncompiler shows back (it writes the low 28 bits).
constexpr uint32_t kMaxVNumber = 0x0FFFFFFF;

// A variable operand at p, at most `available` bytes: stores the index (0 to 32767) and returns
// the operand's length, 1 or 2; 0 when it is cut short.
int ReadVar(const BYTE* p, size_t available, int* index);
// Writes the index (0 to 32767) as the compiler does: one byte below 128, else two. Returns
// the length.
int WriteVar(int index, BYTE* out);

// The number of inline bytes that follow the count operand of OP_S and OP_FA: the count when it
// is a literal, else 0 (the compiler reads no bytes after a register or V count).
constexpr uint32_t InlineCount(uint32_t countOperand)
{
    return IsLiteralLong(countOperand) ? countOperand : 0;
}

// ---- Layouts and sizes --------------------------------------------------------------------
// An operand layout lists one letter per operand in order: 'L' long (4 bytes), 'V' variable
// (1 or 2), 'B' byte, 'I' inline bytes counted by the instruction's first long operand, 'G' the
// sub-operation byte of a group, followed by the member's own layout (GroupMemberOperands).
// OP_M is "VBL" but reads 'V' for the last operand when the operator is MATH_COPY.
struct OpcodeInfo {
    BYTE code;
    const char* name;      // the mnemonic the uncompiler writes; nullptr for groups and invalid
    const char* operands;  // layout after the opcode; nullptr when the opcode is invalid
};

// Indexed by opcode, 0 to kLastOpcode; OP_END is separate.
inline constexpr OpcodeInfo kOpcodes[] = {
    {0, "T", "L"},        {1, "R", "L"},       {2, "C", "L"},        {3, "B", "L"},
    {4, "L", "L"},        {5, "N", ""},        {6, "D", "L"},        {7, "]", ""},
    {8, "S", "LI"},       {9, "A", ""},        {10, "K", "BBLLL"},   {11, "FA", "LLI"},
    {12, "F", "VL"},      {13, nullptr, nullptr}, {14, "M", "VBL"},  {15, "DM", "L"},
    {16, "TR", "L"},      {17, "RB", "L"},     {18, nullptr, "G"},   {19, "FR", "VL"},
    {20, "RET", "V"},     {21, "DR", "LL"},    {22, "DS", "L"},      {23, "IF", "V"},
    {24, "IFN", "V"},     {25, "IFE", ""},     {26, "FS", "VL"},     {27, "IFL", "V"},
    {28, "IFG", "V"},     {29, "FG", "VL"},    {30, "RA", "LL"},     {31, "ND", ""},
    {32, "NI", ""},       {33, "IFQ", "VL"},   {34, "MACRO", "L"},   {35, "FT", "VL"},
    {36, "BREAK", ""},    {37, "KURZ", ""},    {38, "IFX", ""},      {39, "RCOMM", ""},
    {40, nullptr, "G"},   {41, "TrinEff", ""}, {42, "IFLQ", "V"},    {43, "IFGQ", "V"},
    {44, "getParm", "LL"}, {45, "TIMEOUT", "L"}, {46, "IFNQ", "VL"}, {47, nullptr, "G"},
    {48, nullptr, "G"},   {49, "NS", ""},      {50, nullptr, "G"},   {51, nullptr, "G"},
    {52, nullptr, "G"},   {53, nullptr, "G"},  {54, nullptr, "G"},   {55, nullptr, "G"},
    {56, nullptr, "G"},   {57, nullptr, "G"},  {58, nullptr, "G"},
};
static_assert(std::size(kOpcodes) == kLastOpcode + 1);
constexpr bool OpcodesAtTheirIndex()
{
    for (size_t i = 0; i < std::size(kOpcodes); ++i)
        if (kOpcodes[i].code != i)
            return false;
    return true;
}
static_assert(OpcodesAtTheirIndex());

// The entry of a valid opcode (OP_END included), or nullptr.
const OpcodeInfo* FindOpcode(BYTE code);
// A sub-operation byte follows the opcode.
constexpr bool IsGroup(BYTE code)
{
    return code == OP_GROUP18 || code == OP_GROUP40 ||
           (code >= OP_GROUP47 && code <= OP_GROUP58 && code != OP_NS);
}
// The layout after the sub-operation byte of a group member, named or not: "" when it has no
// operands. nullptr when `group` is not a group opcode.
const char* GroupMemberOperands(BYTE group, BYTE sub);

// The size in bytes of the instruction at code[0], opcode included, looking at no more than
// `available` bytes: 1 for OP_END; 0 for an invalid opcode or an instruction that does not fit
// in `available`. Stepping over an instruction inside a false conditional uses this size.
size_t InstructionSize(const BYTE* code, size_t available);

// ---- Group members ------------------------------------------------------------------------
struct SubOpName {
    BYTE number;
    const char* name;  // as the uncompiler writes it
};

// clang-format off
inline constexpr SubOpName kGroup18Names[] = {
    {0, "GA"}, {1, "GF"}, {2, "GN"}, {3, "GO"}, {4, "GC"}, {5, "GR"}, {6, "GP"}, {7, "GM"},
    {8, "GW"}, {9, "GT"}, {10, "GL"}, {11, "GU"}, {12, "GH"}, {13, "GS"}, {14, "GJ"}, {15, "GSB"},
    {16, "GHB"}, {17, "GTR"}, {18, "LS"}, {19, "LH"}, {20, "LIMIT"}, {21, "GL2"}, {22, "GD"},
    {23, "CCY"}, {24, "CCN"}, {25, "LCCY"}, {26, "LCCN"}, {27, "MLS"}, {28, "MLH"},
    {29, "BANKEDIT"}, {30, "BANKV40"}, {31, "MIDIFocus"}, {32, "GETVAL"}, {33, "BankSel"},
};
inline constexpr SubOpName kGroup40Names[] = {
    {0, "ABS"}, {1, "MIN"}, {2, "MAX"}, {3, "SIN"}, {4, "COS"}, {5, "TAN"}, {6, "ASIN"},
    {7, "ACOS"}, {8, "ATAN"}, {9, "ATAN2"}, {10, "SINH"}, {11, "COSH"}, {12, "TANH"}, {13, "INT"},
    {14, "FLOAT"}, {15, "POW"}, {16, "SQRT"}, {17, "FACT"}, {18, "EXP"}, {19, "LOG10"},
    {20, "LOG"}, {21, "RANDOM"}, {22, "EXP10"}, {23, "BITINV"}, {24, "SETDIRTY"},
    {25, "VTSETCOMMCH"}, {26, "GetPanelVersion"},
};
// Sub-operation 4 has no name: the uncompiler writes it "GETVAL".
inline constexpr SubOpName kGroup47Names[] = {
    {0, "SETMIN"}, {1, "SETMAX"}, {2, "SETNUMSTRINGS"}, {3, "SETVAL"}, {5, "SETNAME"},
    {6, "SETPOP"}, {7, "SETNUMOFSTR"}, {8, "SETPOPSTYLE"}, {9, "SETMAP"}, {10, "SETMAPSIZE"},
    {11, "DELMAPVAL"}, {12, "GETMAPVAL"}, {13, "COPYMAP"}, {14, "COPYSTRINGLIST"},
    {15, "MESSAGEBOX"}, {16, "VTBANKCMD"}, {17, "VTEDITCMD"}, {18, "FRE"}, {19, "VTBANKGETSEL"},
    {20, "VTBANKSETSEL"}, {21, "VTBANKUNSEL"}, {22, "VTBANKAUDITION"}, {23, "VTBANKTAB"},
};
inline constexpr SubOpName kGroup48Names[] = {{0, "VS"}, {1, "VL"}};
inline constexpr SubOpName kGroup50Names[] = {{0, "VR"}, {1, "VW"}};
inline constexpr SubOpName kGroup51Names[] = {
    {0, "FRX"}, {1, "FSX"}, {2, "TABLE"}, {3, "SETMAPVAL"}, {4, "GrpMOVE"}, {5, "GrpSIZE"},
    {6, "FWE"}, {7, "KEYASSIGN"}, {9, "MOVETO"}, {10, "SIZETO"}, {11, "SetSelect"},
    {12, "TestStart"}, {13, "MaskStor"}, {14, "setParm"}, {15, "BundleFileOpen"},
    {16, "BundleFileSave"}, {17, "ExecuteEx"}, {18, "ParentChildStringAssign"},
    {19, "SetParentChildString"}, {20, "SetText"}, {21, "SetNotDefined"}, {22, "SetValEx"},
    {23, "SetMinEx"}, {24, "SetMaxEx"}, {25, "SetCustomOffsetEx"}, {26, "LM"}, {27, "LMT"},
    {29, "SetValForcedEx"}, {30, "Within"}, {31, "GetControlIDWithWYZ"}, {32, "isVTVersion"},
};
inline constexpr SubOpName kGroup52Names[] = {
    {0, "VTSETPORTIN"}, {1, "VTSETPORTOUT"}, {2, "VTSETPATCH"}, {3, "VTSETMIDICH"},
    {4, "VTTRANSMITDF"}, {5, "VTRECEIVEDF"}, {6, "GETPOPSTYLE"}, {7, "GETMIN"}, {8, "GETMAX"},
    {9, "OPENEDITOR"}, {10, "GETMAPSIZE"}, {11, "CLRSTRINGLIST"}, {12, "RBR"}, {13, "GrpLAYOUT"},
    {14, "GrpSELECT"}, {15, "GrpICON"}, {16, "GrpSHOW"}, {17, "GrpHIDE"}, {18, "GrpTOFRONT"},
    {19, "GrpTOBACK"}, {20, "GrpOPEN"}, {21, "DBASESORT"}, {22, "DBASETOEDIT"}, {23, "SLEEP"},
    {24, "ISVISIBLE"}, {25, "OpenSetFromList"}, {26, "MapFromSetList"},
    {27, "BankRespondToPatchChanges"}, {28, "GetStringListSize"}, {29, "GetTableSize"},
    {30, "InvalidateCtl"}, {31, "SetDirtyMode"}, {32, "TestCtl"}, {33, "TestLayer"},
    {34, "TestMasterLayer"}, {35, "LimitInputPorts"}, {36, "DeleteControl"}, {37, "DeleteLayer"},
    {38, "SetLayerTo"}, {39, "grpENABLE"}, {40, "grpDISABLE"}, {41, "grpACTIVATE"},
    {42, "popuptextcolor"}, {43, "popupbackcolor"}, {44, "setDefaultMidiOutPort"},
    {45, "setDefaultMidiInPort"}, {46, "setDefaultMidiChannel"}, {47, "setMidiThru"},
    {48, "setMidiThruRealTime"}, {49, "deleteKL9onExit"}, {50, "SetMidiInOpenAll"},
    {51, "SetMidiOutOpenAll"}, {52, "SetMidiOutForceExit"}, {53, "SetSync"},
    {54, "GetMidiInState"}, {55, "SyxTransmit"}, {56, "SyxElementBytes"}, {57, "BufferLoad"},
    {58, "BufferSave"}, {59, "BufferSwap"}, {60, "BufferStored"}, {61, "ManageMidiErrors"},
    {62, "isInCtl"}, {63, "BufferLoadOnly"}, {64, "SetSyncMode"}, {65, "SetUpdatePatchOnActivate"},
    {66, "StringlistPopup"}, {67, "CreateLocalFileView"}, {68, "CreateRemoteFileView"},
    {69, "PatchInit"}, {81, "getBasicsVar"}, {82, "getSetVar"}, {83, "DBaseAutoDblClk"},
    {84, "DBaseStore"}, {85, "getViewState"}, {86, "getMinRaw"}, {87, "getMaxRaw"},
    {88, "getValRaw"}, {89, "getVoiceSize"}, {90, "getFileSize"}, {91, "SetDefaultBank"},
    {92, "SetDefaultBankPatch"}, {93, "GetBankNumVoices"}, {94, "PutLocalVarInW"},
    {95, "PutLocalVarInX"}, {96, "PutLocalVarInY"}, {97, "PutLocalVarInZ"}, {98, "OneShot"},
    {99, "GetSync"}, {100, "GetCtlEnable"}, {101, "GetAppVar"}, {102, "AddRecvSize"},
    {103, "BundleAdd"}, {104, "SetWaitForACK"}, {105, "CtlTransmit"}, {106, "ToggleViewState"},
    {107, "GetLocalSync"}, {108, "GetCustomOffset"}, {109, "ShowTransmitWindow"},
    {110, "CloseMidiInPortsExcept"}, {111, "CloseMidiOutPortsExcept"}, {112, "SetRetryOnTimeout"},
    {113, "GetControlType"}, {114, "SetPluginMIDIRealTime"}, {115, "SetModalLayer"},
    {116, "SetAutoSense"}, {117, "MidiPortInOpenPortsFromMap"},
    {118, "MidiPortOutOpenPortsFromMap"}, {119, "SetMidiInPortMap"}, {120, "SetMidiOutPortMap"},
    {122, "GrpIDExists"}, {123, "LoadTemplate"}, {124, "StripF7"}, {125, "GetIDForNRPN"},
    {126, "SetListAutoDblClk"}, {127, "PressCancel"}, {128, "SetRecvTimedOut"},
    {129, "GetIDForType"}, {130, "TableInit"}, {131, "TableClr"}, {132, "GetIndexFromSynthName"},
    {133, "SetChildID"}, {134, "LayerDisable"}, {135, "LayerEnable"}, {136, "CtlShowState"},
    {137, "SetMessageBoxMacro"}, {138, "RndLayer"}, {139, "RndCtl"}, {140, "RndList"},
    {141, "RndExclude"}, {142, "GetControlIDWithZ"}, {143, "GetControlIDWithW"},
    {144, "GetControlIDWithY"}, {145, "SetMaxSysExSpeed"}, {146, "GetSysExBytes"},
    {147, "SetUSBPortSpeed"}, {148, "SetMIDIDelay"}, {149, "SetVerifyReceivingSysX"},
};
inline constexpr SubOpName kGroup53Names[] = {
    {0, "GetEnvironment"}, {1, "EDITCOMPARE"}, {2, "GETDIRTY"}, {3, "CMPSTART"}, {4, "CMPEND"},
    {5, "VTSAVE"}, {6, "VTGETPORTIN"}, {7, "VTGETPORTOUT"}, {8, "VTGETPATCH"}, {9, "VTGETMIDICH"},
    {10, "VTGETCOMMCH"}, {11, "SETERRORMSG"}, {12, "CLRERRORMSG"}, {13, "INVALIDATEVISIBLE"},
    {14, "INITIALIZE"}, {15, "GETID"}, {16, "GETHOST"}, {17, "GPINC"}, {18, "GPDEC"},
    {19, "ISTEMPEDITOR"}, {20, "L6TIMPORT"}, {21, "L6TEXPORT"}, {22, "GETSETSELECT"},
    {23, "MIDIOUTACTIVE"}, {24, "TestEnd"}, {25, "TestAll"}, {26, "CancelTransmit"},
    {27, "GrpReceive"}, {28, "isVirtual"}, {29, "SetSysXAccept"}, {30, "ClrSysXAccept"},
    {32, "getApp"}, {33, "getPlatform"}, {34, "getOS"}, {35, "QuitApp"}, {36, "OpenMidiInPortDlg"},
    {37, "OpenMidiOutPortDlg"}, {38, "CloseMidiInPorts"}, {39, "CloseMidiOutPorts"},
    {40, "OpenMidiInPorts"}, {41, "OpenMidiOutPorts"}, {42, "CanSync"}, {43, "IsSync"},
    {44, "ZDAutoSense"}, {45, "SyxSize"}, {46, "SyxBytes"}, {47, "SyxFree"},
    {48, "GetFocusControlID"}, {49, "isGrpDiskLoad"}, {50, "GetUpdatePatchOnActivate"},
    {51, "getRecvMode"}, {52, "getRecvBankLoop"}, {53, "getRecvTotal"}, {54, "getRecvCurrent"},
    {55, "getRecvFirst"}, {56, "getRecvLast"}, {57, "getRecvNum"}, {58, "ZDOpenUpdateURL"},
    {59, "ZDOpenUpdateDlg"}, {60, "GetVTInitMode"}, {61, "isShift"}, {62, "isAlt"}, {63, "isCtrl"},
    {64, "QueryUserToSync"}, {65, "GetAppVarGUID"}, {66, "BundleInit"}, {67, "ClrWaitForAck"},
    {69, "FCFileSize"}, {70, "ASSERT"}, {71, "StopBankLoop"}, {72, "SynchronizeStateReport"},
    {73, "GetLButtonDown"}, {74, "GetNumOpenMidiInPorts"}, {75, "GetNumOpenMidiOutPorts"},
    {76, "GetAutoSense"}, {78, "UpdateParentChild"}, {79, "PatchEditorBankID"},
    {80, "ProgramControlW"}, {81, "GetChildID"}, {82, "PrefsAutoRcvClr"},
    {83, "GetMessageBoxResult"}, {84, "MIDISend"}, {85, "GetDebug"}, {86, "SetSysXDecline"},
    {87, "ClrSysXDecline"}, {88, "SetSysXEnd"}, {89, "ClrSysXEnd"}, {90, "SetWriteToQueue"},
    {91, "OutputQueue"}, {92, "GetActivateOnMouseOver"},
};
inline constexpr SubOpName kGroup54Names[] = {
    {0, "MAPFROMTABLE"}, {1, "SETSTRINGLISTENTRY"}, {2, "MAPFROMDBASE"}, {3, "ImportTemplate"},
    {4, "InvalidateRect"}, {5, "TestStartFromCtl"}, {6, "GrpCopy"},
};
inline constexpr SubOpName kGroup55Names[] = {
    {0, "GRPIDLIST"}, {1, "TRANSPARENCY"}, {2, "LT"}, {3, "BANKSELID"}, {4, "GrpCMD"},
    {5, "BANKSTORE"}, {6, "OPENURL"}, {7, "BankAutoDblClk"}, {8, "MESSAGEBOXEXT"},
    {9, "GetTableIndex"}, {10, "IsInTable"}, {11, "MaskRetr"}, {12, "Execute"},
    {13, "SetPopOffset"}, {14, "SetStrOffset"}, {15, "SetPopID"}, {16, "maxParm"},
    {17, "TransmitSyx"}, {18, "FileExists"}, {19, "SetDefaultFolderPath"}, {20, "SyxLoad"},
    {21, "SyxElementData"}, {22, "SetCustomOffset"}, {23, "SetMIDINoteOffset"},
    {24, "SetCtlBitmapFont"}, {25, "SetCtlStepClick"}, {26, "setBasicsVar"}, {27, "setSetVar"},
    {28, "PatchInit2"}, {29, "isDefined"}, {30, "SetMinRaw"}, {31, "SetMaxRaw"}, {32, "SetValRaw"},
    {33, "SetVoiceSize"}, {34, "SetFileSize"}, {35, "SetBankNumVoices"}, {36, "ZDGetVersionInfo"},
    {37, "SetLinkID"}, {38, "SetlocalVar"}, {39, "SetCtlEnable"}, {40, "SetAppVar"},
    {41, "ZDCOLLECTIONIDMAP"}, {42, "BundleIDMap"}, {43, "LinkTrackerEnable"},
    {44, "BankTransmitElement"}, {45, "BankReceiveElement"}, {46, "SetSyncState"},
    {47, "ShowPopupKeys"}, {48, "SetMasterModeControl"}, {49, "GetValEx"}, {50, "GetMinEx"},
    {51, "GetMaxEx"}, {52, "GetCustomOffsetEx"}, {53, "SetArraySteps"}, {54, "PostMacro"},
    {55, "SetStringListDisableTable"}, {56, "SetValForced"}, {57, "InvalidateCtlEx"},
    {58, "ExportToCSV"}, {59, "BlockMIDIFlow"}, {60, "TableAdd"}, {61, "CtlToTag"}, {62, "SetVar"},
    {63, "SetDataOnly"}, {64, "MonitorMsg"}, {65, "SetEncircleColor"}, {66, "SetValRawMIDI"},
    {67, "GetControlIDWithYZ"}, {68, "GetControlIDWithWZ"}, {69, "GetControlIDWithWY"},
    {70, "MIDIRcvRealTime"}, {71, "SetDefaultW"}, {72, "SetDefaultY"}, {73, "SetDefaultZ"},
};
inline constexpr SubOpName kGroup56Names[] = {
    {0, "MEMCPY"}, {1, "SetCtlColors"}, {2, "MacroOnCommand"}, {3, "IniBankRefStringList"},
};
inline constexpr SubOpName kGroup57Names[] = {
    {0, "MEMCPYBNK"}, {1, "MACROEX"}, {2, "MEMCPYBNK_NOINIT"},
};
inline constexpr SubOpName kGroup58Names[] = {{0, "UNUSED"}};
// clang-format on

struct GroupInfo {
    BYTE opcode;
    const char* operands;  // the layout of every member; nullptr when it depends on the member
    int lastSub;           // highest sub-operation with a meaning (named or given a layout)
    std::span<const SubOpName> names;  // ascending by number
};
inline constexpr GroupInfo kGroups[] = {
    {OP_GROUP18, nullptr, 33, kGroup18Names}, {OP_GROUP40, nullptr, 26, kGroup40Names},
    {OP_GROUP47, "LL", 23, kGroup47Names},     {OP_GROUP48, "L", 1, kGroup48Names},
    {OP_GROUP50, nullptr, 1, kGroup50Names},   {OP_GROUP51, "LLL", 32, kGroup51Names},
    {OP_GROUP52, "L", 149, kGroup52Names},     {OP_GROUP53, "", 92, kGroup53Names},
    {OP_GROUP54, "LLLL", 6, kGroup54Names},    {OP_GROUP55, "LL", 73, kGroup55Names},
    {OP_GROUP56, "LLLLL", 3, kGroup56Names},   {OP_GROUP57, "LLLLLLL", 2, kGroup57Names},
    {OP_GROUP58, "LLLLLL", 0, kGroup58Names},
};

// The table entry of a group opcode, or nullptr.
constexpr const GroupInfo* FindGroup(BYTE opcode)
{
    for (const GroupInfo& group : kGroups)
        if (group.opcode == opcode)
            return &group;
    return nullptr;
}

// The name of a group member as the uncompiler writes it, or nullptr when it has none.
constexpr const char* SubOpNameOf(BYTE group, BYTE sub)
{
    if (const GroupInfo* info = FindGroup(group))
        for (const SubOpName& entry : info->names)
            if (entry.number == sub)
                return entry.name;
    return nullptr;
}

// The sub-operation number of a named group member, resolved at compile time, so that a
// dispatch reads `case SubOp(OP_GROUP52, "OneShot"):`. A name not in the group does not compile.
consteval BYTE SubOp(BYTE group, std::string_view name)
{
    const GroupInfo* info = FindGroup(group);
    if (info == nullptr)
        throw "not a group opcode";
    for (const SubOpName& entry : info->names)
        if (name == entry.name)
            return entry.number;
    throw "no member of this name";
}

}  // namespace macro
