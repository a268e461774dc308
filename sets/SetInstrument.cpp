// The set component control's instruments and rows.
#include "sets/SetInstrument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "sets/ComponentList.h"
#include "sets/GrpDocShared.h"
#include "studio/VTStudioDoc.h"

// Indexed by the type code from SetTypeCode; VTComponent::Draw checks both the range and the
// pointer before it uses a picture.
CImage* TypeBitmap[kSetTypeCount] = {};
KLFileBitmap* SetElementSelected = nullptr;
KLFileBitmap* SetElementUnselected = nullptr;
KLFileBitmap* SetInstrumentBackground = nullptr;
KLFileBitmap* SetElementBacking = nullptr;
KLFileBitmap* SetUnselHL = nullptr;
CFont* VTGrpSmallFont = nullptr;
CFont* VTGrpArialFont = nullptr;

namespace {

using grpdoc::kNoAutoLayoutByte;
// These two greys fill the rounded box that is drawn when the row pictures are not loaded.
constexpr COLORREF kSelectedFill = 0xC0C0C0;
constexpr COLORREF kUnselectedFill = 0x808080;
// Light on both the dark element picture and the grey fill that stands in for it.
constexpr COLORREF kUnselectedText = 0xD8D8D8;
// Centred on one line (the layer's flags).
constexpr UINT kRowTextFlags = 329;

// Header fields may use all their bytes without a closing zero, so the copy adds one. The
// assertion makes a buffer that is too small a compile error.
template <size_t N, size_t M>
const char* CopyField(const char (&field)[N], char (&out)[M])
{
    static_assert(M > N);
    std::memcpy(out, field, N);
    out[N] = 0;
    return out;
}

}  // namespace

// The buffer is emptied first, so a file without a header gives "". The result points into the
// caller's buffer and lives only as long as that.
const char* SetDataName(const DataFile* file, char (&out)[27])
{
    out[0] = 0;
    const Synth* s = GetSynth(file);
    return s != nullptr ? CopyField(s->m_model, out) : out;
}

const char* SetTypeName(const DataFile* file, char (&out)[13])
{
    out[0] = 0;
    const Synth* s = GetSynth(file);
    return s != nullptr ? CopyField(s->m_dataType, out) : out;
}

// 0 is also a valid index, so a row without a header shows the first type picture if it is loaded.
int SetTypeCode(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    return s != nullptr ? s->m_instrumentKind : 0;
}

// Counts from 0; Instrument::GetNameAndNum adds 1 for display.
int SetInstanceNumber(const DataFile* file)
{
    const DFXtra* x = GetXtra(file);
    return x != nullptr ? x->m_instance : 0;
}

int SetIconNumber(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    return s != nullptr ? s->m_setup293 : 0;
}

// ---- VTComponent -------------------------------------------------------------------------------

VTComponent::VTComponent(Instrument* owner_, int index)
    : owner(owner_), y(kSetHeaderHeight + kSetRowHeight * index)
{
}

// With the default sizes row 1 starts at y 70 + 30 = 100 and takes y 100 to 129; 130 already
// belongs to row 2, so neighbouring rows never both answer.
bool VTComponent::Clicked(const CPoint& p) const
{
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
}

DataFile* VTComponent::GetDataFile() const
{
    return entry != nullptr ? entry->m_pDataFile : nullptr;
}

// Reads the header again on each call and overwrites m_name, so a pointer from an earlier call
// shows the new text.
const char* VTComponent::GetName() { return SetDataName(GetDataFile(), m_name); }

