// The collection window's rules that need no window: where it opens, where a released splitter
// lands, the texts its menu items take and which of its commands are enabled.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Types.h"

class VTDataList;
struct DataFile;

constexpr int kDBaseBarHeight = 32;
constexpr int kDBaseSplitter = 4;
constexpr int kDBaseHostedColumns = 2;

// The list's column headers and default widths; the single-instrument list's "Type" is 79.
extern const char* const kDBaseColumnTitles[18];
extern const short kDBaseColumnWidths[18];
constexpr short kDBaseCompactTypeWidth = 79;

// The platform metrics the window's first place reads: border widths (4, 6), caption height
// (5), the frame's extra height (11) and the virtual screen.
struct DBaseScreen {
    int border = 0;      // metric 4
    int caption = 0;     // metric 5
    int frame = 0;       // metric 6
    int extra = 0;       // metric 11
    int width = 0;       // metric 22
    int height = 0;      // metric 23
};
// The metrics as the platform gives them now.
DBaseScreen DBaseScreenNow();
struct DBaseRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DBaseRect&) const = default;
};
// The window's first place for a collection of `entries` entries; a saved rectangle (null when
// none) overrides each value that lies on the screen, unless both its width and height are 0.
DBaseRect DBaseInitialRect(int entries, const DBaseScreen& screen, const DBaseRect* saved);
// The split after the splitter was let go at x, compared as 16-bit values with the width the
// window had when the drag began: x (at least 4) below it, else that width.
int DBaseSplitAfterRelease(int x, int widthAtStart);
// The list's width for a split position: the split less 2, the split at least 4.
int DBaseListWidthForSplit(int split);
// The list style bits of view mode 0 to 3 (under the mask 0xF0000).
DWORD DBaseViewStyle(int mode);

// The transmit item: "Transmit", then each selected entry's text joined by ", " after a blank,
// cut with "..." after 256 characters.
std::string DBaseTransmitText(const std::vector<VTDataList*>& selected);
// The text of one entry in the transmit item: "name (instrument model)", or a set's name.
std::string DBaseEntrySendText(VTDataList* entry);
// The collection's file name without its ".klc" or ".kld" ending (any case), as its title and
// the properties file show it; a name of only that ending is kept.
std::string DBaseShownName(const std::string& fileName);
// The save items' texts by program type and environment.
const char* DBaseSaveText(int programType);
const char* DBaseSaveAsText(int programType, int environment);

// A data file holds defined data.
bool DBaseIsDefined(const DataFile* file);
// A set entry or a defined data file; a set counts as defined when one of its members is.
bool DBaseEntryDefined(VTDataList* entry);
bool DBaseIsRom(const DataFile* file);

// The list's width when the editor pane is switched on: the first selected data file's saved
// split (null or 0: none) when it fits, else the split preference, else 84.
int DBaseEditorListWidth(const DataFile* first, bool selected, int splitPreference, int windowWidth);
// The question that offers to initialise a data file without data.
std::string DBaseInitQuestion(const char* instrument, const char* model, bool updatesInstrument);
// The mode of a copy to the instrument: 1 into the bank, else 32768 with the Option key, else 0.
WPARAM DBaseCopyMode(bool toBank, bool optionHeld);
// id through the (old, new) pairs of the document's id map: the first pair of that old id.
WORD DBaseMappedId(const std::vector<DWORD>& pairs, WORD id);
// The audition of a selection change: 0 none, 1 send, 2 send, pause and play the tones.
int DBaseAuditionKind(int selected, int auditionSetting, const DataFile* file);
// The texts of the copy-to-editor and copy-to-bank items for the first selected data file.
std::string DBaseCopyToEditorText(const DataFile* file, int programType);
std::string DBaseCopyToBankText(const DataFile* file);

// What the save dialog of an entry's data file offers: the instrument's folder in the data
// folder, the name (the model for more than one patch, else the patch's name; the file's name
// when that is empty), the instrument's extension (empty when it gives none) and the filter,
// which says "DAT" for none.
struct DBaseEntrySave {
    std::string folder, name, extension, filter;
};
DBaseEntrySave DBaseEntrySavePlace(const DataFile* file, const std::string& patchName, const char* dataFolder);

// Whether a row answers a find: the name it shows holds the text, or one of its data file's
// tags is the text (a tag over its 15 characters); both without regard to case. An empty text
// answers nothing.
bool DBaseFindMatches(const std::string& shownName, const DataFile* file, const std::string& text);
// What the find says when no row answered.
std::string DBaseFindNothingText(const std::string& text);

// The paths an open panel chose: one path, or the folder followed by the names of several
// files, each ended by a zero, the list by an empty one (size bytes at most).
std::vector<std::string> DBaseChosenPaths(const char* buffer, size_t size);
// Set, SysEx and Line 6 files are only loaded: a link to one is refused.
bool DBaseLinkRefused(const std::string& fileName);
