// VTGrpDoc: the set as a VST bank file (".fxb"): the plug-in's state chunk, a fixed MFX section
// and the compressed set file, in an opaque-chunk bank.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "sets/VstBankMfx.h"
#include "studio/VTStudioDoc.h"

namespace {

// Writes the set as a bank file in two stages. The set is first saved to a working file and
// compressed by the studio window into a second one; the bank is then built in memory from a
// header of fixed size followed by the compressed bytes, and written in one go. The asking method
// picks the target and turns the writer's error code into a message. The writer needs a live path
// from set window to main frame to studio window, and its steps depend on their order, since each
// reads what the one before it left.
constexpr UINT kGetStudioWindow = 33074;  // to the main frame: the studio window or null
constexpr UINT kCompressFile = 33071;     // to the studio window: gzip the first path into the second
constexpr int kFailedTempSet = 1;
constexpr int kFailedCompressed = 2;
constexpr int kNoStudioWindow = 3;
constexpr int kNoMemory = 4;
constexpr int kFailedBank = 5;

// Indexed by the codes above, from kFailedTempSet at 1 to kFailedBank at 5, so both must change
// together. Entry 0 stands for success and is not shown.
const char* const kErrorTexts[] = {
    "",
    "Failed to create temporary Set file. fxb not created",
    "Failed to access temporary Set file. fxb not created",
    "Studio Window must be open to save a file as .fxb",
    "Write cancelled. Memory allocation failure",
    "Error creating fxb file",
};

constexpr size_t kMfxSize = 430;
// Adds up as 28 bytes of leading bank fields, 128 zeros, 4 for the chunk size, 12 for KLZD and its
// two numbers, 430 for the MFX section and 8 for DATA and its length.
constexpr size_t kHeaderSize = 610;  // everything before the compressed set file

}  // namespace

// The default MFX section: every byte not set here is 0.
std::vector<BYTE> MfxSection()
{
    std::vector<BYTE> m(kMfxSize, 0);
    // Copies the characters without their ending zero and checks no bounds, so a text must fit
    // inside kMfxSize at its offset.
    const auto text = [&](size_t at, const char* s) { std::memcpy(m.data() + at, s, std::strlen(s)); };
    text(0, "MFX ");
    m[4] = 0xA6;
    m[5] = 0x01;
    text(8, "MFX ");
    m[12] = 0x1A;
    m[13] = 0x01;
    m[272] = 1;
    m[276] = m[278] = 100;
    m[282] = 255;
    m[284] = 20;
    text(294, "PTCH");
    m[298] = 39;
    m[312] = 1;
    text(315, "1:1:0");
    m[335] = 1;
    text(337, "BANK");
    m[341] = 40;
    m[353] = m[355] = m[356] = 1;
    text(359, "1:1:0");
    m[379] = 1;
    text(381, "DBAS");
    m[385] = 45;
    m[397] = 1;
    text(404, "1:1:0");
    m[424] = m[426] = 1;
    return m;
}

