// The set window as the set document sees it, recording what the document asks of it: live or
// not, with worker counters that fall after a number of reads, as the main thread's loop would
// lower them.
#pragma once

#include <string>
#include <vector>

#include "sets/TVTGrp.h"

namespace setstest {

class FakeSetWindow : public TVTGrp {
public:
    bool IsLive() const override { return live; }
    int PendingLineCount() const override { return Falling(pendingReads); }
    int FindChildrenCount() const override { return Falling(searchReads); }
    void GrpSetTitle() override { calls.emplace_back("title"); }
    void FocusComponents() override {}
    void ShowComponentBar() override { calls.emplace_back("bar"); }
    void AddAllDataFiles(VTDataList*) override { calls.emplace_back("components"); }
    void BuildInstrumentMenuList() override { calls.emplace_back("menu"); }
    void CreateEditors(bool receiving) override
    {
        calls.emplace_back(receiving ? "editors for receive" : "editors");
    }
    void MidiRecvLinkedDataList(VTDataList* chain) override
    {
        calls.emplace_back("receive");
        received = chain;
    }
    CStringArray& PendingTexts() override { return texts; }
    int CanClose() override { return calls.emplace_back("may close?"), mayClose; }
    void CloseWindowsAndFreeDataFiles(bool) override { calls.emplace_back("close editors"); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        messages.push_back(message);
        if (message == 33085)
            shown.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }

    bool live = true;
    int mayClose = 1;
    mutable int pendingReads = 0;  // reads before the counter reaches 0; -1 never
    mutable int searchReads = 0;
    std::vector<std::string> calls;
    std::vector<UINT> messages;
    std::vector<std::string> shown;
    VTDataList* received = nullptr;
    CStringArray texts;

private:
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
