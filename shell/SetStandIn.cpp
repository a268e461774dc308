// The least of the set window that the single-instrument client needs: a window that holds the
// set's components as a data list, loads and saves set files, sends the set to the instrument
// and shows what it holds. The set window replaces this file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/Wnd.h"
#include "midi/Recognition.h"
#include "shell/MainFrame.h"
#include "shell/Neighbours.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so this is red 0x44, green 0x48, blue 0x50: a dark,
// slightly blue grey.
constexpr COLORREF kSetBackground = 0x504844;
constexpr COLORREF kSetTitle = 0xF0F0F0;
constexpr COLORREF kSetText = 0xD8D8D8;
constexpr UINT kGetDocument = 33772;
constexpr UINT kFirstInstrumentName = 33218;
// Paint advances by this height and FileInRow divides by it, so a click finds the row that was
// drawn there.
constexpr int kRowHeight = 20;
// FileInRow measures from here. Paint starts its rows at a literal 52, which has to stay equal to
// this value.
constexpr int kFirstRow = 52;
// A bank's or patch editor's window takes the set window from here to its right edge.
constexpr int kBankLeft = 184;
// Posted to itself when made: the client creates the set window hidden and it shows itself.
constexpr UINT kShowSelf = 33999;

// Adds to the end, so components keep their order of arrival. The head is passed by reference
// because an empty list takes the new entry as its head. The whole chain behind more comes along
// with it.
void Append(VTDataList*& list, VTDataList* more)
{
    if (list == nullptr) {
        list = more;
        return;
    }
    VTDataList* last = list;
    while (last->m_pNext != nullptr)
        last = last->m_pNext;
    last->m_pNext = more;
}

// The set window of the client.
class TVTGrp : public CWnd {
public:
    // The frame is only borrowed, while the services object belongs to this window and is deleted
    // with it. Methods that use m_basics check it for null first.
    TVTGrp(CWnd* frame) : m_frame(frame), m_basics(AllocVTBasics(frame)) {}
    ~TVTGrp() override
    {
        // The embedded window and its document go first, since they were made with m_basics and a
        // bank window was also given a data file of the list. The services object goes last.
        CloseBank();
        FreeListAndFiles(m_list);
        delete m_basics;
    }

    bool Load(const char* folder, const char* name)
    {
        // Read into a local, so a failed read leaves the members as they were. On success m_list
        // is overwritten without being freed, so call this only on a set that has no list yet, as
        // VTGrp does straight after construction.
        VTDataList* list = nullptr;
        if (m_basics == nullptr || !DiskDataBaseRead(m_basics, 1, folder, name, &list))
            return false;
        m_list = list;
        // Kept so that a plain save writes back to the same place without asking.
        m_folder = folder;
        m_name = name;
        m_fromFile = 1;
        return true;
    }

    // Answers the shell's private messages, whose results go back to the sender; painting, mouse
    // and command messages are handled in MessageMap.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_USER:
            return Record(reinterpret_cast<Message*>(lParam), wParam);
        case WM_SET_GETLIST:
            // Lends the list: the set still owns it and frees it later, so the pointer is good
            // only until the set's components change.
            return reinterpret_cast<LRESULT>(m_list);
        case kGetDocument:
            return 0;
        case WM_SET_TAKEFILES:
            return TakeFiles(reinterpret_cast<CPtrArray*>(lParam));
        case WM_SET_MAYCLOSE:
            return 0;
        case WM_SET_CLOSEEDITORS:
            // Gives up the whole set, not just the open editor: afterwards the list is empty,
            // while the folder and name remain until WM_SET_NAME changes them.
            CloseBank();
            FreeListAndFiles(m_list);
            m_list = nullptr;
            Invalidate();
            return 1;
        case WM_SET_LOADLIST:
            // A list handed over becomes the set's own and replaces the old one, which is freed. A
            // null list leaves the present components alone and only repaints.
            if (lParam != 0) {
                CloseBank();
                FreeListAndFiles(m_list);
                m_list = reinterpret_cast<VTDataList*>(lParam);
            }
            Invalidate();
            return 1;
        case WM_SET_NAME:
            // Both texts are copied into strings, and a null pointer counts as an empty one. An
            // empty folder or name makes the next save ask for a file.
            m_folder = wParam != 0 ? reinterpret_cast<const char*>(wParam) : "";
            m_name = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
            Invalidate();
            return 1;
        case WM_SET_PANESENABLED:
            return 1;
        case WM_SET_SYNCHRONISED:
            return 0;
        case WM_SET_FROMFILE:
            m_fromFile = static_cast<int>(wParam);
            return 1;
        case WM_SET_GIVEFILE:
            return GiveFile(reinterpret_cast<DataFile*>(lParam));
        case kFirstInstrumentName:
            // The caller's buffer must hold 256 bytes. The first component supplies the name, and
            // a set with no components gives an empty text.
            if (lParam != 0)
                std::snprintf(reinterpret_cast<char*>(lParam), 256, "%s",
                              m_list != nullptr ? GetUnitMake(m_list->m_pDataFile) : "");
            return 1;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            Paint();
            return 1;
        }
        if (message == WM_CREATE) {
            // Posted and not shown directly, because WM_CREATE arrives while the window is still
            // being created.
            PostMessage(kShowSelf);
            return 0;
        }
        if (message == kShowSelf) {
            ShowWindow(SW_SHOW);
            return 1;
        }
        if (message == WM_LBUTTONDBLCLK) {
            // The y coordinate is the high word of lParam. The cast to short keeps its sign, so
            // 0xFFFF becomes -1 and falls above the first row.
            OpenAt(static_cast<short>((lParam >> 16) & 0xFFFF));
            return 1;
        }
        // The embedded window follows the set window's size, but only once it has a window handle
        // of its own. The base class still gets the message.
        if (message == WM_SIZE && Embedded() != nullptr && Embedded()->m_hWnd != nullptr) {
            PlaceEmbedded();
            return CWnd::MessageMap(message, wParam, lParam);
        }
        // A zero high word is what a menu choice sends; an accelerator would send 1 and pass on to
        // the base class.
        if (message == WM_COMMAND && (wParam >> 16) == 0) {
            switch (wParam & 0xFFFF) {
            case kCmdSetTransmit:
                Transmit();
                return 1;
            case kCmdSetSave:
                Save(false);
                return 1;
            case kCmdSetSaveAs:
                Save(true);
                return 1;
            default:
                break;
            }
        }
        return CWnd::MessageMap(message, wParam, lParam);
    }

