// VTControl: the base property rows of every control and the shared font of the rows.
#include <cstring>
#include <mutex>

#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "hostshim/App.h"
#include "templates/ParmEdit.h"

namespace {

// The position in the list is the value of m_style, which is saved in records, so entries must not
// be reordered. Style 0 is the one SetSelected accepts outside authoring.
const char* const kStyleNames[] = {"Edit Ctrl", "Background Ctrl", "Foreground Ctrl",
                                   "Foreground Edit"};
// Indexed by m_frameStyle, which is saved too: new names belong at the end.
const char* const kFrameNames[] = {
    "Flat",           "2 Pixel Lowered",    "2 Pixel Raised",    "2 Pixel Lower (Rnd)",
    "2 Pixel Raised (Rnd)", "1 Pixel Lowered", "1 Pixel Raised", "Flat, 1 pix indent",
    "Flat, 2 pix indent", "Flat, 3 pix indent", "Flat, 1 pix black", "Flat, 2 pix black",
    "Flat, 1 pix dk gray", "Flat, 2 pix dk gray"};

CFont* g_rowFont = nullptr;  // the rows' font, made once and kept for the run
std::once_flag g_rowFontMade;

// A moved control: the editor re-sorts its controls and sizes its picture again.
void Resize(VTCallback& callback)
{
    // The whole picture is invalidated, not just one control, because its size and the drawing
    // order may both have changed.
    callback.SortControls();
    callback.CalcBitmapSize();
    CRect all;
    callback.GetBitmapRect(&all);
    callback.InvalidateRect(&all);
}

void OnMoved(ParmEdit& row) { Resize(*row.m_pControl->GetCallback()); }
// The control handles its new size first; only then is the editor sorted and measured again.
void OnSized(ParmEdit& row)
{
    row.m_pControl->OnSize();
    Resize(*row.m_pControl->GetCallback());
}
void OnControlRowsRedraw(ParmEdit& row) { row.m_pControl->Invalidate(false); }
// The row edits the initial level, but painting uses m_transparency, so the value is copied across
// to show at once.
void OnTransparency(ParmEdit& row)
{
    row.m_pControl->m_transparency = row.m_pControl->m_initTransparency;
    row.m_pControl->Invalidate(false);
}
// The layer takes part in the order of the controls, so they are sorted before the redraw.
void OnLayer(ParmEdit& row)
{
    row.m_pControl->GetCallback()->SortControls();
    row.m_pControl->Invalidate(false);
}
// Drops the selection whenever the lock is switched, so a control just locked does not stay
// selected.
void OnLock(ParmEdit& row)
{
    row.m_pControl->SetSelected(0);
    row.m_pControl->Invalidate(false);
}

}  // namespace

// Adds the rows that edit this control. They point straight at its fields, so the control must
// outlive them, and an edit changes the field itself before any callback updates the screen.
void VTControl::BuildParmEditList(CPtrArray& rows, bool)
{
    rows.Add(new TextEdit(m_name, *this, nullptr, "Name",
                          "The name of the parameter to display in the popup", nullptr, 0));
    rows.Add(new TextEdit(EditHelp(), *this, nullptr, "Help",
                          "The parameter description to display in the help line", nullptr, 0));
    rows.Add(new UWordEdit(&m_id, 0, 65535, *this, nullptr, "Id",
                           "Control identifier used to identify the control so it can receive "
                           "commands",
                           nullptr));
    rows.Add(new UWordEdit(&m_oldId, 0, 65535, *this, nullptr, "Old Id",
                           "Control identifier used to identify compound controls from previous "
                           "versions",
                           nullptr));
    struct Position {
        short* field;
        const char* label;
        const char* help;
        ParmEdit::Callback callback;
    };
    // Moving needs only a new sort and measurement, while a new size must also reach the control's
    // OnSize.
    const Position positions[] = {
        {&m_left, "Left Edge", "The x value of the upper left corner of the control", OnMoved},
        {&m_top, "Top Edge", "The y value of the upper left corner of the control", OnMoved},
        {&m_width, "Width", "The width of the control", OnSized},
        {&m_height, "Height", "The height of the control", OnSized},
    };
    for (int i = 0; i < 4; ++i) {
        const Position& p = positions[i];
        // The four rows are kept as well as added, so that UpdateWJControls can refresh them after
        // a move. The pointers must not outlast the rows.
        m_positionRows[i] = new SWordEdit(p.field, 0, 65535, *this, nullptr, p.label, p.help,
                                          p.callback);
        rows.Add(m_positionRows[i]);
    }
    rows.Add(new UByteListEdit(&m_style, ListNames(kStyleNames), 0, *this, nullptr, "Control Style",
                               "Check for controls to place behind all editing controls",
                               OnControlRowsRedraw));
    rows.Add(new UByteEdit(&m_initTransparency, 0, 255, *this, nullptr, "Init Transparency",
                           "The transparency level for this control 0 = no transparency",
                           OnTransparency));
    // Has no callback: the change does not hide the control now, but takes effect when a saved
    // record is loaded.
    rows.Add(new CheckEdit(&m_createHidden, nullptr, *this, nullptr, "Create Hidden",
                           "The control is created hidden"));
    rows.Add(new UWordEdit(&m_layer, 0, 65535, *this, nullptr, "Layer",
                           "Assign the control to a specific layer", OnLayer));
    rows.Add(new UByteListEdit(&m_frameStyle, ListNames(kFrameNames), 0, *this, nullptr,
                               "Frame Style", "Set the type of auto framing for the control",
                               OnControlRowsRedraw));
    rows.Add(new CheckEdit(&m_lock, OnLock, *this, nullptr, "Lock",
                           "Stop control from being selected"));
    rows.Add(new CheckEdit(&m_excludeFromWindowSize, nullptr, *this, nullptr,
                           "Exclude from Window Size",
                           "Don't include the control in the window size calculation"));
    rows.Add(new CheckEdit(&m_htmlHelp, nullptr, *this, nullptr, "HTML Help",
                           "Has a custom html help page"));
    rows.Add(new CheckEdit(&m_noKbdFocus, nullptr, *this, nullptr, "No Kbd Focus",
                           "If checked, control can't be selected / get focus with keyboard "
                           "cursors"));
}

// Makes the rows' font on the first call and does nothing afterwards, even if several threads call
// at once.
void VTEditControlInitialize()
{
    std::call_once(g_rowFontMade, [] {
        tagLOGFONT font = {};
        CFont stock;
        // The stock font belongs to the system. It is only borrowed to read its description and is
        // detached before the wrapper goes out of scope, which would otherwise delete the handle.
        stock.Attach(GetStockObject(ANSI_VAR_FONT));
        stock.GetLogFont(&font);
        stock.Detach();
        // Three quarters of the stock size, in whole numbers: a height of 16 becomes 12. The sign
        // of a negative height is kept.
        font.lfHeight = font.lfHeight * 3 / 4;
        font.lfWidth = font.lfWidth * 3 / 4;
        std::strcpy(font.lfFaceName, "Arial");
        g_rowFont = new CFont;
        g_rowFont->CreateFontIndirect(&font);
    });
}

// Makes the font if needed, so callers need no set-up of their own. The font is shared by all rows
// and must not be deleted by the caller.
CFont* VTEditControlArial()
{
    VTEditControlInitialize();
    return g_rowFont;
}

// Also makes sure the font exists before the module handle is given out.
HMODULE VTEditControlInstance()
{
    VTEditControlInitialize();
    return AfxGetInstanceHandle();
}
