// Dialogs and menus under a display: a modal dialog loaded from a .ui file exchanges its values
// both ways, keeps posted messages and timers running, disables the main menu while it runs and
// ends on a posted command or its Cancel button; modeless dialogs; a window made in code inside
// a loaded dialog; the colour and font choosers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/Menu.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/ControlBinding.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeMenu.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Dc.h"
#include "hostshim/Dialog.h"
#include "hostshim/Frame.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "tests/platform/gui/helpers/Pixels.h"
#include "tests/platform/helpers/TestWnd.h"

// After the program's headers: X11's own names are macros.
#include <gdk/gdkx.h>

namespace {

constexpr int kDialogTemplate = 4100;
constexpr UINT kPosted = WM_USER + 7;

// Each object id doubles as the control number the program uses: DDX and GetDlgItem look for 1001,
// and a click on "2" arrives as command 2. Cancel stands left of OK (x 120 against 200), although
// OK comes first in the text.
const char* const kDialogDialogUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="dialog">
    <property name="title">Patch</property>
    <property name="default-width">320</property>
    <property name="default-height">160</property>
    <child>
      <object class="GtkFixed" id="layout">
        <property name="visible">True</property>
        <child><object class="GtkEntry" id="1001"><property name="visible">True</property></object>
          <packing><property name="x">10</property><property name="y">10</property></packing></child>
        <child><object class="GtkEntry" id="1002"><property name="visible">True</property></object>
          <packing><property name="x">10</property><property name="y">50</property></packing></child>
        <child><object class="GtkCheckButton" id="1003"><property name="label">Locked</property>
          <property name="visible">True</property></object>
          <packing><property name="x">10</property><property name="y">90</property></packing></child>
        <child><object class="GtkButton" id="1"><property name="label">OK</property>
          <property name="visible">True</property></object>
          <packing><property name="x">200</property><property name="y">120</property></packing></child>
        <child><object class="GtkButton" id="2"><property name="label">Cancel</property>
          <property name="visible">True</property></object>
          <packing><property name="x">120</property><property name="y">120</property></packing></child>
      </object>
    </child>
  </object>
</interface>
)";

// Item ids are the command numbers as text, so "32771" loads as tag 32771. The separator takes a
// place of its own, which puts Open at index 0 and Save at index 2.
const char* const kMenuUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkMenuBar" id="main">
    <child><object class="GtkMenuItem" id="file"><property name="label">File</property>
      <child type="submenu"><object class="GtkMenu" id="fileMenu">
        <child><object class="GtkMenuItem" id="32771"><property name="label">Open</property></object></child>
        <child><object class="GtkSeparatorMenuItem" id="sep"/></child>
        <child><object class="GtkMenuItem" id="32772"><property name="label">Save</property></object></child>
      </object></child>
    </object></child>
  </object>
</interface>
)";

// A dialog with three members, which handles the commands of the main menu as the frame would.
class PatchDialog : public CDialog {
public:
    PatchDialog() : CDialog(kDialogTemplate, nullptr) {}

    CString m_name = "Juno";
    int m_bank = 12;
    int m_locked = 0;
    // Both hooks are optional, and a test sets them before DoModal or Create, since onInit runs
    // while the dialog is still being set up.
    std::function<void(PatchDialog&)> onInit;
    // A nonzero answer marks the message as handled; 0 hands it back.
    std::function<int(PatchDialog&, UINT, WPARAM, LPARAM)> onMessage;

    // One routine serves both directions; dx carries which way the values go. The members fill the
    // controls as the dialog starts and are read back when it ends or on UpdateData(TRUE).
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 1001, m_name);
        DDX_Text(dx, 1002, m_bank);
        DDX_Check(dx, 1003, m_locked);
    }
    BOOL OnInitDialog() override
    {
        // The base call comes first because it fills the controls from the members; onInit may
        // then read "Juno" and "12" from the entries, or overwrite them.
        CDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return initResult;
    }
    BOOL initResult = TRUE;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return onMessage ? onMessage(*this, message, wParam, lParam) : 0;
    }
};

