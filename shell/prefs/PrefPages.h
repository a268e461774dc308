// The preference pages: instrument, studio, MIDI and MIDI ports; patch and bank editors; set,
// tones and miscellaneous; library, collection, name servers, plug-ins and VST folders.
#pragma once

#include "hostshim/Controls.h"
#include "shell/prefs/VTPropPage.h"

class VTPropInstr : public VTPropPage {
public:
    VTPropInstr();
    CWnd* m_setWindow = nullptr;  // asked for its instrument; may be null
    CListBox m_components;        // 2061

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void Bind() override;
    void Arrange() override;
    bool Command(int id, UINT code) override;

private:
    std::string SetWindowInstrument() const;
    void ChooseSet(int set);
};

class VTPropDrvList : public VTPropPage {
public:
    VTPropDrvList();

protected:
    void Bind() override;
    void Arrange() override;
};

class VTPropMidi : public VTPropPage {
public:
    VTPropMidi();

protected:
    void Bind() override;
    void Arrange() override;
};

// Opens the port dialogs at once; not a tab of any sheet.
class VTPropMIDIPortSelect : public VTPropPage {
public:
    VTPropMIDIPortSelect();

protected:
    void Bind() override {}
    void Arrange() override;
    bool Command(int id, UINT code) override;
};

class VTPropPatchEdit : public VTPropPage {
public:
    VTPropPatchEdit();

protected:
    void Bind() override;
    void Arrange() override;
    bool Command(int id, UINT code) override;
};

class VTPropBankEdit : public VTPropPage {
public:
    VTPropBankEdit();

protected:
    void Bind() override;
    void Arrange() override;
};

class VTPropGroup : public VTPropPage {
public:
    VTPropGroup();

protected:
    void Bind() override;
    void Arrange() override;
};

class VTPropTones : public VTPropPage {
public:
    VTPropTones();
    int m_tone = 0;  // the tone being edited, 0-15

protected:
    void Bind() override;
    void Arrange() override;
    bool Command(int id, UINT code) override;

private:
    void ShowTone();
};

class VTPropMisc : public VTPropPage {
public:
    VTPropMisc();

protected:
    void Bind() override;
    void Arrange() override;
    void StoreMore() override;
    bool Command(int id, UINT code) override;

private:
    bool m_pathChanged[3] = {};  // program, instrument, data
};

class VTPropDBase : public VTPropPage {
public:
    VTPropDBase();

protected:
    void Bind() override;
};

class VTPropLibrary : public VTPropPage {
public:
    VTPropLibrary();

protected:
    void Bind() override;
    void StoreMore() override;
};

// A page of folder or file lists kept in the settings block as a count and 256-byte entries.
class VTPropListPage : public VTPropPage {
public:
    using VTPropPage::VTPropPage;
    // The list box bound to id; null for another control.
    CListBox* List(int id);

protected:
    struct ListRow {
        int list;                         // the list box
        int add;
        int remove;
        int check;                        // the list's check box, 0 for none
        int most;                         // the most lines it holds
        std::function<int(int)> count;    // the count accessor
        std::function<char*(int)> entry;  // the entry accessor
        const char* prompt;               // the folder chooser's; null: the Sonar file panel
        std::unique_ptr<CListBox> box;
    };
    void DoDataExchange(CDataExchange* dx) override;
    void Arrange() override;
    void StoreMore() override;
    bool Command(int id, UINT code) override;
    void AddList(int list, int add, int remove, int check, int most, std::function<int(int)> count,
                 std::function<char*(int)> entry, const char* prompt);
    void EnableButtons();
    std::vector<ListRow> m_lists;
};

class VTPropNameServer : public VTPropListPage {
public:
    VTPropNameServer();

protected:
    void Bind() override;
};

class VTPropXMLNameServer : public VTPropListPage {
public:
    VTPropXMLNameServer();

protected:
    void Bind() override;
};

class VTPropVSTPaths : public VTPropListPage {
public:
    VTPropVSTPaths();

protected:
    void Bind() override;
    void Arrange() override;
};

class VTPropPlugins : public VTPropPage {
public:
    VTPropPlugins();
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void Bind() override;
    void Arrange() override;

private:
    // Kind 1 needs VST folders: its boxes follow the folder count whenever the page shows.
    void FollowVstFolders();
};

// The text of a note of the tones page: " C 5 (60)".
std::string ToneNoteText(int note);
