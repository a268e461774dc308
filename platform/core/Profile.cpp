// The INI engine: reading, looking up, changing and safely writing INI files, the process-wide
// cache of them and the profile calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/private/PathConv.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Utf8.h"

namespace {

constexpr const char* kDefaultProfileName = "Orvane Win.ini";

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view View(const CString& text)
{
    return std::string_view(text, static_cast<size_t>(text.GetLength()));
}

uint64_t HashNoCase(std::string_view text)
{
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 1099511628211ull;
    return hash;
}

std::string DefaultProfilePath()
{
    char folder[4096];
    if (GetUserPreferencesPath(folder, sizeof folder) == 0)
        return {};
    return std::string(folder) + "/" + kDefaultProfileName;
}

}  // namespace

// Where sections and keys lie in the lines. It answers exactly what walking the lines would: a
// line begins with "[name]" for a name without "]" only when its first "]" ends that name, and
// it holds a key without "=" only when its first "=" ends that key. Names and keys holding those
// characters are looked for by walking the lines. The table slots name their line, not its
// text's address: a short line's text lies inside its CString, which moves whenever the lines
// are inserted into or grow. Inserting or removing a key's line, appending a section and changing an entry's value keep the
// index up to date (IniProfile::WritePrivateProfileString); other changes drop it.
struct IniIndex {
    // Names (section names or keys) found in the lines, each slot naming its line, so that a
    // lookup touches one slot and then the line it needs anyway for the value. Open addressing,
    // at most half full. The earliest line added for a name keeps it. A slot's line counts from
    // the table's base line; its name starts `offset` bytes into that line.
    class NameTable {
    public:
        struct Slot {
            uint64_t hash = 0;
            uint32_t length = 0;
            int32_t line = 0;
            bool used = false;
        };

        NameTable() : NameTable(nullptr, 0, 0) {}
        NameTable(const CStringArray* lines, int base, uint32_t offset, size_t expected = 0)
            : m_lines(lines), m_base(base), m_offset(offset)
        {
            size_t capacity = 16;
            while (capacity < expected * 2)
                capacity *= 2;
            m_slots.resize(capacity);
        }

        void Add(std::string_view name, int line)
        {
            if ((m_count + 1) * 2 > m_slots.size())
                Grow();
            const uint64_t hash = HashNoCase(name);
            Slot& slot = Probe(name, hash);
            if (slot.used) {
                m_duplicates = true;
                if (line < slot.line)
                    slot = {hash, static_cast<uint32_t>(name.size()), line, true};
                return;
            }
            slot = {hash, static_cast<uint32_t>(name.size()), line, true};
            ++m_count;
            m_lastLine = std::max(m_lastLine, line);
        }

        Slot* Find(std::string_view name)
        {
            Slot& slot = Probe(name, HashNoCase(name));
            return slot.used ? &slot : nullptr;
        }

        // Frees the slot; the entries behind it move up so that every probe still finds them.
        void Remove(Slot* slot)
        {
            const size_t mask = m_slots.size() - 1;
            size_t hole = static_cast<size_t>(slot - m_slots.data());
            for (size_t i = (hole + 1) & mask; m_slots[i].used; i = (i + 1) & mask) {
                // The entry may fill the hole when the hole lies on its way from its home slot.
                const size_t home = static_cast<size_t>(m_slots[i].hash) & mask;
                if (((i - home) & mask) >= ((i - hole) & mask)) {
                    m_slots[hole] = m_slots[i];
                    hole = i;
                }
            }
            m_slots[hole] = Slot{};
            --m_count;
        }

        // Moves the lines from `from` on by `delta`. Lines added at the end cost no walk.
        void Shift(int from, int delta)
        {
            if (from > m_lastLine)
                return;
            for (Slot& slot : m_slots) {
                if (slot.used && slot.line >= from)
                    slot.line += delta;
            }
            m_lastLine += delta;
        }

        // Whether a name was added more than once: removing its slot could then uncover another.
        bool HasDuplicates() const { return m_duplicates; }

        // The table's lines all moved by `delta`.
        void MoveBase(int delta) { m_base += delta; }

        // The name of a slot in use, where it stands in its line.
        std::string_view Name(const Slot& slot) const
        {
            const char* line = (*m_lines)[static_cast<size_t>(m_base + slot.line)];
            return std::string_view(line + m_offset, slot.length);
        }

