// TVTEdit: learning a controller or NRPN for the current control, clearing learned bindings,
// the report of every binding, and the host automation commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTEditLrgStringDlg.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/LayerServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "core/SmallServices.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "templates/VTAutomationData.h"

namespace {

using eddoc::kCaption;

// What the learn has seen, for every editor of the run: the last two controller numbers, and
// the NRPN numbers received so far (-1 none).
int g_ccOlder = 0;
int g_ccPrevious = 0;
// A received half lies between 0 and 127, so -1 cannot be mistaken for one.
int g_pendingMsb = -1;
int g_pendingLsb = -1;

// Both halves go together, so that half of an old number cannot pair up with half of a new one.
void ResetPendingNrpn()
{
    g_pendingMsb = -1;
    g_pendingLsb = -1;
}

// The ini key of a control is its m_id in decimal, the same in each of the assignment sections.
std::string Key(const VTControl* control) { return std::to_string(control->m_id); }

// The value written is the number plus one, as the blocks hold it. With a null or empty path
// nothing is written, and the binding lives only in the block.
void WriteKey(const char* section, const VTControl* control, int value, const char* ini)
{
    if (ini == nullptr || ini[0] == 0)
        return;
    const std::string text = std::to_string(value);
    InstrumentIniWrite(section, Key(control).c_str(), text.c_str(), ini);
}

void DeleteKey(const char* section, const VTControl* control, const char* ini)
{
    // Null goes where WriteKey passes the text, under the same section and key.
    if (ini != nullptr && ini[0] != 0)
        InstrumentIniWrite(section, Key(control).c_str(), nullptr, ini);
}

// A refusal: told to the monitor and in a message box.
void Refuse(CWnd* window, VTBasics* basics, const char* text, const char* caption)
{
    if (basics)
        basics->MonitorMsg(text);
    ::MessageBox(window, text, caption, MB_OK);
}

// Block 0 of another control of the array, or null.
VTCommon* OtherFirstBlock(VTControl* other, const VTControl* control)
{
    // Empty slots, the control itself and controls without blocks all come out as null, so the
    // caller needs a single test.
    return other != nullptr && other != control && other->GetNumCommon() > 0 ? other->GetCommon(0) : nullptr;
}

// Blocks hold a number plus one, with 0 for none, and a binding counts as learned when the active
// value is set and differs from the permanent one. With m_controller 8 (CC7), an active 8 is not
// learned but an active 11 (CC10) is. For an NRPN one differing half is enough.
bool Learned(const VTCommon* block)
{
    return block != nullptr &&
           ((block->m_activeController != 0 && block->m_activeController != block->m_controller) ||
            (block->m_activeNrpnMsb != 0 && block->m_activeNrpnMsb != block->m_nrpnMsb) ||
            (block->m_activeNrpnLsb != 0 && block->m_activeNrpnLsb != block->m_nrpnLsb));
}

// Another control's hold on the number being learned.
enum class Claim { Free, Cleared, Refused, Declined };

// The other controls holding the number: one holding it for good refuses the learn; one that
// learned it is cleared of `what` once the user agrees. `holds(first, permanent)` tells whether a
// control's first block holds it; `say(permanent, name, text)` words the message.
template <class Holds, class Say>
Claim ClaimFromOthers(TVTEdit& edit, const VTControl* control, const char* ini, int what, Holds holds, Say say)
{
    // The loop goes on after a clear, because more than one control can hold the number; each
    // holder gets its own question.
    Claim claim = Claim::Free;
    char text[700];
    for (int i = 0; i < edit.m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* other = edit.m_pDoc->m_controls.GetAt(i);
        VTCommon* first = OtherFirstBlock(other, control);
        if (first == nullptr)
            continue;
        // The permanent hold is tested first. ClearCCandNRPN leaves an active value alone when it
        // equals the permanent one, so asking to clear such a control would free nothing.
        if (holds(*first, true)) {
            say(true, other->m_name, text);
            ::MessageBox(&edit, text, kCaption, MB_OK);
            return Claim::Refused;
        }
        if (holds(*first, false)) {
            say(false, other->m_name, text);
            if (::MessageBox(&edit, text, kCaption, MB_YESNO) != IDYES)
                return Claim::Declined;
            edit.ClearCCandNRPN(other, ini, what);
            claim = Claim::Cleared;
        }
    }
    return claim;
}

// The question that assigns `label`, a `kind` message, to the control; one on another channel
// than the editor's is reminded that the editor answers its own channel only.
void AssignQuestion(TVTEdit& edit, const VTControl* control, const char* label, const char* kind, int channel,
                    char (&text)[700])
{
    char name[600] = {};
    // Works on a copy, so the control's own name stays as it is. The copy takes at most 255
    // characters, which leaves the rest of the 600 bytes for SubPopupVariables to expand into.
    std::snprintf(name, 256, "%s", control->m_name);
    edit.SubPopupVariables(name);
    const int used =
        std::snprintf(text, sizeof text, "Would you like to have %s assigned to edit the parameter:\n\"%s\"?", label,
                      name);
    // Channels are compared as 0 to 15 and shown as 1 to 16: a status byte ending in 2 is reported
    // as channel 3. The reminder is appended only if the question fitted whole, since snprintf
    // returns the length it needed and text + used could otherwise lie past the buffer.
    const int own = edit.m_midiChannel & 0x0F;
    if (channel != own && used > 0 && used < static_cast<int>(sizeof text))
        std::snprintf(text + used, sizeof text - static_cast<size_t>(used),
                      "\n\nRemember, the editor will only repond to %s messages on the same MIDI channel.\n"
                      "Currently the editor is using MIDI channel %d and the %s message is on channel %d",
                      kind, own + 1, kind, channel + 1);
}

}  // namespace

