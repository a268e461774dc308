// VTCallback: the slots that forward to the editor window, the services object, the template,
// the documents and the instrument's ports. Without a window the window slots do nothing and
// answer 0, false or null; outside a set the set slots do the same.
#include "editor/VTCallback.h"

#include "controls/ControlInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "editor/EdDocuments.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "macro/Compiler.h"
#include "macro/Uncompiler.h"
#include "midi/InAMidi.h"
#include "midi/OtAMidi.h"
#include "templates/VTMiniKbdPopup.h"
#include "templates/VTSkin.h"
#include "templates/VTTemplate.h"

namespace {

// Layer visibility is kept as one bit per layer in 64-bit words, so this count makes 1024 words.
// It should stay a multiple of 64.
constexpr int kLayerCount = 65536;
// The length of a counted string is stored in a single byte, which can hold no more than this.
constexpr int kCountedTextMax = 255;

// The set-window commands of GrpSelect to GrpOpen.
enum SetCommandCode {
    // The values travel to the set's window inside the message record, so their order is part of
    // that protocol: they run from 1 here to 9 for kGrpOpen.
    kGrpSelect = 1,
    kGrpIcon,
    kGrpShow,
    kGrpHide,
    kGrpMove,
    kGrpSize,
    kGrpToFront,
    kGrpToBack,
    kGrpOpen
};

}  // namespace

VTCallback::VTCallback(TVTEdit* edit, CWnd* wnd, EdExtras* extras, DataFile* file,
                       VTBasics* basics)
    : m_pEdit(edit), m_pWnd(wnd), m_pExtras(extras), m_pBasics(basics),
      m_pDataFile(file)
{
    // Without a data file the object still comes into being, but with no synth or data pointer set
    // up by this body; the methods below therefore test those pointers before use.
    if (!file) {
        MessageBox(nullptr, "Internal Error! VTCallback created without DataFile!",
                   "Internal Error", MB_OK);
        return;
    }
    // The synth has to be set before the data pointer, because SetDataPtr adds the synth's header
    // size and stores null when there is no synth.
    SetInfo(GetSynth(file));
    SetDataPtr(file->m_pBody);
}

// A DC still cached from AllocDC is given back through m_pWnd, so the window object must outlive
// this one.
VTCallback::~VTCallback() { FreeDC(); }

// ---- Fields and plain answers ---------------------------------------------------------------------

TVTEdit* VTCallback::GetWnd() { return m_pEdit; }
bool VTCallback::GetNewMode() { return m_pEdit && m_pEdit->m_newMode; }
void* VTCallback::GetImage() { return m_pExtras ? m_pExtras->m_pImages : nullptr; }

void* VTCallback::GetImageData(int image)
{
    // 36-byte entries; the image data follow the reference at offset 10 when the reader kept
    // them, and are not held otherwise.
    if (!m_pExtras || !m_pExtras->m_pImages || image < 0 || image >= m_pExtras->m_imageCount)
        return nullptr;
    // The result is the start of the table entry, not of the image data: image 2 lies 72 bytes
    // into the table.
    return m_pExtras->m_pImages + 36 * image;
}

DWORD VTCallback::GetBkColor() { return m_pEdit ? m_pEdit->m_bkColor : 0; }

KLFileBitmap* VTCallback::GetBitmap(int bitmap)
{
    if (!m_pTemplate || bitmap < 0 || bitmap >= static_cast<int>(m_pTemplate->m_bitmaps.size()))
        return nullptr;
    return m_pTemplate->m_bitmaps[static_cast<size_t>(bitmap)];
}

bool VTCallback::GetBlackAndWhite() { return m_pEdit && m_pEdit->m_blackAndWhite; }
int VTCallback::GetCustomH() { return m_pEdit ? m_pEdit->m_customH : 0; }
int VTCallback::GetCustomW() { return m_pEdit ? m_pEdit->m_customW : 0; }

void VTCallback::CloseEditWindow()
{
    if (m_pEdit)
        m_pEdit->CloseEditWindow();
}

void VTCallback::SetFocus() {}
void VTCallback::SetSelGadget(bool selected) { m_selGadget = selected ? 1 : 0; }

// Makes one control the current one and takes the selection from the others. Passing the control
// that is already current does nothing, so the undo label and value tip are not renewed.
void VTCallback::SetCurrentGadget(VTControl* control)
{
    if (control == m_pCurrent)
        return;
    // Clearing drops the pointer and posts a message to the editor window. It does not touch the
    // controls' own selected flags or the undo arming.
    if (!control) {
        m_pCurrent = nullptr;
        if (m_pEdit)
            m_pEdit->PostMessage(33008);
        return;
    }
    m_undoArmed = 1;
    if (m_pEdit && m_pEdit->m_pDoc) {
        // SubPopupVariables works on this copy, so the name stored in the control stays as it was.
        char name[256];
        std::snprintf(name, sizeof name, "%s", control->m_name);
        m_pEdit->SubPopupVariables(name);
        // The prefix takes 14 characters and the name at most 255, so with the terminator 270 of
        // the 300 bytes can be used.
        char label[300];
        std::snprintf(label, sizeof label, " Select/Edit: %s", name);
        m_pEdit->m_pDoc->SetUndoLabel(label);
    }
    if (m_pTemplate) {
        VTControlArray& controls = m_pTemplate->m_controls;
        for (int i = 0; i < controls.GetSize(); ++i) {
            VTControl* other = controls.GetAt(i);
            // SetSelected is called just on controls that are selected now, so the rest are not
            // disturbed by a needless state change.
            if (other != control && other->GetSelected())
                other->SetSelected(0);
        }
    }
    // The pointer is set before SetSelected and ShowValueTip run, so code reached from them that
    // calls GetCurrentGadget already gets the new control.
    m_pCurrent = control;
    control->SetSelected(1);
    if (m_pEdit)
        m_pEdit->ShowValueTip(control);
}

