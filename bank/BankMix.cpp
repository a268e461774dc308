// Inverting and shifting a range of patches (built on the copy mark and swap), the mix, blend
// and mix-all workers that make a new bank, and the numbering of patch names.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/PostedDataFile.h"
#include "core/SmallServices.h"
#include "core/TGuage.h"
#include "core/VTBasics.h"
#include "core/codec/Checksums.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"

using namespace bankops;

namespace {

// Each worker run ends in HandBack, which posts one of these two: the first carries the name
// prefix and the new bank, the second carries nothing.
constexpr UINT kMsgNewBank = 33200;
constexpr UINT kMsgNoBank = 33203;
// The workers divide by this to scale a random number, so a generator passed to them has to span 0
// to 2147483647.
constexpr double kRandMax = 2147483647.0;

// Atomic because it may be set while RunEditorMix reads it on another thread. Null means that no
// editor mix is available, and those runs then report that no bank was made.
std::atomic<BankEditorMix> g_editorMix{nullptr};

int DefaultRandom() { return std::rand(); }

// Logical byte j of patch n of a bank.
struct LogicalBank {
    const Synth* synth = nullptr;
    BankSpan span;

    explicit LogicalBank(DataFile* file) : synth(GetSynth(file)), span(FirstPatchSpan(file)) {}
    // Has to hold before the other methods are used: they read the header and data without a test
    // of their own.
    bool Valid() const { return synth != nullptr && span.data != nullptr; }
    unsigned Offset(unsigned n) const
    {
        // The offset is computed in 64 bits and held at the largest 32-bit value. If it wrapped, a
        // patch far out of range would land on the bytes of an early one.
        const uint64_t logical = uint64_t(n) * synth->m_patchStride + synth->m_paramOffset;
        return BankRealOfs(synth, static_cast<unsigned>(std::min<uint64_t>(logical, UINT32_MAX)));
    }
    int Get(unsigned n, int j) const
    {
        return BankGetByte(synth, span.data, span.length, Offset(n), j);
    }
    void Set(unsigned n, int j, int value) const
    {
        BankSetByte(synth, span.data, span.length, Offset(n), j, value);
    }
    // Patches whose logical bytes can lie in the data: the rest are not there to mix.
    unsigned Patches() const
    {
        // A stride of 0 is counted as 1 to avoid dividing by zero. The extra patch admits one that
        // is only partly present: 1000 bytes with a stride of 128 give 7 + 1 = 8, unless the bank
        // declares fewer.
        const uint64_t stride = std::max<DWORD>(DWORD{synth->m_patchStride}, 1);
        return static_cast<unsigned>(
            std::min<uint64_t>(synth->m_patchCount, uint64_t(span.length) / stride + 1));
    }
    int Bytes() const { return static_cast<int>(std::min<DWORD>(DWORD{synth->m_paramCount}, INT32_MAX)); }
};

// The window gets the new bank (and owns it from then on), or hears that none was made.
void HandBack(TVTBank* window, DataFile* made, const char* prefix)
{
    // With no window to take it over, the new bank would have no owner, so it is freed here.
    if (window == nullptr) {
        if (made != nullptr)
            FreeDataFile(made);
        return;
    }
    if (made == nullptr) {
        window->PostToWindow(kMsgNoBank, 0, 0);
        return;
    }
    // The message is handled after this call has returned, so the prefix must outlive it; the
    // callers pass string literals.
    window->PostToWindow(kMsgNewBank, reinterpret_cast<WPARAM>(prefix), reinterpret_cast<LPARAM>(made),
                         &ReleasePostedDataFile);
}

// The selection bits as they were, given back with the window redrawn when it goes.
class RangeRun {
public:
    RangeRun(VTBankDoc& doc, int gaugeHigh) : m_doc(doc)
    {
        m_gauge = BottomGuage(doc.GetWnd(), 0, gaugeHigh);
        // The backup is made before the first swap, so it holds the bank as it was. The bits are
        // saved because Swap uses them as its working selection.
        doc.CreateBackup();
        IOSetPointer();
        std::memcpy(m_bits, doc.bankStat->bits, sizeof m_bits);
    }
    ~RangeRun()
    {
        m_doc.RequestSynchronize();
        m_gauge.reset();
        // The selection is put back before the window is invalidated, so the repaint shows the
        // user's range and not the last swapped patch.
        std::memcpy(m_doc.bankStat->bits, m_bits, sizeof m_bits);
        if (TVTBank* window = m_doc.GetWnd())
            window->Invalidate();
        ClearPointer();
    }
    void Step(int position)
    {
        if (m_gauge)
            m_gauge->SetPos(position);
    }
    // Swaps patch a (marked) with patch b.
    void Swap(unsigned a, unsigned b)
    {
        BYTE* bits = m_doc.bankStat->bits;
        // The selection bits serve as arguments: only a may be set when BankMark runs and only b
        // when BankCopySwap runs. The second clearing is therefore as necessary as the first, or a
        // would still be selected as a target.
        std::memset(bits, 0, sizeof BankStat::bits);
        SetBitOf(bits, a, true);
        m_doc.BankMark();
        std::memset(bits, 0, sizeof BankStat::bits);
        SetBitOf(bits, b, true);
        m_doc.BankCopySwap(1, m_doc.bankStat);
    }

private:
    VTBankDoc& m_doc;
    std::unique_ptr<TGuage> m_gauge;
    BYTE m_bits[sizeof BankStat::bits];
};

}  // namespace

