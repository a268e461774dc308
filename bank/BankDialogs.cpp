// The bank window's dialogs.
#include "bank/BankDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bank/BankOpsSupport.h"
#include "bank/BankRandom.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"

using namespace bankops;

namespace {

// Shows the bank's dialogs and hands the user's choices back through members or a caller's buffer.
// The caller sets the inputs before showing a dialog, OnInitDialog fills the controls from them,
// and OnOK reads the result before the window goes away. BankDialog adds a shared rule, closing
// when the dialog loses activation; the audition dialog has its own form of it. The audition
// dialog plays patches of a new bank and stores copies of them, with the slider passing its
// position to a timer. In the generator, the graph turns mouse positions into percentages and
// calls its owner, which makes patches or records the points.
constexpr UINT kMsgActivate = 219;
constexpr UINT kMsgHScroll = 220;
constexpr UINT kCmdHelp = 998;
constexpr int kEditChange = 4;   // EN_CHANGE
constexpr int kLineBuffer = 96;  // holds what GetPatchName writes
// Where the generator's graph lies in its dialog's layout.
constexpr int kGraphLeft = 148;
constexpr int kGraphTop = 152;
constexpr int kGraphWidth = 284;
constexpr int kGraphHeight = 274;

// WM_COMMAND carries the notification code in the high word of wParam and the control's id in the
// low word. An activation message has its state in that low word, so Control serves for both.
UINT Code(WPARAM wParam) { return static_cast<UINT>(wParam >> 16); }
int Control(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }

void ShowOrHide(CWnd* dialog, int id, bool show)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd* dialog, int id, bool enable)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

// The list line of patch i of a bank: its NAME entry or its decoded name.
std::string BankLine(DataFile* bank, unsigned i)
{
    const Synth* s = GetSynth(bank);
    char name[kLineBuffer] = {};
    if (s == nullptr)
        return {};
    if (s->m_namesInNamePart != 0) {
        // The precision bounds the read as well as the output: an entry that fills all its 32
        // characters has no terminating zero.
        if (const char* entry = NameEntry(bank, i))
            std::snprintf(name, sizeof name, "%.32s", entry);
        return name;
    }
    const BankSpan span = FirstPatchSpan(bank);
    // Formed in 64 bits because the offset passed to BankRealOfs has 32; a patch beyond that range
    // gets an empty line instead of another patch's name.
    const uint64_t logical = uint64_t(i) * s->m_patchStride + s->m_paramOffset;
    if (span.data == nullptr || logical > UINT32_MAX)
        return {};
    const DWORD declared = s->m_nameLength;
    // The declared length is cut to 95 characters, which leaves room for the end in the 96-byte
    // buffer.
    BankDispString(s, span.data, span.length, name, sizeof name,
                   static_cast<int>(std::min<DWORD>(declared, kLineBuffer - 1)),
                   BankRealOfs(s, static_cast<unsigned>(logical)), s->m_nameOffset, s->m_nameEncoding);
    return name;
}

}  // namespace

// ---- Shared ------------------------------------------------------------------------------------

void BankDialog::OnOK()
{
    // Must come first: closing takes the activation away, and with autoCancel still set MessageMap
    // could answer that with a cancel in the middle of the OK.
    autoCancel = 0;
    CDialog::OnOK();
}

int BankDialog::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A low word of 0 means the window is being deactivated. The dialog then cancels itself,
    // provided that both settings, read with -1, allow it.
    if (message == kMsgActivate && autoCancel != 0 && Control(wParam) == 0 && basics != nullptr &&
        basics->AutoClosePluginDlg(-1) != 0 && basics->MainEnvironment(-1) != 0)
        SendMessage(WM_COMMAND, IDCANCEL, 0);
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- Audition ----------------------------------------------------------------------------------

VTBankAuditionDlg::VTBankAuditionDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void VTBankAuditionDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The controls are attached on the loading pass only; the saving pass has nothing to attach.
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kList, list);
        DDX_Control(dx, kSlider, slider);
    }
}

