// Small services: file-name splitting and cleaning, folder trees, byte-order flips, the clocks,
// SysEx pacing and opening files, as process-wide functions and services-object operations.
#include "core/SmallServices.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/Dc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "hostshim/Utf8.h"
// The services object draws the shell's pictures through their image.
#include "core/KLFileBitmap.h"

namespace {

// Works on plain char buffers, the clipboard, dialogs and framed pictures, mostly as a thin layer
// over the platform calls. Split hands its two halves to CopyName, which cuts text too long for a
// 256-byte buffer. Free functions and VTBasics methods often share one helper and differ in a
// parameter: the separators for Split, the predicate for ReplaceInName, the stretch flag for
// DrawFramed. The shared state is the selection count that SelectFile leaves for FileGetFileInfo,
// and the platform's current folder, which TFileName::Exists resets.
constexpr size_t kNameSize = 256;
// SelectFile: the mode of a save dialog, and the flags every file dialog gets.
constexpr int kSaveMode = 4;
constexpr DWORD kFileDialogFlags = 271;
constexpr UINT_PTR kArrowCursor = 0;

// The count of a multiple selection; the list of names is never filled on this platform.
unsigned short g_selectionCount = 0;

// Copies at most 255 bytes of text into a 256-byte buffer, cut on a character boundary.
void CopyName(char* out, std::string_view text)
{
    // A null target is skipped, so a caller of Split may ask for one half alone.
    if (out != nullptr)
        HsCopyCut(out, kNameSize, text);
}

void Split(const char* path, char* folder, char* name, const char* separators)
{
    const std::string_view text = path != nullptr ? path : "";
    // The separator itself goes to neither half. "/a/b:c" gives "/a/b" and "c" when ":" separates,
    // but "/a" and "b:c" when it does not. A null path was turned into empty text above, so both
    // halves come out empty.
    const size_t cut = text.find_last_of(separators);
    if (cut == std::string_view::npos) {
        CopyName(folder, "");
        CopyName(name, text);
        return;
    }
    CopyName(folder, text.substr(0, cut));
    CopyName(name, text.substr(cut + 1));
}

// Replaces byte for byte, so the length stays. Testing single bytes is enough for ASCII
// characters, because no byte of a longer UTF-8 character is below 128.
template <class Pred>
void ReplaceBy(char* text, Pred bad)
{
    if (text == nullptr)
        return;
    for (char* p = text; *p != 0; ++p) {
        if (bad(static_cast<unsigned char>(*p)))
            *p = '_';
    }
}

// The bytes of a name that no file name here can hold become "_": control characters and
// bytes from 128 up that are no part of a UTF-8 character. File names are UTF-8, so a letter
// outside ASCII stays. Then each byte bad() names.
template <class Pred>
void ReplaceInName(char* text, Pred bad)
{
    if (text == nullptr)
        return;
    for (char* p = text; *p != 0;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            // The first byte tells how long the character should be; a stray continuation byte
            // (0x80 to 0xBF) gives 1 and is replaced. strnlen stops at the terminator, so a
            // character cut off by the end of the text is never read past it. The bytes C3 A9 give
            // 2, pass the UTF-8 test and are kept together.
            const size_t lead = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const std::string_view sequence(p, strnlen(p, lead));
            if (sequence.size() == lead && lead > 1 && HsIsUtf8(sequence)) {
                p += lead;
                continue;
            }
        }
        // One byte is replaced at a time and the scan goes on at the next, so the broken pair E2
        // 82 at the end of a name becomes "__".
        if (c < 32 || c >= 0x80 || bad(c))
            *p = '_';
        ++p;
    }
}

bool CanOpenForReading(const char* path)
{
    // Opened just to learn whether it can be, then closed again. Failure is taken to be a null
    // handle, not INVALID_HANDLE_VALUE.
    HANDLE file = CreateFile(path, 0, 0, nullptr, 0, 0, nullptr);
    if (file == nullptr)
        return false;
    CloseHandle(file);
    return true;
}

}  // namespace

// ---- File names ---------------------------------------------------------------------------------

void GenSplitFileName(const char* path, char* folder, char* name)
{
    Split(path, folder, name, "/:\\");
}

