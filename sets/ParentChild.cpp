// Parent/child references: the reference lists, the byte access, the library search and the
// rules of the name slots and descendants.
#include "sets/ParentChild.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/SmallServices.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/Files.h"

namespace {

// Records which parents refer to each patch, reads and writes single patch bytes, picks the
// library to load for an instrument, and builds name slots and descendant lists. Byte access first
// finds the patch's place through PatchPlace, then hands the logical offset to the bank functions.
// The library search turns both folders and the template name into POSIX form before it joins or
// checks them. Name slots are filled by repeated AppendSlotName calls and closed by one
// FinishSlot.
constexpr const char* kLibraryFolder = "Linux";
constexpr const char* kLibraryEnding = ".so";
constexpr const char* kCommonLibrary = "ParentChild.so";

bool IsFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The conversion works in place on a zero-terminated buffer, so a 0 is added first and the string
// is then cut at the first 0.
std::string Posix(const char* text, bool folder)
{
    std::string path = text != nullptr ? text : "";
    path.push_back('\0');
    Win2PosixPath(path.data(), folder);
    path.resize(std::strlen(path.c_str()));
    return path;
}

// Plain concatenation keeps the folder in front even when name begins with a slash, where the path
// operator / would drop it. An empty folder adds no slash.
std::string Joined(std::string folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

// The patch's logical byte `offset` lies at BankRealOfs(patch x size + patch data offset) from
// the first patch.
bool PatchPlace(const DataFile* file, int patch, unsigned offset, const Synth*& s, unsigned& at)
{
    s = GetSynth(file);
    // A body no longer than its header is turned away here, so the unsigned subtraction below
    // cannot wrap. A parameter count of 0 switches the offset check off.
    if (s == nullptr || file->m_pBody == nullptr || patch < 0 || static_cast<DWORD>(patch) >= s->m_patchCount ||
        file->m_bodyLen <= s->m_headerSize || (s->m_paramCount != 0 && offset >= s->m_paramCount))
        return false;
    // This is where the patch's data starts; offset is not added, and callers pass it on
    // separately. With stride 100 and data offset 10, patch 2 gives 210 to BankRealOfs.
    at = BankRealOfs(s, static_cast<unsigned>(patch) * s->m_patchStride + s->m_paramOffset);
    return at < file->m_bodyLen - s->m_headerSize;
}

}  // namespace

// ---- Reference lists ----------------------------------------------------------------------------

parentChildLinks::parentChildLinks(int count) : lists(static_cast<size_t>(std::max(count, 0))) {}

int parentChildLinks::GetCount(int patch) const
{
    return patch >= 0 && patch < Patches() ? static_cast<int>(lists[static_cast<size_t>(patch)].size()) : 0;
}

void parentChildLinks::Add(int patch, int parentBankId, int parentPatch)
{
    // Repeats are kept, so a parent that refers twice counts twice. Parent patch 5 in bank 3 is
    // stored as 0x00050003.
    if (patch >= 0 && patch < Patches())
        lists[static_cast<size_t>(patch)].push_back(ParentChildReference(parentPatch, parentBankId));
}

void parentChildLinks::RemoveAllReferences()
{
    for (auto& list : lists)
        list.clear();
}

// The ID is masked because a reference keeps only its low 16 bits; unmasked, -1 would never match
// the stored 0xFFFF.
void parentChildLinks::RemoveReferences(int parentBankId)
{
    for (auto& list : lists)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](DWORD v) { return ReferenceBank(v) == (parentBankId & 0xFFFF); }),
                   list.end());
}

// ---- Bytes --------------------------------------------------------------------------------------

bool ParentChildGetByte(const DataFile* file, int patch, unsigned offset, int* value)
{
    const Synth* s = nullptr;
    unsigned at = 0;
    if (value == nullptr || !PatchPlace(file, patch, offset, s, at))
        return false;
    // A byte past the end of a short data file is not read as 0: the library takes none.
    const BYTE* bank = file->m_pBody + s->m_headerSize;
    const int length = static_cast<int>(file->m_bodyLen - s->m_headerSize);
    if (!BankHasByte(s, bank, length, at, static_cast<int>(offset)))
        return false;
    *value = BankGetByte(s, bank, length, at, static_cast<int>(offset));
    return true;
}

bool ParentChildSetByte(DataFile* file, int patch, unsigned offset, int value)
{
    const Synth* s = nullptr;
    unsigned at = 0;
    if (!PatchPlace(file, patch, offset, s, at))
        return false;
    BankSetByte(s, file->m_pBody + s->m_headerSize, static_cast<int>(file->m_bodyLen - s->m_headerSize), at,
                static_cast<int>(offset), value);
    return true;
}

// ---- Library search -----------------------------------------------------------------------------

bool IsTemplateName(const char* name) { return name != nullptr && std::strlen(name) >= 4 && EndsWithNoCase(name, ".klt"); }

