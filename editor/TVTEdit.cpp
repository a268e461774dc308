// TVTEdit: binding to the document, construction, activation, closing and destruction.
#include "editor/TVTEdit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "hostshim/Files.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "editor/EdDocMessages.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "editor/VTLoadingWnd.h"
#include "hostshim/Controls.h"
#include "hostshim/Frame.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"

namespace {

// The loading window: its child id, its styles over a visible or hidden editor, and the strip
// it leaves free at the bottom of the parent.
constexpr int kLoadingId = 2;
constexpr DWORD kLoadingVisible = 3;
constexpr DWORD kLoadingHidden = 1;
constexpr int kLoadingMargin = 20;


constexpr UINT kMsgActiveDataFile = 33064;
constexpr UINT kMsgSetActiveDataFile = 33065;
constexpr UINT kMsgFileViewInstrument = 33111;
constexpr UINT kMsgShowParentChild = 33134;
constexpr int kSingleInstrumentType = 5;

int ProfileInt(const char* ini, const char* section, const char* key, int fallback)
{
    // A null or empty path gives the fallback without a profile lookup. The cast keeps the result
    // signed, because ReadInstrumentSettings passes -1 as its fallback and tests for a negative
    // value.
    return ini && ini[0] ? static_cast<int>(GetPrivateProfileInt(section, key, fallback, ini))
                         : fallback;
}

// The instrument INI, read through the user's settings over the module's file.
int InstrumentInt(const char* ini, const char* section, const char* key, int fallback)
{
    return ini && ini[0] ? InstrumentIniInt(section, key, fallback, ini) : fallback;
}

}  // namespace

// ---- Free functions ----------------------------------------------------------------------------

int CutLabelAtCaretDigit(char* label, int length)
{
    if (!label)
        return 0;
    int i = 0;
    // Stops at the terminator or at length, whichever comes first, so the label need not be
    // terminated within length. "Vol^12" with length 6 is cut at index 3 to "Vol" and gives 3,
    // while "A^B" stays whole and gives 3 as its length.
    for (; i < length && label[i]; ++i) {
        // The index test comes first so that a caret in the last position does not read past
        // length. The cast to unsigned char is needed because isdigit is undefined for negative
        // char values.
        if (label[i] == '^' && i + 1 < length &&
            std::isdigit(static_cast<unsigned char>(label[i + 1]))) {
            label[i] = '\0';
            return i;
        }
    }
    return i;
}

void MacFlipLong(DWORD*) {}
void WriteStatusToIni(const char*) {}

// ---- Construction ------------------------------------------------------------------------------

TVTEdit::TVTEdit(EdExtras* extras, VTEditDoc* doc, CWnd* owner)
    : m_pDoc(doc), m_pOwnerWnd(owner), m_pExtras(extras), m_light(true)
{
    // This constructor takes just the basics from the document and does not call BindDocument, so
    // the callback, control, template and instrument pointers stay null and the document is not
    // told about this window.
    if (m_pDoc)
        m_pBasics = m_pDoc->m_pBasics;
    MakePaintLock();
}

