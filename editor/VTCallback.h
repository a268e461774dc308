// VTCallback: the service object of one patch editor. Controls and panel libraries reach the
// edited patch, the editor window, skins and bitmaps, the instrument's ports, the macros, the
// set and the template's tables only through it. The panel libraries call it by slot number:
// the 229 virtual operations keep their order, reserved slots included, and new ones are never
// inserted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

// The parameters, results and fields of these types are pointers in this header, so a declaration
// is enough. A source file that calls into one of them or deletes one must include its definition
// itself.
class CDC;
class CFont;
class CRgn;
class CWnd;
class KernManager;
class KLFileBitmap;
class TVTEdit;
class VTBasics;
class VTCommon;
class VTControl;
class VTControlArray;
class VTDoc;
class VTTemplate;
class VTMiniKbdPopup;
// These are declared as struct, like their definitions elsewhere must be usable by pointer here;
// VTSkin also shares its name with a method of VTCallback, which affects how the type is written
// inside that class.
struct DataFile;
struct EdExtras;
struct Synth;
struct VTSkin;

// Where a host parameter change is reported in VST and VST3 hosts: the user data, the host
// parameter id and the value.
using VTHostAutomationFn = void (*)(int64_t user, int parameter, float value);

// Results of the document messages this object sends.
constexpr UINT WM_VT_EXECUTEFN = 33109;       // lParam: six 32-bit values
// The message numbers here start at 0x8000, the bottom of the range Windows leaves to applications
// (WM_APP); this one is 0x8000 + 363. A new number has to stay in that range and differ from the
// others, or a window could take one message for another.
constexpr UINT WM_VT_GETCONTROLEX = 33131;    // to the set: wParam driver id, lParam control id
constexpr UINT WM_VT_BLOCKSYSX = 33062;       // to the owner window: wParam flag, lParam port
constexpr UINT WM_VT_MESSAGERECORD = 0x8000;  // lParam: a Message record

// Sub-codes of the message record this object sends.
constexpr BYTE kMsgSetGetName = 31;
// The sub-codes travel as BYTE through SendLayerRecord and SendRecordToSet, so a new one must lie
// between 0 and 255 and be unique among the records the receiver understands.
constexpr BYTE kMsgLayerShow = 82;
constexpr BYTE kMsgLayerHide = 83;
constexpr BYTE kMsgSetGetValue = 102;
constexpr BYTE kMsgSetSetValue = 103;
constexpr BYTE kMsgSetCommand = 118;
constexpr BYTE kMsgSetRename = 135;

// Macro variables with a meaning here.
constexpr int kVVarCommMode = 40;
// An index into the array that VVars returns, counted from V0. That array is null when there is no
// variable block, so test the pointer before indexing it.
constexpr int kVVarChannel = 44;

// The interface version a panel library is told.
constexpr int kPanelVersion = 4;

// The ids a control list holds, counted once. A caller adding many controls to the list a
// callback serves installs it (VTCallback::SetIdsInUse) so that each new control's id is not
// checked against the whole list, and counts each id it adds or changes while installed.
class VTIdsInUse {
public:
    // The object keeps counts and no pointer to the list, so it does not see later changes of the
    // list. A control added afterwards needs Add with its id, and a control whose id changes needs
    // Remove with the old id and Add with the new one.
    explicit VTIdsInUse(const VTControlArray* controls);
    // True when at least one control counted here holds the id. With five counts and m_counts[3]
    // at 2, Has(3) is true, while Has(7) and Has(-1) are false without reading the vector.
    bool Has(int id) const
    {
        // The order of the tests matters: the sign is checked before the cast, because -1 turned
        // into size_t becomes a huge number, and the size is checked before the element is read.
        return id >= 0 && static_cast<size_t>(id) < m_counts.size() && m_counts[static_cast<size_t>(id)] != 0;
    }
    // Counts holders instead of setting a flag, so that duplicate ids stay correct: after two
    // controls add id 12 the count is 2, one Remove leaves 1, and Has(12) is still true.
    void Add(int id)
    {
        // Ids within the vector are counted in place. The other branch receives negative ids as
        // well as ids at or beyond the size, so AddPastEnd has to cope with both.
        if (id >= 0 && static_cast<size_t>(id) < m_counts.size())
            ++m_counts[static_cast<size_t>(id)];
        else
            AddPastEnd(id);
    }
    // Takes back one holder of the id. An id that was never counted, is negative or lies past the
    // end is ignored.
    void Remove(int id)
    {
        // Has covers two needs: it keeps the index inside the vector, and it keeps a count from
        // falling below 0, which would make Has report a free id as used.
        if (Has(id))
            --m_counts[static_cast<size_t>(id)];
    }

private:
    // Add calls this for an id that has no element yet. The argument can be negative, which must
    // not be used as a size or an index.
    void AddPastEnd(int id);
    // The value at index n is the number of controls with id n, so the vector can be shorter than
    // the full range of ids and a 0 means free just as a missing element does.
    std::vector<int> m_counts;  // by id; ids past the end are free
};

