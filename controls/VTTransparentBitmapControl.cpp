// VTTransparentBitmapControl: the "TBMP" record, the picture file, the blend and the designer's
// rows.
#include "controls/VTTransparentBitmapControl.h"

#include <cstring>
#include <strings.h>

#include "controls/ControlInfo.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureNames.h"
#include "editor/VTCallback.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "templates/ParmEdit.h"

namespace {

// Four characters with no terminating zero, so this can only be compared or copied as a fixed
// four-byte tag, not handled as a C string.
const char kTransparentBitmapTag[4] = {'T', 'B', 'M', 'P'};
// The position in this list is the value stored in m_source, and Opacity tests for 0 and 1, so the
// order is part of the record format.
const char* const kSourceNames[] = {"Static", "VVar"};

// Only the text from the last dot counts, in either case: "a.b.JPG" is a JPEG. A name with another
// extension, or with none, is loaded as PNG.
bool IsJpeg(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0);
}

}  // namespace

VTControl* CreateTransparentBitmapControl(VTCallback& callback)
{
    return new VTTransparentBitmapControl(callback);
}

ControlInfo* GetInfo_TransparentBitmap()
{
    // The initialiser runs once and every caller shares this object, so the pointer stays valid.
    // The module handle is set again at each call.
    static ControlInfo info = {nullptr, 24, "Transparent Bitmap", CreateTransparentBitmapControl,
                               {'T', 'B', 'M', 'P'}, 0, 4, 0, nullptr};
    info.m_module = AfxGetInstanceHandle();
    return &info;
}

VTTransparentBitmapControl::VTTransparentBitmapControl(VTCallback& callback) : VTControl(callback)
{
    // Has to equal the id in the ControlInfo above. Copy also relies on it before casting a source
    // to this class.
    m_type = 24;
    m_style = 2;
}

VTTransparentBitmapControl::~VTTransparentBitmapControl() { m_image.Destroy(); }

void VTTransparentBitmapControl::CreateTheBitmap()
{
    // Names come from downloaded templates: only those inside the template folder load.
    if (!IsContainedPictureName(m_fileName))
        return;
    char path[1024] = {};
    m_pCallback->GetFullPath(path, m_fileName);
    Win2PosixPath(path, false);
    void* picture = HsLoadImageFile(path, IsJpeg(path) ? kImageFileJpeg : kImageFilePng);
    if (!picture)
        return;
    // The old image goes only after the new file has been decoded, so the early returns above
    // leave the previous picture usable.
    m_image.Destroy();
    m_image.SetImage(picture);
    HsReleaseImage(picture);
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTTransparentBitmapControl::SaveSize()
{
    // The 15 is 8 bytes of record head, 1 beside the name's text, 2 single bytes and a 4-byte
    // long. An 8-character name therefore adds 23 to the base size. This must match what Save
    // writes.
    return VTControl::SaveSize() + static_cast<unsigned>(strnlen(m_fileName, 255)) + 15;
}

void VTTransparentBitmapControl::FlipThis() { FlipLong(m_vvar); }

void VTTransparentBitmapControl::Save(unsigned char* buffer, unsigned size)
{
    // A null or short buffer is left untouched and the caller gets no signal, so it should size
    // the buffer with SaveSize first.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kTransparentBitmapTag);
    record::Writer t(buffer + at, total - at);
    t.Text(m_fileName);
    t.Byte(m_source);
    t.Byte(m_staticTransparency);
    t.Long(m_vvar);
}

void VTTransparentBitmapControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, nullptr, buffer, size, kTransparentBitmapTag, r, false))
        return;
    // Only inside the record: missing fields keep their defaults.
    if (r.Has(1))
        r.Text(m_fileName);
    // The fallback is the field's present value, not a constant: a short record loaded into a
    // control already in use keeps that control's earlier setting.
    m_source = static_cast<BYTE>(r.Byte(m_source));
    m_staticTransparency = static_cast<BYTE>(r.Byte(m_staticTransparency));
    m_vvar = r.Long(m_vvar);
}

// ---- Mouse and painting -----------------------------------------------------------------------

void VTTransparentBitmapControl::LButtonDown(int flags, CPoint& point)
{
    // Only the selection click of a passive control: no capture, no gesture, no value.
    BasicSelect(flags, &point);
}

// A V-variable is cut to its low byte, so 300 blends as 44 and 256 as 0. A source other than 0 or
// 1, which a record can hold, gives -1.
int VTTransparentBitmapControl::Opacity()
{
    if (m_source == 0)
        return m_staticTransparency;
    if (m_source == 1)
        return m_pCallback->GetVVar(static_cast<int>(m_vvar)) & 0xFF;
    return -1;
}

void VTTransparentBitmapControl::Paint(CDC& dc) { PaintFramed(*this, dc, false); }

void VTTransparentBitmapControl::PaintControl(CDC& dc, CDC&, int, int)
{
    const int opacity = Opacity();
    // The negative case must leave before the cast below, where -1 would become 255 and draw the
    // picture fully opaque.
    if (!m_image.GetImage() || opacity < 0)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    m_image.AlphaBlend(dc.GetCairoContext(), fw, fw, 0, static_cast<BYTE>(opacity));
}

// ---- Designer ---------------------------------------------------------------------------------

void VTTransparentBitmapControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The cast below is valid only for a source of the same type; from another type only the base
    // part is taken.
    if (source.m_type != m_type)
        return;
    auto& o = static_cast<VTTransparentBitmapControl&>(source);
    std::memcpy(m_fileName, o.m_fileName, sizeof m_fileName);
    m_source = o.m_source;
    m_staticTransparency = o.m_staticTransparency;
    m_vvar = o.m_vvar;
    // The image itself is not shared: it is read again from the copied name, so the name must be
    // in place first. If that load fails, this control keeps the picture it had.
    CreateTheBitmap();
}

void VTTransparentBitmapControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, nullptr, rows, all, "Transparent Bitmap Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Transparent Bitmap Parameters",
                            "Transparent Bitmap specific parameters"));
    rows.Add(new TextEdit(m_fileName, *this, nullptr, "Graphic File",
                          "Enter the graphic (.png, .jpg) to load",
                          [](ParmEdit& row) {
                              // The lambda captures nothing and finds its control through the row.
                              // The Invalidate that follows also covers a load that returned
                              // early.
                              static_cast<VTTransparentBitmapControl*>(row.m_pControl)->CreateTheBitmap();
                              row.m_pControl->Invalidate(false);
                          },
                          0));
    rows.Add(new UByteListEdit(&m_source, ListNames(kSourceNames), 0, *this, nullptr,
                               "Transparency Source", "Select the source for the transparency value",
                               RedrawOnEdit));
    rows.Add(new UByteEdit(&m_staticTransparency, 0, 255, *this, nullptr, "Static Transparency", "",
                           RedrawOnEdit));
    rows.Add(new ULongEdit(&m_vvar, 0, 2047, *this, nullptr, "VVar", "the VVar storing the transparency",
                           RedrawOnEdit));
}