TVTEdit::TVTEdit(void*, VTEditDoc* doc, const char* dataPath, void* event, void*, void* sequence,
                 void* track, CWnd* parent, const char*, void*, CWnd* grpWnd,
                 DataFile* sourceFile, int sourceIndex, CWnd* fileViewWnd, CWnd* hostWnd)
    : m_pDoc(doc), m_pOwnerWnd(hostWnd ? hostWnd : parent),
      m_pExtras(doc ? doc->GetEdExtras() : nullptr)
{
    DebugBox("TVTEdit::TVTEdit Enter");
    m_pEvent = event;
    m_pSequence = sequence;
    m_pTrack = track;
    // Must come before the steps below: m_pBasics, m_pSynth and the other document pointers are
    // null until it has run, and the null tests that follow would skip their work.
    BindDocument();
    DataFile* file = m_pDoc ? m_pDoc->GetDataFile() : nullptr;
    const DFXtra* xtra = file ? GetXtra(file) : nullptr;

    if (m_pDoc)
        m_pDoc->SetWnd(this);
    if (m_pBasics)
        m_pBasics->SetEditWindow(this);
    DebugBox("TVTEdit::TVTEdit 1");

    // OwnsDocument reads this mode later: with a host window it is 1, and deleting the editor then
    // leaves the document alone.
    if (m_pDoc)
        m_pDoc->m_hostedMode = hostWnd ? 1 : 0;
    if (m_pBasics)
        m_pBasics->m_ownerWnd = m_pOwnerWnd;
    m_bkColor = GetSysColor(2);
    if (xtra && xtra->m_bankFlag && m_pBasics)
        m_pBasics->SetBlockMidi(true);

    m_pGrpWnd = grpWnd;
    m_pSourceFile = sourceFile;
    if (m_pDoc) {
        m_pDoc->m_pBankFile = sourceFile;
        m_pDoc->m_patchNumber = sourceIndex;
    }
    m_pFileViewWnd = fileViewWnd;
    if (m_pDoc && m_pDoc->inGroup() && m_pBasics)
        m_pBasics->SetGrpWindow(grpWnd);
    DebugBox("TVTEdit::TVTEdit 2");

    m_createAttr.m_x = 0;
    m_createAttr.m_y = 0;
    m_createAttr.m_width = 100;
    m_createAttr.m_height = 100;
    m_createAttr.m_style |= 0x1D0;
    // A saved geometry replaces the 100 by 100 default. An origin beyond the screen goes back to 0
    // and a size is cut to the screen: with screenW 1920, a saved left of 2500 and width of 2200
    // become 0 and 1920.
    if (parent && parent->GetSafeHwnd() && xtra && (xtra->m_winWidth || xtra->m_winHeight)) {
        const int screenW = GetSystemMetrics(22);
        const int screenH = GetSystemMetrics(23);
        m_createAttr.m_x = xtra->m_winLeft > screenW ? 0 : xtra->m_winLeft;
        m_createAttr.m_y = xtra->m_winTop > screenH ? 0 : xtra->m_winTop;
        m_createAttr.m_width = std::min<int>(xtra->m_winWidth, screenW);
        m_createAttr.m_height = std::min<int>(xtra->m_winHeight, screenH);
    }

    if (m_pExtras) {
        const char* name = file && file->m_pFile && file->m_fileLen ? file->m_pFile : "";
        if (name[0]) {
            // The precision bounds the read by the recorded length, at most 255 characters, so the
            // name needs no terminator of its own.
            std::snprintf(m_pExtras->m_name, EdPathText::kSize, "%.*s",
                          static_cast<int>(std::min<DWORD>(file->m_fileLen, 255)), name);
            // The saved rectangle is kept for later use just when both sizes are non-zero.
            if (xtra && xtra->m_winWidth && xtra->m_winHeight) {
                m_hasSavedRect = 1;
                m_savedRect[0] = xtra->m_winLeft;
                m_savedRect[1] = xtra->m_winTop;
                m_savedRect[2] = xtra->m_winWidth;
                m_savedRect[3] = xtra->m_winHeight;
            }
        } else {
            std::snprintf(m_pExtras->m_name, EdPathText::kSize, "New");
        }
        if (dataPath)
            std::snprintf(m_pExtras->m_folder, EdPathText::kSize, "%s", dataPath);
    }
    DebugBox("TVTEdit::TVTEdit 3");

    m_pLightGreyPen = new CPen(0, 1, COLORREF{0xC0C0C0});
    m_pGreyPen = new CPen(0, 1, COLORREF{0x808080});
    m_pBlackPen = new CPen(0, 1, COLORREF{0});

    const int programType = m_pBasics ? m_pBasics->MainProgramType(-1) : 0;
    m_createAttr.m_value1 = programType == kSingleInstrumentType ? 101 : 55;
    if (m_pBasics && m_pSynth) {
        char folder[256] = {};
        char defn[256] = {};
        m_pBasics->MainGetInstrPath(folder, sizeof folder);
        GetDefn(m_pSynth, defn, sizeof defn);
        const size_t length = std::strlen(defn);
        // The picture shares the definition's name, with the last three characters replaced: a
        // definition "abc.def" looks for "abc.png" in the instrument folder. The length test keeps
        // the copy from starting before the buffer.
        if (length >= 3) {
            std::memcpy(defn + length - 3, "png", 3);
            char path[520];
            std::snprintf(path, sizeof path, "%s/%s", folder, defn);
            m_pInstrumentPicture = KLFileBitmaps.LoadKLFileBitmap(path, true);
        }
    }

    if (m_pDoc && m_pBasics) {
        m_pDoc->m_pluginEnvironment =
            m_pBasics->MainEnvironment(-1) == 1 || m_pBasics->MainEnvironmentIsVst();
        m_pDoc->m_singleInstrument = programType == kSingleInstrumentType;
        m_gridEnable = m_pBasics->MainGridDefault(-1) != 0;
    }
    ReadInstrumentSettings();

    // The group window is asked about this instrument, so the answer needs the bound instrument
    // record and m_pGrpWnd, both set above.
    if (m_pDoc && m_pBasics && m_pDoc->inGroup() && m_pGrpWnd && m_pSynth &&
        m_pBasics->MainShowParentChildRelationships(-1))
        m_showParentChild =
            m_pGrpWnd->SendMessage(kMsgShowParentChild, m_pSynth->m_instrumentId, 0) != 0;
    if (m_pDoc)
        m_pDoc->AllocBuffers(true);
    if (m_pSynth)
        m_midiChannel = m_pSynth->m_auditionChannel;
    MakePaintLock();
    DebugBox("TVTEdit::TVTEdit Exit");
}

