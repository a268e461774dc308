/*
 * Copies blocks, which are runs of patch units, between each other, a clipboard and named snippets
 * in an ini file. The values travel as one int per unit: BlockCopyCreateArray reads a block into
 * such an array, BlockCopyWriteArray puts one into a block, and ProcessBlockCopy combines the two
 * for a selection. BuildBlockMenu encodes the choices as command ids, which BlockMenuCommand turns
 * back into a selection. The clipboard and the exchange with custom functions are single objects
 * shared by the whole process. When blocks were written, the patch is sent to the instrument and
 * the editor refreshed.
 */
#include "editor/VTBlockCopy.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

// Limits how far m_controlIds is read, even if a block has more units.
constexpr int kControlListSize = 200;
constexpr int kMaxMenuBlocks = 998;

// Capped so that a huge unsigned length cannot turn into a negative count.
int Units(const VTBlock& block)
{
    return static_cast<int>(std::min<DWORD>(block.m_length, INT_MAX));
}

// The first unit; blocks are kept inside the patch, so it fits an int where it is used.
int Start(const VTBlock& block) { return static_cast<int>(block.m_startOffset); }

CString Section(const char* resource)
{
    return CString((std::string("Resource - ") + resource).c_str());
}

std::string DataIni(VTEditDoc& doc)
{
    char ini[256] = {};
    return doc.BuildIniFile(ini, false) ? ini : "";
}

// The sign of the source picks what is tested: 0 and up is a patch unit, -1 to -4095 a variable,
// so -3 reads m_vars[3]. Anything lower gives 0, as does a patch unit without a callback or patch.
int Tested(VTEditDoc& doc, const VTBlock& block)
{
    const int offset = block.m_conditionSource;
    if (offset >= 0) {
        VTCallback* cb = doc.Callback();
        BYTE* patch = doc.GetEdExtras()->m_pPatch;
        return cb && patch ? VTCallback::GetUnit(doc.Info(), patch, cb->PatchLength(patch), offset)
                           : 0;
    }
    if (offset >= -4095)
        return doc.GetEdExtras()->m_vars[-offset];
    return 0;
}

// Type 0 holds without a test, and an unknown type fails, which makes the block unavailable. Type
// 3 with a tested 4 and a value of 5 holds, since 4 < 5.
bool ConditionHolds(int type, int tested, int value)
{
    switch (type) {
    case 0: return true;
    case 1: return tested == value;
    case 2: return tested != value;
    case 3: return tested < value;
    case 4: return tested <= value;
    case 5: return tested >= value;
    case 6: return tested > value;
    default: return false;
    }
}

// The configuration macro and function a block runs before it is read or written.
void Configure(VTCallback& cb, const VTBlock& block)
{
    // Macro and function receive the same argument. Their results are ignored here, whereas
    // BlockAvailable takes a 0 from its test calls as a refusal.
    const int argument = static_cast<int>(block.m_macroArgument);
    if (block.m_preMacro)
        cb.ExecuteMacro(block.m_preMacro, 0, argument, 0, 0);
    if (block.m_preFunction)
        cb.ExecuteFn(block.m_preFunction, block.m_preFunctionArg, 0, argument, 0, 0);
}

bool HasCustomFunction(const VTBlock& block) { return block.m_customFunction && block.m_customFunctionArg; }

// Hands the values over through the shared exchange, because the call's own arguments carry none.
// Direction 1 fills the array from the block, 0 writes the array to it.
void RunCustomFunction(VTCallback& cb, const VTBlock& block, std::vector<int>& values,
                       int direction)
{
    TheBlockCopyExchange() = {&block, &values, direction};
    cb.ExecuteFn(block.m_customFunction, block.m_customFunctionArg, 0, 0, 0, 0);
    // The exchange pointed at the caller's block and array, so it is cleared before those can go
    // away.
    TheBlockCopyExchange() = {};
}

// An id of 0 marks a position without a control. Callers skip a null result, so that position
// keeps its value.
VTCommon* MainBinding(VTEditDoc& doc, int id)
{
    VTControl* control = id ? doc.GetControlByID(id) : nullptr;
    return control ? control->GetCommon(0) : nullptr;
}

