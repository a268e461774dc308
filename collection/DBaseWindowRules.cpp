// The collection window's rules that need no window.
#include "collection/DBaseWindowRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/FreeFunctions.h"
#include "core/disk/VTDataList.h"
#include "sets/VTGrpDoc.h"

namespace {

// The tags part of a data file: 8 slots of 16 bytes for the first patch, a tag of at most 15
// characters in each.
constexpr DWORD kDBaseTagSlots = 8;
constexpr DWORD kDBaseTagSlot = 16;
constexpr size_t kDBaseTagChars = 15;

}  // namespace

// The index is the column number throughout: the width table, the window's m_columnWidths and the
// saved widths all use the same order. A hosted window inserts only the first two, so "Name" and
// "Type" must stay in front.
const char* const kDBaseColumnTitles[18] = {
    "Name",     "Type",  "Ch",        "Port Out", "Date",      "Size",
    "Tag 1",    "Tag 2", "Tag 3",     "Tag 4",    "Comments",  "Author",
    "Song",     "Musician", "Band",   "Long Name", "Copyright", "Uses"};
const short kDBaseColumnWidths[18] = {104, 90, 56, 128, 104, 56, 96, 96, 96,
                                      96, 200, 128, 128, 128, 128, 128, 200, 320};

namespace {

constexpr int kDBaseDefaultWidth = 2014;
constexpr size_t kDBaseTransmitLimit = 256;

// A fixed-width header text as a string.
template <size_t N>
std::string Field(const char (&text)[N])
{
    // The count stops at N, so a header text that fills its whole field without an ending zero is
    // still read correctly.
    size_t length = 0;
    while (length < N && text[length] != 0)
        ++length;
    return std::string(text, length);
}

}  // namespace

// Works in two stages: a place computed from the entry count and the screen, then the saved values
// laid over it one by one.
DBaseRect DBaseInitialRect(int entries, const DBaseScreen& s, const DBaseRect* saved)
{
    DBaseRect r;
    // 10 entries ask for 222 and 100 entries for 1662. On a screen 1200 high with caption 20 and
    // frame 4, the second is cut to 1168, while the first is raised to 900 by the three-quarter
    // minimum below.
    r.height = 16 * std::max(entries, 0) + 62;
    if (r.height + s.caption + 2 * s.frame + 4 > s.height)
        r.height = s.height - s.caption - 2 * s.frame - 4;
    r.height = std::max({r.height, 100, s.height * 3 / 4});
    r.width = kDBaseDefaultWidth;
    // At a screen width of 1920 and a border of 4 the default 2014 does not fit and becomes 1908.
    // The height then gives up `extra` as well, which can take it below the three-quarter minimum,
    // but not to 0 or less.
    if (r.width + 2 * s.border > s.width) {
        r.width = s.width - 2 * s.border - 4;
        if (r.height > s.extra)
            r.height -= s.extra;
    }
    // This matters on wide screens: at 3840 the default 2014 grows to 3520.
    r.width = std::max(r.width, s.width * 11 / 12);
    // Places the window at the right edge with a gap of 8. For 3840 that gives x = 304; for 1920
    // the result would be -4, so it becomes 0.
    r.x = std::max(s.width - r.width - 2 * s.border - 8, 0);
    r.y = 0;
    // Each saved value is tested alone, so a bad x does not discard a good width. A width or
    // height equal to the screen's does not count as fitting and leaves the computed one.
    if (saved != nullptr && (saved->width != 0 || saved->height != 0)) {
        if (saved->x >= 0 && saved->x < s.width)
            r.x = saved->x;
        if (saved->y >= 0 && saved->y < s.height)
            r.y = saved->y;
        if (saved->width > 0 && saved->width < s.width)
            r.width = saved->width;
        if (saved->height > 0 && saved->height < s.height)
            r.height = saved->height;
    }
    return r;
}

