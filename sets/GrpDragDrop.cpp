// TVTGrp: components dragged onto other windows of the program, and files dropped onto the set
// from the desktop.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpModule.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"

namespace {

// The kDrop codes are replies to AskKind. A target's reply picks both the cursor during the drag
// and the action on release, so DragCursorFor and OnLButtonUp must be changed together when a code
// is added.
constexpr int kDropBank = 17000;
constexpr int kDropEditor = 17001;
constexpr int kDropTakes = 17002;
constexpr int kDropCollection = 17003;
constexpr int kDropSet = 17012;
constexpr int kDropTakes2 = 17017;
constexpr int kDropTakes3 = 19005;
constexpr BYTE kAskKind = 34;
constexpr BYTE kAskRefuses = 107;
constexpr UINT kSelectInTarget = 33022;
constexpr UINT kMoved = 33040;
constexpr UINT kTransmitFile = 33061;
// These double as cursor resource ids: OnMouseMove loads the returned number from the program's
// resources. Both are nonzero because a dragCursor of 0 means that no drag cursor is set.
constexpr int kNoDrop = 1;
constexpr int kDrop = 2;

// Compares the last four characters without regard to case, so the ending must be four characters
// long. "a.SYX" matches ".syx", while a bare ".syx" does not because the path must be longer than
// four.
bool EndsWith(const std::string& path, const char* ending)
{
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ending) == 0;
}

}  // namespace

bool TVTGrp::ExactlyOneSelected()
{
    int selected = 0;
    // The null test is part of the loop condition, so a missing list counts as nothing selected
    // and the answer is false.
    for (int i = 0; customCtl != nullptr && i < customCtl->GetCount(); ++i)
        selected += customCtl->GetSel(i) ? 1 : 0;
    return selected == 1;
}

LRESULT TVTGrp::AskKind(CWnd* target)
{
    // The question goes out on a copy of the document's hostLink, so setting the code leaves the
    // original as it was. The copy is a local, valid for the target just while SendMessage runs.
    Message ask = doc != nullptr ? doc->hostLink : Message{};
    ask.m_code = kAskKind;
    return target->SendMessage(WM_USER, 1, reinterpret_cast<LPARAM>(&ask));
}

bool TVTGrp::RefusesDrop(CWnd* target)
{
    Message ask{};
    ask.m_code = kAskRefuses;
    // Here wParam is 0, where AskKind sends 1, and the message carries nothing but its code. A
    // nonzero reply means refusal.
    return target->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&ask)) != 0;
}

int TVTGrp::DragCursorFor(CWnd* target)
{
    if (target == nullptr || target == this)
        return kNoDrop;
    const LRESULT kind = AskKind(target);
    // A dragged header is tested before the kinds below, because a collection is its sole valid
    // target.
    if (dragHeader != 0)
        return kind == kDropCollection ? kDrop : kNoDrop;
    switch (kind) {
    case kDropBank:
    case kDropSet: return RefusesDrop(target) ? kNoDrop : kDrop;
    case kDropTakes:
    case kDropCollection:
    case kDropTakes2:
    case kDropTakes3: return kDrop;
    case kDropEditor: return ExactlyOneSelected() ? kDrop : kNoDrop;
    default: return kNoDrop;
    }
}

void TVTGrp::OnMouseMove(UINT, CPoint)
{
    if (dragging == 0 || services == nullptr || services->MainEnvironment(-1) != 0)
        return;
    CWnd* target = nullptr;
    CWnd* outer = nullptr;
    bool isSource = false;
    bool inside = false;
    services->FindDropWindow(mainFrame, this, target, outer, isSource, inside);
    // The target stays null if no window is found, which gives kNoDrop. The number is kept so that
    // OnLButtonUp knows there is a cursor to reset.
    dragCursor = DragCursorFor(target);
    SetCursor(LoadCursor(VTGrpInstance(), static_cast<UINT_PTR>(dragCursor)));
}

