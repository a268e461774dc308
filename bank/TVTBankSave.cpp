// Saving banks: BankSave writes the bank in the program's own format or exports it, and the
// window's save commands.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "bank/BankOpsSupport.h"
#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/KLAttr.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr UINT kStoreEditedPatch = 33014;
// Names of banks the program made and nobody saved yet.
constexpr const char* kMadeNames[] = {"New", "Mix", "MixAll", "Blend", "Morph", "Gen4"};

// The match is exact and case matters: "New" counts as made by the program, "new" and "New.abc" do
// not.
bool MadeByProgram(const char* name)
{
    for (const char* made : kMadeNames)
        if (std::strcmp(name, made) == 0)
            return true;
    return false;
}

// The export kind of a chosen file, by its ending (the platform's dialog does not report the
// chosen type): 0 the own format.
int ExportKindOf(const char* name)
{
    // The last dot decides and case is ignored, so "a.b.SYX" gives 2. A name without a dot, or
    // with an unknown ending, is taken as the own format.
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return 0;
    if (strcasecmp(dot, ".mid") == 0)
        return 1;
    if (strcasecmp(dot, ".syx") == 0)
        return 2;
    if (strcasecmp(dot, ".txt") == 0)
        return 3;
    if (strcasecmp(dot, ".ini") == 0)
        return 4;
    if (strcasecmp(dot, ".ins") == 0)
        return 5;
    return 0;
}

}  // namespace

