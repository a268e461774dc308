// The least set window over the commands, component windows and receive queue: a component
// control over the set's entries with a settable selection, and a window procedure that hands
// the private messages of those parts to them.
#pragma once

#include <string>
#include <vector>

#include "core/disk/VTDataList.h"
#include "hostshim/Messages.h"
#include "sets/GrpWindowParts.h"
#include "sets/VTGrpDoc.h"

namespace setstest {

// The set's entries in document order; `selected` marks the selection, `current` the first
// selected one (-1 none).
class ListOverDoc : public GrpListControl {
public:
    // Holds a reference, so the document must outlive the control. The count is read from it on
    // each call and follows components added later.
    explicit ListOverDoc(VTGrpDoc& doc) : m_doc(doc) {}
    int GetCount() override { return static_cast<int>(m_doc.dataLists.size()); }
    bool GetSel(int index) override
    {
        // An index outside the vector counts as unselected, which covers the time before the first
        // Select and entries added since the last one.
        return index >= 0 && index < static_cast<int>(selected.size()) && selected[index];
    }
    int GetCurSel() override { return current; }
    // Unlike GetSel, an index out of range throws here.
    VTDataList* GetItemData(int index) override { return m_doc.dataLists.at(index); }
    int CurrentInstrument() override { return instrument; }
    int InstrumentCount() override { return instruments; }
    CWnd* Window() override { return nullptr; }

    // Sizes the marks to the document's present count and leaves one entry marked: Select(2) over
    // four entries gives false, false, true, false. A negative index clears the selection. For
    // several marked entries a test fills selected and current itself.
    void Select(int index)
    {
        selected.assign(m_doc.dataLists.size(), false);
        if (index >= 0)
            selected.at(index) = true;
        current = index;
    }

    std::vector<bool> selected;
    int current = -1;
    int instrument = 0;
    int instruments = 1;

private:
    VTGrpDoc& m_doc;
};

// Joins the real command and message handling of TVTGrpParts to a document without any controls.
// The overrides are mostly empty or give fixed answers, and a few requests are logged in calls.
class MinimalSetWindow : public TVTGrpParts {
public:
    explicit MinimalSetWindow(VTGrpDoc& set) : list(set)
    {
        // The inherited pointers are set in the body, when list is already built. They point into
        // this object and into the set, so the set has to outlive the window's use of them.
        doc = &set;
        customCtl = &list;
        receiveModeFlag = &set.receiveMode;
    }

    // Both counters read zero, so nothing waits for pending work.
    int PendingLineCount() const override { return 0; }
    int FindChildrenCount() const override { return 0; }
    void GrpSetTitle() override {}
    void FocusComponents() override {}
    void ShowComponentBar() override {}
    void AddAllDataFiles(VTDataList*) override {}
    void BuildInstrumentMenuList() override {}
    void CreateEditors(bool) override { calls.emplace_back("editors"); }
    CStringArray& PendingTexts() override { return texts; }
    // Reads and sets the same selection that the parts see through customCtl, so the two cannot
    // disagree.
    int SelectedIndex() override { return list.current; }
    void SelectIndex(int index, bool) override { list.Select(index); }
    void CreateListBox() override {}
    void RedrawComponents() override {}
    void HideComponentList() override {}
    void SetAutoLayoutForCurrentInstrument(int) override {}
    void RedrawEditor(VTDataList*) override {}
    LRESULT SetActiveSubWindow(CWnd*) override { return 0; }
    bool FramePlacement(RECT&) override { return false; }
    void AddComponent(VTDataList*) override { calls.emplace_back("add"); }
    void GetColumnWidths() override {}
    void SetCloseWithoutAsking() override { noSavePrompt = 1; }
    void ShowComponentBarIfWanted() override {}
    void AddMacroCommand(void*) override {}
    void ScheduleMessage(UINT, WPARAM, LPARAM, int) override {}
    LRESULT EditorArea() override { return 0; }
    CWnd* CompatibleEditorUnderMouse(DataFile*) override { return nullptr; }
    bool HasParentChildLibrary() override { return false; }
    void DownloadChildrenOf(const CDWordArray&) override {}
    void ParentChildFromCollection(WPARAM, LPARAM) override {}
    bool SelectDataFileType(DataFile*) override { return selectsType; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT answer = 0;
        // A true result means the parts took the message and answer holds their result; otherwise
        // the base window handles it.
        if (PartsMessage(message, wParam, lParam, answer))
            return answer;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Commands are offered to the parts first; a nonzero result ends the search, so the base
        // class does not see the same command again.
        if (CommandMap(message, wParam, lParam) != 0)
            return 1;
        return CWnd::MessageMap(message, wParam, lParam);
    }

    ListOverDoc list;
    // The reply of SelectDataFileType; a test sets it to true to let the type be accepted.
    bool selectsType = false;
    std::vector<std::string> calls;
    CStringArray texts;
};

}  // namespace setstest