// Drops the controller history along with the NRPN halves, so messages from before the reset do
// not count towards the next learn.
void ResetMidiLearnState()
{
    g_ccOlder = 0;
    g_ccPrevious = 0;
    ResetPendingNrpn();
}

// ---- Learn --------------------------------------------------------------------------------------

void TVTEdit::LearnCC(VTControl* control, VTCommon* block, const BYTE* message)
{
    if (control == nullptr || block == nullptr || message == nullptr || !m_pDoc)
        return;
    VTBasics* basics = m_pDoc->m_pBasics;
    const int c = message[1] & 0x7F;
    // A controller is taken when its number comes three times running, which keeps a stray message
    // from starting a learn. In 7, 7, 7 the third finds both stored numbers equal to 7; in 7, 10,
    // 7 the 10 breaks the run. The test must come before the history is shifted below.
    const bool third = g_ccOlder == g_ccPrevious && g_ccPrevious == c;
    g_ccOlder = g_ccPrevious;
    g_ccPrevious = c;
    if (!third)
        return;
    // Runs on each refusal and ahead of the assign question, but not when the user declines to
    // clear another control's binding.
    const auto block_next = [&] {
        if (basics && basics->MainUpdatePatch(-1))
            SetBlockNextActive();
    };
    char text[700];
    // A permanent controller of this control ends the learn before other controls are looked at.
    // The stored value is one too high for display, hence the minus one.
    if (block->m_controller != 0) {
        std::snprintf(text, sizeof text, "CC%d is permanently assigned to this control", block->m_controller - 1);
        Refuse(this, basics, text, kCaption);
        block_next();
        return;
    }
    // For CC10, c is 10 and the stored value is 11.
    if (block->m_activeController == c + 1) {
        std::snprintf(text, sizeof text, "CC%d is already assigned to a control", c);
        Refuse(this, basics, text, nullptr);
        block_next();
        return;
    }
    char ini[1024] = {};
    // One path serves both steps: ClaimFromOthers removes the other control's key from this file,
    // and WriteKey adds the new one to it.
    m_pDoc->BuildIniFile(ini, false);
    // The 1 limits ClearCCandNRPN to the controller, so the other control keeps its learned NRPN.
    const Claim claim = ClaimFromOthers(
        *this, control, ini, 1,
        [c](const VTCommon& first, bool permanent) {
            return (permanent ? first.m_controller : first.m_activeController) == c + 1;
        },
        [c](bool permanent, const char* other, char (&said)[700]) {
            if (permanent)
                std::snprintf(said, sizeof said,
                              "CC%d is already permanently assigned to the control\n\n%s\n\nCC assignments must be "
                              "unique so please select a different CC to assign ?",
                              c, other);
            else
                std::snprintf(said, sizeof said,
                              "CC#%d is currently assigned to the control\n\n%s\n\nCC assignments must be unique. "
                              "Do you want to clear the previous assignment and make a new one?",
                              c, other);
        });
    if (claim == Claim::Refused)
        block_next();
    if (claim == Claim::Refused || claim == Claim::Declined)
        return;
    char label[16];
    std::snprintf(label, sizeof label, "CC#%d", c);
    AssignQuestion(*this, control, label, "CC", message[0] & 0x0F, text);
    block_next();
    // After a clear the user has already agreed to the new assignment in that question, so this
    // one is skipped.
    if (claim != Claim::Cleared && ::MessageBox(this, text, kCaption, MB_YESNO) != IDYES)
        return;
    // The block and the ini get the same plus-one value. The largest, 128 for CC127, still fits
    // the BYTE.
    block->m_activeController = static_cast<BYTE>(c + 1);
    WriteKey("CC Assign", control, c + 1, ini);
}

