// The bank window's dialogs: audition of a new bank, the randomiser's options, the patch
// generator and its graph, sort key, undo history, patch name and find.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class TVTBankWindow;
class VTBasics;
struct DataFile;
struct Synth;

// Inside a plug-in host with the auto-close preference on, a dialog that loses the activation
// before OK cancels itself.
class BankDialog : public CDialog {
public:
    using CDialog::CDialog;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    VTBasics* basics = nullptr;
    BYTE autoCancel = 1;
};

// Lists a generated bank, sends the chosen patch to the instrument and stores patches into the
// collection or the bank (resource 13007).
class VTBankAuditionDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 13007;
    static constexpr int kList = 13003;
    static constexpr int kSlider = 13004;
    static constexpr int kPlayTones = 13005;
    static constexpr int kVerify = 13006;
    static constexpr int kDestination = 13024;
    static constexpr int kName = 13025;
    static constexpr int kHidden = 13026;
    static constexpr int kStore = 104;
    static constexpr int kStoreBank = 105;
    static constexpr int kStoreAll = 108;
    static constexpr UINT kTimer = 1;

    explicit VTBankAuditionDlg(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSelchangePatchList();
    void Audition(int i);
    void EnableButtons();
    // Patch i into the collection; false when it was not stored (the failure was shown).
    bool StorePatchToCollection(int i, bool useNameField);
    void OnBnClickedStorebank();
    // The store-all name of list line i: prefix, then the index as three digits after the
    // second character, cut at the name length.
    std::string StoreAllName(int i) const;

    TVTBankWindow* bankWnd = nullptr;
    VTBasics* basics = nullptr;
    DataFile* newBank = nullptr;
    Synth* synth = nullptr;
    BYTE* firstPatchData = nullptr;
    DWORD nextTick = 0;
    int pendingIndex = -1;
    char namePrefix[256] = {};
    BYTE closeOnDeactivate = 1;
    BYTE askOnCancel = 1;
    CListBox list;
    CSliderCtrl slider;
    // The tick count of every audition sent, for the pacing's tests.
    std::vector<DWORD> auditionTicks;

private:
    // A single-patch data file of the bank's instrument holding patch i; null after a failure
    // (shown).
    DataFile* CopyPatch(int i);
    bool AskClose();
};

// Which blocks of a patch the random operations may change, and the bias (resource 13009).
class VTBankRandomDlg : public BankDialog {
public:
    static constexpr UINT kTemplate = 13009;
    static constexpr int kFirstCheck = 13008;
    static constexpr int kBias = 13018;
    static constexpr int kCaption1 = 13019;
    static constexpr int kCaption2 = 13020;
    static constexpr int kBlocksLabel = 13021;

    explicit VTBankRandomDlg(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    std::vector<std::string> names;
    CSliderCtrl slider;
    std::string caption1;
    std::string caption2;
    int checks[10] = {};
    bool hasBias = false;
    int bias = 500;
};

class VTBankGen4;

// The generator's graph: a click or drag makes a patch from the point's weights.
class VTBankGen4Win : public CWnd {
public:
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    // The point of pixel (px, py): percent from the right and from the bottom; false outside.
    bool PointAt(int px, int py, int& x, int& y);
    void Track(int px, int py);

    VTBankGen4* owner = nullptr;
    BYTE tracking = 0;
    CDWordArray xs;
    CDWordArray ys;
};

// Makes a new bank from four patches placed at the graph's edges (resource 12999).
class VTBankGen4 : public BankDialog {
public:
    static constexpr UINT kTemplate = 12999;
    static constexpr int kMethod = 101;
    static constexpr int kTopLabel = 103;
    static constexpr int kBottomLabel = 104;
    static constexpr int kLeftLabel = 105;
    static constexpr int kRightLabel = 106;
    static constexpr int kFill = 107;
    static constexpr UINT kMsgTrackEnd = 32867;

    explicit VTBankGen4(CWnd* parent);
    ~VTBankGen4() override;
    void SetDataFile(DataFile* source);
    void SetNewFile(DataFile* made) { newFile = made; }
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable();
    void MakePatch(int x, int y);
    int Points() const { return static_cast<int>(xs.GetSize()); }

    char names[1024] = {};
    DataFile* source = nullptr;
    DataFile* newFile = nullptr;
    int corners[4] = {};
    std::vector<BYTE> mask;
    int patchCount = 0;
    int nextPatch = 0;
    int method = 0;
    int fill = 0;
    BYTE editorMode = 0;
    CDWordArray xs;
    CDWordArray ys;
    CDWordArray methods;
    VTBankGen4Win* graph = nullptr;
    CRadioBox methodBox;
    // Stands for rand() in random mode (tests give their own).
    int (*rnd)() = nullptr;
};

// Chooses the key of a sort: "Name" or a definition of the instrument INI (resource 13008).
class VTBankSortDlg : public BankDialog {
public:
    static constexpr UINT kTemplate = 13008;
    static constexpr int kList = 13007;

    VTBankSortDlg(CWnd* parent, const char* moduleIni);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::string ini;
    CListBox list;
    int chosen = -1;
};

// The undo backups by label; Audition sends the chosen one (resource 13005).
class VTBankUndo : public BankDialog {
public:
    static constexpr UINT kTemplate = 13005;
    static constexpr int kList = 13002;
    static constexpr int kAudition = 104;

    VTBankUndo(CWnd* parent, CPtrArray* backups);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPtrArray* backups;
    CListBox list;
    int chosen = -1;
};

// Asks a patch name, or the base of auto-naming (resource 12998).
class VTNameReq : public BankDialog {
public:
    static constexpr UINT kTemplate = 12998;
    static constexpr int kText = 101;
    static constexpr int kPrompt = 102;

    VTNameReq(CWnd* parent, char* text, int size, bool autoName);
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    char* text;
    int size;
    bool autoName;
    int patch = 0;
};

// The text the bank searches names for (resource 13001).
class VTBankFind : public BankDialog {
public:
    static constexpr UINT kTemplate = 13001;
    static constexpr int kText = 13001;
    static constexpr int kMaxChars = 79;

    explicit VTBankFind(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString text;
};