VTControl* VTCallback::GetCurrentGadget() { return m_pCurrent; }
int VTCallback::GetScrollX() { return m_pEdit ? m_pEdit->m_scrollX : 0; }
int VTCallback::GetScrollY() { return m_pEdit ? m_pEdit->m_scrollY : 0; }

void VTCallback::SetScrollX(int x)
{
    if (m_pEdit)
        m_pEdit->m_scrollX = x;
}

void VTCallback::SetScrollY(int y)
{
    if (m_pEdit)
        m_pEdit->m_scrollY = y;
}

bool VTCallback::GetEditMode() { return m_editMode != 0; }

int VTCallback::MidiPatchBay() { return m_pBasics ? m_pBasics->MidiPatchBay(m_pSynth) : 0; }

int VTCallback::MidiSendDataFile()
{
    return m_pBasics && m_pDataFile ? m_pBasics->MidiSendDataFile(m_pDataFile, 0, 0, nullptr) : 0;
}

// The four leading arguments are passed as 0; the channel comes from the channel variable, cut to
// its low byte, and the port from the synth.
int VTCallback::MidiPlayPort()
{
    if (!m_pBasics || !m_pSynth)
        return 0;
    return m_pBasics->MidiPlayPort(0, 0, 0, 0, GetVVar(kVVarChannel) & 0xFF, m_pSynth->m_portOut);
}

void VTCallback::CreateTextEditWindow(VTControl* control, int style, bool flag)
{
    if (m_pEdit)
        m_pEdit->CreateTextEditWindow(control, style, flag);
}

int VTCallback::GetNumBitmaps()
{
    return m_pTemplate ? static_cast<int>(m_pTemplate->m_bitmaps.size()) : 0;
}

VTControl* VTCallback::GetControl(int id)
{
    return m_pTemplate ? m_pTemplate->m_controls.GetControlByID(id) : nullptr;
}

// The comparison is case-sensitive and covers the whole name. When several controls share a name,
// the first one in array order is returned, so sorting the controls can change the answer.
VTControl* VTCallback::GetControlByName(const char* name)
{
    if (!m_pTemplate || !name)
        return nullptr;
    VTControlArray& controls = m_pTemplate->m_controls;
    for (int i = 0; i < controls.GetSize(); ++i) {
        if (std::strcmp(controls.GetAt(i)->m_name, name) == 0)
            return controls.GetAt(i);
    }
    return nullptr;
}

VTControlArray* VTCallback::GetControls() { return m_pTemplate ? &m_pTemplate->m_controls : nullptr; }

// Without an editor window the label still gets the plain caret cut, so this slot works on the
// text in both cases.
int VTCallback::EdExtraFixupBasicCharStr(char* label, int length)
{
    return m_pEdit ? m_pEdit->EdExtraFixupBasicCharStr(label, length)
                   : CutLabelAtCaretDigit(label, length);
}

void VTCallback::BankWriteString(char* text, int position, int flags, int length)
{
    // Position counts from 1 for callers and from 0 for the free function, so position 1 becomes
    // 0. The `::` matters, as the unqualified name would find this member. KeepChecksum follows
    // the write so that it works on the changed bytes; `flags` is not used.
    if (!m_pSynth || !m_pData || !text)
        return;
    ::BankWriteString(m_pSynth, m_pData, PatchLength(m_pData), text, length, 0, position - 1,
                      m_pSynth->m_nameEncoding);
    KeepChecksum();
}

// A name held by the data file wins over the name bytes inside the patch, which are decoded just
// when the file has none. With neither a file name nor a synth and data, the buffer ends up as an
// empty string.
void VTCallback::BankDispString(char* buffer, int position, int flags, int length)
{
    if (!buffer || length <= 0)
        return;
    buffer[0] = '\0';
    if (m_pDataFile && m_pDataFile->m_pName && m_pDataFile->m_nameLen > 0) {
        // One place is kept for the terminator: a buffer of 16 takes at most 15 characters of a
        // 20-character name. strncpy adds no terminator when it cuts, so it is set by hand below.
        const size_t n = std::min<size_t>(static_cast<size_t>(length) - 1, m_pDataFile->m_nameLen);
        std::strncpy(buffer, m_pDataFile->m_pName, n);
        buffer[n] = '\0';
        return;
    }
    if (m_pSynth && m_pData)
        ::BankDispString(m_pSynth, m_pData, PatchLength(m_pData), buffer, length, length, 0,
                         position - 1, m_pSynth->m_nameEncoding);
}

// ---- Skins and shared bitmaps: the skins come with the templates ----------------------------------

namespace {
// The template's own skin when it has one, else the module's default skin.
const VTSkinData& ActiveSkinData(const VTTemplate* templ)
{
    // Both the skin and its data must be present; a template with one but not the other draws from
    // the default skin data.
    return templ && templ->m_pSkin && templ->m_skinData ? *templ->m_skinData : DefaultVTSkinData();
}
}  // namespace

KLFileBitmap* VTCallback::SkinBitmaps(int group, int element)
{
    if (group < 0 || group >= kSkinGroups || element < 0 || element >= kSkinSlots)
        return nullptr;
    return ActiveSkinData(m_pTemplate).bitmaps[group][element];
}
KLFileBitmap* VTCallback::ToggleOnBitmap() { return ActiveSkinData(m_pTemplate).toggleOn; }
KLFileBitmap* VTCallback::ToggleOffBitmap() { return ActiveSkinData(m_pTemplate).toggleOff; }
KLFileBitmap* VTCallback::TextBackgrndBitmap(int element)
{
    // The banner group's element, else the skin's general text background.
    const VTSkinData& data = ActiveSkinData(m_pTemplate);
    KLFileBitmap* banner = element >= 0 && element < kSkinSlots ? data.bitmaps[0][element] : nullptr;
    return banner ? banner : data.textBackground;
}
int VTCallback::GetTilingMode(int element) { return 0; }
int VTCallback::SysCharW() { return 8; }
int VTCallback::SysCharH() { return 16; }
::VTSkin* VTCallback::VTSkin()
{
    if (m_pTemplate && m_pTemplate->m_pSkin)
        return m_pTemplate->m_pSkin;
    // The module builds its default skin on the first open; before that controls paint with
    // their own stock colours.
    return SkinsLoaded() ? &DefaultVTSkin() : nullptr;
}