BOOL VTBankAuditionDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    synth = GetSynth(newBank);
    const BankSpan span = FirstPatchSpan(newBank);
    firstPatchData = span.data;
    const unsigned count = synth != nullptr ? static_cast<unsigned>(synth->m_patchCount) : 0;
    list.SetUserEdit(true);
    // Each patch gets a line, even one with an empty name, so that the list index is also the
    // patch number in the new bank. Auditioning and storing rely on that.
    for (unsigned i = 0; i < count; ++i)
        list.AddString(BankLine(newBank, i).c_str());
    CheckDlgButton(kPlayTones, basics != nullptr && basics->MainBankAuditionPlayTones(-1) != 0 ? 1 : 0);
    CheckDlgButton(kVerify, basics != nullptr && basics->MainBankAuditionVerify(-1) != 0 ? 1 : 0);
    // The range is 0 to count - 1, kept at 0 for an empty bank, which would otherwise give -1.
    slider.SetRange(0, std::max(0, static_cast<int>(count) - 1));
    SetDlgItemText(kName, "");
    ShowOrHide(this, kHidden, false);
    // The timer carries out the auditions that the slider asks for; see WM_TIMER in MessageMap.
    SetTimer(kTimer, 100, nullptr);
    EnableButtons();
    return result;
}

void VTBankAuditionDlg::Audition(int i)
{
    if (basics == nullptr || newBank == nullptr || i < 0)
        return;
    auditionTicks.push_back(GetTickCount());
    // The macro run of a bank patch is the bank document's: one without a window over the new
    // bank, which it gives back afterwards.
    auto* services = new VTBasics;
    services->InitBasics(basics);
    {
        VTBankDoc auditioner(services, newBank, nullptr, nullptr);
        // Makes BankOut skip its program-change branch and send the patch's bytes: the instrument
        // cannot be expected to hold a patch of the new bank.
        auditioner.forceMacroAudition = 1;
        auditioner.BankOut(i, false);
        auditioner.SetDataFile(nullptr);
    }
    // BankOut sends the patch without playing anything, so the tones are played here, after it and
    // only if the option is on.
    if (synth != nullptr && basics->MainBankAuditionPlayTones(-1) != 0)
        basics->PlayTonesPort(0, synth->m_auditionChannel, synth->m_portOut);
}

void VTBankAuditionDlg::OnSelchangePatchList()
{
    const int i = list.GetCurSel();
    if (i < 0)
        return;
    slider.SetPos(i);
    // A choice in the list is auditioned at once, whereas a slider movement waits for the timer.
    Audition(i);
    CString text;
    list.GetText(i, text);
    SetDlgItemText(kName, text);
    EnableButtons();
}

void VTBankAuditionDlg::EnableButtons()
{
    const bool selected = list.GetCurSel() >= 0;
    char text[32] = {};
    GetDlgItemText(kDestination, text, sizeof text);
    const long n = text[0] != 0 ? std::strtol(text, nullptr, 10) : -1;
    const DataFile* bank = bankWnd != nullptr ? bankWnd->dataFile : nullptr;
    const Synth* own = GetSynth(bank);
    // Places count from 0: a bank of 128 patches takes 0 to 127. An empty field was turned into -1
    // above and is no place.
    const bool place = text[0] != 0 && own != nullptr && n >= 0 && n < static_cast<long>(own->m_patchCount);
    // Storing into the bank needs a selected patch and a valid place; storing into the collection
    // needs only the patch.
    EnableItem(this, kStoreBank, selected && place);
    EnableItem(this, kStore, selected);
}

DataFile* VTBankAuditionDlg::CopyPatch(int i)
{
    DataFile* patch = bankWnd != nullptr ? bankWnd->doc->CreatePatch(i, newBank) : nullptr;
    // NoPatchType() is a marker, compared by address and distinct from null, which stands for the
    // size mismatch below. Neither is passed on, so callers test for null alone.
    if (patch == NoPatchType()) {
        MessageBox("The associated Patch component for this\nBank Editor must be in\nthe Studio Setup!",
                   kCaption, MB_OK);
        return nullptr;
    }
    if (patch == nullptr) {
        MessageBox("Transfer failed! The sizes of the SysEx buffers are different", kCaption, MB_OK);
        return nullptr;
    }
    // The copy counts as defined from here on, whatever the new bank said: the flag for the whole
    // file goes, and then bit 0, which belongs to the file's single patch.
    if (DFXtra* x = GetXtra(patch))
        x->m_notDefined = 0;
    if (patch->m_pBdef != nullptr && patch->m_bdefLen > 0)
        patch->m_pBdef[0] &= 0xFE;
    return patch;
}

