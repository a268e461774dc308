// The string-list functions dialog: what each of its buttons writes into the control's table.
#include "templates/VTCharStrFnsDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/VTCharStrControl.h"
#include "controls/VTEditCharStrExtendedSelect.h"
#include "editor/VTCallback.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "templates/ParmEditWnd.h"
#include "templates/VTEditorDialogs.h"

VTEditCharStrFnsDlg::VTEditCharStrFnsDlg(VTCharStrControl* list, CWnd* parent)
    : CDialog(kTemplate, parent), m_pList(list)
{
}

// Moves the members to and from the fields. The buttons do not use these members: they read the
// fields afresh through Field when pressed. The two check boxes are not exchanged here; MessageMap
// picks them up on each click.
void VTEditCharStrFnsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kEmuCount, m_importCount);
    DDV_MinMaxInt(dx, m_importCount, 1, 1000);
    DDX_Text(dx, kEmuOffset, m_sourceOffset);
    DDV_MinMaxInt(dx, m_sourceOffset, 4, 40);
    DDX_Text(dx, kEmuStride, m_stride);
    DDV_MinMaxInt(dx, m_stride, 1, 100);
    DDX_Text(dx, kEmuFirst, m_emuFirst);
    DDV_MinMaxInt(dx, m_emuFirst, 0, 1000);
    DDX_Text(dx, kEmuLength, m_nameLength);
    DDX_Text(dx, kFileColumn, m_column);
    DDV_MinMaxInt(dx, m_column, 0, 100);
    DDX_Text(dx, kFileSkip, m_skip);
    DDX_Text(dx, kFileLines, m_lineCount);
    DDV_MinMaxInt(dx, m_lineCount, 1, 10000);
    DDX_Text(dx, kFileFirst, m_fileFirst);
    DDV_MinMaxInt(dx, m_fileFirst, 0, 10000);
}

// The number of whole entries the table can really hold, which may be less than the control
// declares: 10 strings of width 16 over a table of 100 bytes give 6. No list or a zero width gives
// 0, so the loops bounded by Count then touch nothing.
int VTEditCharStrFnsDlg::Count() const
{
    return m_pList != nullptr && m_pList->m_numChars > 0
               ? std::min<int>(m_pList->m_numStrings, static_cast<int>(m_pList->m_table.size() / m_pList->m_numChars))
               : 0;
}

int VTEditCharStrFnsDlg::Width() const { return m_pList != nullptr ? m_pList->m_numChars : 0; }

// Entries lie back to back, so with width 16 entry 3 starts at byte 48. Nothing is checked here:
// the caller keeps n from 0 to Count() - 1.
char* VTEditCharStrFnsDlg::Entry(int n) { return m_pList->m_table.data() + static_cast<size_t>(n) * Width(); }

void VTEditCharStrFnsDlg::Tell(const std::string& text, const char* title)
{
    ::MessageBox(this, text.c_str(), title, MB_OK);
}

// Read as signed, so that a typed minus reaches the range checks of the functions as a negative
// number.
int VTEditCharStrFnsDlg::Field(int id) { return static_cast<int>(GetDlgItemInt(id, nullptr, TRUE)); }

// Writes one reference per entry, counting up from first. Start 2, count 3, first 10 and second 0
// put ^10, ^11 and ^12 into entries 2 to 4; with second 1 the first of them is ^10:1, or ^^10:1
// when the local id is ticked.
std::string VTEditCharStrFnsDlg::AutoPatch(short start, short count, short first, short second)
{
    if (start < 0)
        return "Start must be >= 0!";
    // A count that runs past the table is cut to its end, not refused.
    const int end = std::min(start + count, Count());
    int number = first;
    for (int n = start; n < end; ++n, ++number) {
        char text[64];
        if (second < 1)
            std::snprintf(text, sizeof text, "^%d", number);
        else
            std::snprintf(text, sizeof text, m_useLocalId ? "^^%d:%d" : "^%d:%d", number, second);
        char* entry = Entry(n);
        // When appending, the old text's end is sought in the first Width() - 1 bytes only, which
        // leaves room for the terminator even if the entry is full.
        const size_t at = m_append ? strnlen(entry, static_cast<size_t>(Width() - 1)) : 0;
        std::snprintf(entry + at, static_cast<size_t>(Width()) - at, "%s", text);
    }
    return "";
}

