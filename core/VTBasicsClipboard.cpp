// The services object's clipboard copy of data files' SysEx as hexadecimal text.
#include <string>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/Arrays.h"

namespace {

// The capture needs a file handle to be on; hexadecimal text never writes to it.
const HANDLE kTextCapture = reinterpret_cast<HANDLE>(-1);

}  // namespace

int VTBasics::CopyToClipboard(CWnd* owner, CPtrArray& files)
{
    size_t expected = 0;
    for (int i = 0; i < files.GetSize(); ++i)
        if (const Synth* synth = GetSynth(static_cast<DataFile*>(files.GetAt(i))))
            expected += 3 * static_cast<size_t>(synth->m_dataLength);
    if (expected == 0)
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
    return CopyTextToClipboardTold(owner, text.c_str(), nullptr) ? 1 : 0;
}
