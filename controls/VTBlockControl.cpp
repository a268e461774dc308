// VTBlockControl: the "BLCK" record, the block-copy menu and the button's picture.
#include "controls/VTBlockControl.h"

#include <algorithm>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "templates/ParmEdit.h"

namespace {

// Shows a small picture button that opens a block-copy menu for the block it names. Each control
// may have its own picture and otherwise falls back on one shared by all of them, which the first
// MainThreadDiskLoadInit loads. Whether the control works at all is settled in the constructor
// from the program type; an inert one neither paints nor opens the menu. The record holds just the
// two names, so pictures have to be loaded separately after Load.
const char kBlockTag[4] = {'B', 'L', 'C', 'K'};
constexpr const char* kSharedPicture = "BlockCopyButton.png";
// Loaded and read on the main thread only.
KLFileBitmap* g_shared = nullptr;

// Program types where the block menu has no patch to act on; in the single-instrument editor
// (5) only editors of the outside template maker use it.
bool InertIn(VTBasics* basics)
{
    // Without a VTBasics the program type can't be asked for, and the control stays active.
    if (!basics)
        return false;
    const int type = basics->MainProgramType(-1);
    if (type == 0 || type == 6 || type == 7)
        return true;
    return type == 5 && !basics->isFerrule();
}

}  // namespace

// Only forgets the pointer and releases nothing. The next MainThreadDiskLoadInit of any block
// control then loads the shared picture again.
void DeleteBlockKLFileBitmaps() { g_shared = nullptr; }

VTControl* CreateBlockControl(VTCallback& callback) { return new VTBlockControl(callback); }

VTBlockControl::VTBlockControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 28;
    m_width = 15;
    m_height = 15;
    // Decided once, here; a later change of program type does not reach an existing control.
    m_inert = InertIn(callback.GetVTBasics()) ? 1 : 0;
}

// Releases the control's own picture only, as other controls may still be drawing the shared one.
VTBlockControl::~VTBlockControl() { ReleasePicture(*m_pCallback, m_pPicture); }

void VTBlockControl::MainThreadDiskLoadInit()
{
    // Later controls find the pointer set and skip the load. If the load gave null, the next
    // control tries again.
    if (!g_shared)
        g_shared = m_pCallback->LoadBitmap(kSharedPicture);
    LoadPicture(*m_pCallback, m_pPicture, m_pictureName);
}

void VTBlockControl::ReloadPicture()
{
    ::ReloadPicture(*m_pCallback, m_pPicture, m_pictureName);
    // The name may have changed to one that gives no picture, and the redraw then shows the shared
    // one.
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTBlockControl::SaveSize()
{
    // The 10 is eight bytes of record head plus one length byte for each name. Names of 4 and 0
    // characters add 14 to the base size.
    return VTControl::SaveSize() + 10 +
           static_cast<unsigned>(strnlen(m_blockName, 255) + strnlen(m_pictureName, 255));
}

void VTBlockControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    // The head writer returns the offset at which the control's own fields begin; the two names go
    // there in the order Load reads them.
    const unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kBlockTag);
    record::Writer t(buffer + at, total - at);
    t.Text(m_blockName);
    t.Text(m_pictureName);
}

void VTBlockControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, nullptr, buffer, size, kBlockTag, r, false))
        return;
    r.Text(m_blockName);
    r.Text(m_pictureName);
}

// ---- Mouse and painting -----------------------------------------------------------------------

void VTBlockControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    // The base class sees each click first, but the menu opens only outside authoring mode and on
    // a control that is not inert.
    if (m_pCallback->GetWJMode() || m_inert)
        return;
    m_pCallback->doBlockCopyMenu(point, m_blockName, 0);
}

void VTBlockControl::Paint(CDC& dc)
{
    if (m_inert)
        return;
    PaintFramed(*this, dc, false);
}

void VTBlockControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    // The control's own picture wins; with neither loaded, nothing is drawn.
    KLFileBitmap* picture = m_pPicture ? m_pPicture : g_shared;
    if (picture)
        picture->StretchBlt(&dc, 0, 0, w, h, 0, 0, picture->GetWidth(), picture->GetHeight());
}

// ---- Designer ---------------------------------------------------------------------------------

void VTBlockControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (source.m_type != m_type)
        return;
    // Reached only when the types agree, which makes the cast valid. The names are copied but not
    // the picture pointer, because each control releases its own.
    auto& other = static_cast<VTBlockControl&>(source);
    std::memcpy(m_blockName, other.m_blockName, sizeof m_blockName);
    std::memcpy(m_pictureName, other.m_pictureName, sizeof m_pictureName);
}

void VTBlockControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // A false return means the general rows are all that is wanted, so the block rows are left
    // out.
    if (!AddGeneralRows(*this, nullptr, rows, all, "Block Select Control"))
        return;
    auto reload = [](ParmEdit& row) { static_cast<VTBlockControl*>(row.m_pControl)->ReloadPicture(); };
    rows.Add(new HeaderEdit(*this, nullptr, "Block Parameters", "Block specific parameters"));
    // No edit callback is needed, since the name is read afresh at each click and does not affect
    // the picture.
    rows.Add(new TextEdit(m_blockName, *this, nullptr, "Block Name",
                          "The block this object represents", nullptr, 0));
    rows.Add(new TextEdit(m_pictureName, *this, nullptr, "Bitmap File",
                          "The Bitmap used to display an element", reload, 0));
}