namespace bankops {

static void SetFileName(DataFile* file, const char* name)
{
    // The buffer is enlarged to 256 bytes if it is smaller. The pointer is tested again afterwards
    // because the allocation can leave it null, and snprintf cuts a name that is too long.
    if (file->m_pFile == nullptr || file->m_fileLen < 256)
        AllocChunk(&file->m_pFile, &file->m_fileLen, 256);
    if (file->m_pFile != nullptr)
        std::snprintf(file->m_pFile, file->m_fileLen, "%s", name);
}

// What every new bank gets before it is handed back.
void FinishNewBank(DataFile* made, const Synth* own, VTBasics* basics, const char* name)
{
    // The header is used without a test, so made must be a bank with a valid one. own is the
    // header of the bank it was made from and supplies the channel.
    Synth* s = GetSynth(made);
    s->m_channel = own->m_channel;
    // The new bank began as a duplicate, so its flag and both definition parts still describe the
    // source bank until they are reset here.
    if (DFXtra* x = GetXtra(made))
        x->m_notDefined = 0;
    if (made->m_pBdef != nullptr)
        std::memset(made->m_pBdef, 0, made->m_bdefLen);
    if (made->m_pTdef != nullptr)
        std::memset(made->m_pTdef, 0, made->m_tdefLen);
    s->m_lastReceiveTime = basics != nullptr ? basics->GetTime32() : 0;
    // Runs over the finished body, so callers change the patch bytes first and call this
    // afterwards.
    if (made->m_pBody != nullptr)
        FormatNewFile(s, made->m_pBody, static_cast<int>(std::min<DWORD>(made->m_bodyLen, INT32_MAX)));
    SetFileName(made, name);
}

}  // namespace bankops

void SetBankEditorMix(BankEditorMix mix) { g_editorMix = mix; }

// ---- Invert and shift --------------------------------------------------------------------------

void VTBankDoc::BankInvert()
{
    // Copied before the run starts, because the swaps pass bankStat along and change its bits
    // while the loop needs a fixed range.
    const unsigned first = bankStat->first;
    const unsigned count = bankStat->count;
    {
        RangeRun run(*this, synth != nullptr ? static_cast<int>(synth->m_patchCount) : 0);
        // Pairs are swapped from the outside in: first = 10 and count = 5 swap 10 with 14 and 11
        // with 13, while 12 stays in place. The label then says 2 pairs.
        if (count >= 2)
            for (unsigned k = 0; first + k < first + count / 2; ++k) {
                run.Step(static_cast<int>(first + k + 1));
                run.Swap(first + k, first + count - 1 - k);
            }
    }
    // Written after the inner block, when the run's destructor has restored the selection, so no
    // step of the run can replace the label.
    std::snprintf(undoLabel, sizeof undoLabel, "Inverted %u pairs of Patches", count / 2);
}