void TVTEdit::MakePaintLock()
{
    // m_pBasics must be set before this call, since without it the test fails and the lock is not
    // initialised.
    if (m_pBasics != nullptr && m_pBasics->MainEnvironment(-1) > 0)
        InitializeCriticalSection(&m_paintLock);
}

void TVTEdit::BindDocument()
{
    if (!m_pDoc)
        return;
    // These pointers lead to the document and its members and are not owned here, so they are good
    // just as long as the document lives. Without a document they stay null, which is why the
    // other methods test them.
    m_pBasics = m_pDoc->m_pBasics;
    m_pCallback = m_pDoc->Callback();
    m_pControls = &m_pDoc->m_controls;
    m_pWndo = &m_pDoc->m_wndo;
    m_pSynth = m_pDoc->Info();
    // The link goes both ways. A later window bound to the same document overwrites it, so the
    // destructor compares it with this before it undoes anything.
    m_pDoc->m_pWindow = this;
    if (m_pCallback)
        m_pCallback->SetWindow(this, this);
}

bool TVTEdit::InstrumentIni(char* out, size_t size)
{
    if (m_pDoc)
        return m_pDoc->CreateIni(out, size);
    // An empty path makes InstrumentInt return its fallbacks, so a window without a document runs
    // on the default settings.
    if (size)
        out[0] = '\0';
    return false;
}

void TVTEdit::ReadInstrumentSettings()
{
    char ini[256] = {};
    // The result is not tested: ini starts out zeroed, and an empty path simply selects the
    // fallback of each setting.
    InstrumentIni(ini, sizeof ini);
    const char* section = "Preferences";
    m_patchNameId = InstrumentInt(ini, section, "PatchNameID", 0);
    m_knobRightClickMode = InstrumentInt(ini, section, "KnobRightClickMode", 0);
    m_stringListDblClkMode = InstrumentInt(ini, section, "StringListDblClkMode", 0);
    m_createWithPluginIdOff = InstrumentInt(ini, section, "CreateWithPluginIdOff", 0);
    m_updateCustom = InstrumentInt(ini, section, "UpdateCustom", 1);
    m_manualUpdateOnly = InstrumentInt(ini, section, "ManualUpdateOnly", 0);
    m_disableMDIActivate = InstrumentInt(ini, section, "DisableMDIActivate", 0);
    m_stringListPopupLimit = InstrumentInt(ini, section, "StringListPopupLimit", 0);
    if (m_pDoc) {
        m_pDoc->m_showAutomationInMonitor =
            InstrumentInt(ini, section, "ShowAutomationInMonitor", 0) != 0;
        m_pDoc->m_ccOmni = InstrumentInt(ini, section, "CCOmniEditing", 0) != 0;
        m_pDoc->m_noCC38 = InstrumentInt(ini, section, "NRPN_NoCC38Support", 0) != 0;
    }
    m_fullFrame = InstrumentInt(ini, section, "DrawFullFrame", 0);
    if (Callback())
        Callback()->SetFullFrame(m_fullFrame);
    m_noExtendedSelect = InstrumentInt(ini, section, "NoExtendedSelect", 0) != 0;
    // Any environment but 0 switches extended selection off, whatever the INI says, so this has to
    // follow the read above.
    if (m_pBasics && m_pBasics->MainEnvironment(-1) != 0)
        m_noExtendedSelect = 1;

    if (m_pDoc) {
        char templateIni[256] = {};
        if (m_pDoc->BuildIniFile(templateIni, false)) {
            // The template's own INI has the last word on this setting. -1 stands for a missing
            // entry: an instrument value of 1 with a template value of 0 ends as 0, and without a
            // template entry it stays 1.
            const int custom = ProfileInt(templateIni, "Defaults", "UpdateCustom", -1);
            if (custom >= 0)
                m_updateCustom = custom;
        }
    }
}

