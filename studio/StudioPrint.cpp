// The printed studio listing: a title block with the studio file's name and folder, then each
// instrument's set name and one line per driver with its channels, ports, patch and patch-bay
// controller.
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/WinPrint.h"
#include "studio/VTStudioDoc.h"

namespace {

// Prints the studio by walking the instrument list and each instrument's drivers, placing text at
// multiples of the character width. BeginListing and EndListing frame the job, and the rows
// between them must keep to the columns of this header.
constexpr const char* kColumnHeader =
    "Make            Model                    CommCh MidiCh Port Patch Cntrl";

}  // namespace

void VTStudioDoc::DrvPrint()
{
    ListingPrinter printer;
    DrvPrint(printer);
}

void VTStudioDoc::DrvPrint(ListingPrinter& printer)
{
    char* folder = nullptr;
    char* file = nullptr;
    if (m_services != nullptr)
        m_services->MainGetSetupInfo(&folder, &file, nullptr);
    ListingJob job;
    // 14 and 71 are the lengths of the title and the column header, and must change with those
    // texts.
    if (!BeginListing(printer, &job, "STUDIO LISTING", 14, file, folder, kColumnHeader, 71))
        return;
    const int w = job.charWidth;
    const int x0 = 4 * w;
    job.y = 11 * job.lineHeight;
    char text[200];
    for (VTDrvList* instrument = m_instruments; instrument != nullptr; instrument = instrument->m_next) {
        ListingText(job, x0, job.y, instrument->m_setOrFolder);
        job.y += job.lineHeight;
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
            const DataFile* templateFile = driver->m_pDataFile;
            const Synth* s = GetSynth(templateFile);
            // Pads and cuts to 15 characters, so a blank always separates the make from the model
            // at column 16.
            std::snprintf(text, sizeof text, "%-15.15s", templateFile != nullptr ? GetUnitMake(templateFile) : "");
            ListingText(job, x0, job.y, text);
            // The array is one byte longer than the field and zeroed, so a model that fills its
            // field is still terminated. Without a Synth the column stays blank.
            char model[sizeof s->m_model + 1] = {};
            if (s != nullptr)
                std::memcpy(model, s->m_model, sizeof s->m_model);
            std::snprintf(text, sizeof text, "%-25.25s", model);
            ListingText(job, x0 + 16 * w, job.y, text);
            // Channels and ports are stored from 0 and shown from 1. Starting at column 42, the
            // widths end under CommCh at 46, MidiCh at 53, Port at 58, Patch at 64 and Cntrl at
            // 70.
            std::snprintf(text, sizeof text, "%5d %6d %2d%2d %5d %5d", driver->m_sysexChannel + 1,
                          driver->m_midiChannel + 1, driver->m_inPort + 1, driver->m_outPort + 1,
                          static_cast<int>(driver->m_deviceId), static_cast<int>(driver->m_patchBayCtrl));
            ListingText(job, x0 + 42 * w, job.y, text);
            ListingNextLine(job);
        }
    }
    EndListing(job);
}