int FolderUp(char* path)
{
    if (path == nullptr)
        return -1;
    char* cut = nullptr;
    for (char* p = path; *p != 0; ++p) {
        if (*p == '/' || *p == ':' || *p == '\\')
            cut = p;
    }
    if (cut == nullptr)
        return -1;
    *cut = 0;
    // "/a/b" is cut at position 2 to "/a" and gives 1. A path whose one separator comes first,
    // such as "/a", is cut to empty text and gives -1 as well.
    return static_cast<int>(cut - path) - 1;
}

void RemoveInvalidFilenameChars(char* name)
{
    // "/" and "\" stay in the name; FixInvalidFilenameCharacters replaces those too.
    ReplaceInName(name, [](unsigned char c) { return c == ':'; });
}

bool IsPlainName(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    // Appended to a folder, these two would name the folder itself or its parent.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/:\\") == nullptr;
}

bool EndsWithNoCase(const char* text, const char* end)
{
    if (text == nullptr || end == nullptr)
        return false;
    const size_t n = std::strlen(text), m = std::strlen(end);
    // The length test must come first: with a longer end, text + n - m would point before the
    // text. An empty end matches any text.
    return n >= m && macstricmp(text + n - m, end) == 0;
}

int IniLineCount(const char* file)
{
    CRITICAL_SECTION* lock = GetProfileLock();
    // Held over both the lookup and the count, so that code taking the same lock cannot change the
    // cached profile in between.
    EnterCriticalSection(lock);
    const int lines = GetProfileManager()->GetIniProfile(file)->GetLineCount();
    LeaveCriticalSection(lock);
    return lines;
}

// ---- File selection -----------------------------------------------------------------------------

bool SelectFile(CWnd* parent, char* folder, char* name, char* pattern, char* title, char*,
                int mode, int, int multiple, int)
{
    if (folder == nullptr || name == nullptr)
        return false;
    std::string filter = "All Files (*.*)|*.*|";
    // The dialog wants pairs of description and pattern, each closed by "|". The pattern "*.syx"
    // gives "Selected Files (*.syx)|*.syx|".
    if (pattern != nullptr && pattern[0] != 0 && std::strcmp(pattern, "*.*") != 0)
        filter = std::string("Selected Files (") + pattern + ")|" + pattern + "|";
    CFileDialog dialog(mode != kSaveMode, nullptr, name, kFileDialogFlags, filter.c_str(), parent);
    if (folder[0] != 0)
        dialog.m_ofn.lpstrInitialDir = folder;
    if (title != nullptr && title[0] != 0)
        dialog.m_ofn.lpstrTitle = title;
    // 1 is IDOK. On any other answer folder and name keep what the caller put in; after it both
    // are overwritten with the chosen path.
    if (dialog.DoModal() != 1)
        return false;
    const std::string chosen(dialog.GetPathName());
    GenSplitFileName(chosen.c_str(), folder, name);
    if (multiple != 0) {
        g_selectionCount = static_cast<unsigned short>(multiple & 0xFF);
        Directory(folder, pattern);
    }
    // A chosen path that ends in a separator leaves name empty and counts as no choice.
    return name[0] != 0;
}

bool SelectFile95(CWnd*, char*, char* name, char*, char*, char*, int, int, int, int)
{
    return name != nullptr && name[0] != 0;
}

void Directory(char*, char*) {}

void FileGetFileInfo(unsigned short* count, char*** list)
{
    if (count != nullptr)
        *count = g_selectionCount;
    if (list != nullptr)
        *list = nullptr;
}

// ---- Cursor and clock ---------------------------------------------------------------------------

void IOSetPointer() { SetCursor(LoadCursor(nullptr, IDC_CLOSEDHAND)); }
void ClearPointer() { SetCursor(LoadCursor(nullptr, kArrowCursor)); }

