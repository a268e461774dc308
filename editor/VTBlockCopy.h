// Block copy and snippets: copying a template block's data onto another compatible block,
// swapping two, the program-wide block clipboard, and named copies of a block (snippets) kept in
// the instrument's data INI file. Headless: the editor window's menu and dialog call these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"
#include "templates/VTBlock.h"

class CWnd;
class VTEditDoc;

// Command numbers of the block menu and dialog.
constexpr UINT kCmdBlockOverwrite = 26000;  // + block: block onto the named one
constexpr UINT kCmdBlockCopyTo = 27000;     // + block: the named one onto the block
constexpr UINT kCmdBlockSwap = 28000;
constexpr UINT kCmdBlockSnippet = 29000;    // + snippet: the snippet onto the named block
constexpr UINT kCmdBlockClipboard = 998;    // added to 26000 or 27000
constexpr UINT kCmdBlockNewSnippet = 27999;
constexpr UINT kCmdBlockDialog = 33520;
// Values a block may hold, and the characters a snippet's text is read to.
constexpr int kSnippetTextLimit = 10000;

// The one clipboard of the program, shared by every editor.
struct BlockClipboard {
    VTBlock block{};
    std::vector<int> values;
    bool set = false;
};
BlockClipboard& TheBlockClipboard();

// What a block's custom function works on while it runs: the block, its values and the
// direction (1 fill the values, 0 write them). Main thread only.
struct BlockCopyExchange {
    const VTBlock* block = nullptr;
    std::vector<int>* values = nullptr;
    int direction = 0;
};
BlockCopyExchange& TheBlockCopyExchange();

// Where a selection's data goes.
struct BlockTarget {
    enum Kind { kBlock, kClipboard, kNewSnippet } kind = kBlock;
    const VTBlock* block = nullptr;
};

struct BlockSelection {
    const VTBlock* source = nullptr;  // may be the clipboard's block
    std::vector<BlockTarget> destinations;
    int snippet = -1;  // a snippet of the source's resource name to paste, -1 none
    bool swap = false;
};

// The block's name as text (the field need not end in a zero).
std::string BlockName(const VTBlock& block);
// A block's resource name: its group name, else its block name.
std::string BlockResourceName(const VTBlock& block);
// The block takes part for this patch: its driver, condition, test macro and test function.
bool BlockAvailable(VTEditDoc& doc, const VTBlock& block);
// dest can take source's data: same resource name (letter case ignored), same size and edge
// bits, a matching group, and dest available.
bool BlockCompatible(VTEditDoc& doc, const VTBlock& source, const VTBlock& dest);
// The first available block named exactly so, or -1.
int GetBlockFromName(VTEditDoc& doc, const char* name);

// The block's values ("Bytes in Block" of them) from its function, controls or patch units.
std::vector<int> BlockCopyCreateArray(VTEditDoc& doc, const VTBlock& block);
void BlockCopyWriteArray(VTEditDoc& doc, const VTBlock& block, const std::vector<int>& values);

// Snippets in the data INI file: section "Resource - <name>", keys "<k>-Name" and "<k>".
// Decimal numbers each ended by one separator; at most `count` values, the rest 0.
std::vector<int> ParseSnippet(const char* text, int count);
CString FormatSnippet(const std::vector<int>& values);
std::vector<CString> SnippetNames(const char* ini, const char* resource);
// Moves the entries after k down by one; false when there is no entry k.
bool DeleteSnippet(const char* ini, const char* resource, int k);

// Runs a selection: the undo backup, then snippets pasted, saved, the clipboard filled or read,
// blocks copied or swapped, and the patch sent and refreshed when a block was written.
// askName names a new snippet (false: cancelled); askReplace answers whether an existing
// snippet of that name is replaced.
struct BlockCopyAsk {
    std::function<bool(CString& name)> askName;
    std::function<bool(const char* name)> askReplace;
};
void ProcessBlockCopy(VTEditDoc& doc, CWnd* window, const BlockSelection& selection,
                      const BlockCopyAsk& ask);
// The right-click block menu of a named block: its sub-menus, each added only with entries.
struct BlockMenuEntry {
    UINT command = 0;  // 0: a separator
    std::string text;
};
struct BlockSubMenu {
    std::string title;
    std::vector<BlockMenuEntry> entries;
};
struct BlockMenu {
    std::vector<BlockSubMenu> subMenus;
    bool dialogEntry = false;  // the separator and "Block Copy/Swap..." after them
};
BlockMenu BuildBlockMenu(VTEditDoc& doc, const char* blockName);
// Shows the block menu at (x, y) of the screen over window and runs the chosen command.
void TrackBlockMenu(VTEditDoc& doc, CWnd* window, const char* blockName, int x, int y);

// The block menu's command on the named block; false when the command or a block is unknown.
bool BlockMenuCommand(VTEditDoc& doc, CWnd* window, const char* blockName, UINT command,
                      const BlockCopyAsk& ask);