void TVTGrp::OnLButtonUp(UINT, CPoint)
{
    // This capture is separate from a component drag: ending it redraws the window and marks the
    // set as modified, whether or not a drag is also under way.
    if (captured != 0) {
        captured = 0;
        ReleaseCapture();
        Invalidate(TRUE);
        if (doc != nullptr && doc->fileInfo != nullptr)
            doc->fileInfo->modified = 1;
    }
    if (InPlugin()) {
        dragging = 0;
    } else if (dragging != 0) {
        CWnd* target = nullptr;
        CWnd* outer = nullptr;
        bool isSource = false;
        bool inside = false;
        if (services != nullptr)
            services->FindDropWindow(mainFrame, this, target, outer, isSource, inside);
        if (target != nullptr && target != this) {
            const LRESULT kind = AskKind(target);
            // The components are moved first and the main frame is told afterwards, so its handler
            // runs when the move has returned.
            auto moved = [this, target] {
                doMoveTo(target);
                if (mainFrame != nullptr)
                    mainFrame->SendMessage(kMoved, 0, 0);
            };
            if (dragHeader != 0) {
                if (kind == kDropCollection)
                    grpMoveToDBase(target);
                dragHeader = 0;
            } else if (kind == kDropBank) {
                if (!RefusesDrop(target)) {
                    // The selection message must precede the move, and is sent for a single
                    // component but not for a group.
                    if (ExactlyOneSelected())
                        target->SendMessage(kSelectInTarget, 0, 0);
                    moved();
                }
            } else if (kind == kDropEditor) {
                if (ExactlyOneSelected())
                    moved();
            } else if (kind == kDropSet) {
                moved();
            } else if (kind == kDropTakes || kind == kDropCollection || kind == kDropTakes2 ||
                       kind == kDropTakes3) {
                doMoveTo(target);
            }
        }
        if (dragCursor != 0) {
            SetCursor(LoadCursor(nullptr, 0));
            dragCursor = 0;
        }
        ReleaseCapture();
        dragging = 0;
    }
    // Cleared on every release, even without a drag, so that a header flag cannot carry over into
    // the next drag.
    dragHeader = 0;
}

void TVTGrp::OnDropFiles(HANDLE drop)
{
    // Index 0xFFFFFFFF makes DragQueryFile return the number of dropped files instead of a name.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char buffer[256] = {};
        // A path too long for the buffer is not handed out: it is skipped.
        if (DragQueryFile(drop, i, buffer, sizeof buffer) == 0)
            continue;
        const std::string path = buffer;
        if (SingleInstrument()) {
            if (!EndsWith(path, ".syx"))
                continue;
            // "/home/a/b.syx" splits into "/home/a" and "b.syx". For "/b.syx" the slash is at 0
            // and the root "/" is kept, and a name without a slash is looked up in ".".
            const size_t slash = path.find_last_of('/');
            const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            // The file is read from the folder it was dropped from, never through a name that
            // leads elsewhere.
            if (PlainNameInFolder(folder.c_str(), name.c_str()).empty()) {
                if (services != nullptr)
                    services->MonitorMsg(("Dropped file refused: " + path).c_str());
                continue;
            }
            DataFile* file = CreateMidiXFile(folder.c_str(), name.c_str());
            if (file == nullptr) {
                const std::string text = "The SysEx file could not be read:\n" + path;
                SetMessage(text.c_str());
                continue;
            }
            // The data file belongs to this loop and is freed right after the call, also when
            // there are no services to send it.
            if (services != nullptr)
                services->MidiIODataFile(this, 0, file, 1, nullptr);
            ::FreeDataFile(file);
            continue;
        }
        if (path.size() <= 4 || (!EndsWith(path, ".syx") && !EndsWith(path, ".mid")))
            DiskLoadOrLink(false, path.c_str());
        else if (mainFrame != nullptr)
            mainFrame->SendMessage(kTransmitFile, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
}
