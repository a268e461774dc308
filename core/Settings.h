// The settings block: every user preference in one process-wide record of 25,200 bytes, filled
// from built-in defaults, "Preferences.ini" and the saved settings file. Its Main… accessors are
// operations of VTBasics, defined in Settings.cpp.
#pragma once

#include <string>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

constexpr unsigned kConfigSize = 25200;

// Saved raw, so the offsets below are a file format. Multi-byte numbers are little-endian;
// texts are zero-terminated within their width.
struct Config {
    BYTE m_bytes[kConfigSize];
};
static_assert(sizeof(Config) == kConfigSize);

// Offsets of the fields that the code names.
namespace cfg {
constexpr unsigned FilePath = 0;          // 256 text
constexpr unsigned SetupFolder = 256;     // 256 text
constexpr unsigned SetupFile = 512;       // 256 text
constexpr unsigned SetupMatch = 768;      // 6 text
constexpr unsigned ColourMap = 775;       // 48
constexpr unsigned DBaseMatch = 823;      // 6 text
constexpr unsigned DFileMatch = 829;      // 6 text
constexpr unsigned SynCompileSize = 836;  // u16
constexpr unsigned PatchBayTimeOut = 838;  // u16
constexpr unsigned PatchBayChannel = 840;
constexpr unsigned TonesCount = 841;      // number of tones - 1
constexpr unsigned TonesSpeed = 842;
constexpr unsigned TonesNotes = 843;      // 16
constexpr unsigned TonesVelocities = 859;  // 16
constexpr unsigned MouseDirection = 875;
constexpr unsigned MouseSens = 876;       // signed
constexpr unsigned OldInstrPath = 880;    // 256 text
constexpr unsigned MidiChannel = 1143;
constexpr unsigned AuditionOff = 1144;
constexpr unsigned Backup = 1145;
constexpr unsigned EchoMode = 1146;
constexpr unsigned PlayAfterEdit = 1147;
constexpr unsigned Verify = 1148;
constexpr unsigned Started = 1152;
constexpr unsigned RightMouseButton = 1153;
constexpr unsigned PortIn = 1154;
constexpr unsigned PortOut = 1155;
constexpr unsigned Random = 1156;
constexpr unsigned Memory = 1157;
constexpr unsigned FileRequester = 1159;
constexpr unsigned DfltPBayPort = 1160;
constexpr unsigned DBasePath = 1166;      // 256 text
constexpr unsigned LibPath = 1422;        // 256 text
constexpr unsigned LibMatch = 1678;       // 72 text
constexpr unsigned WorkPath = 1754;       // 256 text
constexpr unsigned WorkMatch = 2010;      // 6 text
constexpr unsigned WinLeft = 2016;        // 10 x s16
constexpr unsigned WinTop = 2036;
constexpr unsigned WinWidth = 2056;
constexpr unsigned WinHeight = 2076;
constexpr unsigned SeqPaths = 2096;       // 10 x 256 text
constexpr unsigned SeqFiles = 4656;       // 10 x 256 text
constexpr unsigned SeqPort = 7217;        // 18
constexpr unsigned PBayRevert = 7235;
constexpr unsigned PBayRevertNum = 7236;  // u16
constexpr unsigned AutoGroup = 7238;
constexpr unsigned GrpSplit = 7240;       // s16
constexpr unsigned DBaseSplit = 7242;     // s16
constexpr unsigned BankSplit = 7244;      // s16
constexpr unsigned LibSplit = 7246;       // s16
constexpr unsigned UpdatePatch = 7248;
constexpr unsigned ColourTable = 7252;    // 16 x 4
constexpr unsigned Refresh = 7316;
constexpr unsigned ToolbarCorner = 7317;
constexpr unsigned LogFont = 7320;        // 72
constexpr unsigned Background = 7392;
constexpr unsigned BackgroundFile = 7393;  // 256 text
constexpr unsigned AutoSave = 7649;
constexpr unsigned AutoSaveMinutes = 7650;
constexpr unsigned BankAudition = 7652;
constexpr unsigned BankDnDMode = 7653;
constexpr unsigned BankDnDExtMode = 7654;
constexpr unsigned LibAddMode = 7655;
constexpr unsigned LibAddSortMode = 7656;
constexpr unsigned BankRespondToPatchChange = 7657;
constexpr unsigned NoRegExtensions = 7658;
constexpr unsigned BankViewMode = 7659;
constexpr unsigned LibViewMode = 7660;
constexpr unsigned DBaseViewMode = 7661;
constexpr unsigned GroupViewMode = 7662;
constexpr unsigned Delay = 7664;          // u16
constexpr unsigned DelayMidi = 7666;      // u16
constexpr unsigned MidiSlow = 7668;       // u16
constexpr unsigned LibAudition = 7670;
constexpr unsigned DefaultFont = 7671;    // 127 text
constexpr unsigned DrvOldDisplayStyle = 7798;
constexpr unsigned SeqChannel = 7799;     // 16
constexpr unsigned NumericPopup = 7815;
constexpr unsigned DisplayParameterHelp = 7816;
constexpr unsigned ActivateOnMouseOver = 7817;
constexpr unsigned MouseEdit = 7818;
constexpr unsigned KnobEdit = 7819;
constexpr unsigned AutoPopup = 7820;
constexpr unsigned MasterController = 7821;
constexpr unsigned AutoSaveLoadDesktop = 7822;
constexpr unsigned GridDefault = 7823;
constexpr unsigned GridW = 7824;
constexpr unsigned GridH = 7825;
constexpr unsigned ShowParentChild = 7826;
constexpr unsigned ShowSelectedControl = 7827;
constexpr unsigned EditPatchUsingPatchNumber = 7828;
constexpr unsigned SonarNameServer = 7829;
constexpr unsigned SonarFilesCount = 7830;
constexpr unsigned SonarFiles = 7831;     // 10 x 256 text
constexpr unsigned CubaseNameServer = 10391;
constexpr unsigned CubaseFilesCount = 10392;
constexpr unsigned CubaseFiles = 10393;   // 10 x 256 text
constexpr unsigned XMLNameServer = 12953;
constexpr unsigned XMLFilesCount = 12954;
constexpr unsigned XMLFiles = 12955;      // 20 x 256 text
constexpr unsigned AutoConfigInstruments = 18075;
constexpr unsigned StoreBitmaps = 18077;
constexpr unsigned AltFtpSite = 18078;    // 256 text
constexpr unsigned AltFtpDirectory = 18334;  // 256 text
constexpr unsigned LibNumMix = 18590;     // s16
constexpr unsigned LibNumBlend = 18592;   // s16
constexpr unsigned LibNumMorph = 18594;   // s16
constexpr unsigned LibCol = 18596;        // 8 x 32 text
constexpr unsigned BankSaveCurrentPatchEdits = 18852;
constexpr unsigned AutoAddRomBanks = 18853;
constexpr unsigned BankSplitInGroup = 18854;
constexpr unsigned ApplicationControlBar = 18855;
constexpr unsigned PchPopupSelect = 18856;
constexpr unsigned MidiMonitorOpen = 18857;
constexpr unsigned DBaseOpen = 18858;
constexpr unsigned BankAuditionPlayTones = 18859;
constexpr unsigned BankAuditionVerify = 18860;
constexpr unsigned VSTPathsCount = 18861;
constexpr unsigned VSTPaths = 18862;      // 10 x 256 text
constexpr unsigned StoreIn = 21422;
constexpr unsigned PluginRegister = 21423;    // 8
constexpr unsigned PluginUnRegister = 21431;  // 8
constexpr unsigned AltFtpUsername = 21439;    // 256 text
constexpr unsigned AltFtpPassword = 21695;    // 256 text, never written to the file
constexpr unsigned AutoDefinePatchesAndBanks = 21951;
constexpr unsigned NoMouseLimit = 21952;
constexpr unsigned IncludeRealTimeEvents = 21953;
constexpr unsigned DrvDisplayMode = 21954;
constexpr unsigned AutoLoadTempElements = 21955;
constexpr unsigned FileListOpen = 21956;
constexpr unsigned LastSetFile = 21957;   // 256 text
constexpr unsigned LastSetPath = 22213;   // 256 text
constexpr unsigned AutoSenseOnProgramExecution = 22469;
constexpr unsigned VST3PathsCount = 22470;
constexpr unsigned VST3Paths = 22471;     // 10 x 256 text
constexpr unsigned UseSynchronizedEditing = 25031;
constexpr unsigned MidiXPort = 25032;
constexpr unsigned AutoHide = 25033;
constexpr unsigned ShowTransmitWindow = 25035;
constexpr unsigned BankProgressOnly = 25036;
constexpr unsigned PatchBayMode = 25037;
constexpr unsigned CreateProToolsMidnamFiles = 25038;
constexpr unsigned LeftHandTouch = 25039;
constexpr unsigned TouchScreenEditing = 25040;
constexpr unsigned OscLimits = 25041;
constexpr unsigned ReceiveManualBulkDumps = 25042;
constexpr unsigned HideUAC = 25043;
constexpr unsigned LockToMouse = 25044;
constexpr unsigned CreateVstxml = 25045;
constexpr unsigned BlockMemoryWarning = 25046;
constexpr unsigned InvertScrollWheelInput = 25048;
constexpr unsigned RouteToEditor = 25049;
constexpr unsigned RouteToEditorMidiPort = 25050;
constexpr unsigned AutoClosePluginDlg = 25051;
constexpr unsigned CubaseVersion = 25052;
constexpr unsigned MidiThruLocalOff = 25053;
constexpr unsigned ModalPatchNameFiles = 25054;
constexpr unsigned DBaseAudition = 25055;
constexpr unsigned ZoneAudition = 25056;
constexpr unsigned UseMidiTime = 25057;
constexpr unsigned TransferRate = 25058;  // u16
constexpr unsigned FollowAutomation = 25060;
constexpr unsigned IOSFilename = 25061;   // 128 text
constexpr unsigned IOSItemIndex = 25189;  // signed
constexpr unsigned IOSEditMode = 25190;
constexpr unsigned IOSKeyboard = 25191;
constexpr unsigned IOSIconBar = 25192;
constexpr unsigned IOSEditorPinchScaling = 25193;
constexpr unsigned Ferrule = 25194;       // from Preferences.ini
}  // namespace cfg

