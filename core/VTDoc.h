// VTDoc: the base of every document (bank, collection, editor, set). Its virtual operations
// keep a fixed slot order, which the panel libraries and the plug-ins rely on; new operations
// go after the last slot.
#pragma once

#include "hostshim/Types.h"

class CWnd;
class VTBasics;
struct DataFile;

// Document type numbers, as the windows answer them to sub-code 34.
constexpr int kDocTypeBank = 17000;
constexpr int kDocTypeEditor = 17001;
constexpr int kDocTypeOther = 17002;
constexpr int kDocTypeCollection = 17003;

// One undo step of a document: a deep copy of its data and the label of what was done.
struct BackupData {
    BackupData(DataFile* copy, const char* text);
    ~BackupData();  // frees the copy
    BackupData(const BackupData&) = delete;
    BackupData& operator=(const BackupData&) = delete;

    DataFile* file;
    char label[256] = {};
};

class VTDoc {
public:
    // The document owns basics: the destructor deletes it.
    VTDoc(VTBasics* basics, VTDoc* parent, VTDoc* owner);
    VTDoc(const VTDoc&) = delete;
    VTDoc& operator=(const VTDoc&) = delete;

    virtual ~VTDoc();                                                     // 1, 2
    virtual VTBasics* GetBasics();                                        // 3
    virtual void SetWnd(CWnd* wnd);                                       // 4
    virtual int Save();                                                   // 5: 0
    virtual int SaveAs();                                                 // 6: 0
    virtual int Load();                                                   // 7: 0
    // The document's message dispatcher; the base answers 0.
    virtual LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam);  // 8
    virtual void SetDocType(int type);                                    // 9
    virtual int GetDocType();                                             // 10
    virtual void SetParentDoc(VTDoc* parent);                             // 11
    virtual VTDoc* GetParentDoc();                                        // 12
    virtual void SetOwnerDoc(VTDoc* owner);                               // 13
    virtual VTDoc* GetOwerDoc();                                          // 14
    virtual void SetDataFile(DataFile* file);                             // 15: nothing
    virtual int GetDirty();                                               // 16: 0
    virtual VTDoc* Duplicate();                                           // 17: null
    virtual DataFile* GetDataFile();                                      // 18: null
    virtual DataFile* GetDataFile(int index);                             // 19: null
    // The caller owns the copy.
    virtual DataFile* GetDataFileCopy();                                  // 20: null
    virtual DataFile* GetDataFileCopy(int index);                         // 21: null
    virtual int GetDataFileCount();                                       // 22: 0
    virtual void ClearDirty();                                            // 23: nothing
    virtual int CanClose();                                               // 24: 0
    virtual void OnTimer(unsigned int id);                                // 25: nothing
    virtual int CanCloseVerified();                                       // 26
    // True once the user has answered the close question; false when what was answered no
    // longer holds (the document changed since, or holds other data).
    virtual void SetCloseVerified(bool verified);                         // 27
    virtual void RemoveReferencesToDF(DataFile* file);                    // 28: nothing
    virtual CWnd* GetDocWnd();                                            // 29

    VTBasics* basics;
    CWnd* wnd = nullptr;
    VTDoc* parentDoc;
    VTDoc* ownerDoc;
    int docType = 0;
    BYTE closeVerified = 0;
};

// The instrument id of a document's data file (Synth offset 198); -1 without one.
int DocInstrumentId(VTDoc* doc);
// Tells the collection holding doc that doc's data changed (message 32972, lParam doc), so that
// it reads the entry's name and tags again. A set keeps none and is not told.
void TellCollectionChanged(VTDoc* doc);
