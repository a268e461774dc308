// The services object's clipboard copies under a display: a patch's SysEx as hexadecimal text,
// nothing for data without length, and a plain text.
#include <gtest/gtest.h>

#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Services whose transmit procedure sends the patch's data as one SysEx message.
class SysExBasics : public VTBasics {
public:
    int MidiIODataFileFn(CWnd*, int, DataFile* file, bool, int, unsigned char*) override
    {
        std::string bytes = "\xF0";
        // The length is passed along, so zero bytes in the patch do not end the message early.
        bytes.append(reinterpret_cast<const char*>(file->m_pBody), file->m_bodyLen);
        bytes += "\xF7";
        // SendDataPort gives 0 for success, while this procedure answers true for it.
        return SendDataPort(reinterpret_cast<unsigned char*>(bytes.data()),
                            static_cast<unsigned>(bytes.size()), 0) == 0;
    }
};

std::string ClipboardText()
{
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string out = text != nullptr ? text : "<none>";
    g_free(text);
    return out;
}

TEST(ClipboardCopy, SysExOfAPatchAsHexTextAndNothingWithoutData)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::TestWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    SysExBasics basics;
    tvtest::AlertRecorder alerts;

    colltest::Patch p;
    // Four bytes of 0x41 between F0 and F7 make the six hexadecimal pairs expected below.
    p.dataLength = 4;
    p.fill = 0x41;
    DataFile* patch = colltest::MakePatch(p);
    CPtrArray files;
    files.Add(patch);
    EXPECT_EQ(basics.CopyToClipboard(&owner, files), 1);
    // Each byte is followed by a space, the last one too.
    EXPECT_EQ(ClipboardText(), "F0 41 41 41 41 F7 ");
    EXPECT_EQ(basics.m_captureFile, nullptr) << "capture ends with the copy";
    // The captured text is emptied too, so the next copy does not start with this one.
    EXPECT_TRUE(static_cast<const char*>(basics.m_captureText)[0] == 0);

    // No data length: nothing copied, nothing said.
    GetSynth(patch)->m_dataLength = 0;
    // The body still has its four bytes; the length in the header alone decides that there is
    // nothing to copy.
    EXPECT_EQ(basics.CopyToClipboard(&owner, files), 0);
    // A copy that fails leaves the earlier text on the clipboard.
    EXPECT_EQ(ClipboardText(), "F0 41 41 41 41 F7 ");
    CPtrArray none;
    EXPECT_EQ(basics.CopyToClipboard(&owner, none), 0);
    EXPECT_TRUE(alerts.Alerts().empty());

    EXPECT_EQ(basics.CopyTextToClipboard(&owner, "Name\tType"), 1);
    EXPECT_EQ(ClipboardText(), "Name\tType");
    // An empty text counts as a copy, unlike a patch without data: it returns 1 and replaces what
    // was there.
    EXPECT_EQ(basics.CopyTextToClipboard(&owner, ""), 1);
    EXPECT_EQ(ClipboardText(), "");
    FreeDataFile(patch);
    owner.DestroyWindow();
}

}  // namespace
