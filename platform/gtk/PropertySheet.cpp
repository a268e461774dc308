// CPropertySheet and CPropertyPage: the sheet's window comes from the layer's own resource
// "KLCore_PropertySheet.ui" (tabs, OK, Cancel, Apply, Help); each page is a modeless dialog
// placed inside it, shown when its tab is chosen.
#include "hostshim/PropertySheet.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/private/Log.h"
#include "core/private/Menu.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/ControlBinding.h"
#include "gtk/private/DialogWindow.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/NibRef.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/Segments.h"
#include "gtk/private/Timers.h"
#include "hostshim/App.h"

namespace {

// Runs a tabbed modal dialog on GTK. DoModal takes the sheet's widgets out of the window they were
// loaded in, sets them as one view in a window of its own, creates the pages as modeless children
// and runs the modal loop. A button click reaches the sheet's WindowProc as WM_COMMAND with the
// control's number, and a tab change reaches OnNotify as TCN_SELCHANGE. Pages find the sheet
// through their parent pointer and switch its buttons through handles that are set only while
// DoModal runs.
constexpr const char* kSheetResource = "KLCore_PropertySheet";
// The sheet's controls by their number in the resource.
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kApply = 3;
constexpr int kTabs = 4;
constexpr int kHelp = 5;
// Where the pages stand in the sheet, and the room the tabs and buttons take around them.
constexpr int kPageLeft = 20;
constexpr int kPageTop = 60;
constexpr int kExtraWidth = 40;
constexpr int kExtraHeight = 120;
// SetWindowPos without moving, reordering, activating or animating.
constexpr UINT kSizeOnly = 181;

// One of the sheet's buttons, answering through its widget.
class SheetButton : public HsControl {
public:
    // Holds its own reference, so the widget stays valid for as long as this object does. The
    // widget need not be a GtkButton: the type checks below then give an empty text, and
    // SheetControl refuses and logs it.
    explicit SheetButton(GtkWidget* widget) : m_widget(GTK_WIDGET(g_object_ref(widget))) {}
    ~SheetButton() override { g_object_unref(m_widget); }

    bool IsButton() const override { return GTK_IS_BUTTON(m_widget); }
    CString GetText() const override
    {
        const char* label = GTK_IS_BUTTON(m_widget) ? gtk_button_get_label(GTK_BUTTON(m_widget)) : nullptr;
        return CString(label != nullptr ? label : "");
    }
    void SetText(const char* text) override
    {
        if (GTK_IS_BUTTON(m_widget))
            gtk_button_set_label(GTK_BUTTON(m_widget), text);
    }
    bool IsEnabled() const override { return gtk_widget_get_sensitive(m_widget); }
    void SetEnabled(bool enabled) override { gtk_widget_set_sensitive(m_widget, enabled); }

    GtkWidget* m_widget;
};

// A control of the sheet whose class name the log lines give when it is not a button.
const char* ClassName(HWND view)
{
    // A dead view, a view without a control and a control of another class all end as "none",
    // because dynamic_cast of a null pointer is null too.
    auto* button = HsViewIsLive(view) ? dynamic_cast<SheetButton*>(view->m_control) : nullptr;
    return button != nullptr ? G_OBJECT_TYPE_NAME(button->m_widget) : "none";
}

}  // namespace

// The loaded sheet: its widgets standing as one view inside the window, and the numbered
// controls' views and records.
struct HsSheetController {
    ~HsSheetController();

    // Set before the click handlers are connected, since OnClicked sends its message to this
    // pointer.
    CPropertySheet* sheet = nullptr;
    GtkWidget* content = nullptr;  // one reference held
    HWND pane = nullptr;           // one reference held
    std::vector<HWND> views;       // one reference each
    // The views' m_control point straight at these objects. Holding them by unique_ptr keeps their
    // addresses fixed while the vector grows.
    std::vector<std::unique_ptr<HsControl>> buttons;  // SheetButtons
    int width = 0;
    int height = 0;
};

