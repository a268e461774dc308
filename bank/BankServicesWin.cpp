// Services of the bank window that work on the document: display names, names from a text file
// and to the clipboard, the first patch as the instrument's initial values, opening another
// file into the bank, the export folder, two enabling tests and the saved window geometry.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/InstrumentIni.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/MsgBox.h"

using namespace bankops;

// ---- Names --------------------------------------------------------------------------------------

void VTBankDoc::DisplayText(char* text, int patch)
{
    // Without a header, or with a patch outside the bank, text keeps whatever it held.
    if (synth == nullptr || patch < 0 || static_cast<unsigned>(patch) >= synth->m_patchCount)
        return;
    // Emptied before the lookup, so a patch without a name entry shows as an empty text.
    text[0] = 0;
    if (synth->m_namesInNamePart != 0) {
        if (const char* entry = NameEntry(bankFile, static_cast<unsigned>(patch))) {
            // An entry may fill all its kNameChars characters without a zero byte. strnlen bounds
            // the read and the terminator is added here, so text needs room for kNameChars + 1
            // bytes.
            const size_t length = strnlen(entry, kNameChars);
            std::memcpy(text, entry, length);
            text[length] = 0;
        }
        return;
    }
    // GetPatchName counts from the header's m_indexBase, so patch 0 is asked for as m_indexBase.
    GetPatchName(text, patch + synth->m_indexBase);
}

int VTBankDoc::ImportTextNames(const char* path)
{
    // Binary mode leaves \r and \n as they stand in the file; both are separators below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (basics != nullptr)
            basics->MonitorMsg("Internal Error! Failed to open text document");
        return 0;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        if (basics != nullptr)
            basics->MonitorMsg("Internal Error! text document size == 0!");
        return 0;
    }
    // Line ends and tabs end a name; runs of them and empty lines give none.
    std::vector<std::string> names;
    size_t at = 0;
    // For "A\r\n\tB" the first pass stores A and moves to 2. At 2 and 3 stop equals at, so nothing
    // is stored, and B follows from 4 with the end of the text as its stop.
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n\t", at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > at)
            names.push_back(text.substr(at, stop - at));
        at = stop + 1;
    }
    // Names go only into a separate name part. Any other bank is left as it is, and the import
    // still returns 1.
    if (synth != nullptr && synth->m_namesInNamePart != 0 && bankFile->m_pName != nullptr) {
        const size_t count = std::min<size_t>(names.size(), SelectablePatches(synth));
        bool renamed = false;
        for (size_t i = 0; i < count; ++i) {
            // Name i belongs to patch i, not to the i-th selected patch, so an unselected patch
            // uses up its name. Names A, B, C with patches 0 and 2 selected write A and C.
            if (!BitOf(bankStat->bits, static_cast<unsigned>(i)))
                continue;
            char* entry = NameEntry(bankFile, static_cast<unsigned>(i));
            if (entry == nullptr)
                break;
            // The whole entry is cleared first, so no tail of a longer old name survives. A new
            // name is cut at kNameChars.
            std::memset(entry, 0, kNameEntry);
            std::memcpy(entry, names[i].data(), std::min<size_t>(names[i].size(), kNameChars));
            renamed = true;
        }
        if (renamed)
            MarkChanged();
    }
    if (TVTBank* window = GetWnd())
        window->Redisplay();
    return 1;
}

// Every patch of the bank gets a line, whatever the selection says and even when it has no name
// entry, so line k of the text stays patch k.
CString VTBankDoc::NamesText(bool namesOnly)
{
    std::string text;
    if (synth == nullptr)
        return CString();
    for (unsigned n = 0; n < synth->m_patchCount; ++n) {
        if (!namesOnly) {
            char number[32] = {};
            MakeNumberStr(synth, number, sizeof number, static_cast<int>(n));
            text += number;
            text += ". ";
        }
        if (synth->m_namesInNamePart != 0) {
            if (const char* entry = NameEntry(bankFile, n))
                text.append(entry, strnlen(entry, kNameChars));
        } else {
            char name[96];
            GetPatchName(name, static_cast<int>(n) + synth->m_indexBase);
            std::string plain(name);
            // For a name of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole string is erased.
            plain.erase(plain.find_last_not_of(' ') + 1);
            text += plain;
        }
        text += "\n";
    }
    return CString(text.c_str());
}

void VTBankDoc::Textonclipboard(bool namesOnly)
{
    if (basics != nullptr)
        basics->CopyTextToClipboard(wnd, NamesText(namesOnly));
}

// ---- The first patch as initial values ----------------------------------------------------------

CString VTBankDoc::PatchInitText()
{
    const BankSpan span = FirstPatchSpan(bankFile);
    std::string text;
    if (synth == nullptr || span.data == nullptr)
        return CString();
    const unsigned at = BankRealOfs(synth, synth->m_paramOffset);
    // m_paramCount is a DWORD while BankGetByte takes an int index, hence the second bound.
    for (DWORD i = 0; i < synth->m_paramCount && i < INT32_MAX; ++i) {
        // Breaks the line before values 0, 16, 32 and so on. The text therefore starts with a line
        // break, and 20 values fill two lines of 16 and 4.
        if (i % 16 == 0)
            text += "\r\n\t";
        text += std::to_string(BankGetByte(synth, span.data, span.length, at, static_cast<int>(i)));
        text += ", ";
    }
    return CString(text.c_str());
}

