// The services object's clipboard copies: the SysEx of data files as hexadecimal text, and a
// given text.
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/Arrays.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr UINT kClipboardText = 1;
// The capture needs a file handle to be on; hexadecimal text never writes to it.
const HANDLE kTextCapture = reinterpret_cast<HANDLE>(-1);

bool ClipboardFail(const char* message)
{
    AfxMessageBox(message, 1);
    return false;
}

// Opens and empties the clipboard for the owner; false (after the message) when it cannot.
bool OpenEmptyClipboard(CWnd* owner)
{
    if (owner != nullptr && !owner->OpenClipboard())
        return ClipboardFail("Cannot open the Clipboard");
    if (!EmptyClipboard()) {
        CloseClipboard();
        return ClipboardFail("Cannot empty the Clipboard");
    }
    return true;
}

// Places the text on the opened clipboard and closes it.
bool PlaceClipboardText(const char* text, size_t length)
{
    HANDLE block = GlobalAlloc(0, length + 1);
    if (block == nullptr) {
        CloseClipboard();
        return ClipboardFail("Memory allocation error!");
    }
    void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        GlobalFree(block);
        CloseClipboard();
        return ClipboardFail("Memory lock error!");
    }
    std::memcpy(bytes, text, length);
    static_cast<char*>(bytes)[length] = 0;
    GlobalUnlock(block);
    const bool placed = SetClipboardData(kClipboardText, block) != nullptr;
    CloseClipboard();
    // The clipboard keeps its own copy of the text.
    GlobalFree(block);
    return placed || ClipboardFail("Unable to set Clipboard data");
}

}  // namespace

int VTBasics::CopyToClipboard(CWnd* owner, CPtrArray& files)
{
    size_t expected = 0;
    for (int i = 0; i < files.GetSize(); ++i)
        if (const Synth* synth = GetSynth(static_cast<DataFile*>(files.GetAt(i))))
            expected += 3 * static_cast<size_t>(synth->m_dataLength);
    if (expected == 0)
        return 0;
    if (!OpenEmptyClipboard(owner))
        return 0;
    m_captureText.Empty();
    m_captureFormat = 2;
    m_captureFile = kTextCapture;
    for (int i = 0; i < files.GetSize(); ++i)
        MidiIODataFileFn(owner, 0, static_cast<DataFile*>(files.GetAt(i)), true, 0, nullptr);
    m_captureFile = nullptr;
    m_captureFormat = 0;
    const std::string text = static_cast<const char*>(m_captureText);
    m_captureText.Empty();
    return PlaceClipboardText(text.c_str(), text.size()) ? 1 : 0;
}