// The rows are static, zero-filled and writable, so all callbacks share them and a change through
// the returned pointer is seen by later callers. Each row has 16 bytes.
unsigned char* VTCallback::Patterns(int pattern)
{
    static unsigned char patterns[8][16] = {};
    return pattern >= 0 && pattern < 8 ? patterns[pattern] : nullptr;
}

KLFileBitmap* VTCallback::GetBackgroundBitmap() { return ActiveSkinData(m_pTemplate).background; }
KLFileBitmap* VTCallback::SliderBitmap(int element)
{
    return element >= 0 && element < 6 ? ActiveSkinData(m_pTemplate).sliders[element] : nullptr;
}
bool VTCallback::SkinTiled(int group, int element) { return false; }
CFont* VTCallback::GetFont(int font)
{
    // Null until the skin is built (the module builds the default one on the first open).
    if (font < 0 || font >= kSkinFonts)
        return nullptr;
    // The font stays owned by the skin data; callers must not delete it or keep it longer than
    // that skin.
    return ActiveSkinData(m_pTemplate).fonts[font].get();
}
bool VTCallback::SkinSliderTiled(int element) { return false; }

bool VTCallback::hasFrame(int element, int* width)
{
    // The width is filled in even though the answer is false, so a caller that ignores the answer
    // still reads a defined number.
    if (width)
        *width = 2;
    return false;
}

bool VTCallback::IsCustomSkin() { return m_pTemplate && m_pTemplate->m_pSkin; }

void VTCallback::GetColorStr(int colour, char* buffer)
{
    if (!buffer)
        return;
    // The skin's colour names come with the skins; until then the number alone.
    std::sprintf(buffer, colour >= 0 && colour < 16 ? "%d. " : "%d", colour);
}

// ---- Drawing: the controls draw themselves until the window paints --------------------------------

void VTCallback::BltBitmap(CDC* dc, VTControl* control) {}
void VTCallback::BltBitmapRect(CDC* dc, CRect* rect, KLFileBitmap* bitmap) {}
void VTCallback::FrameGadget(CDC* dc, VTControl* control) {}
void VTCallback::DrawImage(CDC* dc, VTCommon* block, int image) {}
void VTCallback::DrawActiveFrame(CDC* dc, VTControl* control) {}
void VTCallback::BltTransparent(CDC* dc, CDC* source, KLFileBitmap* bitmap, VTControl* control,
                                DWORD colour)
{
}
void VTCallback::BltBmpTransparent(CDC* dc, KLFileBitmap* bitmap, DWORD colour,
                                   VTControl* control)
{
}
void VTCallback::BltBmpTransparent(CDC* dc, KLFileBitmap* bitmap, DWORD colour, int width,
                                   int height)
{
}
void VTCallback::KLFileBitmapBitBltTransparent(KLFileBitmap* bitmap, CDC* dc, int x, int y,
                                               int width, int height, int sx, int sy,
                                               DWORD colour)
{
}
// The rectangle comes in template coordinates. `control` is not used, and a null rectangle does
// nothing; it does not mean the whole window as in the Win32 call.
void VTCallback::InvalidateRect(VTControl* control, CRect* rect, bool erase)
{
    if (!m_pWnd || !rect || !m_pWnd->GetSafeHwnd())
        return;
    // The shift is made on a copy so the caller's rectangle is unchanged. It applies when the
    // target is the editor window, which scrolls: with a scroll of 100, a left edge at 150 becomes
    // 50. Other windows take the rectangle as given.
    CRect shifted = *rect;
    if (m_pEdit && m_pWnd == m_pEdit)
        shifted.OffsetRect(-m_pEdit->m_scrollX, -m_pEdit->m_scrollY);
    m_pWnd->InvalidateRect(&shifted, erase ? TRUE : FALSE);
}

void VTCallback::InvalidateRect(CRect* rect) { InvalidateRect(nullptr, rect, false); }

void VTCallback::SetCapture()
{
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->SetCapture();
}

void VTCallback::ReleaseCapture()
{
    // The Win32 call takes no window and frees the capture of the calling thread; the window test
    // mirrors the one in SetCapture.
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        ::ReleaseCapture();
}


void VTCallback::GetBitmapRect(CRect* rect)
{
    if (!rect)
        return;
    rect->SetRect(0, 0, m_pEdit ? m_pEdit->m_bitmapWidth : 0, m_pEdit ? m_pEdit->m_bitmapHeight : 0);
}

// Nothing is repainted without a template, even when there is a window. The window is invalidated
// without erasing its background.
void VTCallback::Invalidate()
{
    if (!m_pTemplate)
        return;
    m_pTemplate->m_controls.InvalidateAll();
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->Invalidate(FALSE);
}


// The pointer leads into the synth's own storage, so it must not be used after the synth is gone.
const char* VTCallback::GetDir() { return m_pSynth ? m_pSynth->m_folder : ""; }

VTMiniKbdPopup* VTCallback::MiniKbd()
{
    // Built on first use and then kept for the life of the callback; the caller gets a borrowed
    // pointer.
    if (!m_pMiniKbd)
        m_pMiniKbd = std::make_unique<VTMiniKbdPopup>(this);
    return m_pMiniKbd.get();
}

void VTCallback::CreateMiniKbd(VTControl* control, int keys, int noteOffset)
{
    // MiniKbd() stands last in this test, so getting past it also means that the popup object
    // exists. The direct use of m_pMiniKbd further down depends on that.
    if (!m_pEdit || !m_pEdit->GetSafeHwnd() || !control || keys <= 0 || MiniKbd()->IsOpen())
        return;
    CRect client;
    m_pEdit->GetClientRect(&client);
    CRect rect;
    // Placement fills `rect` from the control's position, the scroll and the client width; when it
    // answers false the popup stays closed.
    if (!VTMiniKbdPopup::Placement(control->m_left, control->m_top, control->m_width, keys,
                                   GetScrollX(), GetScrollY(), client.Width(), rect))
        return;
    // The first key is reduced to its place within an octave: an offset of 60 and a low value of 5
    // make 65, which gives 5.
    m_pMiniKbd->Open(m_pEdit, control, rect, (noteOffset + control->GetLowVal(nullptr)) % 12);
}

