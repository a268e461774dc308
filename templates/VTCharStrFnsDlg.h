// VTEditCharStrFnsDlg: fills or exports a String List control's table of strings: patch
// references, numbered references, names from the edited patch, lines of a text file, a free
// text editor, the string editor, and saving as text.
#pragma once

#include <string>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTCharStrControl;

class VTEditCharStrFnsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 21001;
    static constexpr int kSaveTextAs = 21002, kAutoStart = 21004, kAutoCount = 21005, kAutoFirst = 21006,
                         kAutoSecond = 21007, kAutoPatch = 21008, kRefRow = 21009, kRefStart = 21010,
                         kRefEnd = 21011, kRefs = 21012, kEmuFirst = 21013, kEmuCount = 21014,
                         kEmuOffset = 21015, kEmuLength = 21016, kEmuStride = 21017, kFileFirst = 21018,
                         kFilePath = 21019, kEmuImport = 21020, kFileImport = 21021, kTextEditor = 21022,
                         kStringEditor = 21023, kFileLines = 21024, kFileSkip = 21025, kFileColumn = 21026,
                         kUseLocalId = 21029, kAppend = 21030;

    VTEditCharStrFnsDlg(VTCharStrControl* list, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The functions with their fields' numbers; each answers the message it showed, or empty.
    std::string AutoPatch(short start, short count, short first, short second);
    std::string NumberedRefs(short start, short end, short row);
    void EmuImport(int first, int count, int length, int offset, int stride);
    std::string FileImport(const char* path, int skip, int column, int lines, int first);
    // Entries from the text editor's text; entries no line reached are emptied.
    void ApplyText(const char* text);
    // Every entry and CR LF.
    std::string EntriesText() const;
    std::string SaveText(const char* path) const;

    VTCharStrControl* m_pList;
    int m_useLocalId = 0;
    int m_append = 0;
    int m_importCount = 128;
    int m_sourceOffset = 12;
    int m_stride = 14;
    int m_emuFirst = 0;
    int m_nameLength = 0;
    int m_column = 0;
    int m_skip = 0;
    int m_lineCount = 1;
    int m_fileFirst = 0;

private:
    char* Entry(int n);
    int Count() const;
    int Width() const;
    void Tell(const std::string& text, const char* title = nullptr);
    int Field(int id);
    void OnTextEditor();
    void OnStringEditor();
    void OnSaveTextAs();
};