// Paints the backing, then the type icon, then the name, then the arrow, each over the one before.
// A grouped row can pass its own box, so the component's x and y need not match the place where it
// is drawn.
void VTComponent::Draw(CDC& dc, const CRect* box, bool more)
{
    CRect area = box != nullptr ? *box : CRect(x, y, x + width, y + height);
    // Taken before the box shrinks: pictures start at the row's true corner, while the fallback
    // shape and the text keep 2 pixels of margin.
    const CPoint corner(area.left, area.top);
    area.DeflateRect(2, 2);

    CPen black(0, 1, COLORREF{0});
    CPen* oldPen = dc.SelectObject(&black);
    COLORREF text = 0;
    KLFileBitmap* backing = selected ? SetElementSelected : SetElementUnselected;
    if (backing != nullptr) {
        backing->BitBlt(&dc, corner.x, corner.y, backing->GetWidth(), backing->GetHeight(), 0, 0);
    } else {
        CBrush fill(selected ? kSelectedFill : kUnselectedFill);
        CBrush* oldBrush = dc.SelectObject(&fill);
        dc.RoundRect(&area, CPoint(7, 7));
        // The brush ends with this block, so the old one has to be selected back first. The pens
        // and the font below are put back in the same way.
        dc.SelectObject(oldBrush);
    }
    if (!selected)
        text = kUnselectedText;
    dc.SetTextColor(text);
    dc.SelectObject(oldPen);

    const int code = SetTypeCode(GetDataFile());
    // An unselected row shows its icon at 95 of 255, a little over a third of full strength.
    if (code >= 0 && code < kSetTypeCount && TypeBitmap[code] != nullptr)
        TypeBitmap[code]->AlphaBlend(dc.GetCairoContext(), corner.x, corner.y, 0,
                                     selected ? 255 : 95);

    // The name starts 32 pixels from the row's left edge, 2 from the margin and 30 from here,
    // which leaves the left end to the icon.
    area.left += 30;
    dc.SetBkMode(1);
    // Without a loaded font the one already in the device context is used.
    CFont* font = owner != nullptr && owner->smallFont ? VTGrpSmallFont : VTGrpArialFont;
    CFont* oldFont = font != nullptr ? dc.SelectObject(font) : nullptr;
    dc.DrawText(GetName(), -1, &area, kRowTextFlags);
    if (oldFont != nullptr)
        dc.SelectObject(oldFont);

    if (more) {
        CPen arrow(0, 1, text);
        oldPen = dc.SelectObject(&arrow);
        // Five lines, each one pixel lower and shorter at both ends, form an arrow pointing down:
        // from 166 to 175 at first, from 170 to 171 at last. The x values are fixed in the column
        // and do not follow the box.
        for (int i = 0; i < 5; ++i) {
            dc.MoveTo(166 + i, corner.y + 13 + i);
            dc.LineTo(175 - i, corner.y + 13 + i);
        }
        dc.SelectObject(oldPen);
    }
}

// Each call records the state anew. A second call in a row finds the window already hidden and
// stores 0, after which ShowWindow no longer brings it back, so calls to the two should alternate.
void VTComponent::HideWindow()
{
    CWnd* editor = entry != nullptr ? entry->m_pEditorWnd : nullptr;
    if (editor != nullptr && editor->GetSafeHwnd() != nullptr && editor->IsWindowVisible()) {
        editor->ShowWindow(SW_HIDE);
        wasShown = 1;
    } else {
        wasShown = 0;
    }
}

void VTComponent::ShowWindow()
{
    CWnd* editor = entry != nullptr ? entry->m_pEditorWnd : nullptr;
    if (editor != nullptr && editor->GetSafeHwnd() != nullptr && wasShown)
        editor->ShowWindow(5);
}

// ---- Instrument --------------------------------------------------------------------------------

Instrument::Instrument(VTBasics* basics_, const char* name_, CWnd* parentWnd_)
    : parentWnd(parentWnd_), basics(basics_)
{
    // A null name becomes "", and a long one is cut to 255 characters.
    std::snprintf(name, sizeof name, "%s", name_ != nullptr ? name_ : "");
    std::snprintf(nameAndNumber, sizeof nameAndNumber, "%s", name);
}

Instrument::~Instrument()
{
    // The components are deleted here, once. The lists only hold the same pointers, so a list must
    // neither delete nor use its components when it is destroyed.
    for (VTComponent* c : components)
        delete c;
    for (ComponentList* l : componentLists)
        delete l;
    delete picture;
    typeNames.RemoveAll();
}

int Instrument::AddComponent(VTDataList* entry)
{
    // The present count is the new row's index and so fixes its y. The row is not put into a
    // group, so components have to be added before SetByType runs.
    auto* component = new VTComponent(this, static_cast<int>(components.size()));
    component->SetItemData(entry);
    components.push_back(component);
    smallFont = 1;
    // Only the first component decides: a nonzero byte in its header turns automatic layout off
    // for the whole instrument.
    if (components.size() == 1) {
        const Synth* s = GetSynth(component->GetDataFile());
        if (s != nullptr && reinterpret_cast<const BYTE*>(s)[kNoAutoLayoutByte] != 0)
            autoLayout = 0;
    }
    return 1;
}

