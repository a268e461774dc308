// TVTKey: the tag file's reading, and the tag field's drawing, pop-up and choices.
#include "core/TVTKey.h"

#include <algorithm>
#include <cstdio>

#include "core/VTBasics.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/Profile.h"

namespace {

// KeyAndCategory: a chosen key shows its category and goes to the neighbouring field.
bool g_keyAndCategory = false;

constexpr COLORREF kTagWhite = 0xFFFFFF;
constexpr COLORREF kTagBlackText = 0x000000;
constexpr COLORREF kTagUnsetText = 0x808080;
// Stands in for the system colour on the left and top edges when the field is drawn flat.
constexpr COLORREF kTagLightEdge = 0xC0C0C0;
constexpr int kTagFlatMetric = 15;  // non-zero: a flat white field

// nameSize counts the terminating zero, so 16 gives names of at most 15 characters. A missing key
// reads as an empty string, which ReadTagNames takes as "no name here".
std::string ReadTagName(const char* file, const char* section, const char* key, int nameSize)
{
    // At least one byte is kept, so that a nameSize of 0 or less still leaves room for the
    // terminator.
    std::vector<char> buffer(static_cast<size_t>(std::max(nameSize, 1)), 0);
    GetPrivateProfileString(section, key, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                            file);
    return buffer.data();
}

// Shared by categories and keys; format is the key pattern that receives the running number. A
// null or empty path gives an empty list, which is how a TagFilePath without services ends in no
// menu.
std::vector<TagName> ReadTagNames(const char* file, const char* section, const char* format,
                               int nameSize)
{
    std::vector<TagName> names;
    if (file == nullptr || file[0] == 0)
        return names;
    // A missing "Number" counts as 0, so the loop does not run and the list stays empty.
    const int count = GetPrivateProfileInt(section, "Number", 0, file);
    for (int i = 0; i < count; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, format, i);
        std::string name = ReadTagName(file, section, key, nameSize);
        // The file's own number is stored rather than the position in the list. With Number=3 and
        // an empty Cat1 the result holds numbers 0 and 2, and Choose can later rebuild "Cat2" from
        // the command. The numbers come out ascending, which the limits in ReadTagMenu rely on.
        if (!name.empty())
            names.push_back({i, std::move(name)});
    }
    return names;
}

}  // namespace

// ---- the tag file ------------------------------------------------------------------------------

std::string TagFilePath(VTBasics* basics)
{
    if (basics == nullptr)
        return {};
    char folder[256] = {};
    basics->MainGetApplicationSupportPath(folder, sizeof folder);
    return std::string(folder) + "/" + kTagFileName;
}

std::string TagKeySection(const char* category)
{
    return std::string(category != nullptr ? category : "") + " Keys";
}

std::vector<TagName> ReadTagCategories(const char* file, int nameSize)
{
    return ReadTagNames(file, kTagCategoriesSection, "Cat%d", nameSize);
}

std::vector<TagName> ReadTagKeys(const char* file, const char* category, int nameSize)
{
    return ReadTagNames(file, TagKeySection(category).c_str(), "Key%d", nameSize);
}

// Reads the file once for the categories and once more for each category's keys. A category
// without keys stays in the result with an empty key list.
std::vector<TagMenuCategory> ReadTagMenu(const char* file)
{
    std::vector<TagMenuCategory> menu;
    for (const TagName& category : ReadTagCategories(file)) {
        // The numbers beyond the 40th category would not fit the commands' category part.
        if (category.number >= kMaxTagCategories)
            break;
        TagMenuCategory entry{category.name, {}};
        for (const TagName& key : ReadTagKeys(file, category.name.c_str())) {
            // Key 254 is the last that fits: its command's low byte is 255. Key 255 would make it
            // 256 and carry into the category part. Since the numbers ascend, the loop can stop
            // here instead of skipping.
            if (key.number >= kMaxTagKeys)
                break;
            entry.keys.push_back({TagKeyCommand(category.number, key.number), key.name});
        }
        menu.push_back(std::move(entry));
    }
    return menu;
}

// The inverse of TagKeyCommand. Category 2 with key 4 is 2 × 256 + 4 + 1 = 517; here 517 / 256
// gives 2 and 517 % 256 - 1 gives 4. The outputs are written only when the result is true.
bool SplitTagKeyCommand(UINT command, int* category, int* key)
{
    // The low byte is the key number plus one, so a zero there belongs to no key. The upper limit
    // keeps the two fixed menu commands, 0xFE00 and 0xFF00, from being read as categories 254 and
    // 255.
    if (command == 0 || command >= TVTKey::kCmdKeyAndCategory || (command & 0xFF) == 0)
        return false;
    *category = static_cast<int>(command / 256);
    *key = static_cast<int>(command % 256) - 1;
    return true;
}

