// The contract between the editor and the panel libraries: VTCustomInterface, the base of every
// panel object, and VTAccess, the host object a panel object reaches the editor through. Both
// slot orders are fixed: the libraries are built apart from the program. This header stands on
// its own (standard types only), so that a panel library compiles the same base class.
#pragma once

// Apart from VTAccess, which is defined below, these types appear here only behind pointers, so a
// panel library can compile this header without their definitions.
class CDC;
class VTAccess;
class VTControl;
struct CustomPatchList;
struct DataFile;

// A mouse point in the hosting control's coordinates.
struct _VTPoint {
    // The order and width of these two fields are part of the binary contract, because program and
    // library each compile their own copy of the struct.
    int x;
    int y;
};

// The program calls these methods by their position in the virtual table. Moving, removing or
// inserting one, or changing its parameters, would make a library built earlier run the wrong
// code. Each method has a default body, so a panel overrides only what it needs. The data members
// belong to the contract too, since the program writes m_pAccess at its fixed offset.
class VTCustomInterface {
public:
    // Compiled into the library with the derived class. The host pointer is null throughout
    // construction, so work that needs the editor belongs in Initialize.
    VTCustomInterface() : m_pAccess(nullptr), m_reserved{} {}
    // The editor owns a panel object through one pointer and deletes it through that pointer, so
    // copies are ruled out.
    VTCustomInterface(const VTCustomInterface&) = delete;
    VTCustomInterface& operator=(const VTCustomInterface&) = delete;

    // Takes two slots, as the platform's C++ ABI lists a complete and a deleting destructor; hence
    // the count goes on at 002. Being virtual, it makes the editor's delete run the library's own
    // destructor and deallocation.
    virtual ~VTCustomInterface() {}                                                // 000, 001
    // Called once for each object, right after the editor has set m_pAccess. It is the first
    // method that can use the host.
    virtual void Initialize() {}                                                   // 002
    // nativeContext is the drawing context's cairo_t* (CDC::GetCairoContext).
    virtual void Paint(CDC* dc, void* nativeContext, int width, int height) {}     // 003
    // The point refers to a temporary of the editor and is valid only during the call; a panel
    // that needs it later must copy the values. The same holds for the other mouse methods.
    virtual void LButtonDown(int flags, _VTPoint& point) {}                        // 004
    virtual void LButtonDblClk(int flags, _VTPoint& point) {}                      // 005
    virtual void LButtonUp(int flags, _VTPoint& point) {}                          // 006
    virtual void MouseMove(int flags, _VTPoint& point) {}                          // 007
    virtual void RButtonDown(int flags, _VTPoint& point) {}                        // 008
    virtual void RButtonDblClk(int flags, _VTPoint& point) {}                      // 009
    virtual void RButtonUp(int flags, _VTPoint& point) {}                          // 010
    virtual void OnActivate() {}                                                   // 011
    // The editor adds this to the size of the control's record and asks again when saving. The
    // answer must not change between those calls, and it is narrowed to 32 bits.
    virtual unsigned long SaveSize() { return 0; }                                 // 012
    // The buffer points into the control's record, and size is the room reserved through SaveSize.
    // Writing more would run past the record's end.
    virtual void Save(unsigned char* buffer, unsigned long size) {}                // 013
    // Called only with a state of at least one byte. The size comes from the stored record and may
    // differ from what SaveSize gives now, so it has to be checked before reading. The pointer
    // leads into the record, so what is needed later must be copied.
    virtual void Load(unsigned char* buffer, unsigned long size) {}                // 014
    virtual void OnTimer(unsigned long tick) {}                                    // 015
    virtual int OnEvent(int event, long* a, long* b, long* c) { return 0; }        // 016
    // The editor holds the message as an unsigned int and widens it here. The wider type is part
    // of the signature and must be kept in overrides.
    virtual void MIDIFlow(unsigned long message, int port) {}                      // 017
    virtual void SysXFlow(unsigned char* data, unsigned long length, int port) {}  // 018
    virtual long Fn(int function, long a, long b, long c, long d) { return 0; }    // 019
    // The result goes back to the control's caller unchanged. Zero is also what the control
    // answers when it has no panel object.
    virtual int SetText(const char* text) { return 0; }                            // 020
    // The default writes nothing, not even a closing zero, so the caller's buffer keeps its
    // contents.
    virtual void GetText(char* out, int size) {}                                   // 021
    // The value comes before the size here, unlike in the control's GetStringForValue.
    virtual void GetTextForValue(char* out, long value, int size) {}               // 022
    // Receives the bare number: the control drops the flags that came with it, so a panel cannot
    // tell a relative change from an absolute one.
    virtual void SetVal(long value) {}                                             // 023
    // The control narrows the result to int, so larger values do not survive the trip.
    virtual long GetVal() { return 0; }                                            // 024
    virtual int GetTextResource(int list, int index, char* out) { return 0; }      // 025
    virtual int GetTextResourceSize(int list) { return 0; }                        // 026
    virtual long GetTableResource(int table, int index) { return 0; }              // 027
    virtual int GetTableResourceSize(int table) { return 0; }                      // 028
    virtual void* GetTableResourcePtr(int table) { return nullptr; }               // 029
    virtual int PrepareToEditChild(int a, int b) { return 0; }                     // 030
    // DataFile and CustomPatchList are only declared in this header; a library needs their full
    // definitions to look inside them.
    virtual int CreateCustomPatchList(CustomPatchList* list, DataFile* data) { return 0; }  // 031
    virtual int BankRandomizeSupport(int mode) { return 0; }                       // 032
    // The one integer method here whose default is 1 and not 0.
    virtual int BankRandomize(int mode, unsigned long options) { return 1; }       // 033
    virtual void OnWindowClose() {}                                                // 034
    virtual int PostEditChild(int a, int b) { return 0; }                          // 035
    virtual void NRPNFlow(char channel, unsigned char parameterMSB, unsigned char parameterLSB,
                          unsigned char dataMSB, char dataLSB) {}                  // 036
    // An int used as a yes or no; any value but zero counts as yes.
    virtual int CanMouseWheel() { return 0; }                                      // 037
    // Any result but zero reaches the control's caller as true. This is the last slot, so a new
    // method has to follow it to leave the earlier positions alone.
    virtual int DeltaVal(int step) { return 0; }                                   // 038