    private:
        Slot& Probe(std::string_view name, uint64_t hash)
        {
            const size_t mask = m_slots.size() - 1;
            for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
                Slot& slot = m_slots[i];
                if (!slot.used || (slot.hash == hash && EqualNoCase(Name(slot), name)))
                    return slot;
            }
        }

        void Grow()
        {
            std::vector<Slot> old(m_slots.size() * 2);
            old.swap(m_slots);
            for (const Slot& slot : old) {
                if (slot.used)
                    Probe(Name(slot), slot.hash) = slot;
            }
        }

        const CStringArray* m_lines;
        int m_base;
        uint32_t m_offset;
        std::vector<Slot> m_slots;
        size_t m_count = 0;
        bool m_duplicates = false;
        int m_lastLine = -1;  // no slot holds a later line
    };

    explicit IniIndex(const CStringArray& lines) : headers(&lines, 0, 1) {}

    NameTable headers;             // the text between "[" and the first "]" → the first such line
    std::vector<int> sectionEnds;  // lines that begin with "[" and end with "]", ascending
    // By header line, made on first use: the text before each entry's first "=" → the first such
    // line, counted from the header, so that a table stays right when lines above it move.
    std::unordered_map<int, NameTable> sections;

    // The line that ends the section of the header: the next section end, else the line count.
    int End(int header, int lineCount) const
    {
        const auto it = std::upper_bound(sectionEnds.begin(), sectionEnds.end(), header);
        return it == sectionEnds.end() ? lineCount : *it;
    }

    // Moves every line from `from` on by `delta` (+1 or -1), outside the key tables.
    void MoveLines(int from, int delta)
    {
        headers.Shift(from, delta);
        for (auto it = std::lower_bound(sectionEnds.begin(), sectionEnds.end(), from);
             it != sectionEnds.end(); ++it)
            *it += delta;
        std::vector<decltype(sections)::node_type> moved;
        for (auto it = sections.begin(); it != sections.end();) {
            if (it->first >= from)
                moved.push_back(sections.extract(it++));
            else
                ++it;
        }
        for (auto& node : moved) {
            node.key() += delta;
            node.mapped().MoveBase(delta);
            sections.insert(std::move(node));
        }
    }

    // The line at `at` was inserted and the lines from there on moved down; there are now
    // lineCount lines. False when the index cannot follow: a line beginning with "[" that is not
    // the last may split a section.
    bool Inserted(int at, std::string_view line, int lineCount)
    {
        const bool bracket = !line.empty() && line[0] == '[';
        if (bracket && at != lineCount - 1)
            return false;
        const bool ends = bracket && line.size() >= 2 && line.back() == ']';
        const size_t equals = line.find('=');
        // The sections it falls in, judged by the ends before the move.
        for (auto& [header, keys] : sections) {
            if (header >= at || at > End(header, lineCount - 1))
                continue;
            keys.Shift(at - header, 1);
            if (!ends && equals != std::string_view::npos)
                keys.Add(line.substr(0, equals), at - header);
        }
        MoveLines(at, 1);
        if (bracket) {
            const size_t close = line.find(']', 1);
            if (close != std::string_view::npos)
                headers.Add(line.substr(1, close - 1), at);
            if (ends)
                sectionEnds.push_back(at);
        }
        return true;
    }

    // The line at `at`, of lineCount lines, is about to be removed. False when the index cannot
    // follow: a line beginning with "[" may be a header or end a section.
    bool Removing(int at, std::string_view line, int lineCount)
    {
        if (!line.empty() && line[0] == '[')
            return false;
        const size_t equals = line.find('=');
        for (auto it = sections.begin(); it != sections.end();) {
            const int header = it->first;
            NameTable& keys = it->second;
            if (header < at && at < End(header, lineCount)) {
                NameTable::Slot* slot =
                    equals == std::string_view::npos ? nullptr : keys.Find(line.substr(0, equals));
                if (slot != nullptr && slot->line == at - header) {
                    // A later entry of the same key would take its place: the table is made
                    // again when next needed.
                    if (keys.HasDuplicates()) {
                        it = sections.erase(it);
                        continue;
                    }
                    keys.Remove(slot);
                }
                keys.Shift(at - header + 1, -1);
            }
            ++it;
        }
        MoveLines(at + 1, -1);
        return true;
    }
};