// Whether the block's units lie inside the patch; a block running past it is never written.
bool UnitsInsidePatch(VTEditDoc& doc, const VTBlock& block)
{
    const Synth* synth = doc.Info();
    if (!synth)
        return false;
    // The sum is taken in 64 bits, as a large offset plus length could overflow an int. With 128
    // parameters, offset 100 and length 28 end at 128 and fit; length 29 does not.
    const int64_t end = int64_t{block.m_startOffset} + Units(block);
    return end <= static_cast<int64_t>(synth->m_paramCount);
}

// Writes the shorter of block and array, and nothing at all if the block leaves the patch.
void WriteToData(VTEditDoc& doc, const VTBlock& block, const std::vector<int>& values)
{
    VTCallback* cb = doc.Callback();
    BYTE* patch = doc.GetEdExtras()->m_pPatch;
    const int count = std::min(Units(block), static_cast<int>(values.size()));
    if (!cb || !patch || count == 0 || !UnitsInsidePatch(doc, block))
        return;
    const int length = cb->PatchLength(patch);
    const Synth* synth = doc.Info();
    auto get = [&](int i) { return VTCallback::GetUnit(synth, patch, length, Start(block) + i); };
    // A copy is changed, because the edge units are merged with what the patch holds now.
    std::vector<int> units(values.begin(), values.begin() + count);
    // Edge bits are stored as bit + 1; 0 writes the whole unit.
    const int s = block.m_firstByteBits, e = block.m_lastByteKeepBits;
    // The first unit takes its low s bits from the new value and the others from the patch: with s
    // = 3, new 0x05 over old 0x70 gives 0x75.
    if (s) {
        const int mask = (1 << s) - 1;
        units[0] = (units[0] & mask) | (get(0) & ~mask);
    }
    // The last unit works the other way and keeps the patch's low e bits: with e = 4, new 0x5A
    // over old 0x03 gives 0x53. In a block of one unit both merges apply in turn, so s = 6 and e =
    // 2 change just bits 2 to 5.
    if (e) {
        const int mask = (1 << e) - 1;
        units[count - 1] = (units[count - 1] & ~mask) | (get(count - 1) & mask);
    }
    for (int i = 0; i < count; ++i)
        VTCallback::SetUnit(synth, patch, length, Start(block) + i, units[i]);
}

// The whole patch to the instrument, then the editor refreshed.
void SendAndRefresh(VTEditDoc& doc, CWnd* window, int reason)
{
    // Without basics or a data file nothing is sent, but the editor is still refreshed.
    if (doc.m_pBasics && doc.GetDataFile())
        doc.m_pBasics->MidiIODataFile(window, 0, doc.GetDataFile(), 1, nullptr);
    doc.InitializeVariablesAndRefresh(reason);
}

// Stores the block's present values under a name asked from the user. An empty name, or a refusal
// to replace an existing one, leaves the ini file as it was.
void SaveSnippet(VTEditDoc& doc, const VTBlock& source, const BlockCopyAsk& ask)
{
    CString name;
    if (!ask.askName || !ask.askName(name) || name.IsEmpty())
        return;
    const std::string ini = DataIni(doc);
    const std::string resourceName = BlockResourceName(source);
    const char* resource = resourceName.c_str();
    const std::vector<CString> names = SnippetNames(ini.c_str(), resource);
    // A new name goes behind the last one, so names 0 to 2 are followed by 3. This keeps the
    // numbering free of gaps, which SnippetNames relies on.
    int index = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            if (!ask.askReplace || !ask.askReplace(name))
                return;
            index = static_cast<int>(i);
            break;
        }
    }
    char key[32];
    // A snippet takes two keys: number 3 has its name under "3-Name" and its values under "3".
    std::snprintf(key, sizeof key, "%d-Name", index);
    const CString section = Section(resource);
    WritePrivateProfileString(section, key, name, ini.c_str());
    std::snprintf(key, sizeof key, "%d", index);
    WritePrivateProfileString(section, key, FormatSnippet(BlockCopyCreateArray(doc, source)),
                              ini.c_str());
    GetProfileManager()->FlushProfile(ini.c_str());
}

}  // namespace

BlockCopyExchange& TheBlockCopyExchange()
{
    static BlockCopyExchange exchange;
    return exchange;
}

// Being one static object, the clipboard carries a block from one editor document to another.
BlockClipboard& TheBlockClipboard()
{
    static BlockClipboard clipboard;
    return clipboard;
}

