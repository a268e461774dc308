// TVTKey: the small tag field of the settings, properties and rules pages. A click offers every
// tag category of the tag file "VTKeys.ini" with its keys; the choice is shown in the field and
// told to the parent. The tag file's reading lives here too, as the tag dialog shares it.
#pragma once

#include <string>
#include <vector>

#include "core/KLAttr.h"
#include "hostshim/CString.h"
#include "hostshim/Wnd.h"

class VTBasics;

// ---- the tag file ------------------------------------------------------------------------------

constexpr const char* kTagFileName = "VTKeys.ini";
constexpr const char* kTagCategoriesSection = "Categories";
constexpr int kTagNameSize = 16;  // names are at most 15 characters
constexpr int kMaxTagCategories = 40;
constexpr int kMaxTagKeys = 255;

// "VTKeys.ini" in the user's application-support folder; empty without services.
std::string TagFilePath(VTBasics* basics);
// The section holding a category's keys: its name followed by " Keys".
std::string TagKeySection(const char* category);

// One name of the tag file with its number in the file ("Cat%d" or "Key%d").
struct TagName {
    int number;
    std::string name;
};

// The categories ("Number", then each "Cat%d" from 0 up) in file order, empty values skipped,
// names cut to nameSize - 1 characters. A missing file gives none.
std::vector<TagName> ReadTagCategories(const char* file, int nameSize = kTagNameSize);
// The keys of a category's section, in the same way.
std::vector<TagName> ReadTagKeys(const char* file, const char* category,
                                 int nameSize = kTagNameSize);

// The field's pop-up as data: the first 40 categories, each with its keys and their commands.
struct TagMenuKey {
    UINT command;  // category number × 256 + key number + 1
    std::string name;
};
struct TagMenuCategory {
    std::string name;
    std::vector<TagMenuKey> keys;
};
std::vector<TagMenuCategory> ReadTagMenu(const char* file);

constexpr UINT TagKeyCommand(int category, int key)
{
    return static_cast<UINT>(category * 256 + key + 1);
}
// Whether command is one of the key commands (below 0xFE00), with its category and key numbers.
bool SplitTagKeyCommand(UINT command, int* category, int* key);

// ---- the field ---------------------------------------------------------------------------------

class TVTKey : public CWnd {
public:
    static constexpr int kHeight = 18;
    static constexpr DWORD kStyle = 18;
    static constexpr UINT kCmdKeyAndCategory = 0xFE00;
    static constexpr UINT kCmdClear = 0xFF00;
    // To the parent: wParam the index of the field to take the key, lParam the key name.
    static constexpr UINT kMsgSetNeighbourKey = 33017;
    // To the parent, posted and then sent: the field's key changed.
    static constexpr UINT kMsgKeyChosen = 33018;
    // A field with this index or less hands its key on in tag-and-category mode.
    static constexpr int kLastHandingIndex = 6;

    // The caller sets m_attr's x, y, width and control id (m_value3) before Create().
    TVTKey(VTBasics* basics, const char* text, int index, int unset);
    TVTKey(VTBasics* basics, const char* text, int index, CWnd* parent, const char* title,
           void* reserved, int unset);

    using CWnd::Create;
    // The child window in the parent, from (x, y) to (x + width, y + 18).
    bool Create();
    // Remembers the text; a non-null text is shown at once.
    void SetKey(const char* text);
    const CString& Key() const { return m_text; }
    bool IsUnset() const { return m_unset != 0; }
    int Index() const { return m_index; }

    // Process-wide: a chosen key shows its category and goes to the neighbouring field.
    static bool KeyAndCategory();
    static void SetKeyAndCategory(bool on);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Runs a menu command as a choice from the pop-up does; false for other numbers.
    bool RunCommand(UINT command);

    KLAttr m_attr;
    CString m_text;
    int m_unset = 0;
    int m_index = 0;
    CWnd* m_parent = nullptr;
    CString m_title;
    VTBasics* m_basics = nullptr;

private:
    void Paint();
    void ShowMenu();
    void Choose(int category, int key);
};