std::string VTBankAuditionDlg::StoreAllName(int i) const
{
    CString text;
    list.GetText(i, text);
    std::string name = std::string(namePrefix) + static_cast<const char*>(text);
    char number[8];
    std::snprintf(number, sizeof number, "%3.3d", i);
    // The three-digit number goes in behind the first two characters, where the cut below seldom
    // reaches it. Prefix "AB", list line "Bass" and patch 7 give "AB007Bass", which a name length
    // of 8 cuts to "AB007Bas". A name of fewer than two characters gets the number at its end.
    name.insert(std::min<size_t>(2, name.size()), number);
    const DWORD length = synth != nullptr ? DWORD{synth->m_nameLength} : 0;
    const size_t keep = synth != nullptr && synth->m_namesInNamePart != 0 ? kNameChars : length;
    if (name.size() > keep)
        name.resize(keep);
    return name;
}

bool VTBankAuditionDlg::StorePatchToCollection(int i, bool useNameField)
{
    DataFile* patch = CopyPatch(i);
    if (patch == nullptr)
        return false;
    const Synth* ps = GetSynth(patch);
    std::string name;
    // A single store takes the name from the field, but only if the user has changed it from the
    // list line; otherwise the patch keeps its own name. Storing all builds names from the prefix
    // and leaves the patches' names alone when there is none.
    if (useNameField) {
        char typed[kLineBuffer] = {};
        GetDlgItemText(kName, typed, sizeof typed);
        CString line;
        list.GetText(i, line);
        if (typed[0] != 0 && std::strcmp(typed, line) != 0)
            name = typed;
    } else if (namePrefix[0] != 0) {
        name = StoreAllName(i);
    }
    if (!name.empty() && ps != nullptr) {
        if (ps->m_namesInNamePart != 0 && patch->m_pName != nullptr) {
            // The old name is cleared first so that none of it shows behind a shorter new one.
            // Both calls are bounded by the actual length of the part.
            std::memset(patch->m_pName, 0, std::min<DWORD>(patch->m_nameLen, kNameEntry));
            std::memcpy(patch->m_pName, name.data(),
                        std::min<size_t>({name.size(), kNameChars, patch->m_nameLen}));
        } else if (patch->m_pBody != nullptr && ps->m_headerSize <= patch->m_bodyLen) {
            const DWORD declared = ps->m_nameLength;
            BankWriteString(ps, patch->m_pBody + ps->m_headerSize,
                            static_cast<int>(patch->m_bodyLen - ps->m_headerSize), name.c_str(),
                            static_cast<int>(std::min<DWORD>(declared, 64)), SinglePatchOffset(ps),
                            ps->m_nameOffset, ps->m_nameEncoding);
        }
    }
    if (!bankWnd->SendToCollection(patch))
        return false;
    return true;
}

void VTBankAuditionDlg::OnBnClickedStorebank()
{
    const int i = list.GetCurSel();
    char text[32] = {};
    GetDlgItemText(kDestination, text, sizeof text);
    const Synth* own = GetSynth(bankWnd != nullptr ? bankWnd->dataFile : nullptr);
    const long n = std::strtol(text, nullptr, 10);
    // The same conditions as in EnableButtons, tested again on the field as it is now, before the
    // number is used as a place.
    if (i < 0 || text[0] == 0 || own == nullptr || n < 0 || n >= static_cast<long>(own->m_patchCount))
        return;
    DataFile* patch = CopyPatch(i);
    if (patch == nullptr)
        return;
    bankWnd->StoreIntoBank(patch, static_cast<int>(n));
    // The copy is still this dialog's after StoreIntoBank and has to be freed here.
    FreeDataFile(patch);
    // The destination moves on by one, so that repeated stores fill successive places. After place
    // 127 of 128 the field shows 128, and EnableButtons disables the button.
    std::snprintf(text, sizeof text, "%ld", n + 1);
    SetDlgItemText(kDestination, text);
    EnableButtons();
}

