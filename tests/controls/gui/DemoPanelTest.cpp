// The demo program's template in a test window under the display: its controls paint where the
// template puts them, and the knob turned with the mouse stores its value in the patch. The
// window is left as a picture, tonevault-controls-1.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "templates/VTTemplate.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/platform/gui/helpers/GdkInput.h"

namespace tvtest {
void SavePicture(GtkWidget* window, const std::string& name);
}

namespace {

constexpr int kDumpBytes = 70;
constexpr int kKnobId = 150;
constexpr int kButtonId = 151;

// A window that paints the template's controls at their places and hands the left button to
// the control under the pointer, in the control's own coordinates.
class PanelWnd : public CWnd {
public:
    explicit PanelWnd(VTTemplate& panel) : m_panel(panel) {}

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const int x = static_cast<short>(lParam & 0xFFFF);
        const int y = static_cast<short>((lParam >> 16) & 0xFFFF);
        switch (message) {
        case WM_PAINT:
            Paint();
            return 1;
        case WM_LBUTTONDOWN:
            m_pressed = At(x, y);
            [[fallthrough]];
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (m_pressed) {
                CPoint point(x - m_pressed->m_left, y - m_pressed->m_top);
                if (message == WM_LBUTTONDOWN)
                    m_pressed->LButtonDown(0, point);
                else if (message == WM_MOUSEMOVE)
                    m_pressed->MouseMove(0x01, point);
                else
                    m_pressed->LButtonUp(0, point);
                if (message == WM_LBUTTONUP)
                    m_pressed = nullptr;
                Invalidate(FALSE);
            }
            return 1;
        default:
            return 0;
        }
    }

private:
    VTControl* At(int x, int y)
    {
        for (int i = m_panel.m_controls.GetSize() - 1; i >= 0; --i) {
            VTControl* c = m_panel.m_controls.GetAt(i);
            if (x >= c->m_left && x < c->m_left + c->m_width && y >= c->m_top &&
                y < c->m_top + c->m_height)
                return c;
        }
        return nullptr;
    }

    void Paint()
    {
        CPaintDC dc(this);
        CBrush background(0x303030);
        const RECT all{0, 0, m_hWnd->m_width, m_hWnd->m_height};
        dc.FillRect(&all, &background);
        for (int i = 0; i < m_panel.m_controls.GetSize(); ++i) {
            VTControl* c = m_panel.m_controls.GetAt(i);
            // Each control paints into a picture of its own size, at its own origin.
            CBitmap picture;
            picture.CreateCompatibleBitmap(nullptr, c->m_width, c->m_height);
            tagBITMAP info;
            picture.GetBitmap(&info);
            CDC painter;
            painter.AttachSurface(info.bmImage);
            const RECT inside{0, 0, c->m_width, c->m_height};
            painter.FillRect(&inside, &background);
            c->Paint(painter);
            CDC source;
            source.CreateCompatibleDC(nullptr);
            source.SelectObject(&picture);
            dc.BitBlt(c->m_left, c->m_top, c->m_width, c->m_height, &source, 0, 0, 0);
        }
    }

    VTTemplate& m_panel;
    VTControl* m_pressed = nullptr;
};

// The editor's services with every layer shown, as the editor window shows them, and the
// module's pictures read from its folder.
struct PanelCallback : VTCallback {
    using VTCallback::VTCallback;
    int GetMasterLayerStateForLayer(int) override { return 1; }
    // The template's pictures from its folder in the build's resources, else the program's own.
    KLFileBitmap* LoadBitmap(const char* name) override
    {
        const std::string path =
            (std::string(TV_RESOURCE_BUILD_DIR) + "/Instruments/Demo Synth/") + (name ? name : "");
        std::error_code error;
        if (!name || !*name || !std::filesystem::is_regular_file(path, error))
            return VTCallback::LoadBitmap(name);
        return KLFileBitmaps.LoadKLFileBitmap(path.c_str());
    }
    void FreeBitmap(KLFileBitmap* bitmap) override { KLFileBitmaps.FreeKLFileBitmap(bitmap); }
};

class DemoPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        Synth synth = {};
        synth.m_dataLength = kDumpBytes;
        synth.m_paramCount = kDumpBytes;
        AllocChunk(&m_file->m_pShdr, &m_file->m_shdrLen, sizeof synth, &synth);
        AllocChunk(&m_file->m_pBody, &m_file->m_bodyLen, kDumpBytes);
        for (int i = 0; i < kDumpBytes; ++i)
            m_file->m_pBody[i] = static_cast<BYTE>(i * 3 & 0x7F);
        m_basics.MainKnobEdit(1);
        m_callback = std::make_unique<PanelCallback>(nullptr, nullptr, &m_extras, m_file, &m_basics);
        m_callback->SetTemplate(&m_panel);
        ASSERT_TRUE(m_panel.LoadTemplate(*m_callback,
                                         (std::string(TV_RESOURCE_BUILD_DIR) +
                                          "/Instruments/Demo Synth/Demo Program.klt").c_str(),
                                         nullptr, false, nullptr, true));
    }
    void TearDown() override
    {
        if (m_frame.m_hWnd)
            m_frame.DestroyWindow();
        m_panel.ReleaseTemplate();
        m_callback.reset();
        FreeDataFile(m_file);
    }

    DataFile* m_file = AllocDataFile();
    VTBasics m_basics;
    EdExtras m_extras;
    VTTemplate m_panel;
    std::unique_ptr<VTCallback> m_callback;
    CWnd m_frame;
    PanelWnd m_window{m_panel};
};

