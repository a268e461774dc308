// The shell's small windows under a display, as a new user meets them: the About picture and
// dialog, a tips window and a file panel in a test frame that grants child frames, and the small
// shared controls, each pictured for people and probed by pixel where it draws itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/private/DropList.h"
#include "core/private/Folders.h"
#include "core/private/View.h"
#include "core/disk/IffDataFile.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Messages.h"
#include "gtk/private/NativeWidgets.h"
#include "shell/DiskStructure.h"
#include "shell/ShellMessages.h"
#include "shell/SmallControls.h"
#include "shell/VTAbout.h"
#include "shell/VTApp.h"
#include "shell/VTFileLocal.h"
#include "shell/VTTips.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

namespace fs = std::filesystem;

// The condition never holds, so the main loop runs for the whole of ms and handles the drawing and
// timers that fall due. Call it before a picture or pixel probe, which would otherwise catch a
// half-drawn window.
void PeripherySettle(int ms = 200) { HsRunMainLoopUntil([] { return false; }, ms); }

// Without TV_TEST_OUTPUT this does nothing, so the tests pass or fail the same way whether or not
// anyone collects the pictures. With it, a picture that can't be saved fails the test.
void PeripheryPicture(CWnd* window, const char* name)
{
    if (const char* folder = std::getenv("TV_TEST_OUTPUT")) {
        EXPECT_TRUE(HsSaveWindowPng(window, (std::string(folder) + "/" + name + ".png").c_str()));
    }
}