// The virtual part is a binary interface: a caller by slot number depends on the position of each
// declaration, so reordering, removing or changing the signature of one breaks panel libraries
// without a compile error here. Methods in the non-virtual part take no slot and can be added or
// moved freely. The object is also the editor's shared state: the edited patch, the current
// control, the id counter, layer visibility and the bindings being edited are fields here, and the
// pointers among them are mostly plain ones that do not follow the life of what they point to.
class VTCallback {
public:
    // A callback without a data file tells the user and goes on without an instrument.
    VTCallback(TVTEdit* edit, CWnd* wnd, EdExtras* extras, DataFile* file, VTBasics* basics);
    // A copy would hold the same device context, clip region and patch pointers as the original,
    // and the mini keyboard can have one owner only. Deleting the copy operations also leaves the
    // class without a move.
    VTCallback(const VTCallback&) = delete;
    VTCallback& operator=(const VTCallback&) = delete;

    // Two numbers stand here because the Itanium C++ ABI gives a virtual destructor two table
    // entries, one that destroys and one that also frees the memory. The body must be in a source
    // file that knows VTMiniKbdPopup in full, since destroying m_pMiniKbd deletes an object whose
    // type is only declared here.
    virtual ~VTCallback();                                                          // 000, 001
    virtual TVTEdit* GetWnd();                                                      // 002
    virtual void BltBitmap(CDC* dc, VTControl* control);                            // 003
    virtual void BltBitmapRect(CDC* dc, CRect* rect, KLFileBitmap* bitmap);         // 004
    virtual bool GetNewMode();                                                      // 005
    virtual int GetData(VTCommon* block);                                           // 006
    virtual int GetDataBackup(VTCommon* block);                                     // 007
    // The noHostNotify flag is the one TellListeners takes too. It applies to this one store,
    // whereas SetHostEcho holds until it is cleared.
    virtual void SetData(VTCommon* block, int value, bool noHostNotify);            // 008
    virtual void SetDataOnly(VTCommon* block, int value, bool noHostNotify);        // 009
    virtual void* GetImage();                                                       // 010
    virtual void* GetImageData(int image);                                          // 011
    virtual DWORD GetBkColor();                                                     // 012
    virtual KLFileBitmap* GetBitmap(int bitmap);                                    // 013
    virtual bool GetBlackAndWhite();                                                // 014
    virtual int GetCustomH();                                                       // 015
    virtual void CloseEditWindow();                                                 // 016
    virtual void SetFocus();                                                        // 017
    virtual void SetSelGadget(bool selected);                                       // 018
    virtual void SetCurrentGadget(VTControl* control);                              // 019
    virtual VTControl* GetCurrentGadget();                                          // 020
    virtual void FrameGadget(CDC* dc, VTControl* control);                          // 021
    virtual void DrawImage(CDC* dc, VTCommon* block, int image);                    // 022
    virtual int GetVar40();                                                         // 023
    virtual void InvalidateRect(VTControl* control, CRect* rect, bool erase);       // 024
    // Overloads share a name but not a slot: this one is 025 and the one with a control is 024. A
    // caller by number must pass the arguments of the slot it picked, as nothing checks them.
    virtual void InvalidateRect(CRect* rect);                                       // 025
    virtual void SetCapture();                                                      // 026
    virtual void ReleaseCapture();                                                  // 027
    virtual bool GetEditMode();                                                     // 028
    virtual void SetDirty(bool dirty);                                              // 029
    virtual void DrawActiveFrame(CDC* dc, VTControl* control);                      // 030
    virtual int MidiMacroA(unsigned char* macro, int x);                            // 031
    virtual int GetScrollX();                                                       // 032
    virtual int GetScrollY();                                                       // 033
    virtual void SetScrollX(int x);                                                 // 034
    virtual void SetScrollY(int y);                                                 // 035
    virtual int MidiPatchBay();                                                     // 036
    virtual int MidiSendDataFile();                                                 // 037
    virtual int MidiPlayPort();                                                     // 038
    virtual int NewConversionGet(VTCommon* block, int value);                       // 039
    virtual int NewConversionSet(VTCommon* block, int value);                       // 040
    virtual void CreateTextEditWindow(VTControl* control, int style, bool flag);    // 041
    virtual int GetNumBitmaps();                                                    // 042
    virtual int GetCustomW();                                                       // 043
    virtual VTControl* GetControl(int id);                                          // 044
    virtual VTControl* GetControlByName(const char* name);                          // 045
    virtual VTControlArray* GetControls();                                          // 046
    virtual int EdExtraFixupBasicCharStr(char* label, int length);                  // 047
    virtual void BankWriteString(char* text, int position, int flags, int length);  // 048
    virtual void BankDispString(char* buffer, int position, int flags, int length);  // 049
    virtual KLFileBitmap* Knob8Bitmap();                                            // 050
    virtual KLFileBitmap* Knob16Bitmap();                                           // 051
    virtual KLFileBitmap* KnobBitmap();                                             // 052
    virtual KLFileBitmap* EgBitmap();                                               // 053
    virtual KLFileBitmap* SkinBitmaps(int group, int element);                      // 054
    virtual KLFileBitmap* ToggleOnBitmap();                                         // 055
    virtual KLFileBitmap* ToggleOffBitmap();                                        // 056
    virtual KLFileBitmap* TextBackgrndBitmap(int element);                          // 057
    virtual int GetTilingMode(int element);                                         // 058
    virtual int SysCharW();                                                         // 059
    virtual int SysCharH();                                                         // 060
    // Inside the class the name VTSkin means this method and hides the struct, so the type has to
    // be written ::VTSkin, here and in the bodies of member functions.
    virtual ::VTSkin* VTSkin();                                                     // 061
    virtual unsigned char* Patterns(int pattern);                                   // 062
    virtual VTCommon* CreateCommon(VTControl* control);                             // 063
    virtual unsigned char* GetDataPtr();                                            // 064
    // The unedited copy, beside the edited patch that GetDataPtr stands for. PatchLength accepts a
    // pointer into either, so reads through GetUnit can be bounded the same way for both.
    virtual unsigned char* GetBackupPtr();                                          // 065
    virtual bool GetWJMode();                                                       // 066
    // While SetIdsInUse has ids installed, the answer comes from those counts. A control put into
    // the list without VTIdsInUse::Add is then not seen, and its id would be taken for free.
    virtual bool TestId(int id);                                                    // 067
    virtual int GetNextId();                                                        // 068
    virtual int GetUniqueId(int id);                                                // 069
    virtual void StoreId();                                                         // 070
    virtual void RecallId();                                                        // 071
    virtual void RefreshMiniWindows();                                              // 072
    // The patch length kept in m_span belongs to the pointer it was measured with, so a new
    // pointer calls for a new measurement before the length is used as a bound.
    virtual unsigned char* SetDataPtr(unsigned char* data);                         // 073
    virtual int MainRandom(int value);                                              // 074
    virtual void GetColorStr(int colour, char* buffer);                             // 075
    virtual void UpdateLinkedControls(VTCommon* block, bool queued);                // 076
    virtual void SetGadgetActive(bool active);                                      // 077
    virtual void CalcBitmapSize();                                                  // 078
    virtual KLFileBitmap* GetBackgroundBitmap();                                    // 079
    virtual int MidiMacroTBuf(VTCommon* block, int value);                          // 080
    virtual int MidiMacroRBuf(VTCommon* block, int value, unsigned char* data);     // 081
    virtual int MidiMacroSBuf(VTCommon* block, int value);                          // 082
    virtual int MidiMacroABuf(VTCommon* block, int value);                          // 083
    virtual int GetFrameWidth(VTControl* control);                                  // 084
    virtual void GetBitmapRect(CRect* rect);                                        // 085
    virtual void Invalidate();                                                      // 086
    virtual KLFileBitmap* LoadBitmap(const char* name);                             // 087
    virtual void FreeBitmap(KLFileBitmap* bitmap);                                  // 088
    virtual void BltTransparent(CDC* dc, CDC* source, KLFileBitmap* bitmap, VTControl* control,
                                DWORD colour);                                      // 089
    virtual const char* GetDir();                                                   // 090
    virtual void BltBmpTransparent(CDC* dc, KLFileBitmap* bitmap, DWORD colour,
                                   VTControl* control);                             // 091
    virtual void BltBmpTransparent(CDC* dc, KLFileBitmap* bitmap, DWORD colour, int width,
                                   int height);                                     // 092
    virtual void CreateMiniKbd(VTControl* control, int keys, int noteOffset);       // 093
    virtual KLFileBitmap* SliderBitmap(int element);                                // 094
    virtual const char* GetTypeName(int type);                                      // 095
    virtual bool SkinTiled(int group, int element);                                 // 096
    virtual int GetFullControlSelect();                                             // 097
    virtual int LinkToCombi(char* label, int flag);                                 // 098
    virtual CFont* GetFont(int font);                                               // 099
    virtual bool GetGridEnable();                                                   // 100
    virtual int GetTab();                                                           // 101
    virtual void SortControls();                                                    // 102
    virtual bool SkinSliderTiled(int element);                                      // 103
    virtual bool hasFrame(int element, int* width);                                 // 104
    virtual void SetRedraw(bool redraw);                                            // 105
    virtual bool GetRedraw();                                                       // 106
    virtual CDC* GetDC();                                                           // 107
    virtual void ReleaseDC(CDC* dc);                                                // 108
    virtual bool isWin98();                                                         // 109
    virtual int GetMasterLayerStateForLayer(int layer);                             // 110
    virtual int GetMIDIChannel();                                                   // 111
    virtual int GetMIDIPort();                                                      // 112
    virtual const char* GetHelpFileName();                                          // 113
    virtual int GetVVar(int n);                                                     // 114
    virtual void SetVVar(int n, int value);                                         // 115
    virtual int GetPanelVersion();                                                  // 116
    virtual void ReadFromEditorIni(int list, int entry, char* buffer);              // 117
    virtual int ReadFromInstrumentIni(int msb, int lsb, const char* key, bool withName,
                                      char* buffer);                                // 118
    virtual int MapUsingTable(int table, int value);                                // 119
    virtual int RenderMicroText(CDC* dc, int bitmap, const char* text, CRect* rect,
                                int align, int spacing);                            // 120
    virtual void RightClickMenuPopup(VTControl* control);                           // 121
    virtual int SendDataPort(unsigned char* bytes, int length);                     // 122
    virtual void InvalidateForegroundControls(CRect* rect);                         // 123
    virtual void GetFullPath(char* buffer, const char* name);                       // 124
    // A reserved slot holds its place in the table. If this line were removed, slot 126 would hold
    // SetByteForCustom instead of GetByteForCustom, and a panel library asking for a byte would
    // call the function that writes one.
    virtual void Reserved125();                                                     // 125
    virtual int GetByteForCustom(int offset);                                       // 126
    virtual void SetByteForCustom(int offset, int value);                           // 127
    virtual int GetKnobRightClickMode();                                            // 128
    virtual int GetStringListDblClkMode();                                          // 129
    virtual void SetId(int id);                                                     // 130
    virtual void LayerHide(int layer);                                              // 131
    virtual void LayerShow(int layer);                                              // 132
    virtual VTControl* InBitmapControl(VTControl* control);                         // 133
    virtual Synth* GetInfo();                                                       // 134
    virtual VTBasics* GetVTBasics();                                                // 135
    // The separate found result is needed because any int can be a valid mapped value, so the
    // return value alone could not tell a miss from a match.
    virtual int GetMappedValue(VTCommon* block, int value, bool* found);            // 136
    virtual int GetUnMapValue(VTCommon* block, int index, bool* found);             // 137
    virtual void InvalidateVisible();                                               // 138
    virtual int GetNameString(int component, int patch, char* buffer);              // 139
    virtual int SetNameString(int component, int patch, const char* text);          // 140
    virtual void SetDataFile(DataFile* file);                                       // 141
    virtual DataFile* GetDataFile();                                                // 142
    virtual void Reserved143();                                                     // 143
    virtual void Reserved144();                                                     // 144
    virtual void GetLocalMousePos(int* x, int* y);                                  // 145
    // The cursor and the remaining size are passed by address, so a series of calls can carry on
    // where the last one stopped. Strings have to be loaded with LoadString in the order they were
    // saved.
    virtual void SaveString(unsigned char** cursor, int* remaining, const char* text);  // 146
    virtual void LoadString(unsigned char** cursor, int* remaining, char* buffer);  // 147
    virtual bool inGroup();                                                         // 148
    virtual CWnd* GetDBWindow();                                                    // 149
    virtual CWnd* GetSetWindow();                                                   // 150
    virtual VTControl* GetControlEx(int editor, int id);                            // 151
    virtual int MidiMacroWXYZ(unsigned char* macro, int w, int x, int y, int z);    // 152
    virtual int GrpSelect(int item);                                                // 153
    virtual int GrpIcon(int item);                                                  // 154
    virtual int GrpShow(int item);                                                  // 155
    virtual int GrpHide(int item);                                                  // 156
    virtual int GrpMove(int item, int x, int y);                                    // 157
    virtual int GrpSize(int item, int width, int height);                           // 158
    virtual int GrpToFront(int item);                                               // 159
    virtual int GrpToBack(int item);                                                // 160
    virtual int GrpOpen(int item);                                                  // 161
    virtual int GrpCommand(int command, int item, int argument);                    // 162
    virtual int GetBankValEx(int component, int patch, int parameter);              // 163
    virtual int SetBankValEx(int component, int patch, int parameter, int value);   // 164
    virtual void SetLButtonDown(bool down);                                         // 165
    virtual bool GetLButtonDown();                                                  // 166
    virtual int MovBytes(Synth* synth, unsigned char* source, unsigned char* dest, int length,
                         int offset, int count);                                    // 167
    // Four reserved slots in a row keep TestCtl at 172. Each must stay virtual, as a non-virtual
    // method would take no slot and move the rest down.
    virtual void Reserved168();                                                     // 168
    virtual void Reserved169();                                                     // 169
    virtual void Reserved170();                                                     // 170
    virtual void Reserved171();                                                     // 171
    virtual void TestCtl(int id);                                                   // 172
    virtual void TestLayer(int layer);                                              // 173
    virtual void TestMasterLayer(int layer);                                        // 174
    virtual void TestAll();                                                         // 175
    virtual void TestEnd();                                                         // 176
    virtual int GetMultTableSize(int table);                                        // 177
    virtual int GetMultiTableEntry(int table, int entry);                           // 178
    virtual int GetMultiTableIndex(int table, int value);                           // 179
    virtual int GetMultiStringListSize(int list);                                   // 180
    virtual void GetMultiStringListEntry(int list, int entry, char* buffer);        // 181
    virtual void SetTestOutsideRange(bool flag);                                    // 182
    virtual void KLFileBitmapBitBltTransparent(KLFileBitmap* bitmap, CDC* dc, int x, int y,
                                               int width, int height, int sx, int sy,
                                               DWORD colour);                       // 183
    virtual int GetByte(unsigned char* data, int offset);                           // 184
    virtual void SetByte(unsigned char* data, int offset, int value);               // 185
    virtual void SendDelayMsg(int milliseconds);                                    // 186
    virtual void SetWaitForAck(unsigned char* reply, int timeout);                  // 187: ms
    virtual void ClrWaitForAck();                                                   // 188
    virtual void Channelize(unsigned char* bytes, int length);                      // 189
    virtual int GetStringListPopupLimit();                                          // 190
    virtual void ForceRecordState(int state);                                       // 191
    // Forgets the popup's control and closes it; whether it was open.
    virtual bool CloseMiniKbd();                                                    // 192
    virtual void StopTransmit();                                                    // 193
    virtual int isLayerVisible(int layer);                                          // 194
    virtual void PDFHelp(int id);                                                   // 195
    virtual void AddToPDFHelp(int id, int page);                                    // 196
    virtual void SetPDFHelpFile(const char* name);                                  // 197
    virtual void doBlockCopyMenu(CPoint point, const char* blockName, int flag);    // 198
    virtual void ShowHelpForControl(VTControl* control);                            // 199
    virtual void DrvListBlockSysXProcessing(int flag);                              // 200
    virtual void AddRemoveSubWindow(CWnd* window, bool add);                        // 201
    virtual CPtrArray* GetSubWindowList();                                          // 202
    virtual bool GetMidiOutPortIsBusy();                                            // 203
    // The macro table belongs to the services object and not to this editor. UseOwnMacros has to
    // point it at this editor's template macros before a run, otherwise the number could select a
    // macro from another template.
    virtual int ExecuteMacro(int macro, int w, int x, int y, int z);                // 204
    // The arguments are six ints, which is what the six 32-bit values of WM_VT_EXECUTEFN have room
    // for. Widening one of them would no longer fit that message.
    virtual int ExecuteFn(int control, int selector, int w, int x, int y, int z);   // 205
    virtual int ExecuteFn(VTCommon* block, int control, int selector, int w, int x, int y,
                          int z);                                                   // 206
    virtual VTCommon* GetCommon();                                                  // 207
    virtual void OpenHelpFileAtPage(const char* name, int page);                    // 208
    virtual void OpenHelpFile(const char* name, int page, int editor, int control,
                              int selector);                                        // 209
    // This overload names the synth whose storage format applies, while slot 184 takes none. The
    // two are 26 slots apart, and a call by number to the wrong one would shift every argument by
    // one place.
    virtual int GetByte(Synth* synth, unsigned char* data, int offset);             // 210
    virtual void SetByte(Synth* synth, unsigned char* data, int offset, int value); // 211
    virtual VTDoc* GetDoc();                                                        // 212
    virtual VTDoc* GetEditDoc();                                                    // 213
    virtual VTDoc* GetGrpDoc();                                                     // 214
    virtual VTTemplate* CreateTemplateFromFile(const char* name);                   // 215
    virtual bool isInControl(VTTemplate* subTemplate, CPoint point);                // 216
    virtual void PaintTemplate(VTTemplate* subTemplate, CDC* dc, int x, int y);     // 217
    virtual bool GetDelayRender();                                                  // 218
    virtual void SetDelayRenderDirty();                                             // 219
    virtual void CreateBackup(const char* description);                             // 220
    virtual void SetCursor(int cursor);                                             // 221
    virtual int getSkinStyle();                                                     // 222
    virtual HWND GetMainWndHandle();                                                // 223
    // The two short arguments swap roles between this call and SynCompile. Here max goes with the
    // text lines being filled and length with the code being read; in SynCompile length goes with
    // the text and max with the code. Both are short, so the compiler does not catch a mix-up, and
    // neither can go above 32767.
    virtual int SynUnCompile(char** text, short lines, short max, unsigned char* code,
                             short length);                                         // 224
    virtual int SynCompile(char** text, short lines, short length, unsigned char* code,
                           short max);                                              // 225
    virtual KLFileBitmap* EnvGridBitmap();                                          // 226
    virtual void ClearStringList(int list);                                         // 227
    // The last slot. A new virtual operation goes after this line and becomes number 229, which
    // leaves the numbers above it as they are.
    virtual void Reserved228();                                                     // 228

