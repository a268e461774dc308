// The parent/child reference engine of a set window: the search operations that write the
// reference texts of a bank, their queue, the delay thread that paces them, and the inverse
// reference matrix.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CWnd;
class ParentChildDll;
class TVTGrp;
class VTBasics;
struct DataFile;

constexpr int kReferenceSlotSize = 512;
constexpr int kMatrixRowValues = 64;
constexpr int kMatrixRowBytes = kMatrixRowValues * 2;
constexpr UINT kMsgQueueStep = 33068;

class ParentChildOperations {
public:
    ParentChildOperations(TVTGrp* setWindow, CWnd* tempEditor);
    virtual ~ParentChildOperations() = default;
    // True: started and waiting for its first step.
    virtual bool Start() = 0;
    // One step; true when finished.
    virtual bool Run() = 0;
    virtual DataFile* GetDataFile() = 0;

    // Patch `index` of the bank into the temporary editor.
    void BankEditSingle(DataFile* file, int index);
    DataFile* CreatePatch(DataFile* file, int index);

    TVTGrp* setWindow;
    CWnd* tempEditor;
    VTBasics* basics;

protected:
    bool PreferenceOn();
    // Asks the delay thread for the next step.
    void NextStep();
};

// The inverse of a reference matrix: for each child patch, the multis that use it.
class MultiMatrix {
public:
    MultiMatrix(int count, const char* make, const char* unitType);
    // Appends the row's multi number to the list of each of its first `voiceLimit` values
    // that names a child, once.
    void ProcessMultiPatches(int voiceLimit, int row, const int16_t* values);
    const std::vector<int>& GetMultiList(int i) const { return lists.at(static_cast<size_t>(i)); }
    int GetNumMultis(int i) const;

    int count;
    std::vector<std::vector<int>> lists;
    CString make;
    CString unitType;
};

// A search that writes the texts of one bank into its buffer of 512-byte slots.
class BankTextSearch : public ParentChildOperations {
public:
    BankTextSearch(TVTGrp* set, DataFile* file, char* names) : ParentChildOperations(set, nullptr), dataFile(file), names(names) {}
    DataFile* GetDataFile() override { return dataFile; }

    DataFile* dataFile;
    char* names;
    int slotSize = kReferenceSlotSize;
};

class FindChildPatchesDll : public BankTextSearch {
public:
    FindChildPatchesDll(TVTGrp* set, DataFile* file, char* names, ParentChildDll* library);
    bool Start() override;
    bool Run() override;

    ParentChildDll* library;
};

class FindChildPatches : public BankTextSearch {
public:
    using BankTextSearch::BankTextSearch;
    bool Start() override;
    bool Run() override;

    int index = 0;
};

class FindParentMultisDll : public BankTextSearch {
public:
    FindParentMultisDll(TVTGrp* set, DataFile* file, char* names, ParentChildDll* library);
    bool Start() override;
    bool Run() override;

    DataFile* multiFile = nullptr;
    int multiCount = 0;
    std::vector<DataFile*> multiBanks;
    std::vector<DataFile*> childBanks;
    int childCount = 0;
    std::vector<BYTE> matrix;
    int matrixSize = 0;
    BYTE matrixCached = 0;
    int voicesPerMulti = 0;
    int16_t voiceLimit = 0;
    ParentChildDll* library;

private:
    MultiMatrix* CreateMultiMatrix();
    void BuildStringWithMultiMatrix(const MultiMatrix& inverse);
};

class FindParentMultis : public BankTextSearch {
public:
    using BankTextSearch::BankTextSearch;
    bool Start() override;
    bool Run() override;

    int index = 0;
    int phase = 0;
    std::vector<DataFile*> multiBanks;
    int multiCount = 0;
    std::vector<int16_t> matrix;
    int voicesPerMulti = 0;
    int16_t voiceLimit = 0;

private:
    bool Finish();
};

// The queue of search operations; it owns them. Only the first runs.
class ParentChildProcArray {
public:
    ParentChildProcArray() = default;
    ParentChildProcArray(const ParentChildProcArray&) = delete;
    ParentChildProcArray& operator=(const ParentChildProcArray&) = delete;
    ~ParentChildProcArray() { DeleteAll(); }

    void AddProc(ParentChildOperations* op);
    void DeleteAll();
    // Starts the first operation, removing each that does not start.
    void Restart();
    bool IsEmpty() const { return ops.empty(); }
    int GetSize() const { return static_cast<int>(ops.size()); }
    ParentChildOperations* First() const { return ops.empty() ? nullptr : ops.front(); }
    ParentChildOperations* At(int i) const { return ops.at(static_cast<size_t>(i)); }
    void RemoveFirst();

private:
    std::deque<ParentChildOperations*> ops;
};

// What a reference-list or line worker answers with; the set window owns it.
struct ReferenceThreadRecord {
    virtual ~ReferenceThreadRecord() = default;
    TVTGrp* setWindow = nullptr;
    int bankId = 0;
    std::atomic<bool> finished{false};
};

struct FindChildReferencesThreadData : ReferenceThreadRecord {};

struct CreateParentChildLineThreadData : ReferenceThreadRecord {
    static constexpr int kTextSize = 50000;
    int patch = 0;
    std::vector<char> text = std::vector<char>(kTextSize, 0);
};

// The delay thread: re-posts each message it is given to its owner window 60 ms later; 283
// ends it.
class DelayMessage {
public:
    explicit DelayMessage(CWnd* owner) : owner(owner) {}
    DelayMessage(const DelayMessage&) = delete;
    DelayMessage& operator=(const DelayMessage&) = delete;
    ~DelayMessage() { StopThread(); }

    bool StartThread();
    void StopThread();
    // Queues the message for the thread; false when it does not run.
    bool ProcessMsg(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool Running() const { return thread.joinable(); }
    int exitCode = 0;

private:
    struct Item {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    void Loop();

    CWnd* owner;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Item> items;
};