// The name field may be full and have no terminating zero, so the length is bounded by its size.
std::string BlockName(const VTBlock& block)
{
    return std::string(block.m_name, strnlen(block.m_name, sizeof block.m_name));
}

// The resource name decides which blocks match and which ini section holds their snippets. Blocks
// without one use their own name.
std::string BlockResourceName(const VTBlock& block)
{
    if (block.m_resourceName[0])
        return std::string(block.m_resourceName, strnlen(block.m_resourceName, sizeof block.m_resourceName));
    return BlockName(block);
}

// The block must pass its instrument id, condition, test macro and test function; those not set
// are skipped, and an instrument id of 0 fits any instrument. Asking is not passive, since the
// test macro and function are executed. Without a callback a block that has either is unavailable.
bool BlockAvailable(VTEditDoc& doc, const VTBlock& block)
{
    const Synth* synth = doc.Info();
    if (block.m_instrumentId != 0 && (!synth || block.m_instrumentId != synth->m_instrumentId))
        return false;
    if (!ConditionHolds(block.m_conditionOp, Tested(doc, block), block.m_conditionValue))
        return false;
    VTCallback* cb = doc.Callback();
    const int argument = static_cast<int>(block.m_macroArgument);
    if (block.m_testMacro && (!cb || cb->ExecuteMacro(block.m_testMacro, 0, argument, 0, 0) == 0))
        return false;
    if (block.m_testFunction &&
        (!cb || cb->ExecuteFn(block.m_testFunction, block.m_testFunctionArg, 0, argument, 0, 0) == 0))
        return false;
    return true;
}

// Length and edge bits must agree so that values can be carried over unit by unit, and blocks
// without a name never match. Only the destination's availability is tested; BuildBlockMenu passes
// a source that GetBlockFromName has already found available.
bool BlockCompatible(VTEditDoc& doc, const VTBlock& source, const VTBlock& dest)
{
    const std::string a = BlockResourceName(source);
    const std::string b = BlockResourceName(dest);
    return !a.empty() && !b.empty() && macstricmp(a.c_str(), b.c_str()) == 0 && source.m_length == dest.m_length &&
           source.m_firstByteBits == dest.m_firstByteBits &&
           source.m_lastByteKeepBits == dest.m_lastByteKeepBits && BlockAvailable(doc, dest);
}

// Blocks may share a name, and the first available one wins, so the result can change with the
// patch or variables their conditions test. Returns -1 if none fits.
int GetBlockFromName(VTEditDoc& doc, const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < doc.m_blocks.size(); ++i) {
        const VTBlock& block = *doc.m_blocks[i];
        if (std::strncmp(block.m_name, name, sizeof block.m_name) == 0 && BlockAvailable(doc, block))
            return static_cast<int>(i);
    }
    return -1;
}

// The result has one value per unit of the block, and whatever cannot be read stays 0. A custom
// function takes precedence over the control list, and that over the patch.
std::vector<int> BlockCopyCreateArray(VTEditDoc& doc, const VTBlock& block)
{
    std::vector<int> values(static_cast<size_t>(Units(block)), 0);
    VTCallback* cb = doc.Callback();
    if (!cb)
        return values;
    // The configuration comes first because it may affect what is read next.
    Configure(*cb, block);
    if (HasCustomFunction(block)) {
        RunCustomFunction(*cb, block, values, 1);
    } else if (block.m_byControls) {
        // Units beyond the control list stay 0.
        const size_t count = std::min<size_t>(values.size(), kControlListSize);
        for (size_t i = 0; i < count; ++i)
            if (VTCommon* binding = MainBinding(doc, block.m_controlIds[i]))
                values[i] = cb->GetData(binding);
    } else if (BYTE* patch = doc.GetEdExtras()->m_pPatch; patch && UnitsInsidePatch(doc, block)) {
        const int length = cb->PatchLength(patch);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = VTCallback::GetUnit(doc.Info(), patch, length,
                                            Start(block) + static_cast<int>(i));
    }
    return values;
}

