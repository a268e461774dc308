// Tables and string lists by number, and the compiled INI's records.
#include "templates/MultiTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/InstrumentIni.h"
#include "hostshim/Controls.h"
#include "templates/VTTemplate.h"

namespace {

// Keeps numbered integer tables and string lists in sparse arrays, where a null slot means not
// loaded yet. GetEntry drives the loading: it tries the Custom controls' libraries first, then the
// INI section, and the size, index and autoload methods call it for that effect. Records of a
// compiled INI, read through MemFile, fill slots directly and so take the place of both sources.
// The INI path is resolved only when first needed. Numbers outside 0 to kMultiMaxNumber are
// refused before a slot is touched.
std::string MultiTableSection(const char* kind, int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "%s %d", kind, n);
    return text;
}

std::string MultiTableKey(int n) { return std::to_string(n); }

// A library's size above this is taken as damaged: nothing is made of it.
constexpr int kLibraryMaxEntries = 1 << 20;

// The first library of the template's Custom controls whose size for n is above 0, and that
// size; null when none has it.
template <typename SizeOf>
VTCustomInterface* FindLibrary(VTTemplate* owner, SizeOf sizeOf, int& size)
{
    if (!owner)
        return nullptr;
    for (VTControl* control : owner->m_customControls) {
        // Controls that are no library owner, or have no library loaded, are passed over.
        auto* holder = dynamic_cast<VTLibraryOwner*>(control);
        VTCustomInterface* library = holder ? holder->LibraryObject() : nullptr;
        if (!library)
            continue;
        // A rejected size stays in the caller's variable, so size counts only when a library is
        // returned.
        size = sizeOf(*library);
        if (size > 0 && size <= kLibraryMaxEntries)
            return library;
    }
    return nullptr;
}

}  // namespace

bool MemFile::Byte(unsigned& out)
{
    if (m_at >= m_length)
        return false;
    out = m_data[m_at++];
    return true;
}

// Reads four bytes, lowest first: 2C 01 00 00 gives 300. On failure neither the position nor out
// changes.
bool MemFile::Long(int& out)
{
    // The lengths are unsigned, so std::min keeps the subtraction from wrapping to a huge count if
    // the position ever lies past the end.
    if (m_length - std::min(m_at, m_length) < 4)
        return false;
    const unsigned char* p = m_data + m_at;
    out = static_cast<int>(unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 |
                           unsigned(p[3]) << 24);
    m_at += 4;
    return true;
}

bool MemFile::Text(std::string& out)
{
    unsigned n = 0;
    // Byte has already moved past the length when the second test fails, so a cut-off text leaves
    // the position after its length byte.
    if (!Byte(n) || m_length - m_at < n)
        return false;
    out.assign(reinterpret_cast<const char*>(m_data + m_at), n);
    m_at += n;
    return true;
}

// ---- MultiTable -------------------------------------------------------------------------------

void MultiIniPath::Set(const char* path)
{
    m_path = path ? path : "";
    m_pending = false;
}

void MultiIniPath::Later()
{
    m_path.clear();
    m_pending = true;
}

const std::string& MultiIniPath::Get()
{
    if (m_pending) {
        // Cleared before asking, so BuildIniFile is tried once per Later call; if it fails, the
        // path stays empty and readers take it as no INI.
        m_pending = false;
        char path[256];
        if (m_owner && m_owner->BuildIniFile(path, true))
            m_path = path;
    }
    return m_path;
}

// Keeps m_tables and m_defaults the same length, since both are indexed by table number. New slots
// are null, and the arrays are never shortened here.
void MultiTable::Grow(int n)
{
    if (n >= static_cast<int>(m_tables.size())) {
        m_tables.resize(static_cast<size_t>(n) + 1);
        m_defaults.resize(static_cast<size_t>(n) + 1, 0);
    }
}

