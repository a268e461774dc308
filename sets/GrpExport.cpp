// VTGrpDoc: the set's patch-name exports, by instrument and through a save panel. The file
// contents are the core exporters'.
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "sets/TVTGrp.h"
#include "studio/StudioSupport.h"
#include "sets/VTGrpDoc.h"

namespace {

struct ExportKind {
    const char* filter;
    const char* extension;
    short type;  // DiskMidi's export type; 0 for the exports by instrument
};

// Export's kind is an index into this table, so the order matters: kCubaseScript, kNameDocument
// and kLogicTemplate must stay equal to the positions 6, 7 and 9 of their rows.
constexpr ExportKind kKinds[] = {
    {"Standard MIDI File", "mid", 1}, {"MIDIX File", "syx", 2},       {"Bank Names", "txt", 3},
    {"Text", "txt", 7},               {"Cakewalk 3.0 INI", "ini", 4}, {"SONAR/Cakewalk", "ins", 5},
    {"Cubase Script", "txt", 0},      {"midnam XML", "midnam", 0},    {"Reaper Bank", "ReaBank", 11},
    {"Logic Template", "Logic", 12},  {"ACID XML", "xml", 13},        {"Jammer", "dev", 14},
};
constexpr int kCubaseScript = 6;
constexpr int kNameDocument = 7;
constexpr int kLogicTemplate = 9;
constexpr int kFreeNameTries = 10000;
// WriteCubaseScript passes these two types to DiskMidi itself, which is why the table rows for the
// Cubase script and the midnam file hold 0.
constexpr short kDiskMidiNameDocument = 9;
constexpr short kDiskMidiCubase = 8;
constexpr short kNamedTypes[] = {12, 11, 14};  // message 33193's kinds 2, 3 and 4

// "\" and "/" of an instrument name made "-" so that it is one file name.
std::string FileBase(const char* name)
{
    std::string base = name;
    for (char& c : base)
        if (c == '\\' || c == '/')
            c = '-';
    return base;
}

// The first name folder/base.txt, base1.txt, base2.txt ... that does not exist; empty after
// kFreeNameTries taken names.
std::string FreeName(const char* folder, const std::string& base)
{
    // Attempt 0 tries the name without a number, so with 10000 tries the last candidate is
    // base9999.txt.
    for (int attempt = 0; attempt < kFreeNameTries; ++attempt) {
        char path[1024];
        if (attempt == 0)
            std::snprintf(path, sizeof path, "%s/%s.txt", folder, base.c_str());
        else
            std::snprintf(path, sizeof path, "%s/%s%d.txt", folder, base.c_str(), attempt);
        // Win2PosixPath rewrites its argument in place, so the existence test works on a copy and
        // the caller gets the path in its unconverted form.
        char posix[sizeof path];
        std::memcpy(posix, path, sizeof path);
        Win2PosixPath(posix, false);
        std::error_code error;
        // A failed check does not count as a free name. If the folder cannot be examined, the
        // tries run out and the result is empty.
        if (!std::filesystem::exists(posix, error) && !error)
            return path;
    }
    return {};
}

// The record's text fields may fill their whole width with no terminating zero. The length is
// therefore capped at the width, and a shorter text ends at its zero.
std::string FixedText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

// Groups the set's components by instrument and writes one script or name document per instrument.
// With userFiles the output goes to the files listed by basics, otherwise to the given folder. The
// list argument is ignored: the chains are built here from dataLists, which overwrites the m_pNext
// links of the set's own entries.
void VTGrpDoc::WriteCubaseScript(char* folder, char* file, char* name, VTDataList*, bool userFiles,
                                 bool nameDocument)
{
    if (basics == nullptr)
        return;
    std::vector<std::string> done;
    std::vector<VTDataList*> instruments;
    for (size_t i = 0; i < dataLists.size(); ++i) {
        const char* instrument = GetUnitMake(dataLists[i]->m_pDataFile);
        bool seen = false;
        for (const std::string& d : done)
            seen = seen || macstricmp(d.c_str(), instrument) == 0;
        // An instrument is handled at its first component. Later ones of the same name are already
        // linked into that chain.
        if (seen)
            continue;
        // The instrument's own chain: this component and the later ones of the same name.
        VTDataList* last = dataLists[i];
        // Components A1, B1, A2, B2 become two chains, A1 to A2 and B1 to B2, both in set order.
        for (size_t j = i + 1; j < dataLists.size(); ++j)
            if (macstricmp(GetUnitMake(dataLists[j]->m_pDataFile), instrument) == 0) {
                last->m_pNext = dataLists[j];
                last = dataLists[j];
            }
        // Ends the chain explicitly, since the entry may still hold a link from an earlier chain.
        last->m_pNext = nullptr;
        instruments.push_back(dataLists[i]);
        done.emplace_back(instrument);
    }
    if (instruments.empty())
        return;
    const short type = nameDocument ? kDiskMidiNameDocument : kDiskMidiCubase;
    // The chosen file name is used just for a single instrument. With several, each gets a free
    // name of its own in the folder, built from the instrument name.
    if (instruments.size() == 1 && !userFiles) {
        basics->DiskMidi(folder, file, nullptr, type, name, instruments.front());
        return;
    }
    for (VTDataList* first : instruments) {
        const std::string base = FileBase(GetUnitMake(first->m_pDataFile));
        const std::string path = FreeName(folder, base);
        // An instrument without a free name is left out, and the remaining ones are still written.
        if (path.empty())
            continue;
        if (!userFiles) {
            char freeFolder[256] = {};
            char freeFile[256] = {};
            // DiskMidi takes folder and file separately, so the free path is split again.
            GenSplitFileName(path.c_str(), freeFolder, freeFile);
            basics->DiskMidi(freeFolder, freeFile, nullptr, type, name, first);
            continue;
        }
        char title[300];
        std::snprintf(title, sizeof title, nameDocument ? "%s.midnam" : "%s (KL).txt", base.c_str());
        const int count = nameDocument ? basics->MainXMLFilesCount(-1) : basics->MainCubaseFilesCount(-1);
        char empty[1] = {};
        for (int k = 0; k < count; ++k) {
            char* target = nameDocument ? basics->MainXMLFiles(k) : basics->MainCubaseFiles(k);
            // Entries in the list of user files may be null or blank and are passed over.
            if (target == nullptr || target[0] == 0)
                continue;
            if (nameDocument)
                basics->DiskMidiXMLInstrument(target, title, nullptr, empty, first);
            else
                basics->DiskMidiCubaseInstrument(target, title, nullptr, empty, first);
        }
    }
}

void VTGrpDoc::Export(int kind)
{
    if (basics == nullptr || kind < 0 || kind >= static_cast<int>(std::size(kKinds)))
        return;
    const ExportKind& k = kKinds[kind];
    char filter[256];
    // The panel's filter is pairs of label and pattern separated by bars. Kind 1 gives "MIDIX File
    // (*.syx)|*.syx|All Files (*.*)|*.*|".
    std::snprintf(filter, sizeof filter, "%s (*.%s)|*.%s|All Files (*.*)|*.*|", k.filter, k.extension,
                  k.extension);

    char defaultName[256] = {};
    std::snprintf(defaultName, sizeof defaultName, "%s", fileRecord.name);
    DataFile* first = GetDataFile();
    // A set that is unnamed or still called "New" takes the instrument name of the first data
    // file, provided that file has the extra record.
    if ((defaultName[0] == 0 || macstricmp(defaultName, "New") == 0) && !dataLists.empty())
        if (const DFXtra* xtra = GetXtra(first)) {
            std::snprintf(defaultName, sizeof defaultName, "%s",
                          FixedText(xtra->m_instrumentName, sizeof xtra->m_instrumentName).c_str());
            basics->FixInvalidFilenameCharacters(defaultName);
        }
    // Cuts at the last dot, so "Live.2.set" becomes "Live.2". An instrument name taken above is
    // cut the same way.
    if (char* dot = std::strrchr(defaultName, '.'))
        *dot = 0;

    char start[256] = {};
    basics->MainGetDataPath(start, sizeof start);
    const Synth* synth = GetSynth(first);
    if (synth != nullptr && synth->m_folder[0] != 0) {
        std::string folderText = FixedText(synth->m_folder, sizeof synth->m_folder);
        // The folder text is the data's: it may only name folders below the data folder.
        if (studio::StaysBelow(folderText.c_str())) {
            // The folder is created before the panel opens, so the panel can start in it.
            basics->CreateDirectoryTree(start, folderText.data());
            FileAppendPath(start, folderText.c_str());
        }
    }
    CWnd* frame = basics->GetMDIFrame();
    if (kind == kCubaseScript) {
        char preferences[256] = {};
        basics->MainGetPreferencesPath(preferences, sizeof preferences);
        std::snprintf(start, sizeof start, "%s/%s/Scripts/Patchnames/Inactive", preferences,
                      basics->CubaseVersion());
    } else if (kind == kNameDocument) {
        // Starts again from the plain data path, dropping the synth folder appended above. The
        // default name is replaced too, after the cut at the dot, so dots in a model name survive.
        basics->MainGetDataPath(start, 255);
        if (synth != nullptr) {
            // The make and model name of the first component.
            std::string makeAndModel = FixedText(synth->m_make, sizeof synth->m_make);
            const std::string model = FixedText(synth->m_model, sizeof synth->m_model);
            // The space is added only between two nonempty parts, so a missing make or model
            // leaves no stray blank.
            if (!makeAndModel.empty() && !model.empty())
                makeAndModel += ' ';
            std::snprintf(defaultName, sizeof defaultName, "%s", (makeAndModel + model).c_str());
            basics->FixInvalidFilenameCharacters(defaultName);
        }
        // No folder is where every sequencer looks: each names its own.
        if (frame != nullptr)
            MessageBox(frame,
                       "Important! A sequencer finds a MIDI name document only in the folder it "
                       "reads them from.\n\nOn Linux each sequencer has a folder of its own for "
                       "them, named in its preferences or its manual: save the file there, or copy "
                       "it there afterwards.",
                       ".midnam export", MB_OK);
    } else if (kind == kLogicTemplate) {
        char support[256] = {};
        basics->MainGetApplicationSupportPath(support, sizeof support);
        std::snprintf(start, sizeof start, "%s/Logic/Project Templates", support);
    }

    CFileDialog panel(false, k.extension, defaultName, kind == 5 ? 13 : 271, filter, frame);
    // The panel holds a pointer to start, not a copy made here, so the buffer must stay alive and
    // unchanged until DoModal returns.
    panel.m_ofn.lpstrInitialDir = start;
    panel.m_ofn.lpstrTitle = "Save Data As...";
    // A result other than 1 ends the export with nothing written, and the focus goes back to the
    // component list if the window exists.
    if (panel.DoModal() != 1) {
        if (GetWndExists())
            GetWnd()->FocusComponents();
        return;
    }
    VTDataList* chain = GrpBuildDataList();
    char folder[256] = {};
    char file[256] = {};
    GenSplitFileName(panel.m_ofn.lpstrFile, folder, file);
    RemoveInvalidFilenameChars(file);
    // The set's name without its ending is handed to the exporters apart from the file name, so
    // renaming the file in the panel does not change it.
    char name[256] = {};
    std::snprintf(name, sizeof name, "%s", fileRecord.name);
    if (char* dot = std::strrchr(name, '.'))
        *dot = 0;
    if (kind == kCubaseScript) {
        char section[] = "Patchscript";
        // Records the chosen folder in the ini file before the script is written, whatever the
        // outcome of the writing.
        WritePrivateProfileString(section, "Path", folder, basics->GetVTIni(section));
        WriteCubaseScript(folder, file, name, nullptr, false, false);
    } else if (kind == kNameDocument) {
        WriteCubaseScript(folder, file, name, nullptr, false, true);
    } else {
        basics->DiskMidi(folder, file, nullptr, k.type, name, chain);
    }
}

// The export without a panel: texts holds folder, file and name in that order, and all three must
// be present. Kinds 0 and 1 go by instrument, 2 to 4 pick from kNamedTypes, so kind 3 gives entry
// 1, type 11. Other kinds do nothing.
void VTGrpDoc::ExportNamed(int kind, char* const* texts)
{
    if (basics == nullptr || texts == nullptr || texts[0] == nullptr || texts[1] == nullptr ||
        texts[2] == nullptr)
        return;
    if (kind == 0 || kind == 1)
        WriteCubaseScript(texts[0], texts[1], texts[2], nullptr, false, kind == 1);
    else if (kind >= 2 && kind <= 4)
        basics->DiskMidi(texts[0], texts[1], nullptr, kNamedTypes[kind - 2], texts[2], GrpBuildDataList());
}