ParentChildLibrarySearch FindParentChildLibrary(const char* instrumentsFolder, const char* programFolder,
                                               const char* templateName, const char* instrumentName)
{
    ParentChildLibrarySearch found;
    const std::string name = instrumentName != nullptr ? instrumentName : "";
    if (!IsPlainName(name.c_str())) {
        found.refused = "the instrument name \"" + name + "\" is no plain name";
        return found;
    }
    const std::string instruments = Posix(instrumentsFolder, true);
    const std::string templatePath = Joined(instruments, Posix(templateName, false));
    // Whole path parts are compared, so "a/../b" is refused while "a..b" passes. A null template
    // name has no parts, so it never reaches the message below.
    for (const auto& part : std::filesystem::path(Posix(templateName, false)))
        if (part == "..") {
            found.refused = std::string("the template name \"") + templateName + "\" leaves the instruments folder";
            return found;
        }
    const std::string templateFolder = std::filesystem::path(templatePath).parent_path().string();
    const std::string libraries = Joined(templateFolder, kLibraryFolder);
    // The instrument's own library goes before the common one: for "Piano", "Piano ParentChild.so"
    // and then "ParentChild.so".
    const std::string candidates[] = {Joined(libraries, name + " " + kCommonLibrary), Joined(libraries, kCommonLibrary)};
    for (const std::string& path : candidates) {
        if (!IsFile(path))
            continue;
        // A refusal ends the search instead of falling through to the next candidate, so the
        // caller gets the reason.
        if (!PathInsideFolder(instruments.c_str(), path.c_str())) {
            found.refused = "the library \"" + path + "\" lies outside the instruments folder";
            return found;
        }
        found.path = path;
        return found;
    }
    const std::string program = Posix(programFolder, true);
    const std::string plain = name + " ParentChild";
    const std::string path = Joined(program, plain + kLibraryEnding);
    // Both fields stay empty here, which tells "no library" apart from a refusal.
    if (!IsFile(path))
        return found;
    if (PlainNameInFolder(program.c_str(), plain.c_str(), kLibraryEnding).empty()) {
        found.refused = "the library \"" + path + "\" lies outside the program folder";
        return found;
    }
    found.path = path;
    return found;
}

// ---- Name slots ---------------------------------------------------------------------------------

void AppendSlotName(char* slot, int size, const char* name)
{
    if (slot == nullptr || name == nullptr || size <= 0)
        return;
    const size_t length = strnlen(slot, static_cast<size_t>(size));
    const size_t added = std::strlen(name);
    // The 3 covers comma, space and closing 0. For size 256 an empty slot takes a name of 250
    // characters (253 < 254) but not 251. A name that does not fit is left out whole, and a
    // shorter one may still follow. Signed arithmetic keeps size - 2 from wrapping for size 1.
    if (static_cast<long>(length + added + 3) >= static_cast<long>(size) - 2)
        return;
    std::memcpy(slot + length, name, added);
    std::memcpy(slot + length + added, ", ", 3);
}

void FinishSlot(char* slot, int size)
{
    if (slot == nullptr || size <= 0)
        return;
    size_t length = strnlen(slot, static_cast<size_t>(size));
    // The space must go first, since it hides the comma: "A, B, " becomes "A, B," and then "A, B".
    if (length > 0 && slot[length - 1] == ' ')
        slot[--length] = '\0';
    if (length > 0 && slot[length - 1] == ',')
        slot[--length] = '\0';
    // Ends the slot even when no 0 was found within size.
    slot[size - 1] = '\0';
}

// ---- Descendants --------------------------------------------------------------------------------

namespace {

void Collect(CDWordArray& list, DWORD reference, const std::function<void(DWORD, CDWordArray&)>& children,
             std::unordered_set<DWORD>& followed)
{
    // Marked before its children are followed, so a reference that leads back to itself stops.
    followed.insert(reference);
    children(reference, list);
    // Deeper results wait here so that direct children stay ahead of them. If A has B and C, and
    // both have D, the list becomes B, C, D, D: following once does not remove repeats. In a cycle
    // the starting reference can appear too.
    CDWordArray below;
    for (int i = 0; i < list.GetSize(); ++i)
        if (followed.count(list[i]) == 0)
            Collect(below, list[i], children, followed);
    for (int i = 0; i < below.GetSize(); ++i)
        list.Add(below[i]);
}

}  // namespace

void CollectDescendants(CDWordArray& list, DWORD reference, const std::function<void(DWORD, CDWordArray&)>& children)
{
    std::unordered_set<DWORD> followed;
    Collect(list, reference, children, followed);
}

std::vector<DWORD> FirstOccurrences(const CDWordArray& list)
{
    std::vector<DWORD> kept;
    std::unordered_set<DWORD> seen;
    for (int i = 0; i < list.GetSize(); ++i)
        if (seen.insert(list[i]).second)
            kept.push_back(list[i]);
    return kept;
}