bool VTBankDoc::WriteBankInit()
{
    if (synth == nullptr)
        return false;
    if (MessageBox(wnd,
                   "This function will write the FIRST PATCH IN THE BANK into the ini file as the "
                   "PatchInit Data.\n\nAre you sure?",
                   kCaption, MB_YESNO) != IDYES)
        return false;
    // The path is tested only for being empty; the values themselves go to the ini file that
    // GetIniPath names.
    char defn[80];
    GetDefn(synth, defn, sizeof defn);
    if (defn[0] == 0) {
        MessageBox(wnd,
                   "Writing PatchInit data won't work because Info->Defn has an empty path.\n"
                   "Update the driver...",
                   kCaption, MB_OK);
        return false;
    }
    char ini[kIniPathSize];
    GetIniPath(ini);
    if (ini[0] == 0)
        return false;
    // The section InitPatch reads: the instrument id and the type string.
    char type[sizeof synth->m_dataType + 1] = {};
    // m_dataType may fill its field without a zero byte; the extra zeroed byte of type ends the
    // string.
    std::memcpy(type, synth->m_dataType, sizeof synth->m_dataType);
    char section[64];
    std::snprintf(section, sizeof section, "Bank Init %d %s", synth->m_instrumentId, type);
    InstrumentIniWrite(section, "Enable", "1", ini);
    // Count is 0 while the entries are being written and gets its real value last, so a write that
    // is cut short does not announce entries that are missing.
    InstrumentIniWrite(section, "Count", "0", ini);
    const BankSpan span = FirstPatchSpan(bankFile);
    const unsigned at = BankRealOfs(synth, synth->m_paramOffset);
    int written = 0;
    for (DWORD i = 0; span.data != nullptr && i < synth->m_paramCount && i < INT32_MAX; ++i) {
        const int value = BankGetByte(synth, span.data, span.length, at, static_cast<int>(i));
        // Zeros are left out and the remaining values numbered without gaps. Values 0, 7, 0, 5
        // give 0I=1, 0V=7, 1I=3, 1V=5 and Count=2.
        if (value == 0)
            continue;
        char key[24];
        char text[24];
        std::snprintf(key, sizeof key, "%dI", written);
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(i));
        InstrumentIniWrite(section, key, text, ini);
        std::snprintf(key, sizeof key, "%dV", written);
        std::snprintf(text, sizeof text, "%d", value);
        InstrumentIniWrite(section, key, text, ini);
        ++written;
    }
    char count[24];
    std::snprintf(count, sizeof count, "%d", written);
    return InstrumentIniWrite(section, "Count", count, ini);
}

// ---- Another file into the bank -----------------------------------------------------------------

bool VTBankDoc::OpenIntoBank(DataFile* read)
{
    const Synth* rs = GetSynth(read);
    TVTBank* window = GetWnd();
    // Both files must carry the same instrument id. This is decided before the backup and the
    // copy, so a refusal leaves the bank and its undo label alone.
    if (synth == nullptr || rs == nullptr || rs->m_instrumentId != synth->m_instrumentId) {
        MessageBox(wnd, "Incompatible SysEx selected to load.\nCancel operation", kCaption, MB_OK);
        return false;
    }
    // Called while the bank still holds its old data; the copies below overwrite it in place.
    CreateBackup();
    std::snprintf(undoLabel, sizeof undoLabel, "Open bank");
    // No more than either bank holds: the data length of one may be larger than the other's.
    if (bankFile->m_pBody != nullptr && read->m_pBody != nullptr) {
        // With a data length of 5000 and bodies of 5000 and 4096 bytes, 4096 bytes are copied and
        // the bank's last 904 keep their old content.
        const DWORD length = std::min({DWORD{synth->m_dataLength}, bankFile->m_bodyLen,
                                       read->m_bodyLen});
        std::memcpy(bankFile->m_pBody, read->m_pBody, length);
    }
    if (bankFile->m_pBdef != nullptr && read->m_pBdef != nullptr)
        std::memcpy(bankFile->m_pBdef, read->m_pBdef, std::min(bankFile->m_bdefLen, read->m_bdefLen));
    if (window != nullptr)
        window->RecalcParentChildLine_NameChange(-1, false);
    MarkChanged();
    ClearLocalSync();
    if (window != nullptr)
        window->Invalidate();
    // The copy does not compare old and new data, so each patch is listed as changed unless
    // syncSuspended is set. The one request after the loop covers them all.
    for (unsigned n = 0; n < synth->m_patchCount; ++n) {
        if (syncSuspended == 0)
            syncList.Add(n);
        if (window != nullptr)
            window->RecalcParentChildLine(static_cast<int>(n), false);
    }
    RequestSynchronize();
    if (window != nullptr) {
        window->BankBackground(false);
        window->RecalcParentChildLine_NameChange(-1, false);
    }
    return true;
}