unsigned GetTickCount32()
{
    // The steady clock does not jump when the time of day is set. Cut to 32 bits, the count starts
    // again at 0 after 2^32 milliseconds, about 49.7 days.
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// ---- TFileName ----------------------------------------------------------------------------------

TFileName::TFileName(const char* name) { CopyName(m_name, name != nullptr ? name : ""); }

bool TFileName::IsValid() { return OpenFile(m_name, nullptr, 2) != -1; }

bool TFileName::Exists()
{
    // Has an effect beyond this object: the current folder belongs to the process, and relative
    // names are looked up from it afterwards.
    SetCurrentDirectory(nullptr);
    const size_t length = std::strlen(m_name);
    if (length > 4 && strnicmp(m_name + length - 4, ".bmp", 4) == 0) {
        if (CanOpenForReading(m_name))
            return true;
        // Dropping three characters keeps the dot: "pad.bmp" becomes "pad." and then "pad.png".
        // The picture under its own name is tried first and wins when both exist.
        std::string twin(m_name, length - 3);
        twin += "png";
        return CanOpenForReading(twin.c_str());
    }
    return CanOpenForReading(m_name);
}

// ---- Services object ----------------------------------------------------------------------------

// Unlike the process-wide function, a ":" does not separate here.
int VTBasics::GenSplitFileName(const char* path, char* folder, char* name)
{
    Split(path, folder, name, "/\\");
    return 1;
}

void VTBasics::StripDirectoryCharacters(char* name)
{
    // Control characters and bytes from 128 up are left alone here, unlike in
    // FixInvalidFilenameCharacters.
    ReplaceBy(name, [](unsigned char c) { return c == '/' || c == ':' || c == '\\'; });
}

void VTBasics::FixInvalidFilenameCharacters(char* name)
{
    // strchr would also find the terminator for a zero byte, but ReplaceInName stops at the zero
    // and tests control characters first, so c is 32 to 127 here.
    ReplaceInName(name, [](unsigned char c) { return std::strchr("\"*/:<>?[\\]|", c) != nullptr; });
}

int VTBasics::CreateDirectoryTree(char* base, char* relative)
{
    if (base == nullptr)
        return 1;
    // The result is not looked at, since the folder may exist already; the method returns 1 on
    // each path, whether or not a folder was made.
    CreateDirectory(base, nullptr);
    if (relative == nullptr)
        return 1;
    // The relative part comes from data files (a Synth folder name): it may name levels below
    // the base but never climb out of it.
    const std::string_view rel = relative;
    // The whole relative path is checked before its first level is created, so "a/../b" creates
    // nothing below the base. Running up to and including rel.size() lets the part after the last
    // separator be tested too.
    for (size_t start = 0; start <= rel.size();) {
        size_t end = rel.find_first_of("/:\\", start);
        if (end == std::string_view::npos)
            end = rel.size();
        if (rel.substr(start, end - start) == "..")
            return 1;
        start = end + 1;
    }
    // Parents come before children: "a/b" creates base/a, then base/a/b. The end of the text
    // counts as a separator, so the last level is created as well, and position 0 is passed over
    // because it names no level.
    for (size_t at = 0; at <= rel.size(); ++at) {
        if (at == rel.size() || rel[at] == '/' || rel[at] == ':' || rel[at] == '\\') {
            if (at == 0)
                continue;
            const std::string folder = std::string(base) + "/" + std::string(rel.substr(0, at));
            CreateDirectory(folder.c_str(), nullptr);
        }
    }
    return 1;
}

void VTBasics::FlipLong(unsigned int& value) { ::FlipLong(&value); }

void VTBasics::FlipLong(int& value)
{
    // The swap is done on an unsigned copy of the same bits and then cast back.
    DWORD bits = static_cast<DWORD>(value);
    ::FlipLong(&bits);
    value = static_cast<int>(bits);
}

void VTBasics::FlipWord(unsigned short& value) { ::FlipWord(&value); }

void VTBasics::FlipWord(short& value)
{
    WORD bits = static_cast<WORD>(value);
    ::FlipWord(&bits);
    value = static_cast<short>(bits);
}

unsigned int VTBasics::GetTime32() { return static_cast<unsigned int>(std::time(nullptr)); }

void VTBasics::SysXSleep(unsigned length, unsigned start)
{
    // 64-bit: length × 1000 passes 32 bits from about 4 MB on.
    const uint64_t bytes = static_cast<uint64_t>(length) * 1000;
    const uint64_t now = GetTickCount32();
    // A MIDI line carries 3125 bytes a second, so this asks whether the message can have left
    // since start. For 3125 bytes that is 1000 ms after start.
    if (now >= start + bytes / 3125)
        return;
    // The wait itself is reckoned at the slower 3000 bytes a second plus 1 ms, which leaves a
    // margin: 3125 bytes end 1042 ms after start.
    const uint64_t until = start + bytes / 3000 + 1;
    // Capped just below 0xFFFFFFFF, which Sleep takes as an endless wait.
    if (until > now)
        Sleep(static_cast<DWORD>(std::min<uint64_t>(until - now, 0xFFFFFFFEu)));
}

int VTBasics::OpenFileExt(const char* path)
{
    // The caller tells the user when nothing opened the file.
    if (path == nullptr || path[0] == 0)
        return 0;
    // The path is converted in place, so the caller's constant text needs a copy; it is cut at
    // 1023 bytes.
    char posix[1024];
    std::snprintf(posix, sizeof posix, "%s", path);
    Win2PosixPath(posix, false);
    return HsOpenFile(posix) ? 1 : 0;
}

std::vector<FramePiece> FramePieces(int pictureWidth, int pictureHeight, int width, int height,
                                    int frame, bool stretch)
{
    std::vector<FramePiece> pieces;
    const int pw = pictureWidth, ph = pictureHeight, f = frame;
    // A frame of 0 is allowed: corners and edges then come out empty and are dropped by add, and
    // the centre covers the picture.
    if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0 || f < 0)
        return pieces;
    // Can be zero or negative when the frames meet or overlap; add then drops the edges and centre
    // that have no extent.
    const int innerW = width - 2 * f, innerH = height - 2 * f;
    auto add = [&](CRect src, CRect dst) {
        // Only what the picture holds is drawn; unscaled pieces shrink with their source.
        const int clippedW = std::min(src.right, pw) - src.left;
        const int clippedH = std::min(src.bottom, ph) - src.top;
        if (clippedW <= 0 || clippedH <= 0 || dst.Width() <= 0 || dst.Height() <= 0)
            return;
        // An unscaled piece is cut to the smaller of source and target, and both rectangles get
        // that same size, so that drawing it never scales.
        if (!stretch || (src.Width() == dst.Width() && src.Height() == dst.Height())) {
            const int w = std::min(clippedW, dst.Width()), h = std::min(clippedH, dst.Height());
            pieces.push_back({CRect(src.left, src.top, src.left + w, src.top + h),
                              CRect(dst.left, dst.top, dst.left + w, dst.top + h)});
            return;
        }
        pieces.push_back({CRect(src.left, src.top, src.left + clippedW, src.top + clippedH), dst});
    };
    // The corners, never scaled.
    add(CRect(0, 0, f, f), CRect(0, 0, f, f));
    add(CRect(pw - f, 0, pw, f), CRect(width - f, 0, width, f));
    add(CRect(0, ph - f, f, ph), CRect(0, height - f, f, height));
    add(CRect(pw - f, ph - f, pw, ph), CRect(width - f, height - f, width, height));
    if (stretch) {
        // Picture 20 wide, frame 4, area 40 wide: source columns 4 to 16 are stretched over target
        // columns 4 to 36.
        add(CRect(f, 0, pw - f, f), CRect(f, 0, f + innerW, f));
        add(CRect(f, ph - f, pw - f, ph), CRect(f, height - f, f + innerW, height));
        add(CRect(0, f, f, ph - f), CRect(0, f, f, f + innerH));
        add(CRect(pw - f, f, pw, ph - f), CRect(width - f, f, width, f + innerH));
        add(CRect(f, f, pw - f, ph - f), CRect(f, f, f + innerW, f + innerH));
    } else {
        // The source is asked for as wide as the target and then clipped. With the same numbers it
        // is columns 4 to 36, cut at the picture's 20, so 16 columns are copied and the rest of
        // the area stays undrawn.
        add(CRect(f, 0, f + innerW, f), CRect(f, 0, f + innerW, f));
        add(CRect(f, ph - f, f + innerW, ph), CRect(f, height - f, f + innerW, height));
        add(CRect(0, f, f, f + innerH), CRect(0, f, f, f + innerH));
        add(CRect(pw - f, f, pw, f + innerH), CRect(width - f, f, width, f + innerH));
        add(CRect(f, f, f + innerW, f + innerH), CRect(f, f, f + innerW, f + innerH));
    }
    return pieces;
}