void VTBankDoc::ShiftRight()
{
    const unsigned first = bankStat->first;
    const unsigned last = bankStat->last;
    const unsigned count = bankStat->count;
    {
        RangeRun run(*this, static_cast<int>(count) - 2);
        if (count >= 2)
            for (unsigned d = last; d > first; --d) {
                run.Step(static_cast<int>(last - d));
                run.Swap(d - 1, d);
            }
    }
    std::snprintf(undoLabel, sizeof undoLabel, "Shifted %d Patches Right",
                  static_cast<int>(count) - 1);
}

void VTBankDoc::ShiftLeft()
{
    const unsigned first = bankStat->first;
    const unsigned count = bankStat->count;
    {
        RangeRun run(*this, static_cast<int>(count) - 1);
        if (count >= 2)
            for (unsigned i = 1; i < count; ++i) {
                run.Step(static_cast<int>(i));
                run.Swap(first + i - 1, first + i);
            }
    }
    std::snprintf(undoLabel, sizeof undoLabel, "Shifted %d Patches Left",
                  static_cast<int>(count) - 1);
}

void VTBankDoc::BankShift(int right)
{
    if (right != 0)
        ShiftRight();
    else
        ShiftLeft();
    TVTBank* window = GetWnd();
    // A shift gives patches new numbers, so in library mode within a group the window's set is
    // notified once the swaps are done.
    if (libraryMode != 0 && inGroup() && window != nullptr)
        if (CWnd* set = window->SetWindow())
            set->SendMessage(kMsgSetParentChild, 0, 0);
}

// ---- The workers -------------------------------------------------------------------------------

void VTBankDoc::BankMix(int a, int b, int threshold, int (*rnd)())
{
    rnd = rnd != nullptr ? rnd : &DefaultRandom;
    TVTBank* window = GetWnd();
    DataFile* made = basics != nullptr && bankFile != nullptr ? basics->AllocDataDup(bankFile) : nullptr;
    const LogicalBank from(bankFile);
    const LogicalBank to(made);
    // A null or unusable copy and negative patch numbers all end in the message that no bank was
    // made, so the window gets an answer on this path too.
    if (made == nullptr || !from.Valid() || !to.Valid() || a < 0 || b < 0) {
        if (made != nullptr)
            FreeDataFile(made);
        HandBack(window, nullptr, nullptr);
        return;
    }
    for (unsigned i = 0; i < to.Patches(); ++i)
        for (int j = 0; j < to.Bytes(); ++j) {
            // Each byte gets its own draw from 0 to 1000. With a threshold of 700, draws above
            // 700, about 30 percent, take the byte from patch a and the rest from b. Reading from
            // the old bank and writing to the copy keeps a and b intact when their own slots are
            // overwritten.
            const int r = static_cast<int>(rnd() * 1000.0 / kRandMax);
            to.Set(i, j, from.Get(static_cast<unsigned>(r > threshold ? a : b), j));
        }
    FinishNewBank(made, synth, basics, "Mix Bank");
    HandBack(window, made, "MX-");
}

void VTBankDoc::BankBlock(int a, int b, const BYTE* mask, int (*rnd)())
{
    rnd = rnd != nullptr ? rnd : &DefaultRandom;
    TVTBank* window = GetWnd();
    DataFile* made = basics != nullptr && bankFile != nullptr ? basics->AllocDataDup(bankFile) : nullptr;
    const LogicalBank from(bankFile);
    const LogicalBank to(made);
    // A bank without patches has nothing to blend across: it makes no bank.
    if (made == nullptr || !from.Valid() || !to.Valid() || a < 0 || b < 0 ||
        to.synth->m_patchCount == 0) {
        if (made != nullptr)
            FreeDataFile(made);
        HandBack(window, nullptr, nullptr);
        return;
    }
    // The count is capped at 0x7FFF so that it fits a short, and the zero count was refused above,
    // before it could become the divisor. For 64 patches the step is 156.
    const auto step = static_cast<short>(10000 / static_cast<short>(std::min<DWORD>(
                                                     DWORD{to.synth->m_patchCount}, 0x7FFF)));
    // t is the share of b in ten-thousandths, starting at 10 percent. With 64 patches it reaches
    // 1000 + 63 * 156 = 10828 for the last one, above any draw, so the bank runs from mostly a to
    // entirely b.
    int t = 1000;
    for (unsigned i = 0; i < to.Patches(); ++i) {
        for (int j = 0; j < to.Bytes(); ++j) {
            // A nonzero mask entry leaves the byte as duplicated, so patch i keeps its own value
            // there. The mask needs one entry for each logical byte.
            if (mask != nullptr && mask[j] != 0)
                continue;
            const int r = static_cast<int>(rnd() * 10000.0 / kRandMax);
            to.Set(i, j, from.Get(static_cast<unsigned>(t < r ? a : b), j));
        }
        t += step;
    }
    FinishNewBank(made, synth, basics, "Blend");
    HandBack(window, made, "BL-");
}