// --- IniProfile: reading ------------------------------------------------------------------------

// A file found missing, and the folders above it whose entries decide whether it is still
// missing: the deepest that exists, and up to the deepest that exists with its name as written
// (between them the names matched another case, and a folder named as written would be taken
// instead). Each folder's change time, which creating, removing or renaming an entry in it
// moves.
struct IniMissingWatch {
    struct Folder {
        std::string path;
        dev_t device;
        ino_t inode;
        timespec changed;
    };
    std::vector<Folder> folders;

    // Whether every folder is the same and unchanged since it was noted.
    bool Unchanged() const
    {
        for (const Folder& folder : folders) {
            struct stat now;
            if (stat(folder.path.c_str(), &now) != 0 || now.st_dev != folder.device ||
                now.st_ino != folder.inode || now.st_ctim.tv_sec != folder.changed.tv_sec ||
                now.st_ctim.tv_nsec != folder.changed.tv_nsec)
                return false;
        }
        return true;
    }
};

namespace {

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The folder part of an absolute path ("/" for a name at the root).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The watch over a missing file at the absolute path, noted after the clock read before it was
// looked for; none when a folder changed too lately to tell a later change from it: a change in
// the same tick of the file system's clock would leave the same time.
std::unique_ptr<IniMissingWatch> WatchMissing(const std::string& path, const timespec& lookedAt)
{
    // The deepest folder that exists as written bounds the watch from above.
    std::string written = FolderOf(path);
    struct stat st;
    while (written != "/" && stat(written.c_str(), &st) != 0)
        written = FolderOf(written);
    auto watch = std::make_unique<IniMissingWatch>();
    std::string folder = FolderOf(HsMatchCase(path));
    bool found = false;
    for (;;) {
        if (stat(folder.c_str(), &st) == 0) {
            found = true;
            // A time of whole seconds may come from a clock of whole seconds: trusted only when
            // older than the second of the look.
            const bool wholeSeconds = st.st_ctim.tv_nsec == 0;
            const bool early = wholeSeconds ? st.st_ctim.tv_sec < lookedAt.tv_sec
                                            : Before(st.st_ctim, lookedAt);
            if (!early)
                return nullptr;
            watch->folders.push_back({folder, st.st_dev, st.st_ino, st.st_ctim});
        } else if (found) {
            return nullptr;  // a folder went while it was looked at
        }
        if (folder.size() <= written.size() || folder == "/")
            break;
        folder = FolderOf(folder);
    }
    if (watch->folders.empty())
        return nullptr;
    return watch;
}

}  // namespace

IniProfile::IniProfile(const char* file)
    : m_fileName(file), m_path(HsConvertPath(file, false, true))
{
    ReadOwnFile();
}

IniProfile::~IniProfile()
{
    if (m_dirty)
        Write();
}

void IniProfile::ReadProfile(const char* file)
{
    m_missing.reset();
    ReadLines(HsConvertPath(file, false, true));
}

void IniProfile::ReadOwnFile()
{
    m_missing.reset();
    // Only absolute paths: a bare name's folder depends on the current folder.
    const bool absolute = !m_path.empty() && m_path[0] == '/';
    timespec lookedAt{};
    if (absolute)
        clock_gettime(CLOCK_REALTIME_COARSE, &lookedAt);
    if (ReadLines(m_path) && absolute)
        m_missing = WatchMissing(m_path, lookedAt);
}