// Tests the pointer directly instead of calling MiniKbd(), so closing does not build a popup that
// was never opened.
bool VTCallback::CloseMiniKbd() { return m_pMiniKbd && m_pMiniKbd->Close(); }

const char* VTCallback::GetTypeName(int type) { return GetControlTypeName(type); }
int VTCallback::GetFullControlSelect() { return m_pEdit ? m_pEdit->m_fullControlSelect : 0; }
bool VTCallback::GetGridEnable() { return m_pEdit && m_pEdit->m_gridEnable; }

// A negative tab number is reported as 0, so callers can use the answer as an index.
int VTCallback::GetTab()
{
    return m_pEdit && m_pEdit->m_inspectorTab >= 0 ? m_pEdit->m_inspectorTab : 0;
}

void VTCallback::SortControls()
{
    if (m_pTemplate)
        m_pTemplate->m_controls.Sort();
}

void VTCallback::SetRedraw(bool redraw) { m_redraw = redraw ? 1 : 0; }
bool VTCallback::GetRedraw() { return m_redraw != 0; }

// While AllocDC holds a DC, each call hands out that same one; otherwise a fresh DC is taken that
// the caller must return through ReleaseDC. Null means there is no window to draw in.
CDC* VTCallback::GetDC()
{
    if (m_pCachedDC)
        return m_pCachedDC;
    return m_pWnd && m_pWnd->GetSafeHwnd() ? m_pWnd->GetDC() : nullptr;
}

void VTCallback::ReleaseDC(CDC* dc)
{
    // The cached DC is skipped, so callers can pair GetDC with ReleaseDC without knowing which
    // kind they got; FreeDC is what returns the cached one.
    if (dc && dc != m_pCachedDC && m_pWnd)
        m_pWnd->ReleaseDC(dc);
}

void VTCallback::AllocDC()
{
    // Returns a DC left from an earlier AllocDC first; overwriting the pointer would leak it.
    // Calls do not nest: one FreeDC ends them all.
    FreeDC();
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pCachedDC = m_pWnd->GetDC();
}

void VTCallback::FreeDC()
{
    if (m_pCachedDC && m_pWnd)
        m_pWnd->ReleaseDC(m_pCachedDC);
    // Clearing the pointer makes a second FreeDC harmless, which matters because AllocDC and the
    // destructor both call it.
    m_pCachedDC = nullptr;
}

bool VTCallback::isWin98() { return true; }

int VTCallback::GetMasterLayerStateForLayer(int layer)
{
    return m_pEdit && m_pEdit->m_pDoc ? m_pEdit->m_pDoc->GetMasterLayerStateForLayer(layer) : 0;
}

int VTCallback::GetMIDIChannel() { return m_pSynth ? m_pSynth->m_auditionChannel : 0; }
int VTCallback::GetMIDIPort() { return m_pSynth ? m_pSynth->m_portOut : 0; }
const char* VTCallback::GetHelpFileName() { return "Tonevault.chm"; }
int VTCallback::GetPanelVersion() { return kPanelVersion; }

// ---- The template's tables ------------------------------------------------------------------------

void VTCallback::ReadFromEditorIni(int list, int entry, char* buffer)
{
    // No INI file is read here: the entry comes from the template's string lists. The buffer's
    // size is not passed, so the caller must leave room for the longest entry.
    GetMultiStringListEntry(list, entry, buffer);
}

// Answers 0 for any key and leaves an empty string, so callers that print the buffer get no
// leftover text.
int VTCallback::ReadFromInstrumentIni(int msb, int lsb, const char* key, bool withName,
                                      char* buffer)
{
    if (buffer)
        buffer[0] = '\0';
    return 0;
}

int VTCallback::MapUsingTable(int table, int value)
{
    // Table 0 stands for "no mapping" and returns the value unchanged, as does a missing template.
    // GetMultiTableEntry has no such case and looks table 0 up like any other.
    if (table == 0 || !m_pTemplate)
        return value;
    return m_pTemplate->m_multiTable.GetEntry(table, value, 0);
}

int VTCallback::GetMultTableSize(int table)
{
    return m_pTemplate ? m_pTemplate->m_multiTable.GetTableSize(table) : 0;
}

int VTCallback::GetMultiTableEntry(int table, int entry)
{
    return m_pTemplate ? m_pTemplate->m_multiTable.GetEntry(table, entry, 0) : 0;
}

int VTCallback::GetMultiTableIndex(int table, int value)
{
    // Without a template the answer is -1, since 0 could be taken for a real index.
    return m_pTemplate ? m_pTemplate->m_multiTable.GetTableIndex(table, value) : -1;
}

int VTCallback::GetMultiStringListSize(int list)
{
    return m_pTemplate ? m_pTemplate->m_multiStringList.GetTableSize(list) : 0;
}

void VTCallback::GetMultiStringListEntry(int list, int entry, char* buffer)
{
    if (!buffer)
        return;
    // Emptied first, so that the caller has a valid string even when there is no template to read
    // from.
    buffer[0] = '\0';
    if (m_pTemplate)
        m_pTemplate->m_multiStringList.GetEntry(list, entry, buffer, "");
}

void VTCallback::ClearStringList(int list)
{
    if (m_pTemplate)
        m_pTemplate->m_multiStringList.Clear(list);
}

// ---- Menus, help and sub-templates come with the window -------------------------------------------



