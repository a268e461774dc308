// Naming, sorting, finding and undo restore over the bank document: what the bank window's
// naming, sort, find and undo commands do to the bank once their dialogs have answered.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/Files.h"

using namespace bankops;

namespace {

// Changes names and patch order in the open bank, searches it, and copies a backup back into it.
// Names live in one of two places, chosen by m_namesInNamePart: a separate name part, or inside
// each patch's data; StoreName hides the difference from AutoNameBank. Both sorts move patches
// through BankMark and BankCopySwap with bankStat->bits as scratch, so marks set before a sort are
// gone after it. StoreName leaves RequestSynchronize to its caller, while the whole-bank
// operations call it once, near their end.
constexpr int kMsgEditedPatch = 33011;
constexpr int kMsgEditorName = 33017;
constexpr int kNameText = 96;  // holds what GetPatchName writes
constexpr int kFindChunkChars = 32;

// Atomic, so installing the function on one thread while another reads it is no data race.
std::atomic<BankEditorGen4> g_editorGen4{nullptr};

// Leading spaces go, unless there is nothing else.
const char* NameAlign(const char* name)
{
    // The result points into the argument and lives only as long as it does. "  Pad" gives "Pad",
    // while a name of three spaces comes back unchanged.
    const char* p = name;
    while (*p == ' ')
        ++p;
    return *p != 0 ? p : name;
}

}  // namespace

void SetBankEditorGen4(BankEditorGen4 gen4) { g_editorGen4 = gen4; }
BankEditorGen4 GetBankEditorGen4() { return g_editorGen4.load(); }

// Finds part in text without regard to case and returns a pointer into text, or null. An empty
// part matches at the very start, which is why FindName turns empty search text away itself.
const char* strstri(const char* text, const char* part)
{
    if (text == nullptr || part == nullptr)
        return nullptr;
    const size_t length = std::strlen(part);
    const size_t total = std::strlen(text);
    if (length > total)
        return nullptr;
    for (size_t at = 0; at + length <= total; ++at) {
        size_t k = 0;
        // The casts matter: tolower is undefined for negative values, which a plain char above 127
        // can be.
        while (k < length && std::tolower(static_cast<unsigned char>(text[at + k])) ==
                                 std::tolower(static_cast<unsigned char>(part[k])))
            ++k;
        if (k == length)
            return text + at;
    }
    return nullptr;
}

// Returns false before touching anything when the patch number, text or storage is not usable. The
// name is cut to what the storage holds; a caller need not shorten it.
bool VTBankDoc::StoreName(unsigned n, const char* text)
{
    if (synth == nullptr || bankFile == nullptr || n >= PatchCount() || text == nullptr)
        return false;
    if (synth->m_namesInNamePart != 0) {
        char* entry = NameEntry(bankFile, n);
        if (entry == nullptr)
            return false;
        // Clearing the whole entry first removes the tail of a longer old name.
        std::memset(entry, 0, kNameEntry);
        std::memcpy(entry, text, std::min<size_t>(std::strlen(text), kNameChars));
    } else {
        const BankSpan span = FirstPatchSpan(bankFile);
        // The product is formed in 64 bits so that a large stride cannot wrap; an offset beyond 32
        // bits is refused before it is narrowed for BankRealOfs.
        const uint64_t logical = uint64_t(n) * synth->m_patchStride + synth->m_paramOffset;
        if (span.data == nullptr || logical > UINT32_MAX)
            return false;
        const DWORD declared = synth->m_nameLength;
        BankWriteString(synth, span.data, span.length, text,
                        static_cast<int>(std::min<DWORD>(declared, 64)),
                        BankRealOfs(synth, static_cast<unsigned>(logical)), synth->m_nameOffset,
                        synth->m_nameEncoding);
        // Only this branch queues the patch, because only here did the patch's own data change.
        if (syncSuspended == 0)
            syncList.Add(n);
    }
    if (TVTBank* window = GetWnd())
        window->RedisplayText(static_cast<int>(n));
    MarkChanged();
    ClearLocalSync();
    // The editor is told the new name only when it answers that patch n is the one it is editing.
    // The text goes out in a local copy, valid only for the duration of the call.
    if (editorDoc != nullptr && editorDoc->SendMessage(kMsgEditedPatch, 0, 0) == static_cast<LRESULT>(n)) {
        char name[kNameText] = {};
        std::snprintf(name, sizeof name, "%s", text);
        editorDoc->SendMessage(kMsgEditorName, 0, reinterpret_cast<LPARAM>(name));
    }
    return true;
}

