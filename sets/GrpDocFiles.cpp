// VTGrpDoc: saving the set file.
#include <cstring>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FileDialog.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"

namespace {

constexpr UINT kSetSaved = 33034;  // to the frame after Save As
constexpr DWORD kSavePanelFlags = 271;
constexpr int kBeforeSave = 254;  // message 33021 to the editor windows
constexpr int kSaved = 246;       // message 33013
constexpr BYTE kSaveToLink = 76;

// Empty or exactly "New" counts as unnamed. The comparison minds case, so a set called "new" has a
// name here.
bool IsUnnamed(const char* name) { return name[0] == 0 || std::strcmp(name, "New") == 0; }

}  // namespace

// The whole source is copied before it is cut, so destination must have room for all of it.
// "Bank/Sub" gives "Bank", a leading separator gives "", and text without a separator stays as it
// is.
char* GetFirstFolder(const char* source, char* destination)
{
    std::strcpy(destination, source);
    destination[std::strcspn(destination, "/:\\")] = 0;
    return destination;
}

int VTGrpDoc::Save()
{
    FileSaveWithResult();
    return 0;
}

int VTGrpDoc::SaveAs() { return FileSaveAsWithResult() ? 1 : 0; }

bool VTGrpDoc::FileSave() { return FileSaveWithResult(); }

bool VTGrpDoc::FileSaveWithResult()
{
    return IsUnnamed(fileRecord.name) ? FileSaveAsWithResult() : FileSaveIt();
}

bool VTGrpDoc::FileSaveAsWithResult()
{
    if (basics == nullptr)
        return false;
    char start[256] = {};
    basics->MainGetDataPath(start, sizeof start);
    if (const Synth* synth = GetSynth(GetDataFile()); synth != nullptr && synth->m_folder[0] != 0) {
        // The synth's folder may fill its array with no terminator; the extra zeroed byte makes
        // the copy a proper string.
        char folderText[sizeof synth->m_folder + 1] = {};
        std::memcpy(folderText, synth->m_folder, sizeof synth->m_folder);
        char first[sizeof folderText] = {};
        FileAppendPath(start, GetFirstFolder(folderText, first));
    }
    CFileDialog panel(false, "KLS", fileRecord.name, kSavePanelFlags,
                      "VT Set (*.kls)|*.kls|All Files (*.*)|*.*|", basics->GetMDIFrame());
    panel.m_ofn.lpstrInitialDir = start;
    panel.m_ofn.lpstrTitle = "Save Set As...";
    const intptr_t answer = panel.DoModal();
    if (GetWndExists())
        GetWnd()->FocusComponents();
    if (answer != 1)
        return false;
    char folder[256] = {};
    char name[256] = {};
    GenSplitFileName(panel.m_ofn.lpstrFile, folder, name);
    RemoveInvalidFilenameChars(name);
    // The record takes the new place before the write, because FileSaveIt reads folder and name
    // from it.
    std::memcpy(fileRecord.folder, folder, sizeof folder);
    std::memcpy(fileRecord.name, name, sizeof name);
    const bool written = FileSaveIt();
    if (GetWndExists())
        GetWnd()->GrpSetTitle();
    if (CWnd* frame = basics->GetMDIFrame())
        frame->SendMessage(kSetSaved, 0, 0);
    return written;
}

bool VTGrpDoc::FileSaveIt()
{
    if (basics == nullptr)
        return false;
    // The linked host gets the set first, through a chain of its own; the disk write follows
    // whatever the host answered.
    FileSaveToSeq();
    IOSetPointer();
    VTDataList* chain = GrpBuildDataList();
    SetXtra(chain);
    // The bank windows put their edits into the data before it is written.
    DistributeMessage(kBeforeSave, true);
    const bool written =
        basics->DiskDataBaseWrite(1, fileRecord.folder, fileRecord.name, chain, true) != 0;
    // A failed write leaves modified alone, so the set still counts as changed.
    if (written) {
        fileRecord.modified = 0;
        DistributeMessage(kSaved, false);
    }
    basics->AddToMRU(fileRecord.folder, fileRecord.name);
    ClearPointer();
    if (GetWndExists())
        GetWnd()->FocusComponents();
    return written;
}

// The return value is 0 on every path; acceptance by the frame shows in the cleared modified flag
// instead. Without a window, a link sequence or a main frame nothing is sent.
int VTGrpDoc::FileSaveToSeq()
{
    if (!GetWndExists() || hostLink.m_sequence == 0 || GetWnd()->mainFrame == nullptr)
        return 0;
    // A copy carries along the sequence and value stored by sub-code 75, while hostLink itself
    // keeps its own code and arguments.
    Message record = hostLink;
    record.m_code = kSaveToLink;
    record.m_args[0] = GrpBuildDataList();
    if (GetWnd()->mainFrame->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)) != 0) {
        fileRecord.modified = 0;
        DistributeMessage(kSaved, false);
    }
    return 0;
}
