// What the studio document asks of the studio window and its list of instrument tiles. The
// window is not opened in the single-instrument editor; the program types that show it implement
// these operations, and the document works with the window pointer null.
#pragma once

#include "hostshim/Wnd.h"

class VTDrvList;

// The studio window's list of instrument tiles (control number 1 of the window).
class VTStudioList : public CWnd {
public:
    // -1 when the tile cannot be made.
    virtual int AddString(VTDrvList* node) = 0;
    virtual void ResetContent() = 0;
    virtual int GetSelCount() = 0;
    // Fills at most count indexes of selected entries; the number filled.
    virtual int GetSelIndexes(int* indexes, int count) = 0;
    // The node of entry index; null outside the list.
    virtual VTDrvList* GetItemData(int index) = 0;
    virtual void SelectGroup(int position, int set) = 0;
};

class TVTDrvLst : public CWnd {
public:
    // Command 202 that the studio window takes as its install command.
    static constexpr UINT kInstallCommand = 33383;
    // Posted after the start-up check.
    static constexpr UINT kAfterStartupCheck = 32868;
    // The list's control number and its selection-changed notification.
    static constexpr UINT kListControl = 1;
    static constexpr UINT kListSelChange = 0x140;

    virtual VTStudioList* GetStudioList() = 0;
    // Builds a new studio, asking for the instruments.
    virtual void VTBuildDriverList() = 0;
    virtual void DrvSetTitle() = 0;
    virtual void ListBoxSelChange() = 0;
    virtual void AutoUnregister(VTDrvList* instrument, void* queue) = 0;
    virtual void RegisterPluginInstrument(int kind, VTDrvList* instrument, CString& text,
                                          int& counter, void* queue) = 0;
    virtual void CreateNewCollectionWithSelected() = 0;
    virtual void AddToMru(const char* path) = 0;
    // The node the last Get, settings or new-data-file operation worked on.
    virtual VTDrvList* GetDrvList() = 0;
    // AutoSense for each selected instrument, then the studio is saved; 1 when one was found.
    virtual int doOnAutoConfigInstrument(bool) { return 0; }

    // "Import Sound Diver Library...": asks for a library file and imports it into a new
    // collection window.
    void SDImport();
    // Imports the file without a dialog: the import's result code (0 done, 1 unreadable, 2 not
    // a FORM file, 3 not such a library).
    int SDImport(const char* path);

    // Set once the window closes: the document then leaves the list alone when it empties
    // the studio.
    bool m_closing = false;
};