int VTBankDoc::AutoNameBank(const char* prefix, const BYTE* bits)
{
    if (synth == nullptr || bankFile == nullptr)
        return 0;
    const unsigned count = PatchCount();
    const int digits = count > 99 ? 3 : 2;
    const bool chunk = synth->m_namesInNamePart != 0;
    const DWORD declared = synth->m_nameLength;
    // The prefix is shortened so that the number always fits. With 128 patches and a name length
    // of 10 there are 3 digits and 7 prefix characters: "Strings" and number 1 give "Strings001".
    const int keep = std::max(0, chunk ? 10 - digits : static_cast<int>(std::min<DWORD>(declared, 64)) - digits);
    const int start = synth->m_firstNumber + (synth->m_nameEncoding != 1 ? 1 : 0);
    bool any = false;
    // With no bits, or none set, every patch is named; otherwise only the marked ones are.
    for (unsigned i = 0; i < SelectablePatches(synth) && bits != nullptr; ++i)
        any = any || BitOf(bits, i);
    int named = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (any && !BitOf(bits, i))
            continue;
        char text[kNameText];
        std::snprintf(text, sizeof text, "%.*s%.*d", keep, prefix, digits,
                      start + static_cast<int>(i));
        if (StoreName(i, text))
            ++named;
    }
    RequestSynchronize();
    // The count in the label covers the names actually stored, not the ones tried.
    std::snprintf(undoLabel, sizeof undoLabel, "Autonamed %d Patches", named);
    return named;
}

void VTBankDoc::NameSort()
{
    TVTBank* window = GetWnd();
    if (synth == nullptr || window == nullptr)
        return;
    // One backup before the sort serves: the swaps make none of their own.
    const BYTE kept = backupsEnabled;
    // The old value is put back at the end, so an early return added between the two would leave
    // backups off.
    backupsEnabled = 0;
    bankStat->selected = 1;
    const unsigned count = SelectablePatches(synth);
    const int base = synth->m_indexBase;
    std::vector<std::string> names(count);
    for (unsigned n = 0; n < count; ++n) {
        char name[kNameText] = {};
        // GetPatchName counts from the synth's index base, unlike the zero-based numbers used for
        // bits and swaps.
        GetPatchName(name, static_cast<int>(n) + base);
        names[n] = NameAlign(name);
    }
    // The exchange sort runs over the patch numbers; the patches then move to their places by
    // the swap, each at most once, so data, names and marks move together.
    std::vector<unsigned> order(count);
    for (unsigned n = 0; n < count; ++n)
        order[n] = n;
    // Writing d + 1 < count rather than d < count - 1 keeps an empty bank from wrapping the
    // unsigned bound.
    for (unsigned d = 0; d + 1 < count; ++d)
        for (unsigned e = d + 1; e < count; ++e)
            if (macstricmp(names[order[d]].c_str(), names[order[e]].c_str()) > 0)
                std::swap(order[d], order[e]);
    std::vector<unsigned> at(count);
    std::vector<unsigned> where(count);
    for (unsigned n = 0; n < count; ++n)
        at[n] = where[n] = n;
    // at[p] is the original patch now in place p, and where is its inverse. Names C, A, B give
    // order 1, 2, 0: the first swap exchanges places 0 and 1, the second 1 and 2, and place 2 is
    // then already right. Settled places are never touched again, so q always lies after p.
    for (unsigned p = 0; p < count; ++p) {
        if (at[p] == order[p])
            continue;
        const unsigned q = where[order[p]];
        // The bits name one patch at a time: p when BankMark runs, q when BankCopySwap runs. The
        // order of these steps must stay.
        std::memset(bankStat->bits, 0, sizeof bankStat->bits);
        SetBitOf(bankStat->bits, p, true);
        BankMark();
        std::memset(bankStat->bits, 0, sizeof bankStat->bits);
        SetBitOf(bankStat->bits, q, true);
        BankCopySwap(1, bankStat);
        std::swap(at[p], at[q]);
        where[at[p]] = p;
        where[at[q]] = q;
        fileRecord.modified = 1;
        ClearLocalSync();
    }
    std::memset(bankStat->bits, 0, sizeof bankStat->bits);
    bankStat->selected = 0;
    window->Redisplay();
    RequestSynchronize();
    backupsEnabled = kept;
}