// Three components of types A, B, A give two lists, the first holding components 0 and 2, the
// second component 1. Existing lists are not cleared, so a second run would enter each component
// again. The argument only sets the flag; grouping takes place either way.
void Instrument::SetByType(bool on)
{
    byType = on ? 1 : 0;
    for (VTComponent* c : components) {
        char type[13];
        SetTypeName(c->GetDataFile(), type);
        int group = -1;
        // A type name and its list share one index, because both arrays grow together below.
        for (int i = 0; i < typeNames.GetSize(); ++i)
            if (std::strcmp(typeNames[i], type) == 0) {
                group = i;
                break;
            }
        if (group >= 0 && group < static_cast<int>(componentLists.size())) {
            componentLists[group]->components.push_back(c);
            continue;
        }
        auto* list = new ComponentList(static_cast<int>(componentLists.size()));
        list->components.push_back(c);
        // A new group shows its first component.
        list->shownIndex = 0;
        componentLists.push_back(list);
        typeNames.Add(type);
    }
}

bool Instrument::ChooseInstrumentClicked(const CPoint& p) const
{
    // right and bottom hold width and height here, so with the default values x 0 to 179 and y 0
    // to 69 hit.
    return p.x >= chooseRect.left && p.x < chooseRect.left + chooseRect.right &&
           p.y >= chooseRect.top && p.y < chooseRect.top + chooseRect.bottom;
}

// For a grouped instrument the answer is the component that the clicked list currently shows, or
// null when its shown index is out of range. inList is only ever set to true, so the caller has to
// clear it first.
VTComponent* Instrument::ComponentClicked(const CPoint& p, bool& inList)
{
    if (byType && !componentLists.empty()) {
        inList = true;
        for (ComponentList* list : componentLists)
            if (list->Clicked(p))
                return list->shownIndex >= 0 &&
                               list->shownIndex < static_cast<int>(list->components.size())
                           ? list->components[list->shownIndex]
                           : nullptr;
        return nullptr;
    }
    for (VTComponent* c : components)
        if (c->Clicked(p))
            return c;
    return nullptr;
}

// Finds nothing until the rows are grouped, as there are no lists before that.
ComponentList* Instrument::ComponentListClicked(const CPoint& p)
{
    for (ComponentList* list : componentLists)
        if (list->Clicked(p))
            return list;
    return nullptr;
}

CRect Instrument::PictureRect(int imageWidth, int imageHeight)
{
    const CRect box(kSetPictureBox);
    // The box is 164 by 53. An image of 100 by 40 gets left 8 + 32 = 40 and top 8 + 6 = 14. One
    // 200 wide gets left 8 - 18 = -10, and the intersection cuts it back to 8.
    const int left = box.left + (box.Width() - imageWidth) / 2;
    const int top = box.top + (box.Height() - imageHeight) / 2;
    CRect rect(left, top, left + imageWidth, top + imageHeight);
    rect.IntersectRect(&rect, &box);
    return rect;
}

void Instrument::Draw(CDC& dc)
{
    if (picture != nullptr && picture->GetWidth() > 0) {
        const CRect rect = PictureRect(picture->GetWidth(), picture->GetHeight());
        if (!rect.IsRectEmpty())
            BltTransparent(dc, picture, rect, kSetPictureKey);
    }
    if (byType) {
        for (ComponentList* list : componentLists)
            list->Draw(dc);
    } else {
        for (VTComponent* c : components)
            c->Draw(dc, nullptr, false);
    }
}

void Instrument::BltTransparent(CDC& dc, KLFileBitmap* bitmap, const CRect& rect, COLORREF colour)
{
    dc.GetClip();
    // SetClipRect takes a pointer it may write through, so it gets a copy of the constant
    // rectangle.
    CRect clip = rect;
    dc.SetClipRect(&clip);
    bitmap->BitBltTransparent(&dc, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, colour);
    dc.SetClip();
}

void Instrument::HideInstrument()
{
    for (VTComponent* c : components)
        c->HideWindow();
}

// With automatic layout on, nothing is shown again here, although HideInstrument hides the editors
// in both modes. Otherwise only editors that were visible when last hidden return.
void Instrument::ShowInstrument()
{
    if (autoLayout)
        return;
    for (VTComponent* c : components)
        c->ShowWindow();
}