std::vector<int>* MultiTable::GetTable(int n)
{
    if (n < 0 || n > kMultiMaxNumber)
        return nullptr;
    if (n >= static_cast<int>(m_tables.size())) {
        Grow(n);
        // Only slot n gets an empty table; slots skipped on the way stay null. An empty table
        // counts as loaded, so GetEntry will not look for a library or INI table at n afterwards.
        m_tables[static_cast<size_t>(n)] = std::make_unique<std::vector<int>>();
    }
    return m_tables[static_cast<size_t>(n)].get();
}

// The slot must exist already: GetEntry calls Grow first. The default is stored beside the table
// for GetEntry's later comparison.
bool MultiTable::LoadFromLibrary(int n, int defaultValue)
{
    int size = 0;
    VTCustomInterface* library =
        FindLibrary(m_owner, [n](VTCustomInterface& l) { return l.GetTableResourceSize(n); }, size);
    if (!library)
        return false;
    auto table = std::make_unique<std::vector<int>>();
    for (int i = 0; i < size; ++i)
        table->push_back(static_cast<int>(library->GetTableResource(n, i)));
    m_tables[static_cast<size_t>(n)] = std::move(table);
    m_defaults[static_cast<size_t>(n)] = defaultValue;
    return true;
}

void MultiTable::LoadFromIni(int n, int defaultValue)
{
    if (IniFile().empty())
        return;
    const std::string section = MultiTableSection("Table", n);
    const int size = InstrumentIniInt(section.c_str(), "size", 0, IniFile().c_str());
    // With no size the slot stays null, so GetEntry reads the single key from the INI instead and
    // tries loading again on its next call.
    if (size <= 0)
        return;
    auto table = std::make_unique<std::vector<int>>();
    table->reserve(static_cast<size_t>(size));
    // Keys missing from the section are stored as defaultValue, which m_defaults records so that
    // GetEntry can recognise them.
    for (int i = 0; i < size; ++i)
        table->push_back(
            InstrumentIniInt(section.c_str(), MultiTableKey(i).c_str(), defaultValue, IniFile().c_str()));
    m_tables[static_cast<size_t>(n)] = std::move(table);
    m_defaults[static_cast<size_t>(n)] = defaultValue;
}

int MultiTable::GetEntry(int n, int index, int defaultValue)
{
    if (n < 0 || n > kMultiMaxNumber)
        return defaultValue;
    Grow(n);
    if (!m_tables[static_cast<size_t>(n)] && !LoadFromLibrary(n, defaultValue))
        LoadFromIni(n, defaultValue);
    const std::vector<int>* table = m_tables[static_cast<size_t>(n)].get();
    if (table && index >= 0 && index < static_cast<int>(table->size())) {
        const int entry = (*table)[static_cast<size_t>(index)];
        // An entry equal to the default it was loaded with is answered with this caller's default.
        // If a table was loaded with -1 and key 4 was missing, entry 4 holds -1, and a later call
        // with default 7 gets 7.
        return entry == m_defaults[static_cast<size_t>(n)] ? defaultValue : entry;
    }
    if (IniFile().empty())
        return defaultValue;
    // Reached without a table or with an index outside it, so an INI key beyond the section's size
    // can still be read.
    return InstrumentIniInt(MultiTableSection("Table", n).c_str(), MultiTableKey(index).c_str(), defaultValue,
                                IniFile().c_str());
}

int MultiTable::GetTableIndex(int n, int value)
{
    if (n < 0 || n > kMultiMaxNumber)
        return -1;
    // Called only to load the table; the value is not used. If this call does the loading, missing
    // entries are stored as 0 and a search for 0 can find them.
    GetEntry(n, 0, 0);
    const std::vector<int>* table = m_tables[static_cast<size_t>(n)].get();
    if (!table)
        return -1;
    const auto it = std::find(table->begin(), table->end(), value);
    return it == table->end() ? -1 : static_cast<int>(it - table->begin());
}

