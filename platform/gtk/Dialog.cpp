// CDialog over GtkBuilder: "DLG_<n>.ui" loaded into a layer window (modal, in a nested loop) or
// into a parent's view (modeless), each numbered control a view with that tag; colour and font
// choosers run modally.
#include "hostshim/Dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/private/Log.h"
#include "core/private/Menu.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/AppLoop.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/ControlPeers.h"
#include "gtk/private/DialogWindow.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/Timers.h"
#include "gtk/private/WrapGtk.h"

// What a loaded dialog keeps: the widget tree standing as one view, and its numbered controls.
struct HsDialogController {
    CWnd* wnd = nullptr;
    GtkWidget* content = nullptr;  // one reference held
    HWND pane = nullptr;           // the view the content stands for; one reference held
    std::vector<HsControl*> controls;
    std::vector<HWND> controlViews;
    int width = 0;
    int height = 0;
    std::string title;

    ~HsDialogController();
};

namespace {


// Answers the colour and font choosers in tests.
std::function<void(GtkDialog*)> g_chooserAnswer;
// Set when the font chooser reports a change (fontChanged).
bool g_fontChanged = false;

bool IsNumber(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// ---- loading ----------------------------------------------------------------------------

// Reads "DLG_<n>.ui": the first top-level window's child becomes the dialog's content, and
// every object whose id is a number becomes a control with that number. Null on failure.
std::unique_ptr<HsDialogController> LoadDialog(int templateNumber)
{
    if (!HsNativeActive())
        return nullptr;
    const std::string path = HsFindResourceFile("DLG_" + std::to_string(templateNumber) + ".ui");
    if (path.empty())
        return nullptr;
    GtkBuilder* builder = gtk_builder_new();
    GError* error = nullptr;
    if (!gtk_builder_add_from_file(builder, path.c_str(), &error)) {
        HsLog("CDialog: %s not read (%s)", path.c_str(), error->message);
        g_error_free(error);
        g_object_unref(builder);
        return nullptr;
    }
    auto controller = std::make_unique<HsDialogController>();
    GSList* objects = gtk_builder_get_objects(builder);
    GtkWindow* window = nullptr;
    for (GSList* node = objects; node != nullptr; node = node->next)
        if (GTK_IS_WINDOW(node->data) && gtk_bin_get_child(GTK_BIN(node->data)) != nullptr) {
            window = GTK_WINDOW(node->data);
            break;
        }
    if (window != nullptr) {
        GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
        controller->content = GTK_WIDGET(g_object_ref(content));
        gtk_container_remove(GTK_CONTAINER(window), content);
        gint width = 0, height = 0;
        gtk_window_get_default_size(window, &width, &height);
        GtkRequisition natural{};
        gtk_widget_get_preferred_size(content, nullptr, &natural);
        controller->width = std::max(width, natural.width);
        controller->height = std::max(height, natural.height);
        if (const char* title = gtk_window_get_title(window))
            controller->title = title;

        auto* raw = controller.get();
        for (GSList* node = objects; node != nullptr; node = node->next) {
            if (!GTK_IS_WIDGET(node->data))
                continue;
            const char* name = gtk_buildable_get_name(GTK_BUILDABLE(node->data));
            if (!IsNumber(name))
                continue;
            HWND view = HWND__::Make(0, 0, 0, 0);
            view->m_tag = std::atoll(name);
            // The control's record reports the user's actions to the window above its view.
            HsControl* control = HsAdoptDialogControl(view, GTK_WIDGET(node->data));
            view->m_control = control;
            raw->controls.push_back(control);
            raw->controlViews.push_back(view);
        }
        gtk_widget_destroy(GTK_WIDGET(window));
    }
    g_slist_free(objects);
    g_object_unref(builder);
    if (controller->content == nullptr)
        return nullptr;
    return controller;
}

// Makes the content stand inside parentView as one view holding the controls' views.
bool PlaceContent(HsDialogController& controller, HWND parentView)
{
    GtkWidget* parentWidget = HsWidgetOf(parentView);
    if (parentWidget == nullptr)
        return false;
    HWND pane = HWND__::Make(0, 0, controller.width, controller.height);
    pane->m_native = controller.content;
    g_object_set_data(G_OBJECT(controller.content), kViewKey, pane);
    // The content's own widgets do the layout: the controls' views carry no widgets.
    for (HWND view : controller.controlViews) {
        pane->AddChild(view);
        HsReleaseView(view);
    }
    gtk_widget_set_parent(controller.content, parentWidget);
    gtk_widget_show(controller.content);
    parentView->AddChild(pane);
    controller.pane = pane;
    return true;
}

}  // namespace

HsDialogController::~HsDialogController()
{
    // The views may outlive the controls' objects; they must not name them.
    for (HWND view : controlViews)
        if (HsViewIsLive(view))
            view->m_control = nullptr;
    for (HsControl* control : controls)
        delete control;
    if (pane != nullptr) {
        if (HsViewIsLive(pane))
            pane->RemoveFromParent();
        HsReleaseView(pane);
    }
    if (content != nullptr)
        g_object_unref(content);
}

// ---- CDialog ----------------------------------------------------------------------------

CDialog::CDialog() : CDialog(0, nullptr) {}

CDialog::CDialog(UINT templateNumber, CWnd* parent)
    : m_nIDTemplate(static_cast<int>(templateNumber)),
      m_bEnded(0),
      m_nResult(0),
      m_pWindowController(nullptr),
      m_pViewController(nullptr)
{
    m_pParentWnd = parent;
    m_dwStyle |= 0x42;
}

CDialog::~CDialog()
{
    DestroyWindow();
    delete m_pViewController;
    delete m_pWindowController;
}

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    if (message == WM_CONTEXTMENU && reinterpret_cast<HWND>(wParam) != m_hWnd)
        return 1;
    if (message == WM_COMMAND && (wParam & 0xFFFF) == 1) {
        OnOK();
        return 1;
    }
    if (message == WM_COMMAND && (wParam & 0xFFFF) == 2) {
        OnCancel();
        return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::OnOK() { EndDialog(1); }
void CDialog::OnCancel() { EndDialog(2); }

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    m_bEnded = 1;
    // The modal loop checks the flag after every event; waking it makes it look now.
    g_main_context_wakeup(nullptr);
}

BOOL CDialog::OnInitDialog()
{
    if (m_hWnd == nullptr)
        return FALSE;
    CDataExchange dx(this, FALSE);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL save)
{
    if (m_hWnd == nullptr)
        return FALSE;
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

intptr_t CDialog::DoModal()
{
    HsLayerState& layer = HsLayer();
    // The program is ending on a terminate signal: no one is there to answer.
    if (layer.endingBySignal)
        return IDCANCEL;
    layer.captureView = nullptr;
    const std::string name = "DLG_" + std::to_string(m_nIDTemplate);
    CREATESTRUCT cs{};
    PreCreateWindow(cs);
    m_dwExStyle |= WS_EX_DIALOG;

    std::unique_ptr<HsDialogController> controller = LoadDialog(m_nIDTemplate);
    if (controller == nullptr) {
        HsLog("VT Plugin Internal Error! Failed to create Dialog controller");
        HsLog("%s", name.c_str());
        return 2;
    }
    // Centred on the screen, as the window system places dialogs.
    RECT screen{};
    HsVirtualScreen(&screen);
    cs.cx = controller->width;
    cs.cy = controller->height;
    cs.x = std::max<LONG>(0, (screen.right - screen.left - cs.cx) / 2);
    cs.y = std::max<LONG>(0, (screen.bottom - screen.top - cs.cy) / 2);
    cs.style = static_cast<LONG>(m_dwStyle);
    cs.dwExStyle = m_dwExStyle;
    CWnd* parent = m_pParentWnd;
    HsTopWindow* window = CreateLWindow(cs, this);
    m_pParentWnd = parent;
    if (window == nullptr || m_pWindow != window || !PlaceContent(*controller, m_hWnd)) {
        HsLog("VT Plugin Internal Error! Failed to create Dialog window");
        HsLog("%s", name.c_str());
        if (m_pWindow == window && window != nullptr)
            DestroyWindow();
        return 2;
    }
    controller->wnd = this;
    m_pWindowController = controller.release();
    window->m_title = m_pWindowController->title;
    HsNativeWindowTitle(window);
    if (HsNativeWindow* native = HsNativeOf(window)) {
        gtk_window_set_modal(GTK_WINDOW(native->window), TRUE);
        HsChooseDefaultButton(GTK_WINDOW(native->window));
    }

    m_bEnded = 0;
    m_nResult = 0;
    const LRESULT focusFirst = WindowProc(WM_INITDIALOG, 0, 0);
    if ((m_dwStyle & WS_VISIBLE) && m_pWindow != nullptr)
        ShowWindow(SW_SHOW);
    // OnInitDialog's TRUE asks for the keyboard in the first control that takes it (typing
    // into a dialog's only field went nowhere); a control it chose itself keeps it. Where that
    // is a push button, the default button takes it: a question's keys answer as its Return.
    if (HsNativeWindow* native = m_pWindow != nullptr ? HsNativeOf(m_pWindow) : nullptr;
        focusFirst != 0 && native != nullptr && gtk_window_get_focus(GTK_WINDOW(native->window)) == nullptr) {
        GtkWindow* dialog = GTK_WINDOW(native->window);
        gtk_widget_child_focus(native->window, GTK_DIR_TAB_FORWARD);
        GtkWidget* first = gtk_window_get_focus(dialog);
        GtkWidget* chosen = gtk_window_get_default_widget(dialog);
        if (first != nullptr && GTK_IS_BUTTON(first) && !GTK_IS_TOGGLE_BUTTON(first) && chosen != nullptr)
            gtk_widget_grab_focus(chosen);
    }

    HsRunModalLoop(this);
    CDataExchange dx(this, TRUE);
    DoDataExchange(&dx);
    if (m_hWnd != nullptr)
        WindowProc(WM_CLOSE, 0, 0);
    layer.captureView = nullptr;
    if (m_pWindow != nullptr)
        DestroyWindow();
    delete m_pWindowController;
    m_pWindowController = nullptr;
    return m_nResult;
}

BOOL CDialog::Create(UINT templateNumber, CWnd* parent)
{
    HsLayer().captureView = nullptr;
    m_nIDTemplate = static_cast<int>(templateNumber);
    const std::string name = "DLG_" + std::to_string(m_nIDTemplate);
    std::unique_ptr<HsDialogController> controller = LoadDialog(m_nIDTemplate);
    if (controller == nullptr) {
        ::MessageBox(nullptr, name.c_str(), "Internal Error! Failed to create Dialog vcontroller",
                     MB_OK);
        return FALSE;
    }
    if (parent == nullptr || !PlaceContent(*controller, parent->m_hWnd))
        return FALSE;
    controller->wnd = this;
    m_pParentWnd = parent;
    delete m_pViewController;
    m_pViewController = controller.release();
    m_hWnd = m_pViewController->pane;
    SetControlReference(m_hWnd, this);
    WindowProc(WM_CREATE, 0, 0);
    WindowProc(WM_INITDIALOG, 0, 0);
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::Create(const char*, CWnd*)
{
    ::MessageBox(nullptr, "CDialog::Create (LPCTSTR) should never be called!", "Message", MB_OK);
    return FALSE;
}

void HsRunModalLoop(CDialog* dialog)
{
    const bool plugin = HsLayer().pluginMode;
    if (plugin && HsModalDialogCount() == 0)
        HideMainMenu();
    HsModalDialogBegin();
    // Posted messages and timers are sources of the default context, so they run here too.
    // A terminate signal ends the dialog as Cancel does.
    HsLayerState& layer = HsLayer();
    while (dialog->m_bEnded == 0 && dialog->m_pWindow != nullptr && !layer.endingBySignal)
        g_main_context_iteration(nullptr, TRUE);
    if (dialog->m_bEnded == 0 && layer.endingBySignal)
        dialog->EndDialog(IDCANCEL);
    HsModalDialogEnd();
    if (plugin && HsModalDialogCount() == 0)
        ShowMainMenu();
    HsKillAllTimers(dialog);
}

int HsRunningModalDialogs() { return HsModalDialogCount(); }

// ---- colour and font choosers -----------------------------------------------------------

namespace {

gboolean AnswerChooser(gpointer data)
{
    HsSafeCall("chooser answer", [&] {
        if (g_chooserAnswer)
            g_chooserAnswer(GTK_DIALOG(data));
    });
    return G_SOURCE_REMOVE;
}

// Runs the chooser in a nested loop of the default context until it is answered or closed.
void RunChooser(GtkWidget* chooser) { HsRunChooser(chooser); }

void OnFontChanged(GObject*, GParamSpec*, gpointer)
{
    HsTrace("changeFont");
    g_fontChanged = true;
}

}  // namespace

void HsSetChooserAnswerForTests(std::function<void(GtkDialog*)> answer)
{
    g_chooserAnswer = std::move(answer);
}

int HsRunChooser(GtkWidget* chooser)
{
    if (gtk_window_get_transient_for(GTK_WINDOW(chooser)) == nullptr)
        gtk_window_set_transient_for(GTK_WINDOW(chooser), HsOwnerGtkWindow(nullptr));
    if (g_chooserAnswer)
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, AnswerChooser, chooser, nullptr);
    return HsRunGtkDialog(GTK_DIALOG(chooser));
}

BOOL ChooseColor(tagCHOOSECOLOR* record)
{
    if (record == nullptr || !HsNativeActive())
        return FALSE;
    GtkWidget* chooser = gtk_color_chooser_dialog_new("", nullptr);
    if (chooser == nullptr)
        return FALSE;
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
    const COLORREF colour = record->rgbResult;
    const GdkRGBA shown{(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        ((colour >> 16) & 0xFF) / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &shown);
    RunChooser(chooser);
    // There is no cancel: the colour shown last is the answer.
    GdkRGBA chosen{};
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &chosen);
    auto channel = [](double value) {
        return static_cast<COLORREF>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    };
    record->rgbResult = channel(chosen.red) | channel(chosen.green) << 8 | channel(chosen.blue) << 16;
    gtk_widget_destroy(chooser);
    return TRUE;
}

CColorDialog::CColorDialog(COLORREF colour, DWORD flags, CWnd* parent) : m_cc{}
{
    m_cc.lStructSize = sizeof m_cc;
    m_cc.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
    m_cc.rgbResult = colour;
    m_cc.Flags = flags;
}

intptr_t CColorDialog::DoModal() { return ChooseColor(&m_cc) ? 1 : 2; }

CFontDialog::CFontDialog(tagLOGFONT* font, DWORD, CDC* dc, CWnd* parent)
    : CDialog(2001, parent), m_cf{}
{
    m_cf.lStructSize = 104;
    m_cf.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
    m_cf.hDC = dc != nullptr ? dc->GetSafeHdc() : nullptr;
    m_cf.lpLogFont = font;
    m_cf.nSizeMax = 128;
    if (font != nullptr && font->lfPlatformFont == nullptr)
        CFont::CreateNSFont(font);
    g_fontChanged = false;
}

intptr_t CFontDialog::DoModal()
{
    tagLOGFONT* font = m_cf.lpLogFont;
    if (font == nullptr || !HsNativeActive())
        return 2;
    if (font->lfPlatformFont == nullptr)
        CFont::CreateNSFont(font);
    GtkWidget* chooser = gtk_font_chooser_dialog_new("", nullptr);
    if (chooser == nullptr)
        return 2;
    if (auto* shown = static_cast<HsFont*>(font->lfPlatformFont); shown != nullptr && shown->desc != nullptr)
        gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(chooser), shown->desc);
    g_fontChanged = false;
    g_signal_connect(chooser, "notify::font-desc", G_CALLBACK(OnFontChanged), nullptr);
    RunChooser(chooser);
    if (g_fontChanged) {
        PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(chooser));
        if (desc != nullptr) {
            if (HsFont* chosen = HsFontFromDescription(desc))
                CFont::SetNSFont(font, chosen);
            pango_font_description_free(desc);
        }
    }
    gtk_widget_destroy(chooser);
    return 1;
}