// Follows the same precedence as BlockCopyCreateArray, so a block is written the way it is read.
void BlockCopyWriteArray(VTEditDoc& doc, const VTBlock& block, const std::vector<int>& values)
{
    VTCallback* cb = doc.Callback();
    if (!cb)
        return;
    Configure(*cb, block);
    if (HasCustomFunction(block)) {
        // The custom function gets a copy it may change, cut or filled with zeros to the block's
        // length.
        std::vector<int> copy = values;
        copy.resize(static_cast<size_t>(Units(block)), 0);
        RunCustomFunction(*cb, block, copy, 0);
    } else if (block.m_byControls) {
        const size_t count = std::min({values.size(), static_cast<size_t>(Units(block)),
                                       static_cast<size_t>(kControlListSize)});
        for (size_t i = 0; i < count; ++i) {
            if (VTCommon* binding = MainBinding(doc, block.m_controlIds[i])) {
                cb->SetData(binding, values[i], false);
                // The control is redrawn here because not every caller's refresh is tied to this
                // write.
                doc.GetControlByID(block.m_controlIds[i])->Invalidate(false);
            }
        }
    } else {
        // The edge bits take effect on this path; controls and custom functions receive whole
        // values.
        WriteToData(doc, block, values);
    }
}

// Returns exactly count values, with 0 for those the text lacks: "12,-3,7" read for 4 gives 12,
// -3, 7, 0. An empty field counts as 0, so "5,,9" gives 5, 0, 9.
std::vector<int> ParseSnippet(const char* text, int count)
{
    std::vector<int> values(static_cast<size_t>(std::max(count, 0)), 0);
    if (!text)
        return values;
    const size_t length = strnlen(text, kSnippetTextLimit);
    size_t at = 0;
    for (int i = 0; i < count && at < length; ++i) {
        char* end = nullptr;
        // The copy ends at the text limit and is terminated, so strtol cannot read past it.
        const std::string field(text + at, length - at);
        const long value = std::strtol(field.c_str(), &end, 10);
        // A long may be wider than an int, so 5000000000 becomes 2147483647 instead of wrapping.
        values[static_cast<size_t>(i)] = static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
        at += static_cast<size_t>(end - field.c_str());
        if (at >= length)
            break;
        // Whatever character stands here is skipped, so the loop moves on even where no number was
        // found.
        ++at;  // the separator
    }
    return values;
}

// A comma also follows the last value: 12, 0, 127 becomes "12,0,127,", which ParseSnippet reads
// back unchanged.
CString FormatSnippet(const std::vector<int>& values)
{
    std::string text;
    for (int value : values)
        text += std::to_string(value) + ",";
    return CString(text.c_str());
}

// Reading stops at the first missing or empty name, so an index in the result is also the
// snippet's number in the ini file.
std::vector<CString> SnippetNames(const char* ini, const char* resource)
{
    std::vector<CString> names;
    const CString section = Section(resource);
    for (int k = 0;; ++k) {
        char key[32], name[256] = {};
        std::snprintf(key, sizeof key, "%d-Name", k);
        GetPrivateProfileString(section, key, "", name, sizeof name, ini);
        if (name[0] == '\0')
            break;
        names.emplace_back(name);
    }
    return names;
}

bool DeleteSnippet(const char* ini, const char* resource, int k)
{
    const int count = static_cast<int>(SnippetNames(ini, resource).size());
    if (k < 0 || k >= count)
        return false;
    const CString section = Section(resource);
    // Later snippets move down by one to close the gap. Deleting 1 of 0 to 2 copies 2 to 1; the
    // last round finds no number 3 and writes empty strings to 2, which ends the list there.
    for (int to = k; to < count; ++to) {
        char nameKey[32], valueKey[32], fromName[32], fromValue[32];
        std::snprintf(nameKey, sizeof nameKey, "%d-Name", to);
        std::snprintf(valueKey, sizeof valueKey, "%d", to);
        std::snprintf(fromName, sizeof fromName, "%d-Name", to + 1);
        std::snprintf(fromValue, sizeof fromValue, "%d", to + 1);
        char name[256] = {}, values[1024] = {};
        GetPrivateProfileString(section, fromName, "", name, sizeof name, ini);
        GetPrivateProfileString(section, fromValue, "", values, sizeof values, ini);
        WritePrivateProfileString(section, nameKey, name, ini);
        WritePrivateProfileString(section, valueKey, values, ini);
    }
    GetProfileManager()->FlushProfile(ini);
    return true;
}

