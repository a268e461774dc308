// What the services object asks of the studio, answered by the program's studio document.
#include "studio/StudioServices.h"

#include "core/LayerServices.h"
#include "studio/VTSettings.h"
#include "studio/VTSettingsSheet.h"
#include "studio/VTStudioDoc.h"

namespace {

// Answers the services object's studio calls by passing them to the global StudioDoc or to the
// settings sheets. The class holds no state, so one instance serves every caller once
// InstallStudioServices has registered it.
class StudioDocServices final : public VTStudioServices {
public:
    bool GetInstrumentPath(const char* instrument, char* out) override
    {
        if (instrument == nullptr || out == nullptr)
            return false;
        // The document's method takes a non-const name, hence the cast; its int result becomes a
        // bool.
        return StudioDoc.GetInstrumentPath(const_cast<char*>(instrument), out) != 0;
    }
    // The id that the document returns is dropped here.
    void DrvUpdateDataFile(DataFile* file) override { StudioDoc.DrvUpdateDataFile(file); }
    int ReallocVariableSizeData(DataFile* file) override
    {
        return StudioDoc.ReallocVariableSizeData(file);
    }
    int StatRequest(VTBasics& self, CWnd* parent, DataFile* file, VTBasics* services,
                    unsigned pages, int patch, CPtrArray* midiDrivers,
                    CPtrArray* patchDrivers) override
    {
        return RunSettingsSheet(self, parent, file, services, pages, patch, midiDrivers,
                                patchDrivers);
    }
    int SingleStatRequest(VTBasics& self, Synth* synth, char* name, char* notes, char* keys,
                          unsigned nameLength, unsigned notesLength) override
    {
        return RunSingleSettings(&self, synth, name, notes, keys, nameLength, notesLength);
    }
};

}  // namespace

void InstallStudioServices()
{
    // A static object outlives this call, so the registered pointer stays valid, and calling again
    // registers the same object.
    static StudioDocServices services;
    SetStudioServices(&services);
    InstallStudioInput();
}
