// The set component control's model: one Instrument per instrument of a set, one VTComponent per
// row (a component of that instrument), grouped into ComponentList rows by type name when the
// rows do not fit the column. Geometry, hit tests, grouping, drawing and the layout size.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

#include <vector>

class CDC;
class CFont;
class CImage;
class CWnd;
class KLFileBitmap;
class VTBasics;
class VTDataList;
class Instrument;
class ComponentList;
struct DataFile;

// Column and row geometry of the component control.
constexpr int kSetColumnWidth = 180;
constexpr int kSetHeaderHeight = 70;
constexpr int kSetRowHeight = 30;
// Height of the column for n rows: 30 n + kSetLayoutExtra.
constexpr int kSetLayoutExtra = 102;
// The box the instrument picture is centred in.
constexpr RECT kSetPictureBox = {8, 8, 172, 61};
// Picture pixels of this colour (0x00BBGGRR) are left out.
constexpr COLORREF kSetPictureKey = 0xE145E1;
constexpr int kSetTypeCount = 31;

// Process-wide pictures and fonts of the set module, each null until loaded; a row falls back to
// plain shapes without them. The set module loads the type icons and the fonts; the component
// control loads the five row and column pictures (LoadSetElementPictures).
extern CImage* TypeBitmap[kSetTypeCount];
extern KLFileBitmap* SetElementSelected;
extern KLFileBitmap* SetElementUnselected;
extern KLFileBitmap* SetInstrumentBackground;
extern KLFileBitmap* SetElementBacking;
extern KLFileBitmap* SetUnselHL;
extern CFont* VTGrpSmallFont;
extern CFont* VTGrpArialFont;

// What a row reads of its component's data file; "" and 0 without one.
const char* SetDataName(const DataFile* file, char (&out)[27]);  // the header's data name
const char* SetTypeName(const DataFile* file, char (&out)[13]);  // the grouping key
int SetTypeCode(const DataFile* file);               // 0 to 30; 0 without a header
int SetInstanceNumber(const DataFile* file);         // the extension's instance number
int SetIconNumber(const DataFile* file);             // the header's instrument icon number

// One row.
class VTComponent {
public:
    VTComponent(Instrument* owner, int index);

    void SetItemData(VTDataList* item) { entry = item; }
    // Left and top edges are inside the box, right and bottom edges outside.
    bool Clicked(const CPoint& point) const;
    // box null: the row's own box; more: draw the group arrow.
    void Draw(CDC& dc, const CRect* box, bool more);
    // The header's data name, kept in the row.
    const char* GetName();
    DataFile* GetDataFile() const;
    // Hides the component's editor window, remembering whether it was visible.
    void HideWindow();
    void ShowWindow();

    Instrument* owner;
    VTDataList* entry = nullptr;
    BYTE selected = 0;
    int x = 0;
    int y = 0;
    int width = kSetColumnWidth;
    int height = kSetRowHeight;
    int wasShown = 0;

private:
    char m_name[27] = {};
};

// Screen sizes SetLayoutSize works from; FromScreen reads the platform's.
struct SetScreenMetrics {
    int screenWidth = 0;
    int screenHeight = 0;
    int menuBarHeight = 0;
    int titleBarHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool pluginHost = false;
    int clientHeight = 0;  // the component control's client height, inside a plug-in host
    static SetScreenMetrics FromScreen(VTBasics* basics, CWnd* control);
};

class Instrument {
public:
    Instrument(VTBasics* basics, const char* name, CWnd* parentWnd);
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    int AddComponent(VTDataList* entry);
    // Groups the rows by type name; callers call it only while byType is clear.
    void SetByType(bool on);
    bool ChooseInstrumentClicked(const CPoint& point) const;
    // inList is set when the instrument is grouped (whether or not a row was hit).
    VTComponent* ComponentClicked(const CPoint& point, bool& inList);
    ComponentList* ComponentListClicked(const CPoint& point);
    void Draw(CDC& dc);
    void BltTransparent(CDC& dc, KLFileBitmap* bitmap, const CRect& rect, COLORREF colour);
    void HideInstrument();
    void ShowInstrument();
    void SetLayoutSize(int width, int height);
    void SetLayoutSize(int width, int height, const SetScreenMetrics& metrics);
    // The name, with " (n)" when the studio holds more than one instrument of that name.
    const char* GetNameAndNum();
    void GetNameAndNum(char* out, int& number) const;
    int GetBottom() const;
    // The rectangle the picture is drawn into: its centred image cut to the picture box.
    static CRect PictureRect(int imageWidth, int imageHeight);

    char name[256] = {};
    char nameAndNumber[256] = {};
    CStringArray typeNames;
    std::vector<VTComponent*> components;
    CRect chooseRect{0, 0, kSetColumnWidth, kSetHeaderHeight};  // x, y, width, height
    BYTE byType = 0;
    std::vector<ComponentList*> componentLists;
    VTComponent* currentComponent = nullptr;
    CWnd* parentWnd;
    KLFileBitmap* picture = nullptr;
    int autoLayout = 1;
    int shown = 1;
    BYTE smallFont = 0;
    BYTE layoutDone = 0;
    int layoutWidth = 0;
    int layoutHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    VTBasics* basics;
};