HsSheetController::~HsSheetController()
{
    // The control pointers are cleared here because the buttons vector is freed only after this
    // body; a view still referenced elsewhere would otherwise keep a dangling pointer.
    for (HWND view : views) {
        if (HsViewIsLive(view))
            view->m_control = nullptr;
        HsReleaseView(view);
    }
    if (HsViewIsLive(pane))
        pane->RemoveFromParent();
    HsReleaseView(pane);
    if (content != nullptr)
        g_object_unref(content);
}

namespace {

// ---- clicked ----------------------------------------------------------------------------

struct ButtonBinding {
    // A plain pointer: the controller must outlive the widget's last click. DoModal and the
    // sheet's destructor therefore destroy the window first and delete the controller afterwards.
    HsSheetController* controller;
    HWND view;
};

void OnClicked(GtkButton*, gpointer data)
{
    HsSafeCall("CWndWindowController::onButton()", [&] {
        auto* binding = static_cast<ButtonBinding*>(data);
        // The low 16 bits carry the control's number and the high ones 102. Apply, number 3, gives
        // 0x660003, and WindowProc masks that back to 3.
        const WPARAM wParam = (static_cast<WPARAM>(102) << 16) | (static_cast<WPARAM>(binding->view->m_tag) & 0xFFFF);
        DispatchToMessageMap(binding->controller->sheet, WM_COMMAND, wParam,
                             reinterpret_cast<LPARAM>(binding->view));
    });
}

// GLib calls this when the click handler's closure goes, so each binding is freed once, with its
// connection.
void FreeBinding(gpointer data, GClosure*) { delete static_cast<ButtonBinding*>(data); }

// ---- loading ----------------------------------------------------------------------------

// Reads the sheet's resource: the first window's child becomes the sheet's content. Null on
// failure.
std::unique_ptr<HsSheetController> LoadSheet()
{
    // The list is released on both paths. That destroys the loaded window, so whatever is kept
    // from it must be taken out before then.
    HsNibRef* nib = AfxGetNibRef();
    if (!AfxLoadNib(nib, kSheetResource)) {
        AfxReleaseNibRef(nib);
        return nullptr;
    }
    std::unique_ptr<HsSheetController> controller;
    for (GObject* object : nib->objects) {
        // The list also holds top-level objects that are no windows, and an empty window has
        // nothing to offer. If no window qualifies, the controller stays null and DoModal gives
        // up.
        if (!GTK_IS_WINDOW(object) || gtk_bin_get_child(GTK_BIN(object)) == nullptr)
            continue;
        GtkWindow* window = GTK_WINDOW(object);
        controller = std::make_unique<HsSheetController>();
        GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
        // The reference is taken before the removal, which drops the window's own; in the other
        // order the content could be freed in between.
        controller->content = GTK_WIDGET(g_object_ref(content));
        gtk_container_remove(GTK_CONTAINER(window), content);
        gint width = 0;
        gint height = 0;
        gtk_window_get_default_size(window, &width, &height);
        GtkRequisition natural{};
        gtk_widget_get_preferred_size(content, nullptr, &natural);
        // The larger size wins. A default width of 400 with a natural width of 450 gives 450, and
        // an unset default, which GTK reports as -1, leaves the natural one.
        controller->width = std::max(width, natural.width);
        controller->height = std::max(height, natural.height);
        break;
    }
    AfxReleaseNibRef(nib);
    return controller;
}

// Puts the content into the window's content view as one view, with a view for each of the
// numbered controls found in it.
void PlaceSheet(HsSheetController& controller, HWND contentView)
{
    // The view and the widget point at each other, through m_native and kViewKey. The reference
    // that comes with the new view passes to the controller, whose destructor releases it.
    HWND pane = HWND__::Make(0, 0, contentView->m_width, contentView->m_height);
    pane->m_native = controller.content;
    g_object_set_data(G_OBJECT(controller.content), kViewKey, pane);
    gtk_widget_set_parent(controller.content, HsWidgetOf(contentView));
    gtk_widget_show(controller.content);
    contentView->AddChild(pane);
    controller.pane = pane;
    for (int id : {kOk, kCancel, kApply, kTabs, kHelp}) {
        // These views serve as handles to the numbered controls, so they have no size of their
        // own. Number and parent are set before the widget is looked up, because the lookup is
        // given nothing but the view.
        HWND view = HWND__::Make(0, 0, 0, 0);
        view->m_tag = id;
        pane->AddChild(view);
        controller.views.push_back(view);
        GtkWidget* widget = HsDialogControlWidget(view);
        // A view without a widget stays in the list, and ControlView passes over it later. The
        // tabs get no SheetButton: HsSegmentsOfView supplies their record.
        if (widget == nullptr || id == kTabs)
            continue;
        controller.buttons.push_back(std::make_unique<SheetButton>(widget));
        view->m_control = controller.buttons.back().get();
        if (GTK_IS_BUTTON(widget))
            g_signal_connect_data(widget, "clicked", G_CALLBACK(OnClicked),
                                  new ButtonBinding{&controller, view}, FreeBinding,
                                  static_cast<GConnectFlags>(0));
    }
}

// Gives null also when the view exists but the resource has no widget for its number, so callers
// need only test for null.
HWND ControlView(const HsSheetController& controller, int id)
{
    for (HWND view : controller.views)
        if (view->m_tag == id && HsDialogControlWidget(view) != nullptr)
            return view;
    return nullptr;
}

// The page's tab label: the identifier (GtkBuilder id) of its dialog's content, unless that
// is missing or a number.
std::string PageLabel(CPropertyPage* page, int index)
{
    // An id such as "General" becomes the label. "1021" has digits only and "___object_3___" is a
    // generated name, so both fall back to the index, which counts from 0: the first page reads
    // "Pg 0".
    GtkWidget* content = HsWidgetOf(page->m_hWnd);
    const char* id = content != nullptr && GTK_IS_BUILDABLE(content)
                         ? gtk_buildable_get_name(GTK_BUILDABLE(content))
                         : nullptr;
    // GtkBuilder names objects without an id "___object_<n>___".
    const bool named = id != nullptr && *id != '\0' && std::string(id).rfind("___", 0) != 0 &&
                       std::string(id).find_first_not_of("0123456789") != std::string::npos;
    if (named && HsIsUtf8Text(id))
        return id;
    char label[32];
    std::snprintf(label, sizeof label, "Pg %d", index);
    return label;
}

int PageCount(const CPropertySheet& sheet) { return sheet.m_pages.GetSize(); }

// Any index outside the list gives null, so a selection of -1 can be passed in without a check.
CPropertyPage* PageAt(const CPropertySheet& sheet, int index)
{
    return index >= 0 && index < sheet.m_pages.GetSize() ? static_cast<CPropertyPage*>(sheet.m_pages.GetAt(index))
                                                         : nullptr;
}

// Null while the page has no parent or when its parent is no property sheet; the page methods then
// leave the buttons alone.
CPropertySheet* SheetOf(const CPropertyPage& page)
{
    return dynamic_cast<CPropertySheet*>(page.m_pParentWnd);
}

// The sheet's button with that view, or null (nothing is logged without a sheet or a view).
HsControl* SheetControl(CPropertySheet* sheet, HWND view, const char* logLine)
{
    if (sheet == nullptr || !HsViewIsLive(view))
        return nullptr;
    HsControl* control = view->m_control;
    // A view without a control is logged like one whose control is no button; ClassName then
    // reports "none".
    if (control == nullptr || !control->IsButton()) {
        HsLog("%s %s", logLine, ClassName(view));
        return nullptr;
    }
    return control;
}

}  // namespace