// Gives 0 for a refused number but -1 when no table could be loaded, so callers can tell the two
// apart from a real size.
int MultiTable::GetTableSize(int n)
{
    if (n < 0 || n > kMultiMaxNumber)
        return 0;
    GetEntry(n, 0, -32767);
    const std::vector<int>* table = m_tables[static_cast<size_t>(n)].get();
    return table ? static_cast<int>(table->size()) : -1;
}

void MultiTable::Init(int n)
{
    if (n < 0 || n > kMultiMaxNumber)
        return;
    Grow(n);
    // Dropping the table makes the GetEntry call below load it afresh.
    m_tables[static_cast<size_t>(n)].reset();
    GetEntry(n, 0, 0);
}

void MultiTable::AutoLoad()
{
    if (IniFile().empty())
        return;
    const int size = InstrumentIniInt("Table autoload", "Size", 0, IniFile().c_str());
    // A missing key reads as -1, which GetEntry refuses, so gaps in the autoload list are skipped.
    for (int i = 0; i < size; ++i)
        GetEntry(InstrumentIniInt("Table autoload", MultiTableKey(i).c_str(), -1, IniFile().c_str()),
                 0, 0);
}

// The record holds number, default and count, then count entries, each a 32-bit value.
int MultiTable::AddCompiledIniTable(MemFile& file)
{
    int number = 0, defaultValue = 0, count = 0;
    if (!file.Long(number) || !file.Long(defaultValue) || !file.Long(count) || number < 0 ||
        number > kMultiMaxNumber || count < 0)
        return 1;
    // Entries are gathered apart, so a record cut off midway leaves the table already at that
    // number unchanged. No room is reserved from count, which may be damaged; the first failed
    // read ends the loop.
    std::vector<int> entries;
    for (int i = 0; i < count; ++i) {
        int entry = 0;
        if (!file.Long(entry))
            return 1;
        entries.push_back(entry);
    }
    // Made at any number, loaded before or not.
    Grow(number);
    m_tables[static_cast<size_t>(number)] = std::make_unique<std::vector<int>>(std::move(entries));
    m_defaults[static_cast<size_t>(number)] = defaultValue;
    return 0;
}

void MultiTable::RemoveAll()
{
    m_tables.clear();
    m_defaults.clear();
}

// ---- MultiStringList --------------------------------------------------------------------------


void MultiStringList::Grow(int n)
{
    if (n >= static_cast<int>(m_lists.size()))
        m_lists.resize(static_cast<size_t>(n) + 1);
}

std::vector<std::string>* MultiStringList::GetStringList(int n)
{
    if (n < 0 || n > kMultiMaxNumber)
        return nullptr;
    if (n >= static_cast<int>(m_lists.size())) {
        Grow(n);
        m_lists[static_cast<size_t>(n)] = std::make_unique<std::vector<std::string>>();
    }
    return m_lists[static_cast<size_t>(n)].get();
}

// The caller's buffer must hold 256 characters. A refused number leaves it empty rather than
// giving the default text.
void MultiStringList::GetEntry(int n, int index, char* out, const char* defaultText)
{
    if (!out)
        return;
    out[0] = 0;
    if (n < 0 || n > kMultiMaxNumber)
        return;
    Grow(n);
    const char* fallback = defaultText ? defaultText : "";
    const std::string section = MultiTableSection("StringList", n);
    // The slot is tested first, so a loaded list is not read again; the library comes before the
    // INI.
    if (!m_lists[static_cast<size_t>(n)] && !LoadFromLibrary(n) && !IniFile().empty()) {
        const int size = InstrumentIniInt(section.c_str(), "size", 0, IniFile().c_str());
        if (size > 0) {
            auto list = std::make_unique<std::vector<std::string>>();
            char text[256];
            for (int i = 0; i < size; ++i) {
                InstrumentIniString(section.c_str(), MultiTableKey(i).c_str(), fallback, text, sizeof text,
                                    IniFile().c_str());
                list->push_back(text);
            }
            m_lists[static_cast<size_t>(n)] = std::move(list);
        }
    }
    const std::vector<std::string>* list = m_lists[static_cast<size_t>(n)].get();
    if (list && index >= 0 && index < static_cast<int>(list->size())) {
        const std::string& text = (*list)[static_cast<size_t>(index)];
        // Longer strings are cut to 255 characters, leaving room for the zero.
        const size_t count = std::min<size_t>(text.size(), 255);
        std::memcpy(out, text.data(), count);
        out[count] = 0;
        return;
    }
    if (IniFile().empty()) {
        std::snprintf(out, 256, "%s", fallback);
        return;
    }
    InstrumentIniString(section.c_str(), MultiTableKey(index).c_str(), fallback, out, 256,
                        IniFile().c_str());
}

