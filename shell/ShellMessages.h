// The program's private messages and message-record sub-codes that the shell's windows send
// and answer: the main frame's bus, the client, its pane hosts and the set list.
#pragma once

#include "hostshim/Types.h"

// ---- message-record sub-codes (message 0x8000, Message::m_code) --------------------------------

constexpr BYTE kRecAddDataFile = 2;     // the main frame's 33072 walk
constexpr BYTE kRecOpenBank = 30;       // m_args[2]: a bank data file to open
constexpr BYTE kRecFindBank = 31;
constexpr BYTE kRecStatusText = 32;     // m_args[0]: a text for the status bar
constexpr BYTE kRecWindowKind = 34;     // answer: the window kind
constexpr BYTE kRecExists = 36;         // m_args[0]: a window
constexpr BYTE kRecNewEditor = 41;      // answer: the window that can make a new editor
constexpr BYTE kRecFileInfo = 44;       // m_args[0], m_args[1]: 256-byte folder and name buffers
constexpr BYTE kRecOpenStudio = 60;
constexpr BYTE kRecAutoSave = 70;
constexpr BYTE kRecCreateChild = 80;
constexpr BYTE kRecLoadMenu = 81;
constexpr BYTE kRecSizeLimits = 84;     // m_args[2]: the size-limits record
constexpr BYTE kRecScreenRect = 106;    // m_args[2]: a rectangle to fill
constexpr BYTE kRecStudioForward = 136;
constexpr BYTE kRecSetsChanged = 138;
constexpr BYTE kRecSetsChangedArg = 139;
constexpr BYTE kRecFindMidiX = 148;
constexpr BYTE kRecStringList = 149;    // m_args[0]: a CStringArray, m_args[1]: a value
constexpr BYTE kRecDestinationOff = 152;  // to every window: stop taking recognised SysEx
constexpr BYTE kRecDrvParmSync = 150;
constexpr BYTE kRecPortsChanged = 153;
constexpr BYTE kRecTagRenamed = 156;    // m_args[0]: old tag, m_args[1]: new tag

// Window kinds, the answer to kRecWindowKind.
constexpr int kKindStudio = 17008;
constexpr int kKindTips = 17009;
constexpr int kKindSet = 17012;
constexpr int kKindFilePanel = 17015;

// ---- MIDI and controller data ------------------------------------------------------------------

constexpr UINT WM_VT_CNTRL = 32769;        // 32769 to 32772 reach every window as 32769
constexpr UINT WM_VT_CNTRL_LAST = 32772;

// ---- the main frame's messages -----------------------------------------------------------------