// The block (one address for the whole process). GetDfltConfig is the same block.
Config* GetConfig();
Config* GetDfltConfig();

// The preferences folder, "/", the settings base name and ".cfg" (256 bytes), or "" while the
// preferences folder is unknown; the load and save calls turn it into the "_v2.cfg" name.
void BuildConfigFilename(char* out);
// Defaults, Preferences.ini (ini), the VST folders, the MIDI delay, then the settings file read
// raw over the block, and the output pacing handed to the MIDI transport.
void MainLoadConfig(const char* file, const char* ini, bool flag);
// Copies the built-in defaults into block and applies the start-up values and the keys of ini.
void InitConfig(Config* block, const char* ini);
// Reads at most length bytes of the file (named by CreateNewName) over block; the bytes read,
// 0 for an empty name. The password field of the block keeps its value.
int MainLoadCfg(const char* file, char* block, unsigned short length);
// Writes length bytes of block to the file (named by CreateNewName) through a new file in the
// same folder that then replaces the old one, with zeros in place of the password. 1, or 0 when
// it could not be written (the old file is then untouched).
int MainSaveCfg(const char* file, char* block, unsigned short length);
// Unless name ends in "_v2.cfg", inserts "_v2" before its last four characters.
void CreateNewName(CString& name);

// Hands the output pacing fields to the MIDI transport.
void BasicsSetPreferencesParms();
// In the application only: the echo fields of the block and the three arguments (sign-extended;
// -1 keeps the transport's value) go to the MIDI transport's echo setting.
void MainUpdateEchoMode(char port, char channel, char portIn);

// Get-or-set of bytes 7392 and 18077: negative reads.
int MainBackground(int v);
int MainStoreBitmaps(int v);
// The user's VST (or VST3) plug-in folder, "~/.vst" or "~/.vst3"; empty without a home folder.
std::string DefaultVstFolder(bool vst3);
// Process-wide flag read by the studio: delete the studio file on exit. Negative reads.
int deleteKL9onExit(int v);
// The pause between sent messages, from the key "MIDIDelay" of Preferences.ini.
extern int MIDIDelay;
