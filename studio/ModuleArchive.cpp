// Module archives: reading, safe unpacking into the instrument folder, and whole-file gzip.
#include "studio/ModuleArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace fs = std::filesystem;

namespace klz {

namespace {

// Assembling the value from single bytes makes it independent of the host's byte order and of p's
// alignment: 01 02 00 00 gives 1 + 2 * 256 = 513. The caller must have checked that four bytes are
// there.
uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The name as it may be shown: control characters as "?".
std::string Shown(std::string_view name)
{
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the message.
    std::string out;
    for (unsigned char c : name)
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    return out;
}

// Takes regular files of at most kMaxArchive bytes. The size is checked with fstat on the
// descriptor already open, so the check and the reads concern the same file.
bool ReadWhole(const std::string& path, std::string* bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > kMaxArchive) {
        close(fd);
        return false;
    }
    // The string gets its full size up front and is cut to done afterwards, so a file that yields
    // fewer bytes than fstat reported leaves no zero padding behind for ReadDirectory to parse.
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    bytes->resize(done);
    return true;
}

// O_EXCL makes an existing path an error instead of overwriting it. In the staging folder this
// catches an archive that holds both "a\b" and "a": the folder a is already there when the file a
// is due.
bool WriteNew(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // write may take fewer bytes than asked, so the loop goes on from done until all are out; an
    // interrupted call is repeated.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    // The result of close counts too, because some file systems report a failed write only there.
    return close(fd) == 0;
}

// The kind of what lies at path, without following a link there.
enum class Kind { None, Folder, File, Other };
// Uses lstat, so a symbolic link is Other even when it points to a folder. InstallArchive relies
// on this to turn down links on the way to a target.
Kind KindOf(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return Kind::None;
    return S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

// Removes the staging folder, whatever happened.
class Staging {
public:
    // Takes over a folder that already exists. The destructor deletes the whole tree on every
    // return path, and copying is disabled because a second owner would delete it early.
    explicit Staging(std::string path) : m_path(std::move(path)) {}
    ~Staging()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

// Cuts the name at either slash and checks each part as it closes: "Bank\dx7.ini" gives "Bank" and
// "dx7.ini", while "Bank\..\x" stops at "..". On false, parts may hold the pieces found so far and
// must not be used.
bool SplitEntryName(std::string_view name, std::vector<std::string>* parts)
{
    parts->clear();
    if (name.empty() || name[0] == '\\' || name[0] == '/')
        return false;
    std::string part;
    auto close = [&]() {
        if (part.empty() || part == "." || part == "..")
            return false;
        parts->push_back(part);
        part.clear();
        return true;
    };
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == ':')
            return false;
        if (c == '\\' || c == '/') {
            if (!close())
                return false;
        } else {
            part += static_cast<char>(c);
        }
    }
    // The last part has no separator after it and is closed here. A name ending in a slash leaves
    // that part empty and is refused.
    return close();
}

// Walks the archive once and records where each entry's data lies, without unpacking it. pos never
// passes size, so the subtractions from size cannot wrap. The offsets are valid for this buffer,
// which must outlive the use of the entries. On false, entries may hold those read before the bad
// one.
bool ReadDirectory(const unsigned char* data, size_t size, std::vector<Entry>* entries,
                   std::string* error)
{
    entries->clear();
    if (size < 4 || std::memcmp(data, "KLZ ", 4) != 0) {
        *error = "Invalid File Header on read";
        return false;
    }
    if (size < 8) {
        *error = "The archive ends before its number of files.";
        return false;
    }
    // The count comes from the archive, so it is bounded before the loop; each entry's bytes are
    // still checked against what remains.
    const uint32_t count = Le32(data + 4);
    if (count > kMaxEntries) {
        *error = "The archive claims " + std::to_string(count) + " files; at most " +
                 std::to_string(kMaxEntries) + " are taken.";
        return false;
    }
    std::set<std::string> seen;
    size_t pos = 8;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos >= size) {
            *error = "The archive ends before file " + std::to_string(i + 1) + ".";
            return false;
        }
        const size_t length = data[pos++];
        // Covers the name and the four size bytes after it in one test, so Le32 below needs none
        // of its own. With 10 bytes left, a name of 7 needs 11 and is refused.
        if (size - pos < length + 4) {
            *error = "The archive ends inside file " + std::to_string(i + 1) + "'s name.";
            return false;
        }
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        if (!SplitEntryName(entry.name, &entry.parts)) {
            *error = "A file name in the archive is not a plain relative path: \"" +
                     Shown(entry.name) + "\".";
            return false;
        }
        // The key is rebuilt from the parts, so "a\b" and "a/b" both become "/a/b" and count as
        // the same file. Upper and lower case stay distinct.
        std::string key;
        for (const std::string& part : entry.parts)
            key += "/" + part;
        if (!seen.insert(key).second) {
            *error = "The archive holds \"" + Shown(entry.name) + "\" twice.";
            return false;
        }
        entry.size = Le32(data + pos);
        pos += 4;
        // Compared with what remains rather than by adding to pos, so a huge stored size cannot
        // overflow the sum.
        if (entry.size > kMaxEntryData || entry.size > size - pos) {
            *error = "The archive ends inside \"" + Shown(entry.name) + "\".";
            return false;
        }
        entry.offset = pos;
        pos += entry.size;
        entries->push_back(std::move(entry));
    }
    return true;
}