void TVTEdit::LearnNRPN(VTControl* control, VTCommon* block, const BYTE* message)
{
    if (control == nullptr || block == nullptr || message == nullptr || !m_pDoc)
        return;
    VTBasics* basics = m_pDoc->m_pBasics;
    const int c = message[1] & 0x7F;
    const int v = message[2] & 0x7F;
    // In MIDI, controller 99 carries the high half of an NRPN number and 98 the low half. Another
    // controller in between drops what was collected, so only halves without such an interruption
    // form a number.
    if (c != 98 && c != 99) {
        ResetPendingNrpn();
        return;
    }
    char text[700];
    // One permanent half is enough to refuse, since a learned number would replace both halves.
    if (block->m_nrpnMsb != 0 || block->m_nrpnLsb != 0) {
        std::snprintf(text, sizeof text, "The currently selected control already has a permanent NRPN assignment");
        Refuse(this, basics, text, nullptr);
        ResetPendingNrpn();
        return;
    }
    (c == 99 ? g_pendingMsb : g_pendingLsb) = v;
    // The first half only waits for the second, and they may come in either order: 99 with value 1
    // and 98 with value 8 give MSB 1, LSB 8.
    if (g_pendingMsb < 0 || g_pendingLsb < 0)
        return;
    // Local copies keep the number fixed for the rest of the method, even if the shared halves
    // change while a message box is open.
    const int msb = g_pendingMsb;
    const int lsb = g_pendingLsb;
    if (block->m_activeNrpnMsb == msb + 1 && block->m_activeNrpnLsb == lsb + 1) {
        std::snprintf(text, sizeof text, "This control is already assigned NRPN MSB=%d LSB=%d", msb, lsb);
        Refuse(this, basics, text, nullptr);
        ResetPendingNrpn();
        return;
    }
    char ini[1024] = {};
    m_pDoc->BuildIniFile(ini, false);
    // Both halves must match for another control to hold the number; sharing only the MSB is no
    // conflict. The 2 limits the clearing to the NRPN.
    const Claim claim = ClaimFromOthers(
        *this, control, ini, 2,
        [msb, lsb](const VTCommon& first, bool permanent) {
            return permanent ? first.m_nrpnMsb == msb + 1 && first.m_nrpnLsb == lsb + 1
                             : first.m_activeNrpnMsb == msb + 1 && first.m_activeNrpnLsb == lsb + 1;
        },
        [msb, lsb](bool permanent, const char* other, char (&said)[700]) {
            if (permanent)
                std::snprintf(said, sizeof said,
                              "NRPN MSB %d LSB %d is already permanently assigned to the control\n\n%s\n\nNRPN "
                              "assignments must be unique so please select a different NRPN to assign?",
                              msb, lsb, other);
            else
                std::snprintf(said, sizeof said,
                              "NRPN MSB %d LSB %d is currently assigned to the control\n\n%s\n\nNRPN assignments "
                              "must be unique. Do you want to clear the previous assignment and make a new one?",
                              msb, lsb, other);
        });
    // Forgets the pair, so that both halves must arrive again before the next question.
    if (claim == Claim::Refused || claim == Claim::Declined) {
        ResetPendingNrpn();
        return;
    }
    char label[40];
    std::snprintf(label, sizeof label, "NRPN MSB %d LSB %d", msb, lsb);
    AssignQuestion(*this, control, label, "NRPN", message[0] & 0x0F, text);
    if (claim != Claim::Cleared && ::MessageBox(this, text, kCaption, MB_YESNO) != IDYES)
        return;
    // Each half is stored plus one, so MSB 0 is kept as 1 and stays distinct from no assignment.
    // The ini keeps the halves in two sections under the same key.
    block->m_activeNrpnMsb = static_cast<BYTE>(msb + 1);
    block->m_activeNrpnLsb = static_cast<BYTE>(lsb + 1);
    WriteKey("NRPN MSB Assign", control, msb + 1, ini);
    WriteKey("NRPN LSB Assign", control, lsb + 1, ini);
}