// ---- CPropertyPage ----------------------------------------------------------------------

CPropertyPage::CPropertyPage() : CPropertyPage(static_cast<UINT>(-1), static_cast<UINT>(-1)) {}

CPropertyPage::CPropertyPage(UINT templateNumber, UINT caption)
    : CDialog(templateNumber, nullptr),
      m_nCaption(static_cast<int>(caption)),
      m_bModified(0),
      m_dwHelpFlags(0),
      m_dwHelpContext(0)
{
}

CPropertyPage::CPropertyPage(const char*, UINT caption) : CPropertyPage(static_cast<UINT>(-1), caption) {}

// Turns Apply off. The page's modified flag is not touched here: the sheet's WindowProc clears it
// once this call returns, which also covers overrides that do not call this one.
BOOL CPropertyPage::OnApply()
{
    CPropertySheet* sheet = SheetOf(*this);
    if (sheet != nullptr)
        if (HsControl* apply = SheetControl(sheet, sheet->m_hApply,
                                            "CPropertyPage::OnApply( ) - returned controlRef is not type NSButton"))
            apply->SetEnabled(false);
    return TRUE;
}

void CPropertyPage::SetModified(bool changed)
{
    // The flag is stored before the sheet is looked up, so it is kept even when there is no Apply
    // button to switch.
    m_bModified = changed ? 1 : 0;
    CPropertySheet* sheet = SheetOf(*this);
    HsControl* apply = SheetControl(sheet, sheet != nullptr ? sheet->m_hApply : nullptr,
                                    "CPropertyPage::OnApply( ) - returned controlRef is not type NSButton");
    if (apply == nullptr)
        return;
    // Apply stays on while any page has changes waiting.
    bool waiting = false;
    // The scan covers every page, this one included. If pages 0 and 2 are modified and page 0
    // calls SetModified(false), page 2 still keeps Apply on.
    for (int i = 0; i < PageCount(*sheet); ++i)
        if (CPropertyPage* page = PageAt(*sheet, i); page != nullptr && page->m_bModified)
            waiting = true;
    apply->SetEnabled(waiting);
}