// Returns 1 when a file was written, 0 when the user cancelled or there was no file or services
// object, and -1 when writing failed. The name and folder buffers must hold 256 bytes each, as
// both are written on success.
int BankSave(CWnd* wnd, DataFile* file, char* name, char* folder, BYTE askAlways,
             TVTBankWindow* bank, VTBasics* basics)
{
    if (file == nullptr || basics == nullptr)
        return 0;
    // Edits still held in an editor are stored first, so that the file written below contains
    // them.
    if (bank != nullptr)
        bank->SendMessage(kStoreEditedPatch);
    char useFolder[256];
    char useName[256];
    // The work is done on copies. The caller's name and folder change only after a successful
    // write in the own format, so a cancelled dialog, a failure or an export leaves them alone.
    std::snprintf(useFolder, sizeof useFolder, "%s", folder);
    std::snprintf(useName, sizeof useName, "%s", name);
    Synth* synth = GetSynth(file);
    // The dialog is skipped only for a bank that already has a folder and a name given by the
    // user; "Mix" or "Blend" still asks.
    const bool quiet = askAlways == 0 && name[0] != 0 && folder[0] != 0 && !MadeByProgram(name);
    if (!quiet) {
        char extension[8] = "";
        if (synth != nullptr && synth->m_romExtension[0] != 0)
            std::snprintf(extension, sizeof extension, "%.4s", synth->m_romExtension);
        const char* shown = extension[0] != 0 ? extension : "*";
        char filter[600];
        std::snprintf(filter, sizeof filter,
                      "VT Bank (*.%s)|*.%s|mid File (*.mid)|*.mid|MIDIX Files (*.syx)|*.syx|Bank "
                      "Names as Text (*.txt)|*.txt|Cake Names 1.0/2.0 (*.ini)|*.ini|Cake Names 3.0 "
                      "- v9.0 (*.ins)|*.ins|ASCII Text (*.txt)|*.txt|Cubase Patch Name "
                      "(*.txt)|*.txt|All Files (*.*)|*.*|",
                      shown, shown);
        char start[256] = {};
        basics->MainGetDataPath(start, 120);
        if (synth != nullptr) {
            // The instrument's folder is added after whatever the data path call left in the
            // buffer, within the space that remains.
            const size_t used = std::strlen(start);
            std::snprintf(start + used, sizeof start - used, "/%.32s", synth->m_folder);
        }
        if (!BankChooseFile(false, extension[0] != 0 ? extension : nullptr, name, filter,
                            "Save Bank As...", start, 271, wnd, useFolder, useName))
            return 0;
        RemoveInvalidFilenameChars(useName);
        const int kind = ExportKindOf(useName);
        // An instrument's own ending may equal an export ending. If its banks end in "mid", a .mid
        // file is written in the own format. A kind other than 0 implies a dot, so the search
        // finds one.
        if (kind != 0 && !(synth != nullptr && strcasecmp(std::strrchr(useName, '.') + 1, extension) == 0)) {
            IOSetPointer();
            int written = 0;
            // The question comes only for a .syx file with patches selected. Any answer but YES
            // writes one file per selected patch.
            if (kind == 2 && bank != nullptr && bank->IsOneOrMoreSelected() &&
                bank->MessageBox("Press YES to save the bank as a MIDIX file.\nPress NO to save each "
                                 "selected patch in a separate MIDIX file.",
                                 "Bank Editor", MB_YESNO) != IDYES) {
                char base[256];
                std::snprintf(base, sizeof base, "%s", useName);
                if (char* dot = std::strchr(base, '.'))
                    *dot = 0;
                // Leaves room for the number: 248 characters with two digits, or 247 with three,
                // make 250 in both cases.
                base[synth != nullptr && synth->m_patchCount >= 100 ? 247 : 248] = 0;
                written = 1;
                // The selection record has bits for patches 0 to 1023 only, so the loop stops
                // there whatever the header says.
                for (unsigned i = 0; i < 1024 && synth != nullptr && i < synth->m_patchCount; ++i) {
                    if (!bankops::BitOf(bank->bankStat->bits, i))
                        continue;
                    char each[300];
                    std::snprintf(each, sizeof each, "%s%u", base, i);
                    char index[16];
                    std::snprintf(index, sizeof index, "%u", i);
                    // The writer is called before the old result is tested, so one failure does
                    // not stop the remaining patches, yet it still makes the whole result 0.
                    written = basics->DiskMidi(useFolder, each, file, 6, index, nullptr) != 0 && written;
                }
            } else {
                written = basics->DiskMidi(useFolder, useName, file, static_cast<short>(kind), name,
                                           nullptr);
            }
            ClearPointer();
            // The writers report their own failures.
            return written != 0 ? 1 : -1;
        }
    }
    IOSetPointer();
    if (synth != nullptr)
        synth->m_lastReceiveTime = basics->GetTime32();
    SetXtra(file, wnd, basics);
    // The window's place is kept with the bank only in environment 0 and when there is a window.
    // The position comes from the parent frame, the size from the bank window itself.
    if (basics->MainEnvironment(-1) == 0 && wnd != nullptr) {
        if (DFXtra* xtra = GetXtra(file)) {
            xtra->m_saveTime = basics->GetTime32();
            KLAttr frame(wnd->GetParent());
            xtra->m_winLeft = static_cast<short>(frame.m_x);
            xtra->m_winTop = static_cast<short>(frame.m_y);
            KLAttr own(wnd);
            xtra->m_winWidth = static_cast<short>(own.m_width);
            xtra->m_winHeight = static_cast<short>(own.m_height);
        }
    }
    const int written = basics->DiskWrite(1, useFolder, useName, file, 0);
    // The pointer is restored before the result is tested, so a failed write does not leave the
    // wait pointer showing.
    ClearPointer();
    if (written == 0)
        return -1;
    std::snprintf(folder, 256, "%s", useFolder);
    std::snprintf(name, 256, "%s", useName);
    return 1;
}

int TVTBankWindow::doFileSave(bool askAlways)
{
    // The document's own buffers are passed, so a name chosen in the dialog is already in place
    // when the title is set below.
    const int saved = BankSave(this, dataFile, doc->fileRecord.fileName, doc->fileRecord.folder,
                               askAlways ? 1 : 0, this, basics);
    // Only a written file clears the modified flag.
    if (saved == 1) {
        doc->ClearDirty();
        UpdateWindowText();
        SyncEditors();
    }
    return saved;
}

// The argument is ignored; Save As asks for a name in each case.
int TVTBankWindow::doFileSaveAs(bool) { return doFileSave(true); }
