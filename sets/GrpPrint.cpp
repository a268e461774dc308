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

// Prints the components of a set as rows of fixed-width columns. GrpPrint opens a listing job,
// lets WriteComponent draw one row per item and advances the job's line after each; EndListing
// runs only for a job that BeginListing started. Every field is padded or cut to its width and
// drawn at a multiple of the character width, so the offsets in WriteComponent must be kept in
// step with this header: Instrument, for example, starts at character 21 in both.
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
        // The name is copied by its stored length, cut to 255 bytes to leave room for the
        // terminator.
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
    // Channels are stored from 0 and printed from 1, so a printed 0 marks a component without a
    // Synth.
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

void GrpPrint(SetPrinter& printer, VTGroupCustomCtl& list, const char* fileName,
              const char* folder)
{
    ListingJob job;
    if (!BeginListing(printer, &job, "SET LISTING", 13, fileName, folder, kColumnHeader, 89))
        return;
    for (int i = 0; i < list.GetCount(); ++i) {
        VTDataList* entry = list.GetItemData(i);
        // An item without an entry still takes up its row, with a size of 0.
        WriteComponent(*job.dc, 4 * job.charWidth, job.y, job.charWidth,
                       entry != nullptr ? entry->m_pDataFile : nullptr);
        ListingNextLine(job);
    }
    EndListing(job);
}