TVTEdit::~TVTEdit()
{
    DeleteCriticalSection(&m_paintLock);
    // Its rows point into the controls the document may free next.
    DestroyWJListEdit(false);
    // Runs while the document is still linked to this window; the link is cleared further down. If
    // another window has bound the document since, its editor is left in place.
    if (!m_light && m_pDoc && m_pDoc->m_pWindow == this)
        m_pDoc->ReleaseEditor(true);
    for (CPen** pen : {&m_pLightGreyPen, &m_pGreyPen, &m_pBlackPen}) {
        delete *pen;
        *pen = nullptr;
    }
    if (m_valueTip.GetSafeHwnd())
        m_valueTip.SendMessage(WM_CLOSE);
    if (m_pInstrumentPicture) {
        KLFileBitmaps.FreeKLFileBitmap(m_pInstrumentPicture);
        m_pInstrumentPicture = nullptr;
    }
    // A window from the light constructor ends here, having freed its own objects, and leaves the
    // document and its callback untouched.
    if (m_light || !m_pDoc)
        return;
    // The callback and the document drop their pointers to this window before the document may be
    // deleted, so a document that lives on does not keep the address of a destroyed window.
    if (m_pCallback)
        m_pCallback->SetWindow(nullptr, nullptr);
    if (m_pDoc->GetDocWnd() == this)
        m_pDoc->SetWnd(nullptr);
    if (m_pDoc->m_pWindow == this)
        m_pDoc->m_pWindow = nullptr;
    // Asked while m_pDoc is still set, because OwnsDocument answers false without it. The
    // callback, control and instrument pointers lead into the document and must not be used after
    // the delete.
    if (OwnsDocument())
        delete m_pDoc;
    m_pDoc = nullptr;
}

bool TVTEdit::OwnsDocument() const
{
    if (m_light || !m_pDoc)
        return false;
    const int hosted = m_pDoc->m_hostedMode;
    // Mode 2 counts like mode 0 here; mode 1, set by the constructor for a host window, does not.
    // The extras must also hold a data file, and a plug-in view gives up ownership in every mode.
    return (hosted == 0 || hosted == 2) && m_pExtras && m_pExtras->m_pDataFile && !m_isPluginView;
}

// ---- Creation ----------------------------------------------------------------------------------

BOOL TVTEdit::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x50;
    return CWnd::PreCreateWindow(cs);
}

CRuntimeClass* TVTEdit::GetRuntimeClass()
{
    static CRuntimeClass runtime{"TVTEdit"};
    return &runtime;
}

BOOL TVTEdit::Create(CWnd* parent)
{
    // Takes just the width and height from the creation attributes; the saved left and top are not
    // applied here.
    const RECT rect = {0, 0, m_createAttr.m_width, m_createAttr.m_height};
    return CWnd::Create(nullptr, "", m_createAttr.m_style, rect, parent, 0);
}

int TVTEdit::OnCreate(CREATESTRUCT* cs)
{
    DebugBox("TVTEdit::OnCreate Enter");
    // When the base class refuses, -1 is passed on before the template is loaded or the document
    // is touched.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    DebugBox("TVTEdit::OnCreate 1");
    // Shown before its template loads. Over a parent the loading window's first paint, before
    // the load, draws this window too: painting it here as well only filled and copied the
    // whole frame once more, a picture replaced at once.
    if (!m_pDoc || !GetParent())
        UpdateWindow();
    doOnCreate();
    DebugBox("TVTEdit::OnCreate 2");
    UpdateFgBgControlLists();
    SetFocus();
    DebugBox("TVTEdit::OnCreate Exit");
    return 0;
}