// Works only while the dialog has its window: m_pWindow is null again once DoModal has returned,
// so the tests call this from within the hooks.
GtkWidget* WidgetIn(CDialog& dialog, const char* id)
{
    return HsFindNamedWidget(HsNativeOf(dialog.m_pWindow)->window, id);
}

class DialogTest : public ::testing::Test {
protected:
    // Dialog and menu share the number 4100 and are told apart by the DLG_ and MENU_ prefixes of
    // their file names. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        m_folder = tvtest::MakeTempDir("res");
        tvtest::WriteFileBytes(m_folder + "/DLG_" + std::to_string(kDialogTemplate) + ".ui", kDialogDialogUi);
        tvtest::WriteFileBytes(m_folder + "/MENU_" + std::to_string(kDialogTemplate) + ".ui", kMenuUi);
        HsSetResourceFolderForTests(m_folder);
    }
    // Both settings outlive a single test, so they are put back here, where it happens even after
    // a test has stopped at a failed ASSERT.
    void TearDown() override
    {
        HsSetResourceFolderForTests("");
        HsSetChooserAnswerForTests(nullptr);
    }
    std::string m_folder;
};

TEST_F(DialogTest, ModalDialogExchangesValuesKeepsLoopsRunningAndEndsOnAPostedCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kDialogTemplate));
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    HMENU fileMenu = file->GetSafeHmenu();
    ASSERT_EQ(fileMenu->items.size(), 3u);
    EXPECT_EQ(fileMenu->items[0].tag, 32771);
    EXPECT_TRUE(fileMenu->items[1].separator);
    auto* bar = static_cast<GtkWidget*>(HsMakeMenuWidget(menu.GetSafeHmenu(), true));
    ASSERT_NE(bar, nullptr);
    // A new widget starts with a floating reference. No container adopts this bar, so the test
    // takes the reference itself and gives it back at the end.
    g_object_ref_sink(bar);

    // The application's main window handles both menu commands.
    tvtest::TestWnd main;
    // Enables whatever command it is asked about. A disabled item later on can therefore only come
    // from the running dialog, not from this handler. The CCmdUI travels as a pointer in lParam.
    main.onMessage = [](tvtest::TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        if (message != WM_UPDATE_CMDUI)
            return 0;
        reinterpret_cast<CCmdUI*>(lParam)->Enable(TRUE);
        return 1;
    };
    // The layer keeps a plain pointer to a local object, so it has to be cleared before main goes
    // out of scope.
    HsLayer().mainWnd = &main;
    HsUpdateMenu(fileMenu);
    // Sets the starting point: without a dialog the item is enabled, which gives the later
    // disabled state its meaning.
    ASSERT_TRUE(fileMenu->items[0].enabled);

    PatchDialog dialog;
    bool loadedShown = false;
    bool fixedSize = false;
    bool menuDisabledWhileRunning = false;
    bool nativeMenuDisabled = false;
    int posted = 0;
    int ticks = 0;
    dialog.onInit = [&](PatchDialog& self) {
        GtkWidget* name = WidgetIn(self, "1001");
        GtkWidget* bank = WidgetIn(self, "1002");
        loadedShown = name != nullptr && bank != nullptr &&
                      std::string(gtk_entry_get_text(GTK_ENTRY(name))) == "Juno" &&
                      std::string(gtk_entry_get_text(GTK_ENTRY(bank))) == "12";
        // A dialog keeps its layout's size: the user cannot resize or maximise it.
        fixedSize = !gtk_window_get_resizable(GTK_WINDOW(HsNativeOf(self.m_pWindow)->window));
        // Message and timer are both requested before DoModal has begun to wait, so their arrival
        // shows that its loop delivers posted messages and timer ticks.
        self.PostMessage(kPosted, 3, 4);
        self.SetTimer(7, 20, nullptr);
    };
    dialog.onMessage = [&](PatchDialog& self, UINT message, WPARAM wParam, LPARAM) {
        if (message == kPosted && wParam == 3) {
            ++posted;
            HsUpdateMenu(fileMenu);
            // Index 1 is left out because it is the separator; 0 and 2 are Open and Save.
            menuDisabledWhileRunning = !fileMenu->items[0].enabled && !fileMenu->items[2].enabled;
            // The file menu opening runs the same pass on its widgets.
            GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(
                g_list_nth_data(gtk_container_get_children(GTK_CONTAINER(bar)), 0)));
            gtk_widget_show(submenu);
            GList* items = gtk_container_get_children(GTK_CONTAINER(submenu));
            nativeMenuDisabled = !gtk_widget_get_sensitive(GTK_WIDGET(items->data));
            g_list_free(items);
            gtk_widget_hide(submenu);
            return 1;
        }
        // The count rises only for timer 7, as the conditions before it stop the evaluation
        // otherwise. The first tick makes ticks 1 and falls through to return 0; the second makes
        // it 2 and enters the block, where killing the timer keeps the total at exactly 2.
        if (message == WM_TIMER && wParam == 7 && ++ticks == 2) {
            self.KillTimer(7);
            // What the user typed and ticked.
            gtk_entry_set_text(GTK_ENTRY(WidgetIn(self, "1001")), "Polysix");
            gtk_entry_set_text(GTK_ENTRY(WidgetIn(self, "1002")), "-3");
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(WidgetIn(self, "1003")), TRUE);
            // Posted rather than sent, so this handler returns before command 1 ends the dialog.
            // DoModal then returns that 1.
            self.PostMessage(WM_COMMAND, 1, 0);
            return 1;
        }
        return 0;
    };

    EXPECT_EQ(HsRunningModalDialogs(), 0);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(HsRunningModalDialogs(), 0);
    EXPECT_TRUE(loadedShown);
    EXPECT_TRUE(fixedSize);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(menuDisabledWhileRunning);
    EXPECT_TRUE(nativeMenuDisabled);
    EXPECT_STREQ(dialog.m_name, "Polysix");
    // The text "-3" comes back as a signed number, so the exchange has to keep the minus sign.
    EXPECT_EQ(dialog.m_bank, -3);
    EXPECT_EQ(dialog.m_locked, 1);
    EXPECT_EQ(dialog.m_pWindow, nullptr);
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    // Runs the same update pass as during the dialog; main's handler decides again now that no
    // modal dialog is counted.
    HsUpdateMenu(fileMenu);
    EXPECT_TRUE(fileMenu->items[0].enabled);
    HsLayer().mainWnd = nullptr;
    // Destroying takes the widget apart, but the memory stays until the reference taken by
    // g_object_ref_sink is dropped on the next line.
    gtk_widget_destroy(bar);
    g_object_unref(bar);
}

