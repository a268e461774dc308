// What every preference page shares: its services object, its settings bound to controls by a
// table (loaded when the sheet opens the page, written back only when the page is applied), the
// modified state set by the user's changes, and the preferences INI's list of hidden controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/PropertySheet.h"

class VTBasics;

class VTPropPage : public CPropertyPage {
public:
    // hideList names the "%s Tab Remove" section of the page's hidden controls; null for none.
    VTPropPage(UINT resource, const char* className, const char* hideList);
    ~VTPropPage() override;
    VTPropPage(const VTPropPage&) = delete;
    VTPropPage& operator=(const VTPropPage&) = delete;

    CRuntimeClass* GetRuntimeClass() override;
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    // The combo box or radio group the table bound to id; null for another control.
    CComboBox* Combo(int id);
    CRadioBox* Radio(int id);

    VTBasics* m_basics = nullptr;  // set by the sheet's builder right after construction

protected:
    // A setting's accessor: a negative value reads, any other stores.
    using Setting = std::function<int(int)>;

    // The table, in the order in which Apply writes. Bind adds the page's rows; it runs once,
    // before the page's view is made.
    virtual void Bind() = 0;
    // A check box: checked when the setting is not 0 (onlyOne: when it is 1); stores 0 or 1.
    void Check(int id, Setting setting, bool onlyOne = false);
    // A drop-down list of items whose index is the setting.
    void Choice(int id, Setting setting, std::vector<std::string> items);
    // A radio group (its buttons "<id>.<n>") whose chosen n is the setting.
    void Group(int id, Setting setting);
    // Radio buttons first..last with numbers of their own: the first set one's place is the
    // setting, 0 when none is.
    void Buttons(int first, int last, Setting setting);
    // A decimal text field showing the setting plus shown; Apply stores the typed number
    // (0 when it is not one) less shown, held to low..high; at most chars characters are read.
    void Number(int id, Setting setting, int low, int high, int shown = 0, int chars = 79);
    // A row that only sets the modified state when the user changes the control.
    void Watch(int id);

    // Steps around the table: after loading (visibility, extra lists), after writing.
    virtual void Arrange() {}
    virtual void StoreMore() {}
    // The user's command on a control; true when the page handled it (the modified state is
    // then the page's business).
    virtual bool Command(int id, UINT code) { (void)id; (void)code; return false; }

    void Hide(int id);
    void Enable(int id, bool on);
    // A control's text, at most chars characters.
    std::string Text(int id, int chars = 255) const;
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    // The platform's folder chooser with a prompt; empty when cancelled.
    std::string ChooseFolder(const char* prompt);
    // Inside a plug-in host (run environment not 0); in a host that keeps the ports (3 or 4);
    // in the single-instrument editor.
    bool InPlugin() const;
    bool HostKeepsPorts() const;
    bool SingleInstrument() const;
    // Whether the page is still loading its controls (changes then set no modified state).
    bool Loading() const { return m_loading; }

    static std::vector<std::string> NumberItems(int first, int last);

private:
    enum class Kind { Check, CheckOne, Choice, Group, Buttons, Number, Watch };
    struct Row {
        int id;
        int last;
        Kind kind;
        Setting setting;
        int low;
        int high;
        int shown;
        int chars;
        std::vector<std::string> items;
        std::unique_ptr<CComboBox> combo;
        std::unique_ptr<CRadioBox> radio;
    };
    Row& Add(int id, Kind kind, Setting setting);
    void Load(Row& row);
    void Store(Row& row);
    const Row* RowOf(int id) const;

    std::vector<Row> m_rows;
    CRuntimeClass m_class{};
    const char* m_hideList;
    bool m_bound = false;
    bool m_loading = true;
};

// A plain get-or-set accessor of the services object as a page's setting; the object is the
// page's (basics is the page's m_basics, read when the setting is used).
template <typename Accessor>
std::function<int(int)> Of(VTBasics*& basics, Accessor accessor)
{
    return [&basics, accessor](int v) { return (basics->*accessor)(v); };
}

// Held to low..high.
int HeldTo(int value, int low, int high);
// The decimal number a text starts with; 0 when it does not start with one.
int DecimalOf(const std::string& text);