// Bit 1 of `what` selects the controller and bit 2 the NRPN, so 3 clears both. The result is 0 on
// every path and tells the caller nothing.
int TVTEdit::ClearCCandNRPN(VTControl* control, const char* iniPath, int what)
{
    VTCommon* block = control != nullptr ? control->GetCommon(-1) : nullptr;
    if (block == nullptr)
        return 0;
    // Clearing means going back to the permanent value, which is 0 where there is none: permanent
    // 8 with learned 11 becomes 8 again. The block changes even without an ini path; DeleteKey
    // then does nothing.
    if ((what & 1) && block->m_activeController != 0 && block->m_activeController != block->m_controller) {
        block->m_activeController = block->m_controller;
        DeleteKey("CC Assign", control, iniPath);
    }
    if (what & 2) {
        // The halves are tested apart, so one that equals its permanent value stays while the
        // other is put back.
        if (block->m_activeNrpnMsb != 0 && block->m_activeNrpnMsb != block->m_nrpnMsb) {
            block->m_activeNrpnMsb = block->m_nrpnMsb;
            DeleteKey("NRPN MSB Assign", control, iniPath);
        }
        if (block->m_activeNrpnLsb != 0 && block->m_activeNrpnLsb != block->m_nrpnLsb) {
            block->m_activeNrpnLsb = block->m_nrpnLsb;
            DeleteKey("NRPN LSB Assign", control, iniPath);
        }
    }
    return 0;
}

// With `all` set, each block of each control is searched; otherwise only the current block of the
// selected controls. UpdateDocumentCommand uses the answer to enable the two clear commands, and
// the search stops at the first hit.
bool TVTEdit::HasLearnedBinding(bool all)
{
    if (!m_pDoc)
        return false;
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr)
            continue;
        if (all) {
            for (int n = 0; n < control->GetNumCommon(); ++n)
                if (Learned(control->GetCommon(n)))
                    return true;
        } else if (control->GetSelected() && Learned(control->GetCommon(-1))) {
            return true;
        }
    }
    return false;
}

void TVTEdit::OnClearCCs()
{
    // The document is tested first, so without one no question appears.
    if (!m_pDoc || ::MessageBox(this,
                                "Are you sure you want to remove CC and NRPN assignments\nfor the selected controls?",
                                kCaption, MB_YESNO) != IDYES)
        return;
    char ini[1024] = {};
    m_pDoc->BuildIniFile(ini, false);
    // Controls with nothing learned cause no ini write, because ClearCCandNRPN tests before it
    // deletes.
    for (VTControl* control : SelectedControls())
        ClearCCandNRPN(control, ini, 3);
}

void TVTEdit::OnClearAllCCs()
{
    if (!m_pDoc ||
        ::MessageBox(this, "Are you sure you want to remove your CC and NRPN assignments?", kCaption, MB_YESNO) != IDYES)
        return;
    char ini[1024] = {};
    // The path is built once, after the user has agreed, and used for the whole array.
    m_pDoc->BuildIniFile(ini, false);
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i)
        if (VTControl* control = m_pDoc->m_controls.GetAt(i))
            ClearCCandNRPN(control, ini, 3);
}

// ---- The report ---------------------------------------------------------------------------------