// What a window manager reads of a top-level window, as the X server holds it.
struct ManagerView {
    std::string type;         // the first _NET_WM_WINDOW_TYPE
    bool fixedSize = false;   // WM_NORMAL_HINTS: the least size is the largest
    // Since -1 has every bit set, it can't be mistaken for a real set of functions, and a missing
    // hint fails the exact comparison in ExpectDialogFrame.
    long functions = -1;      // _MOTIF_WM_HINTS; -1 when not given
    long decorations = -1;
};

// Reads a property of 32-bit items and returns them as longs, or an empty vector when it is absent
// or has another format. The request is for 64 bytes as the server counts them, so at most 16
// items, enough for the nine that ViewOf needs.
std::vector<long> LongsOf(GdkWindow* window, const char* property, GdkAtom* type = nullptr)
{
    GdkAtom actual = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    std::vector<long> values;
    if (gdk_property_get(window, gdk_atom_intern(property, FALSE), GDK_NONE, 0, 64, FALSE, &actual, &format,
                         &length, &data) &&
        data != nullptr && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        // GDK gives the length in bytes, and in memory each 32-bit item fills a whole long. With
        // 8-byte longs, 16 items are 128 bytes, and 128 / 8 gives 16 again; dividing by 4 would
        // read past the end.
        values.assign(longs, longs + length / static_cast<gint>(sizeof(long)));
    }
    g_free(data);
    if (type != nullptr)
        *type = actual;
    return values;
}