namespace {

// Highest byte first: 610 becomes 00 00 02 62.
void PutBig(std::vector<BYTE>& out, DWORD value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

// Lowest byte first: 610 becomes 62 02 00 00.
void PutLittle(std::vector<BYTE>& out, DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

void PutText(std::vector<BYTE>& out, const char* text, size_t size)
{
    out.insert(out.end(), text, text + size);
}

std::string Posix(const std::string& path)
{
    // The conversion works in the copy's own buffer, so the caller's path is unchanged.
    std::string copy = path;
    Win2PosixPath(copy.data(), false);
    return copy;
}

// The first four characters of the instrument module's "AUCode", zeros where it is shorter.
void PluginId(VTBasics* basics, const DataFile* first, char id[4])
{
    // Cleared first, so that each early return leaves four zero bytes as the id.
    std::memset(id, 0, 4);
    const DFXtra* xtra = GetXtra(first);
    if (xtra == nullptr)
        return;
    char name[sizeof xtra->m_instrumentName + 1] = {};
    std::memcpy(name, xtra->m_instrumentName, sizeof xtra->m_instrumentName);
    char iniName[256] = {};
    if (name[0] == 0 || StudioDoc.GetIniFile(name, iniName) == 0)
        return;
    char ini[512] = {};
    // The path may take only half of the buffer, which leaves room for the file name appended
    // next.
    basics->MainGetInstrPath(ini, 256);
    FileAppendPath(ini, iniName);
    char code[256] = {};
    GetPrivateProfileString("Instrument", "AUCode", "", code, sizeof code, ini);
    // Cuts a longer code at four characters and pads a shorter one with zeros. The result has no
    // ending zero, so it must be written as four bytes.
    std::strncpy(id, code, 4);
}

}  // namespace

void VTGrpDoc::SaveAsVstFxb()
{
    if (basics == nullptr)
        return;
    char folder[256] = {};
    basics->MainGetDataPath(folder, sizeof folder);
    FileAppendPath(folder, "VST-FXB");
    // The call also fails when the folder exists already, so its result says nothing here.
    CreateDirectory(folder, nullptr);
    CFileDialog panel(false, "fxb", nullptr, 271, "VST Bank (*.fxb)|*.fxb|", nullptr);
    panel.m_ofn.lpstrInitialDir = folder;
    panel.m_ofn.lpstrTitle = "Save Set as VST fxb";
    if (panel.DoModal() != 1)
        return;
    // The folder holds the working files, even when the user picked a target elsewhere.
    const int code = WriteVstFxb(panel.m_ofn.lpstrFile, folder);
    if (code != 0)
        MessageBox(basics->GetMDIFrame(), kErrorTexts[code], "FXB File Write Error", MB_OK);
}

int VTGrpDoc::WriteVstFxb(const char* target, char* folder)
{
    if (basics == nullptr || target == nullptr || folder == nullptr)
        return kFailedBank;
    // From here on each return goes through finish, which pairs this with ClearPointer.
    IOSetPointer();
    const std::string setPath = std::string(folder) + "/tempfile.klg";
    const std::string packedPath = std::string(folder) + "/tempfile.cmp";
    // The working files go whatever the outcome; the bank file is only renamed into place whole.
    const auto finish = [&](int code) {
        DeleteFile(Posix(setPath).c_str());
        DeleteFile(Posix(packedPath).c_str());
        ClearPointer();
        return code;
    };
    VTDataList* chain = GrpBuildDataList();
    // Must name the same file as setPath, which the compression and the clean-up use.
    char setName[] = "tempfile.klg";
    if (chain == nullptr || basics->DiskDataBaseWrite(1, folder, setName, chain, true) == 0)
        return finish(kFailedTempSet);
    GrpWindow* window = GetWnd();
    CWnd* studio = window != nullptr && window->mainFrame != nullptr
                       ? reinterpret_cast<CWnd*>(window->mainFrame->SendMessage(kGetStudioWindow, 0, 0))
                       : nullptr;
    if (studio == nullptr)
        return finish(kNoStudioWindow);
    // The answer is not looked at: a failed compression shows when the packed file cannot be
    // opened.
    studio->SendMessage(kCompressFile, reinterpret_cast<WPARAM>(setPath.c_str()),
                        reinterpret_cast<LPARAM>(packedPath.c_str()));

    // Opened at its end, so that tellg gives the size; the read below first seeks back to 0.
    std::ifstream packed(Posix(packedPath), std::ios::binary | std::ios::ate);
    if (!packed)
        return finish(kFailedCompressed);
    const std::streamoff size = packed.tellg();
    // The size fields are 32 bits.
    if (size < 0 || size > static_cast<std::streamoff>(0xFFFFFFFFu - kHeaderSize))
        return finish(kFailedCompressed);
    const auto n = static_cast<DWORD>(size);

    std::vector<BYTE> bank;
    try {
        // Reserves the full size at once, so the later additions need no further memory and this
        // is the one place that handles a shortage.
        bank.reserve(kHeaderSize + n);
    } catch (const std::bad_alloc&) {
        return finish(kNoMemory);
    }
    char id[4];
    PluginId(basics, GetDataFile(), id);
    PutText(bank, "CcnK", 4);
    // Counts what follows this field, the total less 8 bytes: for n = 1000 it is 1602 in a file of
    // 1610.
    PutBig(bank, n + 602);
    PutText(bank, "FBCh", 4);
    PutBig(bank, 1);
    PutText(bank, id, 4);
    PutBig(bank, 1);
    PutBig(bank, 1);
    bank.insert(bank.end(), 128, 0);
    // The chunk starts at byte 160, so its size is 610 - 160 + n.
    PutBig(bank, n + 450);
    PutText(bank, "KLZD", 4);
    // Inside the chunk the numbers are little-endian, unlike the bank fields before it.
    PutLittle(bank, 4);
    PutLittle(bank, 2);
    const std::vector<BYTE> mfx = MfxSection();
    bank.insert(bank.end(), mfx.begin(), mfx.end());
    PutText(bank, "DATA", 4);
    PutLittle(bank, n);
    // The bank holds exactly kHeaderSize bytes at this point. If a section changed length without
    // that constant, the data would land at the wrong offset.
    bank.resize(kHeaderSize + n);
    packed.seekg(0);
    if (!packed.read(reinterpret_cast<char*>(bank.data() + kHeaderSize), static_cast<std::streamsize>(n)))
        return finish(kFailedCompressed);
    packed.close();

    if (!HsWriteFileSafely(Posix(target).c_str(), bank.data(), bank.size()))
        return finish(kFailedBank);
    return finish(0);
}