// ---- the field ---------------------------------------------------------------------------------

TVTKey::TVTKey(VTBasics* basics, const char* text, int index, int unset)
    : TVTKey(basics, text, index, nullptr, nullptr, nullptr, unset)
{
}

// A null text or title becomes an empty string. The parent may be null too; Choose then asks the
// window for its parent. The unnamed pointer is not used.
TVTKey::TVTKey(VTBasics* basics, const char* text, int index, CWnd* parent, const char* title,
               void*, int unset)
    : m_text(text != nullptr ? text : ""),
      m_unset(unset),
      m_index(index),
      m_parent(parent),
      m_title(title != nullptr ? title : ""),
      m_basics(basics)
{
    // Only style and height are preset; position, width and control id must be in m_attr before
    // Create runs.
    m_attr.m_style = kStyle;
    m_attr.m_height = kHeight;
}

bool TVTKey::KeyAndCategory() { return g_keyAndCategory; }

void TVTKey::SetKeyAndCategory(bool on) { g_keyAndCategory = on; }

bool TVTKey::Create()
{
    // The bottom edge is computed from kHeight: with y = 100 the field ends at 118.
    const RECT rect{m_attr.m_x, m_attr.m_y, m_attr.m_x + m_attr.m_width, m_attr.m_y + kHeight};
    if (!CWnd::Create(nullptr, m_title, m_attr.m_style, rect, m_parent, m_attr.m_value3))
        return false;
    // The window is made with the title as its text, and a remembered tag then replaces it. Paint
    // draws the window text, so m_text has to be copied there to become visible.
    if (!m_text.IsEmpty())
        SetWindowText(m_text);
    return true;
}

// Null leaves the present text alone, while an empty string clears it. Before the window exists
// the text is only remembered, and Create shows it later. The parent is not told, and the unset
// state stays as it was.
void TVTKey::SetKey(const char* text)
{
    if (text == nullptr)
        return;
    m_text = text;
    if (m_hWnd == nullptr)
        return;
    SetWindowText(m_text);
    Invalidate(TRUE);
}

void TVTKey::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const bool flat = GetSystemMetrics(kTagFlatMetric) != 0;
    if (flat) {
        CBrush white(kTagWhite);
        dc.FillRect(&client, &white);
    }
    // Sized for one tag name: 15 characters and the terminator, so a longer window text is cut
    // when drawn.
    char text[kTagNameSize] = {};
    GetWindowText(text, sizeof text);
    CFont* font = GetBasicsFont(BasicsFont::Settings);
    CFont* previousFont = font != nullptr ? dc.SelectObject(font) : nullptr;
    // Grey marks a field whose m_unset is non-zero; Choose resets it, and the next painting uses
    // black.
    dc.SetTextColor(m_unset != 0 ? kTagUnsetText : kTagBlackText);
    dc.SetBkColor(GetSysColor(2));
    // y is the baseline: kept above the bottom edge by the descenders' room.
    dc.TextOut(4, client.bottom - 5, text, -1);
    if (previousFont != nullptr)
        dc.SelectObject(previousFont);

    // The light pen draws the left and top edges, the dark one the bottom and right. The dark
    // lines come second and start at the bottom left corner, where both meet.
    CPen light(PS_SOLID, 1, flat ? kTagLightEdge : GetSysColor(3));
    CPen dark(PS_SOLID, 1, GetSysColor(4));
    CPen* previousPen = dc.SelectObject(&light);
    dc.MoveTo(client.left, client.bottom - 1);
    dc.LineTo(client.left, client.top);
    dc.LineTo(client.right, client.top);
    dc.SelectObject(&dark);
    dc.MoveTo(client.left, client.bottom - 1);
    dc.LineTo(client.right - 1, client.bottom - 1);
    dc.LineTo(client.right - 1, client.top);
    // The old pen must be back in the dc before light and dark are destroyed at the end of the
    // function, which happens before dc itself goes.
    dc.SelectObject(previousPen);
}