bool MultiStringList::LoadFromLibrary(int n)
{
    int size = 0;
    VTCustomInterface* library =
        FindLibrary(m_owner, [n](VTCustomInterface& l) { return l.GetTextResourceSize(n); }, size);
    if (!library)
        return false;
    auto list = std::make_unique<std::vector<std::string>>();
    char text[256];
    for (int i = 0; i < size; ++i) {
        // The buffer is reused, so it is emptied first: an entry the library does not write
        // becomes an empty string, not a repeat of the one before. The zero set after the call
        // ends a text that fills the buffer.
        text[0] = 0;
        library->GetTextResource(n, i, text);
        text[sizeof text - 1] = 0;
        list->push_back(text);
    }
    m_lists[static_cast<size_t>(n)] = std::move(list);
    return true;
}

int MultiStringList::GetTableSize(int n)
{
    if (n < 0 || n > kMultiMaxNumber)
        return 0;
    char text[256];
    GetEntry(n, 0, text, "");
    const std::vector<std::string>* list = m_lists[static_cast<size_t>(n)].get();
    return list ? static_cast<int>(list->size()) : -1;
}

// The next GetEntry for this number loads the list again. A number past the array has nothing to
// drop, so the array does not grow.
void MultiStringList::Clear(int n)
{
    if (n >= 0 && n < static_cast<int>(m_lists.size()))
        m_lists[static_cast<size_t>(n)].reset();
}

void MultiStringList::AutoLoad(CProgressCtrl* progress)
{
    if (IniFile().empty())
        return;
    const int size = InstrumentIniInt("StringList autoload", "Size", 0, IniFile().c_str());
    // Limits repaints to roughly one for each progress position; at least 1, because i % step
    // would otherwise divide by zero for short lists.
    const int step = std::max(1, size / 24);
    char text[256];
    for (int i = 0; i < size; ++i) {
        GetEntry(InstrumentIniInt("StringList autoload", MultiTableKey(i).c_str(), -1,
                                      IniFile().c_str()),
                 0, text, "");
        if (progress && i % step == 0) {
            // Loading covers the stretch from 75 up: with 100 lists, step is 4 and the last
            // update, at i = 96, sets 75 + 23 = 98.
            progress->SetPos(75 + 24 * i / size);
            progress->UpdateWindow();
        }
    }
}

// Works as AddCompiledIniTable does, but the record has no default value and its entries are
// length-prefixed texts. The old list is replaced only after every string has been read.
int MultiStringList::AddCompiledIniStringList(MemFile& file)
{
    int number = 0, count = 0;
    if (!file.Long(number) || !file.Long(count) || number < 0 ||
        number > kMultiMaxNumber || count < 0)
        return 1;
    std::vector<std::string> strings;
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (!file.Text(text))
            return 1;
        strings.push_back(std::move(text));
    }
    Grow(number);
    m_lists[static_cast<size_t>(number)] =
        std::make_unique<std::vector<std::string>>(std::move(strings));
    return 0;
}

// The INI path is kept, so lists can be loaded again on demand.
void MultiStringList::RemoveAll() { m_lists.clear(); }