// Finishes the window in a fixed order: the template and controls are loaded first, then the skin,
// the parent's size and the multi-patch settings that depend on them, then timers and the final
// repaint. m_created is set near the end, after the loading window has been told to close.
void TVTEdit::doOnCreate()
{
    DebugBox("TVTEdit::doOnCreate Enter");
    SetWindowContextHelpId(17001);
    SetWindowText("Editor Window");
    // LoadTheEditor fills this rectangle with the panel size, which ResizeParentWindow and the
    // value tip use below.
    CRect rect;
    CProgressCtrl progress;
    VTLoadingWnd loading;
    LoadTheEditor(&rect, 0, &progress, &loading);
    DebugBox("TVTEdit::doOnCreate 1");

    DataFile* file = m_pDoc ? m_pDoc->GetDataFile() : nullptr;
    if (m_pDoc) {
        char ini[256] = {};
        InstrumentIni(ini, sizeof ini);
        const DFXtra* xtra = file ? GetXtra(file) : nullptr;
        char key[33] = {};
        // Copies 32 bytes into a zeroed buffer of 33, so the key is terminated even when the name
        // fills its field.
        if (xtra)
            std::memcpy(key, xtra->m_instrumentName, 32);
        // The instrument's entry under "Skin Style" wins. An entry of 0, a missing entry or an
        // empty instrument name falls back to the style held by the template.
        int style = key[0] ? InstrumentInt(ini, "Skin Style", key, 0) : 0;
        if (style == 0 && m_pWndo)
            style = m_pWndo->m_skinStyle;
        m_pDoc->m_skinStyle = style;
        DebugBox("TVTEdit::doOnCreate 2");
        m_pDoc->InitPatch(0);
    }
    ResizeParentWindow(rect);
    DebugBox("TVTEdit::doOnCreate 3");
    if (!m_isPluginView)
        m_valueTip.Create(m_pFileViewWnd ? m_pFileViewWnd : this, rect);

    // Has to follow LoadTheEditor, because it looks up controls by id and stores pointers to them.
    LoadSettingsFromIni();
    UpdateWindowText();
    SetFocus();
    DebugBox("TVTEdit::doOnCreate 4");

    // One pass of timer 2 is made by hand, since in environment 0 that timer is not started below.
    OnTimer(2);
    PaintTheEntireBmp();
    DebugBox("TVTEdit::doOnCreate 5");

    // The other timers start when they have work (WakeTimers); in a plug-in host the host's
    // threads hand automation over at any time.
    const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
    if (environment != 0)
        RunTimer(2, 100);
    DebugBox("TVTEdit::doOnCreate 6");

    if (m_pDoc && m_pDoc->m_pProgress) {
        m_pDoc->m_pProgress->SetPos(100);
        m_pDoc->m_pProgress->UpdateWindow();
    }
    if (CWnd* parent = GetParent())
        parent->UpdateWindow();
    // Cleared whether or not a progress bar was shown, so the document does not keep a pointer to
    // a control that is finished.
    if (m_pDoc)
        m_pDoc->m_pProgress = nullptr;
    // The loading window is a local object of this method; it is closed here, once the panel and
    // its parent have been updated.
    if (loading.GetSafeHwnd())
        loading.SendMessage(WM_CLOSE);
    DragAcceptFiles(TRUE);
    DebugBox("TVTEdit::doOnCreate 7");

    StartTrackMouse();
    if (environment != 0 && m_pDoc) {
        m_pDoc->NewActiveWindow(7);
        if (m_pCallback && m_pWndo) {
            CRect all(0, 0, m_pWndo->m_width, m_pWndo->m_height);
            m_pCallback->InvalidateRect(&all);
        }
    }
    DebugBox("TVTEdit::doOnCreate 8");
    m_created = 1;
    // Painted before now, the window showed only its background.
    Invalidate();
    WakeTimers();
    DebugBox("TVTEdit::doOnCreate Exit");
}

UINT TVTEdit::DataTimerPeriod() const
{
    // Without an instrument the length counts as 0, which gives the minimum of 10 ms. A patch of
    // 600 bytes gives 600 x 1000 / 300 = 2000 ms.
    return TransmitTimerPeriod(m_pSynth ? DWORD{m_pSynth->m_dataLength} : 0);
}

void TVTEdit::LoadTheEditor(CRect* out, int, CProgressCtrl*, VTLoadingWnd* loadingWnd)
{
    // Without a document there is nothing to load; the caller still gets a rectangle, made from
    // the current bitmap size.
    if (!m_pDoc) {
        if (out)
            out->SetRect(0, 0, m_bitmapWidth, m_bitmapHeight);
        return;
    }
    CWnd* parent = GetParent();
    // Created just once: a loading window that already has a handle is left as it is. Its area is
    // the parent's client area less the margin, so a client height of 500 gives 480.
    if (loadingWnd && parent && !loadingWnd->GetSafeHwnd()) {
        CRect area;
        parent->GetClientRect(&area);
        area.bottom -= kLoadingMargin;
        loadingWnd->m_pDataFile = m_pDoc->GetDataFile();
        loadingWnd->SetVTBasics(m_pBasics);
        const DWORD style = IsWindowVisible() ? kLoadingVisible : kLoadingHidden;
        if (loadingWnd->Create(nullptr, "", style, area, parent, kLoadingId))
            loadingWnd->UpdateWindow();
    }
    // Marks the document as loading for the length of the load. The decrement below tests the
    // count first, so it does not go below zero if the load itself changed it.
    ++m_pDoc->m_loadingCount;
    // Three ways to a template: a file named for this window comes first, then a template the
    // document already holds, which is just refreshed, and otherwise the document loads its own
    // and is marked as loaded.
    if (m_templateFile[0] && m_pCallback) {
        m_pDoc->VTTemplate::LoadTemplate(*m_pCallback, m_templateFile, m_pDoc->m_pProgress, false,
                                         nullptr, true);
    } else if (m_pDoc->TemplateLoaded()) {
        SetBitmapSize();
        m_pDoc->InitializeVariablesAndRefresh(7);
    } else {
        m_pDoc->LoadTemplate(m_pDoc->m_pProgress);
        m_pDoc->m_templateLoaded = 1;
    }
    if (m_pDoc->m_loadingCount > 0)
        --m_pDoc->m_loadingCount;
    if (m_wjMode || !m_pDoc->m_bitmapsCreated)
        CreateBitmaps(nullptr);

    if (m_pCallback)
        m_pCallback->CalcBitmapSize();
    // Read after CalcBitmapSize, so the caller gets the size as it stands once the template is in
    // place.
    if (out)
        out->SetRect(0, 0, m_bitmapWidth, m_bitmapHeight);
    m_createAttr.SethWnd(this);
    m_pDoc->CheckNewPatch();

    CProgressCtrl* progress = m_pDoc->m_pProgress;
    const int count = m_pControls ? m_pControls->GetSize() : 0;
    int shown = -1;
    for (int i = 0; i < count; ++i) {
        m_pControls->GetAt(i)->Create(this);
        // Creating the controls covers 75 up to 94 on the bar. With 40 controls, index 0 gives 75,
        // index 20 gives 85 and index 39 gives 94. The bar is touched just when the position
        // changes, and count cannot be 0 inside the loop.
        const int position = i * 20 / count + 75;
        if (progress && position != shown)
            progress->SetPos(shown = position);
    }

    const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
    m_pDoc->NewActiveWindow(environment != 0 ? 7 : 1);
    if (progress) {
        progress->SetPos(99);
        progress->UpdateWindow();
        if (progress->GetSafeHwnd())
            progress->SendMessage(WM_CLOSE);
        // doOnCreate tests this pointer after the load and would otherwise go on using a bar that
        // was just told to close.
        m_pDoc->m_pProgress = nullptr;
    }

    if (m_pBasics && m_pWndo) {
        char vtIni[512] = {};
        const char* main = m_pBasics->GetVTIni(vtIni);
        const int count = ProfileInt(main, "Defaults", "VST Control Count", 20);
        // The stored count is raised but not lowered: with 20 stored, a highest id of 35 writes
        // 35, while 12 leaves the entry alone.
        if (m_pWndo->m_highVstId > count) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", m_pWndo->m_highVstId);
            WritePrivateProfileString("Defaults", "VST Control Count", text, main);
        }
    }
}

