// A parent/child library for the set tests, built apart from the program as instrument modules
// ship them. Its rules, read through the host callback: logical byte 0 of a patch names the
// bank its children are in (0: none), bytes 1 to 4 their patch numbers (0x7F: none). Bank 10
// holds parents, banks 20 and 21 children. Each step of its life is written as a line to the
// file named by TV_TEST_PC_LOG; TV_TEST_PC_SLOW_MS slows every reference search down.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "sets/ParentChild.h"

namespace {

// Answers a host's questions about which child patches a parent patch uses, and rewrites those
// references after a move between sets. The exported factory makes the object, and its patch data
// is reached through the inherited callback, which must be set before the methods that use it are
// called. One private reader decodes a parent's bytes for the name, search and move methods. A
// move takes two calls: the first adds the children to a second move list, the later one reads
// their new places from that list.
constexpr int kParentBank = 10;
constexpr int kVoices = 4;
constexpr int kNone = 0x7F;

// Declared apart from its definition because GCC takes no attribute after the declarator of a
// definition. The attribute has arguments from the second on checked against the format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
    // Looked up on every call, so a test can set or clear the variable while the library is
    // loaded. Without it nothing is logged.
    const char* path = std::getenv("TV_TEST_PC_LOG");
    if (path == nullptr)
        return;
    FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}

// The destructor of this static object runs when the library is unloaded, or at process exit if it
// still is loaded then.
struct UnloadNotice {
    ~UnloadNotice() { Log("unload"); }
} g_unload;

// Both lists end with 0, so 0 cannot be a bank id in them.
const int kParents[] = {kParentBank, 0};
const int kChildren[] = {20, 21, 0};

class FakeParentChild : public ParentChildDll {
public:
    explicit FakeParentChild(const char* name) : m_name(name) {}
    ~FakeParentChild() override { Log("delete %s", m_name.c_str()); }
    void Initialize() override { Log("initialize %s callback=%s", m_name.c_str(), callback != nullptr ? "set" : "none"); }
    int GetVersion() override { return 2; }

