// VTNumericControl: one parameter shown as text in one of 48 display styles (or as a picture
// chosen by the value), edited by dragging, click steps, a value menu, the lower bar or typing.
// Its record is "NUMB".
#pragma once

#include <memory>
#include <vector>

#include "controls/VTControl.h"
#include "hostshim/Menu.h"

class KLFileBitmap;

constexpr int kNumericStyleCount = 48;
extern const char* const kNumericStyleNames[kNumericStyleCount];

// Number maps of the map styles: index to the number the instrument shows.
constexpr int kEnsoniqMapSize = 129;
constexpr int kCasioMapSize = 128;
int NumericMapEntry(int style, int index);  // -1 outside the style's table

// The column length of a value menu of count values on a screen of that height: items at
// multiples of it (above 0) start a new column; 0 for one column.
int NumericMenuColumnLength(int count, int screenHeight);

// The texts of a Numeric control, which most controls leave empty. They are kept apart from the
// control and made on the first one written: a template of hundreds of controls is built at
// once, and without them each control is a quarter of the size.
struct NumericControlTexts {
    NumericControlTexts();  // all empty, not zero-filled (ClearTextField)
    char m_backgroundBitmap[256];
    char m_minText[256];
    char m_maxText[256];
    char m_prependText[256];
    char m_appendText[256];
    char m_zeroText[256];
    char m_outOfRange[256];
};
using NumericControlTextField = char (NumericControlTexts::*)[256];

class VTNumericControl : public VTControl {
public:
    explicit VTNumericControl(VTCallback& callback);
    ~VTNumericControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    int GetData() override;
    int GetRawData() override { return GetDataRaw(); }
    int GetDataRaw() override { return VTControl::GetData(); }
    void GetString(char* out, int size) override;
    void GetMinMax(int& min, int& max) override;
    void GetMinMaxRaw(int& min, int& max) override;
    bool canNumberEdit() override { return true; }
    int SetText(const char* text) override;
    int ShowPopup() override;
    int GetPopupStyle() override { return m_popupStyle; }
    void SetPopupStyle(int style) override { m_popupStyle = static_cast<BYTE>(style); }
    unsigned GetPopupID() override { return m_popupId; }
    void SetPopupID(unsigned id) override { m_popupId = id; }
    int GetPopupOffset() override { return m_popupOffset; }
    void SetPopupOffset(int offset) override { m_popupOffset = offset; }
    void GetStringForValue(char* out, int size, int value) override;
    void SetDropIcon(int on) override;
    void SetHAlign(int align) override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTNumericControl); }
    void SetStyle(int style) override;
    void CopyProperties() override;
    void PasteProperties() override;
    virtual bool SetVal(int value, bool unused);  // 115
    using VTControl::SetVal;

    // The display text of stored value v, at most size - 1 characters (longer texts are cut).
    void NumericGetString(char* text, int v, int size = 256);
    void PrependAndAppend(char* text, int size = 256);
    // One click step: up by one, wrapping to the minimum.
    void ClickStep();
    // The number of values of the range, at most INT_MAX.
    int ValueCount();
    // The value menu's item flags for the control's range (checked item, column breaks); none
    // for a range too long to list.
    std::vector<UINT> ValueMenuFlags(int screenHeight);
    // The texts, all empty until the first is written through EditTexts, which makes them.
    const NumericControlTexts& Texts() const;
    NumericControlTexts& EditTexts();
    bool HasTexts() const { return m_texts != nullptr; }
    static constexpr int kMenuLimit = 4096;
    static constexpr UINT kMenuBreak = MF_MENUBARBREAK;

    VTCommon* m_pCommon = nullptr;
    int m_displayOffset = 0;
    BYTE m_charWidth = 4;
    BYTE m_displayPosition = 1;
    BYTE m_numStyle = 0;
    BYTE m_showSign = 0;
    BYTE m_background = 0;
    BYTE m_makeTransparent = 0;
    BYTE m_rounding = 0;
    BYTE m_drawIcon = 1;
    DWORD m_transparentColor = 0xC0C0C0;
    KLFileBitmap* m_pBitmap = nullptr;
    BYTE m_fontSelect = 0;
    BYTE m_tiling = 0;
    BYTE m_popupStyle = 0;
    BYTE m_imageTableMap = 0;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    BYTE m_bitmapFont = 0;
    BYTE m_bitmapNumber = 0;
    BYTE m_clickStep = 0;
    BYTE m_noFrame = 0;
    BYTE m_encircle = 0;
    BYTE m_encirclePen = 3;
    BYTE m_barDrag = 0;

private:
    std::unique_ptr<NumericControlTexts> m_texts;

    void FormatStyle(char* text, int size, int v);
    int TypedValue(const char* text);
    void DrawCircleOrBar(CDC& dc, int w, int h, int fw, DWORD colour);
    void DrawIcon(CDC& dc, int w, int h, DWORD colour);
    void OnBitmapEdit();
};

VTControl* CreateNumericControl(VTCallback& callback);