// The widget must already have its GdkWindow, which is why the callers wait until it is mapped.
// The sync makes the server work through the requests sent so far, so that the properties read
// next are current.
ManagerView ViewOf(GtkWidget* widget)
{
    gdk_display_sync(gdk_display_get_default());
    GdkWindow* window = gtk_widget_get_window(widget);
    ManagerView view;
    const std::vector<long> types = LongsOf(window, "_NET_WM_WINDOW_TYPE");
    if (!types.empty()) {
        // GDK hands an atom property's values over as its own atoms.
        gchar* name = gdk_atom_name(reinterpret_cast<GdkAtom>(types[0]));
        view.type = name;
        g_free(name);
    }
    // flags, x, y, width, height, least width and height, largest width and height, ...
    const std::vector<long> size = LongsOf(window, "WM_NORMAL_HINTS");
    constexpr long kLeast = 1 << 4, kLargest = 1 << 5;
    // Indexes follow the order listed above: 5 and 6 are the least width and height, 7 and 8 the
    // largest. Both flag bits must be set, as the sizes mean nothing without them. A property
    // shorter than nine items leaves the answer false.
    view.fixedSize = size.size() >= 9 && (size[0] & kLeast) && (size[0] & kLargest) && size[5] == size[7] &&
                     size[6] == size[8];
    const std::vector<long> motif = LongsOf(window, "_MOTIF_WM_HINTS");
    if (motif.size() >= 3) {
        // The first item says which of the others count: bit 0 for functions, bit 1 for
        // decorations. For example 3, 36, 26 gives functions 36 and decorations 26, while 2, 36,
        // 26 gives functions -1.
        view.functions = (motif[0] & 1) ? motif[1] : -1;
        view.decorations = (motif[0] & 2) ? motif[2] : -1;
    }
    return view;
}

// A dialog's frame: a dialog window of a fixed size that is moved (and closed when it has a
// close box) under a title bar, but never resized, minimised or maximised, whatever the window
// manager offers plain windows. The Motif bit 1 would mean "all but those named".
void ExpectDialogFrame(const ManagerView& view, bool closable)
{
    constexpr long kResize = 2, kMove = 4, kClose = 32;
    constexpr long kBorder = 2, kTitle = 8, kMenu = 16;
    EXPECT_EQ(view.type, "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_TRUE(view.fixedSize);
    // Compared exactly, not bit by bit: 4 without a close box, 4 + 32 = 36 with one. The
    // decorations must be 2 + 8 + 16 = 26.
    EXPECT_EQ(view.functions, kMove | (closable ? kClose : 0));
    EXPECT_EQ(view.decorations, kBorder | kTitle | kMenu);
    EXPECT_EQ(kResize & view.functions, 0);
}

TEST_F(DialogTest, DialogsAndMessageBoxesAskForADialogsFrame)
{
    PatchDialog dialog;
    ManagerView seen;
    // A repeating timer rather than one posted message, because the window may not be mapped at
    // the first try. The handler ignores ticks until it is, and only then reads the frame and ends
    // the dialog.
    dialog.onInit = [](PatchDialog& self) { self.SetTimer(8, 20, nullptr); };
    dialog.onMessage = [&](PatchDialog& self, UINT message, WPARAM wParam, LPARAM) {
        if (message != WM_TIMER || wParam != 8 || HsNativeOf(self.m_pWindow) == nullptr)
            return 0;
        GtkWidget* window = HsNativeOf(self.m_pWindow)->window;
        if (!gtk_widget_get_mapped(window))
            return 0;
        self.KillTimer(8);
        seen = ViewOf(window);
        self.PostMessage(WM_COMMAND, IDCANCEL, 0);
        return 1;
    };
    dialog.DoModal();
    {
        SCOPED_TRACE("dialog");
        ExpectDialogFrame(seen, false);  // the layout's dialog has no close box
    }

    struct Box {
        ManagerView seen;
        bool answered = false;
    } box;
    // MessageBox does not return until it is answered, so the answer has to come from a source
    // installed beforehand. Every 20 ms it looks through the top-level windows for a mapped
    // message dialog, records its frame and responds with 0, which the test expects to come out as
    // IDYES.
    const guint source = g_timeout_add(20, [](gpointer data) -> gboolean {
        auto* box = static_cast<Box*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* node = windows; node != nullptr; node = node->next) {
            if (!GTK_IS_MESSAGE_DIALOG(node->data) || !gtk_widget_get_mapped(GTK_WIDGET(node->data)))
                continue;
            box->seen = ViewOf(GTK_WIDGET(node->data));
            box->answered = true;
            gtk_dialog_response(GTK_DIALOG(node->data), 0);
        }
        // Frees only the list; the windows in it belong to GTK.
        g_list_free(windows);
        return box->answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }, &box);
    EXPECT_EQ(MessageBox(nullptr, "Replace the patch?", "Bank", MB_YESNO), IDYES);
    // Once it has answered, the source has removed itself and its id is no longer valid, so it is
    // removed here only if it never found the box. Left in place, it would go on using the local
    // box after the test.
    if (!box.answered)
        g_source_remove(source);
    ASSERT_TRUE(box.answered);
    SCOPED_TRACE("message box");
    ExpectDialogFrame(box.seen, true);
}