bool VTBankAuditionDlg::AskClose()
{
    // With the verify box unchecked, closing needs no answer.
    if (IsDlgButtonChecked(kVerify) == 0)
        return true;
    return MessageBox("Except for those patches already stored,\nall of the patches listed in this "
                      "dialog will be lost!\n\nAre you sure you want to close?",
                      kCaption, MB_YESNO) == IDYES;
}

void VTBankAuditionDlg::OnOK()
{
    if (!AskClose())
        return;
    // The timer stops only after the user has agreed; a refused close leaves the slider's
    // auditions running.
    KillTimer(kTimer);
    CDialog::OnOK();
}

void VTBankAuditionDlg::OnCancel()
{
    // askOnCancel is 0 when the dialog closes itself on losing activation, where a question would
    // get in the way of the window the user went to.
    if (askOnCancel != 0 && !AskClose())
        return;
    KillTimer(kTimer);
    CDialog::OnCancel();
}

int VTBankAuditionDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (Control(wParam)) {
        case kList:
            if (Code(wParam) == LBN_SELCHANGE)
                OnSelchangePatchList();
            return 1;
        case kDestination:
            if (Code(wParam) == kEditChange)
                EnableButtons();
            return 1;
        case kPlayTones:
            if (basics != nullptr)
                basics->MainBankAuditionPlayTones(static_cast<int>(IsDlgButtonChecked(kPlayTones)));
            return 1;
        case kVerify:
            if (basics != nullptr)
                basics->MainBankAuditionVerify(static_cast<int>(IsDlgButtonChecked(kVerify)));
            return 1;
        case kStore:
            if (list.GetCurSel() >= 0 && StorePatchToCollection(list.GetCurSel(), true))
                MessageBox("Patch added to Collection...", kCaption, MB_OK);
            return 1;
        case kStoreAll: {
            bool all = true;
            // Stops at the first patch that cannot be stored. The ones before it stay in the
            // collection, and the closing message is left out.
            for (int i = 0; i < list.GetCount() && all; ++i)
                all = StorePatchToCollection(i, false);
            if (all)
                MessageBox("All generated Patches added to Collection...", kCaption, MB_OK);
            return 1;
        }
        case kStoreBank: OnBnClickedStorebank(); return 1;
        default: break;
        }
        break;
    case kMsgActivate:
        if (closeOnDeactivate != 0 && Control(wParam) == 0 && basics != nullptr &&
            basics->AutoClosePluginDlg(-1) != 0 && basics->MainEnvironment(-1) != 0) {
            // Has to be cleared before the message is sent, because OnCancel runs inside
            // SendMessage and reads it there.
            askOnCancel = 0;
            SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
        break;
    case kMsgHScroll:
        // Only the latest position is kept: a drag across twenty patches between two auditions
        // plays just the one it has reached, not all twenty.
        pendingIndex = slider.GetPos();
        list.SetCurSel(pendingIndex);
        return 1;
    case WM_TIMER:
        if (wParam == kTimer && pendingIndex >= 0 && GetTickCount() >= nextTick) {
            const int i = pendingIndex;
            // Taken over before the audition starts, so that each request is played once. A later
            // slider movement sets it anew.
            pendingIndex = -1;
            Audition(i);
            CString text;
            list.GetText(i, text);
            SetDlgItemText(kName, text);
            EnableButtons();
            // The next audition waits until this patch has crossed a MIDI cable (3125 bytes a
            // second), and the tones have played.
            const DWORD size = synth != nullptr ? DWORD{synth->m_patchStride} : 0;
            // A patch of 4000 bytes holds the next audition back for 4000 * 1000 / 3125 = 1280 ms.
            nextTick = GetTickCount() + size * 1000 / 3125;
            // With the tones on, the wait grows by 200 ms per unit of the tone setting plus 200: a
            // setting of 4 adds 1000 ms.
            if (basics != nullptr && basics->MainBankAuditionPlayTones(-1) != 0)
                nextTick += static_cast<DWORD>(basics->MainTonesData(-1, 1) * 200 + 200);
        }
        return 1;
    default: break;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- Randomiser --------------------------------------------------------------------------------

VTBankRandomDlg::VTBankRandomDlg(CWnd* parent) : BankDialog(kTemplate, parent) {}

void VTBankRandomDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kBias, slider);
    // The check boxes are exchanged on both passes, unlike the slider. Their ids must run on
    // without a gap from kFirstCheck, in the order of the blocks.
    for (int i = 0; i < bankrandom::kMaxBlocks; ++i)
        DDX_Check(dx, kFirstCheck + i, checks[i]);
    // Without a visible slider, the caller's bias is left as it was.
    if (dx->m_bSaveAndValidate != 0 && hasBias)
        bias = slider.GetPos();
}

