// TVTEdit: remote (OSC) commands, which the receiver hands every editor as record 149, and the
// layout items of the selected controls for a controller app.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTBlockCopy.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"

namespace {

using eddoc::kTypeString;
using eddoc::kTypeText;

// A decimal number of a command word; false when the text is none or does not fit an int.
bool ParseInt(const char* text, int& value)
{
    // Without this test an empty text would pass the checks below as the number 0, because strtol
    // leaves end at the terminator.
    if (text == nullptr || *text == 0)
        return false;
    // strtol sets errno only on failure, so an old error would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // The whole text must be the number, so "12" gives 12 while "12a" and "x" fail. The INT limits
    // matter where long is wider than int.
    if (errno != 0 || end == text || *end != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// One table row ties a word to the WM_COMMAND number it sends. With needsNonZero set, an argument
// of 0 is accepted but sends nothing, so a button acts on press and not again on release.
struct CommandWord {
    const char* word;
    UINT command;
    bool needsNonZero;
};

// Words that choose a menu command, as a controller button sends them: 1 pressed, 0 released.
constexpr CommandWord kCommandWords[] = {
    {"Transmit", 400, true},   {"Send", 400, true},     {"Get", 35782, true},
    {"Receive", 35782, true},  {"Chord", 407, true},    {"Sequence", 408, true},
    {"LastNote", 409, true},   {"Copy", 57634, true},   {"Paste", 57637, true},
    {"ForcedFill", 106, true}, {"Compare", 169, true},  {"FullRandomize", 110, true},
    {"ConstrainedRandomize", 111, true}, {"Restore", 114, false}, {"RestoreAll", 115, true},
};

}  // namespace

void TVTEdit::OscMonitor(const char* text)
{
    if (m_pBasics != nullptr)
        m_pBasics->MonitorMsg(text);
}

// Null stands both for a missing document and for an unknown id, so callers need a single test.
VTControl* TVTEdit::ControlById(int id)
{
    return m_pDoc != nullptr ? m_pDoc->m_controls.GetControlByID(id) : nullptr;
}

// Expects the instrument id in words[0], the command in words[1] and the control as "Ctl" plus its
// number in words[2]. "Ctl12" with argument 64 sets control 12 to 64.
void TVTEdit::OscSetVal(const CStringArray& words, int argument)
{
    if (words.GetSize() < 3) {
        OscMonitor("OSC Command Error: \"SetVal\" has is missing Ctl info");
        return;
    }
    char word[32] = {};
    std::snprintf(word, sizeof word, "%s", static_cast<const char*>(words[2]));
    // The prefix is compared with case, unlike the command words themselves.
    if (std::strncmp(word, "Ctl", 3) != 0) {
        OscMonitor("OSC Command Error: 3rd parameter should be a Ctl number");
        return;
    }
    MakeActiveDataFile();
    int id = 0;
    // A bad number such as "Ctl" or "Ctl1x" ends in the same "not Found" message as a number no
    // control has.
    VTControl* control = ParseInt(word + 3, id) ? ControlById(id) : nullptr;
    if (control == nullptr) {
        char text[80];
        std::snprintf(text, sizeof text, "OSC Command Error: %s not Found", word);
        OscMonitor(text);
        return;
    }
    control->SetVal(argument, false, nullptr, 0, true, false, false);
    VTCommon* block = control->GetCommon(-1);
    // Setting the value alone schedules no transmit here; that is done just for a control whose
    // block asks for transmit on release.
    if (block != nullptr && block->isTransmitOnRelease() && m_pDoc != nullptr)
        m_pDoc->ScheduleTransmit();
}

// Takes the source block name from words[2] and the destination from words[3]. Too few words are
// reported to the monitor, whereas an unknown name ends the command silently.
void TVTEdit::OscBlock(const CStringArray& words, bool swap)
{
    if (words.GetSize() < 4) {
        OscMonitor(swap ? "OSC Command BlockSwap has too few parameters" : "OSC Command BlockCopy has too few parameters");
        return;
    }
    if (m_pDoc == nullptr)
        return;
    // The result is an index into m_blocks, negative when no block has the name, so it must be
    // tested before the casts to size_t below.
    const int source = GetBlockFromName(*m_pDoc, words[2]);
    const int destination = GetBlockFromName(*m_pDoc, words[3]);
    if (source < 0 || destination < 0)
        return;
    BlockSelection selection;
    selection.source = m_pDoc->m_blocks[static_cast<size_t>(source)];
    selection.destinations.push_back({BlockTarget::kBlock, m_pDoc->m_blocks[static_cast<size_t>(destination)]});
    selection.swap = swap;
    ProcessBlockCopy(*m_pDoc, this, selection, BlockCopyAsk{});
}

// Tries the groups of command words in turn and returns from the first that matches, even if its
// argument is refused. Only a word that no group knows reaches the error at the end.
void TVTEdit::ProcessOSCMessage(const CStringArray& words, int argument)
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (words.GetSize() < 2 || synth == nullptr)
        return;
    char id[16];
    // Each editor gets the same message, so one whose instrument differs must drop it without an
    // error. Instrument 57 answers only to "ID57".
    std::snprintf(id, sizeof id, "ID%d", synth->m_instrumentId);
    if (std::strcmp(words[0], id) != 0)
        return;
    const char* word = words[1];
    if (strcasecmp(word, "SetVal") == 0)
        return OscSetVal(words, argument);
    for (const CommandWord& entry : kCommandWords) {
        if (strcasecmp(word, entry.word) != 0)
            continue;
        // A release is still a known command, so the return below keeps it from being reported as
        // unknown.
        if (!entry.needsNonZero || argument != 0)
            SendMessage(WM_COMMAND, entry.command, 0);
        return;
    }
    // Words whose argument picks one of several consecutive commands, with first belonging to the
    // argument low.
    struct Ranged {
        const char* word;
        int low, high;
        UINT first;
        const char* error;
    };
    static constexpr Ranged kRanged[] = {
        {"Note", 1, 8, 410, "OSC Command Error: Play note command range is 1 - 8"},
        {"BufferSave", 1, 4, 117, "OSC Command Error: Buffer Save command range is 1 - 4"},
        {"BufferLoad", 1, 4, 122, "OSC Command Error: Buffer Load command range is 1 - 4"},
    };
    for (const Ranged& entry : kRanged) {
        if (strcasecmp(word, entry.word) != 0)
            continue;
        // "Note" with 3 sends 410 + (3 - 1) = 412, and "BufferSave" with 4 sends 120. The range
        // test must come first, or the sum would land on an unrelated command.
        if (argument < entry.low || argument > entry.high)
            OscMonitor(entry.error);
        else
            SendMessage(WM_COMMAND, entry.first + static_cast<UINT>(argument - entry.low), 0);
        return;
    }
    if (strcasecmp(word, "Init") == 0) {
        VTControl* control = ControlById(argument);
        // The control is looked up before the selection is touched, so a wrong id leaves the
        // user's selection as it was.
        if (control == nullptr)
            return OscMonitor("OSC Command Error: Init specificied control doesn't exist");
        // Command 33531 carries no control id, so the target is made the sole selected control
        // first. It stays selected afterwards.
        EdHiAllX(true);
        control->SetSelected(1);
        SendMessage(WM_COMMAND, 33531, 0);
        return;
    }
    if (strcasecmp(word, "Select") == 0 || strcasecmp(word, "UnSelect") == 0) {
        const bool select = strcasecmp(word, "Select") == 0;
        VTControl* control = ControlById(argument);
        if (control == nullptr)
            return OscMonitor(select ? "OSC Command Error: Select - specificied control doesn't exist"
                                     : "OSC Command Error: UnSelect - specificied control doesn't exist");
        // Changes this one control and leaves the rest of the selection alone.
        control->SetSelected(select ? 1 : 0);
        control->Invalidate(false);
        return;
    }
    if (strcasecmp(word, "SelectAll") == 0 || strcasecmp(word, "UnSelectAll") == 0) {
        // As with the table words, 0 is the release of the button and changes nothing.
        if (argument == 0 || m_pDoc == nullptr)
            return;
        const bool select = strcasecmp(word, "SelectAll") == 0;
        // Both directions pass over controls that are not edit controls, so UnSelectAll is
        // narrower than EdHiAllX(true), which clears whatever is selected.
        for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i)
            if (VTControl* control = m_pDoc->m_controls.GetAt(i); control != nullptr && control->isEditCtl()) {
                control->SetSelected(select ? 1 : 0);
                control->Invalidate(false);
            }
        return;
    }
    if (strcasecmp(word, "BlockCopy") == 0 || strcasecmp(word, "BlockSwap") == 0)
        return OscBlock(words, strcasecmp(word, "BlockSwap") == 0);
    char text[300];
    // The word is cut to 200 characters, which together with the fixed text fits the buffer.
    std::snprintf(text, sizeof text, "OSC Error: Unknown cmd for editor = %.200s", word);
    OscMonitor(text);
}