void VTBankDoc::BankMixAll(int (*rnd)())
{
    rnd = rnd != nullptr ? rnd : &DefaultRandom;
    TVTBank* window = GetWnd();
    std::vector<unsigned> chosen;
    BYTE bits[sizeof BankStat::bits];
    // The selection is copied once at the start, so later changes to it don't affect which patches
    // are mixed.
    std::memcpy(bits, bankStat->bits, sizeof bits);
    for (unsigned n = 0; n < SelectablePatches(synth); ++n)
        if (BitOf(bits, n))
            chosen.push_back(n);
    // With nothing selected there is no patch to take bytes from: no bank is made.
    DataFile* made = !chosen.empty() && basics != nullptr && bankFile != nullptr
                         ? basics->AllocDataDup(bankFile)
                         : nullptr;
    const LogicalBank from(bankFile);
    const LogicalBank to(made);
    if (made == nullptr || !from.Valid() || !to.Valid()) {
        if (made != nullptr)
            FreeDataFile(made);
        HandBack(window, nullptr, nullptr);
        return;
    }
    const auto s = static_cast<int>(chosen.size());
    for (unsigned i = 0; i < to.Patches(); ++i)
        for (int j = 0; j < to.Bytes(); ++j) {
            // The draw picks an index into the chosen patches. With 3 chosen, the largest random
            // number gives exactly 3, one past the end, and the clamp brings it back to 2. The
            // byte keeps its position j, so only its source patch varies.
            int r = static_cast<int>(rnd() * static_cast<double>(s) / kRandMax);
            r = std::clamp(r, 0, s - 1);
            to.Set(i, j, from.Get(chosen[static_cast<size_t>(r)], j));
        }
    FinishNewBank(made, synth, basics, "Mix All Bank");
    HandBack(window, made, "MA-");
}

void VTBankDoc::BankMixInThread(int a, int b, int threshold)
{
    // The thread is detached and uses this, so the document must stay alive until the worker has
    // handed its result back.
    std::thread([this, a, b, threshold] {
        // Seeded inside the worker because some C runtimes keep the state of std::rand separately
        // for each thread.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        BankMix(a, b, threshold);
    }).detach();
}

void VTBankDoc::BankBlendInThread(int a, int b, std::vector<BYTE> mask)
{
    // The mask is moved into the thread's own closure, as the caller's vector may be gone before
    // the worker reads it.
    std::thread([this, a, b, mask = std::move(mask)] {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        // The mask covers every logical byte or none.
        BankBlock(a, b, mask.empty() ? nullptr : mask.data());
    }).detach();
}

void VTBankDoc::BankMixAllInThread()
{
    std::thread([this] {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        BankMixAll();
    }).detach();
}

// ---- Numbering ---------------------------------------------------------------------------------