BOOL VTBankRandomDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    for (int i = 0; i < bankrandom::kMaxBlocks; ++i) {
        // The layout has a box for each of kMaxBlocks blocks; the ones beyond the given names are
        // hidden.
        const bool shown = static_cast<size_t>(i) < names.size();
        if (shown)
            SetDlgItemText(kFirstCheck + i, names[static_cast<size_t>(i)].c_str());
        ShowOrHide(this, kFirstCheck + i, shown);
    }
    slider.SetRange(0, 1000);
    slider.SetPos(bias);
    ShowOrHide(this, kBias, hasBias);
    ShowOrHide(this, kBlocksLabel, !names.empty());
    if (!caption1.empty())
        SetDlgItemText(kCaption1, caption1.c_str());
    if (!caption2.empty())
        SetDlgItemText(kCaption2, caption2.c_str());
    return result;
}

// ---- Generator ---------------------------------------------------------------------------------

bool VTBankGen4Win::PointAt(int px, int py, int& x, int& y)
{
    CRect area;
    GetClientRect(&area);
    const int w = area.Width();
    const int h = area.Height();
    // Points outside are refused, not clamped, so a drag that leaves the graph adds nothing until
    // it comes back. The test for an empty area also guards the divisions below.
    if (w <= 0 || h <= 0 || px < 0 || py < 0 || px >= w || py >= h)
        return false;
    // Both percentages count towards the top left: with a width of 284, px 0 gives 100, 142 gives
    // 50 and 283 gives 0. y does the same from top to bottom.
    x = (w - px) * 100 / w;
    y = (h - py) * 100 / h;
    return true;
}

void VTBankGen4Win::Track(int px, int py)
{
    int x = 0;
    int y = 0;
    if (!PointAt(px, py, x, y) || owner == nullptr)
        return;
    // The graph keeps the pixel positions to redraw the trail; the owner gets the percentages.
    xs.Add(static_cast<DWORD>(px));
    ys.Add(static_cast<DWORD>(py));
    owner->MakePatch(x, y);
    if (m_hWnd != nullptr) {
        Invalidate();
        // Paints at once, so that the trail follows the mouse even while further moves are
        // waiting.
        UpdateWindow();
    }
}

void VTBankGen4Win::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    const int w = area.Width();
    const int h = area.Height();
    CBrush white(0x00FFFFFF);
    dc.FillRect(&area, &white);
    CPen black(PS_SOLID, 1, COLORREF{0});
    CPen light(PS_SOLID, 1, 0x00C0C0C0);
    CPen grey(PS_SOLID, 1, 0x00808080);
    CPen* old = dc.SelectObject(&black);
    dc.MoveTo(w / 2, 0);
    dc.LineTo(w / 2, h);
    dc.MoveTo(0, h / 2);
    dc.LineTo(w, h / 2);
    dc.SelectObject(&light);
    dc.MoveTo(0, h - 1);
    dc.LineTo(0, 0);
    dc.LineTo(w - 1, 0);
    dc.SelectObject(&grey);
    dc.LineTo(w - 1, h - 1);
    dc.LineTo(0, h - 1);
    // The old pen goes back before the local pens are destroyed, as a pen must not be deleted
    // while it is selected into a device context.
    dc.SelectObject(old);
    for (int i = 0; i < xs.GetSize(); ++i)
        dc.SetPixel(static_cast<int>(xs[i]), static_cast<int>(ys[i]), COLORREF{0});
}