void VTCallback::GetFullPath(char* buffer, const char* name)
{
    if (!buffer)
        return;
    char instruments[256] = {};
    if (m_pBasics)
        m_pBasics->MainGetInstrPath(instruments, sizeof instruments);
    // The definition path is cut in place to its folder: "Synths/Lead.def" becomes "Synths". Both
    // kinds of slash are looked for, and the later of the two counts.
    char definition[80] = {};
    if (m_pSynth)
        GetDefn(m_pSynth, definition, sizeof definition);
    // The folder of the definition: up to its last separator.
    char* cut = std::max(std::strrchr(definition, '\\'), std::strrchr(definition, '/'));
    if (cut)
        *cut = '\0';
    else
        definition[0] = '\0';
    // The caller's buffer must hold the instrument path, the folder, the name and two slashes,
    // since no size is passed. A null name leaves the path ending in a slash.
    std::sprintf(buffer, "%s/%s/%s", instruments, definition, name ? name : "");
}

void VTCallback::Reserved125() {}
int VTCallback::GetKnobRightClickMode() { return m_pEdit ? m_pEdit->m_knobRightClickMode : 0; }
int VTCallback::GetStringListDblClkMode() { return m_pEdit ? m_pEdit->m_stringListDblClkMode : 0; }

// ---- IDs ------------------------------------------------------------------------------------------

bool VTCallback::TestId(int id) { return m_pIdsInUse ? !m_pIdsInUse->Has(id) : GetControl(id) == nullptr; }

// TestId answers true for an id that is still free. A free id is kept as asked, and a taken one is
// swapped for the next from GetNextId.
int VTCallback::GetUniqueId(int id) { return TestId(id) ? id : GetNextId(); }
// There is one storage place, so a second StoreId before RecallId replaces the first mark.
void VTCallback::StoreId() { m_storedId = m_nextId; }
void VTCallback::RecallId() { m_nextId = m_storedId; }
void VTCallback::RefreshMiniWindows() {}

void VTCallback::GetIdLimits(int& min, int& max)
{
    min = m_idMin;
    max = m_idMax;
}

// Moves the counter up but never back: with the next id at 100, passing 150 makes it 151, while
// passing 50 leaves it at 100. This keeps ids already met while loading below the counter.
void VTCallback::SetNextId(int id)
{
    if (id >= m_nextId)
        m_nextId = id + 1;
}

// ---- Data pointers --------------------------------------------------------------------------------

VTCommon* VTCallback::CreateCommon(VTControl* control) { return new VTCommon(control, this); }
unsigned char* VTCallback::GetDataPtr() { return m_pData; }
unsigned char* VTCallback::GetBackupPtr() { return m_pExtras ? m_pExtras->m_pBackup : nullptr; }
bool VTCallback::GetWJMode() { return m_pEdit && m_pEdit->m_wjMode; }

// Takes a pointer to the header and keeps one to the data behind it, returning the former pointer
// in header form so that it can be passed back in later. With a 32-byte header, a block at 1000 is
// kept as 1032 and returned as 1000.
unsigned char* VTCallback::SetDataPtr(unsigned char* data)
{
    // The header size subtracted is that of the synth set now. If SetInfo brings in a synth with
    // another header size in between, the returned pointer no longer matches the one passed in.
    unsigned char* previous = m_pData && m_pSynth ? m_pData - m_pSynth->m_headerSize : m_pData;
    // Without a synth the header size is unknown, so null is stored even for a valid pointer.
    // Callers must use SetInfo first.
    m_pData = data && m_pSynth ? data + m_pSynth->m_headerSize : nullptr;
    // The span is cleared whenever the pointer, the synth or the data file changes, so that
    // nothing held in it is carried over from the former data.
    m_span = {};
    // The extras keep their own copy of the data pointer; changing m_pData without this line would
    // leave them on the old patch.
    if (m_pExtras)
        m_pExtras->m_pPatch = m_pData;
    return previous;
}

int VTCallback::MainRandom(int value) { return m_pBasics ? m_pBasics->MainRandom(value) : 0; }

// The data pointer is not adjusted for the new header size, so a change of synth has to be
// followed by SetDataPtr.
void VTCallback::SetInfo(Synth* synth)
{
    m_pSynth = synth;
    m_span = {};
}
Synth* VTCallback::GetInfo() { return m_pSynth; }
VTBasics* VTCallback::GetVTBasics() { return m_pBasics; }

// Changes which file is current but not the data pointer; the bytes being edited stay the same
// until SetDataPtr is called.
void VTCallback::SetDataFile(DataFile* file)
{
    m_pDataFile = file;
    m_span = {};
    if (m_pExtras)
        m_pExtras->m_pDataFile = file;
}

// Falls back to the file noted in the extras, so the answer can be set even when this callback
// holds no file of its own.
DataFile* VTCallback::GetDataFile()
{
    if (m_pDataFile)
        return m_pDataFile;
    return m_pExtras ? m_pExtras->m_pDataFile : nullptr;
}

void VTCallback::SetUndoDirty(bool armed) { m_undoArmed = armed ? 1 : 0; }
CRgn* VTCallback::GetClipRgn() { return m_pClipRgn; }

void VTCallback::SetLocalMousePos(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
}

void VTCallback::GetLocalMousePos(int* x, int* y)
{
    if (x)
        *x = m_mouseX;
    if (y)
        *y = m_mouseY;
}

// The function and its user value belong together and are replaced as a pair; passing null as the
// function leaves no callback stored.
void VTCallback::SetHostAutomation(VTHostAutomationFn callback, int64_t user)
{
    m_hostAutomation = callback;
    m_hostUser = user;
}

// ---- Layers ---------------------------------------------------------------------------------------

int VTCallback::isLayerVisible(int layer)
{
    // Out of range gives -1, which counts as true in a plain condition, so callers have to compare
    // the answer with 1.
    if (layer < 0 || layer >= kLayerCount)
        return -1;
    // An empty table means that each layer is visible; the table is built on the first hide.
    if (m_layerVisible.empty())
        return 1;
    // Layer 130 is bit 2 of word 2, since 130 / 64 is 2 with 2 left over.
    return (m_layerVisible[static_cast<size_t>(layer) / 64] >> (layer % 64)) & 1 ? 1 : 0;
}