// What a top-level window shows now, for pixel probes.
class PeripheryPixels {
public:
    // Takes a snapshot: the window is saved as a PNG and read back, so later changes to the window
    // don't reach At(). If the save fails, m_image stays null; ask Loaded() before the first
    // probe.
    explicit PeripheryPixels(CWnd* window)
    {
        const std::string path = tvtest::MakeTempDir("shown") + "/window.png";
        if (HsSaveWindowPng(window, path.c_str()))
            m_image = HsLoadImageFile(path.c_str(), kImageFilePng);
    }
    ~PeripheryPixels() { HsReleaseImage(m_image); }
    // The destructor releases the image, so a copy would release the same one twice.
    PeripheryPixels(const PeripheryPixels&) = delete;
    PeripheryPixels& operator=(const PeripheryPixels&) = delete;
    // Packs the pixel the way GetSysColor does, red in the low byte, so the two compare directly:
    // red 0x10, green 0x20, blue 0x30 gives 0x302010. Alpha is dropped.
    COLORREF At(int x, int y) const
    {
        BYTE rgba[4] = {};
        EXPECT_TRUE(HsGetImagePixel(m_image, x, y, rgba)) << x << "," << y;
        return COLORREF(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
    }
    bool Loaded() const { return m_image != nullptr; }

private:
    void* m_image = nullptr;
};

// Reads the control's own bitmap through bmImage rather than what the screen shows, so it works
// before anything is painted. The coordinates count from the bitmap's corner, not the window's.
COLORREF PixelOf(CBitmap* picture, int x, int y)
{
    tagBITMAP info{};
    picture->GetBitmap(&info);
    BYTE rgba[4] = {};
    EXPECT_TRUE(HsGetImagePixel(info.bmImage, x, y, rgba)) << x << "," << y;
    return COLORREF(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

// A main frame that grants a child frame to whoever asks; the answer is a pointer, so it
// answers whole from WindowProc.
class TipsGrantingFrame : public CWnd {
public:
    // The frame owns the child it granted last. This body runs before the CWnd base is torn down,
    // so the child goes while its parent still exists.
    ~TipsGrantingFrame() override { delete child; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The order of the two tests matters: lParam is a Message pointer only for WM_USER, and
        // must not be followed for other messages.
        if (message != WM_USER || reinterpret_cast<Message*>(lParam)->m_code != kRecCreateChild)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* record = reinterpret_cast<Message*>(lParam);
        // Noted before the refusal, so a test can see what was asked for even when no child is
        // granted.
        menu = record->m_args[0];
        accel = record->m_args[1];
        if (refuse)
            return 0;
        // One child at a time: a new grant destroys the earlier one, so a pointer kept from an
        // earlier VTTips call dangles. Fetch it again through TipsIn after each call.
        delete child;
        child = new tvtest::TestWnd;
        child->Create(nullptr, "child frame", 0, CRect(0, 0, 300, 200), this, 0);
        return reinterpret_cast<LRESULT>(child);
    }

    tvtest::TestWnd* child = nullptr;
    bool refuse = false;
    void* menu = nullptr;
    void* accel = nullptr;
};

// The tips window is looked up as the child with id 1. The result is null when there is no frame,
// no such child, or a child of another type.
TVTTips* TipsIn(tvtest::TestWnd* frame)
{
    return frame != nullptr ? dynamic_cast<TVTTips*>(frame->GetDlgItem(1)) : nullptr;
}

// Runs action on the dialog that opens next, once it shows.
struct PeripheryDialogAnswer {
    std::function<void(CWnd& dialog)> action;
    // The window created last before the dialog is asked for. Set it beforehand, or the timer
    // would take an older window for the new dialog.
    CWnd* before = nullptr;
    bool done = false;
};

// A GLib timer callback that polls: it stays installed until a window other than `before` is the
// newest, then acts once and removes itself. The caller must remove the source only if done is
// still false.
gboolean PeripheryAnswerDialog(gpointer data)
{
    auto* answer = static_cast<PeripheryDialogAnswer*>(data);
    CWnd* dialog = CWnd::getLastCreatedCWnd();
    if (dialog == nullptr || dialog == answer->before)
        return G_SOURCE_CONTINUE;
    answer->action(*dialog);
    answer->done = true;
    return G_SOURCE_REMOVE;
}

// The buffer starts zeroed, so an item without text reads as an empty string; anything beyond 511
// characters is cut.
std::string PeripheryItemText(CWnd& dialog, int id)
{
    char text[512] = {};
    dialog.GetDlgItemText(id, text, sizeof text);
    return text;
}

class PeripheryWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    // Environment is shared by the whole process and one test sets it to 1. Putting it back here,
    // even after a failed assertion, keeps that from leaking into the next test.
    void TearDown() override { VTBasics::Environment = m_environment; }
    // Read when the fixture is constructed, before the test body can change it.
    int m_environment = VTBasics::Environment;
};

}  // namespace

TEST_F(PeripheryWindows, TheAboutPictureStaysInTheMiddleOfTheScreenUntilClicked)
{
    // The program asks for "About.bmp"; the shipped picture is its PNG.
    const std::string picture = HsResourceFolder() + "/VTBmp/About.bmp";
    VTSplash* about = ShowAboutPicture(nullptr, picture.c_str(), nullptr);
    ASSERT_NE(about, nullptr);
    CRect frame;
    about->GetWindowRect(&frame);
    EXPECT_EQ(frame.Width(), 640);
    EXPECT_EQ(frame.Height(), 480);
    // Centred: a 1440 by 900 screen puts it at 400, 210.
    EXPECT_EQ(frame.left, (GetSystemMetrics(12) - 640) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(13) - 480) / 2);
    // The picture must be drawn before it is saved and probed below.
    PeripherySettle(300);
    PeripheryPicture(about, "tonevault-about-picture");
    {
        PeripheryPixels shown(about);
        ASSERT_TRUE(shown.Loaded());
        // The keyboard along its bottom: a white key.
        EXPECT_EQ(shown.At(5, 470) & 0xF0F0F0, COLORREF(0xF0F0F0));
    }
    // No time-out: still there well after the start-up picture's 4 seconds would have ended
    // a timed one, checked here at its scale by the missing timer.
    EXPECT_EQ(about->m_milliseconds, 0);
    EXPECT_EQ(about->m_stay, 1);
    PeripherySettle(500);
    // Asks whether the pointer is still a known window before it is used again; had the picture
    // closed itself during the wait, about would no longer be valid.
    ASSERT_TRUE(CWndListVerify(about));
    // The handle is copied before the click because the window object may be gone afterwards. From
    // there on only the handle is asked about.
    HWND view = about->m_hWnd;
    about->SendMessage(WM_LBUTTONDOWN, 0, 0);
    // Returns as soon as the view is gone; the 2000 ms only limit how long a failure takes.
    HsRunMainLoopUntil([&] { return !HsViewIsLive(view); }, 2000);
    EXPECT_FALSE(HsViewIsLive(view));
}

// A real click on the picture, where the user sees it, dismisses it.
TEST_F(PeripheryWindows, AClickOnTheAboutPictureDismissesIt)
{
    const std::string picture = HsResourceFolder() + "/VTBmp/About.bmp";
    VTSplash* about = ShowAboutPicture(nullptr, picture.c_str(), nullptr);
    ASSERT_NE(about, nullptr);
    PeripherySettle(300);
    HWND view = about->m_hWnd;
    ASSERT_NE(about->m_pictureView, nullptr);
    // The events go to the GDK window of the inner picture view, not the outer frame, since that
    // is what lies under the user's pointer. 320, 240 is the middle of the 640 by 480 picture.
    GdkWindow* window = gtk_widget_get_window(HsWidgetOf(about->m_pictureView->m_hWnd));
    tvtest::Button(window, GDK_BUTTON_PRESS, 320, 240, GDK_CURRENT_TIME, 1);
    tvtest::Button(window, GDK_BUTTON_RELEASE, 320, 240, GDK_CURRENT_TIME, 1);
    HsRunMainLoopUntil([&] { return !HsViewIsLive(view); }, 2000);
    EXPECT_FALSE(HsViewIsLive(view));
}

