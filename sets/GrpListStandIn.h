// The least component control and instrument record the set window needs until the instrument
// picture and the component control of their own land: the same names and the operations the
// window calls, drawn as a plain list of rows. Replaced whole, with its .cpp, by
// sets/VTGroupCustomCtl.h and sets/SetInstrument.h.
#pragma once

#include <vector>

#include "core/KLAttr.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Wnd.h"

class VTBasics;
class VTDataList;

class Instrument {
public:
    void SetLayoutSize(int width, int height)
    {
        layoutWidth = width;
        layoutHeight = height;
        layoutDone = 1;
    }

    CString name;
    std::vector<int> entries;  // list indexes of the components
    int autoLayout = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int layoutWidth = 0;
    int layoutHeight = 0;
    int layoutDone = 0;
    int shown = 1;
};

class VTGroupCustomCtl : public CWnd {
public:
    explicit VTGroupCustomCtl(VTBasics* services) : services(services) {}
    ~VTGroupCustomCtl() override;

    using CWnd::Create;
    BOOL Create(CWnd* parent);
    int GetCount() const { return static_cast<int>(entries.size()); }
    int AddString(VTDataList* item, const char* text, int image);
    VTDataList* GetItemData(int index) const;
    int GetCurSel() const { return currentSel; }
    int SetCurSel(int index);
    VTDataList* GetSelItemData() const { return GetItemData(currentSel); }
    int GetIndexOfItemData(VTDataList* item) const;
    void AddAllDataFiles(VTDataList* chain);
    void ClearList();
    void Refresh() { Invalidate(); }
    Instrument* GetCurrentInstrument();
    int GetCurrentInstrumentNum() const { return current; }
    void GetInstrumentList(CStringArray& names) const;
    void SetAutoLayoutForCurrentInstrument(int on);
    void SetShowHide(int show);
    bool SelectDataFileType(int id);
    int GetComponentUnderMouse();
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    KLAttr attr;
    CWnd* frame = nullptr;
    VTBasics* services;
    std::vector<VTDataList*> entries;
    std::vector<Instrument*> instruments;
    int current = -1;

private:
    int RowAt(int y) const;
    void Paint();
    int currentSel = -1;
};