void ProcessBlockCopy(VTEditDoc& doc, CWnd* window, const BlockSelection& selection,
                      const BlockCopyAsk& ask)
{
    const VTBlock* source = selection.source;
    if (!source)
        return;
    doc.SetUndoLabel("Block Copy/Paste");
    // The backup has to precede the first write, or undo would return to a patch that already
    // holds pasted values.
    doc.CreateBackup();
    BlockClipboard& clipboard = TheBlockClipboard();
    // A source that is the clipboard's own block means its stored values are pasted, rather than
    // read from this document.
    const bool fromClipboard = clipboard.set && source == &clipboard.block;

    // A snippet number of 0 or more takes the values from the ini file; the source then supplies
    // just the section name and the number of units.
    if (selection.snippet >= 0) {
        char key[32];
        std::snprintf(key, sizeof key, "%d", selection.snippet);
        // One character more than the limit leaves room for the terminator.
        std::string text(kSnippetTextLimit + 1, '\0');
        GetPrivateProfileString(Section(BlockResourceName(*source).c_str()), key, "", text.data(),
                                kSnippetTextLimit + 1, DataIni(doc).c_str());
        const std::vector<int> values = ParseSnippet(text.c_str(), Units(*source));
        for (const BlockTarget& target : selection.destinations)
            if (target.kind == BlockTarget::kBlock && target.block)
                BlockCopyWriteArray(doc, *target.block, values);
        SendAndRefresh(doc, window, 5);
        return;
    }

    bool written = false;
    for (const BlockTarget& target : selection.destinations) {
        if (target.kind == BlockTarget::kNewSnippet) {
            SaveSnippet(doc, *source, ask);
        } else if (fromClipboard && target.kind == BlockTarget::kBlock && target.block) {
            BlockCopyWriteArray(doc, *target.block, clipboard.values);
            written = true;
        } else if (target.kind == BlockTarget::kClipboard) {
            // The clipboard keeps the values as they are now; later edits of the patch do not
            // alter them.
            std::vector<int> values = BlockCopyCreateArray(doc, *source);
            clipboard.block = *source;
            clipboard.values = std::move(values);
            clipboard.set = true;
        } else if (target.block) {
            const std::vector<int> from = BlockCopyCreateArray(doc, *source);
            if (selection.swap) {
                // Both blocks are read before either is written, otherwise the source would get
                // back its own values.
                const std::vector<int> to = BlockCopyCreateArray(doc, *target.block);
                BlockCopyWriteArray(doc, *target.block, from);
                BlockCopyWriteArray(doc, *source, to);
            } else {
                BlockCopyWriteArray(doc, *target.block, from);
            }
            written = true;
        }
    }
    // One send covers all destinations. Filling the clipboard or saving a snippet changes no
    // block, so neither leads here by itself.
    if (written)
        SendAndRefresh(doc, window, 10);
}

// If no available block has the name, the menu stays empty and dialogEntry is not set here.
BlockMenu BuildBlockMenu(VTEditDoc& doc, const char* blockName)
{
    BlockMenu menu;
    const int named = GetBlockFromName(doc, blockName);
    if (named < 0)
        return menu;
    const VTBlock& block = *doc.m_blocks[static_cast<size_t>(named)];
    const std::string name = BlockName(block);
    auto blocks = [&](UINT base) {
        std::vector<BlockMenuEntry> entries;
        // The id carries the block's index in the document, not its row in the menu: block 7 gets
        // base + 7 even as the second entry. BlockMenuCommand depends on this.
        for (size_t i = 0; i < doc.m_blocks.size() && entries.size() < kMaxMenuBlocks; ++i)
            if (static_cast<int>(i) != named && BlockCompatible(doc, block, *doc.m_blocks[i]))
                entries.push_back({base + static_cast<UINT>(i), BlockName(*doc.m_blocks[i])});
        return entries;
    };
    auto add = [&](std::string title, std::vector<BlockMenuEntry> entries) {
        if (!entries.empty())
            menu.subMenus.push_back({std::move(title), std::move(entries)});
    };
    // An entry with id 0 and no title separates the blocks from the fixed entries, and is left out
    // when there are no blocks above it.
    std::vector<BlockMenuEntry> copyTo = blocks(kCmdBlockCopyTo);
    if (!copyTo.empty())
        copyTo.push_back({0, ""});
    copyTo.push_back({kCmdBlockCopyTo + kCmdBlockClipboard, "Clipboard"});
    copyTo.push_back({kCmdBlockNewSnippet, "Template..."});
    add("Copy " + name + " to", std::move(copyTo));
    add("Swap " + name + " with", blocks(kCmdBlockSwap));
    std::vector<BlockMenuEntry> overwrite = blocks(kCmdBlockOverwrite);
    if (TheBlockClipboard().set) {
        if (!overwrite.empty())
            overwrite.push_back({0, ""});
        overwrite.push_back({kCmdBlockOverwrite + kCmdBlockClipboard, "Clipboard"});
    }
    add("Overwrite " + name + " with", std::move(overwrite));
    std::vector<BlockMenuEntry> snippets;
    const std::vector<CString> names =
        SnippetNames(DataIni(doc).c_str(), BlockResourceName(block).c_str());
    // The id offset is the snippet's number in the ini file, and the limit of 1000 equals the
    // range BlockMenuCommand accepts.
    for (size_t k = 0; k < names.size() && k < 1000; ++k)
        snippets.push_back({kCmdBlockSnippet + static_cast<UINT>(k), static_cast<const char*>(names[k])});
    add("From Template: Overwrite " + name + " with", std::move(snippets));
    menu.dialogEntry = true;
    return menu;
}

