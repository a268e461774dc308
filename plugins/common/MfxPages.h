// The settings pages of the send objects, shown by their Setup in a modal property sheet: the
// general page of every kind (VTMFXDlg) and one page per kind (PatchMFXDlg, BankMFXDlg,
// DBaseMFXDlg, LibMFXDlg). Each fills its controls from the object's settings blocks when it
// opens and writes them back on Apply.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "hostshim/Controls.h"
#include "shell/prefs/VTPropPage.h"

class BankMFX;
class DBaseMFX;
class LibMFX;
class PatchMFX;
class VTMFX;

// Raised by DBaseMFX::Setup while its sheet runs: a bank page shown then is one of the set's.
extern bool g_mfxSubTab;

// The program number an edit's text stands for: the low byte of the number typed (0 for text
// that is not one), at most 127.
BYTE ProgramNumberOf(const std::string& text);

// The rows every page of a kind shares; object is the send object the page edits, not owned.
class MFXPage : public VTPropPage {
public:
    MFXPage(UINT resource, const char* className, VTMFX* object);
    // Marks the page changed.
    void SetChanged() { SetModified(true); }

protected:
    // A check box over a byte flag of the object's blocks.
    void Flag(int id, BYTE* field);
    // The program number's edit over a byte (ProgramNumberOf on Apply).
    void ProgramNumber(int id, BYTE* field);
    // A text field of size bytes, of which at most chars characters are taken.
    void TextField(int id, char* field, size_t size, int chars);
    // A time text: at most 9 characters are taken.
    void TimeText(int id, char* field, size_t size) { TextField(id, field, size, 9); }
    // "Omni", then "Channel %d" for 1 to 16; the selection index is the filter.
    void ChannelFilter(int id, BYTE* field);
    // Ticking on clears and disables the others; clearing enables them.
    void Excludes(int on, std::initializer_list<int> others);
    void Arrange() override;
    // Stores the texts, then the object's send times follow them.
    void StoreMore() override;

    VTMFX* m_object;

private:
    struct TextRow {
        int id;
        BYTE* number;  // a program number, or
        char* text;    // a text of size bytes, chars of them taken
        size_t size;
        int chars;
    };
    std::vector<TextRow> m_texts;
};

class VTMFXDlg : public MFXPage {
public:
    explicit VTMFXDlg(VTMFX* object);
    void DoDataExchange(CDataExchange* dx) override;
    void MidiInPorts();
    void MidiOutPorts();
    void OpenPreferences();
    void PortMapSelchange() {}
    void PortSelectSelchange() {}
    void SetupPortMap() {}

protected:
    void Bind() override;
    void Arrange() override;
    void StoreMore() override;
    bool Command(int id, UINT code) override;

private:
    CButton m_outButton;  // 109
    CButton m_inButton;   // 108
    CListBox m_list;      // 112
    CComboBox m_unused;   // 113
    CComboBox m_inPort;   // 118
    CComboBox m_outPort;  // 119
};

class PatchMFXDlg : public MFXPage {
public:
    explicit PatchMFXDlg(PatchMFX* object);

protected:
    void Bind() override;
};

class BankMFXDlg : public MFXPage {
public:
    explicit BankMFXDlg(BankMFX* object);
    void BSendOnPatch();
    void BAuditionOnPatchChange();

protected:
    void Bind() override;
    void Arrange() override;
    bool Command(int id, UINT code) override;
};

class DBaseMFXDlg : public MFXPage {
public:
    explicit DBaseMFXDlg(DBaseMFX* object);
    void DSendOnPatch();
    void DSendElementOnPatch();
    void OnBnClickedCheck1() {}

protected:
    void Bind() override;
    void Arrange() override;
    bool Command(int id, UINT code) override;
};

class LibMFXDlg : public MFXPage {
public:
    explicit LibMFXDlg(LibMFX* object);
    void DoDataExchange(CDataExchange* dx) override;
    void OnAdd();
    void OnClear();
    void OnSelchangeLnamelist();

protected:
    void Bind() override;
    void Arrange() override;
    bool Command(int id, UINT code) override;

private:
    // Row "%d. %s" of a program and its stored name.
    std::string Row(int program) const;
    CListBox m_names;  // 112
};
