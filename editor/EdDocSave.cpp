// The editor document's saving (back to a sequence, to its file, under a chosen name) and the
// small operations around its template: tags from control texts, the instrument's INI paths,
// the plug-in load, layers shown and hidden, and the host numbers of "VST Map".
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bank/BankModule.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Wnd.h"

namespace {

// The two command numbers go to the editor's parent window as WM_COMMAND, while the two record
// kinds travel inside a Message to the owner window.
constexpr UINT kCmdFileSave = 57603;
constexpr UINT kCmdFileSaveAs = 57604;
constexpr BYTE kRecHandBack = 35;
constexpr BYTE kRecFileSaved = 48;
constexpr UINT kMsgHostValue = 32885;
// Eight tags of 16 bytes each lie end to end in the data file's find block, so slot 2 covers bytes
// 32 to 47.
constexpr int kTagSlots = 8;
constexpr int kTagWidth = 16;

// The text up to the first of the separators.
void CutAtSeparator(char* text)
{
    if (char* cut = std::strpbrk(text, "/:\\"))
        *cut = 0;
}

// The instrument's folder name, cut at its first separator.
void InstrumentFolder(const Synth* synth, char* out, size_t size)
{
    out[0] = 0;
    if (synth == nullptr)
        return;
    // The precision limits the copy to 32 characters, which fits the 40-byte buffers that callers
    // in this file pass.
    std::snprintf(out, size, "%.32s", synth->m_folder);
    CutAtSeparator(out);
}

}  // namespace

// ---- Saving -------------------------------------------------------------------------------------

bool VTEditDoc::doFileSave(bool force)
{
    TVTEdit* window = m_pWindow;
    // Without force, an editor inside a parent window leaves the save to that parent and answers
    // true at once. That answer means only that the request was passed on, not that anything was
    // written. With force the save runs here.
    if (!force && window != nullptr && window->GetSafeHwnd() && !window->IsSeparateEditor() &&
        m_pluginEnvironment == 0) {
        if (CWnd* parent = window->GetParent())
            parent->SendMessage(WM_COMMAND, kCmdFileSave, 0);
        return true;
    }
    // The targets are tried in order: the sequence the data came from, then the known file, then
    // the dialog. A document named "New", or one without a folder, has no file yet and so reaches
    // the dialog.
    if (FileSaveToSeq())
        return true;
    if (m_extras.m_name.c_str()[0] != 0 && std::strcmp(m_extras.m_name.c_str(), "New") != 0 &&
        m_extras.m_folder.c_str()[0] != 0)
        return FileSaveIt(m_extras.m_folder, m_extras.m_name);
    return doFileSaveAs(force) != 0;
}

int VTEditDoc::FileSaveToSeq()
{
    TVTEdit* window = m_pWindow;
    // Without a sequence and an owner window there is nothing to hand back to, and the 0 sends
    // doFileSave on to the file.
    if (window == nullptr || window->m_pSequence == nullptr || window->m_pOwnerWnd == nullptr)
        return 0;
    // Placement and save time are stored before the duplicate is made, so that the copy carries
    // them too.
    SetXtra();
    // The owner gets a duplicate, so the document can go on editing its own data.
    DataFile* copy = m_pBasics && m_pDataFile ? m_pBasics->AllocDataDup(m_pDataFile) : nullptr;
    if (copy == nullptr)
        return 0;
    Message record = window->NewRecord(kRecHandBack);
    record.m_args[0] = copy;
    record.m_args[1] = window->m_pSourceFile;
    record.m_args[2] = window->m_pEvent;
    // SendMessage returns only when the owner has dealt with the record, so a record on the stack
    // is enough here. An answer of 0 means the owner did not take the data, and the document stays
    // dirty.
    if (window->m_pOwnerWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)) == 0)
        return 0;
    ClearDirty();
    if (m_pCallback)
        m_pCallback->SetDirty(false);
    return 1;
}

