// Parent/child references of a bank in a set: the warning before a used patch is overwritten,
// the requests for fresh parent/child lines, and the rewrite of the multis' references after
// patches of a child bank were swapped.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bank/BankOpsSupport.h"
#include "bank/BankRefs.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/TGuage.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"

using namespace bankops;

namespace {

// Keeps the links between multis and the child patches they use in step with changes to a bank,
// mostly by messages to the set window and its editors. After a swap, multis are loaded into an
// editor, their references rewritten and changed ones stored; in library mode the set is sent one
// exchange record per pair instead. Separately, the set is asked to fill the bank's name buffers,
// whose entries then tell whether a patch is in use and by whom, and so feed the overwrite
// warning.
constexpr UINT kMsgBankFile = 33012;
constexpr UINT kMsgNames = 33069;
constexpr UINT kMsgNamesAgain = 33070;
constexpr UINT kMsgEditorForMulti = 33073;
constexpr UINT kMsgMultiChanged = 33099;
constexpr UINT kMsgRecalcLine = 33143;
constexpr UINT kMsgUsersOf = 33153;
constexpr size_t kWarningChars = 250;
constexpr int kMaxUsers = 25;

LRESULT SendRecord(CWnd* to, Message& record)
{
    // SendMessage returns only after the record is handled, so records can live on the caller's
    // stack and bring answers back in m_args. A null window gives 0, the same as no answer.
    return to != nullptr ? to->SendMessage(kMsgRecord, 0, reinterpret_cast<LPARAM>(&record)) : 0;
}

DataFile* BankOf(CWnd* window)
{
    return window != nullptr ? reinterpret_cast<DataFile*>(window->SendMessage(kMsgBankFile, 0, 0))
                             : nullptr;
}

// The numbers (plus the display offset) of the patches whose bits are set.
std::vector<int> Numbered(const BYTE* bits, const Synth* s)
{
    // The list comes out in ascending order, which lets two selections be paired by position. Bits
    // 2 and 5 with a display offset of 1 give 3 and 6.
    std::vector<int> numbers;
    for (unsigned n = 0; n < SelectablePatches(s); ++n)
        if (BitOf(bits, n))
            numbers.push_back(static_cast<int>(n) + s->m_indexBase);
    return numbers;
}

// The references of the multi the editor shows, and their bounds.
struct References {
    std::vector<short> values;
    // A reference counts as a child patch when low <= value < high; high itself is outside.
    int low = 0;
    int high = 0;
};

References ReadReferences(CWnd* editor)
{
    References refs;
    // The editor writes into this buffer and returns how many it wrote. The clamp below keeps the
    // copy within the buffer for a negative or too large answer.
    std::vector<short> buffer(kMaxReferences, 0);
    Message record{};
    record.m_code = '/';
    record.m_args[0] = buffer.data();
    const auto count =
        std::clamp<LRESULT>(SendRecord(editor, record), 0, static_cast<LRESULT>(kMaxReferences));
    refs.values.assign(buffer.begin(), buffer.begin() + count);
    refs.low = static_cast<int>(reinterpret_cast<intptr_t>(record.m_args[1]));
    refs.high = static_cast<int>(reinterpret_cast<intptr_t>(record.m_args[2]));
    return refs;
}

// Rewrites each reference found in one list to its partner in the other; true when any changed.
bool MapReferences(CWnd* editor, const References& refs, size_t count, int low, int high,
                   const std::vector<int>& source, const std::vector<int>& dest)
{
    // Selections of unequal size are paired only as far as the shorter one reaches; an empty list
    // changes nothing.
    const size_t pairs = std::min(source.size(), dest.size());
    bool changed = false;
    for (size_t r = 0; r < std::min(count, refs.values.size()); ++r) {
        const int value = refs.values[r];
        if (value < low || value >= high)
            continue;
        // Works both ways because the patches changed places: with source 3 and dest 7, a
        // reference to 3 becomes 7 and one to 7 becomes 3. Values come from the snapshot in refs
        // and the first match ends the search, so a rewritten reference is not mapped back.
        for (size_t k = 0; k < pairs; ++k) {
            int fresh = -1;
            if (value == source[k])
                fresh = dest[k];
            else if (value == dest[k])
                fresh = source[k];
            if (fresh < 0)
                continue;
            Message record{};
            record.m_code = '6';
            record.m_args[0] = bankops::Value(r);
            record.m_args[2] = bankops::Value(fresh);
            SendRecord(editor, record);
            changed = true;
            break;
        }
    }
    return changed;
}

}  // namespace