// ---- Export -------------------------------------------------------------------------------------

bool VTBankDoc::ExportFolder(char* folder, int size)
{
    // A false from here leaves folder untouched, while a refused name below makes it empty.
    if (basics == nullptr || synth == nullptr || size <= 0)
        return false;
    char data[256] = {};
    basics->MainGetDataPath(data, sizeof data);
    // One byte longer than the header field and zeroed, so a name that fills the field is still
    // terminated.
    char sub[sizeof synth->m_folder + 1] = {};
    std::memcpy(sub, synth->m_folder, sizeof synth->m_folder);
    if (sub[0] == 0) {
        std::snprintf(folder, static_cast<size_t>(size), "%s", data);
        return true;
    }
    // The name comes from the bank's file: only a plain name may become a folder inside it.
    if (!IsPlainName(sub)) {
        folder[0] = 0;
        return false;
    }
    basics->CreateDirectoryTree(data, sub);
    std::snprintf(folder, static_cast<size_t>(size), "%s/%s", data, sub);
    return true;
}

// ---- Enabling tests -----------------------------------------------------------------------------

bool VTBankDoc::MidiSendAllEnable(bool canTransmit, bool outputBusy, int outputs)
{
    if (!canTransmit || synth == nullptr || synth->m_romData != 0 || outputBusy || outputs <= 0)
        return false;
    // Without patch bits the bank goes out whole, so there are no single patches to look for.
    if (synth->m_usesPatchBits == 0)
        return true;
    // With patch bits a send flags only defined patches; a bank without one would have nothing to
    // transmit.
    for (unsigned n = 0; n < synth->m_patchCount; ++n)
        if (VTBankNotDefined::GetPatchDefined(bankFile, static_cast<int>(n)))
            return true;
    return false;
}

bool VTBankDoc::BlendEnable(bool busy)
{
    if (busy || synth == nullptr || synth->m_instrumentKind != 2)
        return false;
    std::vector<int> chosen;
    for (unsigned n = 0; n < SelectablePatches(synth); ++n)
        if (BitOf(bankStat->bits, n))
            chosen.push_back(static_cast<int>(n));
    // The count is tested first, so chosen[0] and chosen[1] exist when they are read. Both patches
    // must be defined as well as selected.
    if (chosen.size() != 2 || !VTBankNotDefined::GetPatchDefined(bankFile, chosen[0]) ||
        !VTBankNotDefined::GetPatchDefined(bankFile, chosen[1]))
        return false;
    // The program type matters only while MainEnvironment is above 0; otherwise the two defined
    // patches are enough.
    if (basics != nullptr && basics->MainEnvironment(-1) > 0) {
        const int type = basics->MainProgramType(-1);
        return type == 4 || type == 5 || type == 8;
    }
    return true;
}

// ---- Saved geometry -----------------------------------------------------------------------------

void SetXtra(DataFile* file, CWnd* bankWnd, VTBasics* basics)
{
    DFXtra* x = GetXtra(file);
    Synth* s = GetSynth(file);
    // While MainEnvironment is above 0 neither the time nor the geometry is stored.
    if (x == nullptr || basics == nullptr || basics->MainEnvironment(-1) > 0)
        return;
    // Stored before the window is looked at, so a file without a header or frame still gets its
    // time.
    x->m_saveTime = basics->GetTime32();
    CWnd* frame = bankWnd != nullptr ? bankWnd->GetParent() : nullptr;
    if (s == nullptr || frame == nullptr)
        return;
    RECT area{};
    frame->GetWindowRect(&area);
    // GetWindowRect gives screen coordinates, but a frame inside another window is placed by that
    // window's client area. A frame at (300, 200) in a client area starting at (100, 150) is kept
    // as left 200, top 50; its size does not change.
    if (CWnd* outer = frame->GetParent())
        outer->ScreenToClient(&area);
    s->m_winLeft = static_cast<short>(area.left);
    s->m_winTop = static_cast<short>(area.top);
    s->m_winWidth = static_cast<short>(area.right - area.left);
    s->m_winHeight = static_cast<short>(area.bottom - area.top);
}

// ---- Remote commands ----------------------------------------------------------------------------

bool VTBankDoc::RemoteEntryCheck(const char* command, int entry)
{
    // A negative entry is accepted only with Select, Unselect and Audition. Any other command
    // needs an entry inside the bank: of 128 patches, 127 passes and 128 is reported. Without a
    // header everything is refused.
    const bool all = entry < 0 && (std::strcmp(command, "Select") == 0 ||
                                     std::strcmp(command, "Unselect") == 0);
    const bool audition = entry < 0 && std::strcmp(command, "Audition") == 0;
    if (synth != nullptr && (all || audition ||
                             (entry >= 0 && static_cast<unsigned>(entry) < synth->m_patchCount)))
        return true;
    if (basics != nullptr) {
        char line[96];
        std::snprintf(line, sizeof line, "OSC Command Error: %s - Bank Entry out of range", command);
        basics->MonitorMsg(line);
    }
    return false;
}
