// MessageFixture: an editor document without a window over the 128-byte patch of PatchFile,
// whose services count sends and frees, answer the bank-to-edit conversion as the test says, and
// keep their data folder in the test's temporary folder.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "core/DataFile.h"
#include "hostshim/Files.h"

namespace tvtest {

class MessageBasics : public SendCountingBasics {
public:
    bool BankToEditConvert(DataFile* bank, DataFile* edit, int patch) override
    {
        converts.push_back({bank, edit, patch});
        if (convertSucceeds && edit && edit->m_pBody)
            edit->m_pBody[kPatchHeader] = 0x55;
        return convertSucceeds;
    }
    void FreeDataFile(DataFile* file) override
    {
        freed.push_back(file);
        VTBasics::FreeDataFile(file);
    }
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str());
        return static_cast<int>(dataPath.size());
    }

    struct Convert {
        DataFile* bank;
        DataFile* edit;
        int patch;
    };
    bool convertSucceeds = false;
    std::vector<Convert> converts;
    std::vector<DataFile*> freed;
    std::string dataPath;
};

struct MessageFixture {
    MessageFixture()
    {
        doc.clock = [this] { return now; };
        const char* temporary = std::getenv("TMPDIR");
        basics->dataPath = temporary && *temporary ? temporary : "/tmp";
    }
    ~MessageFixture() { doc.SetWnd(nullptr); }

    MidiControl& AddControl(int id)
    {
        auto* control = new MidiControl(*doc.Callback());
        control->m_id = static_cast<WORD>(id);
        doc.m_controls.Add(control);
        return *control;
    }
    LRESULT Send(int message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return doc.SendMessage(message, wParam, lParam);
    }

    PatchFile data;
    MessageBasics* basics = new MessageBasics;  // the document deletes it
    VTEditDoc doc{basics, data.file};
    TestWnd window;
    DWORD now = 1000;
};

// A data file with one patch after a header; the patch bytes are all `fill`.
inline DataFile* MakeFile(WORD type, BYTE maker, DWORD header, DWORD patch, DWORD logical,
                          BYTE fill)
{
    DataFile* file = AllocDataFile();
    Synth synth = {};
    synth.m_dataLength = header + patch;
    synth.m_headerSize = header;
    synth.m_paramCount = logical;
    synth.m_patchStride = header + patch;
    synth.m_instrumentId = type;
    synth.m_manufacturerId = maker;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, header + patch);
    std::memset(file->m_pBody, 0, header);
    std::memset(file->m_pBody + header, fill, patch);
    return file;
}

}  // namespace tvtest