int VTBankGen4Win::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: with the mouse captured, positions left of or above the
    // graph are negative and would otherwise look like large positive ones.
    const int px = static_cast<short>(lParam & 0xFFFF);
    const int py = static_cast<short>((lParam >> 16) & 0xFFFF);
    switch (message) {
    case WM_LBUTTONDOWN:
        tracking = 1;
        // Capturing makes sure that the button's release arrives here even when it happens outside
        // the graph.
        SetCapture();
        Track(px, py);
        return 1;
    case WM_MOUSEMOVE:
        if (tracking != 0)
            Track(px, py);
        return 1;
    case WM_LBUTTONUP:
        if (tracking != 0 && GetCapture() == m_hWnd)
            ReleaseCapture();
        tracking = 0;
        if (owner != nullptr)
            owner->PostMessage(VTBankGen4::kMsgTrackEnd, 0, 0);
        return 1;
    case WM_PAINT: OnPaint(); return 1;
    default: break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

VTBankGen4::VTBankGen4(CWnd* parent) : BankDialog(kTemplate, parent) {}

VTBankGen4::~VTBankGen4() { delete graph; }

void VTBankGen4::SetDataFile(DataFile* file)
{
    source = file;
    const Synth* s = GetSynth(file);
    // Capped at 32767. A null file gives 0 patches, and MakePatch then does nothing.
    patchCount = s != nullptr ? static_cast<int>(std::min<DWORD>(DWORD{s->m_patchCount}, 0x7FFF)) : 0;
}

void VTBankGen4::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kMethod, methodBox);
}

BOOL VTBankGen4::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    static constexpr int kLabels[4] = {kTopLabel, kBottomLabel, kLeftLabel, kRightLabel};
    for (int c = 0; c < 4; ++c) {
        char text[256];
        // names holds four fields of 255 bytes, starting at 0, 255, 510 and 765. The precision
        // keeps a full field from running into the next. The method and the fill option follow at
        // 1021 and 1022.
        std::snprintf(text, sizeof text, "%.254s", names + c * 255);
        SetDlgItemText(kLabels[c], text);
    }
    method = names[1021];
    fill = names[1022];
    methodBox.SetCurSel(method);
    CheckDlgButton(kFill, static_cast<UINT>(fill));
    CRect top, bottom, left, right;
    const auto place = [this](int id, CRect& rect) {
        if (CWnd* label = GetDlgItem(id)) {
            label->GetWindowRect(&rect);
            ScreenToClient(&rect);
        }
    };
    place(kTopLabel, top);
    place(kBottomLabel, bottom);
    place(kLeftLabel, left);
    place(kRightLabel, right);
    // Between the four names; before the dialog is first laid out the names have no places
    // yet, and the graph takes the place the layout gives them.
    if (left.right <= 0 || right.left <= left.right || bottom.top <= top.bottom) {
        top.bottom = kGraphTop - 4;
        left.right = kGraphLeft - 2;
        right.left = kGraphLeft + kGraphWidth + 2;
        bottom.top = kGraphTop + kGraphHeight;
    }
    CRect area;
    area.left = left.right + 2;
    // With the fallback places the area comes out as the constants say: left 146 + 2 = 148 and
    // width 434 - 148 - 2 = 284. The minimum of 10 keeps a crowded layout from giving an empty or
    // reversed area.
    area.right = area.left + std::max(10, static_cast<int>(right.left - area.left - 2));
    area.top = kGraphTop;
    area.bottom = area.top + std::max(10, static_cast<int>(bottom.top - (top.bottom + 2) - 2));
    graph = new VTBankGen4Win;
    graph->owner = this;
    graph->Create(nullptr, "graph", WS_VISIBLE, area, this, 0);
    Enable();
    return result;
}

void VTBankGen4::Enable()
{
    fill = static_cast<int>(IsDlgButtonChecked(kFill));
    // OK is available when one point may fill the rest, or when there is a point for each patch.
    EnableItem(this, IDOK, fill != 0 || Points() >= patchCount);
}