int DBaseSplitAfterRelease(int x, int widthAtStart)
{
    // The narrowing is part of the rule: a position left of the window that arrives as 65530
    // becomes -6 and ends at the minimum of 4. With a starting width of 1200, x = 300 stays 300
    // and x = 1500 gives 1200.
    const auto at = static_cast<int16_t>(x);
    const auto limit = static_cast<int16_t>(widthAtStart);
    if (at < limit)
        return std::max<int>(at, kDBaseSplitter);
    return widthAtStart;
}

// The splitter is centred on the split. For 300 the list ends at 298, and SetSplitPos starts the
// editor at 302, which leaves the 4 pixels of kDBaseSplitter between them.
int DBaseListWidthForSplit(int split) { return std::max(split, kDBaseSplitter) - 2; }

// Each mode is a single bit of the mask, so a caller must clear the whole mask before it sets the
// new one. Mode 0 and values out of range share 0x80000.
DWORD DBaseViewStyle(int mode)
{
    switch (mode) {
    case 1: return 0x10000;
    case 2: return 0x20000;
    case 3: return 0x40000;
    default: return 0x80000;
    }
}

bool DBaseIsDefined(const DataFile* file)
{
    const DFXtra* xtra = GetXtraHead(file);
    // A file without extra data counts as defined; only a set m_notDefined flag says otherwise.
    return file != nullptr && (xtra == nullptr || xtra->m_notDefined == 0);
}

bool DBaseIsRom(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_romData != 0;
}

bool DBaseEntryDefined(VTDataList* entry)
{
    if (entry == nullptr)
        return false;
    // The data file decides when there is one, and the child document is looked at only without
    // it. An entry with neither, or with a child that is not a set, is not defined.
    if (entry->m_pDataFile != nullptr)
        return DBaseIsDefined(entry->m_pDataFile);
    auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc);
    return set != nullptr && set->IsOneOrMoreDefined();
}

std::string DBaseEntrySendText(VTDataList* entry)
{
    if (entry == nullptr)
        return {};
    if (const DataFile* file = entry->m_pDataFile) {
        const Synth* synth = GetSynth(file);
        const std::string name = file->m_pFile != nullptr ? file->m_pFile : "";
        const char* make = GetUnitMake(file);
        // A missing name, make or model leaves its place empty, but the blank and the parentheses
        // stay.
        return name + " (" + (make != nullptr ? make : "") + " " +
               (synth != nullptr ? Field(synth->m_model) : std::string()) + ")";
    }
    auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc);
    if (set == nullptr)
        return {};
    char name[256] = {};
    set->GetSetName(name);
    return name;
}

std::string DBaseTransmitText(const std::vector<VTDataList*>& selected)
{
    std::string text = "Transmit";
    bool first = true;
    for (VTDataList* entry : selected) {
        // Two entries give "Transmit A (X Y), B (X Y)": a blank after the first word, commas from
        // then on.
        text += first ? " " : ", ";
        first = false;
        text += DBaseEntrySendText(entry);
        // A long selection ends the text: a menu item is no place for every name.
        if (text.size() > kDBaseTransmitLimit) {
            // The length is tested after a whole entry has been added, so the cut can fall inside
            // a name. The finished text is at most 259 characters long, dots included.
            text.resize(kDBaseTransmitLimit);
            text += "...";
            break;
        }
    }
    return text;
}

const char* DBaseSaveText(int programType)
{
    return programType == 5 ? "Save" : "&Save Collection";
}

const char* DBaseSaveAsText(int programType, int environment)
{
    if (environment != 0)
        return "Save a Copy of the Collection &As...";
    return programType == 5 ? "Save As..." : "Save Collection &As...";
}

std::string DBaseShownName(const std::string& fileName)
{
    const char* name = fileName.c_str();
    const bool collection = EndsWithNoCase(name, ".klc") || EndsWithNoCase(name, ".kld");
    // Both endings are 4 characters long, so "Band.KLD" shows as "Band". The size test keeps
    // ".klc" from becoming an empty name.
    return collection && fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
}