TEST_F(PeripheryWindows, WithoutThePictureAboutOpensDialog1100WithItsTextsFilled)
{
    CVTApp app;
    PeripheryDialogAnswer answer;
    std::string title, text;
    // Must come before OnAppAbout, so that the dialog counts as new.
    answer.before = CWnd::getLastCreatedCWnd();
    answer.action = [&](CWnd& dialog) {
        title = PeripheryItemText(dialog, VTAboutDlg::kTitle);
        text = PeripheryItemText(dialog, VTAboutDlg::kText);
        PeripheryPicture(&dialog, "tonevault-about-dialog");
        static_cast<CDialog&>(dialog).EndDialog(IDOK);
    };
    // The timer is set first because OnAppAbout doesn't return until the dialog ends; the answer
    // has to come from inside the dialog's own loop, where the action calls EndDialog.
    const guint timer = g_timeout_add(200, PeripheryAnswerDialog, &answer);
    // No services object: no resource folder, so no picture.
    app.OnAppAbout();
    // A source that never answered would go on pointing at `answer` on this stack after the test.
    // One that did answer has already removed itself, and removing it again would be an error in
    // GLib.
    if (!answer.done)
        g_source_remove(timer);
    ASSERT_TRUE(answer.done);
    EXPECT_NE(title.find("12.0"), std::string::npos) << title;
    EXPECT_NE(text.find("MIDI editor and librarian"), std::string::npos) << text;
}

TEST_F(PeripheryWindows, TipsShowInAChildFrameTheMainFrameGrants)
{
    const std::string folder = tvtest::MakeTempDir("tips");
    tvtest::WriteFileBytes(folder + "/Synth.hls", "First tip\nSecond tip\n");
    TipsGrantingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "test frame", 0, CRect(0, 0, 800, 600), nullptr, 0));
    frame.ShowWindow(SW_SHOW);

    // The tips are asked for by "Synth.A.ini" but come from "Synth.hls": the name is cut at its
    // first dot and given the tips' type.
    ASSERT_TRUE(VTTips(folder.c_str(), "Synth.A.ini", 0, nullptr, &frame, nullptr));
    EXPECT_NE(frame.accel, nullptr);
    EXPECT_NE(frame.menu, nullptr);
    TVTTips* tips = TipsIn(frame.child);
    ASSERT_NE(tips, nullptr);
    EXPECT_STREQ(tips->m_name, "Synth.hls");
    const std::string shown = tips->Text();
    EXPECT_NE(shown.find("First tip"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Second tip"), std::string::npos) << shown;
    // A panel 310 pixels wide at the right, two thirds of the height.
    CRect placed;
    frame.child->GetWindowRect(&placed);
    EXPECT_EQ(placed.Width(), 310);
    // 600 / 3 * 2 is 400. The child was granted at 300 by 200, so both sizes show that VTTips
    // placed it anew.
    EXPECT_EQ(placed.Height(), 600 / 3 * 2);
    EXPECT_TRUE(frame.child->IsWindowVisible());
    // Sub-code 34 asks a window what kind it is: the kind comes back as the result and the object
    // itself in m_args[1].
    Message kind{};
    kind.m_code = 34;
    EXPECT_EQ(tips->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&kind)), TVTTips::kKind);
    EXPECT_EQ(kind.m_args[1], tips);
    PeripherySettle();
    PeripheryPicture(&frame, "tonevault-tips-window");

    // Save As writes the text to the file chosen.
    const std::string saved = folder + "/Saved.txt";
    // Stands in for the file panel and answers with the path passed as user data. The hook keeps a
    // bare pointer into `saved`, so it is taken out again before that string goes.
    HsSetFilePanelHook([](const HsFilePanel&, void* path) { return static_cast<const char*>(path); },
                       const_cast<char*>(saved.c_str()));
    EXPECT_TRUE(tips->SaveTextAs());
    HsSetFilePanelHook(nullptr, nullptr);
    EXPECT_EQ(tvtest::ReadFileBytes(saved), "First tip\nSecond tip\n");
    EXPECT_STREQ(tips->m_name, "Saved.txt");
}