// ---- The swap of a child bank ------------------------------------------------------------------

int ParentChildSwap(TVTBank* self, DataFile* selfBank, bool libraryMode, CWnd* destWindow,
                    CWnd* sourceSet, CWnd* destSet, const BYTE* sourceBits, const BYTE* destBits)
{
    // Returns 0 when there is nothing to correct or a bank's editor could not be had, and 1
    // otherwise, including after the messages about a missing ID or missing child patches.
    const Synth* s = GetSynth(selfBank);
    if (libraryMode || sourceSet != destSet || s == nullptr || s->m_bankOption == 0)
        return 0;
    if (s->m_legacy202 == 0) {
        MessageBox(self, "Internal Error! No Child/Parent ID!\nMulti Bank will not be corrected!",
                   kCaption, MB_OK);
        return 1;
    }
    // The set window that holds this bank answers for the set.
    CWnd* set = self->SetWindow();
    Message ask{};
    ask.m_code = '2';
    // m_legacy202 is the ID by which the set finds the partner bank; the answer is that bank's
    // DataFile.
    ask.m_args[0] = bankops::Value(s->m_legacy202);
    auto* partner = reinterpret_cast<DataFile*>(SendRecord(set, ask));
    const Synth* ps = GetSynth(partner);
    if (ps == nullptr)
        return 1;
    CPtrArray windows;
    if (set == nullptr)
        return 0;
    // Asks for windows by the partner's instrument type, not this bank's: the references to
    // correct are held in the multis.
    set->SendMessage(kMsgBankWindowsOfType, ps->m_instrumentId, reinterpret_cast<LPARAM>(&windows));
    if (windows.GetSize() == 0)
        return 0;
    if (set->SendMessage(kMsgEditorForBank, 0, reinterpret_cast<LPARAM>(partner)) == 0)
        return 0;

    CWnd* parent = self->GetParent();
    std::unique_ptr<TGuage> gauge = BottomGuage(parent, 0, 1);
    const std::vector<int> source = Numbered(sourceBits, s);
    // The destination bank has its own display offset, so its numbers are made with its own Synth.
    // Without one the list stays empty and no reference is changed.
    const Synth* ds = GetSynth(BankOf(destWindow));
    const std::vector<int> dest = ds != nullptr ? Numbered(destBits, ds) : std::vector<int>{};

    bool stopped = false;
    for (int w = 0; w < windows.GetSize() && !stopped; ++w) {
        auto* window = static_cast<TVTBank*>(windows[w]);
        DataFile* multis = BankOf(window);
        const Synth* ms = GetSynth(multis);
        if (ms == nullptr)
            continue;
        // A bank that keeps defined bits holds many multis, which are passed through its editor
        // one at a time. Otherwise the references are read once from the editor the set gives for
        // that multi.
        if (ms->m_keepsDefinedBits != 0) {
            auto* editor = reinterpret_cast<CWnd*>(
                set->SendMessage(kMsgEditorForBank, 0, reinterpret_cast<LPARAM>(multis)));
            if (editor == nullptr) {
                stopped = true;
                break;
            }
            if (gauge)
                gauge->SetRange32(0, static_cast<int>(std::min<DWORD>(DWORD{ms->m_patchCount}, INT32_MAX)));
            // The count and the upper bound are taken from the first multi and used for the whole
            // bank; the lower bound is read anew for each one.
            size_t count = 0;
            int high = 0;
            bool first = true;
            for (unsigned m = 0; m < ms->m_patchCount; ++m) {
                if (gauge)
                    gauge->SetPos(static_cast<int>(m));
                // The order matters: select the patch, load it into the editor, then read the
                // references. The editor is reused for the next multi, so a change has to be
                // stored before the loop moves on.
                window->SetCurrentPatch(static_cast<int>(m));
                window->BankEditSingle(editor, 0, -1, 0);
                const References refs = ReadReferences(editor);
                if (first) {
                    count = refs.values.size();
                    high = refs.high;
                    first = false;
                }
                if (MapReferences(editor, refs, count, refs.low, high, source, dest)) {
                    Message store{};
                    store.m_code = '9';
                    store.m_args[0] = window;
                    // The store record counts patches from 1, so patch 0 goes out as 1.
                    store.m_args[2] = bankops::Value(m + 1);
                    SendRecord(editor, store);
                }
            }
            // Asked for once after the whole bank is done, not after each stored multi.
            window->BankBackground(false);
        } else {
            auto* editor = reinterpret_cast<CWnd*>(
                set->SendMessage(kMsgEditorForMulti, 0, reinterpret_cast<LPARAM>(multis)));
            if (editor == nullptr)
                break;
            const References refs = ReadReferences(editor);
            if (refs.values.empty()) {
                MessageBox(self,
                           "The selected data does not have\nchild patches!\nOperation Cancelled!",
                           kCaption, MB_OK);
                break;
            }
            if (MapReferences(editor, refs, refs.values.size(), refs.low, refs.high, source,
                              dest)) {
                // Sent only when a reference changed: first the editor gets its record, then the
                // set is told which multi is affected.
                Message keep{};
                keep.m_code = 'y';
                SendRecord(editor, keep);
                set->SendMessage(kMsgMultiChanged, 0, reinterpret_cast<LPARAM>(multis));
            }
        }
    }
    // The gauge is destroyed before the parent is invalidated, so the repaint no longer includes
    // it.
    gauge.reset();
    if (parent != nullptr)
        parent->Invalidate();
    return stopped ? 0 : 1;
}