int VTEditDoc::doFileSaveAs(bool force)
{
    TVTEdit* window = m_pWindow;
    // The result is 0 for no window, a cancelled dialog or a failed write. It is 1 after a written
    // file, and also when the request was passed to the parent window.
    if (window == nullptr)
        return 0;
    if (!force && window->GetSafeHwnd() && !window->IsSeparateEditor() && m_pluginEnvironment == 0) {
        if (CWnd* parent = window->GetParent())
            parent->SendMessage(WM_COMMAND, kCmdFileSaveAs, 0);
        return 1;
    }
    char folder[600] = {};
    if (m_pBasics)
        m_pBasics->MainGetDataPath(folder, 256);
    char instrumentFolder[40];
    InstrumentFolder(m_pInfo, instrumentFolder, sizeof instrumentFolder);
    // Only a plain folder name may extend the data path; otherwise the dialog opens at the data
    // path itself. The directory is created first so that the dialog has somewhere to open.
    if (IsPlainName(instrumentFolder)) {
        if (m_pBasics)
            m_pBasics->CreateDirectoryTree(folder, instrumentFolder);
        FileAppendPath(folder, instrumentFolder);
    }
    char extension[8] = {};
    if (m_pInfo)
        std::snprintf(extension, sizeof extension, "%.4s", m_pInfo->m_romExtension);
    // With the extension "abc" the filter reads "VT Data (*.abc)|*.abc|All Files (*.*)|*.*|".
    // Without an extension both entries match every file.
    const char* shown = extension[0] != 0 ? extension : "*";
    char filter[200];
    std::snprintf(filter, sizeof filter, "VT Data (*.%s)|*.%s|All Files (*.*)|*.*|", shown, shown);
    char name[600] = {};
    if (m_pBasics && m_pInfo && m_pDataFile && m_pDataFile->m_pBody) {
        m_pBasics->BuildName(m_pInfo, m_pDataFile->m_pName, m_pDataFile->m_pBody, m_extras.m_name);
        std::snprintf(name, 256, "%s", m_extras.m_name.c_str());
        // The suggested name is cleaned in the local copy, since a patch name may hold characters
        // that a file name can't.
        m_pBasics->FixInvalidFilenameCharacters(name);
    }
    CString chosen;
    // A saveDialog that is set takes the place of the built-in chooser. Both routes leave a full
    // path in chosen, and an empty one means that the user cancelled.
    if (saveDialog) {
        chosen = saveDialog(folder, name, filter, extension[0] != 0 ? extension : nullptr, "Save Data As...");
    } else {
        char chosenFolder[256] = {};
        char chosenName[256] = {};
        if (BankChooseFile(false, extension[0] != 0 ? extension : nullptr, name, filter, "Save Data As...", folder,
                           271, window->m_pOwnerWnd, chosenFolder, chosenName)) {
            char joined[520];
            // Folder and name are joined here only to be split again below, so that both routes
            // share the same steps from there on.
            std::snprintf(joined, sizeof joined, "%s", chosenFolder);
            FileAppendPath(joined, chosenName);
            chosen = joined;
        }
    }
    if (chosen.IsEmpty())
        return 0;
    char chosenFolder[256] = {};
    char chosenName[256] = {};
    GenSplitFileName(chosen, chosenFolder, chosenName);
    // The user may have typed the name freely, so it is cleaned again after the choice.
    RemoveInvalidFilenameChars(chosenName);
    const bool written = FileSaveIt(chosenFolder, chosenName);
    if (window->GetSafeHwnd())
        window->UpdateWindowText();
    // A failed write is no save: the close check must not take it for one.
    return written ? 1 : 0;
}