// The tag file is read anew at each click, so changes to it show without recreating the field.
// Without categories no pop-up opens, not even for the two fixed commands.
void TVTKey::ShowMenu()
{
    const std::vector<TagMenuCategory> categories = ReadTagMenu(TagFilePath(m_basics).c_str());
    if (categories.empty())
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const TagMenuCategory& category : categories) {
        // Sub-menus belong to the layer, which never frees them.
        HMENU sub = ::CreatePopupMenu();
        for (const TagMenuKey& key : category.keys)
            KLMenuItem(sub, MF_STRING, key.command, key.name.c_str());
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), category.name.c_str());
    }
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | (g_keyAndCategory ? MF_CHECKED : 0), kCmdKeyAndCategory,
                    "Tag and Category");
    menu.AppendMenu(MF_STRING, kCmdClear, "Clear");
    POINT at{};
    GetCursorPos(&at);
    menu.TrackPopupMenu(0, at.x, at.y, this);
}

// The command carries numbers only, so both names are looked up again in the file. The category
// name comes first because it forms the section in which the key is found.
void TVTKey::Choose(int category, int key)
{
    const std::string file = TagFilePath(m_basics);
    char number[24];
    std::snprintf(number, sizeof number, "Cat%d", category);
    const std::string categoryName =
        ReadTagName(file.c_str(), kTagCategoriesSection, number, kTagNameSize);
    std::snprintf(number, sizeof number, "Key%d", key);
    const std::string keyName = ReadTagName(
        file.c_str(), TagKeySection(categoryName.c_str()).c_str(), number, kTagNameSize);
    m_unset = 0;
    CWnd* parent = m_parent != nullptr ? m_parent : GetParent();
    if (g_keyAndCategory) {
        m_text = categoryName.c_str();
        // Index 6 still hands its key to field 7; higher indexes hand nothing on. The message must
        // be sent, not posted: lParam points into the local keyName, which is gone once Choose
        // returns.
        if (m_index <= kLastHandingIndex && parent != nullptr)
            parent->SendMessage(kMsgSetNeighbourKey, static_cast<WPARAM>(m_index + 1),
                                reinterpret_cast<LPARAM>(keyName.c_str()));
    } else {
        m_text = keyName.c_str();
    }
    if (m_hWnd != nullptr) {
        SetWindowText(m_text);
        Invalidate(TRUE);
    }
    // This comes after the neighbour message, so the parent hears of the change once the
    // neighbour's key has been handed over. The sent message is handled before Choose returns, the
    // posted one later from the queue.
    if (parent != nullptr) {
        parent->PostMessage(kMsgKeyChosen);
        parent->SendMessage(kMsgKeyChosen);
    }
}

bool TVTKey::RunCommand(UINT command)
{
    int category = 0;
    int key = 0;
    if (command == kCmdKeyAndCategory) {
        // The switch is shared by the whole process, so it changes how later choices act in the
        // other fields too. Texts already shown are left alone.
        g_keyAndCategory = !g_keyAndCategory;
    } else if (command == kCmdClear) {
        m_text.Empty();
        if (m_hWnd != nullptr) {
            SetWindowText("");
            Invalidate(TRUE);
        }
    } else if (SplitTagKeyCommand(command, &category, &key)) {
        Choose(category, key);
    } else {
        return false;
    }
    return true;
}

// The low word of wParam is the command number. A command that RunCommand does not know goes on to
// the base class.
LRESULT TVTKey::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The field answers its own pop-up's commands.
    if (message == WM_COMMAND && RunCommand(static_cast<UINT>(wParam & 0xFFFF)))
        return 1;
    return CWnd::WindowProc(message, wParam, lParam);
}

int TVTKey::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 1;
    case WM_LBUTTONDOWN:
        // The base class gets the click only after ShowMenu has returned.
        ShowMenu();
        PostMessage(0);
        return CWnd::MessageMap(message, wParam, lParam);
    case WM_COMMAND: return RunCommand(static_cast<UINT>(wParam & 0xFFFF)) ? 1 : 0;
    case WM_UPDATE_CMDUI: {
        auto* state = reinterpret_cast<CCmdUI*>(lParam);
        if (state == nullptr)
            return 0;
        // Both the key entries and the fixed commands are enabled here; only the tag-and-category
        // entry also gets a check mark.
        state->Enable(TRUE);
        if (wParam == kCmdKeyAndCategory)
            state->SetCheck(g_keyAndCategory ? 1 : 0);
        return 1;
    }
    default: return CWnd::MessageMap(message, wParam, lParam);
    }
}