// Cancel changes the result, not the exchange: the edited 99 reaches m_bank although DoModal
// returns 2. The click also comes from within OnInitDialog, so a dialog ended that early must
// still save and return its code.
TEST_F(DialogTest, CancelButtonEndsWithTwoAndStillSavesTheControls)
{
    PatchDialog dialog;
    dialog.onInit = [](PatchDialog& self) {
        gtk_entry_set_text(GTK_ENTRY(WidgetIn(self, "1002")), "99");
        gtk_button_clicked(GTK_BUTTON(WidgetIn(self, "2")));
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.m_bank, 99);
    EXPECT_STREQ(dialog.m_name, "Juno");
}

TEST_F(DialogTest, CommandOneEndsWithOkEvenWhenTheClassHandlesIt)
{
    PatchDialog dialog;
    int seen = 0;
    dialog.onInit = [](PatchDialog& self) { self.PostMessage(WM_COMMAND, 1, 0); };
    // Claims every WM_COMMAND as handled, which would swallow command 1 if it came this way. That
    // seen stays 0 shows that the dialog acts on it before asking MessageMap. The low 16 bits of
    // wParam hold the command number.
    dialog.onMessage = [&](PatchDialog&, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND && (wParam & 0xFFFF) == 1)
            ++seen;
        return message == WM_COMMAND ? 1 : 0;
    };
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(seen, 0);
}