// Looks the block up again by name and returns false, with nothing changed, for an unknown command
// or a choice that no longer resolves.
bool BlockMenuCommand(VTEditDoc& doc, CWnd* window, const char* blockName, UINT command,
                      const BlockCopyAsk& ask)
{
    const int named = GetBlockFromName(doc, blockName);
    if (named < 0)
        return false;
    const VTBlock* block = doc.m_blocks[static_cast<size_t>(named)];
    // Undoes the id encoding: base + 4 gives block 4. An index out of range gives null, which is
    // refused before anything is processed.
    auto other = [&](UINT base) -> const VTBlock* {
        const UINT index = command - base;
        return index < doc.m_blocks.size() && index < kMaxMenuBlocks ? doc.m_blocks[index] : nullptr;
    };
    BlockSelection selection;
    BlockClipboard& clipboard = TheBlockClipboard();
    if (command == kCmdBlockOverwrite + kCmdBlockClipboard) {
        if (!clipboard.set)
            return false;
        selection.source = &clipboard.block;
        selection.destinations.push_back({BlockTarget::kBlock, block});
    } else if (command >= kCmdBlockOverwrite && command < kCmdBlockOverwrite + kMaxMenuBlocks) {
        // Overwriting runs towards the named block: the chosen block is the source. For copy and
        // swap the named block is the source.
        selection.source = other(kCmdBlockOverwrite);
        selection.destinations.push_back({BlockTarget::kBlock, block});
    } else if (command == kCmdBlockCopyTo + kCmdBlockClipboard) {
        selection.source = block;
        selection.destinations.push_back({BlockTarget::kClipboard, nullptr});
    } else if (command == kCmdBlockNewSnippet) {
        selection.source = block;
        selection.destinations.push_back({BlockTarget::kNewSnippet, nullptr});
    } else if (command >= kCmdBlockCopyTo && command < kCmdBlockCopyTo + kMaxMenuBlocks) {
        selection.source = block;
        selection.destinations.push_back({BlockTarget::kBlock, other(kCmdBlockCopyTo)});
    } else if (command >= kCmdBlockSwap && command < kCmdBlockSwap + kMaxMenuBlocks) {
        selection.source = block;
        selection.destinations.push_back({BlockTarget::kBlock, other(kCmdBlockSwap)});
        selection.swap = true;
    } else if (command >= kCmdBlockSnippet && command < kCmdBlockSnippet + 1000) {
        // The block is its own source here, to find the snippet's section and length; its present
        // values are not used.
        selection.source = block;
        selection.snippet = static_cast<int>(command - kCmdBlockSnippet);
        selection.destinations.push_back({BlockTarget::kBlock, block});
    } else {
        return false;
    }
    const BlockTarget& target = selection.destinations[0];
    // This check comes before ProcessBlockCopy, so a refused command makes no undo backup.
    if (!selection.source || (target.kind == BlockTarget::kBlock && !target.block))
        return false;
    ProcessBlockCopy(doc, window, selection, ask);
    return true;
}
