// The program's dialogs and boxes under the display, each opened over an owner window and
// answered on the display's keyboard: the window system sees a modal dialog transient for the
// owner, of a fixed size (so no maximize is offered) and titled; Escape cancels it and Enter
// presses its default button.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TempHome.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortDialogs.h"
#include "shell/VTApp.h"
#include "shell/VTUninstall.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// What the window system was told about the dialog that opened.
struct KeysSeen {
    bool shown = false;
    bool dialogKind = false;         // a dialog to the window manager (_NET_WM_WINDOW_TYPE)
    bool transientForOwner = false;  // GTK's transient parent and WM_TRANSIENT_FOR
    bool modal = false;
    bool fixedSize = false;  // WM_NORMAL_HINTS: the least size is the largest
    std::string title;
};

// Waits (on a timer of the dialog's own loop) for a dialog window over the owner to take the
// keyboard, reads what it tells the window system, then types the key on the display.
class KeyAnswer {
public:
    KeyAnswer(GtkWindow* owner, guint keyval, tvtest::XUser& user)
        : m_owner(owner), m_keyval(keyval), m_user(user), m_before(gtk_window_list_toplevels())
    {
        m_source = g_timeout_add(50, &KeyAnswer::Poll, this);
    }
    ~KeyAnswer()
    {
        if (m_source != 0)
            g_source_remove(m_source);
        g_list_free(m_before);
    }
    KeyAnswer(const KeyAnswer&) = delete;
    KeyAnswer& operator=(const KeyAnswer&) = delete;

    KeysSeen seen;

private:
    static gboolean Poll(gpointer data)
    {
        auto* self = static_cast<KeyAnswer*>(data);
        GtkWindow* dialog = self->ActiveDialog();
        if (dialog == nullptr && ++self->m_polls < 200)
            return G_SOURCE_CONTINUE;
        self->m_source = 0;
        if (dialog != nullptr) {
            self->Read(dialog);
            // Typed once this timer has returned, so the key reaches the dialog's own loop.
            g_idle_add(&KeyAnswer::Type, self);
        } else {
            EndAnyDialog();
        }
        return G_SOURCE_REMOVE;
    }
    static gboolean Type(gpointer data)
    {
        auto* self = static_cast<KeyAnswer*>(data);
        self->m_user.Key(self->m_keyval);
        return G_SOURCE_REMOVE;
    }

    // No dialog took the keyboard: whatever opened is ended, so that the test goes on.
    static void EndAnyDialog()
    {
        GList* windows = gtk_window_list_toplevels();
        for (GList* node = windows; node != nullptr; node = node->next) {
            if (GTK_IS_DIALOG(node->data))
                gtk_dialog_response(GTK_DIALOG(node->data), GTK_RESPONSE_DELETE_EVENT);
        }
        g_list_free(windows);
        if (auto* dialog = dynamic_cast<CDialog*>(CWnd::getLastCreatedCWnd()))
            dialog->EndDialog(0);
    }

    // The window shown since the answer was set up that has the keyboard, or null.
    GtkWindow* ActiveDialog() const
    {
        GtkWindow* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* node = windows; node != nullptr; node = node->next) {
            GtkWindow* window = GTK_WINDOW(node->data);
            if (g_list_find(m_before, window) == nullptr && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
                gtk_window_is_active(window))
                found = window;
        }
        g_list_free(windows);
        return found;
    }

    void Read(GtkWindow* dialog)
    {
        seen.shown = true;
        seen.dialogKind = gtk_window_get_type_hint(dialog) == GDK_WINDOW_TYPE_HINT_DIALOG;
        seen.modal = gtk_window_get_modal(dialog) != FALSE;
        seen.title = gtk_window_get_title(dialog) != nullptr ? gtk_window_get_title(dialog) : "";
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(dialog)));
        const Window ownerXid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(m_owner)));
        Window parent = 0;
        seen.transientForOwner = gtk_window_get_transient_for(dialog) == m_owner &&
                                 XGetTransientForHint(display, xid, &parent) != 0 && parent == ownerXid;
        XSizeHints hints{};
        long supplied = 0;
        seen.fixedSize = XGetWMNormalHints(display, xid, &hints, &supplied) != 0 &&
                         (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0 &&
                         hints.min_width == hints.max_width && hints.min_height == hints.max_height;
    }

    GtkWindow* m_owner;
    guint m_keyval;
    tvtest::XUser& m_user;
    GList* m_before;  // the windows there were before the dialog, not owned
    guint m_source = 0;
    int m_polls = 0;
};