void VTBankGen4::MakePatch(int x, int y)
{
    // The controls are read only while the window exists; without it, the values set by the caller
    // count.
    if (m_hWnd != nullptr) {
        fill = static_cast<int>(IsDlgButtonChecked(kFill));
        method = methodBox.GetCurSel();
    }
    if (editorMode != 0) {
        if (Points() >= patchCount)
            return;
        // In editor mode the points are only recorded and no patch is made. With fill on, the same
        // point is repeated up to the patch count: with 30 of 128 recorded, one click adds 98.
        // Without it the loop runs once.
        do {
            xs.Add(static_cast<DWORD>(x));
            ys.Add(static_cast<DWORD>(y));
            methods.Add(fill != 0 || method == 0 ? 1 : 0);
        } while (fill != 0 && Points() < patchCount);
        return;
    }
    if (nextPatch >= patchCount)
        return;
    const bankrandom::Gen4Job job{source, newFile, {corners[0], corners[1], corners[2], corners[3]}, &mask};
    // Fill makes all remaining patches from this one point, with method 0 whatever the box says.
    // Moving nextPatch to the end makes further mouse moves return early.
    if (fill != 0) {
        for (int k = nextPatch; k < patchCount; ++k)
            bankrandom::Gen4MakePatch(job, static_cast<unsigned>(k), x, y, 0, rnd);
        nextPatch = patchCount;
    } else {
        bankrandom::Gen4MakePatch(job, static_cast<unsigned>(nextPatch), x, y, method, rnd);
        ++nextPatch;
    }
    if (nextPatch >= patchCount)
        PostMessage(WM_COMMAND, IDOK, 0);
}

LRESULT VTBankGen4::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgTrackEnd) {
        Enable();
        // In editor mode the dialog closes only when the button is released, after Enable has
        // brought the OK button up to date.
        if (editorMode != 0 && Points() >= patchCount)
            SendMessage(WM_COMMAND, IDOK, 0);
        return 0;
    }
    return BankDialog::WindowProc(message, wParam, lParam);
}

int VTBankGen4::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (Control(wParam)) {
        // Help is swallowed here and does not reach the base class.
        case kCmdHelp: return 1;
        case kFill: Enable(); return 1;
        default: break;
        }
    }
    return BankDialog::MessageMap(message, wParam, lParam);
}

// ---- Sort key ----------------------------------------------------------------------------------

VTBankSortDlg::VTBankSortDlg(CWnd* parent, const char* moduleIni)
    : BankDialog(kTemplate, parent), ini(moduleIni != nullptr ? moduleIni : "")
{
}

void VTBankSortDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, list);
}

BOOL VTBankSortDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    list.SetUserEdit(true);
    // Row 0 is the patch name, so an entry k of the ini lies in row k + 1: Sort2Name is row 3.
    list.AddString("Name");
    // The count comes from a file and is clamped, so a negative or huge value cannot upset the
    // loop.
    const int count = ini.empty() ? 0 : std::clamp(InstrumentIniInt("Sort", "Count", 0, ini.c_str()), 0, 1000);
    for (int k = 0; k < count; ++k) {
        char key[32];
        char name[256] = {};
        std::snprintf(key, sizeof key, "Sort%dName", k);
        InstrumentIniString("Sort", key, "", name, sizeof name, ini.c_str());
        list.AddString(name);
    }
    list.SetCurSel(0);
    return result;
}

void VTBankSortDlg::OnOK()
{
    // Read before the base class closes the dialog, while the list still exists. The value is the
    // row, with 0 for the name.
    chosen = list.GetCurSel();
    BankDialog::OnOK();
}

int VTBankSortDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && Control(wParam) == kList) {
        if (Code(wParam) == LBN_DBLCLK)
            OnOK();
        return 1;
    }
    return BankDialog::MessageMap(message, wParam, lParam);
}

// ---- Undo history ------------------------------------------------------------------------------

VTBankUndo::VTBankUndo(CWnd* parent, CPtrArray* list) : BankDialog(kTemplate, parent), backups(list) {}

void VTBankUndo::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, list);
}