constexpr UINT WM_FRAME_TOGGLEDBASE = 32869;
constexpr UINT WM_FRAME_TOGGLEMONITOR = 32870;
constexpr UINT WM_FRAME_PREFERENCES = 32871;
constexpr UINT WM_FRAME_EDITORSCHANGED = 32880;  // the set window opened an editor
constexpr UINT WM_FRAME_OPENDOC = 33018;     // lParam a path, wParam the kind for other names
constexpr UINT WM_FRAME_DATAMENU = 33019;
constexpr UINT WM_FRAME_CLOSESPLASH = 33020;
constexpr UINT WM_FRAME_GETCLIENT = 33021;
constexpr UINT WM_FRAME_GETDBASE = 33022;
constexpr UINT WM_FRAME_TRANSMITFILE = 33023;  // lParam a path, wParam a port
constexpr UINT WM_FRAME_DBASE1 = 33024;        // 33024 to 33026 go to the collection window
constexpr UINT WM_FRAME_DBASE3 = 33026;
constexpr UINT WM_FRAME_MESSAGEBOX = 33027;    // lParam text, wParam caption
constexpr UINT WM_FRAME_ICON = 33028;
constexpr UINT WM_FRAME_SETWND80 = 33029;
constexpr UINT WM_FRAME_SETWND82 = 33030;
constexpr UINT WM_FRAME_SETLIST_OPEN = 33031;
constexpr UINT WM_FRAME_SETLIST_ADD = 33032;
constexpr UINT WM_FRAME_OPENFILELIST = 33033;
constexpr UINT WM_FRAME_SETLIST_REFRESH = 33034;
constexpr UINT WM_FRAME_TITLE = 33035;         // lParam a set name or null, wParam synchronised
constexpr UINT WM_FRAME_REOPENLASTSET = 33036;
constexpr UINT WM_FRAME_SETWND93 = 33037;
constexpr UINT WM_FRAME_SETS_CHANGED = 33040;
constexpr UINT WM_FRAME_SETS_CHANGED_ARG = 33041;
constexpr UINT WM_FRAME_NOTHING_42 = 33042;
constexpr UINT WM_FRAME_SYNCHRONIZE = 33043;
constexpr UINT WM_FRAME_OPENEDBYUSER = 33044;
constexpr UINT WM_FRAME_CLIENT79 = 33046;
constexpr UINT WM_FRAME_CLIENT80 = 33047;
constexpr UINT WM_FRAME_PANEVISIBLE = 33048;
constexpr UINT WM_FRAME_VERSIONCHECK = 33049;
constexpr UINT WM_FRAME_VERSIONFIELD = 33050;
constexpr UINT WM_FRAME_CLIENT82 = 33051;
constexpr UINT WM_FRAME_NEWAPPVAR = 33052;
constexpr UINT WM_FRAME_GETAPPVAR = 33053;
constexpr UINT WM_FRAME_SETAPPVAR = 33054;
constexpr UINT WM_FRAME_TOGGLEPANE = 33055;
constexpr UINT WM_FRAME_NOTHING_56 = 33056;
constexpr UINT WM_FRAME_GETSETWND = 33057;
constexpr UINT WM_FRAME_BUSY = 33058;
constexpr UINT WM_FRAME_GETBUSY = 33059;
constexpr UINT WM_FRAME_IMPORTFILE = 33061;
constexpr UINT WM_FRAME_HOLDOFF = 33062;
constexpr UINT WM_FRAME_STRINGLIST = 33063;    // lParam a CStringArray the frame frees
constexpr UINT WM_FRAME_GETTARGET = 33064;
constexpr UINT WM_FRAME_SETTARGET = 33065;
constexpr UINT WM_FRAME_DATAFILEFREED = 33066;
constexpr UINT WM_FRAME_HASDRIVER = 33069;
constexpr UINT WM_FRAME_INSTRUMENTCOUNT = 33070;
constexpr UINT WM_FRAME_STUDIO66 = 33071;
constexpr UINT WM_FRAME_ADDDATAFILE = 33072;
constexpr UINT WM_FRAME_PORTSCHANGED = 33073;
constexpr UINT WM_FRAME_GETSTUDIO = 33074;
constexpr UINT WM_FRAME_NEWSETDOC = 33075;     // lParam a VTDataList
constexpr UINT WM_FRAME_CLIPBOARD = 33076;
constexpr UINT WM_FRAME_STUDIO76 = 33077;
constexpr UINT WM_FRAME_NOTHING_83 = 33083;
constexpr UINT WM_FRAME_OPENSTUDIO = 33084;
constexpr UINT WM_FRAME_CLIENT84 = 33085;
constexpr UINT WM_FRAME_STUDIO83 = 33086;
constexpr UINT WM_FRAME_STUDIO86 = 33087;
constexpr UINT WM_FRAME_RECORD = 33088;        // wParam a sub-code (58: a sent data file)
constexpr UINT WM_FRAME_STUDIO87 = 33089;
constexpr UINT WM_FRAME_FREEDATAFILE = 33090;  // lParam a DataFile

// ---- the client's messages (VTClient) ----------------------------------------------------------

constexpr UINT WM_CLIENT_SHOWPANES = 32867;
constexpr UINT WM_CLIENT_DATAPATH = 32868;     // lParam a 256-byte buffer
constexpr UINT WM_CLIENT_OPENFILE = 32869;     // lParam a path
constexpr UINT WM_CLIENT_LISTCHANGED = 32870;
constexpr UINT WM_CLIENT_SET84 = 32871;
constexpr UINT WM_CLIENT_SET89 = 32872;
constexpr UINT WM_CLIENT_SET96 = 32873;
constexpr UINT WM_CLIENT_SYNCHRONIZE = 32874;
constexpr UINT WM_CLIENT_OPENEDBYUSER = 32875;
constexpr UINT WM_CLIENT_PANELFILE = 32876;    // lParam a DataFile
constexpr UINT WM_CLIENT_LOCALVIEW = 32877;
constexpr UINT WM_CLIENT_REMOTEVIEW = 32878;
constexpr UINT WM_CLIENT_DBASE71 = 32879;
constexpr UINT WM_CLIENT_DBASE72 = 32880;
constexpr UINT WM_CLIENT_PANEVISIBLE = 32881;  // wParam 0 collection, 1 monitor, 2 set list
constexpr UINT WM_CLIENT_DBASE73 = 32882;
constexpr UINT WM_CLIENT_TOGGLEPANE = 32883;
constexpr UINT WM_CLIENT_SETLIST72 = 32884;
constexpr UINT WM_CLIENT_READYCHECK = 32885;  // whether start-up has drawn everything