int BankDispNumsCalc(const Synth* s)
{
    // Gives the number of characters a displayed patch number takes up. Without a header it
    // assumes two.
    if (s == nullptr)
        return 2;
    const long count = static_cast<long>(s->m_patchCount);
    const long start = s->m_firstNumber;
    // A listed number style settles the width by itself; the name encoding is looked at only for
    // the other styles.
    switch (s->m_numberStyle) {
    case 1: return count < 65 ? 3 : 4;
    case 2: return count < 65 ? 2 : 3;
    case 3: case 6: case 8: case 16: return 3;
    case 4: return count < 37 ? 2 : 3;
    case 5: case 9: case 10: case 13: case 17: case 18: case 24: return 4;
    case 7: case 11: case 14: case 15: case 19: case 20: case 23: case 25: return 5;
    // The highest number decides: starting at 1, 99 patches end at 99 and need 2 characters, 100
    // patches need 3.
    case 12: return start + count - 1 > 99 ? 3 : 2;
    case 21: case 22: return 7;
    default: break;
    }
    switch (static_cast<signed char>(s->m_nameEncoding)) {
    case 2: case 3: return 4;
    case 5: return 2;
    case 1: case 22: {
        // Here m is one past the highest number, so comparing with 100 and 1000 gives the same
        // widths as 99 and 999 in the default case.
        const long m = start + count;
        return m > 1000 ? 4 : m > 100 ? 3 : 2;
    }
    default: {
        const long m = start + count - 1;
        return m > 999 ? 4 : m > 99 ? 3 : 2;
    }
    }
}

void VTBankDoc::SetPrnVars()
{
    if (synth == nullptr)
        return;
    TVTBank* window = GetWnd();
    const int w = window != nullptr ? window->SysCharWidth() : 7;
    const int d = BankDispNumsCalc(synth);
    const int count = static_cast<int>(std::min<DWORD>(DWORD{synth->m_patchCount}, 0x7FFF));
    printRecord.count = static_cast<short>(count);
    // Rounds up to columns of 32 lines: 100 patches give 131 / 32 = 4 columns, and an empty bank
    // gives 0.
    printRecord.columns = static_cast<short>((count + 31) / 32);
    printRecord.nameWidth = static_cast<short>(
        synth->m_namesInNamePart != 0 ? 32 : std::min<DWORD>(DWORD{synth->m_nameLength}, 0x7FFF));
    // Number, one space and name, at six fifths of the character width. With w = 7 that is 8 per
    // character, so 3 digits and a 10-character name make 14 * 8 = 112.
    printRecord.columnWidth =
        static_cast<short>((d + 1 + printRecord.nameWidth) * (6 * w / 5));
    if (window != nullptr)
        if (CWnd* parent = window->GetParent()) {
            RECT area{};
            parent->GetClientRect(&area);
            // The columns are doubled only if twice their width fits the parent window with a
            // margin of two characters. This must come before the line count, which depends on the
            // final number of columns.
            if (2 * printRecord.columns * printRecord.columnWidth < area.right - area.left - 2 * w)
                printRecord.columns = static_cast<short>(printRecord.columns * 2);
        }
    // Rounds up: 100 patches in 8 columns take 99 / 8 + 1 = 13 lines. The test avoids a division
    // by zero for a bank without patches.
    printRecord.lines =
        static_cast<short>(printRecord.columns != 0 ? (count - 1) / printRecord.columns + 1 : 0);
}

void VTBankDoc::RenameAndNumberAll(DataFile* file, const char* name)
{
    const Synth* s = GetSynth(file);
    const BankSpan span = FirstPatchSpan(file);
    if (s == nullptr)
        return;
    const int digits = s->m_patchCount >= 100 ? 3 : 2;
    // The number takes its digits from the end of the name field. With a name length of 10 and 64
    // patches, 8 characters remain, so "Blend Bank" becomes "Blend Ba07" for patch 7. The width
    // can't go below 0 for very short fields.
    const int width = std::max(0, static_cast<int>(std::min<DWORD>(DWORD{s->m_nameLength}, 64)) - digits);
    for (unsigned i = 0; i < s->m_patchCount; ++i) {
        char text[128];
        std::snprintf(text, sizeof text, "%-*.*s%*.*d", width, width, name, digits, digits,
                      static_cast<int>(i));
        if (s->m_namesInNamePart != 0) {
            char* entry = NameEntry(file, i);
            // Later entries lie further on, so once one is out of reach the loop can end.
            if (entry == nullptr)
                break;
            std::memset(entry, 0, kNameEntry);
            std::memcpy(entry, text, std::min<size_t>(std::strlen(text), kNameChars));
        } else if (span.data != nullptr) {
            const uint64_t logical = uint64_t(i) * s->m_patchStride + s->m_paramOffset;
            if (logical > UINT32_MAX)
                break;
            BankWriteString(s, span.data, span.length, text,
                            static_cast<int>(std::min<DWORD>(DWORD{s->m_nameLength}, 64)),
                            BankRealOfs(s, static_cast<unsigned>(logical)), s->m_nameOffset,
                            s->m_nameEncoding);
        }
    }
}

