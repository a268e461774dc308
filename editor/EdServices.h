// What the editor's service object decides for its controls: the kerning of bitmap fonts, the
// value menu's layout, child-patch links in labels, and which help files may be opened.
#pragma once

#include <functional>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class VTCallback;

constexpr int kKernGlyphs = 128;

// The kerning widths of one editor's bitmap fonts, read once per font from the instrument INI
// (section "Kerning <font>", keys 0 to 127). A font whose widths are all 0 is plain for good.
class KernManager {
public:
    explicit KernManager(VTCallback* owner) : m_owner(owner) {}
    // mode: 2 with its width table, 1 plain; unchanged without an editor document.
    void GetKern(int font, int& mode, const std::vector<int>*& table);
    // The same over a given INI file.
    void GetKern(int font, int& mode, const std::vector<int>*& table, const char* ini);

private:
    VTCallback* m_owner;
    std::vector<int> m_kerned;
    std::vector<int> m_plain;
    std::vector<std::vector<int>> m_tables;
};

// The entries of a control's value menu.
struct ValueMenu {
    int rowsPerColumn = 0;
    float step = 0;              // 0: one entry per value
    std::vector<int> values;     // the value each entry's text shows
    int checked = -1;            // the entry of the current value
};
// value, the range's low and high ends, the pop-up style and offset, and the screen height.
ValueMenu BuildValueMenu(int value, int low, int high, int style, int offset, int screenHeight);

// The first child link of a label: a caret, or two, followed by "n:m". False without one.
bool ParseChildLink(const char* label, int& n, int& m, bool& twoCarets);

// Help files open only as ".pdf" files inside the program or the instrument folder.
bool HelpFileAllowed(const char* path, const char* programFolder, const char* instrumentFolder);
// Who opens a help file at a page; the platform's opener unless tests put their own.
using HelpOpener = std::function<bool(const char* path, int page)>;
void SetHelpOpener(HelpOpener opener);
