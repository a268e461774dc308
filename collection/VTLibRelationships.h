// The rules dialog of the tag file, and tagging a data file from a patch name by its keys and
// automatic rules.
#pragma once

#include <string>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class TVTKey;
class VTBasics;
struct DataFile;

// Stores key (cut to 15 characters) in the first empty tag slot; false when a slot already
// holds it (case ignored), every slot is taken or the data file has no tags part.
bool AddKeyToDataFile(DataFile* file, const char* key);
// Tags the data file from a patch name: every key of the tag file, then every automatic rule,
// whose text the name holds (case ignored). True when a tag was added.
bool VTLibAnalyseName(VTBasics* basics, DataFile* file, const char* name);

// Runs the rules dialog.
int VTLibRelationships(CWnd* parent, VTBasics* basics);

class VTLibRelationshipsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 28;
    static constexpr int kKeys = 101;
    static constexpr int kAutoList = 102;
    static constexpr int kAutoRemove = 103;
    static constexpr int kAutoText = 104;
    static constexpr int kAutoKeyPlace = 105;
    static constexpr int kAutoAdd = 106;
    static constexpr int kSeqList = 108;
    static constexpr int kSeqPath = 109;
    static constexpr int kSeqBrowse = 110;
    static constexpr int kSeqKeyPlace = 111;
    static constexpr int kSeqAdd = 112;
    static constexpr int kSeqRemove = 113;
    static constexpr int kHelp = 998;

    VTLibRelationshipsDlg(VTBasics* basics, CWnd* parent);
    ~VTLibRelationshipsDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetState();
    void AddAuto();
    void AddSeq();
    void Browse();

    CListBox m_autoList;
    CListBox m_seqList;
    CEdit m_autoText;
    CEdit m_seqPath;
    TVTKey* m_autoKey = nullptr;
    TVTKey* m_seqKey = nullptr;
    std::string m_file;
    VTBasics* m_basics;

private:
    TVTKey* PlaceKey(int placeholder, int index, const CRect& layout);
    std::string Text(const CWnd* field) const;
    void Enable(int id, bool on);
};
