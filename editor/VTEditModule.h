// The editor module: its process-wide state (the shared fonts and metrics, the control-type
// registry) and the entry points that open a patch in an editor.
#pragma once

#include "hostshim/Types.h"

class CFont;
class CWnd;
class VTBasics;
class VTDoc;
class VTEditDoc;
struct DataFile;

// Message record code with which an editor asks its main frame for a child frame.
constexpr BYTE kMsgNewChildFrame = 'P';
// Sent to a new child frame with the editor window in lParam.
constexpr UINT WM_VT_FRAMECHILD = 32868;

// Shared metrics of the editor controls, from the platform's 16-point stock font.
extern short SysCharH, SysCharHSml, SysCharHLrg, SysCharW, SysCharWMax, GridHeight;

// Nothing to set up or tear down per program start beyond the module itself.
void VTEditInit();
void VTEditCleanup();
// Idempotent: the program folder, the metrics and the six shared fonts.
void VTEditModuleInitialize(VTBasics* basics);
// Deletes the fonts; the next initialisation makes them again.
void VTEditModuleCleanup();
// Run before any editor document is made: the module and, once, the control-type registry.
void VTEditOnFirstOpen(VTBasics* basics);
const char* VTEditBasePath();
CFont* VTEditArialFont();
CFont* VTEditArialFontThin();

// A windowless editor document over file, with a services object of its own; null on failure.
VTEditDoc* CreateVTEditDoc(CWnd* wnd, DataFile* file, VTBasics* basics, VTDoc* parent,
                           VTDoc* owner);

// Opens an editor for file and returns its window, or null (the file is then freed, unless a
// host window was given). With a host window the editor is embedded there; otherwise the main
// frame is asked for a child frame to hold it.
CWnd* VTPatchEdit(DataFile* file, DataFile* second = nullptr, void* opaque = nullptr,
                  CWnd* frame = nullptr, const char* path = nullptr, CWnd* owner = nullptr,
                  DataFile* windowFile = nullptr, int value = 0, CWnd* setQuery = nullptr,
                  CWnd* host = nullptr, VTDoc* document = nullptr);