void TVTEdit::LoadSettingsFromIni()
{
    char ini[256] = {};
    InstrumentIni(ini, sizeof ini);
    m_disableLearnMode = InstrumentInt(ini, "Preferences", "DisableLearnMode", 0);
    char section[32];
    std::snprintf(section, sizeof section, "ID%d", m_pSynth ? m_pSynth->m_instrumentId : 0);
    const char* chosen = section;
    m_numberOfPatches = InstrumentInt(ini, chosen, "NumberOfPatches", 0);
    // A count of 0 in the instrument's own "ID" section, or no such entry, turns to the shared
    // "Multi Patch" section, and the settings just below are then read from there too.
    if (m_numberOfPatches == 0) {
        chosen = "Multi Patch";
        m_numberOfPatches = InstrumentInt(ini, chosen, "NumberOfPatches", 0);
    }
    m_numberOfIds = InstrumentInt(ini, chosen, "NumberOfIds", 1);
    m_maxPatches = InstrumentInt(ini, chosen, "MaxPatches", 0);
    m_patchOffset = InstrumentInt(ini, chosen, "Offset", 0);
    m_minPatches = InstrumentInt(ini, chosen, "MinPatches", 0);

    // Negative counts from the INI become 0, because converting them to size_t for the vectors
    // would ask for an enormous size.
    const int patches = std::max(0, m_numberOfPatches);
    const int ids = std::max(0, m_numberOfIds);
    m_multipliers.assign(static_cast<size_t>(ids), 1);
    // The grid is kept flat, one row of ids per patch: with 3 ids, patch 2 and id 1 lie at 2 x 3 +
    // 1 = 7. m_pointControls has the same layout, so one index serves both.
    m_pointIds.assign(static_cast<size_t>(patches) * static_cast<size_t>(ids), 0);
    m_pointControls.assign(m_pointIds.size(), nullptr);
    for (int p = 0; p < patches; ++p) {
        for (int i = 0; i < ids; ++i) {
            char key[48];
            // The multipliers belong to the id and not to the patch, so the first patch's pass
            // reads them. With no patches at all they keep the value 1 assigned above.
            if (p == 0) {
                std::snprintf(key, sizeof key, "Multiplier%d", i);
                m_multipliers[static_cast<size_t>(i)] = InstrumentInt(ini, "Multi Patch", key, 1);
            }
            std::snprintf(key, sizeof key, "Patch%d_Pt%d", p, i);
            const size_t at = static_cast<size_t>(p) * static_cast<size_t>(ids) + static_cast<size_t>(i);
            const int point = InstrumentInt(ini, "Multi Patch", key, 0);
            m_pointIds[at] = point;
            // The first control with the id is taken and the slot stays null when there is none.
            // The pointers are borrowed from the control array and go stale if those controls are
            // replaced, until this method runs again.
            for (int c = 0; m_pControls && c < m_pControls->GetSize(); ++c) {
                if (m_pControls->GetAt(c)->m_id == point) {
                    m_pointControls[at] = m_pControls->GetAt(c);
                    break;
                }
            }
        }
    }
}