private:
    // Answers the records that the frame sends round its windows. A result of 0 means this window
    // has nothing to give, so unknown codes and a null record end that way too.
    LRESULT Record(Message* record, WPARAM wParam)
    {
        if (record == nullptr)
            return 0;
        if (record->m_code == kRecWindowKind)
            return kKindSet;
        switch (record->m_code) {
        case kMsgSetMidiXDestination:
            // The switch stays on until kRecDestinationOff arrives; IsMidiXDestination refuses
            // everything while it is off.
            m_midixDestination = true;
            return 0;
        case kRecDestinationOff:
            m_midixDestination = false;
            return 0;
        case kMsgIsMidiXDestination:
            return IsMidiXDestination(record);
        case kMsgReloadData:
            Invalidate();
            return 0;
        default:
            break;
        }
        // Both buffers are taken to be 256 bytes, and longer texts are cut to 255 characters plus
        // the terminator.
        if (record->m_code == kRecFileInfo && record->m_args[0] != nullptr && record->m_args[1] != nullptr) {
            std::snprintf(static_cast<char*>(record->m_args[0]), 256, "%s", static_cast<const char*>(m_folder));
            std::snprintf(static_cast<char*>(record->m_args[1]), 256, "%s", static_cast<const char*>(m_name));
            return 1;
        }
        return 0;
    }

    // Recognised SysEx of a component's type and instrument goes into that component while the
    // set is a destination: the record then names the component's data file and this window.
    LRESULT IsMidiXDestination(Message* record)
    {
        if (!m_midixDestination)
            return 0;
        // On entry the first argument is an instrument id packed into a pointer and the second is
        // the instrument's name. Both are read out before the loop, because a match overwrites
        // these same slots with its answer.
        const auto type = static_cast<WORD>(reinterpret_cast<uintptr_t>(record->m_args[0]));
        const char* instrument = static_cast<const char*>(record->m_args[1]);
        for (VTDataList* entry = m_list; entry != nullptr; entry = entry->m_pNext) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            const DFXtra* xtra = GetXtra(entry->m_pDataFile);
            // Id and name must both match, which tells apart two components of the same model. The
            // compare stops at the size of the name field, so a name that fills it without a
            // terminator is still handled. The first match in list order wins.
            if (synth == nullptr || synth->m_instrumentId != type || xtra == nullptr ||
                instrument == nullptr ||
                std::strncmp(xtra->m_instrumentName, instrument, sizeof xtra->m_instrumentName) != 0)
                continue;
            record->m_args[0] = nullptr;  // no child document
            record->m_args[1] = entry->m_pDataFile;
            record->m_args[2] = this;
            return 1;
        }
        return 0;
    }

    // The data files pass into the set's ownership, each in an entry of its own at the end of the
    // list.
    LRESULT TakeFiles(CPtrArray* files)
    {
        if (files == nullptr)
            return 0;
        for (int i = 0; i < files->GetSize(); ++i) {
            auto* entry = new VTDataList;
            entry->m_pDataFile = static_cast<DataFile*>((*files)[i]);
            Append(m_list, entry);
        }
        // Emptied so that the sender's array no longer refers to files the set will free.
        files->RemoveAll();
        Invalidate();
        return 1;
    }

    // Replaces the first component with the same instrument id by a duplicate of the given file,
    // which itself is not freed here. Returns 0 when nothing matches or the duplicate can't be
    // made.
    LRESULT GiveFile(DataFile* file)
    {
        const Synth* given = GetSynth(file);
        for (VTDataList* entry = m_list; entry != nullptr && given != nullptr; entry = entry->m_pNext) {
            const Synth* own = GetSynth(entry->m_pDataFile);
            if (own == nullptr || own->m_instrumentId != given->m_instrumentId)
                continue;
            // Duplicated before the old file is freed, so a failure leaves the component
            // untouched.
            DataFile* copy = AllocDataDup(file);
            if (copy == nullptr)
                return 0;
            FreeDataFile(entry->m_pDataFile);
            entry->m_pDataFile = copy;
            Invalidate();
            return 1;
        }
        return 0;
    }

    // The component's data file in row y.
    DataFile* FileInRow(int y)
    {
        // Needed because integer division rounds towards zero: y = 40 gives -12 / 20 = 0 and would
        // otherwise pick the first row.
        if (y < kFirstRow)
            return nullptr;
        // Rows count from 0, so y = 95 gives 43 / 20 = 2, the third component. The loop counts
        // down to it and ends with null below the last row.
        int row = (y - kFirstRow) / kRowHeight;
        for (VTDataList* entry = m_list; entry != nullptr; entry = entry->m_pNext, --row)
            if (row == 0)
                return entry->m_pDataFile;
        return nullptr;
    }

    // A double click on a row shows that bank's window, or that patch's editor, beside the
    // rows, embedded.
    void OpenAt(int y)
    {
        DataFile* file = FileInRow(y);
        if (file == nullptr || m_basics == nullptr)
            return;
        if (IsBankFile(file))
            OpenBank(file);
        else
            OpenEditor(file);
    }

    // The editor works on a copy that its document owns; the set keeps its own.
    void OpenEditor(DataFile* patch)
    {
        // Only one window is embedded at a time, so whatever is open goes before the new one is
        // made.
        CloseBank();
        DataFile* copy = AllocDataDup(patch);
        if (copy == nullptr)
            return;
        VTEditDoc* doc = CreateVTEditDoc(this, copy, m_basics, nullptr, nullptr);
        if (doc == nullptr) {
            // No document has taken the copy yet, so it is freed here.
            FreeDataFile(copy);
            return;
        }
        // From here on the copy goes with the document, so the failure path below deletes the
        // document and does not free the copy itself.
        doc->m_ownsDataFile = 1;
        auto* window = static_cast<TVTEdit*>(
            VTPatchEdit(copy, nullptr, nullptr, m_frame, nullptr, this, nullptr, 0, nullptr, this, doc));
        if (window == nullptr || !window->Create(this)) {
            // Deleting null is harmless, so one path serves both a window that was not made and
            // one that could not be created.
            delete window;
            delete doc;
            return;
        }
        // The members are set only after the window exists, so a failed open leaves nothing for
        // CloseBank to close.
        m_editor = window;
        m_editorDoc = doc;
        PlaceEmbedded();
    }

    void OpenBank(DataFile* bank)
    {
        // Also closes an open patch editor, not only a bank.
        CloseBank();
        DataFile* copy = AllocDataDup(bank);
        if (copy == nullptr)
            return;
        VTBankDoc* doc = CreateVTBankDoc(this, copy, m_basics, nullptr, nullptr);
        if (doc == nullptr) {
            FreeDataFile(copy);
            return;
        }
        auto* window = static_cast<TVTBankWindow*>(
            VTBankEdit(nullptr, nullptr, nullptr, m_frame, nullptr, nullptr, bank, this, doc));
        if (window == nullptr || !window->Create(this)) {
            delete window;
            delete doc;
            return;
        }
        m_bank = window;
        m_bankDoc = doc;
        PlaceEmbedded();
    }

    // At most one of the two is set, because both open methods call CloseBank first. Null when
    // nothing is embedded.
    CWnd* Embedded() const { return m_bank != nullptr ? static_cast<CWnd*>(m_bank) : m_editor; }

    // Call only while a window is embedded, since the pointer is used unchecked.
    void PlaceEmbedded()
    {
        CRect client;
        GetClientRect(&client);
        // The width is kept at 1 or more: a client area 150 wide would otherwise give 150 - 184 =
        // -34.
        Embedded()->MoveWindow(kBankLeft, 0, std::max(1, static_cast<int>(client.right) - kBankLeft),
                               std::max(1, static_cast<int>(client.bottom)));
    }

    // The embedded window goes first; the document is the embedding window's.
    void CloseBank()
    {
        // Closes the bank window or the patch editor, whichever is open. The pointers are reset,
        // so a repeated call does nothing.
        if (m_bank != nullptr) {
            if (m_bank->m_hWnd != nullptr)
                m_bank->DestroyWindow();
            delete m_bank;
            m_bank = nullptr;
            delete m_bankDoc;
            m_bankDoc = nullptr;
        }
        if (m_editor != nullptr) {
            if (m_editor->m_hWnd != nullptr)
                m_editor->DestroyWindow();
            delete m_editor;
            m_editor = nullptr;
            delete m_editorDoc;
            m_editorDoc = nullptr;
        }
    }

    void Transmit()
    {
        for (VTDataList* entry = m_list; entry != nullptr && m_basics != nullptr; entry = entry->m_pNext) {
            const DFXtra* xtra = GetXtra(entry->m_pDataFile);
            // A component whose extra data has a nonzero m_setFlag is left out; one without extra
            // data is sent.
            if (entry->m_pDataFile != nullptr && (xtra == nullptr || xtra->m_setFlag == 0))
                m_basics->MidiIODataFile(this, 0, entry->m_pDataFile, 1, nullptr);
        }
    }

    void Save(bool askName)
    {
        if (m_basics == nullptr)
            return;
        // A plain save asks only when the set has no folder or name yet.
        if (askName || m_folder.IsEmpty() || m_name.IsEmpty()) {
            char data[256];
            char folder[256] = {};
            char name[256] = {};
            m_basics->MainGetDataPath(data, sizeof data);
            // Cancelling leaves the folder and name as they were and writes nothing.
            if (!ChooseFile(false, "KLS", "Set (*.KLS)|*.KLS|", "Save Set As...", data, 271, folder, name))
                return;
            m_folder = folder;
            m_name = name;
        }
        // The frame's title is updated only after a successful write.
        if (DiskDataBaseWrite(m_basics, 1, m_folder, m_name, m_list, true) && m_frame != nullptr)
            m_frame->SendMessage(WM_FRAME_TITLE, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(m_name)));
    }

    void Paint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CBrush background(kSetBackground);
        dc.FillRect(&client, &background);
        // Mode 1 is transparent, so the text does not paint a box over the background.
        dc.SetBkMode(1);
        CFont titleFont;
        titleFont.CreateFont(18, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        CFont* previous = dc.SelectObject(&titleFont);
        dc.SetTextColor(kSetTitle);
        // Drops the four characters of the extension, so "Live.KLS" shows as "Live".
        const CString title = m_name.IsEmpty() ? CString("New Set") : LeftText(m_name, m_name.GetLength() - 4);
        dc.TextOut(12, 26, title);
        CFont rowFont;
        rowFont.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        dc.SelectObject(&rowFont);
        dc.SetTextColor(kSetText);
        int y = 52;
        // Stops at the bottom edge, as there is no scrolling; components beyond it are not drawn.
        for (VTDataList* entry = m_list; entry != nullptr && y < client.bottom; entry = entry->m_pNext) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            // The model name is cut to 26 characters. An entry without instrument data still takes
            // a row, which keeps the drawn rows in step with FileInRow.
            const CString row = synth != nullptr
                                    ? FormatText("%s  -  %.26s", GetUnitMake(entry->m_pDataFile), synth->m_model)
                                    : CString("(empty component)");
            dc.TextOut(20, y, row);
            y += kRowHeight;
        }
        // The device context gets its first font back because both fonts are destroyed before dc
        // is.
        dc.SelectObject(previous);
    }

    CWnd* m_frame;
    VTBasics* m_basics;
    // Owned by the set, head first; null is an empty set.
    VTDataList* m_list = nullptr;
    CString m_folder;
    CString m_name;
    int m_fromFile = 0;
    bool m_midixDestination = false;
    // The window and document pairs below are set together and cleared together in CloseBank.
    TVTBankWindow* m_bank = nullptr;
    VTBankDoc* m_bankDoc = nullptr;
    TVTEdit* m_editor = nullptr;
    VTEditDoc* m_editorDoc = nullptr;
};

}  // namespace

CWnd* VTGrp(int mode, HMODULE, CWnd* frame, const char* folder, const char* name)
{
    auto* set = new TVTGrp(frame);
    // Other modes give an empty set and ignore folder and name. After a failed load the set is
    // deleted and the caller gets null; otherwise the caller gets a window object that still has
    // to be created.
    if ((mode == kGrpLoad || mode == kGrpLoadFile) && !set->Load(folder, name)) {
        delete set;
        return nullptr;
    }
    return set;
}

// Nothing to release here, since each set window frees what it holds in its destructor.
void VTGrpModuleCleanup() {}
void DeleteGlobalComponentResources() {}
void GrpBitmapManager(bool) {}
