// The snippet name dialog and the block copy dialog of the patch editor.
#pragma once

#include <vector>

#include "editor/VTBlockCopy.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTBasics;
class VTEditDoc;

// Asks the name of a snippet (or another resource). OK only while the name is not empty.
class ResourceNameDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12037;
    static constexpr int kName = 12169;
    static constexpr int kPrompt = 12196;

    explicit ResourceNameDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CString m_name;
    BYTE m_snippetMode = 1;

private:
    void EnableOk();
};

// Chooses a source block (or the clipboard), destinations (blocks, the clipboard, a new
// snippet) or a snippet of the source to paste, and whether to swap.
class VTBlockCopy : public CDialog {
public:
    static constexpr UINT kTemplate = 12015;
    static constexpr int kSource = 12088;
    static constexpr int kDestinations = 12089;
    static constexpr int kSwap = 12090;
    static constexpr int kSnippets = 12168;
    static constexpr int kDeleteSnippet = 3;
    static constexpr int kLibraryTitle = 12193;
    static constexpr int kBeginText = 12194;
    static constexpr int kNewSnippetText = 12195;
    static constexpr int kTitle = 12197;

    VTBlockCopy(VTEditDoc& doc, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Set before the run: the clipboard's block while it is set, and the services.
    const VTBlock* m_clipboardBlock = nullptr;
    VTBasics* m_pBasics = nullptr;
    // The result of OK.
    BlockSelection m_selection;
    int m_swap = 0;

    CListBox m_sources;
    CListBox m_destinations;
    CListBox m_snippets;

private:
    const VTBlock* SelectedSource() const;
    void FillDestinations();
    void FillSnippets();
    void DeleteSnippet();
    void UpdateButtons();

    VTEditDoc& m_doc;
    // The destination rows' targets, in list order.
    std::vector<BlockTarget> m_targets;
};

// The block copy dialog over the editor's blocks; its selection is processed on OK.
void OnBlockCopy(VTEditDoc& doc, CWnd* window);