SortKeys VTBankDoc::ReadSortKeys(int k)
{
    SortKeys keys;
    char ini[kIniPathSize];
    // Without a synth or an ini path the keys keep their default values.
    if (synth == nullptr || GetIniPath(ini)[0] == 0)
        return keys;
    char key[32];
    const auto read = [&](const char* format, int fallback) {
        // For k = 2 the first entry read is "Sort2.1Ofs". A missing offset falls back to -1, which
        // means the key is not used.
        std::snprintf(key, sizeof key, format, k);
        return InstrumentIniInt("Sort", key, fallback, ini);
    };
    keys.offset1 = read("Sort%d.1Ofs", -1);
    keys.offset2 = read("Sort%d.2Ofs", -1);
    keys.mask1 = read("Sort%d.1Mask", 0);
    keys.mask2 = read("Sort%d.2Mask", 0);
    // The module's numbers: an offset outside the patch names no byte.
    const auto inside = [this](int offset) {
        // With a parameter count of 100, offset 99 is kept and 100 becomes -1.
        return offset >= 0 && static_cast<DWORD>(offset) < DWORD{synth->m_paramCount} ? offset : -1;
    };
    keys.offset1 = inside(keys.offset1);
    keys.offset2 = inside(keys.offset2);
    return keys;
}

// Gives the number of times NumberSort calls step when nothing stops it: two keys over 128 patches
// make 254. The synth must not be null here.
int VTBankDoc::NumberSortRange(const SortKeys& keys)
{
    const int n = static_cast<int>(SelectablePatches(synth));
    return (keys.offset1 >= 0 ? n - 1 : 0) + (keys.offset2 >= 0 ? n - 1 : 0);
}

void VTBankDoc::NumberSort(const SortKeys& keys, const std::function<bool(int)>& step)
{
    TVTBank* window = GetWnd();
    if (synth == nullptr || window == nullptr)
        return;
    bankStat->selected = 1;
    const unsigned n = SelectablePatches(synth);
    int position = 0;
    bool aborted = false;
    const auto pass = [&](int offset, int mask) {
        if (offset < 0 || aborted)
            return;
        // A mask of 0 stands for the whole byte. With mask 0x0F a stored 0x35 compares as 5.
        const int bits = mask != 0 ? mask : 0xFF;
        const auto value = [&](unsigned i) {
            // The span is fetched anew for each read, so no data pointer is held across a swap.
            const BankSpan span = FirstPatchSpan(bankFile);
            const uint64_t logical = uint64_t(i) * synth->m_patchStride + synth->m_paramOffset;
            if (span.data == nullptr || logical > UINT32_MAX)
                return 0;
            return BankGetByte(synth, span.data, span.length,
                               BankRealOfs(synth, static_cast<unsigned>(logical)), offset) &
                   bits;
        };
        for (unsigned i = 0; i + 1 < n; ++i) {
            // A false answer from step ends this pass and skips the next. Swaps already made stay,
            // and the closing cleanup and redisplay still run.
            if (step && !step(++position)) {
                aborted = true;
                return;
            }
            unsigned candidate = i;
            int lowest = value(i);
            // The strict comparison picks the first of several equal lowest values, and a patch
            // that is already lowest is not moved.
            for (unsigned j = i + 1; j < n; ++j)
                if (const int v = value(j); v < lowest) {
                    lowest = v;
                    candidate = j;
                }
            if (candidate == i)
                continue;
            std::memset(bankStat->bits, 0, sizeof bankStat->bits);
            SetBitOf(bankStat->bits, i, true);
            BankMark();
            std::memset(bankStat->bits, 0, sizeof bankStat->bits);
            SetBitOf(bankStat->bits, candidate, true);
            BankCopySwap(1, bankStat);
            fileRecord.modified = 1;
            ClearLocalSync();
        }
    };
    // The pass that runs last decides the final order, so offset1 is the leading key.
    pass(keys.offset2, keys.mask2);
    pass(keys.offset1, keys.mask1);
    RequestSynchronize();
    std::memset(bankStat->bits, 0, sizeof bankStat->bits);
    bankStat->selected = 0;
    window->Redisplay();
}