bool IniProfile::ReadLines(const std::string& path)
{
    m_lines.RemoveAll();
    m_index.reset();
    m_hasLastSection = false;
    m_dirty = false;
    if (path.empty())
        return false;
    const int descriptor = open(HsMatchCase(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR;
    std::string data;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        data.append(chunk, static_cast<size_t>(got));
    }
    close(descriptor);

    m_lines.reserve(static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
    std::string line;
    bool pending = false;  // bytes after the last line feed
    auto addLine = [&] {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        m_lines.Add(line.c_str());
        line.clear();
        pending = false;
    };
    for (char c : data) {
        if (c == '\n') {
            addLine();
            continue;
        }
        pending = true;
        // Carriage returns are dropped wherever they stand; zero bytes too, which a line (a
        // CString) cannot hold. Lines of any length are kept whole.
        if (c != '\r' && c != '\0')
            line += c;
    }
    if (pending)
        addLine();
    return false;
}

void IniProfile::ReadIfEmpty()
{
    // A missing file is looked for again at every use until it exists; while the folders that
    // would hold it are unchanged, it cannot have come.
    if (m_lines.IsEmpty() && !(m_missing && m_missing->Unchanged()))
        ReadOwnFile();
}

// --- IniProfile: lookups ------------------------------------------------------------------------

IniIndex& IniProfile::Index()
{
    if (m_index)
        return *m_index;
    m_index = std::make_unique<IniIndex>(m_lines);
    for (int i = 0; i < m_lines.GetSize(); ++i) {
        const std::string_view line = View(m_lines[i]);
        if (line.empty() || line[0] != '[')
            continue;
        const size_t close = line.find(']', 1);
        if (close != std::string_view::npos)
            m_index->headers.Add(line.substr(1, close - 1), i);
        if (line.size() >= 2 && line.back() == ']')
            m_index->sectionEnds.push_back(i);
    }
    return *m_index;
}

int IniProfile::FindSection(std::string_view name)
{
    const int count = m_lines.GetSize();
    const int start = m_hasLastSection && EqualNoCase(m_lastSection, name) ? m_lastSectionLine : 0;
    auto scan = [&] {
        for (int i = start; i < count; ++i) {
            const std::string_view line = View(m_lines[i]);
            if (line.size() >= name.size() + 2 && line[0] == '[' &&
                EqualNoCase(line.substr(1, name.size()), name) && line[name.size() + 1] == ']')
                return i;
        }
        return -1;
    };
    int found;
    if (name.find(']') != std::string_view::npos) {
        found = scan();
    } else {
        const IniIndex::NameTable::Slot* slot = Index().headers.Find(name);
        const int first = slot == nullptr ? -1 : slot->line;
        // The first header anywhere is the first from start too, unless it lies before start.
        found = first >= start ? first : first < 0 ? -1 : scan();
    }
    m_lastSection.assign(name);
    m_lastSectionLine = found >= 0 ? found : count;
    m_hasLastSection = true;
    return found;
}

int IniProfile::SectionEnd(int header)
{
    const std::vector<int>& ends = Index().sectionEnds;
    const auto it = std::upper_bound(ends.begin(), ends.end(), header);
    return it == ends.end() ? m_lines.GetSize() : *it;
}

int IniProfile::FindKey(int header, std::string_view key, const char** text)
{
    if (key.find('=') != std::string_view::npos) {
        const int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            const std::string_view line = View(m_lines[i]);
            if (line.size() > key.size() && StartsWithNoCase(line, key) && line[key.size()] == '=') {
                if (text != nullptr)
                    *text = line.data();
                return i;
            }
        }
        return -1;
    }
    IniIndex& index = Index();
    auto made = index.sections.try_emplace(header);
    IniIndex::NameTable& keys = made.first->second;
    if (made.second) {
        const int end = SectionEnd(header);
        keys = IniIndex::NameTable(&m_lines, header, 0, static_cast<size_t>(end - header));
        for (int i = header + 1; i < end; ++i) {
            const std::string_view line = View(m_lines[i]);
            const size_t equals = line.find('=');
            if (equals != std::string_view::npos)
                keys.Add(line.substr(0, equals), i - header);
        }
    }
    const IniIndex::NameTable::Slot* slot = keys.Find(key);
    if (slot == nullptr)
        return -1;
    if (text != nullptr)
        *text = m_lines[header + slot->line];
    return header + slot->line;
}

int IniProfile::GetPrivateProfileString(const char* section, const char* key,
                                        const char* defaultText, char* out, int size)
{
    if (section == nullptr || key == nullptr || defaultText == nullptr || out == nullptr)
        return 0;
    ReadIfEmpty();
    const int header = FindSection(section);
    const char* line = nullptr;
    const int entry = header >= 0 ? FindKey(header, key, &line) : -1;
    if (size <= 0)
        return 0;
    const size_t room = static_cast<size_t>(size) - 1;
    size_t length = 0;
    const char* text;
    if (entry >= 0) {
        // The value: cut to the room, then at its first semicolon, then trimmed.
        text = line + std::strlen(key) + 1;
        while (length < room && text[length] != 0 && text[length] != ';')
            ++length;
        // A value cut to the room is cut on a character boundary (paths are UTF-8).
        length = HsUtf8Fit(std::string_view(text, strnlen(text, length + 4)), length);
        while (length > 0 && IsTrailingSpace(text[length - 1]))
            --length;
    } else {
        text = defaultText;
        length = HsUtf8Fit(std::string_view(defaultText, strnlen(defaultText, room + 4)), room);
    }
    std::memcpy(out, text, length);
    out[length] = 0;
    return static_cast<int>(length);
}

int IniProfile::GetPrivateProfileInt(const char* section, const char* key, int defaultValue)
{
    char text[31];
    GetPrivateProfileString(section, key, "", text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    if (*p == '+' || *p == '-' || (*p >= '0' && *p <= '9'))
        return static_cast<int>(std::strtol(p, nullptr, 10));
    return defaultValue;
}

// --- IniProfile: changes ------------------------------------------------------------------------

void IniProfile::Changed(bool linesMoved, bool indexKept)
{
    m_dirty = true;
    m_missing.reset();
    if (!indexKept)
        m_index.reset();
    if (linesMoved)
        m_hasLastSection = false;
}

void IniProfile::WritePrivateProfileString(const char* section, const char* key, const char* value)
{
    if (section == nullptr || (key == nullptr && value != nullptr))
        return;
    // A profile without lines looks at its file again first, so that a file that appeared
    // since the last look is kept rather than overwritten.
    ReadIfEmpty();
    const int header = m_lines.IsEmpty() ? -1 : FindSection(section);
    if (header < 0) {
        if (key != nullptr && value != nullptr) {
            bool kept = m_index != nullptr;
            const std::string added[] = {std::string(), std::string("[").append(section).append("]"),
                                         std::string(key).append("=").append(value)};
            for (const std::string& text : added) {
                const int at = m_lines.Add(text.c_str());
                kept = kept && m_index->Inserted(at, View(m_lines[at]), m_lines.GetSize());
            }
            Changed(true, kept);
        }
        return;
    }
    if (key != nullptr) {
        const int entry = FindKey(header, key);
        if (value == nullptr) {
            if (entry >= 0) {
                const bool kept = m_index != nullptr &&
                                  m_index->Removing(entry, View(m_lines[entry]), m_lines.GetSize());
                m_lines.RemoveAt(entry);
                Changed(true, kept);
            }
            return;
        }
        const std::string line = std::string(key) + "=" + value;
        if (entry >= 0) {
            // A key that neither begins with "[" nor holds "=" is indexed in the new line as in
            // the old one (the same length, the same letters but for case): the index stays.
            const bool sameIndex = m_index && key[0] != '[' && std::strchr(key, '=') == nullptr;
            m_lines[entry] = line.c_str();
            Changed(false, sameIndex);
            return;
        }
        const int end = SectionEnd(header);
        int at = end;
        if (end < m_lines.GetSize() && m_lines[end - 1].IsEmpty())
            at = end - 1;
        m_lines.InsertAt(at, line.c_str());
        Changed(true, m_index != nullptr &&
                          m_index->Inserted(at, View(m_lines[at]), m_lines.GetSize()));
        return;
    }
    // Neither key nor value: the section is emptied of everything but its header and its empty
    // lines.
    const int end = SectionEnd(header);
    bool removed = false;
    for (int i = end - 1; i > header; --i) {
        if (!m_lines[i].IsEmpty()) {
            m_lines.RemoveAt(i);
            removed = true;
        }
    }
    Changed(removed);
}

// --- IniProfile: writing the file ---------------------------------------------------------------

void IniProfile::Write()
{
    if (m_fileName.IsEmpty())
        WriteProfile(m_fileName);
    else
        WriteTo(m_path, m_fileName);
}

void IniProfile::WriteProfile(const char* file)
{
    if (file == nullptr) {
        std::fputs("Write profile request for ini without a filename ptr!\n", stderr);
        return;
    }
    if (file[0] == 0) {
        std::fputs("Write profile request for ini without a filename!\n", stderr);
        return;
    }
    WriteTo(HsConvertPath(file, false, true), file);
}

void IniProfile::WriteTo(const std::string& path, const char* name)
{
    if (!m_dirty)
        return;
    HsSafeFile file;
    if (!file.Begin(HsMatchCase(path).c_str())) {
        std::fprintf(stderr, "IniProfile::WriteProfile failed to create file to write!\n  %s\n",
                     name);
        return;
    }
    m_dirty = false;
    std::string bytes;
    size_t total = 0;
    for (const CString& line : m_lines)
        total += static_cast<size_t>(line.GetLength()) + 2;
    bytes.reserve(total);
    for (const CString& line : m_lines) {
        bytes.append(View(line));
        bytes.append("\r\n");
    }
    // A failed write never leaves a cut or empty file behind: the old one stays.
    if (!(file.Write(bytes.data(), bytes.size()) && file.Commit())) {
        MessageBox(nullptr, name, "WriteProfile: error during profile write", 1);
    }
}

// --- IniProfile: registry lookups ---------------------------------------------------------------

bool IniProfile::VerifyKey(const char* keyPath)
{
    if (keyPath == nullptr)
        return false;
    ReadIfEmpty();
    const std::string_view path(keyPath);
    for (const CString& text : m_lines) {
        const std::string_view line = View(text);
        if (line.size() >= path.size() + 2 && line[0] == '[' && line.substr(1, path.size()) == path &&
            (line[path.size() + 1] == ']' || line[path.size() + 1] == '\\'))
            return true;
    }
    return false;
}

namespace {

// The name of the immediate subkey of keyPath that the line is the header of; false when it is
// none: "[keyPath\name]" with no further backslash in name, compared with letter case.
bool SubKeyName(std::string_view line, std::string_view keyPath, std::string_view* name)
{
    const size_t prefix = keyPath.size() + 2;  // "[", the path and "\"
    if (line.size() < prefix + 1 || line[0] != '[' || line.substr(1, keyPath.size()) != keyPath ||
        line[prefix - 1] != '\\' || line.back() != ']')
        return false;
    *name = line.substr(prefix, line.size() - prefix - 1);
    return name->find('\\') == std::string_view::npos;
}

}  // namespace

int IniProfile::GetProfileSubClassCount(const char* keyPath)
{
    if (keyPath == nullptr)
        return 0;
    ReadIfEmpty();
    int count = 0;
    std::string_view name;
    for (const CString& line : m_lines)
        count += SubKeyName(View(line), keyPath, &name) ? 1 : 0;
    return count;
}

bool IniProfile::GetProfileEnumKey(const char* keyPath, int index, char* name, DWORD* nameLength)
{
    if (keyPath == nullptr || index < 0)
        return false;
    ReadIfEmpty();
    std::string_view found;
    for (const CString& line : m_lines) {
        if (!SubKeyName(View(line), keyPath, &found) || index-- > 0)
            continue;
        const size_t room = nameLength != nullptr && *nameLength > 0 ? *nameLength - 1 : 255;
        const size_t length = HsUtf8Fit(found, room);
        if (name != nullptr) {
            std::memcpy(name, found.data(), length);
            name[length] = 0;
        }
        if (nameLength != nullptr)
            *nameLength = static_cast<DWORD>(length);
        return true;
    }
    return false;
}

// --- ProfileManager -----------------------------------------------------------------------------

ProfileManager::ProfileManager() = default;

ProfileManager::~ProfileManager() { ClearAll(); }

IniProfile* ProfileManager::GetIniProfile(const char* file)
{
    // The name exactly as a cached profile was first asked for gives that profile without
    // converting it again; not for bare names, which depend on the current folder.
    if (file != nullptr && std::strpbrk(file, "/:\\") != nullptr) {
        for (const auto& profile : m_profiles) {
            if (std::strcmp(profile->GetProfileName(), file) == 0)
                return profile.get();
        }
    }
    const std::string path = file != nullptr ? HsConvertPath(file, false, true) : DefaultProfilePath();
    // Found by the converted path, so that one file named once with slashes and once with
    // backslashes is one profile, whose writes cannot overwrite each other.
    for (const auto& profile : m_profiles) {
        if (EqualNoCase(profile->GetPath(), path))
            return profile.get();
    }
    m_profiles.push_back(std::make_unique<IniProfile>(file != nullptr ? file : path.c_str()));
    return m_profiles.back().get();
}

int ProfileManager::GetPrivateProfileString(const char* section, const char* key,
                                            const char* defaultText, char* out, int size,
                                            const char* file)
{
    return GetIniProfile(file)->GetPrivateProfileString(section, key, defaultText, out, size);
}

int ProfileManager::GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                         const char* file)
{
    return GetIniProfile(file)->GetPrivateProfileInt(section, key, defaultValue);
}

void ProfileManager::WritePrivateProfileString(const char* section, const char* key,
                                               const char* value, const char* file)
{
    GetIniProfile(file)->WritePrivateProfileString(section, key, value);
}

// The default profile's path is absolute, so the current folder does not matter here.
int ProfileManager::GetProfileString(const char* section, const char* key, const char* defaultText,
                                     char* out, int size)
{
    return GetPrivateProfileString(section, key, defaultText, out, size, nullptr);
}

int ProfileManager::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, nullptr);
}

