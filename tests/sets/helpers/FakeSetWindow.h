// The set window as the set document sees it, recording what the document asks of it: live or
// not, with worker counters that fall after a number of reads, as the main thread's loop would
// lower them.
#pragma once

#include <string>
#include <vector>

#include "core/VTDoc.h"
#include "sets/TVTGrp.h"

namespace setstest {

// Stands in for the window without building any controls. Logged requests append a text to calls,
// so one list shows the order of different requests, while questions are answered from public
// fields that a test sets beforehand.
class FakeSetWindow : public GrpWindow {
public:
    bool IsLive() const override { return live; }
    // Although const, each read uses up one step of the counter, so a loop that waits for zero
    // ends after a known number of reads.
    int PendingLineCount() const override { return Falling(pendingReads); }
    int FindChildrenCount() const override { return Falling(searchReads); }
    void GrpSetTitle() override { calls.emplace_back("title"); }
    void FocusComponents() override {}
    void ShowComponentBar() override { calls.emplace_back("bar"); }
    void AddAllDataFiles(VTDataList*) override { calls.emplace_back("components"); }
    void BuildInstrumentMenuList() override { calls.emplace_back("menu"); }
    void CreateEditors(bool receiving) override
    {
        // The flag is folded into the logged text, so a test can tell the two ways of creating
        // editors apart.
        calls.emplace_back(receiving ? "editors for receive" : "editors");
    }
    void MidiRecvLinkedDataList(VTDataList* chain) override
    {
        calls.emplace_back("receive");
        // Keeps the bare pointer; nothing here frees the chain or copies it.
        received = chain;
    }
    CStringArray& PendingTexts() override { return texts; }
    // The comma operator logs the question first and then returns the field, a pattern several
    // methods below share.
    int CanClose() override { return calls.emplace_back("may close?"), mayClose; }
    void CloseWindowsAndFreeDataFiles(bool) override { calls.emplace_back("close editors"); }
    int SelectedIndex() override { return selected; }
    void SelectIndex(int index, bool change) override
    {
        // The index is stored as given, without a range check, so SelectedIndex reports it from
        // then on. SelectIndex(2, true) logs "select+change 2".
        selected = index;
        calls.emplace_back((change ? "select+change " : "select ") + std::to_string(index));
    }
    void ListBoxSelChangeOpenEditor(int index) override { calls.emplace_back("open " + std::to_string(index)); }
    void CreateListBox() override { calls.emplace_back("list"); }
    void RedrawComponents() override { calls.emplace_back("redraw"); }
    void HideComponentList() override { calls.emplace_back("hide list"); }
    void SetAutoLayoutForCurrentInstrument(int on) override { calls.emplace_back("auto " + std::to_string(on)); }
    void ShowEditor(VTDataList*) override { calls.emplace_back("show editor"); }
    CWnd* OpenEditWin(VTDataList*, int, int) override { return calls.emplace_back("open editor"), opened; }
    void MidiRecvDataList(VTDataList*) override { calls.emplace_back("receive one"); }
    void AddWaitingReceive(VTDataList*) override { calls.emplace_back("wait"); }
    void RedrawEditor(VTDataList*) override { calls.emplace_back("redraw editor"); }
    LRESULT SetActiveSubWindow(CWnd*) override { return calls.emplace_back("active"), 1; }
    bool FramePlacement(RECT& rect) override
    {
        // Placement always succeeds; the default rectangle is 100 wide and 200 high.
        rect = placement;
        return true;
    }
    void AddComponent(VTDataList*) override { calls.emplace_back("add"); }
    void GetColumnWidths() override { calls.emplace_back("columns"); }
    void SetCloseWithoutAsking() override { calls.emplace_back("close freely"); }
    void ShowComponentBarIfWanted() override { calls.emplace_back("bar?"); }
    LRESULT CreateTempEditor(int, DataFile*) override { return calls.emplace_back("temp editor"), 0; }
    void AddMacroCommand(void*) override { calls.emplace_back("macro"); }
    void ScheduleMessage(UINT message, WPARAM, LPARAM, int ms) override
    {
        // Nothing is scheduled: the message number and delay are logged, and a test that needs the
        // message has to send it itself.
        calls.emplace_back("later " + std::to_string(message) + " " + std::to_string(ms));
    }
    // Two sizes packed in one result, 300 in the upper half and 400 in the lower, which makes
    // 19661200.
    LRESULT EditorArea() override { return (300 << 16) | 400; }
    CWnd* CompatibleEditorUnderMouse(DataFile*) override { return nullptr; }
    bool HasParentChildLibrary() override { return library; }
    void DownloadChildrenOf(const CDWordArray&) override { calls.emplace_back("download"); }
    void ParentChildFromCollection(WPARAM, LPARAM) override { calls.emplace_back("from collection"); }
    void ZDGetSet() override { calls.emplace_back("get set"); }
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM lParam) override
    {
        // Every message is recorded before any special handling, including those handed on to the
        // document.
        messages.push_back(message);
        // lParam must point to a terminated text here; it is copied, so it may go away after the
        // call.
        if (message == 33085)
            shown.emplace_back(reinterpret_cast<const char*>(lParam));
        if (message == 202)
            commands.push_back(static_cast<UINT>(w));
        // 0x8000 is 32768, so message 33085 is both noted above and handed back, while 202 stays
        // below the limit and gets the fixed answer.
        if (handBack != nullptr && message >= 0x8000)
            return handBack->SendMessage(static_cast<int>(message), w, lParam);
        return answer;
    }

    bool live = true;
    bool library = false;
    int selected = 0;
    LRESULT answer = 0;
    RECT placement{10, 20, 110, 220};
    CWnd* opened = nullptr;
    // Not owned: the document must live as long as messages may arrive. While null, every message
    // gets the fixed answer.
    VTDoc* handBack = nullptr;  // a window that hands every private message to the document
    std::vector<UINT> commands;
    int mayClose = 1;
    // Mutable because the const counter methods lower it.
    mutable int pendingReads = 0;  // reads before the counter reaches 0; -1 never
    mutable int searchReads = 0;
    std::vector<std::string> calls;
    std::vector<UINT> messages;
    std::vector<std::string> shown;
    VTDataList* received = nullptr;
    CStringArray texts;

private:
    // Takes the counter by reference to lower it in place. Starting at 2, successive reads give 1,
    // 1, 0 and then 0 for good; a negative value is never changed and gives 1 every time.
    static int Falling(int& reads)
    {
        if (reads == 0)
            return 0;
        if (reads > 0)
            --reads;
        return 1;
    }
};

}  // namespace setstest
