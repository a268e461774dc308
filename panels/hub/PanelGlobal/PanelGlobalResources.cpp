// The global editor's pop-up string lists 1 to 130 and number tables.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codec/NautilusLayout.h"
#include "panels/hub/PanelGlobal/PanelGlobal.h"

namespace {

using List = panelframe::TextList;

// Both ends are included, so 0 to 15 gives 16 entries, and from above to gives none. The format
// must take one int; text beyond 31 characters is cut off.
List Numbered(const char* format, int from, int to)
{
    List list;
    char text[32];
    for (int i = from; i <= to; ++i) {
        std::snprintf(text, sizeof text, format, i);
        list.emplace_back(text);
    }
    return list;
}

// The first list is taken by value, so the lists passed in stay unchanged and calls can be nested.
List Joined(List a, const List& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Nine entries, to match the nine positions of table 73. Lists copies it on its first call, which
// must therefore come after this file's globals are built.
const List kEmptyTabs(9, "---");

// Built once; lists not given here have no entries.
const std::array<List, 131>& Lists()
{
    // Filled on the first call and constant afterwards. The size is 131 so that list 130 can be
    // indexed directly; entry 0 stays empty.
    static const std::array<List, 131> lists = [] {
        std::array<List, 131> l;
        l[1] = {"Pre MIDI", "Post MIDI"};
        l[2] = {"All", "Even", "Odd"};
        l[3] = {"Reset", "Memorize"};
        l[4] = {"Standard", "+12dB", "+24dB", "+36dB", "+48dB"};
        l[5] = {"48 kHz", "96 kHz (Normal)", "96 kHz (Enhanced)"};
        l[6] = {"Jump", "Catch"};
        l[9] = {"(-) KORG Standard", "(+)"};
        l[10] = Numbered("User Octave Scale %02d", 0, 15);
        l[14] = Joined(Numbered("%d", 1, 16), {"Gch"});
        l[16] = {"Off", "1/2", "3/4", "5/6", "7/8"};
        // The order fixes what a stored index means: 0 is L/R, 1 to 12 the IFX entries, 13 to 20
        // the plain numbers, 21 to 24 the pairs and 25 is Off. An insertion would shift everything
        // after it.
        l[17] = Joined(Joined(Joined({"L/R"}, Numbered("IFX%d", 1, 12)), Numbered("%d", 1, 8)),
                       {"1/2", "3/4", "5/6", "7/8", "Off"});
        l[18] = {"Off", "1", "2"};
        l[19] = {"Off", "1", "2", "3", "4", "1/2", "3/4"};
        // 128 pan positions from L000 at the left end through C064 to R127.
        l[20] = Joined(Joined(Numbered("L%03d", 0, 63), {"C064"}), Numbered("R%03d", 65, 127));
        l[24] = {"User-A", "User-B", "User-C", "User-D", "User-E", "User-F",
                 "User-G", "User-H", "User-I", "User-J", "User-K", "User-L"};
        // Ten formatted entries from C-1 to C8 and then C9, so octave n sits at index n + 1.
        l[25] = Joined(Numbered("C%d Octave", -1, 8), {"C9Octave"});
        l[26] = Joined(Joined(Joined({"L/R"}, Numbered("IFX%d", 1, 12)), Numbered("%d", 1, 4)),
                       {"1/2", "3/4", "Off"});
        l[27] = Joined(Numbered("%02d", 1, 16), {"Gch"});
        // Off takes index 0, which moves each controller up by one: CC000 is entry 1 and CC119
        // entry 120.
        l[28] = Joined({"Off"}, Numbered("CC%03d", 0, 119));
        l[29] = {"Keep Current", "Reset"};
        l[30] = {"Works Within Scale (for harmonies)", "Transposes Scale"};
        l[31] = {"None", "Page Jump", "Current Mode Page", "Sound Browse", "Function"};
        l[36] = {"PROGRAM", "COMBINATION", "GLOBAL", "MEDIA", "SEQUENCER", "SAMPLING", "SET LIST"};
        l[46] = {"Play", "Edit"};
        l[73] = kEmptyTabs;
        return l;
    }();
    return lists;
}

// Tables 40 to 130: the positions of a tab list's "---" entries.
const std::vector<long>* SkipTable(int table)
{
    // Static, because the function hands out their addresses; a table without such a list yields
    // null.
    static const std::vector<long> t41 = {4, 5, 6, 7};
    static const std::vector<long> t56 = {1, 2, 3, 5, 7};
    static const std::vector<long> t73 = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    static const std::vector<long> t130 = {3, 4, 5, 6, 7, 8, 0, 0};
    switch (table) {
    case 41:
        return &t41;
    case 56:
        return &t56;
    case 73:
        return &t73;
    case 130:
        return &t130;
    default:
        return nullptr;
    }
}

// An initialised global data set: neutral (all zero) until the device's defaults are known. One
// value for each byte of the global object, as the editor initialises its data from it.
constexpr int kInitGlobalSize = static_cast<int>(
    nautilus::layout::ObjectLength(*nautilus::layout::FindKind(nautilus::layout::kGlobalKind)));
// Stops the build if the layout's object length changes, since table 1 reports this size and hands
// out the array below.
static_assert(kInitGlobalSize == 24706);
// Not const: GetTableResourcePtr gives out the array itself, so a write through that pointer shows
// in GetTableResource too.
unsigned char g_initGlobal[kInitGlobalSize] = {};

// "Init Pattern" padded with blanks to 24 characters, then 1, 19 and six zeros.
const std::array<int32_t, 32>& InitPattern()
{
    static const std::array<int32_t, 32> pattern = [] {
        std::array<int32_t, 32> p{};
        const char* name = "Init Pattern";
        // Each character takes an int32_t of its own. The name fills 0 to 11 and blanks fill 12 to
        // 23; entries 26 to 31 keep the zeros of the initialiser.
        for (int i = 0; i < 24; ++i)
            p[static_cast<size_t>(i)] = i < static_cast<int>(std::strlen(name)) ? name[i] : ' ';
        p[24] = 1;
        p[25] = 19;
        return p;
    }();
    return pattern;
}

}  // namespace

int PanelGlobal::GetTextResourceSize(int list)
{
    // List numbers are array indices, so the array's size is passed along as the limit.
    return panelframe::ListSize(Lists().data(), static_cast<int>(Lists().size()), list);
}

int PanelGlobal::GetTextResource(int list, int index, char* out)
{
    return panelframe::ListText(Lists().data(), static_cast<int>(Lists().size()), list, index, out);
}

int PanelGlobal::GetTableResourceSize(int table)
{
    if (table == 1)
        return kInitGlobalSize;
    if (table == 3)
        return static_cast<int>(InitPattern().size());
    // Table 83 has no storage: its size is fixed here and GetTableResource makes up its values.
    if (table == 83)
        return 9;
    const std::vector<long>* skip = SkipTable(table);
    return skip ? static_cast<int>(skip->size()) : 0;
}

long PanelGlobal::GetTableResource(int table, int index)
{
    // Answered before the range check, so table 83 gives 8 for any index, even one outside its
    // nine entries.
    if (table == 83)
        return 8;
    // An unknown table has size 0, so every index into it ends here with 0.
    if (index < 0 || index >= GetTableResourceSize(table))
        return 0;
    if (table == 1)
        return g_initGlobal[index];
    if (table == 3)
        return InitPattern()[static_cast<size_t>(index)];
    const std::vector<long>* skip = SkipTable(table);
    return skip ? (*skip)[static_cast<size_t>(index)] : 0;
}

// Only tables 1 and 3 can be had as memory, and their elements differ: bytes for table 1, 32-bit
// integers for table 3. The pattern is a const object in spite of the cast, so its pointer is for
// reading only.
void* PanelGlobal::GetTableResourcePtr(int table)
{
    if (table == 1)
        return g_initGlobal;
    if (table == 3)
        return const_cast<int32_t*>(InitPattern().data());
    return nullptr;
}
