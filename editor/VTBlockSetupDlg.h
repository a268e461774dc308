// VTBlockSetup: edits the editor window's block list (names, data ranges or control lists,
// groups, conditions, macros) and exports it to, or imports it from, a "Block Setup" file.
#pragma once

#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "templates/VTAuthoringDialogs.h"
#include "templates/VTBlock.h"

class VTEditDoc;

class VTBlockSetup : public HelpDialog {
public:
    static constexpr UINT kTemplate = 12013;
    static constexpr int kName = 12080, kFirstOffset = 12081, kBytes = 12082, kConditionType = 12083,
                         kConditionOffset = 12084, kConditionValue = 12085, kGroup = 12086, kList = 12087,
                         kStartBit = 12088, kEndBit = 12089, kGroupName = 12090, kDriverId = 12091,
                         kBlockId = 12092, kTestMacro = 12093, kTestId = 12094, kTestFn = 12095,
                         kConfigMacro = 12096, kConfigId = 12097, kConfigFn = 12098, kUseControls = 12172,
                         kAdd = 102, kUp = 103, kDown = 104, kImport = 105, kReplace = 106, kDelete = 108,
                         kExport = 110, kRefresh = 118;

    // The blocks are the editor's: OK replaces them by the dialog's rows.
    VTBlockSetup(VTEditDoc& doc, CWnd* parent);
    ~VTBlockSetup() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    // A block from the fields and the working control list.
    VTBlock GetBlock();
    // The fields from a block.
    void ShowBlock(const VTBlock& block);
    // The working list from the selected controls with one parameter block, at most 200.
    void UseControls();
    // Reads a file's blocks in place of the rows; false when nothing was read.
    bool ImportFrom(const char* file);
    // The row's text of a block.
    static CString RowText(const VTBlock& block);

    VTEditDoc* m_pDoc;
    std::vector<WORD> m_ids;
    std::vector<VTBlock> m_rows;
    CListBox m_list;
    CComboBox m_conditionType;

private:
    void Rebuild(int select);
    void Move(int by);
    void Export();
    void Import();
};
