// VTAutomationData: the list of an instrument's parameters that a plug-in host offers for
// automation (names, control ids, plug-in ids), kept in "Automation/<editor name>.ini" of the
// data folder. VTAutomationManager: the dialog that reorders and removes its entries.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTBasics;

// The section and keys of the automation file.
extern const char* const blockStr;
extern const char* const countStr;
extern const char* const nameStr;
extern const char* const idStr;
extern const char* const vstStr;

class VTAutomationData {
public:
    VTAutomationData() = default;
    virtual ~VTAutomationData() = default;

    // Stores the services and the editor's name made safe for a file name, builds the file's
    // path and makes the "Automation" folder when it is missing.
    void Set(VTBasics* basics, const char* name);
    // A missing file is an empty list.
    void LoadAutomation();
    // Lists of different lengths are not saved.
    void SaveAutomation();
    bool isActive() const { return m_vstIds.GetSize() > 0; }
    const CString& FilePath() const { return m_filePath; }

    VTBasics* m_pBasics = nullptr;
    CString m_editorName;
    CString m_filePath;
    CStringArray m_names;
    CDWordArray m_ids;
    CDWordArray m_vstIds;
};

// Loads the list of an editor into the caller's arrays.
void VTAutomationManagerLoadAutomation(VTBasics* basics, const char* name, CDWordArray& ids,
                                       CStringArray& names, CDWordArray& pluginIds);

class VTAutomationManager : public CDialog, public VTAutomationData {
public:
    static constexpr UINT kTemplate = 12046;
    static constexpr int kList = 12004;
    static constexpr int kRemove = 108;
    static constexpr int kUp = 102;
    static constexpr int kDown = 103;
    static constexpr int kTop = 104;
    static constexpr int kBottom = 106;
    static constexpr int kRemoveAll = 118;

    explicit VTAutomationManager(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Moves entry `from` to `to` in the three lists and the list box, selecting it there.
    void MoveEntry(int from, int to);
    void RemoveEntry(int index);
    void EnableControls();

    CListBox m_list;
    bool m_changed = false;
};
