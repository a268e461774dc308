// VTHelpControl: the "HELP" record, its pictures, clicks and rows.
#include "controls/VTHelpControl.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/RecordBytes.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

namespace {

// Save and Load pass this same tag to the shared record head helpers, so changing it here would
// make records already stored unreadable.
const char kHelpTag[4] = {'H', 'E', 'L', 'P'};
const char* const kHelpTypeNames[] = {"PDF"};

KLFileBitmap* g_helpShared = nullptr;  // "HelpButton.png", for every help button

// Only the Bitmap File row built in BuildParmEditList carries this callback, which is what makes
// the downcast valid. The picture is replaced before the redraw is asked for.
void OnBitmap(ParmEdit& row)
{
    auto& help = *static_cast<VTHelpControl*>(row.m_pControl);
    help.ReloadBitmap();
    help.Invalidate(false);
}

}  // namespace

VTControl* CreateHelpControl(VTCallback& callback) { return new VTHelpControl(callback); }

// Only the pointer is dropped. The next MainThreadDiskLoadInit of a help button fetches the
// picture again, and until then a button without its own picture draws none.
void DeleteHelpBitmaps() { g_helpShared = nullptr; }

VTHelpControl::VTHelpControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 29;
    m_width = 15;
    m_height = 15;
    VTBasics* basics = callback.GetVTBasics();
    // Without basics the program type counts as 0, which leaves the button active. Types 5 to 8
    // make it inert for its whole life, since m_inert is set only here.
    const int program = basics ? basics->MainProgramType(-1) : 0;
    m_inert = program >= 5 && program <= 8 ? 1 : 0;
}

// Only the button's own picture is released; the shared one may still be in use by other buttons.
VTHelpControl::~VTHelpControl() { ReleasePicture(*m_pCallback, m_pImage); }

// ---- Record -----------------------------------------------------------------------------------

unsigned VTHelpControl::SaveSize()
{
    // The limit of 255 matches the 256-byte arrays less their terminator. The fixed part must grow
    // with any field added to Save, whose writer gets no room beyond this total.
    return VTControl::SaveSize() + static_cast<unsigned>(strnlen(m_bitmapFile, 255)) +
           static_cast<unsigned>(strnlen(m_helpFile, 255)) + 21;
}

void VTHelpControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    // A buffer that is too small is left untouched, so a record is never half written.
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kHelpTag);
    record::Writer t(buffer + at, total - at);
    // Load reads the fields in exactly this order; a new field has to go at the end of both.
    t.Text(m_bitmapFile);
    t.Text(m_helpFile);
    t.Byte(m_helpType);
    t.Long(static_cast<unsigned>(m_pageNumber));
    t.Word(m_helpDriver);
    t.Word(m_helpControl);
    t.Word(m_helpFunction);
}

void VTHelpControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, nullptr, buffer, size, kHelpTag, r, false))
        return;
    // Each field is read only while the record holds it; the rest keep their defaults.
    if (!r.Text(m_bitmapFile) || !r.Text(m_helpFile))
        return;
    m_helpType = static_cast<BYTE>(r.Byte(m_helpType));
    // The page number travels as unsigned and is cast back, so a negative one survives: -1 is
    // written as 0xFFFFFFFF and read as -1.
    m_pageNumber = static_cast<int>(r.Long(static_cast<unsigned>(m_pageNumber)));
    m_helpDriver = static_cast<WORD>(r.Word(m_helpDriver));
    m_helpControl = static_cast<WORD>(r.Word(m_helpControl));
    m_helpFunction = static_cast<WORD>(r.Word(m_helpFunction));
}

// ---- Mouse and painting -----------------------------------------------------------------------

void VTHelpControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    if (m_pCallback->GetWJMode() || m_inert)
        return;
    m_pCallback->OpenHelpFile(m_helpFile, m_pageNumber, m_helpDriver, m_helpControl,
                              m_helpFunction);
}

void VTHelpControl::Paint(CDC& dc)
{
    if (m_inert)
        return;
    PaintFramed(*this, dc, false);
}

void VTHelpControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    // The button's own picture wins over the shared one. Either is scaled whole to w by h, so a 30
    // by 30 picture is halved on a button of the default size.
    KLFileBitmap* picture = m_pImage ? m_pImage : g_helpShared;
    if (picture)
        picture->StretchBlt(&dc, 0, 0, w, h, 0, 0, picture->GetWidth(), picture->GetHeight());
}

void VTHelpControl::ReloadBitmap() { ReloadPicture(*m_pCallback, m_pImage, m_bitmapFile); }

void VTHelpControl::MainThreadDiskLoadInit()
{
    // The first button to get here loads the picture for all. If the load gives null, the next
    // button tries again.
    if (!g_helpShared)
        g_helpShared = m_pCallback->LoadBitmap("HelpButton.png");
    LoadPicture(*m_pCallback, m_pImage, m_bitmapFile);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTHelpControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The type number guards the cast below; a source of another type hands over only its base
    // fields.
    if (source.m_type != m_type)
        return;
    auto& from = static_cast<VTHelpControl&>(source);
    // The file name is copied but not m_pImage, because each button releases its own picture in
    // its destructor.
    std::memcpy(m_bitmapFile, from.m_bitmapFile, sizeof m_bitmapFile);
    std::memcpy(m_helpFile, from.m_helpFile, sizeof m_helpFile);
    m_helpType = from.m_helpType;
    m_pageNumber = from.m_pageNumber;
    m_helpDriver = from.m_helpDriver;
    m_helpControl = from.m_helpControl;
    m_helpFunction = from.m_helpFunction;
}

void VTHelpControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // A false result ends the list here, without the help rows.
    if (!AddGeneralRows(*this, nullptr, rows, all, "Help Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Help Parameters", "Help button specific parameters"));
    rows.Add(new TextEdit(m_bitmapFile, *this, nullptr, "Bitmap File",
                          "The Bitmap used to display an element", OnBitmap, 0));
    rows.Add(new TextEdit(m_helpFile, *this, nullptr, "Help File", "The file containing the help",
                          nullptr, 0));
    rows.Add(new UByteListEdit(&m_helpType, ListNames(kHelpTypeNames), 0, *this, nullptr,
                               "Help Type", "Select the File Type", nullptr));
    rows.Add(new SLongEdit(&m_pageNumber, -INT_MAX, INT_MAX, *this, nullptr, "Page Number",
                           "Set Page to display", nullptr));
}