namespace {

// The report of every binding: the CCs by number, those still free, and the NRPNs.
std::string CCandNRPNReport(VTEditDoc& doc)
{
    // The number is the real one, without the plus one of the blocks. NRPN entries leave the
    // position at 0, as their lines do not print it.
    struct Entry {
        int number;
        const char* name;
        int left;
        int top;
    };
    std::vector<Entry> ccs;
    std::vector<Entry> nrpns;
    for (int i = 0; i < doc.m_controls.GetSize(); ++i) {
        VTControl* control = doc.m_controls.GetAt(i);
        if (control == nullptr)
            continue;
        // Goes through all blocks, so a control with several bound blocks appears once for each.
        for (int n = 0; n < control->GetNumCommon(); ++n) {
            const VTCommon* block = control->GetCommon(n);
            if (block == nullptr)
                continue;
            if (block->m_activeController != 0)
                ccs.push_back({block->m_activeController - 1, control->m_name, control->m_left, control->m_top});
            // An NRPN needs both halves to be listed. They are packed as MSB * 256 + LSB, so MSB
            // 1, LSB 8 becomes 264, and sorting by number orders by MSB first and LSB second.
            if (block->m_activeNrpnMsb != 0 && block->m_activeNrpnLsb != 0)
                nrpns.push_back({((block->m_activeNrpnMsb - 1) << 8) | (block->m_activeNrpnLsb - 1), control->m_name,
                                 0, 0});
        }
    }
    const auto byNumber = [](const Entry& a, const Entry& b) { return a.number < b.number; };
    // The sort must come before `shared`, which looks only at neighbours. Being stable, it keeps
    // controls with the same number in the order of the array.
    std::stable_sort(ccs.begin(), ccs.end(), byNumber);
    std::stable_sort(nrpns.begin(), nrpns.end(), byNumber);
    const auto shared = [](const std::vector<Entry>& list, size_t i) {
        return (i > 0 && list[i - 1].number == list[i].number) ||
               (i + 1 < list.size() && list[i + 1].number == list[i].number);
    };
    const char* unit = GetUnitMake(doc.GetDataFile());
    const Synth* synth = doc.Info();
    const char* model = synth != nullptr ? synth->m_model : "";
    char modelText[27] = {};
    // The model is cut to 26 characters here once and then used in all three headings.
    std::snprintf(modelText, sizeof modelText, "%.26s", model);

    std::string out = FormatString("CC Assignments for the %s %s Editor\n\nCC\tControl\n\n", unit, modelText);
    bool marked = false;
    if (ccs.empty())
        out += "no assignments\n";
    for (size_t i = 0; i < ccs.size(); ++i) {
        const bool mark = shared(ccs, i);
        // Remembers whether a star was printed, so the footnote appears only when it explains
        // something.
        marked = marked || mark;
        out += FormatString("%d%s\t%s (at %d, %d)\n", ccs[i].number, mark ? "*" : "", ccs[i].name, ccs[i].left,
                            ccs[i].top);
    }
    if (marked)
        out += "\n* = CC used for multiple controls\n";
    out += FormatString("\n\nUnassigned CCs for the %s %s Editor\n\nValues: ", unit, modelText);
    int written = 0;
    // The list of free numbers ends at 119; MIDI keeps 120 to 127 for channel mode messages.
    for (int number = 0; number < 120; ++number) {
        if (std::any_of(ccs.begin(), ccs.end(), [number](const Entry& e) { return e.number == number; }))
            continue;
        out += FormatString("%d, ", number);
        // Breaks the line after every 16 numbers written. Numbers in use are skipped before the
        // count, so they do not shorten a row, and the eight blanks line up with the text after
        // "Values: ".
        if (++written % 16 == 0)
            out += "\n        ";
    }
    if (written == 0)
        out += "all CC values assigned";
    out += "\n\n\n";

    out += FormatString("NRPN Assignments for the %s %s Editor\n\nMSB\tLSB\tControl\n\n", unit, modelText);
    marked = false;
    if (nrpns.empty())
        out += "no assignments\n";
    for (size_t i = 0; i < nrpns.size(); ++i) {
        const bool mark = shared(nrpns, i);
        marked = marked || mark;
        // Undoes the packing: 264 gives MSB 1 and LSB 8, printed as "1 (01)" and "8 (08)".
        const int msb = nrpns[i].number >> 8;
        const int lsb = nrpns[i].number & 0xFF;
        out += FormatString("%d (%.2x)\t%d (%.2x) %s\t%s\n", msb, msb, lsb, lsb, mark ? "*" : "", nrpns[i].name);
    }
    if (marked)
        out += "\n* = CC used for multiple controls\n";
    out += "\n\n\n";
    return out;
}

}  // namespace