SetScreenMetrics SetScreenMetrics::FromScreen(VTBasics* basics, CWnd* control)
{
    SetScreenMetrics m;
    m.screenWidth = GetSystemMetrics(12);
    m.screenHeight = GetSystemMetrics(13);
    m.menuBarHeight = GetSystemMetrics(14);
    m.titleBarHeight = GetSystemMetrics(5);
    // Window frames have no width on this platform.
    m.pluginHost = basics != nullptr && basics->MainEnvironment(-1) != 0;
    if (m.pluginHost && control != nullptr) {
        CRect client;
        control->GetClientRect(&client);
        m.clientHeight = client.Height();
    }
    return m;
}

// Measures the real screen and passes it on; the other overload works purely from the sizes it is
// given.
void Instrument::SetLayoutSize(int width, int height)
{
    SetLayoutSize(width, height, SetScreenMetrics::FromScreen(basics, parentWnd));
}

void Instrument::SetLayoutSize(int width, int height, const SetScreenMetrics& m)
{
    // The layout is worked out once. Later calls change nothing, even with another size or more
    // components.
    if (layoutDone)
        return;
    layoutDone = 1;
    const int count = static_cast<int>(components.size());
    // Without automatic layout the given size is kept, and the window adds its title bar and the
    // frames on both sides.
    if (!autoLayout) {
        layoutWidth = width;
        layoutHeight = height;
        windowWidth = width + 2 * m.frameWidth;
        windowHeight = height + m.titleBarHeight + 2 * m.frameHeight;
        return;
    }
    layoutWidth = width;
    // Four rows need 30 * 4 + 102 = 222; a larger requested height wins.
    layoutHeight = std::max(height, kSetRowHeight * count + kSetLayoutExtra);
    int available = 0;
    if (m.pluginHost) {
        windowWidth = layoutWidth;
        windowHeight = layoutHeight;
        available = m.clientHeight;
    } else {
        windowWidth = m.screenWidth - 2 * m.frameWidth - 8;
        windowHeight = m.screenHeight - 2 * m.frameHeight - m.menuBarHeight;
        available = windowHeight;
    }
    if (!byType) {
        // The division rounds down to whole rows: 500 available pixels hold (500 - 102) / 30 = 13
        // rows, so 13 components stay single and 14 are grouped.
        if ((available - kSetLayoutExtra) / kSetRowHeight >= count)
            return;
        SetByType(true);
    }
    if (m.pluginHost)
        return;
    // Grouping leaves fewer rows: 20 components of 5 types need 252 instead of 702, unless the
    // requested height is larger.
    const int need = std::max(height, kSetRowHeight * static_cast<int>(componentLists.size()) +
                                          kSetLayoutExtra);
    if (layoutHeight > need)
        layoutHeight = need;
    // When even the grouped rows do not fit, the window grows past the screen height rather than
    // losing rows.
    if (need > windowHeight) {
        layoutHeight = need;
        windowHeight = need + 2 * m.frameHeight + m.menuBarHeight;
    }
}

const char* Instrument::GetNameAndNum()
{
    std::snprintf(nameAndNumber, sizeof nameAndNumber, "%s", name);
    // The number appears only when the studio has several instruments of this name; instance 1 of
    // "Name" then gives "Name (2)". It is appended within the room left in the buffer.
    if (!components.empty() && StudioDoc.GetInstrumentCount(name) > 1) {
        const size_t n = std::strlen(nameAndNumber);
        std::snprintf(nameAndNumber + n, sizeof nameAndNumber - n, " (%d)",
                      SetInstanceNumber(components.front()->GetDataFile()) + 1);
    }
    return nameAndNumber;
}

void Instrument::GetNameAndNum(char* out, int& number) const
{
    // The caller's buffer must hold 256 bytes, the size of name. The number is the raw instance,
    // counted from 0.
    std::snprintf(out, sizeof name, "%s", name);
    number = components.empty() ? 0 : SetInstanceNumber(components.front()->GetDataFile());
}

// The lower edge of the last row: three single rows end at 70 + 60 + 30 = 160. Once grouped, the
// last list counts instead; without rows it is 0.
int Instrument::GetBottom() const
{
    if (byType)
        return componentLists.empty() ? 0
                                      : componentLists.back()->y + componentLists.back()->height;
    return components.empty() ? 0 : components.back()->y + components.back()->height;
}