// ---- The layout clipboard -----------------------------------------------------------------------

void OSCCollisionFixup(std::vector<OscLayoutItem>& items)
{
    // Compares each item with every other one and pushes the right or lower one away. Whole
    // columns or rows move together, so the items keep their relative order. Two items with the
    // same top left corner match neither branch and stay together.
    for (size_t a = 0; a < items.size(); ++a) {
        for (size_t b = 0; b < items.size(); ++b) {
            if (a == b)
                continue;
            const OscLayoutItem& A = items[a];
            const OscLayoutItem& B = items[b];
            // The comparisons are strict, so items that merely touch do not overlap: one spanning
            // 0 to 50 and one starting at 50 are left alone.
            const bool overlap = A.x < B.x + B.width && B.x < A.x + A.width && A.y < B.y + B.height &&
                                 B.y < A.y + A.height;
            if (!overlap)
                continue;
            if (B.x > A.x) {
                // With A at 0 and 50 wide and B at 40, by is 0 - 40 + 50 + 8 = 18, which puts B at
                // 58, 8 past A's edge. Both numbers are taken before the loop because B is among
                // the items it moves; A lies left of from and stays.
                const short from = B.x;
                const auto by = static_cast<short>(A.x - B.x + A.width + 8);
                for (OscLayoutItem& item : items)
                    if (item.x >= from)
                        item.x = static_cast<short>(item.x + by);
            } else if (B.y > A.y) {
                const short from = B.y;
                const auto by = static_cast<short>(A.y - B.y + A.height + 8);
                for (OscLayoutItem& item : items)
                    if (item.y >= from)
                        item.y = static_cast<short>(item.y + by);
            }
        }
    }
}