    // ---- Not virtual ----------------------------------------------------------------------------
    void AllocDC();
    // The counterpart of AllocDC for the device context kept in m_pCachedDC. The two belong in
    // pairs, because there is room for one context only.
    void FreeDC();
    void SetUndoDirty(bool armed);
    // The limits come back through the references. The fields behind them hold 0 until they have
    // been read, which m_idLimitsUnread keeps track of.
    void GetIdLimits(int& min, int& max);
    void SetNextId(int id);
    // The editor window's "DrawFullFrame" setting: the current control's red frame is a whole
    // rectangle instead of corner marks.
    void SetFullFrame(int full) { m_fullFrame = full; }
    int FullFrame() const { return m_fullFrame; }
    void SetInfo(Synth* synth);
    CRgn* GetClipRgn();
    void SetLocalMousePos(int x, int y);
    // The scale a value menu's choice is multiplied by; 0 when the menu lists plain values.
    float GetMenuScale() const { return m_menuStep; }
    // The scale stays until it is set again, so a menu of plain values has to set it to 0. That 0
    // is a marker and not a factor: a scale of 0.5 turns choice 4 into 2, but multiplying by 0
    // would turn each choice into 0, so test for it first.
    void SetMenuScale(float scale) { m_menuStep = scale; }
    // The bindings being edited: the window pushes a control's binding around a press.
    void PushCommon(VTCommon* block) { m_running.push_back(block); }
    // Removes the binding pushed last, so nested presses unwind in order: after pushing A and then
    // B, one pop leaves A on top.
    void PopCommon()
    {
        // Calling pop_back on an empty vector is undefined, so a pop without a matching push does
        // nothing. A pushed null still counts as an entry and needs its own pop.
        if (!m_running.empty())
            m_running.pop_back();
    }
    // The layers are recorded in m_layerVisible, where an empty vector means that nothing is
    // hidden.
    void setLayerVisible(int layer, bool visible);
    bool IsCustomSkin();
    void SetTemplate(VTTemplate* owner) { m_pTemplate = owner; }
    // The editor window the callback draws into and reports to; null detaches it.
    void SetWindow(TVTEdit* edit, CWnd* wnd)
    {
        // Only these two pointers change. The cached device context, the current control and the
        // list of sub-windows stay as they were, so a caller that moves to another window has to
        // deal with those separately.
        m_pEdit = edit;
        m_pWnd = wnd;
    }
    // Null until SetTemplate has been given one. The pointer is stored as it is, so the template
    // must outlive its use here.
    VTTemplate* GetTemplate() const { return m_pTemplate; }
    // Points the services object's macro table at this editor's template macros before a run.
    void UseOwnMacros();
    // The host automation of VST and VST3 hosts.
    void SetHostAutomation(VTHostAutomationFn callback, int64_t user);
    // The document keeps its own dirty state: the binding marks nothing.
    void SetPrivateDirty(int mode) { m_privateDirty = mode; }
    // Returns the mode exactly as it was set, not reduced to 0 or 1.
    int GetPrivateDirty() const { return m_privateDirty; }
    // Set while a host-driven change is applied, so that it is not reported back.
    void SetHostEcho(bool echo) { m_hostEcho = echo ? 1 : 0; }
    bool GetUndoArmed() const { return m_undoArmed != 0; }
    // Set while a template's controls are made: new controls then take their id from their
    // record, not a fresh one. Set and cleared only while no worker runs.
    void SetFileLoading(bool on) { m_fileLoading = on ? 1 : 0; }
    // While set, TestId answers from ids instead of the control list; null ends it.
    void SetIdsInUse(const VTIdsInUse* ids) { m_pIdsInUse = ids; }
    // The flag is a plain BYTE with no lock or atomic access. Writing it while a worker thread
    // reads it would be a data race, hence the rule that it changes only while no worker runs.
    bool GetFileLoading() const { return m_fileLoading != 0; }
    // The variable block's macro variables, V0 onwards, or null without it.
    int* VVars();
    // The unit at offset of data in the synth's storage format, bounded by length; outside, a
    // read gives 0, a write changes nothing (false), each with a debug line.
    static int GetUnit(const Synth* synth, const unsigned char* data, int length, int offset);
    // The length counts from data and not from the start of a larger block. For a pointer 40 bytes
    // into 100 bytes of data pass 60, which is what PatchLength gives for patch pointers. Being
    // static, it works without an editor, and a caller that needs to know whether the value was
    // stored must look at the result.
    static bool SetUnit(const Synth* synth, unsigned char* data, int length, int offset,
                        int value);
    // Bytes from a patch-bytes pointer (the edited patch or its unedited copy) to the end of
    // the data; 0 without data.
    int PatchLength(const unsigned char* data);

private:
    // The stored unit by the block's source rule: function, Retrieve macro or patch offset.
    int ReadSource(VTCommon* block, int length);
    // PatchLength(m_pData), kept until the patch changes.
    int EditedPatchLength();
    // The block's function pair (retrieve, store, Transmit, Activate), or its macro.
    int RunBlockOperation(VTCommon* block, int pair, unsigned char* macro, DWORD macroLength,
                          int value, unsigned char* data);
    // The store by function or Store macro, marking the patch when it changed the data.
    void StoreThroughCode(VTCommon* block, int value);
    // After a change of the edited patch: its stored checksum as a send would write it.
    void KeepChecksum();
    // Reports to the host, so it must stay quiet while m_hostEcho is set, or a change that came
    // from the host would go back to it.
    void NotifyHost(VTCommon* block, int environment);
    // After a store: a plug-in host's automation and notices, the editor window's value tip.
    void TellListeners(VTCommon* block, bool noHostNotify);
    int SetCommand(int command, int item, int argument);
    // The code is one of the two layer sub-codes, kMsgLayerShow or kMsgLayerHide, so one function
    // serves both directions.
    void SendLayerRecord(BYTE code, int layer);
    // Two answers are possible: the LRESULT that the message itself returns, and a 64-bit value
    // handed back through result. Keeping them apart lets a caller read a value without confusing
    // it with the message's own result.
    LRESULT SendRecordToSet(BYTE code, int64_t value, void* a, void* b, void* c, int64_t* result);
    VTDoc* EditDocument();