// ---- The editor variants -------------------------------------------------------------------------

namespace {

// What the new bank of an editor variant is called and handed back as, by kind.
struct EditorKind {
    const char* name;
    const char* prefix;
};
// Indexed by kind, so the order is fixed: 3 must stay the entry for BankMixAllNew. RunEditorMix
// rejects a kind outside 0 to 3 before it reads the table.
constexpr EditorKind kEditorKinds[] = {
    {"Mix Bank", "MX-"}, {"Blend Bank", "BL-"}, {"Morph Bank", "Mph"}, {"MixAll", "MA-"}};

}  // namespace

void VTBankDoc::RunEditorMix(std::vector<int> patches, int value, int kind)
{
    TVTBank* window = GetWnd();
    // Loaded once, so the null test and the later call use the same function even if another one
    // is set meanwhile.
    const BankEditorMix mix = g_editorMix.load();
    DataFile* made = mix != nullptr && basics != nullptr && bankFile != nullptr &&
                             kind >= 0 && kind < 4
                         ? basics->AllocDataDup(bankFile)
                         : nullptr;
    if (made == nullptr) {
        HandBack(window, nullptr, nullptr);
        return;
    }
    auto* services = new VTBasics;
    services->InitBasics(basics);
    // A temporary document around the new bank, which gives the editor mix a target to store into.
    // It holds made from here on, so the failure paths delete only the target.
    auto* target = new VTBankDoc(services, made, nullptr, ownerDoc);
    std::vector<DataFile*> extracted;
    bool ok = true;
    for (int n : patches) {
        DataFile* patch = CreatePatch(n, nullptr);
        // CreatePatch can return the special value -2 as well as null; neither is a file that
        // could be mixed or freed.
        if (patch == nullptr || patch == reinterpret_cast<DataFile*>(static_cast<intptr_t>(-2))) {
            ok = false;
            break;
        }
        extracted.push_back(patch);
    }
    if (!ok) {
        // The mix hasn't been called yet, so the patches extracted so far still belong to this
        // method.
        for (DataFile* patch : extracted)
            FreeDataFile(patch);
        delete target;
        HandBack(window, nullptr, nullptr);
        return;
    }
    // The editor layer owns the extracted patches from here on.
    if (mix(target, extracted.data(), static_cast<int>(extracted.size()), value * 10, kind,
            basics) != 0) {
        delete target;
        HandBack(window, nullptr, nullptr);
        return;
    }
    FinishNewBank(made, synth, basics, kEditorKinds[kind].name);
    RenameAndNumberAll(made, kEditorKinds[kind].name);
    // The bank is detached first, so that deleting the temporary document doesn't take it along
    // before HandBack passes it on.
    target->SetDataFile(nullptr);
    delete target;
    HandBack(window, made, kEditorKinds[kind].prefix);
}

void VTBankDoc::BankMixNew(int a, int b, int value, int kind)
{
    // The sources a and b follow one leading entry, the same arrangement that BankMixAllNew builds
    // with its leading 0.
    RunEditorMix({a, a, b}, value, kind);
}

void VTBankDoc::BankMixAllNew()
{
    std::vector<int> patches{0};
    for (unsigned n = 0; n < SelectablePatches(synth); ++n)
        if (BitOf(bankStat->bits, n))
            patches.push_back(static_cast<int>(n));
    // The leading entry counts too, so fewer than 3 means that fewer than two patches are selected
    // and there is nothing to mix.
    if (patches.size() < 3) {
        HandBack(GetWnd(), nullptr, nullptr);
        return;
    }
    RunEditorMix(std::move(patches), 0, 3);
}