// The mark is the source side of the swap and this document the destination. Outside library mode
// the references are rewritten at once, and only if both windows share a parent; in library mode
// the set gets the pairs.
void VTBankDoc::UpdateReferencesOnSwap(unsigned char* sourceBits, Mark* mark)
{
    TVTBank* window = GetWnd();
    if (window == nullptr || mark == nullptr || mark->window == nullptr || synth == nullptr)
        return;
    auto* markWindow = static_cast<TVTBank*>(mark->window);
    if (libraryMode == 0) {
        if (inGroup() && synth->m_bankOption != 0 && basics != nullptr &&
            basics->MainShowParentChildRelationships(-1) != 0 &&
            window->GetParent() == markWindow->GetParent())
            ParentChildSwap(markWindow, mark->file, false, window, markWindow->GetParent(),
                            window->GetParent(), sourceBits, bankStat->bits);
        return;
    }
    // The marked window answers with its set and leaves a key in m_args[2], which goes into each
    // exchange record. The swap is reported only when both banks belong to the same set.
    Message ask{};
    ask.m_code = '1';
    CWnd* set = reinterpret_cast<CWnd*>(SendRecord(markWindow, ask));
    if (set == nullptr || set != window->SetWindow())
        return;
    const auto key = static_cast<WORD>(reinterpret_cast<uintptr_t>(ask.m_args[2]));
    const unsigned marked = SelectablePatches(mark->synth);
    // i is kept across the outer loop, so the selections are paired in order: marked patches 1 and
    // 4 with 2 and 7 selected here give (1, 2) and (4, 7). Surplus patches on either side are left
    // out.
    unsigned i = 0;
    for (unsigned j = 0; j < marked; ++j) {
        if (!BitOf(sourceBits, j))
            continue;
        while (i < SelectablePatches(synth) && !BitOf(bankStat->bits, i))
            ++i;
        if (i >= SelectablePatches(synth))
            break;
        Message record{};
        record.m_code = kRecPatchesExchanged;
        SetExchangeRecord(record, static_cast<int32_t>(j), static_cast<int32_t>(i), key,
                          synth->m_instrumentId);
        SendRecord(set, record);
        ++i;
    }
}

