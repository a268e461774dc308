// The tag file's rule sections and the services object's sequence lookup.
#include "core/VTLibRules.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"

namespace {

constexpr int kRuleSize = 300;
constexpr int kTagSlots = 8;
constexpr int kTagSlotSize = 16;

}  // namespace

bool SplitRule(const std::string& rule, std::string* first, std::string* second)
{
    // The two characters skipped are the comma and the one after it, whatever that is: "ab, c.mid"
    // gives "ab" and "c.mid". The length test matters when the rule ends at the comma, where
    // substr would throw.
    const size_t comma = rule.find(',');
    if (comma == std::string::npos)
        return false;
    *first = rule.substr(0, comma);
    *second = comma + 2 <= rule.size() ? rule.substr(comma + 2) : std::string();
    return true;
}

std::vector<std::string> ReadRules(const char* file, const char* section)
{
    std::vector<std::string> rules;
    // A missing Count reads as 0 and gives an empty list. Empty entries are skipped, so a rule's
    // index in the result can be lower than its number in the file.
    const int count = GetPrivateProfileInt(section, "Count", 0, file);
    for (int i = 0; i < count; ++i) {
        char value[kRuleSize] = {};
        GetPrivateProfileString(section, std::to_string(i).c_str(), "", value, sizeof value, file);
        if (value[0] != 0)
            rules.emplace_back(value);
    }
    return rules;
}

void WriteRules(const char* file, const char* section, const std::vector<std::string>& rules)
{
    // Entries numbered beyond a shorter new list stay in the file, but ReadRules stops at Count.
    WritePrivateProfileString(section, "Count", std::to_string(rules.size()).c_str(), file);
    for (size_t i = 0; i < rules.size(); ++i)
        WritePrivateProfileString(section, std::to_string(i).c_str(), rules[i].c_str(), file);
}

bool FindSequenceIn(const char* tagFile, const DataFile* file, std::string* path)
{
    if (file == nullptr || file->m_pFind == nullptr || file->m_findLen < kTagSlots * kTagSlotSize)
        return false;
    // Rule order outranks slot order: an earlier rule matching the last slot wins over a later
    // rule matching the first.
    for (const std::string& rule : ReadRules(tagFile, kSeqSection)) {
        std::string key;
        std::string midi;
        if (!SplitRule(rule, &key, &midi) || key.empty())
            continue;
        for (int slot = 0; slot < kTagSlots; ++slot) {
            const char* tag = file->m_pFind + slot * kTagSlotSize;
            // A tag that fills all 16 bytes has no terminator, so the length is bounded by the
            // slot.
            const std::string held(tag, strnlen(tag, kTagSlotSize));
            if (!held.empty() && strcasecmp(held.c_str(), key.c_str()) == 0) {
                *path = midi;
                return true;
            }
        }
    }
    return false;
}

int VTBasics::VTLibFindSequence(DataFile* file, char* path)
{
    std::string found;
    if (path == nullptr || !FindSequenceIn(TagFilePath(this).c_str(), file, &found))
        return 0;
    // The caller's buffer must hold 256 bytes; a longer path is cut to 255 characters.
    std::snprintf(path, 256, "%s", found.c_str());
    return 1;
}