void VTCallback::setLayerVisible(int layer, bool visible)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    // Showing a layer needs no table, as it is visible already. The first hide fills the table
    // with ones, so the other layers stay visible when this one's bit is cleared.
    if (m_layerVisible.empty()) {
        if (visible)
            return;
        m_layerVisible.assign(kLayerCount / 64, ~uint64_t{0});
    }
    // The 1 must be 64 bits wide: the shift goes up to 63, which is too far for a plain int.
    const uint64_t bit = uint64_t{1} << (layer % 64);
    uint64_t& word = m_layerVisible[static_cast<size_t>(layer) / 64];
    word = visible ? word | bit : word & ~bit;
}

// Hiding and showing go to the editor document as messages. The visibility bits are not changed
// here; setLayerVisible does that.
void VTCallback::LayerHide(int layer) { SendLayerRecord(kMsgLayerHide, layer); }
void VTCallback::LayerShow(int layer) { SendLayerRecord(kMsgLayerShow, layer); }

void VTCallback::SendLayerRecord(BYTE code, int layer)
{
    Message record = {};
    record.m_code = code;
    // The layer number is carried in a pointer-sized slot as a plain number, so the receiver must
    // convert it back and not follow it.
    record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(layer));
    DocSendMessage(EditDocument(), WM_VT_MESSAGERECORD, 0, reinterpret_cast<LPARAM>(&record));
}


void VTCallback::InvalidateVisible()
{
    if (m_pTemplate)
        m_pTemplate->m_controls.InvalidateVisible(false);
}

// ---- Documents and the set ------------------------------------------------------------------------

VTDoc* VTCallback::EditDocument() { return m_pBasics ? m_pBasics->GetDoc() : nullptr; }
// The same document as from EditDocument and GetEditDoc; the three names lead to one pointer.
VTDoc* VTCallback::GetDoc() { return m_pBasics ? m_pBasics->GetDoc() : nullptr; }
VTDoc* VTCallback::GetEditDoc() { return m_pBasics ? m_pBasics->GetDoc() : nullptr; }
VTDoc* VTCallback::GetGrpDoc() { return m_pBasics ? m_pBasics->GetGrpDoc() : nullptr; }
bool VTCallback::inGroup() { return GetGrpDoc() != nullptr; }

CWnd* VTCallback::GetDBWindow() { return m_pEdit ? m_pEdit->m_pOwnerWnd : nullptr; }
CWnd* VTCallback::GetSetWindow() { return inGroup() ? GetDBWindow() : nullptr; }

// Packs a command for the set's document into a record on the stack and sends it. The value field
// goes both ways: it carries `value` out, and what the receiver leaves there comes back through
// `result`.
LRESULT VTCallback::SendRecordToSet(BYTE code, int64_t value, void* a, void* b, void* c,
                                    int64_t* result)
{
    VTDoc* set = GetGrpDoc();
    // Outside a set `result` is not written, so callers that read it must give it a starting
    // value, as GetBankValEx does.
    if (!set)
        return 0;
    Message record = {};
    record.m_code = code;
    record.m_value = value;
    record.m_args[0] = a;
    record.m_args[1] = b;
    record.m_args[2] = c;
    const LRESULT answer =
        DocSendMessage(set, WM_VT_MESSAGERECORD, 0, reinterpret_cast<LPARAM>(&record));
    // Read after the send, because the receiver puts its reply into the record itself; the return
    // value of the send is a separate answer.
    if (result)
        *result = record.m_value;
    return answer;
}

namespace {
void* CallbackArg(intptr_t value) { return reinterpret_cast<void*>(value); }
}  // namespace

// The component and patch travel as numbers in the first and third slots, with the text buffer
// between them. Its size is not sent, so it must be big enough for the names the set writes.
int VTCallback::GetNameString(int component, int patch, char* buffer)
{
    return static_cast<int>(SendRecordToSet(kMsgSetGetName, 0, CallbackArg(component), buffer, CallbackArg(patch),
                                            nullptr));
}

int VTCallback::SetNameString(int component, int patch, const char* text)
{
    // The cast is there because the record's slots are not const; the same slot carries a buffer
    // to be filled in GetNameString.
    return static_cast<int>(SendRecordToSet(kMsgSetRename, 0, CallbackArg(component),
                                            const_cast<char*>(text), CallbackArg(patch), nullptr));
}

VTControl* VTCallback::GetControlEx(int editor, int id)
{
    VTDoc* set = GetGrpDoc();
    return set ? reinterpret_cast<VTControl*>(DocSendMessage(set, WM_VT_GETCONTROLEX,
                                                             static_cast<WPARAM>(editor), id))
               : nullptr;
}

// The set's window command names its component in the record's third argument, after the
// command's value, as the macros' GrpSELECT to GrpOPEN do.
int VTCallback::SetCommand(int command, int item, int argument)
{
    // Item and argument swap places here. GrpMove on item 3 to x 10, y 20 packs 1310730 and sends
    // the record as (5, 1310730, 3).
    return GrpCommand(command, argument, item);
}

int VTCallback::GrpSelect(int item) { return SetCommand(kGrpSelect, item, 0); }
int VTCallback::GrpIcon(int item) { return SetCommand(kGrpIcon, item, 0); }
int VTCallback::GrpShow(int item) { return SetCommand(kGrpShow, item, 0); }
int VTCallback::GrpHide(int item) { return SetCommand(kGrpHide, item, 0); }
// The mask keeps a negative x inside the low half: -1 becomes 65535, where unmasked it would set
// all the bits of y as well.
int VTCallback::GrpMove(int item, int x, int y) { return SetCommand(kGrpMove, item, (x & 0xFFFF) | (y << 16)); }

int VTCallback::GrpSize(int item, int width, int height)
{
    // Packed like a position, width low and height high: 640 by 480 becomes 480 * 65536 + 640 =
    // 31457920.
    return SetCommand(kGrpSize, item, (width & 0xFFFF) | (height << 16));
}