void VTBankDoc::BankBackground(bool again, bool suppressed)
{
    TVTBank* window = GetWnd();
    CWnd* set = window != nullptr ? window->SetWindow() : nullptr;
    if (basics == nullptr || synth == nullptr || suppressed ||
        basics->MainShowParentChildRelationships(-1) == 0)
        return;
    // While a name request is busy, only a repeated request for a bank without the child option
    // gets through.
    if (namesBusy != 0 && (!again || synth->m_bankOption != 0))
        return;
    if (libraryMode != 0) {
        if (set != nullptr)
            set->SendMessage(kMsgSetParentChild, 0, 0);
        return;
    }
    if (GetLinkID() == 0 || set == nullptr || nameBuffers == nullptr || !inGroup())
        return;
    // Header bytes 252 and 253: the patches are parents (multis) or children.
    if (synth->m_bankSelect1 == 0 && synth->m_bankOption == 0)
        return;
    // These messages are posted, not sent, so nameBuffers and bankFile have to stay valid until
    // the set has handled them. PostMessage can fail, for instance on a full queue, hence up to 11
    // tries; after that the request is dropped silently.
    const UINT message = again ? kMsgNamesAgain : kMsgNames;
    for (int tries = 0; tries < 11; ++tries)
        if (set->PostMessage(message, reinterpret_cast<WPARAM>(nameBuffers),
                             reinterpret_cast<LPARAM>(bankFile)))
            break;
}

// ---- Lines and warnings ------------------------------------------------------------------------

bool VTBankDoc::IsBankElementAChild(int patch)
{
    if (libraryMode != 0)
        return childQuery != nullptr && childQuery->IsBankElementAChild(patch);
    if (synth == nullptr || synth->m_bankOption == 0 || nameBuffers == nullptr || patch < 0 ||
        static_cast<unsigned>(patch) >= nameBufferCount)
        return false;
    // Each patch has a slot of nameBufferSize bytes listing its users; a first byte of zero means
    // that nobody uses it. The answer is therefore only as fresh as the last fill of the buffers.
    return nameBuffers[static_cast<size_t>(patch) * nameBufferSize] != 0;
}

void VTBankDoc::RecalcParentChildLine(int patch, bool force)
{
    TVTBank* window = GetWnd();
    CWnd* set = window != nullptr ? window->SetWindow() : nullptr;
    if (!inGroup() || synth == nullptr)
        return;
    const WPARAM type = synth->m_instrumentId;
    // A negative patch stands for the whole bank: the kept states are cleared first, then one
    // request per patch is posted, to be handled later.
    if (patch < 0) {
        for (int n = 0; n < relationState.GetSize(); ++n)
            relationState[n] = 0;
        if (set != nullptr)
            for (unsigned n = 0; n < synth->m_patchCount; ++n)
                set->PostMessage(kMsgRecalcLine, type, static_cast<LPARAM>(n));
        return;
    }
    // Outside library mode a single line is redone only when forced; the whole-bank request above
    // needs no force.
    if ((libraryMode == 0 && !force) || static_cast<unsigned>(patch) >= synth->m_patchCount)
        return;
    if (patch < relationState.GetSize())
        relationState[patch] = 0;
    if (set != nullptr)
        set->PostMessage(kMsgRecalcLine, type, static_cast<LPARAM>(patch));
}