bool VTEditDoc::FileSaveIt(const char* folder, const char* name)
{
    // An incomplete target leads to the dialog. Force is set so that the request is not passed to
    // the parent window again.
    if (folder == nullptr || name == nullptr || folder[0] == 0 || name[0] == 0)
        return doFileSaveAs(true) != 0;
    // Both returns below call ClearPointer first; a new way out of this method must do so too.
    IOSetPointer();
    char savedFolder[256];
    char savedName[256];
    // doFileSave passes the buffers of m_extras themselves. Printing them straight into m_extras
    // would make source and destination overlap, which snprintf does not allow, so the texts go
    // through local copies.
    std::snprintf(savedFolder, sizeof savedFolder, "%s", folder);
    std::snprintf(savedName, sizeof savedName, "%s", name);
    std::snprintf(m_extras.m_folder, EdPathText::kSize, "%s", savedFolder);
    std::snprintf(m_extras.m_name, EdPathText::kSize, "%s", savedName);
    if (m_pInfo && m_pBasics)
        m_pInfo->m_lastReceiveTime = m_pBasics->GetTime32();
    // This must come before the write, so that the file holds the current window placement.
    SetXtra();
    // The chain stops at a null pointer, so written can be true only with both m_pBasics and
    // m_pDataFile set. The code after the check below relies on that.
    const bool written = m_pBasics && m_pDataFile &&
                         m_pBasics->DiskWrite(1, m_extras.m_folder, m_extras.m_name, m_pDataFile, 0) != 0;
    if (!written) {
        // The patch stays dirty and nobody hears of a save.
        ClearPointer();
        return false;
    }
    m_pBasics->AddToMRU(m_extras.m_folder, m_extras.m_name);
    ClearDirty();
    if (m_pCallback)
        m_pCallback->SetDirty(false);
    if (m_pWindow != nullptr && m_pWindow->m_pOwnerWnd != nullptr) {
        // Unlike FileSaveToSeq, this record points at the document's own data and name buffers,
        // not at a copy. It reports a save that has already succeeded, so the owner's answer is
        // not looked at.
        Message record = m_pWindow->NewRecord(kRecFileSaved);
        record.m_args[0] = m_pDataFile;
        record.m_args[1] = m_extras.m_folder.Buffer();
        record.m_args[2] = m_extras.m_name.Buffer();
        m_pWindow->m_pOwnerWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    }
    ClearPointer();
    return true;
}

// ---- Loading operations -------------------------------------------------------------------------

void VTEditDoc::CtlToTag(int controlId, int slot)
{
    VTControl* control = m_pCallback ? m_pCallback->GetControl(controlId) : nullptr;
    // The whole slot must lie inside the find block: slot 2 needs a length of at least 48 bytes.
    // Anything less leaves the tags untouched.
    if (control == nullptr || slot < 0 || slot >= kTagSlots || m_pDataFile == nullptr ||
        m_pDataFile->m_pFind == nullptr || m_pDataFile->m_findLen < static_cast<DWORD>((slot + 1) * kTagWidth))
        return;
    char text[257] = {};
    control->GetString(text, 256);
    // At most 15 characters are taken from the control. "Bass" writes its four letters and a
    // closing zero, and the rest of the slot keeps its old bytes.
    const size_t length = strnlen(text, kTagWidth - 1);
    char* entry = m_pDataFile->m_pFind + slot * kTagWidth;
    std::memcpy(entry, text, length);
    if (length < kTagWidth - 1)
        entry[length] = 0;
}

bool VTEditDoc::inGroupOrDB()
{
    // A negative m_groupOrDB means that the parent has not been asked yet. After the first call
    // the answer is kept as 0 or 1, and the parent's type is not looked up again.
    if (m_groupOrDB >= 0)
        return m_groupOrDB == 1;
    VTDoc* parent = GetParentDoc();
    const int type = parent != nullptr ? parent->GetDocType() : 0;
    m_groupOrDB = type == kDocTypeSet || type == kDocTypeCollection ? 1 : 0;
    return m_groupOrDB == 1;
}

bool VTEditDoc::GetInstrumentDataIniFile(char* out, size_t size)
{
    // The path is built once and later calls copy the kept text. A refused name leaves it empty,
    // so the next call tries again.
    if (m_instrumentDataIni.c_str()[0] == 0) {
        char dataPath[256] = {};
        if (m_pBasics)
            m_pBasics->MainGetDataPath(dataPath, 255);
        char folder[40];
        InstrumentFolder(m_pInfo, folder, sizeof folder);
        // The buffer is one byte longer than the field and starts zeroed, so a name that fills the
        // whole field still ends in a zero.
        char instrument[sizeof DFXtra::m_instrumentName + 1] = {};
        if (const DFXtra* xtra = GetXtraHead(m_pDataFile))
            std::memcpy(instrument, xtra->m_instrumentName, sizeof xtra->m_instrumentName);
        // Set files carry both names: only plain names may join a path.
        if (!IsPlainName(folder) || !IsPlainName(instrument)) {
            if (size > 0)
                out[0] = 0;
            return false;
        }
        const size_t length = std::strlen(dataPath);
        // A separator is added only where the data path lacks one: "/data", "Keys" and "Lead" give
        // "/data/Keys/Lead.ini", and so does "/data/".
        const bool joined = length == 0 || dataPath[length - 1] == ':' || dataPath[length - 1] == '/';
        std::snprintf(m_instrumentDataIni, EdPathText::kSize, "%s%s%s/%s.ini", dataPath,
                      joined ? "" : "/", folder, instrument);
    }
    std::snprintf(out, size, "%s", m_instrumentDataIni.c_str());
    return true;
}

