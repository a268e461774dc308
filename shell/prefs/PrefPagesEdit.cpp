// The Patch and Bank pages: the patch editor's and the bank window's preferences.
#include <cstring>

#include "core/Settings.h"
#include "core/VTBasics.h"
#include "hostshim/Dialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "shell/prefs/PrefPages.h"

namespace {


// Ties the controls of the Patch and Bank preference pages to the settings kept in VTBasics. Each
// Bind pairs control numbers with accessor functions that both read and store a value. Each
// Arrange then adapts the page to where it runs, hiding what does not apply in the
// single-instrument editor or the plug-in. Only the Patch page handles a command of its own, the
// font button, which changes the program's font record directly.
constexpr int kFontButton = 110;

}  // namespace

// ---- Patch -----------------------------------------------------------------------------------

VTPropPatchEdit::VTPropPatchEdit() : VTPropPage(17, "VTPropPatchEdit", "Patch") {}

void VTPropPatchEdit::Bind()
{
    VTBasics*& b = m_basics;
    Group(102, Of(b, &VTBasics::MainRightMouseButton));
    Check(115, Of(b, &VTBasics::MainPlayAfterEdit));
    Check(2014, Of(b, &VTBasics::MainDisplayParameterHelp));
    Check(2015, Of(b, &VTBasics::MainActivateOnMouseOver));
    // The status-bar choice exists only in the single-instrument editor; the items are set
    // when the page opens, so Bind gives the three common ones.
    Choice(2022, Of(b, &VTBasics::MainNumericPopup), {"None", "Knobs and Sliders", "All Controls"});
    Group(117, Of(b, &VTBasics::MainUpdatePatch));
    Group(2016, Of(b, &VTBasics::MainMouseEdit));
    Group(2019, Of(b, &VTBasics::MainKnobEdit));
    Check(2021, Of(b, &VTBasics::MainAutoPopup));
    // Shown less one, so the field runs from -1 (off) to 127.
    Number(107, Of(b, &VTBasics::MainMasterController), 0, 128, -1);
    Choice(112, Of(b, &VTBasics::MainRandom), NumberItems(0, 100));
    Choice(120, Of(b, &VTBasics::MainRefresh), NumberItems(1, 119));
    Check(2026, Of(b, &VTBasics::MainGridDefault), true);
    Number(108, Of(b, &VTBasics::MainGridW), 1, 255, 0, 9);
    Number(109, Of(b, &VTBasics::MainGridH), 1, 255, 0, 9);
    Check(2029, Of(b, &VTBasics::MainShowSelectedControl), true);
    // MainStoreBitmaps is a free function and not a VTBasics member, so it is wrapped in a lambda
    // instead of going through Of.
    Check(2040, [](int v) { return MainStoreBitmaps(v); });
    Check(2044, Of(b, &VTBasics::MainNoMouseLimit));
    Group(2055, Of(b, &VTBasics::MainStoreIn));
    Choice(2058, Of(b, &VTBasics::MainMouseSens), NumberItems(1, 4));
    Check(2045, Of(b, &VTBasics::MainLeftHandTouch));
    Check(2046, Of(b, &VTBasics::MainTouchScreenEditing));
    Choice(2024, Of(b, &VTBasics::MainLockToMouse), {"Always On", "Always Off", "Use Editor"});
    Check(2047, Of(b, &VTBasics::MainInvertScrollWheelInput));
}

void VTPropPatchEdit::Arrange()
{
    if (SingleInstrument()) {
        // Bind's three items stand for the values 0 to 2, and the added line is 3. The selection
        // is set again because a stored 3 had no item to select before this.
        CComboBox* popups = Combo(2022);
        popups->AddString("All Controls in Status Bar");
        popups->SetCurSel(m_basics->MainNumericPopup(-1));
        for (int id : {120, 2026, 108, 109, 2045, 2046, 2041, 2042, 2043})
            Hide(id);
    }
    if (InPlugin()) {
        Hide(2022);
        Hide(2078);
    }
    // Hidden wherever the page runs, although Bind ties it to a setting.
    Hide(2044);
}

// True means the click was dealt with, which includes the case where there is no font record to
// edit.
bool VTPropPatchEdit::Command(int id, UINT code)
{
    if (id != kFontButton || code != BN_CLICKED)
        return false;
    tagLOGFONT* font = m_basics->MainLogFont();
    if (font == nullptr)
        return true;
    // A height of 0 marks a record not filled in yet; it gets Arial at height 12 so the chooser
    // has a font to start from. These values are written before the chooser opens, so they stay
    // even if it is cancelled.
    if (font->lfHeight == 0) {
        font->lfHeight = 12;
        font->lfWidth = 12;
        font->lfCharSet = 0;
        font->lfOutPrecision = 0;
        font->lfClipPrecision = 0;
        font->lfQuality = 0;
        font->lfPitchAndFamily = 0x30;
        std::strcpy(font->lfFaceName, "Arial");
    }
    tagCHOOSEFONT choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = m_hWnd;
    // Points at the program's own record, so the chosen font lands there and nothing has to be
    // copied back.
    choice.lpLogFont = font;
    choice.iPointSize = 120;
    choice.nSizeMin = 5;
    choice.nSizeMax = 32;
    // Nonzero means the user confirmed a font; after a cancel the page is not marked as modified.
    if (ChooseFont(&choice) != 0) {
        m_basics->MainEnlarge(3);
        SetModified(true);
    }
    return true;
}

// ---- Bank ------------------------------------------------------------------------------------

VTPropBankEdit::VTPropBankEdit() : VTPropPage(18, "VTPropBankEdit", "Bank") {}

void VTPropBankEdit::Bind()
{
    // A reference to the member itself, so the audition lambda below, which captures it by
    // reference, stays valid after Bind returns and sees the current m_basics. In that lambda a
    // ticked box, 1, is stored as 0 and an unticked one as 1, while a negative value only reads.
    VTBasics*& b = m_basics;
    Group(113, Of(b, &VTBasics::MainBankDnDMode));
    Group(118, Of(b, &VTBasics::MainBankDnDExtMode));
    // The accessor stores whether audition is off and reports whether it is on.
    Check(106, [&b](int v) { return v < 0 ? b->MainAudition(-1) : b->MainAudition(v != 0 ? 0 : 1); });
    Group(102, Of(b, &VTBasics::MainBankAudition));
    Check(104, Of(b, &VTBasics::MainBackup));
    Check(105, Of(b, &VTBasics::MainBankRespondToPatchChange));
    Check(2028, Of(b, &VTBasics::MainShowParentChildRelationships));
    Check(2030, Of(b, &VTBasics::MainEditPatchUsingPatchNumber));
    Check(2031, Of(b, &VTBasics::MainBankSaveCurrentPatchEdits));
    Check(2032, Of(b, &VTBasics::MainBankSplitInGroup));
}

void VTPropBankEdit::Arrange()
{
    // These two are hidden in every environment, 2032 even though it is bound above; 104 and 2031
    // disappear only in the single-instrument editor.
    Hide(2032);
    Hide(2054);
    if (SingleInstrument()) {
        Hide(104);
        Hide(2031);
    }
}