// The folders the uninstall dialog offers to remove; its question is answered No.
class FolderBasics : public VTBasics {
public:
    std::string folder;
    int MainGetInstrPath(char* buffer, int size) override { return Copy(buffer, size); }
    int MainGetDataPath(char* buffer, int size) override { return Copy(buffer, size); }

private:
    int Copy(char* buffer, int size)
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str());
        return static_cast<int>(folder.size());
    }
};

int AnswerNo(const HsAlert& alert, void*) { return alert.buttonCount > 1 ? 1 : 0; }

struct DialogCase {
    const char* name;
    std::function<int(CWnd& owner)> run;
    int escape;  // the result after Escape
    int enter;   // the result after Enter
};

}  // namespace

TEST(DialogKeys, EveryDialogStandsOverItsOwnerAndAnswersEscapeAndEnter)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST";
    MacInitDlls(nullptr);
    const std::string ini = tvtest::MakeTempDir("dialogkeys") + "/VT.ini";
    SetInAMidiIniPath(ini.c_str());
    SetOtAMidiIniPath(ini.c_str());
    InAMidiInitialize();
    FolderBasics basics;
    basics.folder = tvtest::MakeTempDir("dialogkeys-instruments");

    const DialogCase cases[] = {
        {"MIDI IN Ports", [](CWnd& owner) { return MidiInPorts(&owner); }, IDCANCEL, IDOK},
        {"MIDI OUT Ports", [](CWnd& owner) { return MidiOutPorts(&owner); }, IDCANCEL, IDOK},
        {"Uninstall",
         [&](CWnd& owner) {
             // OK asks before removing anything: the question is answered No.
             HsSetAlertHook(&AnswerNo, nullptr);
             const int result = RunUninstallDialog(&owner, &basics);
             HsSetAlertHook(nullptr, nullptr);
             return result;
         },
         IDCANCEL, IDOK},
        {"save-changes question", [](CWnd& owner) { return RunVerifySave(&owner, "Live.kls"); },
         IDCANCEL, VerifySaveDlg::kSave},
        {"text entry",
         [](CWnd& owner) {
             VTEditStringDlg dialog(&owner);
             dialog.m_nameText = "Set";
             return static_cast<int>(dialog.DoModal());
         },
         IDCANCEL, IDOK},
        {"message box Yes, Cancel, No",
         [](CWnd& owner) { return MessageBox(&owner, "Save the set first?", "Tonevault", MB_YESCANCELNO); },
         IDCANCEL, IDYES},
        {"message box Yes, No",
         [](CWnd& owner) { return MessageBox(&owner, "Remove the file?", "Tonevault", MB_YESNO); }, IDNO, IDYES},
        {"message box without an owner, over the active window",
         [](CWnd& owner) {
             owner.BringWindowToTop();
             tvtest::Wait([&] { return gtk_window_is_active(GTK_WINDOW(HsNativeOf(owner.m_pWindow)->window)) != FALSE; });
             return MessageBox(nullptr, "The set was sent.", "Tonevault", MB_OK);
         },
         IDOK, IDOK},
    };
    for (const DialogCase& c : cases) {
        for (const guint key : {GDK_KEY_Escape, GDK_KEY_Return}) {
            SCOPED_TRACE(std::string(c.name) + (key == GDK_KEY_Escape ? ", Escape" : ", Enter"));
            tvtest::TestWnd owner;
            ASSERT_TRUE(owner.Create(nullptr, "Owner", WS_VISIBLE, CRect(40, 60, 640, 560), nullptr, 0));
            GtkWindow* ownerWindow = GTK_WINDOW(HsNativeOf(owner.m_pWindow)->window);
            // Another window made after the owner: the dialog still stands over its owner.
            tvtest::TestWnd other;
            ASSERT_TRUE(other.Create(nullptr, "Other", WS_VISIBLE, CRect(700, 60, 900, 260), nullptr, 0));
            int result = 0;
            KeysSeen seen;
            {
                KeyAnswer answer(ownerWindow, key, user);
                result = c.run(owner);
                seen = answer.seen;
            }
            EXPECT_TRUE(seen.shown);
            EXPECT_TRUE(seen.dialogKind);
            EXPECT_TRUE(seen.transientForOwner);
            EXPECT_TRUE(seen.modal);
            EXPECT_TRUE(seen.fixedSize);
            EXPECT_FALSE(seen.title.empty());
            EXPECT_EQ(result, key == GDK_KEY_Escape ? c.escape : c.enter);
            other.DestroyWindow();
            owner.DestroyWindow();
        }
    }
    MidiPortOutClosePorts();
    MidiPortInClosePorts();
}