void VTEditDoc::GetTemplateDir(char* out, size_t size)
{
    char definition[256] = {};
    GetDefn(m_pInfo, definition, sizeof definition);
    // The definition name is cut at its last separator, so "Keys/Sub/Main.def" gives "Keys/Sub".
    char* last = nullptr;
    for (char* p = definition; *p != 0; ++p)
        if (*p == '/' || *p == ':' || *p == '\\')
            last = p;
    if (last != nullptr)
        *last = 0;
    std::snprintf(out, size, "%s", definition);
}

const char* VTEditDoc::GetUnitMake() { return ::GetUnitMake(m_pDataFile); }

bool VTEditDoc::BuildInstrumentIniFile(char* out, size_t size)
{
    char ini[520] = {};
    const char* unit = GetUnitMake();
    // The unit text comes from the data file, so it must be a plain name before it may become part
    // of a path.
    if (!BuildIniFile(ini, false) || !IsPlainName(unit)) {
        if (size > 0)
            out[0] = 0;
        return false;
    }
    char* last = nullptr;
    for (char* p = ini; *p != 0; ++p)
        if (*p == '/' || *p == '\\')
            last = p;
    // The separator itself is kept, and the unit name replaces the last element:
    // "/instr/Keys/Main.ini" with the unit "Lead" becomes "/instr/Keys/Lead.ini".
    if (last != nullptr)
        last[1] = 0;
    else
        ini[0] = 0;
    std::snprintf(out, size, "%s%s.ini", ini, unit);
    return true;
}

void VTEditDoc::SetWnd(CWnd* window)
{
    VTDoc::SetWnd(window);
    auto* edit = dynamic_cast<TVTEdit*>(window);
    if (window != nullptr && edit == nullptr)
        return;  // a plain window only hears the document's messages
    // A null window passes the check above on purpose of this step: it clears the link in the
    // document, its controls and the callback.
    m_pWindow = edit;
    m_controls.SetOwner(edit);
    if (m_pCallback)
        m_pCallback->SetWindow(edit, window);
}

int VTEditDoc::LoadTemplateForPlugin()
{
    // LoadTemplate answers false when a template is already there, so this check turns that case
    // into success.
    if (m_templateLoaded)
        return 1;
    return LoadTemplateCounted() ? 1 : 0;
}

// ---- Layers -------------------------------------------------------------------------------------

void VTEditDoc::ShowHideLayer(int layer, bool show)
{
    if (layer < 0 || layer >= kLayerStates)
        return;
    // The base class must be named here, because the document has an m_layers of its own that
    // holds flags instead of control lists.
    const auto& lists = VTTemplate::m_layers;
    // Low layers have a ready list of their controls; for the others the whole control array is
    // searched by layer number.
    if (layer < eddoc::kListedLayers && static_cast<size_t>(layer) < lists.size()) {
        for (VTControl* control : lists[static_cast<size_t>(layer)])
            if (control != nullptr)
                control->ShowWindow(show ? 1 : 0);
    } else {
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            if (control != nullptr && control->m_layer == layer)
                control->ShowWindow(show ? 1 : 0);
        }
    }
    if (m_pCallback)
        m_pCallback->setLayerVisible(layer, show);
    if (m_pWindow != nullptr)
        m_pWindow->PaintTheEntireBmp();
}