// end is exclusive, and the number comes from the entry's own index, not from its distance to
// start. With row 4, entries 2 to 6 become #2, #3, #0, #1, #2. Row 0 is refused because it would
// divide by zero; an end past the table is refused, not cut.
std::string VTEditCharStrFnsDlg::NumberedRefs(short start, short end, short row)
{
    if (row == 0)
        return "Row can not be 0!";
    if (start < 0)
        return "Start can not be < 0!";
    if (end > Count())
        return "End can not be > the number of Strings";
    for (int n = start; n < end; ++n)
        std::snprintf(Entry(n), static_cast<size_t>(Width()), "#%d", n % row);
    return "";
}

// Copies names that lie at a fixed distance in the edited patch. With offset 12 and stride 14,
// entry first is taken from byte 12, the next from byte 26, then 40.
void VTEditCharStrFnsDlg::EmuImport(int first, int count, int length, int offset, int stride)
{
    VTCallback* callback = m_pList != nullptr ? m_pList->GetCallback() : nullptr;
    const unsigned char* data = callback != nullptr ? callback->GetDataPtr() : nullptr;
    if (count <= 0 || data == nullptr || first < 0)
        return;
    // The last byte of an entry is never written, and a zero or negative length copies nothing.
    const int bytes = std::max(0, std::min(length, Width() - 1));
    int source = offset;
    for (int n = first; n < Count() && n < first + count; ++n, source += stride)
        std::memcpy(Entry(n), data + source, static_cast<size_t>(bytes));
}

std::string VTEditCharStrFnsDlg::FileImport(const char* path, int skip, int column, int lines, int first)
{
    if (Count() == 0)
        return "CharStr is not defined here!";
    if (path == nullptr || *path == 0)
        return "Please enter a file path/name before importing the file";
    char posix[1024];
    // The path is converted in a local copy because the caller's string is const.
    std::snprintf(posix, sizeof posix, "%s", path);
    Win2PosixPath(posix, false);
    std::FILE* file = std::fopen(posix, "r");
    if (file == nullptr)
        return "Error! File not found, please specify the full path";
    char line[256];
    for (int i = 0; i < skip && std::fgets(line, sizeof line, file) != nullptr; ++i) {
    }
    // Lines are counted from first even when it is negative: first -2 with 5 lines fills entries 0
    // to 2. If the file ends early, the remaining entries keep their text and the import still
    // counts as done.
    for (int n = std::max(first, 0); n < Count() && n < first + lines; ++n) {
        if (std::fgets(line, sizeof line, file) == nullptr)
            break;
        const size_t length = std::strlen(line);
        if (length > 0)
            line[length - 1] = 0;
        // A line that does not reach the column gives an empty entry.
        const char* from = column >= 0 && static_cast<size_t>(column) < std::strlen(line) ? line + column : "";
        char* entry = Entry(n);
        std::snprintf(entry, static_cast<size_t>(Width()), "%s", from);
        // Trailing blanks are cut after the text has been shortened to the width, so blanks that
        // the cut leaves at the end go too.
        for (size_t end = std::strlen(entry); end > 0 && (entry[end - 1] == ' ' || entry[end - 1] == '\t'); --end)
            entry[end - 1] = 0;
    }
    std::fclose(file);
    return "";
}

std::string VTEditCharStrFnsDlg::EntriesText() const
{
    std::string text;
    for (int n = 0; n < Count(); ++n) {
        const char* entry = m_pList->m_table.data() + static_cast<size_t>(n) * Width();
        // strnlen stops at the width, because an entry that fills its whole width has no
        // terminator.
        text.append(entry, strnlen(entry, static_cast<size_t>(Width())));
        text += "\r\n";
    }
    return text;
}