    // Set by the host after the factory returns and before Initialize.
    VTAccess* m_pAccess;
    // The library's own; zeroed here.
    unsigned char m_reserved[4096];
};

// What a panel library's factory returns; exported by name.
extern "C" {
// C linkage keeps the exported name unmangled, so the editor can look it up as plain text. The
// object returned must come from new, since the editor deletes it; null reports failure.
typedef VTCustomInterface* (*GetCustomInterfaceFn)();
// The name is the control's library name and selects one of several panels. On null the editor
// unloads this library and turns to the control's single library.
typedef VTCustomInterface* (*GetMultiCustomInterfaceFn)(const char* name);
}

// The host object. The program defines its operations; a library only calls them.
class VTAccess {
public:
    // Only stores the pointer. The control passes itself while still under construction, so
    // nothing may be called through it here.
    explicit VTAccess(VTControl* control) : m_pControl(control) {}
    // Panel objects keep the address of this host object, so it must stay the one member of its
    // control and not be copied.
    VTAccess(const VTAccess&) = delete;
    VTAccess& operator=(const VTAccess&) = delete;

    // Defined in the program and not inline, which also places the virtual table there. A library
    // reaches the operations through the table and needs no symbols from the program to link.
    virtual ~VTAccess();                                                           // 000, 001
    // Works on the caller's variable in place and returns nothing; the same goes for the word
    // form.
    virtual void FlipLong(int& value);                                             // 002
    virtual void FlipWord(short& value);                                           // 003
    virtual int GetVal(int i);                                                     // 004
    virtual void SetVal(int i, int value);                                         // 005
    virtual unsigned char* GetData();                                              // 006
    virtual unsigned char* GetBackup();                                            // 007
    virtual int GetVar(int n);                                                     // 008
    virtual void SetVar(int n, int value);                                         // 009
    virtual int GetRealWidth();                                                    // 010
    virtual int GetRealHeight();                                                   // 011
    virtual int GetX();                                                            // 012
    virtual int GetY();                                                            // 013
    virtual int ExecuteMacro(int n);                                               // 014
    virtual int GetControlVal(int id);                                             // 015
    virtual int SetControlVal(int id, int value);                                  // 016
    virtual int GetLocalInt(int i);                                                // 017
    virtual int ExecuteMacroEx(int driver, int n, bool* ran);                      // 018
    virtual int GetVarEx(int driver, int n, bool* found);                          // 019
    virtual void SetVarEx(int driver, int n, int value, bool* done);               // 020
    virtual int ExecuteFn(int id, int function, int a, int b, int c, int d, bool* found);  // 021
    virtual int ExecuteFnEx(int driver, int id, int function, int a, int b, int c, int d,
                            bool* found);                                          // 022
    virtual int GetControlValEx(int driver, int id, bool* found);                  // 023
    virtual int SetControlValEx(int driver, int id, int value, bool* found);       // 024
    virtual void GetControlText(int id, char* out);                                // 025
    virtual int SetControlText(int id, const char* text);                          // 026
    virtual void GetControlTextEx(int driver, int index, char* out);               // 027
    virtual void SetControlTextEx(int driver, int index, const char* text);        // 028
    virtual int ExecuteMacroWXYZ(int n, int w, int x, int y, int z);               // 029
    virtual int GetBankValEx(int a, int b, int c);                                 // 030
    virtual int SetBankValEx(int a, int b, int c, int d);                          // 031
    virtual void SetNumStrings(int id, int count);                                 // 032
    virtual int GetLayerState(int layer);                                          // 033
    virtual void SetWaitForAck(unsigned char* message, unsigned timeout);          // 034: ms
    virtual void ClrWaitForAck();                                                  // 035
    virtual void TransmitMidi(unsigned char* message, unsigned length);            // 036
    virtual void Channelize(unsigned char* message, unsigned length);              // 037
    virtual void SetInPlaceEditing(int on);                                        // 038
    virtual int ExecuteMacroWXYZEx(int driver, int n, int w, int x, int y, int z); // 039
    // With this header alone a library can hold the pointer but not look into it.
    virtual DataFile* GetDataFileForID(int driver);                                // 040
    // The last slot; a new operation must come after it, because libraries already built call by
    // position.
    virtual void ForceRedrawForID(int driver);                                     // 041

    // The hosting custom control, and its 20 local integers (null until it gives them).
    VTControl* m_pControl;
    // VTCustomControl sets this in its constructor, before any library can be bound, and points it
    // at its own array. Edits made in the property rows are therefore visible here at once.
    int* m_pLocalInts = nullptr;
};