    // Set together with m_pWnd, by the constructor and by SetWindow. Both can be null while the
    // callback is detached, so code that draws or reports must check first.
    TVTEdit* m_pEdit;
    CWnd* m_pWnd;
    EdExtras* m_pExtras;
    // Null by default, and a callback made without a data file goes on without an instrument, so
    // code that reads the instrument has to allow for null.
    Synth* m_pSynth = nullptr;
    // A plain pointer that does not notice when its control is deleted. Clear it through
    // SetCurrentGadget before deleting the current control.
    VTControl* m_pCurrent = nullptr;
    BYTE m_editMode = 0;
    BYTE m_selGadget = 0;
    // Starts at 1, so GetUndoArmed answers true for a new callback until the state is changed.
    BYTE m_undoArmed = 1;
    unsigned char* m_pData = nullptr;
    int m_nextId = 10;
    // Starts at 1 and marks m_idMin and m_idMax as not yet read. Their initial 0 is no real limit,
    // so nothing may rely on them while this is set.
    BYTE m_idLimitsUnread = 1;
    int m_idMin = 0;
    int m_idMax = 0;
    // Holds a single id, so StoreId and RecallId cannot be nested: a second store would replace
    // the first.
    int m_storedId = 0;
    // Starts at 0, so redrawing counts as off until it is turned on.
    BYTE m_redraw = 0;
    // Null while no context is held.
    CDC* m_pCachedDC = nullptr;
    VTBasics* m_pBasics;
    int m_privateDirty = 0;
    // Breaks a loop: the host changes a parameter, the value is stored, and the store would report
    // the same value to the host as a new change. It has to be set before such a store and cleared
    // after it, also on an early return, or later edits by the user would go unreported.
    BYTE m_hostEcho = 0;
    CRgn* m_pClipRgn = nullptr;
    // Null until SetHostAutomation installs a function, so it must be tested before each call.
    VTHostAutomationFn m_hostAutomation = nullptr;
    // Handed back to the host as the first argument of the callback, with no meaning attached to
    // it here.
    int64_t m_hostUser = 0;
    float m_menuStep = 0;
    VTTemplate* m_pTemplate = nullptr;
    // Null means that TestId looks through the control list. The object is not owned here, so
    // whoever installed it must call SetIdsInUse with null before it goes out of scope.
    const VTIdsInUse* m_pIdsInUse = nullptr;
    // The editor's one mini keyboard, made on first use.
    std::unique_ptr<VTMiniKbdPopup> m_pMiniKbd;
    // Makes the popup if there is none yet. Code that only needs to know whether a keyboard exists
    // can test m_pMiniKbd, since calling this would create one.
    VTMiniKbdPopup* MiniKbd();
    int m_mouseX = 0;
    int m_mouseY = 0;
    BYTE m_lButtonDown = 0;
    // Empty has its own meaning, so a size of 0 must be handled before indexing and must not be
    // read as no layer being visible.
    std::vector<uint64_t> m_layerVisible;  // empty while every layer is visible
    // Runs parallel to m_pdfPages: the id at one index belongs to the page at the same index. With
    // ids 12 and 15 and pages 30 and 31, id 15 is found at index 1 and leads to page 31. Both
    // vectors must grow and shrink together.
    std::vector<int> m_pdfIds;
    std::vector<int> m_pdfPages;
    CString m_pdfFile;
    // Null when the callback was made without a data file, or when SetDataFile was given null, so
    // each use needs a check.
    DataFile* m_pDataFile;
    // The last answer of EditedPatchLength and what it was measured with; null data when it
    // must be measured again.
    struct PatchSpan {
        // The pointer the length was measured from. Setting it to null is enough to discard the
        // kept answer; the other fields then no longer count.
        const unsigned char* m_data = nullptr;
        // Kept with the pointer because the address alone does not identify the data: the same
        // address can later belong to data of another size, and the old length would then be a
        // wrong bound.
        DWORD m_dataLength = 0;
        DWORD m_headerSize = 0;
        // The kept answer, in bytes from m_data to the end of the data. It is meaningful only
        // while the three values above still match the current patch.
        int m_length = 0;
    } m_span;
    // Holds untyped window pointers without owning them. A window has to be taken out with
    // AddRemoveSubWindow before it is destroyed, or its address would stay in the list.
    CPtrArray m_subWindows;
    // Used as a stack with the innermost binding at the back. The bindings are not owned, so one
    // must not be deleted between its PushCommon and its PopCommon.
    std::vector<VTCommon*> m_running;
    // Starts at 0, which gives the corner marks until SetFullFrame says otherwise.
    int m_fullFrame = 0;
    BYTE m_fileLoading = 0;
    // The kerning of the template's bitmap fonts, made on first use.
    std::shared_ptr<KernManager> m_pKern;
};