CString TVTEdit::TitleText()
{
    DataFile* file = m_pDoc ? m_pDoc->GetDataFile() : nullptr;
    char name[260] = {};
    std::snprintf(name, sizeof name, "%s", m_pExtras ? m_pExtras->m_name : "");
    size_t length = std::strlen(name);
    char extension[5] = {};
    if (m_pSynth)
        std::memcpy(extension, m_pSynth->m_romExtension, 4);
    // Cuts a dot and three characters when they match the instrument's extension: "Bass.syx" with
    // "syx" becomes "Bass". A name of just ".syx" has length 4 and stays whole, so the title does
    // not start empty.
    if (extension[0] && length > 4 && name[length - 4] == '.' &&
        macstricmp(name + length - 3, extension) == 0)
        name[length - 4] = '\0';
    char instrument[256] = {};
    if (m_pBasics && file)
        m_pBasics->GetInstrumentName(file, instrument);
    char model[27] = {};
    if (m_pSynth)
        std::memcpy(model, m_pSynth->m_model, 26);
    char title[600];
    std::snprintf(title, sizeof title, "%s - %s %s", name, instrument, model);
    return CString(title);
}

void TVTEdit::UpdateWindowText()
{
    CWnd* parent = GetParent();
    // Just an MDI child frame gets the title; a parent of another kind, such as a host's window,
    // keeps its own.
    if (!parent || !dynamic_cast<CMDIChildWnd*>(parent))
        return;
    const CString title = TitleText();
    // The message carries a pointer into the local string. SendMessage returns after the receiver
    // has handled it, so the string outlives its use there.
    parent->SendMessage(kMsgFrameTitle, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(title)));
}

void TVTEdit::UpdateFgBgControlLists()
{
    if (!m_pDoc)
        return;
    // Taken before the lists are emptied and held to the end of the method, so painting under the
    // same lock does not meet half-built lists.
    HsCriticalLock hold(&m_paintLock);
    m_pDoc->m_foregroundControls.clear();
    m_pDoc->m_backgroundControls.clear();
    for (int i = 0; m_pControls && i < m_pControls->GetSize(); ++i) {
        VTControl* control = m_pControls->GetAt(i);
        // Hidden controls go into neither list, so the lists have to be rebuilt when a control's
        // hidden state changes.
        if (control->GetHide())
            continue;
        (control->m_style == 1 ? m_pDoc->m_backgroundControls : m_pDoc->m_foregroundControls)
            .push_back(control);
    }
}

// ---- Activation --------------------------------------------------------------------------------

void TVTEdit::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
{
    CWnd::OnMDIActivate(activate, activated, deactivated);
}

void TVTEdit::doMDIActivate(BOOL activate, CWnd* activated, CWnd*)
{
    // Deactivation alone changes nothing here. The window gives up its active state when it hears
    // that another window was activated.
    if (!activate)
        return;
    CWnd* parent = GetParent();
    // The activated window is ours when it is the parent or, for a live editor outside a plug-in
    // view, the parent's parent.
    const bool ours = activated == parent ||
                      (GetSafeHwnd() && !m_isPluginView && parent &&
                       activated == parent->GetParent());
    DataFile* file = m_pDoc ? m_pDoc->GetDataFile() : nullptr;
    if (ours) {
        // Returns before m_active is set, so without a file or the basics the earlier state
        // remains.
        if (!file || !m_pBasics)
            return;
        m_active = 1;
        m_pBasics->SetZoneFolder(file);
        m_pBasics->CreateVTDrvParmSyncAndDistribute(file);
        // The controller's channel and ports follow this instrument, but just when the extras'
        // data file has an instrument record as well.
        if (m_pExtras && GetSynth(m_pExtras->m_pDataFile) && m_pSynth) {
            m_pBasics->CntrlSetMidiCh(m_pSynth->m_channel);
            m_pBasics->CntrlSetPort(m_pSynth->m_portOut);
            m_pBasics->CntrlSetPortIn(m_pSynth->m_portIn);
        }
        ActivateFileView();
        return;
    }
    m_active = 0;
    // Another window has become active, so the MIDI patch bay is reverted for this instrument.
    if (m_pBasics)
        m_pBasics->MidiPBayRevert(m_pSynth);
}

void TVTEdit::ActivateFileView()
{
    if (!m_pBasics || m_pBasics->MainProgramType(-1) != kSingleInstrumentType || !m_pDoc ||
        !m_pDoc->inGroup() || !m_pFileViewWnd || !m_pSynth)
        return;
    m_pFileViewWnd->SendMessage(kMsgFileViewInstrument, 0,
                                reinterpret_cast<LPARAM>(reinterpret_cast<char*>(m_pSynth) + 342));
}

