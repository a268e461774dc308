// PanelGlobal: the PCG file commands. The file is read whole (bounded) and checked before any
// bank changes; the export is written whole to a new file that replaces the old one only when
// every byte is on disk.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "panels/hub/PanelGlobal/PanelGlobal.h"
#include "panels/hub/PanelGlobal/PcgFile.h"

using namespace nautilus;

namespace {

constexpr unsigned kSetPatchRead = 33139;
constexpr unsigned kSetRebuildReferences = 33142;
constexpr unsigned kSetModified = 32972;
constexpr const char* kFilter = "Korg Nautilus PCG (*.PCG)|*.PCG|";
// Larger than any memory the device has.
constexpr long kLargestFile = 256L << 20;

// The set as the PCG reader and writer see it.
class SetBanks : public pcg::Banks {
public:
    SetBanks(VTDoc* set, DataFile* own, VTBasics* basics) : m_set(set), m_own(own), m_basics(basics) {}
    DataFile* File(int driver) override
    {
        return reinterpret_cast<DataFile*>(m_set->SendMessage(33165, static_cast<uintptr_t>(driver), 0));
    }
    DataFile* Global() override { return m_own; }
    void Notice(const char* text) override { MessageBox(nullptr, text, "PCG Import", MB_OK); }
    void Monitor(const char* text) override
    {
        if (m_basics)
            m_basics->MonitorMsg(text);
    }
    void PatchRead(int driver, int patch) override
    {
        m_set->SendMessage(kSetPatchRead, static_cast<uintptr_t>(driver), patch);
        if (m_touched.empty() || m_touched.back() != driver)
            m_touched.push_back(driver);
    }
    // The banks that changed, each redrawn once.
    void RedrawTouched()
    {
        for (int driver : m_touched)
            m_set->SendMessage(33168, static_cast<uintptr_t>(driver), 0);
    }

private:
    VTDoc* m_set;
    DataFile* m_own;
    VTBasics* m_basics;
    std::vector<int> m_touched;
};

// The chosen file's POSIX path, or false for Cancel.
bool ChoosePcgFile(bool open, VTBasics* basics, char* path, size_t size)
{
    char folder[1024] = {};
    if (basics)
        basics->MainGetDataPath(folder, sizeof folder);
    CFileDialog panel(open, "PCG", nullptr, 0, kFilter, nullptr);
    panel.m_ofn.lpstrTitle = open ? "Select PCG File" : "Save PCG as";
    panel.m_ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    if (panel.DoModal() != IDOK)
        return false;
    std::snprintf(path, size, "%s", static_cast<const char*>(panel.GetPathName()));
    Win2PosixPath(path, false);
    return true;
}

// The whole file, or false when it cannot be read or is larger than any PCG file.
bool ReadWhole(const char* path, std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    struct stat info = {};
    const bool fits = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestFile;
    if (fits) {
        bytes.resize(static_cast<size_t>(info.st_size));
        const bool whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        std::fclose(file);
        return whole;
    }
    std::fclose(file);
    return false;
}

}  // namespace

void PanelGlobal::OpenNautilusPCG()
{
    VTDoc* set = SetDoc();
    VTCallback* callback = Callback();
    if (!set || !callback) {
        MessageBox(nullptr, "PCG Files can only be loaded in a Set", "PCG File Load", MB_OK);
        return;
    }
    if (MessageBox(nullptr,
                   "Loading a PCG file will overwrite\nbanks in the current Set.\nAre you sure you want to continue?",
                   "PCG File Load", MB_YESNO) != IDYES)
        return;
    char path[1024];
    if (!ChoosePcgFile(true, Basics(), path, sizeof path))
        return;
    std::vector<unsigned char> bytes;
    if (!ReadWhole(path, bytes)) {
        MessageBox(nullptr, "The PCG file could not be read.", "PCG File Load", MB_OK);
        return;
    }
    SetBanks banks(set, callback->GetDataFile(), Basics());
    if (const int error = pcg::Read(bytes.data(), bytes.size(), banks); error != 0)
        MessageBox(nullptr, pcg::ErrorText(error), "PCG File Read Error", MB_OK);
    else {
        banks.RedrawTouched();
        set->SendMessage(kSetRebuildReferences, 0, 0);
        // The banks changed: the set is to be saved.
        set->SendMessage(kSetModified, 0, 0);
    }
    MessageBox(nullptr, "Finished loading PCG file", "PCG Load", MB_OK);
}

void PanelGlobal::CreateNautilusPCG()
{
    VTDoc* set = SetDoc();
    VTCallback* callback = Callback();
    if (!set || !callback) {
        MessageBox(nullptr, "PCG Files can only be created in a Set", "PCG File Create", MB_OK);
        return;
    }
    char path[1024];
    if (!ChoosePcgFile(false, Basics(), path, sizeof path))
        return;
    SetBanks banks(set, callback->GetDataFile(), Basics());
    const std::vector<unsigned char> bytes = pcg::Write(banks);
    if (!HsWriteFileSafely(path, bytes.data(), bytes.size())) {
        MessageBox(nullptr, "The PCG file could not be written; the old file is unchanged.", "PCG File Create",
                   MB_OK);
        return;
    }
    MessageBox(nullptr, "Finished writing PCG file", "PCG Save", MB_OK);
}