BOOL VTBankUndo::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    list.SetUserEdit(true);
    for (int i = 0; backups != nullptr && i < backups->GetSize(); ++i) {
        const auto* backup = static_cast<const BackupData*>((*backups)[i]);
        // A missing backup still gets a row, so that row numbers and indexes into the array stay
        // the same.
        list.AddString(backup != nullptr ? backup->label : "");
    }
    // Both buttons wait for a selection; the list's messages switch them on.
    EnableItem(this, IDOK, false);
    EnableItem(this, kAudition, false);
    return result;
}

void VTBankUndo::OnOK()
{
    chosen = list.GetCurSel();
    // Without a selection the dialog stays open.
    if (chosen < 0)
        return;
    BankDialog::OnOK();
}

int VTBankUndo::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (Control(wParam)) {
        case kList:
            // A double click does what OK does, and returns at once because the dialog is closing
            // and its buttons need no update.
            if (Code(wParam) == LBN_DBLCLK && list.GetCurSel() >= 0) {
                OnOK();
                return 1;
            }
            EnableItem(this, IDOK, list.GetCurSel() >= 0);
            EnableItem(this, kAudition, list.GetCurSel() >= 0);
            return 1;
        case kAudition: {
            const int i = list.GetCurSel();
            const auto* backup = i >= 0 && backups != nullptr && i < backups->GetSize()
                                     ? static_cast<const BackupData*>((*backups)[i])
                                     : nullptr;
            if (backup != nullptr && backup->file != nullptr && basics != nullptr) {
                Synth* s = GetSynth(backup->file);
                if (s != nullptr) {
                    // The send is framed by MidiPatchBay and MidiPBayRevert on the backup's own
                    // header, and the two have to stay paired. The open bank is not changed: the
                    // user hears the backup without restoring it.
                    basics->MidiPatchBay(s);
                    basics->MidiSendDataFile(backup->file, -1, 0, nullptr);
                    basics->MidiPBayRevert(s);
                }
            }
            return 1;
        }
        default: break;
        }
    }
    return BankDialog::MessageMap(message, wParam, lParam);
}

// ---- Patch name --------------------------------------------------------------------------------

VTNameReq::VTNameReq(CWnd* parent, char* buffer, int length, bool autoNaming)
    : BankDialog(kTemplate, parent), text(buffer), size(std::max(1, length)), autoName(autoNaming)
{
}

BOOL VTNameReq::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // The caller's buffer may lack a terminating zero, so the read is bounded by its size, and the
    // text is then cut to what fits together with one.
    std::string start(text, strnlen(text, static_cast<size_t>(size)));
    if (start.size() > static_cast<size_t>(size - 1))
        start.resize(static_cast<size_t>(size - 1));
    SetDlgItemText(kText, start.c_str());
    if (autoName)
        SetDlgItemText(kPrompt, "Enter the base name for all patches");
    return result;
}

void VTNameReq::OnOK()
{
    // The field may hold more than the caller has room for. It is read into a larger buffer and
    // cut when copied: a size of 17 keeps 16 characters.
    std::vector<char> typed(static_cast<size_t>(size) + 512, 0);
    GetDlgItemText(kText, typed.data(), static_cast<int>(typed.size()));
    // The caller's buffer holds size bytes: the name and its end.
    std::snprintf(text, static_cast<size_t>(size), "%s", typed.data());
    BankDialog::OnOK();
}

int VTNameReq::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && Control(wParam) == kCmdHelp)
        return 1;
    return BankDialog::MessageMap(message, wParam, lParam);
}

// ---- Find --------------------------------------------------------------------------------------

VTBankFind::VTBankFind(CWnd* parent) : BankDialog(kTemplate, parent) {}

BOOL VTBankFind::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    SetDlgItemText(kText, text);
    return result;
}

void VTBankFind::OnOK()
{
    char typed[512] = {};
    GetDlgItemText(kText, typed, sizeof typed);
    // Too long a text is refused, not cut: the dialog stays open with what was typed, and the
    // earlier search text remains.
    if (std::strlen(typed) > kMaxChars) {
        MessageBox("The text to find is at most 79 characters long.", kCaption, MB_OK);
        return;
    }
    text = typed;
    BankDialog::OnOK();
}
