// TVTEdit: the File commands Save, Save As and Close with their menu texts, and the layer
// number given to selected controls.
#include <cstdio>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Frame.h"
#include "hostshim/Wnd.h"

namespace {

// RunDocumentCommand maps this same number to FileClose, which passes it on to a group window or
// to a frame that is not an MDI child.
constexpr UINT kCmdFileClose = 57602;
constexpr UINT kMsgCloseChild = 204;

}  // namespace

void TVTEdit::FileSave()
{
    // FileSaveEnable greys the item by m_isPluginView alone, so the command can arrive with no
    // document; it then does nothing.
    if (m_pDoc)
        m_pDoc->doFileSave(false);
}

void TVTEdit::FileSaveAs()
{
    if (m_pDoc)
        m_pDoc->doFileSaveAs(false);
}

void TVTEdit::FileClose()
{
    // A group window takes precedence, and the parent frame is then left alone. SendMessage
    // returns only once the group has handled the close.
    if (m_pGrpWnd != nullptr) {
        m_pGrpWnd->SendMessage(WM_COMMAND, kCmdFileClose, 0);
        return;
    }
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return;
    // Both branches post instead of sending, so a close that destroys this view runs after the
    // handler has returned. An MDI child gets the private message, any other frame the ordinary
    // command.
    if (dynamic_cast<CMDIChildWnd*>(frame) != nullptr)
        frame->PostMessage(kMsgCloseChild);
    else
        frame->PostMessage(WM_COMMAND, kCmdFileClose, 0);
}

void TVTEdit::FileSaveEnable(CCmdUI* ui)
{
    // The plain text stays unless the editor is separate and has a document. The precision cuts
    // the model to 26 characters, and snprintf cuts the whole at 199.
    char text[200] = "&Save";
    const Synth* synth = m_pDoc ? m_pDoc->Info() : nullptr;
    if (IsSeparateEditor() && m_pDoc)
        std::snprintf(text, sizeof text, "&Save %s %.26s", m_pDoc->GetUnitMake(), synth ? synth->m_model : "");
    ui->SetText(text);
    ui->Enable(m_isPluginView ? FALSE : TRUE);
}

void TVTEdit::FileSaveAsEnable(CCmdUI* ui)
{
    const Synth* synth = m_pDoc ? m_pDoc->Info() : nullptr;
    const char* unit = m_pDoc ? m_pDoc->GetUnitMake() : "";
    // 26 characters of the model and the terminator.
    char model[27] = {};
    std::snprintf(model, sizeof model, "%.26s", synth ? synth->m_model : "");
    const bool separate = IsSeparateEditor();
    char text[200] = "Save &As...";
    // The order decides the wording: the plug-in environment comes first, then the
    // single-instrument program, then a separate editor. With unit "A" and model "B", a separate
    // editor reads "Save a Copy of the A B &As..." in a plug-in and "Save A B &As..." otherwise,
    // but "Save Set &As..." in the single-instrument program.
    if (m_pDoc && m_pDoc->m_pluginEnvironment != 0) {
        if (separate)
            std::snprintf(text, sizeof text, "Save a Copy of the %s %s &As...", unit, model);
        else
            std::snprintf(text, sizeof text, "Save a Copy &As...");
    } else if (m_pDoc && m_pDoc->m_pBasics &&
               m_pDoc->m_pBasics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram) {
        std::snprintf(text, sizeof text, "Save Set &As...");
    } else if (separate) {
        std::snprintf(text, sizeof text, "Save %s %s &As...", unit, model);
    }
    ui->SetText(text);
    ui->Enable(m_isPluginView ? FALSE : TRUE);
}

bool TVTEdit::OnUpdateSetLayer() { return m_wjMode && IsGadgetSelected(); }

// ---- The document commands' states and handlers ---------------------------------------------------