// Inflates in chunks of 64 KiB and appends each to out, so memory grows with the data really
// produced and not with a size the archive claims. On failure out is emptied, leaving no partial
// content to be written.
bool InflateEntry(const unsigned char* data, size_t size, uint64_t cap, std::string* out,
                  std::string* error)
{
    out->clear();
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so the trailer's
    // checksum and length are verified as well.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        *error = "no memory to unpack";
        return false;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    unsigned char chunk[65536];
    bool ok = size > 0;
    *error = "the data is not a whole gzip stream";
    while (ok) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - stream.avail_out;
        // Tested before the append, so out never grows beyond cap. The sum runs over all gzip
        // members, which share the one limit.
        if (out->size() + produced > cap) {
            *error = "the file unpacks to more than allowed";
            ok = false;
            break;
        }
        out->append(reinterpret_cast<const char*>(chunk), produced);
        if (result == Z_STREAM_END) {
            // inflateReset keeps the input position, so the next round starts at the following
            // member. Bytes after a member that are no gzip header make that round fail.
            if (stream.avail_in == 0)
                break;
            // Another gzip member follows.
            if (inflateReset(&stream) != Z_OK)
                ok = false;
            continue;
        }
        // Input used up without Z_STREAM_END means the stream was cut short. Without this test for
        // a round that neither reads nor produces anything, the loop could spin.
        if (result != Z_OK || (stream.avail_in == 0 && produced == 0))
            ok = false;
    }
    inflateEnd(&stream);
    if (ok)
        error->clear();
    else
        out->clear();
    return ok;
}

