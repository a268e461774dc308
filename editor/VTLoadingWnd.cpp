/*
 * Fills the editor's place with something to look at until the editor is ready. SetVTBasics makes
 * the choice: it either points m_pPicture at a bitmap or leaves it null, and Paint looks only at
 * that pointer. Bitmaps come from one record shared by these windows, while m_heldPicture keeps a
 * window's own bitmap alive even after the record has moved on to a newer file. The text form is
 * composed during painting, so m_pDataFile must be set before the paint for the model name to
 * appear.
 */
#include "editor/VTLoadingWnd.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "hostshim/Dc.h"
#include "hostshim/Messages.h"

namespace {

constexpr int kFontHeight = 36;
constexpr int kFontWeight = 500;
constexpr DWORD kGrey = 0x808080;
constexpr int kTransparent = 1;

}  // namespace

VTLoadingWnd::VTLoadingWnd()
{
    const char* face = VTBasics(nullptr).MainDefaultFont(nullptr);
    // A null or empty face name falls back to Verdana, so the font is created with a name in
    // either case.
    m_font.CreateFont(kFontHeight, 0, 0, 0, kFontWeight, 0, 0, 0, 0, 0, 0, 0, 0,
                      face && face[0] ? face : "Verdana");
}

VTLoadingWnd::~VTLoadingWnd() = default;

namespace {

// The picture, read again only when its file changed: every editor that opens shows it for a
// moment, and decoding it each time would cost more than the moment.
std::shared_ptr<KLFileBitmap> RenderingPicture(const std::string& path)
{
    struct Read {
        std::string path;
        struct stat file {};
        std::shared_ptr<KLFileBitmap> picture;
    };
    static auto* read = new Read;  // lives as long as the run
    struct stat file {};
    const bool found = ::stat(path.c_str(), &file) == 0;
    // The inode catches a file swapped for another with the same size and time. A missing file
    // comes through here on each call and leaves an empty path behind, so the file is read as soon
    // as it appears. A file that exists but does not decode is remembered as null and is not tried
    // again until it changes.
    if (!found || read->path != path || file.st_mtim.tv_sec != read->file.st_mtim.tv_sec ||
        file.st_mtim.tv_nsec != read->file.st_mtim.tv_nsec || file.st_size != read->file.st_size ||
        file.st_ino != read->file.st_ino) {
        read->path = found ? path : std::string();
        read->file = file;
        read->picture = std::make_shared<KLFileBitmap>(path.c_str());
        // A missing picture leaves the text form.
        if (read->picture->GetWidth() <= 0)
            read->picture.reset();
    }
    return read->picture;
}

}  // namespace

void VTLoadingWnd::SetVTBasics(VTBasics* basics)
{
    m_pBasics = basics;
    // Once a picture is held, later calls only replace m_pBasics and do not look at the file
    // again.
    if (!basics || basics->MainProgramType(-1) != VTBasics::kSingleInstrumentProgram || m_pPicture)
        return;
    char folder[512] = {};
    basics->MainGetResourcePath(folder, 500);
    m_heldPicture = RenderingPicture(std::string(folder) + "/Rendering.png");
    m_pPicture = m_heldPicture.get();
}

CString VTLoadingWnd::Text() const
{
    const Synth* synth = m_pDataFile ? m_pDataFile->m_pShdr : nullptr;
    // sizeof does not evaluate its operand, so this line is fine with a null synth. The extra byte
    // leaves room for the terminator when the model name fills its whole field, and the precision
    // given to snprintf stops it reading past a field that has none.
    char model[sizeof synth->m_model + 1] = {};
    if (synth)
        std::snprintf(model, sizeof model, "%.*s", static_cast<int>(sizeof synth->m_model),
                      synth->m_model);
    char text[96];
    std::snprintf(text, sizeof text, "Rendering %s Editor...", model);
    return text;
}

void VTLoadingWnd::Paint()
{
    CPaintDC dc(this);
    if (m_pPicture) {
        m_pPicture->BitBlt(&dc, 0, 0, m_pPicture->GetWidth(), m_pPicture->GetHeight(), 0, 0);
        return;
    }
    CRect client;
    GetClientRect(&client);
    CBrush grey(kGrey);
    dc.FillRect(&client, &grey);
    CFont* old = dc.SelectObject(&m_font);
    dc.SetBkMode(kTransparent);
    const CString text = Text();
    dc.DrawText(text, text.GetLength(), &client, DT_CENTER | DT_VCENTER);
    // The old font goes back before the device context ends, so m_font is not left selected in it.
    dc.SelectObject(old);
}

int VTLoadingWnd::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        Paint();
        return 1;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