bool TVTEdit::IsDocumentCommand(UINT id)
{
    // The same numbers as the cases of RunDocumentCommand. A command added there must be added
    // here too, or it is not recognised as a document command.
    switch (id) {
    case 57602: case 57603: case 57604: case 57643: case 110: case 111: case 112: case 121: case 33636:
    case 33532: case 33548: case 33557: case 33567: case 33568: case 33569: case 33596: case 33598:
    case 33600: case 33604: case 33606: case 33590:
        return true;
    default:
        return false;
    }
}

void TVTEdit::UpdateDocumentCommand(UINT id, CCmdUI* ui)
{
    VTBasics* basics = m_pDoc ? m_pDoc->m_pBasics : nullptr;
    // Without a document there are no basics either, and that counts as stand-alone.
    const bool standAlone = basics == nullptr || basics->MainEnvironment(-1) == 0;
    const int learnMode = m_pDoc ? m_pDoc->m_learnMode : 0;
    bool enable = true;
    switch (id) {
    // These three set the state of their item themselves, so they return before the shared Enable
    // at the end.
    case 57603: FileSaveEnable(ui); return;
    case 57604: FileSaveAsEnable(ui); return;
    case 57643: CeEditUndo(ui); return;
    case 110:
    case 111: enable = RandomizeEnable(); break;
    case 112:
    case 121: enable = MorphEnable(); break;
    case 33532: enable = OnUpdateSetLayer(); break;
    case 33548: enable = m_pWJListEdit != nullptr; break;
    // A mark is set only where one shows: an item given a mark becomes a check item.
    case 33567:
        // In the single-instrument program learn mode 2 marks this item as well as mode 1;
        // elsewhere only mode 1 does. No mark is set while learning is disabled.
        enable = m_disableLearnMode == 0;
        if (enable && (basics && basics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram
                           ? learnMode != 0
                           : learnMode == 1))
            ui->SetCheck(1);
        break;
    case 33596:
        if (learnMode == 0)
            ui->SetCheck(1);
        break;
    case 33598:
        if (learnMode == 2)
            ui->SetCheck(1);
        break;
    case 33568: enable = HasLearnedBinding(false); break;
    case 33569: enable = HasLearnedBinding(true); break;
    case 33600: enable = standAlone; break;
    case 33604: enable = m_pDoc && m_pDoc->inGroup() && standAlone; break;
    case 33606: enable = m_pDoc && m_pDoc->inGroup() && IsOneOrMoreSelected() && standAlone; break;
    // Commands without a rule of their own, such as 57602 or 33557, stay enabled.
    default: break;
    }
    ui->Enable(enable ? TRUE : FALSE);
}

void TVTEdit::RunDocumentCommand(UINT id)
{
    switch (id) {
    case 57602: FileClose(); break;
    case 57603: FileSave(); break;
    case 57604: FileSaveAs(); break;
    case 57643: CmEditUndo(); break;
    case 110: Randomize(); break;
    case 111: PercentRandomize(); break;
    case 112: MorphPatch(); break;
    case 121: Morph(); break;
    case 33636: OnIOSRandomize(); break;
    case 33532: OnSetLayer(); break;
    case 33548: OnLayerList(); break;
    case 33557: OnLayerManager(); break;
    case 33567:
    case 33596:
    case 33598:
        // Stores 1 for 33567, 2 for 33598 and 0 for 33596, the values UpdateDocumentCommand
        // compares when it sets the marks.
        if (m_pDoc)
            m_pDoc->m_learnMode = id == 33567 ? 1 : id == 33598 ? 2 : 0;
        break;
    case 33568: OnClearCCs(); break;
    case 33569: OnClearAllCCs(); break;
    case 33600: OnShowCCandNRPNAssignments(); break;
    case 33604: OnAutomationManager(); break;
    case 33606: OnAddSelectedControlsToAutomationList(); break;
    case 33590: OnInitializeSetallpluginidparametersto(); break;
    default: break;
    }
}