int DBaseEditorListWidth(const DataFile* first, bool selected, int splitPreference, int windowWidth)
{
    constexpr int kDefault = 84;
    if (!selected)
        return splitPreference < windowWidth - 8 ? splitPreference : kDefault;
    if (const DFXtra* xtra = GetXtraHead(first)) {
        const int saved = xtra->m_bankLayout;
        // In a window 800 wide a saved 300 is used, while a saved 900 falls through to the
        // preference below.
        if (saved < windowWidth - 8)
            return saved != 0 ? saved : kDefault;
    }
    return splitPreference != 0 ? splitPreference : kDefault;
}

std::string DBaseInitQuestion(const char* instrument, const char* model, bool updatesInstrument)
{
    char text[600];
    std::snprintf(text, sizeof text, "%s %s has no SysEx.\nWould you like to initialize it?", instrument, model);
    std::string question = text;
    // `question` already holds its own copy of the first part, so the buffer can be filled again
    // here.
    if (updatesInstrument) {
        std::snprintf(text, sizeof text,
                      "\n\nSelecting YES will send newly initialized data to the instrument, overwriting the "
                      "existing %s.\nAre you sure?",
                      model);
        question += text;
    }
    return question;
}

WPARAM DBaseCopyMode(bool toBank, bool optionHeld)
{
    if (toBank)
        return 1;
    return optionHeld ? 32768 : 0;
}

WORD DBaseMappedId(const std::vector<DWORD>& pairs, WORD id)
{
    // The first match wins and is not looked up again: with the pairs 5, 9, 9, 2 the id 5 gives 9,
    // not 2. An odd value at the end of the list is ignored, and an id without a pair comes back
    // unchanged.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == id)
            return static_cast<WORD>(pairs[i + 1]);
    return id;
}

int DBaseAuditionKind(int selected, int auditionSetting, const DataFile* file)
{
    // Only a single selected patch file is auditioned; a bank or a selection of several gives 0.
    if (selected != 1 || auditionSetting == 0 || file == nullptr || IsBankFile(file))
        return 0;
    return auditionSetting == 1 ? 2 : 1;
}

std::string DBaseCopyToEditorText(const DataFile* file, int programType)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return "Copy to...";
    char text[200];
    // The precision of 26 limits how much of the model is read as well as printed, so the field
    // needs no ending zero within those characters.
    if (programType == 5)
        std::snprintf(text, sizeof text, "Copy to %.26s Editor", synth->m_model);
    else
        std::snprintf(text, sizeof text, "Copy to %s %.26s Editor", GetUnitMake(file), synth->m_model);
    return text;
}

std::string DBaseCopyToBankText(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr || synth->m_secondId == 0)
        return "Copy to bank...";
    char text[200];
    std::snprintf(text, sizeof text, "Copy to %s %.26s Bank", GetUnitMake(file), synth->m_model);
    return text;
}

DBaseEntrySave DBaseEntrySavePlace(const DataFile* file, const std::string& patchName, const char* dataFolder)
{
    DBaseEntrySave save;
    const Synth* synth = GetSynth(file);
    // A file of several patches is named after its model, since no single patch name fits it.
    if (synth != nullptr && synth->m_patchCount > 1)
        save.name.assign(synth->m_model, strnlen(synth->m_model, sizeof synth->m_model));
    else
        save.name = patchName;
    if (save.name.empty() && file != nullptr && file->m_pFile != nullptr)
        save.name.assign(file->m_pFile, strnlen(file->m_pFile, 255));
    char folder[600];
    // The path is built in a local buffer because FileAppendPath changes its first argument in
    // place.
    std::snprintf(folder, sizeof folder, "%s", dataFolder != nullptr ? dataFolder : "");
    if (synth != nullptr && synth->m_folder[0] != 0) {
        const std::string sub(synth->m_folder, strnlen(synth->m_folder, sizeof synth->m_folder));
        FileAppendPath(folder, sub.c_str());
    }
    save.folder = folder;
    if (synth != nullptr)
        save.extension.assign(synth->m_romExtension, strnlen(synth->m_romExtension, sizeof synth->m_romExtension));
    // Only the filter falls back to "DAT", giving "VT Data (*.DAT)|*.DAT|All Files (*.*)|*.*|";
    // save.extension itself stays empty so that the caller can tell.
    const char* shown = save.extension.empty() ? "DAT" : save.extension.c_str();
    char filter[200];
    std::snprintf(filter, sizeof filter, "VT Data (*.%s)|*.%s|All Files (*.*)|*.*|", shown, shown);
    save.filter = filter;
    return save;
}