void TVTEdit::MakeActiveDataFile()
{
    if (!m_pDoc || !m_pDoc->m_makeActive || !m_pOwnerWnd)
        return;
    DataFile* file = m_pDoc->GetDataFile();
    // The owner answers with the file it holds active. When that is already this one, the method
    // stops, so repeated calls do not announce or transmit the patch again.
    if (reinterpret_cast<DataFile*>(m_pOwnerWnd->SendMessage(kMsgActiveDataFile, 0, 0)) == file)
        return;
    m_pOwnerWnd->SendMessage(kMsgSetActiveDataFile, 0, reinterpret_cast<LPARAM>(file));
    m_pDoc->CheckNewPatch();
    m_pDoc->NewActiveWindow(4);
    // With manual updating on, the file still becomes active above, but the patch is not sent to
    // the instrument.
    if (m_manualUpdateOnly || !m_pBasics)
        return;
    const int perEditor = 0;
    const int mode = perEditor ? perEditor - 1 : m_pBasics->MainUpdatePatch(-1);
    // Mode 1 sends the patch on every change of the active file, mode 2 just when m_updateCustom
    // is set, and other modes do not send. A plug-in view does not send in any mode.
    if ((mode == 1 || (mode == 2 && m_updateCustom)) && !m_isPluginView) {
        m_pBasics->MidiPatchBay(m_pSynth);
        m_pBasics->MidiSendDataFile(file, 0, 0, nullptr);
    }
}

void TVTEdit::StartTrackMouse()
{
    // The flag keeps a second request from being made while one is pending, and tracking needs an
    // existing window handle.
    if (m_trackingMouse || !GetSafeHwnd())
        return;
    // The platform reports the leave once without a request record.
    TrackMouseEvent(nullptr);
    m_trackingMouse = 1;
}

// ---- Closing -----------------------------------------------------------------------------------

void TVTEdit::OnClose()
{
    if (m_pBasics)
        m_pBasics->CloseDlg();
    // The exit macros and the custom libraries run first, while the document still knows its
    // window and the editor variables still hold their values. The steps below take both away.
    if (m_pDoc)
        m_pDoc->MacroOnExit();
    OnCloseNotifyCustomControls();
    DestroyWJListEdit(false);
    if (m_pDoc) {
        m_pDoc->SetWnd(nullptr);
        if (m_pCallback)
            m_pCallback->SetCurrentGadget(nullptr);
        // Zeroes the variables in the extras, which belong to the document and may outlive this
        // window, so the next editor on them starts from 0.
        std::memset(m_pDoc->GetEdExtras()->m_vars.Data(), 0, EdVars::Bytes());
    }
    if (m_pCallback)
        m_pCallback->CloseMiniKbd();
    if (m_pBasics)
        m_pBasics->CloseDlg();
    if (m_pDoc) {
        // The lists hold borrowed control pointers; emptying them leaves the controls themselves
        // alone.
        m_pDoc->m_foregroundControls.clear();
        m_pDoc->m_backgroundControls.clear();
    }
    // Stopped before the base class closes the window, so that no further tick is asked for a
    // window whose lists are already empty.
    KillTimers();
    CWnd::OnClose();
}

void TVTEdit::OnCloseNotifyCustomControls()
{
    if (!m_pDoc)
        return;
    for (VTControl* control : m_pDoc->m_customControls)
        if (VTCustomInterface* library = CustomLibraryOf(control))
            library->OnWindowClose();
}

void TVTEdit::KillTimers()
{
    // These are the timer ids the window uses, so a timer added under a new id must be listed here
    // too, or it would run on after closing.
    for (UINT_PTR id : {1, 2, 3, 11, 12})
        StopTimer(id);
}

void TVTEdit::DebugBox(const char* text)
{
    // The program's debug mode is never on: what a box would show goes to the trace, so a
    // start under TONEVAULT_DEBUG runs through instead of waiting on a box for every step.
    HsDebugTrace(text);
}

// ---- The value tooltip -------------------------------------------------------------------------

void TVTEdit::ShowValueTip(VTControl* control) { m_valueTip.SetText(control, true); }

bool TVTEdit::IsValueTipShowing() const
{
    // The handle is tested first, because the tip window may not have been created: a plug-in view
    // does not make one in doOnCreate.
    return m_valueTip.GetSafeHwnd() && m_valueTip.IsWindowVisible();
}

void TVTEdit::HideValueTip() { m_valueTip.Hide(); }

void TVTEdit::RefreshValueTip() { m_valueTip.Refresh(); }