// Answers 0 to go ahead, 1 to skip this patch and 2 to cancel the whole operation. Whatever makes
// the question needless, such as a switched-off check, an unused patch or one without a name,
// counts as 0.
int VTBankDoc::VerifyForParentChild(int patch)
{
    TVTBank* window = GetWnd();
    if (window == nullptr || window->GetVerifyParentChild() != 0 || verifyChildren == 0)
        return 0;
    // The override is stored one higher than the setting it stands for, so that 0 can mean "none":
    // 1 gives setting 0, which asks, and 2 gives 1, which does not. Without an override the
    // program's own setting decides.
    const int setting = verifyOverride != 0 ? verifyOverride - 1
                        : basics != nullptr  ? basics->MainStoreIn(-1)
                                             : 0;
    if (setting != 0 || synth == nullptr)
        return 0;
    if (!IsBankElementAChild(patch)) {
        window->Invalidate();
        return 0;
    }
    char name[96];
    if (!GetPatchName(name, patch + synth->m_indexBase) || name[0] == 0)
        return 0;
    char number[32] = {};
    MakeNumberStr(synth, number, sizeof number, patch);
    char type[sizeof synth->m_model + 1] = {};
    std::memcpy(type, synth->m_model, sizeof synth->m_model);
    const char* instrument = GetUnitMake();

    std::string text;
    bool users = false;
    char header[512];
    if (libraryMode != 0) {
        std::snprintf(header, sizeof header,
                      "%s %s (%s %s) will be overwritten.\n\nThis element is used by:\n\n",
                      number, name, instrument, type);
        text = header;
        CStringArray list;
        // The patch goes above the low 16 bits and the instrument type into them: patch 3 of type
        // 0x12 is sent as 0x30012.
        if (CWnd* set = window->SetWindow())
            set->SendMessage(kMsgUsersOf,
                             (static_cast<WPARAM>(patch) << 16) | (synth->m_instrumentId & 0xFFFF),
                             reinterpret_cast<LPARAM>(&list));
        for (int u = 0; u < std::min(list.GetSize(), kMaxUsers); ++u) {
            text += "   ";
            text += static_cast<const char*>(list[u]);
            text += "\n";
        }
        // Taken from the list itself, so shortening the text cannot affect the decision to ask.
        users = list.GetSize() != 0;
        if (text.size() > kWarningChars)
            text = text.substr(0, kWarningChars) + "...";
    } else {
        std::snprintf(header, sizeof header,
                      "%s %s %s will be overwritten.\n\nThis element is used by:\n\n", instrument,
                      type, number);
        text = header;
        std::string buffer;
        if (nameBuffers != nullptr && static_cast<unsigned>(patch) < nameBufferCount) {
            const char* entry = reinterpret_cast<const char*>(nameBuffers) +
                                static_cast<size_t>(patch) * nameBufferSize;
            // strnlen stops at the slot's end, so an entry that fills its slot does not run on
            // into the next patch's.
            buffer.assign(entry, strnlen(entry, nameBufferSize));
        }
        bool cut = false;
        if (text.size() + buffer.size() > kWarningChars) {
            // Only the list of users is cut, to the room the header leaves: after a header of 90
            // characters, 160 remain.
            buffer.resize(kWarningChars > text.size() ? kWarningChars - text.size() : 0);
            cut = true;
        }
        // A list holding nothing but blanks and commas counts as no users.
        users = buffer.find_first_not_of(" ,") != std::string::npos;
        text += buffer;
        if (cut)
            text += "...";
    }
    if (!users)
        return 0;
    // Anything but Yes or No cancels, including closing the box and a box that could not be shown.
    switch (MessageBox(window, text.c_str(), kCaption, MB_YESCANCELNO)) {
    case IDYES: return 0;
    case IDNO: return 1;
    default: return 2;
    }
}
