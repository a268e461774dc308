// Where patches and banks may go: the "Move to" dialog (12) that offers the open data windows
// as destinations, the query that decides which windows qualify, and the search for the data
// window under the mouse when something is dropped. Main thread only.
#pragma once

#include <cstdint>

#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

// Filter bits of a transfer request; 0 accepts every type.
constexpr unsigned char kTransferBanks = 0x01;
constexpr unsigned char kTransferOther = 0x02;
constexpr unsigned char kTransferEditors = 0x04;
constexpr unsigned char kTransferCollections = 0x08;
constexpr unsigned char kTransferSets = 0x10;

// What the scan of the windows collects for a transfer request.
struct TransferContext {
    CWnd* requester;  // never offered
    CStringArray* names;
    unsigned char flags;
    CPtrArray* windows;  // CWnd*, parallel to names
};

// Whether the window answers sub-code 107 (a ROM bank) with a non-zero value.
bool isROMBank(CWnd* window);
// Adds the candidate (its title and itself) to the context when it is a data window the
// request's flags accept; context is a TransferContext*.
void IsTransferable(CWnd* candidate, void* context);
// Calls fn for each child window of parent, first to last.
void ForEach(CWnd* parent, void (*fn)(CWnd* child, void* context), void* context);

// The destination dialog: a list of window names (101) and an option check box (102).
class VTTrans : public CDialog {
public:
    static constexpr UINT kTemplate = 12;
    static constexpr int kList = 101;
    static constexpr int kOption = 102;
    static constexpr int kHelp = 998;

    // option: the option byte (in and out), or null, which disables the check box. extra is
    // not used.
    VTTrans(CWnd** chosen, unsigned char* option, unsigned short* extra, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CStringArray m_names;
    CPtrArray m_windows;
    CListBox m_list;
    CButton m_optionButton;
    int8_t m_option = 0;

private:
    CWnd** m_chosen;
    unsigned char* m_optionOut;
};