int VTBankDoc::FindName(int after, const char* text)
{
    if (synth == nullptr || text == nullptr || text[0] == 0)
        return -1;
    const auto count = static_cast<int>(PatchCount());
    if (count == 0)
        return -1;
    const int base = synth->m_indexBase;
    for (int k = 1; k <= count; ++k) {
        // The search starts behind after, wraps round and tries after itself last: with 4 patches
        // and after = 2 it visits 3, 0, 1, 2. The second modulo keeps negative values in range, so
        // -1 starts at patch 0.
        const int n = ((after + k) % count + count) % count;
        char name[kNameText] = {};
        GetPatchName(name, n + base);
        // A NAME entry is compared whole: its 32 characters, padded with spaces.
        if (synth->m_namesInNamePart != 0)
            std::snprintf(name, sizeof name, "%-*.*s", kFindChunkChars, kFindChunkChars,
                          std::string(name).c_str());
        if (strstri(name, text) != nullptr)
            return n;
    }
    return -1;
}

bool VTBankDoc::RestoreBackup(int index)
{
    if (index < 0 || index >= backups.GetSize())
        return false;
    auto* backup = static_cast<BackupData*>(backups[index]);
    if (backup == nullptr || backup->file == nullptr || bankFile == nullptr)
        return false;
    // The present state is saved before anything is overwritten, so the undo can itself be undone.
    CreateBackup();
    std::snprintf(undoLabel, sizeof undoLabel, "Post Undo Operation");
    CreateBackup();
    DataFile* from = backup->file;
    // Each part is copied only when both sides have it, and only to the shorter length; bytes of
    // the bank beyond that keep their present values.
    if (bankFile->m_pBody != nullptr && from->m_pBody != nullptr)
        std::memcpy(bankFile->m_pBody, from->m_pBody, std::min(bankFile->m_bodyLen, from->m_bodyLen));
    if (bankFile->m_pName != nullptr && from->m_pName != nullptr)
        std::memcpy(bankFile->m_pName, from->m_pName, std::min(bankFile->m_nameLen, from->m_nameLen));
    // A backup from before a resize is shorter: only what it holds is copied.
    if (bankFile->m_pBdef != nullptr && from->m_pBdef != nullptr)
        std::memcpy(bankFile->m_pBdef, from->m_pBdef, std::min(bankFile->m_bdefLen, from->m_bdefLen));
    TVTBank* window = GetWnd();
    // What differs is not compared, so every patch counts as changed and is queued unless
    // synchronising is suspended. The restore itself works without a window.
    for (unsigned i = 0; i < PatchCount(); ++i) {
        if (syncSuspended == 0)
            syncList.Add(i);
        if (window != nullptr)
            window->RecalcParentChildLine(static_cast<int>(i), false);
    }
    RequestSynchronize();
    if (window != nullptr) {
        window->RecalcParentChildLine_NameChange(-1, false);
        window->Redisplay();
        window->BankBackground(true);
    }
    MarkChanged();
    return true;
}