// As OnInitDialog asks: TRUE puts the keyboard in the first control that takes it, so that
// typing goes into the first field (it went nowhere), or in the default button when the first
// is a push button; FALSE leaves the keyboard as it is.
TEST_F(DialogTest, OnInitDialogsTruePutsTheKeyboardInTheFirstField)
{
    // The three cases are TRUE with the fields shown, expecting entry 1001; FALSE, expecting no
    // focus at all; and TRUE with only the buttons left, expecting OK ("1") although Cancel comes
    // first by position.
    const struct {
        BOOL first;
        bool fieldsShown;
        const char* focus;
    } cases[] = {{TRUE, true, "1001"}, {FALSE, true, "none"}, {TRUE, false, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        PatchDialog dialog;
        dialog.initResult = c.first;
        std::string focus;
        dialog.onInit = [&](PatchDialog& self) {
            // Without its fields and check box the dialog's first control is Cancel.
            for (const char* id : {"1001", "1002", "1003"})
                gtk_widget_set_visible(WidgetIn(self, id), c.fieldsShown);
            // The focus is settled only after OnInitDialog has returned its result, so reading it
            // is put off to a posted message.
            self.PostMessage(kPosted, 0, 0);
        };
        dialog.onMessage = [&](PatchDialog& self, UINT message, WPARAM, LPARAM) {
            if (message != kPosted)
                return 0;
            GtkWidget* widget = gtk_window_get_focus(GTK_WINDOW(HsNativeOf(self.m_pWindow)->window));
            // For a widget loaded from a .ui file the buildable name is its id, which gives the
            // control number as text.
            focus = widget != nullptr && GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : "none";
            self.EndDialog(IDCANCEL);
            return 1;
        };
        dialog.DoModal();
        EXPECT_EQ(focus, c.focus);
    }
}

TEST_F(DialogTest, MissingResourceReturnsTwoAndLeavesTheCountAlone)
{
    // No DLG_4199.ui is written by SetUp. The result is the same 2 that Cancel gives, so a caller
    // can't tell the two apart by it.
    CDialog dialog(4199, nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(HsRunningModalDialogs(), 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, ModelessDialogLivesInsideItsParent)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create("", "host", WS_VISIBLE, CRect(100, 100, 500, 400)));
    PatchDialog dialog;
    int clicks = 0;
    dialog.onMessage = [&](PatchDialog&, UINT message, WPARAM wParam, LPARAM) {
        // The low word is the control, 1003, and the high word the notification code, 102.
        // Comparing the whole value leaves out any other notification from the same check box.
        if (message == WM_COMMAND && wParam == (102u << 16 | 1003))
            ++clicks;
        return 0;
    };
    ASSERT_TRUE(dialog.Create(kDialogTemplate, &frame));
    EXPECT_TRUE(frame.m_hWnd->Contains(dialog.m_hWnd));
    EXPECT_EQ(dialog.GetDlgItem(1001)->m_hWnd->m_tag, 1001);
    CString text;
    dialog.GetDlgItemText(1001, text);
    EXPECT_STREQ(text, "Juno");

    dialog.CheckDlgButton(1003, 1);  // the program's own change does not notify
    EXPECT_EQ(clicks, 0);
    // Searched from the frame's native window, because a modeless dialog's widgets sit inside its
    // parent's.
    GtkWidget* check = HsFindNamedWidget(HsNativeOf(frame.m_pWindow)->window, "1003");
    ASSERT_NE(check, nullptr);
    gtk_button_clicked(GTK_BUTTON(check));
    EXPECT_EQ(clicks, 1);
    dialog.UpdateData(TRUE);
    EXPECT_EQ(dialog.m_locked, 0);  // the click toggled it off again

    dialog.DestroyWindow();
    // Destroying the dialog must also take it out of the parent's list, or the frame would keep a
    // dead child.
    EXPECT_EQ(frame.m_hWnd->m_children.size(), 0u);
    frame.DestroyWindow();
}

// A window made in code that fills itself with red when it paints.
class RedWnd : public tvtest::TestWnd {
public:
    int paints = 0;

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            ++paints;
            CPaintDC dc(this);
            // A COLORREF holds red in its lowest byte, so 0x0000FF is pure red and not blue.
            CBrush brush(COLORREF{0x0000FF});
            // The rectangle starts at 0, 0 because painting uses the window's own coordinates,
            // wherever it lies in the dialog.
            const RECT all{0, 0, m_hWnd->m_width, m_hWnd->m_height};
            dc.FillRect(&all, &brush);
            return 1;
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }
};

