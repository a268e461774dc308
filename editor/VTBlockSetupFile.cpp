// Export and import of the block list as a "Block Setup" INI file, and the block dialog's
// field rules.
#include "editor/VTBlockSetupFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostshim/Files.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"

namespace {

// The two overloads differ in the value type: BYTE and WORD fields promote to int and land here,
// so they are written as numbers and not as characters.
void SetupKey(std::string& text, const char* key, int value)
{
    text += key;
    text += '=';
    text += std::to_string(value);
    text += "\r\n";
}

void SetupKey(std::string& text, const char* key, const char* value)
{
    text += key;
    text += '=';
    text += value;
    text += "\r\n";
}

// A fixed name field as text, never past its end.
std::string SetupName(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// The order of keys within a section is free for the reader, which looks each one up by name; the
// key spellings are not, since ImportBlockSetup asks for exactly these strings.
std::string BlockSetupText(const std::vector<VTBlock*>& blocks)
{
    std::string text = "[Block Setup]\r\n";
    // The count includes null entries, so section numbers equal positions in the vector. With
    // three entries and a null in the middle it is 3, and "Block 1" holds nothing but "Defined=0".
    SetupKey(text, "Count", static_cast<int>(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        char section[40];
        std::snprintf(section, sizeof section, "[Block %zu]\r\n", i);
        text += section;
        const VTBlock* b = blocks[i];
        if (b == nullptr) {
            SetupKey(text, "Defined", 0);
            continue;
        }
        SetupKey(text, "Defined", 1);
        SetupKey(text, "BlockName", SetupName(b->m_name, sizeof b->m_name).c_str());
        SetupKey(text, "Block ID", static_cast<int>(b->m_macroArgument));
        // The DWORD fields pass through int, so a value of 0x80000000 or more is written as a
        // negative number, for instance 0xFFFFFFFF as -1.
        SetupKey(text, "Bytes in Block", static_cast<int>(b->m_length));
        SetupKey(text, "Group#", b->m_reserved49);
        SetupKey(text, "Group Name", SetupName(b->m_resourceName, sizeof b->m_resourceName).c_str());
        SetupKey(text, "Condition Type", b->m_conditionOp);
        SetupKey(text, "Condition Offset", b->m_conditionSource);
        SetupKey(text, "Condition Value", b->m_conditionValue);
        SetupKey(text, "Driver ID", static_cast<int>(b->m_instrumentId));
        SetupKey(text, "Macro", b->m_testMacro);
        SetupKey(text, "CtlID", b->m_testFunction);
        SetupKey(text, "CtlFn", b->m_testFunctionArg);
        SetupKey(text, "Config Macro", b->m_preMacro);
        SetupKey(text, "Config CtlID", b->m_preFunction);
        SetupKey(text, "Config CtlFn", b->m_preFunctionArg);
        SetupKey(text, "Use Controls", b->m_byControls);
        // A block is described either by a control list or by a byte range. Just the half in use
        // is written, and the importer branches on the same "Use Controls" value.
        if (b->m_byControls) {
            std::string ids;
            // For a control block the length counts controls, not bytes. It is capped here so that
            // a length above 200 does not read past the id array.
            const int n = std::min<int>(static_cast<int>(b->m_length), kBlockMaxControls);
            for (int k = 0; k < n; ++k)
                ids += std::to_string(b->m_controlIds[k]) + ", ";
            // The text ends in ", " after the last id, as in "12, 7, ". ParseBlockControls stops
            // there because no digit follows.
            SetupKey(text, "Controls", ids.c_str());
        } else {
            SetupKey(text, "First Byte Offset", static_cast<int>(b->m_startOffset));
            SetupKey(text, "First Byte Start Bit", b->m_firstByteBits);
            SetupKey(text, "Last Byte End Bit", b->m_lastByteKeepBits);
        }
        SetupKey(text, "CustomBlockCtlID", b->m_customFunction);
        SetupKey(text, "CustomBlockCtlFn", b->m_customFunctionArg);
    }
    return text;
}

bool ExportBlockSetup(const std::vector<VTBlock*>& blocks, const char* file)
{
    if (file == nullptr || *file == 0)
        return false;
    // The writer needs the converted path, while the profile cache is flushed under the name the
    // caller gave, so both forms are kept.
    char path[1024];
    std::snprintf(path, sizeof path, "%s", file);
    Win2PosixPath(path, false);
    // A cached copy of an earlier file of that name would hide the new one from later reads.
    FlushProfile(file);
    const std::string text = BlockSetupText(blocks);
    return HsWriteFileSafely(path, text.data(), text.size());
}

// Stops at the first entry that does not begin with a digit: "12, 7, x, 9" gives 12 and 7 and
// returns 2. Null text or a count of zero or less gives 0, and ids past the returned number are
// left unwritten.
int ParseBlockControls(const char* text, int count, WORD* ids)
{
    const int limit = std::min(count, kBlockMaxControls);
    int n = 0;
    const char* p = text;
    while (p != nullptr && n < limit) {
        while (*p == ' ')
            ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        ids[n++] = static_cast<WORD>(std::strtol(p, nullptr, 10));
        p = std::strchr(p, ',');
        if (p != nullptr)
            ++p;
    }
    return n;
}

// On kMissing and kEmpty `out` is untouched; on kRead the blocks are appended to what it already
// holds. kRead can still add nothing, when each section is undefined.
BlockImport ImportBlockSetup(const char* file, std::vector<VTBlock*>& out)
{
    if (file == nullptr || *file == 0)
        return BlockImport::kMissing;
    char path[1024];
    std::snprintf(path, sizeof path, "%s", file);
    Win2PosixPath(path, false);
    // The profile functions answer the default both for a file that is not there and for a key
    // that is not there, so a trial open is what tells kMissing from kEmpty.
    if (std::FILE* probe = std::fopen(path, "rb"))
        std::fclose(probe);
    else
        return BlockImport::kMissing;
    // Read from the disk, not from a copy cached before the file was replaced.
    FlushProfile(file);
    const int count = GetPrivateProfileInt("Block Setup", "Count", 0, file);
    if (count < 1)
        return BlockImport::kEmpty;
    for (int i = 0; i < count; ++i) {
        char section[40];
        std::snprintf(section, sizeof section, "Block %d", i);
        // A skipped section leaves no null behind, so blocks after it move up: with "Block 1"
        // undefined, "Block 2" becomes the second block added.
        if (GetPrivateProfileInt(section, "Defined", 0, file) == 0)
            continue;
        auto number = [&](const char* key) { return GetPrivateProfileInt(section, key, 0, file); };
        auto* b = new VTBlock{};
        // The size of 32 includes the terminator, so longer names are cut to 31 characters.
        GetPrivateProfileString(section, "BlockName", "", b->m_name, 32, file);
        GetPrivateProfileString(section, "Group Name", "", b->m_resourceName, 32, file);
        b->m_macroArgument = static_cast<DWORD>(number("Block ID"));
        b->m_length = static_cast<DWORD>(number("Bytes in Block"));
        b->m_reserved49 = static_cast<BYTE>(number("Group#"));
        b->m_conditionOp = static_cast<BYTE>(number("Condition Type"));
        b->m_conditionSource = number("Condition Offset");
        b->m_conditionValue = number("Condition Value");
        b->m_instrumentId = static_cast<DWORD>(number("Driver ID"));
        b->m_testMacro = static_cast<BYTE>(number("Macro"));
        b->m_testFunction = static_cast<WORD>(number("CtlID"));
        b->m_testFunctionArg = static_cast<WORD>(number("CtlFn"));
        b->m_preMacro = static_cast<BYTE>(number("Config Macro"));
        b->m_preFunction = static_cast<WORD>(number("Config CtlID"));
        b->m_preFunctionArg = static_cast<WORD>(number("Config CtlFn"));
        b->m_byControls = static_cast<BYTE>(number("Use Controls"));
        if (b->m_byControls) {
            // Large enough for a full list: 200 ids of at most five digits, each with a comma and
            // a space, take 1400 characters.
            char ids[2000] = {};
            GetPrivateProfileString(section, "Controls", "", ids, sizeof ids, file);
            // The list holds 200: a longer one, or a larger count, is cut to what was read.
            const int asked = static_cast<int>(b->m_length);
            // With 5 asked for and 3 listed, the length becomes 3. With -1 asked for, nothing is
            // read, and 0 is not below -1, which is why the negative case needs its own test.
            const int read = ParseBlockControls(ids, asked < 0 ? 0 : asked, b->m_controlIds);
            if (read < asked || asked < 0)
                b->m_length = static_cast<DWORD>(read);
        } else {
            b->m_startOffset = static_cast<DWORD>(number("First Byte Offset"));
            b->m_firstByteBits = static_cast<BYTE>(number("First Byte Start Bit"));
            b->m_lastByteKeepBits = static_cast<BYTE>(number("Last Byte End Bit"));
        }
        b->m_customFunction = static_cast<WORD>(number("CustomBlockCtlID"));
        b->m_customFunctionArg = static_cast<WORD>(number("CustomBlockCtlFn"));
        out.push_back(b);
    }
    FlushProfile(file);
    return BlockImport::kRead;
}

// The shift by one leaves 0 free to mean "no bit given": "0" is stored as 1 and "7" as 8, and
// BlockBitText turns 8 back into "7". The export writes the stored form.
BYTE BlockBitFromText(const char* text)
{
    if (text == nullptr || !std::isdigit(static_cast<unsigned char>(*text)))
        return 0;
    return static_cast<BYTE>(std::atoi(text) + 1);
}

std::string BlockBitText(BYTE stored) { return stored == 0 ? std::string() : std::to_string(stored - 1); }

// The inner max keeps the upper bound from falling below 0, as std::clamp needs its bounds in
// order. With 256 data bytes, 300 becomes 256 and -4 becomes 0.
int BlockFirstOffset(int typed, int dataLength) { return std::clamp(typed, 0, std::max(dataLength, 0)); }

// Negative offsets are allowed here, unlike in BlockFirstOffset: with 256 data bytes, -20 stays,
// -9000 becomes -8191 and 300 becomes 256.
int BlockConditionOffset(int typed, int dataLength)
{
    if (typed < -8191)
        return -8191;
    return typed > dataLength ? dataLength : typed;
}

// The test looks at the very first character, so "-5" and " 12" both give 0, while "12ab" gives 12
// because atoi stops at the first non-digit.
int BlockDriverId(const char* text)
{
    if (text == nullptr || !std::isdigit(static_cast<unsigned char>(*text)))
        return 0;
    return std::max(std::atoi(text), 0);
}