// Reverses EntriesText: CR ends an entry and LF is dropped. "A", CR, LF, "B" fills entry 0 with A
// and entry 1 with B, the last line needing no line end. An empty line gives an empty entry, but a
// final CR LF adds none.
void VTEditCharStrFnsDlg::ApplyText(const char* text)
{
    int n = 0;
    std::string collected;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    auto put = [&] {
        if (n < Count()) {
            char* entry = Entry(n);
            std::snprintf(entry, static_cast<size_t>(Width()), "%s", collected.c_str());
            entry[Width() - 1] = 0;
        }
        ++n;
        collected.clear();
    };
    for (size_t i = 0; i < length && n < Count(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            collected += c;
        if (c == '\r' || (i + 1 == length && !collected.empty()))
            put();
    }
    for (; n < Count(); ++n)
        std::memset(Entry(n), 0, static_cast<size_t>(Width()));
}

std::string VTEditCharStrFnsDlg::SaveText(const char* path) const
{
    char posix[1024];
    std::snprintf(posix, sizeof posix, "%s", path);
    Win2PosixPath(posix, false);
    std::string text;
    // The whole text is built in memory first, so the file is written in a single call.
    for (int n = 0; n < Count(); ++n) {
        const char* entry = m_pList->m_table.data() + static_cast<size_t>(n) * Width();
        text.append(entry, strnlen(entry, static_cast<size_t>(Width())));
        text += '\n';
    }
    return HsWriteFileSafely(posix, text.data(), text.size()) ? "" : "Error! File create error! Cancelling operation.";
}

void VTEditCharStrFnsDlg::OnSaveTextAs()
{
    CFileDialog chooser(false, "txt", nullptr, 0, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|", this);
    if (chooser.DoModal() != IDOK)
        return;
    const std::string message = SaveText(chooser.GetPathName());
    if (!message.empty())
        Tell(message);
}

void VTEditCharStrFnsDlg::OnTextEditor()
{
    if (Count() == 0) {
        Tell("No CharStrings defined!");
        return;
    }
    RowResources resources;
    VTEditMacroDlg editor(this);
    // Zero selects the editor's large limit of 500000 characters; otherwise it would stop at
    // 19999.
    editor.m_limit = 0;
    editor.m_heading = "Enter the text for each Character String entry with each line representing a separate string";
    editor.m_text = EntriesText().c_str();
    if (editor.DoModal() == IDOK)
        ApplyText(editor.m_text);
}

void VTEditCharStrFnsDlg::OnStringEditor()
{
    if (m_pList == nullptr)
        return;
    RowResources resources;
    VTEditCharStrExtendedSelect editor(*m_pList, this);
    editor.DoModal();
}

// Runs the function behind each button. Numbered references and the file import leave the switch
// with break, so that their message is shown at the end; the automatic patch references show
// theirs under a title of their own. Without a list every command goes to the base class.
int VTEditCharStrFnsDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND || m_pList == nullptr)
        return CDialog::MessageMap(message, wParam, lParam);
    const int id = static_cast<int>(wParam & 0xFFFF);
    std::string told;
    switch (id) {
    case kSaveTextAs: OnSaveTextAs(); return 1;
    case kAutoPatch:
        told = AutoPatch(static_cast<short>(Field(kAutoStart)), static_cast<short>(Field(kAutoCount)),
                         static_cast<short>(Field(kAutoFirst)), static_cast<short>(Field(kAutoSecond)));
        if (!told.empty())
            Tell(told, "Lorrimel");
        return 1;
    case kRefs:
        told = NumberedRefs(static_cast<short>(Field(kRefStart)), static_cast<short>(Field(kRefEnd)),
                            static_cast<short>(Field(kRefRow)));
        break;
    case kEmuImport:
        EmuImport(Field(kEmuFirst), Field(kEmuCount), Field(kEmuLength), Field(kEmuOffset), Field(kEmuStride));
        return 1;
    case kFileImport: {
        CString path;
        GetDlgItemText(kFilePath, path);
        told = FileImport(path, Field(kFileSkip), Field(kFileColumn), Field(kFileLines), Field(kFileFirst));
        break;
    }
    case kTextEditor: OnTextEditor(); return 1;
    case kStringEditor: OnStringEditor(); return 1;
    case kUseLocalId: m_useLocalId = IsDlgButtonChecked(kUseLocalId) ? 1 : 0; return 1;
    case kAppend: m_append = IsDlgButtonChecked(kAppend) ? 1 : 0; return 1;
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
    if (!told.empty())
        Tell(told);
    return 1;
}