TEST_F(PeripheryWindows, TipsNamesOutsideTheFolderOrMissingShowTheNoTipsText)
{
    const std::string folder = tvtest::MakeTempDir("tips");
    fs::create_directories(folder + "/in");
    // This file lies one level above the folder handed to VTTips, so "../x" names something that
    // really exists. Its text would show up if the name were followed.
    tvtest::WriteFileBytes(folder + "/x", "outside");
    TipsGrantingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "test frame", 0, CRect(0, 0, 800, 600), nullptr, 0));
    const struct {
        const char* name;
        int mode;
    } cases[] = {{"../x", 2}, {"Missing.ini", 0}, {"../x.ini", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(VTTips((folder + "/in").c_str(), c.name, c.mode, nullptr, &frame, "Tips"));
        TVTTips* tips = TipsIn(frame.child);
        ASSERT_NE(tips, nullptr);
        const std::string shown = tips->Text();
        EXPECT_NE(shown.find("Sorry, there are currently no tips"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("outside"), std::string::npos);
    }
    // No child frame, or a plug-in host: nothing is shown.
    frame.refuse = true;
    EXPECT_FALSE(VTTips(folder.c_str(), "Synth.ini", 0, nullptr, &frame, nullptr));
    frame.refuse = false;
    // With a frame ready to grant a child, only the environment can be the reason for the refusal.
    // TearDown puts the old value back.
    VTBasics::Environment = 1;
    EXPECT_FALSE(VTTips(folder.c_str(), "Synth.ini", 0, nullptr, &frame, nullptr));
    EXPECT_FALSE(VTTips(folder.c_str(), "Synth.ini", 0, nullptr, nullptr, nullptr));
}

TEST_F(PeripheryWindows, AFilePanelListsTheFilesDroppedOnIt)
{
    const std::string folder = tvtest::MakeTempDir("panel");
    const std::string outside = tvtest::MakeTempDir("desktop");
    VTBasics basics(nullptr);
    tvtest::TestWnd collection;
    ASSERT_TRUE(collection.Create(nullptr, "collection", 0, CRect(0, 0, 300, 260), nullptr, 0));
    collection.ShowWindow(SW_SHOW);
    VTFileLocal panel(nullptr, &basics, folder.c_str());
    ASSERT_TRUE(panel.Create(nullptr, "", 3, CRect(0, 0, 200, 200), &collection, 5));
    CString name = "Synth Files";
    CStringArray extensions;
    extensions.Add("syx");
    panel.CreateFileView({&name, &extensions});

    // A data file dropped from the desktop becomes a row; a text file is not taken.
    DataFile* file = AllocDataFile();
    // The header chunk has to exist before the patch count is written through m_pShdr.
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth));
    file->m_pShdr->m_patchCount = 1;
    ASSERT_TRUE(DiskWrite(&basics, 1, outside.c_str(), "Warm.syx", file, 0));
    tvtest::WriteFileBytes(outside + "/notes.txt", "x");
    // The list lives on this stack and travels as a pointer in wParam, which works because
    // SendMessage returns only after the panel has handled it.
    HsDropList drop;
    drop.paths = {outside + "/Warm.syx", outside + "/notes.txt"};
    panel.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    EXPECT_TRUE(fs::exists(folder + "/Warm.syx"));
    EXPECT_FALSE(fs::exists(folder + "/notes.txt"));
    // Stops the test here if the count is wrong, since row 0 is read next.
    ASSERT_EQ(panel.m_list.GetCount(), 1);
    CString row;
    panel.m_list.GetText(0, row);
    EXPECT_STREQ(row, "Warm.syx");

    // A patch dropped from another window of the program (sub-code 35).
    Message record{};
    // Hands over the data file still in memory, not a path. It is the same data as the row already
    // there, yet the count goes from 1 to 2.
    record.m_code = 35;
    record.m_args[0] = file;
    panel.SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(panel.m_list.GetCount(), 2);
    record = Message{};
    record.m_code = 34;
    EXPECT_EQ(panel.SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)), VTFileLocal::kKind);
    PeripherySettle();
    PeripheryPicture(&collection, "tonevault-file-panel");
}