// Works in stages: read the archive, unpack everything into staging, check every target, flush
// cached INI files, then move the files. Bad data and unusable targets are thus found before any
// existing module file is replaced, so new checks belong ahead of the moves.
InstallResult InstallArchive(const std::string& archive, const std::string& instrumentFolder,
                             std::string* error)
{
    std::string bytes;
    if (!ReadWhole(archive, &bytes)) {
        *error = archive;
        return InstallResult::NotOpened;
    }
    std::vector<Entry> entries;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // ReadDirectory returns a plain bool, so the magic is compared again to choose the result. The
    // length test comes first to keep memcmp inside the buffer; "KLZ " followed by fewer than four
    // bytes is Refused, not BadMagic.
    if (!ReadDirectory(data, bytes.size(), &entries, error))
        return bytes.size() < 4 || std::memcmp(data, "KLZ ", 4) != 0 ? InstallResult::BadMagic
                                                                      : InstallResult::Refused;
    std::error_code fault;
    // Resolves links in the instrument folder's own path, so the link checks below apply just to
    // what lies beneath it.
    const fs::path root = fs::canonical(instrumentFolder, fault);
    if (fault || KindOf(root.string()) != Kind::Folder) {
        *error = "The instrument folder " + instrumentFolder + " does not exist.";
        return InstallResult::Refused;
    }
    // Staging lies inside the instrument folder so that the later rename normally stays on one
    // file system, where it moves a file without copying. mkdtemp replaces the X's in pattern
    // itself, which then holds the real path.
    std::string pattern = (root / ".klz-staging-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "No staging folder could be made in " + root.string() + ": " +
                 std::strerror(errno);
        return InstallResult::Refused;
    }
    Staging staging(pattern);
    // Every file unpacked whole into the staging folder first.
    uint64_t total = 0;
    std::string content;
    for (const Entry& entry : entries) {
        std::string path = staging.Path();
        for (size_t i = 0; i + 1 < entry.parts.size(); ++i) {
            path += "/" + entry.parts[i];
            // A folder made for an earlier entry is accepted; a file or link of that name is not.
            if (mkdir(path.c_str(), 0755) != 0 && KindOf(path) != Kind::Folder) {
                *error = "\"" + Shown(entry.name) + "\" needs a folder where a file is.";
                return InstallResult::Refused;
            }
        }
        path += "/" + entry.parts.back();
        std::string why;
        // Each file gets the smaller of its own limit and what is left of the total. After 900
        // MiB, the next may unpack to 1024 - 900 = 124 MiB. As total never exceeds kMaxUnpacked,
        // the subtraction cannot wrap.
        if (!InflateEntry(data + entry.offset, entry.size,
                          std::min<uint64_t>(kMaxUnpackedFile, kMaxUnpacked - total), &content,
                          &why)) {
            *error = "\"" + Shown(entry.name) + "\": " + why + ".";
            return InstallResult::Refused;
        }
        total += content.size();
        if (!WriteNew(path, content)) {
            *error = "\"" + Shown(entry.name) + "\" could not be written: " +
                     std::strerror(errno);
            return InstallResult::Refused;
        }
    }
    // Every target must lie in the instrument folder through real folders, and be no folder.
    for (const Entry& entry : entries) {
        // For "Bank\dx7.ini", Bank must be missing or a real folder, and Bank/dx7.ini must not be
        // a folder. An existing file there is fine and will be replaced.
        std::string path = root.string();
        for (size_t i = 0; i < entry.parts.size(); ++i) {
            path += "/" + entry.parts[i];
            const Kind kind = KindOf(path);
            const bool last = i + 1 == entry.parts.size();
            if (!last && kind != Kind::None && kind != Kind::Folder) {
                *error = "\"" + Shown(entry.name) + "\" would be written through " + path +
                         ", which is not a folder (a link is never followed).";
                return InstallResult::Refused;
            }
            if (last && kind == Kind::Folder) {
                *error = "\"" + Shown(entry.name) + "\" would replace the folder " + path + ".";
                return InstallResult::Refused;
            }
        }
    }
    // A cached INI file of the old module would hide the new one: what it holds goes to disk
    // now, before the new file takes its place, and its next use reads the new file.
    for (const Entry& entry : entries) {
        std::string path = root.string();
        for (const std::string& part : entry.parts)
            path += "/" + part;
        FlushProfile(path.c_str());
    }
    for (const Entry& entry : entries) {
        std::string from = staging.Path();
        std::string to = root.string();
        for (size_t i = 0; i < entry.parts.size(); ++i) {
            from += "/" + entry.parts[i];
            to += "/" + entry.parts[i];
            // EEXIST is the usual case of a folder that an installed module or an earlier entry
            // already uses.
            if (i + 1 < entry.parts.size() && mkdir(to.c_str(), 0755) != 0 && errno != EEXIST) {
                *error = to + " could not be made: " + std::strerror(errno);
                return InstallResult::Refused;
            }
        }
        // rename replaces an existing file in one step, so a reader sees the old or the new
        // content, never half of it. If the target is itself a link, the link is replaced and what
        // it points to stays untouched.
        if (rename(from.c_str(), to.c_str()) != 0) {
            *error = to + " could not be written: " + std::strerror(errno);
            return InstallResult::Refused;
        }
    }
    return InstallResult::Installed;
}

// With no slash, backslash or colon allowed, the name cannot lead into another folder, and
// refusing a leading dot rules out "." and "..".
bool PlainModuleName(std::string_view name)
{
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return false;
    // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
    // hold for bytes from 0x80 up.
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

}  // namespace klz

namespace {

// Converts a copy in place, so the caller's text stays as it was; a null path becomes an empty
// string.
std::string PosixOf(const char* path)
{
    std::string text = path != nullptr ? path : "";
    Win2PosixPath(text.data(), false);
    return text;
}

}  // namespace

// Turns InstallArchive's result into the 1 or 0 its callers test, with one message box per
// failure. The reason in error is shown for Refused; the other two failures have fixed texts.
int DecompressFile(VTBasics* basics, const char* archive)
{
    char folder[1024] = {};
    if (basics != nullptr)
        basics->MainGetInstrPath(folder, sizeof folder);
    std::string error;
    switch (klz::InstallArchive(PosixOf(archive), PosixOf(folder), &error)) {
    case klz::InstallResult::Installed:
        return 1;
    case klz::InstallResult::NotOpened:
        MessageBox(AfxGetMainWnd(), archive, "Error opening File! Cancel Operation", MB_OK);
        return 0;
    case klz::InstallResult::BadMagic:
        MessageBox(AfxGetMainWnd(), "Invalid File Header on read", "File Read Error", MB_OK);
        return 0;
    case klz::InstallResult::Refused:
        break;
    }
    const std::string text = std::string(archive) + "\n\n" + error + "\n\nNothing was installed.";
    MessageBox(AfxGetMainWnd(), text.c_str(), "Error installing instrument module", MB_OK);
    return 0;
}

