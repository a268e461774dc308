// VTGrpDoc: sending the whole set or one component to the instruments.
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "midi/OtAMidi.h"
#include "sets/GrpDocShared.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"

namespace {

// Transmits components and marks those that went out as synchronised. GrpSend walks the chain from
// GrpBuildDataList between a start and an end message; MidiSendDataFile sends one component,
// through its open editor or else directly. groupSendActive tells the single send that it is part
// of a group, in which case it leaves the port session and the status display alone. Both end with
// DiskMidiAuto.
constexpr int kTransmit = 0;
constexpr UINT kGroupSendStart = 33163;
constexpr UINT kGroupSendEnd = 33164;
constexpr UINT kFrameSent = 33065;    // to the frame: a component was sent
constexpr UINT kLinkSent = 33041;     // to the linking window: a component was sent
constexpr UINT kEditorInGroup = 33184;
using grpdoc::kCommand;
constexpr WPARAM kSendCommand = 400;

// A component held by the instrument itself, or one holding no data, is not sent with the set.
bool SentWithSet(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr || synth->m_romData != 0)
        return false;
    const DFXtra* xtra = GetXtra(file);
    // A component without a DFXtra has no flags against it and is sent.
    return xtra == nullptr || (xtra->m_setFlag == 0 && xtra->m_notDefined == 0);
}

}  // namespace

bool VTGrpDoc::GrpSend()
{
    if (basics == nullptr)
        return false;
    SendMessage(kGroupSendStart, 0, 0);
    VTDataList* chain = GrpBuildDataList();
    DWORD total = 0;
    for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext) {
        DataFile* file = entry->m_pDataFile;
        if (!SentWithSet(file))
            continue;
        // Added before the transfer is tried, so the total passed with kGroupSendEnd also covers
        // components whose transfer did not start.
        total += file->m_bodyLen;
        // A transfer that did not start leaves the instrument as it was.
        if (basics->MidiIODataFile(nullptr, kTransmit, file, 1, nullptr) == 0)
            continue;
        if (CWnd* frame = basics->GetMDIFrame())
            frame->SendMessage(kFrameSent, 0, reinterpret_cast<LPARAM>(file));
        SetDataListSynchronized(entry, 1);
    }
    SendMessage(kGroupSendEnd, total, 0);
    // The whole chain is passed with no single file; MidiSendDataFile does the reverse.
    basics->DiskMidiAuto(fileRecord.folder, fileRecord.name, nullptr, 0, nullptr, chain);
    char empty[1] = {};
    // The two settings are independent, so neither, one or both scripts are written; the last
    // argument tells them apart.
    if (basics->MainCubaseNameServer(-1) != 0)
        WriteCubaseScript(fileRecord.folder, fileRecord.name, empty, nullptr, true, false);
    if (basics->MainXMLNameServer(-1) != 0)
        WriteCubaseScript(fileRecord.folder, fileRecord.name, empty, nullptr, true, true);
    return GetIsSynchronized();
}

void VTGrpDoc::MidiSendDataFile(VTDataList* entry)
{
    if (entry == nullptr || basics == nullptr || entry->m_pDataFile == nullptr)
        return;
    DataFile* file = entry->m_pDataFile;
    bool sent = true;
    // An open editor transmits its own component by command. Its result is not read, so sent keeps
    // its starting value of true.
    if (CWnd* editor = entry->m_pEditorWnd) {
        if (groupSendActive != 0)
            editor->SendMessage(kEditorInGroup, 1, 0);
        editor->SendMessage(kCommand, kSendCommand, 0);
    } else {
        const Synth* synth = GetSynth(file);
        if (synth == nullptr)
            return;
        const int port = synth->m_portOut;
        GrpWindow* window = GetWnd();
        const bool live = GetWndExists();
        // Outside a group this send opens the port session itself. MidiOutEndModal below must
        // close it with the same port, and does so even when the transfer failed.
        if (groupSendActive == 0) {
            basics->OpenVTMidiOutStatusBitmap();
            MidiOutStartModal(port);
        }
        sent = basics->MidiIODataFile(window, kTransmit, file, 1, nullptr) != 0;
        if (groupSendActive != 0) {
            if (live && window->mainFrame != nullptr)
                window->mainFrame->SendMessage(kLinkSent, 0, reinterpret_cast<LPARAM>(file));
        } else {
            MidiOutEndModal(port);
            if (live) {
                basics->OpenVTMidiOutStatus(window, port, file->m_bodyLen);
                if (window->mainFrame != nullptr)
                    window->mainFrame->SendMessage(kLinkSent, 0, reinterpret_cast<LPARAM>(file));
            }
        }
    }
    basics->DiskMidiAuto(fileRecord.folder, fileRecord.name, file, 0, nullptr, nullptr);
    // A direct transfer that did not start leaves the synchronised state as it was.
    if (sent)
        SetDataListSynchronized(entry, 1);
}
