// The set listing printout.
#include "sets/GrpPrint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/WinPrint.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "sets/SetInstrument.h"
#include "sets/VTGroupCustomCtl.h"

namespace {

constexpr const char* kColumnHeader =
    "File Name            Instrument      Data                  CommCh  In   Port  Out    Size";

void Write(CDC& dc, int x, int y, const char* text)
{
    dc.TextOut(x, y, text, static_cast<int>(std::strlen(text)));
}

// The file-name part of the data file, "" without one.
void FileNameOf(const DataFile* file, char (&out)[256])
{
    out[0] = 0;
    if (file != nullptr && file->m_pFile != nullptr && file->m_fileLen > 0) {
        const size_t n = std::min<size_t>(file->m_fileLen, sizeof out - 1);
        std::memcpy(out, file->m_pFile, n);
        out[n] = 0;
    }
}

void WriteComponent(CDC& dc, int x0, int y, int cw, const DataFile* file)
{
    char text[256];
    char field[256];
    FileNameOf(file, field);
    std::snprintf(text, sizeof text, "%-20.20s", field);
    Write(dc, x0, y, text);
    std::snprintf(text, sizeof text, "%-15.15s", file != nullptr ? GetUnitMake(file) : "");
    Write(dc, x0 + 21 * cw, y, text);
    char name[27];
    std::snprintf(text, sizeof text, "%-25.25s", SetDataName(file, name));
    Write(dc, x0 + 37 * cw, y, text);
    const Synth* s = GetSynth(file);
    std::snprintf(text, sizeof text, "%2d", s != nullptr ? s->m_channel + 1 : 0);
    Write(dc, x0 + 62 * cw, y, text);
    char in[256] = {};
    char out[256] = {};
    if (s != nullptr) {
        INGETPORTNAME(s->m_portIn, in);
        OUTGETPORTNAME(s->m_portOut, out);
    }
    std::snprintf(text, sizeof text, "%8.8s %8.8s", in, out);
    Write(dc, x0 + 65 * cw, y, text);
    std::snprintf(text, sizeof text, "%6ld",
                  static_cast<long>(file != nullptr ? file->m_bodyLen : 0));
    Write(dc, x0 + 83 * cw, y, text);
}

}  // namespace

bool SetPrinter::Open(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage)
{
    return WinOpenPrn(dc, lineHeight, charWidth, linesPerPage);
}

CDC& SetPrinter::Attach(HDC dc)
{
    m_dc.Attach(dc);
    return m_dc;
}

void SetPrinter::Detach() { m_dc.Detach(); }

void GrpPrint(SetPrinter& printer, VTGroupCustomCtl& list, const char* fileName,
              const char* folder)
{
    HDC context = nullptr;
    short lineHeight = 0;
    short charWidth = 0;
    short linesPerPage = 0;
    if (!printer.Open(&context, &lineHeight, &charWidth, &linesPerPage))
        return;
    PrintDocInfo info;
    info.name = fileName;
    if (printer.StartDoc(context, &info) <= 0) {
        AutoFalseMsg("Failed to StartDoc error");
        printer.Delete(context);
        return;
    }
    printer.StartPage(context);
    CDC& dc = printer.Attach(context);
    const int cw = charWidth;
    const int lh = lineHeight;
    const int x0 = 4 * cw;
    char text[600];
    Write(dc, x0, 2 * lh, "SET LISTING");
    Write(dc, x0, 3 * lh, std::string(13, '-').c_str());
    std::snprintf(text, sizeof text, "Filename: %s", fileName != nullptr ? fileName : "");
    Write(dc, x0, 5 * lh, text);
    std::snprintf(text, sizeof text, "Path: %s", folder != nullptr ? folder : "");
    Write(dc, x0, 6 * lh, text);
    Write(dc, x0, 8 * lh, kColumnHeader);
    Write(dc, x0, 9 * lh, std::string(89, '-').c_str());

    int y = 10 * lh;
    const int pageEnd = (linesPerPage - 3) * lh;
    for (int i = 0; i < list.GetCount(); ++i) {
        VTDataList* entry = list.GetItemData(i);
        WriteComponent(dc, x0, y, cw, entry != nullptr ? entry->m_pDataFile : nullptr);
        y += lh;
        if (y >= pageEnd) {
            printer.EndPage(context);
            printer.StartPage(context);
            y = 2 * lh;
        }
    }
    printer.Detach();
    printer.EndPage(context);
    printer.EndDoc(context);
    printer.Delete(context);
}
