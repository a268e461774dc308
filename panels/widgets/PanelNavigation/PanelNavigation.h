// PanelNavigation: the device's two-row page selector, hosted by the global editor of a set as
// custom control 1294 (and by the program editor as control 9 outside a set). The lower row
// holds the tabs of the device mode shown, the upper row the sub-tabs of the selected lower tab;
// a tab's action brings the right editor of the set forward on its page. Other libraries of the
// device read and move it through its function selectors.
#pragma once

#include <cstdint>

#include "panels/frame/PanelFrame.h"
#include "panels/widgets/PanelNavigation/NavigationTabs.h"

class CFont;
class HsDrawLayer;
class VTDoc;
struct tagRECT;

namespace Nautilus {

// The editors of a set by mode (set list, combination, program, song, global) and the device's
// own number of each mode.
extern const uint16_t NautilusModeIDs[5];
extern const uint8_t ModeMap[5];
constexpr int kModes = 5;

constexpr int GetSetListEditorID() { return 9885; }
constexpr int GetCombiEditorID() { return 9887; }
constexpr int GetProgramEditorID() { return 9902; }
constexpr int GetSongEditorID() { return 9934; }
constexpr int GetWavesequenceEditorID() { return 9952; }
constexpr int GetDrumEditorID() { return 9936; }
constexpr int GetArpEditorID() { return 10000; }
inline const uint16_t* GetModeIDs() { return NautilusModeIDs; }

}  // namespace Nautilus

class PanelNavigation : public VTCustomInterface {
public:
    PanelNavigation();
    ~PanelNavigation() override;

    void Initialize() override;
    void Paint(CDC* dc, void* context, int width, int height) override;
    void LButtonDown(int flags, _VTPoint& point) override;
    void LButtonDblClk(int, _VTPoint&) override {}
    void LButtonUp(int flags, _VTPoint& point) override;
    void OnTimer(unsigned long) override {}
    long Fn(int selector, long a, long b, long c, long d) override;

private:
    // The mode rows, in the order of selector 6.
    enum RowIndex { kSetListRow, kCombiRow, kHD1Row, kSeqRow, kGlobalRow, kEXiRow, kRowCount };

    // Host access.
    VTCallback* Callback() const { return panelframe::CallbackOf(m_pAccess); }
    int OwnEditorId() const;
    VTDoc* SetDoc() const;
    void Redraw();

    // Selectors.
    void SelectPosition(int lower, int upper, bool again);
    // Disables the second oscillator's tabs of a single-oscillator program, on every lower tab
    // of the row or on `only`.
    void UpdateOscillatorTabs(_Row* row, const _Tab* only, bool twoOscillators);
    void Relayout();
    void ChangeMode(long b, long c, long d);
    long Position(const _Row* row) const;
    void UpdateEXiEngines();
    void RestorePosition(int mode);

    // Clicks.
    void ClickUpperRowTab(int index, bool forced);

    // Actions (NavigationActions.cpp).
    void ClickedOnTab(const _Tab* tab);
    void SelectModeWindow(int identifier);
    void HideAllWindowsExcept(int identifier);
    void WaveSequenceMode(int mode);
    void DrumKitMode(int mode);
    void ArpMode(int mode);
    void SubEditorMode(int editor, int variable, int macro, int mode);
    void DisplayAMS();
    void EXiModeTab(int identifier);
    void StoreEXiState();
    void ConfigureEXiEditor(int part);
    int ProgramControlValue(int control);
    void CopyExiTabs();
    void DeleteExiTabs();
    // The work of an action on editor `editor`: through the set by its identifier when the bar
    // routes, else in the bar's own editor.
    void BeginOn(int editor);
    void SetVarOn(int editor, int variable, int value);
    int GetVarOn(int editor, int variable);
    void MacroOn(int editor, int macro);
    void FnOn(int editor, int control, int selector, int a, int b);
    int ControlValueOn(int editor, int control);
    void ShowPage(int editor, int page);

    // Painting (NavigationPaint.cpp).
    HsDrawLayer* TabImage(CDC* dc, bool selected, int width, int height);
    CFont* LabelFont(CDC* dc, CFont* base, int height);
    void DrawText(CDC* dc, const _Tab* tab, const tagRECT& rect);

    int m_tabWidth = 1;
    _Row* m_current = nullptr;
    bool m_routing = false;
    int m_mode = 4;
    int m_exiState = 0;
    long m_exiFlag = 0;
    // Per mode: lower index, upper index and, for the program mode, the EXi tab state; -1 none.
    int8_t m_remembered[Nautilus::kModes][3];
    _Row* m_rows[kRowCount] = {};
    int m_editorChoice = 0;
    // The plain lower tab, unselected and selected, drawn once for its size.
    HsDrawLayer* m_tabImages[2] = {};
    // The labels' font as last fitted, and the font 4 height and bar height it was fitted for.
    CFont* m_labelFont = nullptr;
    int m_labelFontFrom = 0;
    int m_labelFontBar = 0;
    int m_globalEditor = 9884;
};