// Copies in 16 KiB blocks through zlib. Once the target is open, any failure clears ok but still
// runs through both closes, and then the partial target is removed.
int KLFileCompress(const char* source, const char* target)
{
    FILE* in = std::fopen(source, "rb");
    if (in == nullptr)
        return 1;
    // The 6 in the mode is zlib's compression level, and b keeps the data binary.
    gzFile out = gzopen(target, "wb6 ");
    if (out == nullptr) {
        std::fclose(in);
        return 2;
    }
    bool ok = true;
    char buffer[16384];
    for (;;) {
        // fread gives 0 both at the end and on an error, so ferror decides which it was.
        const size_t got = std::fread(buffer, 1, sizeof buffer, in);
        if (got == 0) {
            if (std::ferror(in)) {
                std::fprintf(stderr, "fread: %s\n", std::strerror(errno));
                ok = false;
            }
            break;
        }
        if (gzwrite(out, buffer, static_cast<unsigned>(got)) != static_cast<int>(got)) {
            int code = 0;
            std::fprintf(stderr, "%s\n", gzerror(out, &code));
            ok = false;
            break;
        }
    }
    std::fclose(in);
    // gzclose writes out the data still buffered and the gzip trailer, so a full disk may show up
    // only here.
    if (gzclose(out) != Z_OK) {
        std::fprintf(stderr, "failed gzclose\n");
        ok = false;
    }
    if (!ok)
        std::remove(target);
    return ok ? 0 : 3;
}

// Counts the unpacked bytes as they come and stops before writing a block that would pass cap.
// zlib hands through a source without a gzip header unchanged, so such a file is copied and not
// refused.
int KLFileUncompress(const char* source, const char* target, uint64_t cap)
{
    gzFile in = gzopen(source, "rb");
    if (in == nullptr)
        return 1;
    FILE* out = std::fopen(target, "wb");
    if (out == nullptr) {
        gzclose(in);
        return 2;
    }
    bool ok = true;
    bool tooLarge = false;
    uint64_t written = 0;
    char buffer[16384];
    for (;;) {
        const int got = gzread(in, buffer, sizeof buffer);
        if (got < 0) {
            int code = 0;
            std::fprintf(stderr, "%s\n", gzerror(in, &code));
            ok = false;
            break;
        }
        if (got == 0) {
            // A stream cut short ends like a whole one; gzerror tells them apart.
            int code = Z_OK;
            const char* text = gzerror(in, &code);
            if (code != Z_OK) {
                std::fprintf(stderr, "%s\n", text);
                ok = false;
            }
            break;
        }
        // written never exceeds cap, so the subtraction cannot wrap. With cap 20000, a first block
        // of 16384 leaves 3616, and a second block larger than that ends the copy.
        if (static_cast<uint64_t>(got) > cap - written) {
            tooLarge = true;
            ok = false;
            break;
        }
        written += static_cast<uint64_t>(got);
        if (std::fwrite(buffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
            std::fprintf(stderr, "failed fwrite\n");
            ok = false;
            break;
        }
    }
    // fclose flushes the last buffered bytes, so its failure also means an incomplete target.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "failed fclose\n");
        ok = false;
    }
    gzclose(in);
    if (!ok)
        std::remove(target);
    // Passing the cap takes precedence over the general copy failure, so a caller can tell the two
    // apart.
    return ok ? 0 : tooLarge ? kGzipTooLarge : 3;
}

int PluginCompressFile(const char* source, const char* target)
{
    return KLFileCompress(PosixOf(source).c_str(), PosixOf(target).c_str());
}

// The copy works on converted duplicates; target itself is rewritten afterwards, whatever the
// result, so it must be a writable buffer.
int PluginUncompressFile(const char* source, char* target, uint64_t cap)
{
    const int result = KLFileUncompress(PosixOf(source).c_str(), PosixOf(target).c_str(), cap);
    Win2PosixPath(target, false);
    return result;
}