TEST_F(PeripheryWindows, SmallControlsTakeTheirPlacesAndDrawTheirFaces)
{
    // Has to be in place before VTListWindow is constructed below, because that constructor raises
    // an alert.
    tvtest::AlertRecorder alerts;
    tvtest::TestWnd window;
    ASSERT_TRUE(window.Create(nullptr, "controls", 0, CRect(0, 0, 320, 200), nullptr, 0));
    window.ShowWindow(SW_SHOW);

    TUpDown spin(&window, 5, 10, 20, 16, 24, 0, 0);
    ASSERT_TRUE(spin.Create());
    EXPECT_EQ(spin.GetDlgCtrlID(), 5);
    CRect spinRect;
    spin.GetWindowRect(&spinRect);
    // GetWindowRect answers in screen coordinates. Back in the window's own, left 10 plus width 16
    // and top 20 plus height 24 give the right 26 and bottom 44 expected next.
    window.ScreenToClient(&spinRect);
    EXPECT_EQ(spinRect, CRect(10, 20, 26, 44));

    RaisedGrayFrameWin frame;
    ASSERT_TRUE(frame.Create(nullptr, "", 3, CRect(100, 20, 200, 70), &window, 6));
    frame.MoveWindow(100, 20, 100, 50);
    ASSERT_NE(frame.m_frame.m_picture, nullptr);
    ASSERT_NE(frame.m_frame.m_region, nullptr);
    // The face from (1, 1) to (100, 50), the upper-left edge outside it, the lower-right edge
    // past its right and bottom.
    const COLORREF face = GetSysColor(9), upperLeft = GetSysColor(2), lowerRight = GetSysColor(10);
    CBitmap* picture = frame.m_frame.m_picture;
    EXPECT_EQ(PixelOf(picture, 50, 25), face);
    EXPECT_EQ(PixelOf(picture, 1, 25), face);
    EXPECT_EQ(PixelOf(picture, 99, 25), face);
    EXPECT_EQ(PixelOf(picture, 50, 1), face);
    EXPECT_EQ(PixelOf(picture, 50, 49), face);
    EXPECT_EQ(PixelOf(picture, 0, 25), upperLeft);
    EXPECT_EQ(PixelOf(picture, 50, 0), upperLeft);
    // x 100 and y 50 lie one past the control's 100 by 50, so the bitmap must be at least 101 by
    // 51.
    EXPECT_EQ(PixelOf(picture, 100, 25), lowerRight);
    EXPECT_EQ(PixelOf(picture, 50, 50), lowerRight);

    VTEditHeader header;
    ASSERT_TRUE(header.Create("Filter Envelope", 3, CRect(10, 100, 200, 120), &window, 7));
    // The answer is a brush handle compared by identity, so the header must hand out the shared
    // system brush and not one of its own with the same colour.
    EXPECT_EQ(header.SendMessage(WM_USER, VTEditHeader::kColourQuestion, 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(10)));

    VTListWindow list;
    EXPECT_EQ(alerts.CountShowing("VTListWindow::VTListWindow() NOT BUILT!!", "Msg"), 1);
    ASSERT_TRUE(list.Create(3, CRect(220, 20, 310, 180), &window, 8));
    PeripherySettle();
    PeripheryPicture(&window, "tonevault-small-controls");
    PeripheryPixels shown(&window);
    ASSERT_TRUE(shown.Loaded());
    // The same points as in the bitmap, now on screen: the frame sits at 100, 20, so 150, 45 is
    // its 50, 25 and 100, 45 is its left edge.
    EXPECT_EQ(shown.At(150, 45), face);
    EXPECT_EQ(shown.At(100, 45), upperLeft);
    // The header's text is drawn dark on the window's face.
    int dark = 0;
    // Scans the header's 190 by 20 pixels and counts those whose red, the low byte, is below 0x60.
    // A count rather than fixed points keeps the check independent of the font.
    for (int y = 100; y < 120; ++y)
        for (int x = 10; x < 200; ++x)
            dark += (shown.At(x, y) & 0xFF) < 0x60 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

TEST_F(PeripheryWindows, TheTagRenameShowsItsProgressOverTheWindowOnlyWhileItWalks)
{
    const std::string data = tvtest::MakeTempDir("tags");
    tvtest::WriteFileBytes(data + "/a.dat", "plain");
    VTBasics basics(nullptr);
    tvtest::TestWnd window;
    ASSERT_TRUE(window.Create(nullptr, "frame", 0, CRect(0, 0, 400, 200), nullptr, 0));
    {
        // The inner block sets the progress display's lifetime: the child window is there once the
        // object is constructed, even before Create, and must be gone once the block ends.
        DiskStructureUpdate update(&window, data.c_str(), 0, "Bass", "Low", &basics);
        EXPECT_NE(window.GetWindow(GW_CHILD), nullptr);
        update.Create();
        EXPECT_EQ(update.ProcessFiles(), 0);
    }
    EXPECT_EQ(window.GetWindow(GW_CHILD), nullptr);
}