// Changes the label only. The button keeps its number, so a click is handled just as before.
void CPropertyPage::CancelToClose()
{
    CPropertySheet* sheet = SheetOf(*this);
    if (sheet != nullptr && HsViewIsLive(sheet->m_hCancel) && sheet->m_hCancel->m_control != nullptr)
        sheet->m_hCancel->m_control->SetText("Close");
}

// ---- CPropertySheet ---------------------------------------------------------------------

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT firstPage)
    : CDialog(2001, parent),
      m_strCaption(caption != nullptr ? caption : ""),
      m_nFirstPage(firstPage),
      m_hApply(nullptr),
      m_hTab(nullptr),
      m_hHelp(nullptr),
      m_hCancel(nullptr),
      m_dwHelpFlags(0),
      m_dwHelpContext(0),
      m_pSheetController(nullptr)
{
}

// The window goes before the controller, because the click bindings on its widgets point at the
// controller. After a finished DoModal the pointer is null and the delete does nothing.
CPropertySheet::~CPropertySheet()
{
    DestroyWindow();
    delete m_pSheetController;
}

// Stores the pointer, not a copy, so the page must live until DoModal has returned. Pages get
// their window and tab before the modal loop starts; one added during the loop gets neither.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (page != nullptr)
        m_pages.Add(page);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // OK and Apply share the page loop, and OK then ends the dialog through OnOK. Cancel is not
    // treated here and goes on to CDialog. A result of 1 means the command is used up.
    if (message == WM_COMMAND) {
        const UINT id = wParam & 0xFFFF;
        if (id == kOk || id == kApply) {
            for (int i = 0; i < PageCount(*this); ++i) {
                CPropertyPage* page = PageAt(*this, i);
                // Pages without a live window or without changes are passed over, so OnApply runs
                // only where something is waiting.
                if (page == nullptr || !HsViewIsLive(page->m_hWnd) || !page->m_bModified)
                    continue;
                page->OnApply();
                // Cleared after OnApply, so a SetModified(true) made inside that call does not
                // last.
                page->m_bModified = 0;
            }
            if (id == kOk)
                OnOK();
            return 1;
        }
        if (id == kHelp)
            return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Both the code and the sender must match, so notifications from other controls go straight to
    // the base class.
    if (header->code == TCN_SELCHANGE && header->hwndFrom == m_hTab) {
        HsSegments* tabs = HsSegmentsOfView(m_hTab);
        // The tab record has already taken the new selection when this arrives, because OnToggled
        // selects before it notifies.
        const int chosen = tabs != nullptr ? tabs->m_selected : -1;
        if (chosen >= 0) {
            // Hiding all the pages first means the previous one need not be remembered.
            for (int i = 0; i < PageCount(*this); ++i)
                if (CPropertyPage* page = PageAt(*this, i); page != nullptr && HsViewIsLive(page->m_hWnd))
                    page->ShowWindow(SW_HIDE);
            if (CPropertyPage* page = PageAt(*this, chosen); page != nullptr && HsViewIsLive(page->m_hWnd)) {
                page->ShowWindow(SW_SHOW);
                // Help needs bit 0 in both flags: sheet 1 with page 0 turns it off, sheet 3 with
                // page 1 turns it on.
                if (HsViewIsLive(m_hHelp) && m_hHelp->m_control != nullptr)
                    m_hHelp->m_control->SetEnabled((m_dwHelpFlags & 1) && (page->m_dwHelpFlags & 1));
            }
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// Blocks until the sheet is closed. The failure paths return 2, the same value as a cancelled
// sheet, so the caller cannot tell them apart by the result.
intptr_t CPropertySheet::DoModal()
{
    HsLayerState& layer = HsLayer();
    HsTrace("CPropertySheet dlgInstance=%p", static_cast<void*>(AfxGetInstanceHandle()));
    HsTrace("CPropertySheet hInstance=%p", static_cast<void*>(layer.instance));
    // The sheet's window is the layer's own resource.
    HsResourceScope callers(layer.instance);

    std::unique_ptr<HsSheetController> controller = LoadSheet();
    if (controller == nullptr) {
        HsLog("KLCore_PropertySheet Internal Error! Failed to create CPropertySheet controller");
        return 2;
    }
    RECT screen{};
    HsVirtualScreen(&screen);
    CREATESTRUCT cs{};
    PreCreateWindow(cs);
    cs.cx = controller->width;
    cs.cy = controller->height;
    // Centres the window: a 600 by 400 sheet on a 1920 by 1080 screen goes to 660, 340. The lower
    // limit of 0 keeps the top left corner reachable when the sheet is larger than the screen.
    cs.x = std::max<LONG>(0, (screen.right - screen.left - cs.cx) / 2);
    cs.y = std::max<LONG>(0, (screen.bottom - screen.top - cs.cy) / 2);
    cs.style = static_cast<LONG>(m_dwStyle);
    m_dwExStyle |= WS_EX_DIALOG;
    cs.dwExStyle = m_dwExStyle;
    // Saved and put back around CreateLWindow, so the sheet keeps the parent its constructor was
    // given.
    CWnd* parent = m_pParentWnd;
    HsTopWindow* window = CreateLWindow(cs, this);
    m_pParentWnd = parent;
    if (window == nullptr || m_pWindow != window || HsWidgetOf(m_hWnd) == nullptr) {
        HsLog("KLCore_PropertySheet Internal Error! Failed to create CPropertySheet window");
        // Destroys the window only if it is still the one attached to this sheet.
        if (window != nullptr && m_pWindow == window)
            DestroyWindow();
        return 2;
    }
    controller->sheet = this;
    PlaceSheet(*controller, m_hWnd);
    // Ownership moves to the member here; it is deleted at the end of this method or in the
    // destructor.
    m_pSheetController = controller.release();
    if (!m_strCaption.IsEmpty()) {
        window->m_title = static_cast<const char*>(m_strCaption);
        HsNativeWindowTitle(window);
    }
    if (HsNativeWindow* native = HsNativeOf(window)) {
        gtk_window_set_modal(GTK_WINDOW(native->window), TRUE);
        HsChooseDefaultButton(GTK_WINDOW(native->window));
    }
    // Reset before WM_INITDIALOG, so a second run does not inherit the first one's result and
    // nothing set during initialisation is wiped.
    m_bEnded = 0;
    m_nResult = 0;
    WindowProc(WM_INITDIALOG, 0, 0);
    if (m_dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);

    // The pages are the program's.
    HsTrace("CPropertySheet Setting dlgInstance to load dialogs");
    // The pages' templates are looked up through the resource handle, so it is switched while they
    // are created and put back before the modal loop.
    const HMODULE sheetHandle = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxGetInstanceHandle() != nullptr ? AfxGetInstanceHandle() : layer.instance);

    m_hCancel = ControlView(*m_pSheetController, kCancel);
    m_hApply = ControlView(*m_pSheetController, kApply);
    m_hTab = ControlView(*m_pSheetController, kTabs);
    m_hHelp = ControlView(*m_pSheetController, kHelp);
    const std::pair<HWND, const char*> found[] = {
        {m_hCancel, "CPropertySheet - error! Cancel control not found"},
        {m_hApply, "CPropertySheet - error! Apply control not found"},
        {m_hTab, "CPropertySheet - error! Tab control not found"},
        {m_hHelp, "CPropertySheet - error! Help control not found"}};
    for (const auto& [view, line] : found)
        if (view == nullptr)
            HsLog("%s", line);
    // No page has reported a change yet; SetModified turns Apply on.
    if (m_hApply != nullptr && m_hApply->m_control != nullptr)
        m_hApply->m_control->SetEnabled(false);
    if (GtkWidget* help = HsDialogControlWidget(m_hHelp))
        gtk_widget_hide(help);

    // The count is set before any label, because SetLabel ignores an index beyond it.
    HsSegments* tabs = HsSegmentsOfView(m_hTab);
    if (tabs != nullptr)
        tabs->SetCount(PageCount(*this));
    int widest = 0;
    int tallest = 0;
    for (int i = 0; i < PageCount(*this); ++i) {
        CPropertyPage* page = PageAt(*this, i);
        // A page that cannot be created keeps its tab, with an empty label, so tab and page
        // indices still agree.
        if (!page->Create(static_cast<UINT>(page->m_nIDTemplate), this))
            continue;
        RECT client{};
        page->GetClientRect(&client);
        page->MoveWindow(kPageLeft, kPageTop, client.right, client.bottom);
        widest = std::max<int>(widest, client.right);
        tallest = std::max<int>(tallest, client.bottom);
        page->ShowWindow(i == 0 ? SW_SHOW : SW_HIDE);
        if (tabs != nullptr)
            tabs->SetLabel(i, PageLabel(page, i));
    }
    // Selecting from code sends no TCN_SELCHANGE, so the loop above has to show page 0 itself.
    if (tabs != nullptr)
        tabs->Select(0);

    // Up to nine pages, the largest page sets the size: 400 by 300 gives 440 by 420. With ten or
    // eleven the row of tabs sets the width instead. Beyond that the window keeps the size it was
    // created with.
    const int pages = PageCount(*this);
    if (pages <= 9)
        SetWindowPos(nullptr, 0, 0, widest + kExtraWidth, tallest + kExtraHeight, kSizeOnly);
    else if (pages <= 11 && tabs != nullptr)
        SetWindowPos(nullptr, 0, 0, tabs->NaturalWidth() + 20, tallest + kExtraHeight, kSizeOnly);
    // The sheet's own controls follow the window's size.
    if (HsViewIsLive(m_pSheetController->pane)) {
        ResizeAndPlaceObject(m_pSheetController->pane, 0, 0, window->m_width, window->m_height);
        HsNativeViewFrame(m_pSheetController->pane);
    }
    ShowWindow(SW_SHOW);
    if (pages > 0 && tabs != nullptr) {
        tabs->Select(0);
        if (CPropertyPage* first = PageAt(*this, 0); HsViewIsLive(first->m_hWnd))
            first->ShowWindow(SW_SHOW);
    }

    AfxSetResourceHandle(sheetHandle);
    HsRunModalLoop(this);
    // The pages are closed while the sheet's window still exists, and the sheet follows.
    for (int i = 0; i < PageCount(*this); ++i)
        if (CPropertyPage* page = PageAt(*this, i); HsViewIsLive(page->m_hWnd))
            page->WindowProc(WM_CLOSE, 0, 0);
    // From here on SetModified and CancelToClose find no button and do nothing.
    m_hApply = m_hTab = m_hHelp = m_hCancel = nullptr;
    if (m_hWnd != nullptr)
        WindowProc(WM_CLOSE, 0, 0);
    // Covers a window that is still there after WM_CLOSE. The controller is deleted only after it,
    // since the click handlers use it.
    if (m_pWindow != nullptr)
        DestroyWindow();
    delete m_pSheetController;
    m_pSheetController = nullptr;
    // A sheet closed without OK or Cancel was cancelled.
    return m_nResult != 0 ? m_nResult : 2;
}