TEST_F(DemoPanel, TheKnobTurnedWithTheMouseStoresItsValue)
{
    VTControl* knob = m_panel.m_controls.GetControlByID(kKnobId);
    ASSERT_NE(knob, nullptr) << "the demo template has its knob";
    EXPECT_STREQ(knob->GetTypeName(), "Knob");
    VTControl* button = m_panel.m_controls.GetControlByID(kButtonId);
    ASSERT_NE(button, nullptr);
    char caption[32] = {};
    button->GetString(caption, sizeof caption);
    EXPECT_STREQ(caption, "Send");
    // A frame of the template's own size, the panel filling it.
    const int w = m_panel.m_wndo.m_width;
    const int h = m_panel.m_wndo.m_height;
    ASSERT_TRUE(m_frame.Create(nullptr, "Demo Program", 0, CRect(40, 40, 40 + w, 40 + h),
                               nullptr, 0));
    ASSERT_TRUE(m_window.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, w, h), &m_frame, 5));
    GtkWidget* widget = static_cast<GtkWidget*>(m_window.m_hWnd->m_native);
    ASSERT_TRUE(tvtest::Wait([&] { return gtk_widget_get_mapped(widget); }));
    GdkWindow* window = gtk_widget_get_window(widget);
    const double cx = knob->m_left + knob->m_width / 2.0;
    const double top = knob->m_top;
    const double right = knob->m_left + knob->m_width * 0.75;
    const double low = knob->m_top + knob->m_height * 0.75;
    guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    // From the top (the middle value) clockwise to the lower right: the highest value.
    tvtest::Button(window, GDK_BUTTON_PRESS, cx, top + 1, time);
    tvtest::Motion(window, right, knob->m_top + knob->m_height / 2.0, time + 30, GDK_BUTTON1_MASK);
    tvtest::Motion(window, right, low, time + 60, GDK_BUTTON1_MASK);
    tvtest::Button(window, GDK_BUTTON_RELEASE, right, low, time + 90);
    tvtest::Settle();
    EXPECT_EQ(m_file->m_pBody[32], 127) << "Cutoff, byte 32 of the program";
    EXPECT_EQ(m_callback->GetData(knob->GetCommon(0)), 127);
    tvtest::SavePicture(GTK_WIDGET(gtk_widget_get_toplevel(widget)), "tonevault-controls-1");
}

// The row of controls fed by the instrument and the timer (drawn as frames only) and the two
// picture controls, left as tonevault-controls-2.png.
TEST_F(DemoPanel, TheRowBelowShowsThePictureSliderAndButton)
{
    for (int i = 0; i < m_panel.m_controls.GetSize(); ++i)
        m_panel.m_controls.GetAt(i)->MainThreadDiskLoadInit();
    for (int id : {160, 161, 162, 163, 164})
        ASSERT_NE(m_panel.m_controls.GetControlByID(id), nullptr) << "control " << id;
    // The whole template, so that the picture shows this row wherever the panel puts it.
    const int w = m_panel.m_wndo.m_width;
    const int h = m_panel.m_wndo.m_height;
    ASSERT_TRUE(m_frame.Create(nullptr, "Demo Program", 0, CRect(40, 40, 40 + w, 40 + h), nullptr, 0));
    ASSERT_TRUE(m_window.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, w, h), &m_frame, 5));
    GtkWidget* widget = static_cast<GtkWidget*>(m_window.m_hWnd->m_native);
    ASSERT_TRUE(tvtest::Wait([&] { return gtk_widget_get_mapped(widget); }));
    tvtest::Settle();
    GtkWidget* top = GTK_WIDGET(gtk_widget_get_toplevel(widget));
    tvtest::SavePicture(top, "tonevault-controls-2");
    // The slider's cap (its frame for the program's Resonance) and the button's grey face.
    VTControl* slider = m_panel.m_controls.GetControlByID(163);
    VTControl* toggle = m_panel.m_controls.GetControlByID(164);
    EXPECT_EQ(m_callback->GetData(slider->GetCommon(0)), m_file->m_pBody[33]);
    for (VTControl* c : {slider, toggle}) {
        tvtest::PanelPicture alone(c->m_width, c->m_height, 0x303030);
        c->Paint(alone.dc);
        EXPECT_LT(alone.Count(0x303030, 0, 0, c->m_width, c->m_height), c->m_width * c->m_height / 4)
            << c->m_name << " draws its picture over the panel";
    }
}

}  // namespace