void ProfileManager::WriteProfileString(const char* section, const char* key, const char* value)
{
    WritePrivateProfileString(section, key, value, nullptr);
}

void ProfileManager::Flush()
{
    for (const auto& profile : m_profiles)
        profile->Write();
}

void ProfileManager::FlushProfile(const char* file)
{
    if (file == nullptr)
        return;
    const std::string path = HsConvertPath(file, false, true);
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it) {
        if (EqualNoCase((*it)->GetPath(), path)) {
            (*it)->Write();
            m_profiles.erase(it);
            return;
        }
    }
}

void ProfileManager::ClearAll()
{
    Flush();
    m_profiles.clear();
}

// --- The process's manager, its lock and the profile calls --------------------------------------

namespace {

void WriteProfilesAtExit()
{
    HsCriticalLock hold(GetProfileLock());
    GetProfileManager()->ClearAll();
}

int ClampSize(DWORD size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

}  // namespace

CRITICAL_SECTION* GetProfileLock()
{
    // Made on first use, so that the profile calls work before InitProfileManager, and never
    // deleted, so that no thread or exit handler can find it gone.
    static CRITICAL_SECTION* lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return lock;
}

ProfileManager* GetProfileManager()
{
    static ProfileManager* manager = [] {
        auto* made = new ProfileManager;
        // Registered after the manager is made, so it runs at exit before anything made earlier
        // is destroyed; it writes every dirty profile.
        std::atexit(WriteProfilesAtExit);
        return made;
    }();
    return manager;
}

void InitProfileManager()
{
    HsCriticalLock hold(GetProfileLock());
    GetProfileManager();
}

void TermProfileManager()
{
    HsCriticalLock hold(GetProfileLock());
    GetProfileManager()->ClearAll();
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                              char* out, DWORD size, const char* file)
{
    if (section == nullptr || key == nullptr || defaultText == nullptr || out == nullptr)
        return 0;
    HsCriticalLock hold(GetProfileLock());
    return static_cast<DWORD>(GetProfileManager()->GetPrivateProfileString(
        section, key, defaultText, out, ClampSize(size), file));
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    HsCriticalLock hold(GetProfileLock());
    return GetProfileManager()->GetPrivateProfileInt(section, key, defaultValue, file);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file)
{
    HsCriticalLock hold(GetProfileLock());
    GetProfileManager()->WritePrivateProfileString(section, key, value, file);
    return 0;
}

DWORD GetProfileString(const char* section, const char* key, const char* defaultText, char* out,
                       DWORD size)
{
    return GetPrivateProfileString(section, key, defaultText, out, size, nullptr);
}

int GetProfileInt(const char* section, const char* key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, nullptr);
}

BOOL WriteProfileString(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, nullptr);
}

void ServiceProfile()
{
    HsCriticalLock hold(GetProfileLock());
    GetProfileManager()->Flush();
}

void FlushProfile(const char* file)
{
    HsCriticalLock hold(GetProfileLock());
    GetProfileManager()->FlushProfile(file);
}

BOOL GetProfileVerifyKey(const char* keyPath, const char* file)
{
    HsCriticalLock hold(GetProfileLock());
    return GetProfileManager()->GetIniProfile(file)->VerifyKey(keyPath);
}

BOOL GetProfileEnumKey(const char* keyPath, int index, char* name, DWORD* nameLength,
                       const char* file)
{
    HsCriticalLock hold(GetProfileLock());
    return GetProfileManager()->GetIniProfile(file)->GetProfileEnumKey(keyPath, index, name,
                                                                       nameLength);
}

int GetProfileSubClassCount(const char* keyPath, const char* file)
{
    HsCriticalLock hold(GetProfileLock());
    return GetProfileManager()->GetIniProfile(file)->GetProfileSubClassCount(keyPath);
}