TEST_F(DialogTest, WindowMadeInCodeInsideALoadedDialogShowsPaintsAndMoves)
{
    constexpr COLORREF kRed = 0x0000FF;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create("", "host", WS_VISIBLE, CRect(100, 100, 500, 400)));
    PatchDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogTemplate, &frame));
    auto* red = new RedWnd;  // outlives the dialog's widgets, as a page's own windows do
    // Covers x 200 to 300 and y 10 to 60. The test point 250, 35 is its centre, and 310, 35 lies
    // 10 pixels past its right edge.
    ASSERT_TRUE(red->Create(nullptr, "", WS_VISIBLE, CRect(200, 10, 300, 60), &dialog, 77));
    ASSERT_NE(HsWidgetOf(red->m_hWnd), nullptr);
    auto* content = static_cast<GtkWidget*>(HsWidgetOf(frame.m_hWnd));
    // Waits for the first paint, for at most 5 seconds; a pixel read earlier could still show the
    // bare dialog.
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return red->paints > 0; }, 5000));
    EXPECT_EQ(tvtest::PixelAt(content, 250, 35), kRed);
    EXPECT_NE(tvtest::PixelAt(content, 310, 35), kRed);  // past its frame

    // Takes position and size, not corners: the window now covers y 70 to 110, so 250, 90 is its
    // new centre and 250, 35 must show the dialog again.
    red->MoveWindow(200, 70, 100, 40);
    // The condition never holds, so this simply runs the loop for 150 ms to let the repaint
    // happen.
    HsRunMainLoopUntil([] { return false; }, 150);
    EXPECT_EQ(tvtest::PixelAt(content, 250, 90), kRed);
    EXPECT_NE(tvtest::PixelAt(content, 250, 35), kRed);

    red->ShowWindow(SW_HIDE);
    HsRunMainLoopUntil([] { return false; }, 150);
    EXPECT_NE(tvtest::PixelAt(content, 250, 90), kRed);

    // The layout goes with the dialog; the window no longer names its widget.
    HWND view = red->m_hWnd;
    dialog.DestroyWindow();
    if (HsViewIsLive(view)) {
        EXPECT_EQ(HsWidgetOf(view), nullptr);
    }
    red->DestroyWindow();
    delete red;
    frame.DestroyWindow();
}

TEST_F(DialogTest, ColourChooserWritesBackTheColourShownLast)
{
    // Stands in for the user while DoModal runs: it picks green and then answers Cancel. The test
    // still expects 1 and the new colour, so the response does not decide whether the colour is
    // taken.
    HsSetChooserAnswerForTests([](GtkDialog* chooser) {
        const GdkRGBA green{0, 1, 0, 1};
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &green);
        gtk_dialog_response(chooser, GTK_RESPONSE_CANCEL);
    });
    CColorDialog dialog(0x0000FF);
    EXPECT_EQ(dialog.DoModal(), 1);
    // Full green in GdkRGBA becomes the middle byte, 0x00FF00; the red passed in at the start must
    // be gone.
    EXPECT_EQ(dialog.GetColor(), 0x00FF00u);
}

TEST_F(DialogTest, FontChooserChangesTheRecordOnlyWhenTheFontChanged)
{
    tagLOGFONT font{};
    font.lfHeight = 12;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Arial");
    HsSetChooserAnswerForTests([](GtkDialog* chooser) { gtk_dialog_response(chooser, GTK_RESPONSE_OK); });
    CFontDialog unchanged(&font);
    // The record began zeroed, so a platform font here was put in by the constructor. That is why
    // the copy for the comparison is taken after it and not before.
    ASSERT_NE(font.lfPlatformFont, nullptr);
    const tagLOGFONT before = font;
    EXPECT_EQ(unchanged.DoModal(), 1);
    // Compares the whole record byte by byte, so even a rewritten but equivalent field would count
    // as a change.
    EXPECT_EQ(std::memcmp(&before, &font, sizeof font), 0);

    HsSetChooserAnswerForTests([](GtkDialog* chooser) {
        gtk_font_chooser_set_font(GTK_FONT_CHOOSER(chooser), "DejaVu Sans 20");
        gtk_dialog_response(chooser, GTK_RESPONSE_OK);
    });
    CFontDialog changed(&font);
    EXPECT_EQ(changed.DoModal(), 1);
    // The 20 at the end of the font name is its size, and it replaces the height of 12.
    EXPECT_EQ(font.lfHeight, 20);

    // The answer set above would still press OK, so the 2 comes from having no record to fill.
    CFontDialog none(nullptr);
    EXPECT_EQ(none.DoModal(), 2);
}

}  // namespace