int VTCallback::GrpToFront(int item) { return SetCommand(kGrpToFront, item, 0); }
int VTCallback::GrpToBack(int item) { return SetCommand(kGrpToBack, item, 0); }
int VTCallback::GrpOpen(int item) { return SetCommand(kGrpOpen, item, 0); }

// Sends the arguments in the order given, without the swap that SetCommand makes; callers of this
// slot must already use the record's order.
int VTCallback::GrpCommand(int command, int item, int argument)
{
    return static_cast<int>(SendRecordToSet(kMsgSetCommand, 0, CallbackArg(command), CallbackArg(item),
                                            CallbackArg(argument), nullptr));
}

// The set reads these records as (byte index, component, patch), the value in the value field.
int VTCallback::GetBankValEx(int component, int patch, int parameter)
{
    int64_t result = 0;
    // A zero answer means that no value was delivered, and the method then returns 0, which
    // callers cannot tell from a stored value of 0.
    if (!SendRecordToSet(kMsgSetGetValue, 0, CallbackArg(parameter), CallbackArg(component), CallbackArg(patch), &result))
        return 0;
    return static_cast<int>(result);
}

int VTCallback::SetBankValEx(int component, int patch, int parameter, int value)
{
    return static_cast<int>(SendRecordToSet(kMsgSetSetValue, value, CallbackArg(parameter), CallbackArg(component),
                                            CallbackArg(patch), nullptr));
}

void VTCallback::SetLButtonDown(bool down) { m_lButtonDown = down ? 1 : 0; }
bool VTCallback::GetLButtonDown() { return m_lButtonDown != 0; }

int VTCallback::MovBytes(Synth* synth, unsigned char* source, unsigned char* dest, int length,
                         int offset, int count)
{
    // Bare buffers: each taken to hold one patch of the instrument.
    const int size = GetBytesFromVoiceBytes(synth);
    return ::MovBytes(synth, source, size, dest, size, length, offset, count);
}

void VTCallback::Reserved143() {}
void VTCallback::Reserved144() {}
void VTCallback::Reserved168() {}
void VTCallback::Reserved169() {}
void VTCallback::Reserved170() {}
void VTCallback::Reserved171() {}
void VTCallback::Reserved228() {}
void VTCallback::TestCtl(int id) {}
void VTCallback::TestLayer(int layer) {}
void VTCallback::TestMasterLayer(int layer) {}
void VTCallback::TestAll() {}
void VTCallback::TestEnd() {}

// ---- Counted strings ------------------------------------------------------------------------------

void VTCallback::SaveString(unsigned char** cursor, int* remaining, const char* text)
{
    if (!cursor || !*cursor || !remaining)
        return;
    const int length = text ? static_cast<int>(std::min<size_t>(std::strlen(text), kCountedTextMax)) : 0;
    // The string is written whole or not at all. When it does not fit, cursor and remaining stay
    // as they were, and comparing them is how a caller can notice.
    if (length + 1 > *remaining)
        return;
    **cursor = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(*cursor + 1, text, static_cast<size_t>(length));
    *cursor += length + 1;
    *remaining -= length + 1;
}

void VTCallback::LoadString(unsigned char** cursor, int* remaining, char* buffer)
{
    // With a null buffer the cursor does not move, so this cannot be used to skip a string.
    if (!buffer)
        return;
    buffer[0] = '\0';
    if (!cursor || !*cursor || !remaining || *remaining < 1)
        return;
    // A length past what is left reads only what is there.
    const int length = std::min<int>(**cursor, *remaining - 1);
    // The characters follow the length byte. With a length byte of 20 but 6 bytes remaining, 5 are
    // copied and remaining drops to 0. The buffer should have 256 bytes, for 255 characters and
    // the terminator.
    std::memcpy(buffer, *cursor + 1, static_cast<size_t>(length));
    buffer[length] = '\0';
    *cursor += length + 1;
    *remaining -= length + 1;
}

// ---- MIDI -----------------------------------------------------------------------------------------

int VTCallback::SendDataPort(unsigned char* bytes, int length)
{
    if (!bytes || length <= 0 || !m_pSynth)
        return 0;
    // The channel is written into the caller's own bytes before the send, so the buffer is changed
    // afterwards, even when there are no basics to send it.
    Channelize(bytes, length);
    VTBasics* basics = m_pBasics;
    return basics ? basics->SendDataPort(bytes, static_cast<unsigned>(length), m_pSynth->m_portOut)
                  : 0;
}

// Puts the current channel into one message, in place. A system exclusive message takes it at the
// position the synth names, a channel message in its status byte. Data bytes below 0x80 and status
// bytes above 0xF0 at the start are left alone.
void VTCallback::Channelize(unsigned char* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    if (bytes[0] == 0xF0) {
        if (!m_pSynth)
            return;
        const DWORD position = m_pSynth->m_channelPos;
        const int channel = m_pSynth->m_auditionChannel;
        // Position 0 means that the message has no channel byte, as byte 0 is the 0xF0 itself.
        // With m_setup191 above 15 the whole byte becomes the channel; otherwise its upper half is
        // kept, so 0x10 with channel 2 becomes 0x12.
        if (position != 0 && position < static_cast<DWORD>(length))
            bytes[position] = m_pSynth->m_setup191 > 15
                                  ? static_cast<unsigned char>(channel)
                                  : static_cast<unsigned char>((bytes[position] & 0xF0) + channel);
    } else if (bytes[0] >= 0x80 && bytes[0] <= 0xEF) {
        // The upper half is the message kind and stays: 0x93 with channel 5 becomes 0x95. Just the
        // first byte is changed, so further messages in the same buffer keep their channels.
        bytes[0] = static_cast<unsigned char>((bytes[0] & 0xF0) | (GetVVar(kVVarChannel) & 0x0F));
    }
}

void VTCallback::SendDelayMsg(int milliseconds)
{
    if (m_pSynth)
        MidiOutDelay(m_pSynth->m_portOut, milliseconds);
}