void VTEditDoc::ShowMasterLayerBackgroundFirst(int master)
{
    if (master < 0 || master >= kMasterLayers)
        return;
    // A master layer covers 32 layers, so master 2 means layers 64 to 95. The first pass shows the
    // background controls of all of them and the second the rest, so no background of a later
    // layer is shown after a foreground control.
    for (int pass = 0; pass < 2; ++pass) {
        for (int layer = master * 32; layer < master * 32 + 32 && layer < kLayerStates; ++layer) {
            // Layers switched off are passed over; nothing is hidden here.
            if (!GetLayerState(layer))
                continue;
            // The members are collected first so that they can be shown from the last in the array
            // to the first.
            std::vector<VTControl*> members;
            for (int i = 0; i < m_controls.GetSize(); ++i) {
                VTControl* control = m_controls.GetAt(i);
                if (control != nullptr && control->m_layer == layer)
                    members.push_back(control);
            }
            for (auto it = members.rbegin(); it != members.rend(); ++it)
                if ((*it)->isbackground() == (pass == 0))
                    (*it)->ShowWindow(1);
        }
    }
    if (m_pWindow != nullptr)
        m_pWindow->PaintTheEntireBmp();
}

// ---- Host numbers -------------------------------------------------------------------------------

namespace {

void CommonGetMaxVstID(VTCommon* block, void* argument)
{
    // The argument points to the running maximum, which the caller must set before the walk.
    auto* maximum = static_cast<int*>(argument);
    if (block != nullptr && block->m_vstId > *maximum)
        *maximum = block->m_vstId;
}

// pair: the number to move away from, then the next free number (raised per move).
void CommonReassignVstID(VTCommon* block, void* argument)
{
    auto* pair = static_cast<int*>(argument);
    if (block != nullptr && block->m_vstId == pair[0])
        block->m_vstId = static_cast<WORD>(pair[1]++);
}

}  // namespace

void VTEditDoc::FerruleVstFixup()
{
    char ini[520];
    if (!BuildIniFile(ini, false))
        return;
    // "Max" is the highest host number in the map, and each key from 0 up to it names the control
    // ID that should own that number. An entry of 0 leaves its number alone.
    const int maximum = InstrumentIniInt("VST Map", "Max", 0, ini);
    if (maximum <= 0)
        return;
    int top = 0;
    m_controls.ForEachCommon(&CommonGetMaxVstID, &top);
    for (int i = 0; i <= maximum && i < 0xFFFF; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        const int id = InstrumentIniInt("VST Map", key, 0, ini);
        VTControl* control = id != 0 ? m_controls.GetControlByID(id) : nullptr;
        // Only a control with a single common block can be given a number this way, as the map
        // names a control and not one of its blocks.
        if (control == nullptr || control->GetNumCommon() > 1)
            continue;
        VTCommon* main = control->GetCommon(-1);
        if (main == nullptr || main->m_vstId == i)
            continue;
        // Any block already holding number i is moved past the highest number before the control
        // takes i; the other way round, the control would be moved away as well. With i 5 and top
        // 40, the old holder of 5 gets 41, top becomes 41 and the control gets 5. If nobody held
        // i, top stays the same.
        int pair[2] = {i, top + 1};
        m_controls.ForEachCommon(&CommonReassignVstID, pair);
        top = pair[1] - 1;
        main->m_vstId = static_cast<WORD>(i);
    }
}

void VTEditDoc::UpdatePluginHostParameterListValues()
{
    if (!inGroup() || !m_pBasics || m_pBasics->MainEnvironment(-1) != 2 || m_pWindow == nullptr ||
        m_pWindow->m_pOwnerWnd == nullptr)
        return;
    // The message carries the position in m_hostParameters, while the low 16 bits of the id find
    // the binding. A parameter without a binding is sent as 0. PostMessage does not wait, so the
    // value must travel in the message itself: 0.5 goes as 0x3F000000.
    for (size_t i = 0; i < m_hostParameters.size(); ++i) {
        float value = 0;
        if (VTCommon* binding = GetCommonByVstID(static_cast<int>(m_hostParameters[i].id & 0xFFFF)))
            binding->VstGetValue(&value);
        // The host's own 0 to 1 value travels as its bits.
        m_pWindow->m_pOwnerWnd->PostMessage(kMsgHostValue, static_cast<WPARAM>(i),
                                            static_cast<LPARAM>(std::bit_cast<uint32_t>(value)));
    }
}
