#include "editor/VTEditModule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "controls/ControlInfo.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

short SysCharH = 8, SysCharHSml = 5, SysCharHLrg = 16, SysCharW = 8, SysCharWMax = 9,
      GridHeight = 11;

namespace {

bool g_inited = false;
bool g_controlsRegistered = false;
char g_basePath[256] = {};

struct SharedFonts {
    CFont normal, text, thin, small, verySmall, large;
};
std::unique_ptr<SharedFonts> g_fonts;

// The record every editor window is made with.
EdExtras& EdExtrasData()
{
    static EdExtras extras;
    return extras;
}

void ComputeMetrics()
{
    tagLOGFONT font = {};
    const void* stock = GetStockObject(SYSTEM_FONT);
    if (!stock || GetObject(stock, sizeof font, &font) == 0)
        return;  // the metrics keep their values
    SysCharHLrg = static_cast<short>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    SysCharH = static_cast<short>(std::max(SysCharHLrg * 3 / 4, 8));
    SysCharHSml = static_cast<short>(2 * SysCharH / 3);
    GridHeight = static_cast<short>(SysCharH + 3);
    SysCharW = static_cast<short>(font.lfWidth + 1);
    SysCharWMax = static_cast<short>(font.lfWidth + 2);
}

void MakeFont(CFont& font, int height, int weight)
{
    font.CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

// Tears down what an open made when no window takes the editor.
void Discard(TVTEdit* window, VTEditDoc* document, DataFile* file)
{
    delete window;
    delete document;
    FreeDataFile(file);
}

// Makes the document and the editor window for file; null on failure, with the file freed
// unless a host window was given.
TVTEdit* DoPatchEdit(DataFile* file, CWnd* frame, CWnd* owner, CWnd* setQuery, CWnd* host,
                     VTEditDoc* document)
{
    if (!file && document)
        file = document->GetDataFile();
    char definition[256] = {};
    GetDefn(GetSynth(file), definition, sizeof definition);
    VTBasics* basics = GetVTBasics(host ? host : frame);
    VTEditModuleInitialize(basics);
    if (setQuery) {
        Message record = {};
        record.m_code = 34;
        record.m_args[2] = reinterpret_cast<void*>(intptr_t{-1});
        setQuery->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    }
    if (definition[0] == 0) {
        if (!host)
            FreeDataFile(file);
        return nullptr;
    }
    VTEditOnFirstOpen(basics);
    if (!document) {
        document = CreateVTEditDoc(frame, file, nullptr, nullptr, nullptr);
        if (!document) {
            FreeDataFile(file);
            return nullptr;
        }
    }
    if (host)
        document->m_ownsDataFile = 1;
    auto* window = new TVTEdit(&EdExtrasData(), document, owner);
    document->SetWnd(window);
    return window;
}

}  // namespace

void VTEditInit() {}
void VTEditCleanup() {}

void VTEditModuleInitialize(VTBasics* basics)
{
    if (g_inited)
        return;
    char folder[256] = {};
    if (basics)
        basics->MainGetProgramPath(folder, sizeof folder);
    std::snprintf(g_basePath, sizeof g_basePath, "%s/", folder);
    ComputeMetrics();
    g_fonts = std::make_unique<SharedFonts>();
    MakeFont(g_fonts->normal, SysCharH, 500);
    MakeFont(g_fonts->text, SysCharH, 600);
    MakeFont(g_fonts->thin, SysCharH, 400);
    MakeFont(g_fonts->small, SysCharHSml, 400);
    MakeFont(g_fonts->verySmall, 6, 400);
    MakeFont(g_fonts->large, SysCharHLrg, 400);
    g_inited = true;
}

void VTEditModuleCleanup()
{
    if (!g_inited)
        return;
    g_fonts.reset();
    g_inited = false;
}

void VTEditOnFirstOpen(VTBasics* basics)
{
    VTEditModuleInitialize(basics);
    if (!g_controlsRegistered) {
        FillAppControls();
        g_controlsRegistered = true;
    }
}

const char* VTEditBasePath() { return g_basePath; }
CFont* VTEditArialFont() { return g_fonts ? &g_fonts->normal : nullptr; }
CFont* VTEditArialFontThin() { return g_fonts ? &g_fonts->thin : nullptr; }

VTEditDoc* CreateVTEditDoc(CWnd* wnd, DataFile* file, VTBasics* basics, VTDoc* parent,
                           VTDoc* owner)
{
    VTBasics* services = basics ? basics->DupBasics() : nullptr;
    if (!services) {
        // Allocating registers it with the window.
        services = AllocVTBasics(wnd);
        if (!services)
            return nullptr;
    }
    VTEditOnFirstOpen(services);
    return new VTEditDoc(services, file, parent, owner);
}

CWnd* VTPatchEdit(DataFile* file, DataFile*, void*, CWnd* frame, const char*, CWnd* owner,
                  DataFile*, int, CWnd* setQuery, CWnd* host, VTDoc* document)
{
    TVTEdit* window =
        DoPatchEdit(file, frame, owner, setQuery, host, dynamic_cast<VTEditDoc*>(document));
    if (!window)
        return nullptr;
    if (host)
        return window;  // the host embeds it
    VTEditDoc* made = window->m_pDoc;
    DataFile* edited = made->GetDataFile();
    if (!frame) {
        Discard(window, made, edited);
        return nullptr;
    }
    Message record = {};
    record.m_code = kMsgNewChildFrame;
    record.m_args[2] = reinterpret_cast<void*>(intptr_t{1});
    auto* child = reinterpret_cast<CWnd*>(frame->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)));
    if (!child) {
        Discard(window, made, edited);
        return nullptr;
    }
    const RECT rect = {0, 0, 0, 0};
    if (!window->Create(nullptr, nullptr, 0, rect, child, 0)) {
        Discard(window, made, edited);
        child->DestroyWindow();
        delete child;
        return nullptr;
    }
    child->SendMessage(WM_VT_FRAMECHILD, 0, reinterpret_cast<LPARAM>(window));
    child->ShowWindow(5);
    return window;
}