// ---- VTClient to its parent inside a plug-in host (the plug-in client window) -----------------
// The same numbers as two of the client's own messages above.

constexpr UINT WM_PLUGIN_VERIFYLIST = 32877;  // lParam a VTDataList**: keeps this instrument's
constexpr UINT WM_PLUGIN_SETDOC = 32879;      // answers the plug-in's set document (VTGrpDoc*)

// ---- the pane host's messages (ZDHostWindow) ---------------------------------------------------

constexpr UINT WM_HOST_FIRST_FORWARDED = 32768;
constexpr UINT WM_HOST_LAST_FORWARDED = 32777;
constexpr UINT WM_HOST_TITLE = 32867;          // lParam a text
constexpr UINT WM_HOST_SETCHILD = 32868;       // lParam the window to host
constexpr UINT WM_HOST_MAXIMISE = 32869;
constexpr UINT WM_HOST_KIND = 32870;
constexpr UINT WM_HOST_ATTACHSCROLL = 32871;
constexpr UINT WM_HOST_GETBASICS = 32872;

// ---- the set list's messages (VTSetList) -------------------------------------------------------

constexpr UINT WM_SETLIST_FRAME = 32867;       // lParam the main frame
constexpr UINT WM_SETLIST_REFRESH = 32868;
constexpr UINT WM_SETLIST_OPEN = 32869;        // wParam an index
constexpr UINT WM_SETLIST_NAMES = 32870;       // lParam a CStringArray to fill
constexpr UINT WM_SETLIST_BASICS = 32871;      // lParam the services object
constexpr UINT WM_SETLIST_SINGLECLICK = 32872;

// ---- the set window's messages (the sets subsystem answers them) -------------------------------

constexpr UINT WM_SET_TAKEFILES = 32974;       // lParam a CPtrArray of data files
constexpr UINT WM_SET_MAYCLOSE = 32977;        // 0: the set may be given up
constexpr WPARAM kSetForAnother = 1;           // WM_SET_MAYCLOSE: another set takes its place
constexpr UINT WM_SET_STATUSTEXT = 32978;      // wParam a command, lParam a CString
constexpr UINT WM_SET_CLOSEEDITORS = 33074;
constexpr UINT WM_SET_LOADLIST = 33075;        // lParam a VTDataList, or null
constexpr UINT WM_SET_80 = 33080;
constexpr UINT WM_SET_82 = 33082;
constexpr UINT WM_SET_LISTCHANGED = 33083;
constexpr UINT WM_SET_84 = 33084;
constexpr UINT WM_SET_L6T = 33085;             // lParam a ".L6T" path
constexpr UINT WM_SET_86 = 33086;
constexpr UINT WM_SET_NAME = 33087;            // wParam folder, lParam name
constexpr UINT WM_SET_89 = 33089;
constexpr UINT WM_SET_93 = 33093;
constexpr UINT WM_SET_PANESENABLED = 33094;
constexpr UINT WM_SET_96 = 33096;
constexpr UINT WM_SET_SYNCHRONISED = 33100;
constexpr UINT WM_SET_GETLIST = 33102;
constexpr UINT WM_SET_FROMFILE = 33104;
constexpr UINT WM_SET_GIVEFILE = 33108;        // lParam a DataFile

// Commands the shell sends to the set window.
constexpr UINT kCmdSetTransmit = 401;
constexpr UINT kCmdSetSave = 57603;
constexpr UINT kCmdSetSaveAs = 57604;
constexpr UINT kCmdSetExportCakewalk = 33587;
constexpr UINT kCmdSetExportCubase = 33588;
// Edit > Tag Rules...: the rules that tag patches by name and tie tags to MIDI files.
constexpr UINT kCmdTagRules = 569;

// ---- window kinds and ids ----------------------------------------------------------------------

constexpr UINT kIdStatusBar = 10;
constexpr UINT kIdClient = 1;