void VTCallback::SetWaitForAck(unsigned char* reply, int timeout)
{
    if (m_pSynth && reply)
        MidiOutWaitForAck(m_pSynth->m_portOut, m_pSynth->m_portIn, reply, timeout);
}

void VTCallback::ClrWaitForAck()
{
    if (m_pSynth)
        MidiOutClrWaitForAck(m_pSynth->m_portOut);
}

int VTCallback::GetStringListPopupLimit() { return m_pEdit ? m_pEdit->m_stringListPopupLimit : 0; }

void VTCallback::ForceRecordState(int state)
{
    if (m_pEdit)
        InAMidiForceRecordState(state);
}

void VTCallback::StopTransmit()
{
    // Covers both a missing synth and a port number for which there is no open port object.
    if (MidiOutPort* port = m_pSynth ? GetMidiOutPort(m_pSynth->m_portOut) : nullptr)
        port->StopTransmit();
}

bool VTCallback::GetMidiOutPortIsBusy()
{
    MidiOutPort* port = m_pSynth ? GetMidiOutPort(m_pSynth->m_portOut) : nullptr;
    return port && port->GetActive();
}

void VTCallback::DrvListBlockSysXProcessing(int flag)
{
    if (!m_pEdit || !m_pEdit->m_pOwnerWnd || !m_pSynth)
        return;
    // Switching on uses SendMessage, which returns after the owner window has handled it, so the
    // block is in force for what the caller does next. Switching off is posted and takes effect
    // when the owner reaches it in its queue.
    if (flag != 0)
        m_pEdit->m_pOwnerWnd->SendMessage(WM_VT_BLOCKSYSX, static_cast<WPARAM>(flag),
                                          m_pSynth->m_portIn);
    else
        m_pEdit->m_pOwnerWnd->PostMessage(WM_VT_BLOCKSYSX, 0, m_pSynth->m_portIn);
}

// ---- Help, windows, sub-templates -----------------------------------------------------------------

void VTCallback::PDFHelp(int id)
{
    if (m_pdfFile.IsEmpty())
        return;
    // The first entry for the id decides and ends the search, so a later duplicate is not reached.
    // A page of -1 marks an id that is known but has no page to open.
    for (size_t i = 0; i < m_pdfIds.size(); ++i) {
        if (m_pdfIds[i] == id) {
            if (m_pdfPages[i] != -1)
                OpenHelpFileAtPage(m_pdfFile, m_pdfPages[i]);
            return;
        }
    }
}

void VTCallback::AddToPDFHelp(int id, int page)
{
    // The two arrays are read with one index, so an id and its page must always be added together.
    m_pdfIds.push_back(id);
    m_pdfPages.push_back(page);
}

// Null or an empty name turns the PDF help off, since PDFHelp returns early without a file; the id
// table is kept.
void VTCallback::SetPDFHelpFile(const char* name) { m_pdfFile = name ? name : ""; }

void VTCallback::ShowHelpForControl(VTControl* control)
{
    if (m_pEdit)
        m_pEdit->ShowHelpForControl(control);
}

void VTCallback::AddRemoveSubWindow(CWnd* window, bool add)
{
    // One search serves both directions: a window already listed is not added twice, and removing
    // one that is not listed does nothing. The list holds bare pointers, so a window should be
    // taken out before it is destroyed.
    for (int i = 0; i < m_subWindows.GetSize(); ++i) {
        if (m_subWindows.GetAt(i) == window) {
            if (!add)
                m_subWindows.RemoveAt(i);
            return;
        }
    }
    if (add && window)
        m_subWindows.Add(window);
}

CPtrArray* VTCallback::GetSubWindowList() { return &m_subWindows; }
void VTCallback::OpenHelpFile(const char* name, int page, int editor, int control, int selector)
{
    // Opens the page when no control is named; with any other control number nothing happens. The
    // editor and selector arguments are not used.
    if (control == 0)
        OpenHelpFileAtPage(name, page);
}

VTTemplate* VTCallback::CreateTemplateFromFile(const char* name) { return nullptr; }
bool VTCallback::isInControl(VTTemplate* subTemplate, CPoint point) { return false; }
void VTCallback::PaintTemplate(VTTemplate* subTemplate, CDC* dc, int x, int y) {}
bool VTCallback::GetDelayRender() { return false; }
void VTCallback::SetDelayRenderDirty()
{
    // The flag is the editor template's; a sub-template's callback has none.
    if (auto* doc = dynamic_cast<VTEditDoc*>(m_pTemplate))
        doc->m_renderPending = 1;
}

void VTCallback::CreateBackup(const char* description)
{
    if (!m_pEdit || !m_pEdit->m_pDoc)
        return;
    // The label is set before the backup so that it is already in place when the document makes
    // the copy.
    m_pEdit->m_pDoc->SetUndoLabel(description);
    m_pEdit->m_pDoc->CreateBackup();
}

void VTCallback::SetCursor(int cursor) {}

int VTCallback::getSkinStyle()
{
    return m_pEdit && m_pEdit->m_pDoc ? m_pEdit->m_pDoc->m_skinStyle : 0;
}

HWND VTCallback::GetMainWndHandle() { return ::GetMainWndHandle(); }

int VTCallback::SynUnCompile(char** text, short lines, short max, unsigned char* code,
                             short length)
{
    // The `::` picks the free function; without it the member would call itself without end. The
    // same holds for SynCompile.
    return ::SynUnCompile(text, lines, max, code, length);
}

int VTCallback::SynCompile(char** text, short lines, short length, unsigned char* code,
                           short max)
{
    return ::SynCompile(text, lines, length, code, max);
}

void VTCallback::SetGadgetActive(bool active)
{
    // The flag lives in the window, so a call made without one is lost and not kept for a window
    // opened later.
    if (m_pEdit)
        m_pEdit->m_gadgetActive = active;
}


void VTCallback::SetTestOutsideRange(bool flag)
{
    if (m_pEdit)
        m_pEdit->m_testOutsideRange = flag;
}