void TVTEdit::OnShowCCandNRPNAssignments()
{
    if (!m_pDoc || !m_pDoc->m_pBasics)
        return;
    char path[1024] = {};
    // The limit of 512 in a buffer of 1024 leaves room for the file name appended next.
    m_pDoc->m_pBasics->MainGetDataPath(path, 512);
    FileAppendPath(path, "CC and NRPN Assignments.txt");
    const std::string report = CCandNRPNReport(*m_pDoc);
    // Only the write uses the converted copy; `path` keeps its own form for the file type and the
    // split into folder and name.
    char posix[1024];
    std::snprintf(posix, sizeof posix, "%s", path);
    Win2PosixPath(posix, false);
    // A failed write ends the command here, so a report left from an earlier run is not shown as
    // if it were new.
    if (!HsWriteFileSafely(posix, report.data(), report.size())) {
        ::MessageBox(this, "Failed to create file for CC and NRPN Report\nOperation Cancelled", nullptr, MB_OK);
        return;
    }
    SetMacFileType(path, 12);
    char folder[1024] = {};
    char name[256] = {};
    GenSplitFileName(path, folder, name);
    // Where showReport is set, it takes over the display, and neither the tips window nor the
    // viewer opens.
    if (showReport) {
        showReport(folder, name);
        return;
    }
    CWnd* owner = m_pOwnerWnd != nullptr ? m_pOwnerWnd : this;
    if (ShellServices().ShowTips(folder, name, 2, owner, "CC / NRPN Assignments"))
        return;
    // Where no window grants the tips a frame, the report shows in the long-text viewer.
    VTEditLrgStringDlg viewer(m_pOwnerWnd != nullptr ? m_pOwnerWnd : this);
    viewer.m_caption = "CC / NRPN Assignments";
    // A report longer than m_scratch is cut in the viewer; the file written above has all of it.
    std::snprintf(viewer.m_scratch, sizeof viewer.m_scratch, "%s", report.c_str());
    viewer.m_text = viewer.m_scratch;
    viewer.DoModal();
}

// ---- Host automation ----------------------------------------------------------------------------

void TVTEdit::OnAddSelectedControlsToAutomationList()
{
    if (!m_pDoc)
        return;
    VTAutomationData data;
    data.Set(m_pDoc->m_pBasics, m_pDoc->GetUnitMake());
    // The stored list is loaded first, because the new entries are checked against it and added to
    // it before it is saved.
    data.LoadAutomation();
    const Synth* synth = m_pDoc->Info();
    const DWORD instrument = synth != nullptr ? synth->m_instrumentId : 0;
    bool changed = false;
    // Walks backwards, so new entries join the list in the reverse order of the array. Only
    // selected controls with exactly one block qualify.
    for (int i = m_pDoc->m_controls.GetSize() - 1; i >= 0; --i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr || !control->GetSelected() || control->GetNumCommon() != 1)
            continue;
        const VTCommon* block = control->GetCommon(-1);
        if (block == nullptr)
            continue;
        // 0xFFFF marks a control without automation. It is reported to the monitor, without a
        // message box, and the loop goes on to the next control.
        if (block->m_vstId == 0xFFFF) {
            if (m_pDoc->m_pBasics) {
                char text[400];
                std::snprintf(text, sizeof text, "Error! No automation for control \"%s\"", control->m_name);
                m_pDoc->m_pBasics->MonitorMsg(text);
                m_pDoc->m_pBasics->MonitorMsg("  VSTID = 0xFFFF");
            }
            continue;
        }
        // The instrument sits above the low 16 bits and the control id within them: instrument 2
        // and control 5 give 131077. This key decides whether the control is already listed.
        const DWORD key = instrument * 65536 + control->m_id;
        bool listed = false;
        for (int k = 0; k < data.m_ids.GetSize() && !listed; ++k)
            listed = data.m_ids[k] == key;
        if (listed)
            continue;
        char name[300];
        std::snprintf(name, sizeof name, "%s [%.26s]", control->m_name, synth != nullptr ? synth->m_model : "");
        // The three arrays run in parallel, one index per entry, so each must grow together with
        // the others.
        data.m_ids.Add(key);
        data.m_pluginIds.Add(instrument * 65536 + block->m_vstId);
        data.m_names.Add(name);
        changed = true;
    }
    // Saves once at the end, and not at all when every selected control was already listed or left
    // out.
    if (changed)
        data.SaveAutomation();
}

void TVTEdit::OnInitializeSetallpluginidparametersto()
{
    if (!m_pDoc || ::MessageBox(this, "Are you sure you want to set the PluginId parameter\nto '-1' for all controls?",
                                kCaption, MB_YESNO) != IDYES)
        return;
    // Sets each block of each control, selected or not. The change is made in memory; nothing is
    // saved here.
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        if (control == nullptr)
            continue;
        for (int n = 0; n < control->GetNumCommon(); ++n)
            if (VTCommon* block = control->GetCommon(n))
                block->m_pluginId = -1;
    }
}