    bool GetMultiNames(DataFile*, int bankId, const BYTE*, int patch, char* out, int size) override
    {
        std::string text;
        int childBank = 0;
        int children[kVoices] = {};
        const int count = Children(bankId, patch, childBank, children);
        for (int k = 0; k < count; ++k) {
            char name[256] = {};
            callback->GetPatchName(childBank, children[k], name);
            // The separator goes in only once there is text, so an empty first name leaves no
            // leading comma.
            text += text.empty() ? "" : ", ";
            text += name;
        }
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
        return true;
    }
    // Unlike the name and search methods, this keeps each voice in its own slot and ignores the
    // bank byte: bytes 3, 0x7F, 1, 0x7F give 3, -1, 1, -1. The row needs room for 64 entries, as
    // all are cleared first.
    int GetReferencedPatchesForMulti(DataFile* file, int, const BYTE*, int patch, int16_t* row) override
    {
        for (int k = 0; k < 64; ++k)
            row[k] = -1;
        for (int k = 0; k < kVoices; ++k) {
            int64_t value = kNone;
            callback->GetByte(file, patch, static_cast<unsigned>(k + 1), &value);
            row[k] = static_cast<int16_t>(value == kNone ? -1 : value);
        }
        return kVoices;
    }
    int GetVoiceLimit(int) override { return kVoices; }
    int GetVoicesPerMulti(int) override { return kVoices; }
    bool GetNamesFor(int bankId, int patch, char* out) override
    {
        std::snprintf(out, 50000, "line %d:%d", bankId, patch);
        return true;
    }
    // Bit 1 marks a parent and bit 2 a child: bank 10 gives 1, bank 20 gives 2, bank 30 gives 0.
    int isParentOrChild(int bankId) override { return (isParent(bankId) ? 1 : 0) | (isChild(bankId) ? 2 : 0); }
    bool isParent(int bankId) override { return bankId == kParentBank; }
    bool isChild(int bankId) override { return bankId == 20 || bankId == 21; }
    bool GetChildReferences(int bankId, int patch, CDWordArray* list) override
    {
        // The delay runs in the calling thread and once per patch searched, before any byte is
        // read.
        if (const char* slow = std::getenv("TV_TEST_PC_SLOW_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(slow)));
        int childBank = 0;
        int children[kVoices] = {};
        const int count = Children(bankId, patch, childBank, children);
        for (int k = 0; k < count; ++k)
            callback->AddToList(list, ParentChildReference(children[k], childBank));
        return true;
    }
    bool NotifyPreMoveBankToSetBank(MoveInfo* first, MoveInfo* second) override
    {
        Log("pre %d", callback->GetMoveInfoCount(first));
        for (int i = 0; i < callback->GetMoveInfoCount(first); ++i) {
            char name[256] = {};
            int srcBank = 0, srcPatch = 0, dstBank = 0, dstPatch = 0;
            TVTGrp* dstSet = nullptr;
            callback->GetMove(first, i, name, &srcBank, &srcPatch, &dstSet, &dstBank, &dstPatch);
            int childBank = 0;
            int children[kVoices] = {};
            const int count = Children(srcBank, srcPatch, childBank, children);
            for (int k = 0; k < count; ++k) {
                char childName[256] = {};
                callback->GetPatchName(childBank, children[k], childName);
                // The child's destination bank and patch are passed as -1; the call after the move
                // asks the same list where each child went.
                callback->AddMove(second, childName, childBank, children[k], dstSet, -1, -1);
            }
        }
        return true;
    }
    bool NotifyPostMoveBankToSetBank(MoveInfo* first, MoveInfo* second, CDWordArray* modified) override
    {
        Log("post %d %d", callback->GetMoveInfoCount(first), callback->GetMoveInfoCount(second));
        for (int i = 0; i < callback->GetMoveInfoCount(first); ++i) {
            char name[256] = {};
            int srcBank = 0, srcPatch = 0, dstBank = 0, dstPatch = 0;
            TVTGrp* dstSet = nullptr;
            callback->GetMove(first, i, name, &srcBank, &srcPatch, &dstSet, &dstBank, &dstPatch);
            DataFile* target = callback->GetDataFileFor(dstSet, dstBank);
            int childBank = 0;
            int children[kVoices] = {};
            // The children are read from the source patch, since the second list is searched by
            // their old bank and number. A child without a new location changes nothing in the
            // target.
            const int count = Children(srcBank, srcPatch, childBank, children);
            for (int k = 0; target != nullptr && k < count; ++k) {
                int newBank = 0;
                int newPatch = 0;
                if (callback->GetNewChildLocation(second, childBank, children[k], &newBank, &newPatch)) {
                    callback->SetByte(target, dstPatch, 0, newBank);
                    callback->SetByte(target, dstPatch, static_cast<unsigned>(k + 1), newPatch);
                }
            }
            if (target != nullptr)
                callback->AddToModList(modified, static_cast<DWORD>(dstBank));
        }
        return true;
    }
    // Reads only the first move and reports both of its ends as modified; no patch byte is changed
    // here.
    bool NotifyMoveBankToBank(MoveInfo* moves, CDWordArray* modified) override
    {
        char name[256] = {};
        int srcBank = 0, srcPatch = 0, dstBank = 0, dstPatch = 0;
        TVTGrp* dstSet = nullptr;
        callback->GetMove(moves, 0, name, &srcBank, &srcPatch, &dstSet, &dstBank, &dstPatch);
        Log("swap %s %d:%d %d:%d", name, srcBank, srcPatch, dstBank, dstPatch);
        callback->AddToList(modified, ParentChildReference(srcPatch, srcBank));
        callback->AddToList(modified, ParentChildReference(dstPatch, dstBank));
        return true;
    }
    const int* GetParentsOfID(int) override { return kParents; }
    const int* GetChildrenOfID(int) override { return kChildren; }

private:
    // Returns how many children were stored, packed without gaps: bytes 20, 3, 0x7F, 1, 0x7F give
    // bank 20, children 3 and 1, count 2. A failed read of byte 0 or a zero there returns 0 and
    // leaves both outputs untouched, so callers set them beforehand. The array must hold kVoices
    // entries.
    int Children(int bankId, int patch, int& childBank, int* children)
    {
        int64_t bank = 0;
        if (!callback->GetByte(bankId, patch, 0, &bank) || bank == 0)
            return 0;
        childBank = static_cast<int>(bank);
        int count = 0;
        for (int k = 0; k < kVoices; ++k) {
            int64_t value = kNone;
            callback->GetByte(bankId, patch, static_cast<unsigned>(k + 1), &value);
            if (value != kNone)
                children[count++] = static_cast<int>(value);
        }
        return count;
    }

    std::string m_name;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ParentChildDll* GetParentChildInterface(const char* name)
{
    Log("factory %s", name != nullptr ? name : "");
    // This name lets a test see a library that loads but supplies no object; the request is still
    // logged.
    if (name != nullptr && std::strcmp(name, "NoObject") == 0)
        return nullptr;
    return new FakeParentChild(name != nullptr ? name : "");
}