// Makes one item per usable selected control, raises it to a minimum size, then separates
// overlaps. Without a document, or with nothing usable selected, the list is empty.
std::vector<OscLayoutItem> TVTEdit::BuildOscLayout(bool withTitles)
{
    std::vector<OscLayoutItem> items;
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (synth == nullptr)
        return items;
    const bool lemur = m_pBasics != nullptr && m_pBasics->MainOscLimits(-1) == 1;
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* control = m_pDoc->m_controls.GetAt(i);
        // An item has room for one block's range, so controls with several blocks are left out.
        if (control == nullptr || !control->GetSelected() || control->GetNumCommon() > 1 ||
            control->m_type == kTypeString)
            continue;
        VTCommon* block = control->GetCommon(0);
        if (block == nullptr && control->m_type != kTypeText)
            continue;
        OscLayoutItem item{};
        std::snprintf(item.title, sizeof item.title, "%s", control->m_name);
        item.instrumentId = synth->m_instrumentId;
        item.controlId = static_cast<short>(control->m_id);
        item.x = control->m_left;
        item.y = control->m_top;
        item.width = control->m_width;
        item.height = control->m_height;
        if (block != nullptr) {
            // The range is stored in ascending order with the direction kept apart: a block from
            // 127 to 0 becomes 0 to 127 with inverted 1.
            item.minValue = std::min(block->m_min, block->m_max);
            item.maxValue = std::max(block->m_min, block->m_max);
            item.inverted = block->m_max < block->m_min ? 1 : 0;
        }
        const char* type = GetControlTypeName(control->m_type);
        if (std::strcmp(type, "Toggle") == 0)
            item.kind = 3;
        else if (std::strcmp(type, "Level") == 0 || std::strcmp(type, "Slider (Graphic)") == 0 ||
                 std::strcmp(type, "Slider") == 0 || std::strcmp(type, "Slider (Bitmap)") == 0)
            item.kind = 1;
        else if (control->m_type == kTypeText) {
            item.kind = 0;
            // A text control shows its string, which replaces the control name copied above.
            control->GetString(item.title, sizeof item.title);
        } else if (std::strcmp(type, "Button") == 0)
            item.kind = 4;
        else
            item.kind = 2;
        auto atLeast = [](short& value, int least) { value = static_cast<short>(std::max<int>(value, least)); };
        switch (item.kind) {
        case 0:
            atLeast(item.height, 20);
            if (lemur)
                atLeast(item.width, 50);
            break;
        case 1:
            // The longer side decides the direction. A 100 by 10 slider becomes 100 by 40, or 200
            // by 44 with the other limits; a square one gets neither minimum.
            if (item.width > item.height) {
                atLeast(item.height, lemur ? 44 : 40);
                atLeast(item.width, lemur ? 200 : 20);
            } else if (item.height > item.width) {
                atLeast(item.height, lemur ? 200 : 40);
                atLeast(item.width, lemur ? 48 : 40);
            }
            // A label takes the bottom 20 units. An item exactly 20 high would share its corner
            // with the label, and the fixup could not part them.
            if (withTitles && item.height <= 21)
                item.height = 22;
            break;
        case 2: {
            // These items are square, from the shorter side: 60 by 40 becomes 40 by 40 and is then
            // raised to 50 or 48.
            const short side = std::min(item.width, item.height);
            item.width = item.height = side;
            atLeast(item.width, lemur ? 48 : 50);
            atLeast(item.height, lemur ? 48 : 50);
            break;
        }
        default:
            atLeast(item.height, 32);
            atLeast(item.width, 48);
            break;
        }
        items.push_back(item);
    }
    // Runs before the labels are made, since each label takes its position from its item.
    OSCCollisionFixup(items);
    if (withTitles) {
        std::vector<OscLayoutItem> titled;
        for (const OscLayoutItem& item : items) {
            titled.push_back(item);
            if (item.kind == 0)
                continue;
            OscLayoutItem label = item;
            label.kind = 0;
            label.height = 20;
            // The label starts inside its item and the second fixup moves it out. For an item at
            // 100 and 50 high it starts at 130 and is pushed by 28 to 158, 8 below the item.
            label.y = static_cast<short>(item.y + item.height - 20);
            titled.push_back(label);
        }
        items.swap(titled);
        OSCCollisionFixup(items);
    }
    return items;
}

void TVTEdit::CopyToOSCClipboard(bool withTitles)
{
    std::vector<OscLayoutItem> items = BuildOscLayout(withTitles);
    if (items.empty() || m_pOwnerWnd == nullptr)
        return;
    CPtrArray list;
    // The list holds pointers into the local vector, so they are valid only until SendMessage
    // returns, and items must not grow in between.
    for (OscLayoutItem& item : items)
        list.Add(&item);
    m_pOwnerWnd->SendMessage(33067, 0, reinterpret_cast<LPARAM>(&list));
}