bool DBaseFindMatches(const std::string& shownName, const DataFile* file, const std::string& text)
{
    if (text.empty())
        return false;
    if (strcasestr(shownName.c_str(), text.c_str()) != nullptr)
        return true;
    if (file == nullptr || file->m_pFind == nullptr || text.size() > kDBaseTagChars)
        return false;
    // The division drops an incomplete last slot: 40 bytes hold 2 slots. Longer data is cut to the
    // first patch's 8 slots.
    const DWORD slots = std::min<DWORD>(file->m_findLen / kDBaseTagSlot, kDBaseTagSlots);
    for (DWORD i = 0; i < slots; ++i) {
        const char* slot = file->m_pFind + i * kDBaseTagSlot;
        const size_t length = strnlen(slot, kDBaseTagChars);
        // A tag must match as a whole: "bass" finds the tag "Bass" but not "Bass 2". Empty slots
        // never match, because the text has at least one character here.
        if (length == text.size() && strncasecmp(slot, text.c_str(), length) == 0)
            return true;
    }
    return false;
}

std::string DBaseFindNothingText(const std::string& text)
{
    return "No entry of the collection has a name holding \"" + text + "\" or the tag \"" + text + "\".";
}

std::vector<std::string> DBaseChosenPaths(const char* buffer, size_t size)
{
    std::vector<std::string> parts;
    // Stops at the empty string that ends the list or at `size`, whichever comes first, so a
    // buffer without its last zero is not read past its end.
    for (size_t at = 0; buffer != nullptr && at < size && buffer[at] != 0;) {
        const size_t length = strnlen(buffer + at, size - at);
        parts.emplace_back(buffer + at, length);
        at += length + 1;
    }
    // A single part is already a full path; only from two parts on is the first one the folder.
    if (parts.size() < 2)
        return parts;
    std::vector<std::string> paths;
    const std::string& folder = parts.front();
    // The parts "/a", "x" and "y" give "/a/x" and "/a/y". A folder that already ends in a
    // separator gets no second one.
    const bool ended = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    for (size_t i = 1; i < parts.size(); ++i)
        paths.push_back(folder + (ended ? "" : "/") + parts[i]);
    return paths;
}

bool DBaseLinkRefused(const std::string& fileName)
{
    // A name of at most 4 characters has nothing before an ending, so it is not refused, and the
    // subtraction below stays within the text.
    if (fileName.size() <= 4)
        return false;
    const char* ending = fileName.c_str() + fileName.size() - 4;
    return strcasecmp(ending, ".KLS") == 0 || strcasecmp(ending, ".syx") == 0 || strcasecmp(ending, ".L6T") == 0;
}

DBaseScreen DBaseScreenNow()
{
    DBaseScreen screen;
    screen.border = GetSystemMetrics(4);
    screen.caption = GetSystemMetrics(5);
    screen.frame = GetSystemMetrics(6);
    screen.extra = GetSystemMetrics(11);
    screen.width = GetSystemMetrics(22);
    screen.height = GetSystemMetrics(23);
    return screen;
}