namespace {

void DrawFramed(CDC& dc, KLFileBitmap* bitmap, int width, int height, int frame, bool stretch)
{
    if (bitmap == nullptr || bitmap->m_image.GetImage() == nullptr)
        return;
    for (const FramePiece& piece : FramePieces(bitmap->GetWidth(), bitmap->GetHeight(), width,
                                               height, frame, stretch))
        HsDrawImagePart(dc.GetCairoContext(), bitmap->m_image.GetImage(), piece.target.left,
                        piece.target.top, piece.target.Width(), piece.target.Height(),
                        piece.source.left, piece.source.top, piece.source.Width(),
                        piece.source.Height(), nullptr);
}

}  // namespace

void VTBasics::StretchWithFrameSize(CDC& dc, KLFileBitmap* bitmap, int width, int height, int frame)
{
    DrawFramed(dc, bitmap, width, height, frame, true);
}

void VTBasics::BltWithFrameSize(CDC& dc, KLFileBitmap* bitmap, int width, int height, int frame)
{
    DrawFramed(dc, bitmap, width, height, frame, false);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs a list of its own.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // An empty result and a formatting error (negative length) both give empty text.
    if (length > 0) {
        // One byte more for the terminator that vsnprintf writes; the second resize takes it off
        // again.
        text.resize(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(size_t(length));
    }
    va_end(again);
    return text;
}

// ---- The text clipboard -------------------------------------------------------------------------

bool CopyTextToClipboardTold(CWnd* wnd, const char* text, const char* caption)
{
    // Returns false so that a failing step can tell the user and give up in one statement.
    auto told = [&](const char* message) {
        if (wnd != nullptr)
            wnd->MessageBox(message, caption, MB_OK);
        else
            AfxMessageBox(message, MB_OK);
        return false;
    };
    // These two cases fail without a message.
    if (wnd == nullptr || text == nullptr)
        return false;
    if (!wnd->OpenClipboard())
        return told("Cannot open the Clipboard");
    // From here on each way out closes the clipboard, because other programs cannot use it while
    // it is open.
    if (!EmptyClipboard()) {
        CloseClipboard();
        return told("Cannot empty the Clipboard");
    }
    const size_t length = std::strlen(text);
    HANDLE block = GlobalAlloc(0, length + 1);
    if (block == nullptr) {
        CloseClipboard();
        return told("Memory allocation error!");
    }
    auto* copy = static_cast<char*>(GlobalLock(block));
    if (copy == nullptr) {
        GlobalFree(block);
        CloseClipboard();
        return told("Memory lock error!");
    }
    std::memcpy(copy, text, length + 1);
    // Format 1 is CF_TEXT. The result is kept so that unlocking, freeing and closing happen in
    // either case.
    const bool set = SetClipboardData(1, copy) != nullptr;
    GlobalUnlock(block);
    // The clipboard keeps its own copy of the text.
    GlobalFree(block);
    CloseClipboard();
    // Told after the close, so the clipboard is not held while the message box waits.
    return set ? true : told("Unable to set Clipboard data");
}

bool OpenWebAddressTold(CWnd* wnd, const char* url, const char* caption)
{
    // A null address goes straight to the message, where it appears as empty text.
    if (url != nullptr && HsOpenUrl(url))
        return true;
    const std::string message =
        FormatString("No web browser could open the address:\n%s", url != nullptr ? url : "");
    if (wnd != nullptr)
        wnd->MessageBox(message.c_str(), caption, MB_OK);
    else
        AfxMessageBox(message.c_str(), MB_OK);
    return false;
}

int VTBasics::CopyTextToClipboard(CWnd* wnd, const char* text)
{
    return CopyTextToClipboardTold(wnd, text, nullptr) ? 1 : 0;
}
