// Writing ".klt" template files: the global record with its checksum, control versions,
// bitmap names, macros, free text and the control records, from controls in memory or from a
// text source read through the INI engine. The slots whose key the global record sets (bytes
// 128 to 130: TEXT, MACR, CTLS bodies) are scrambled for the loader's descrambler.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "templates/VTWndo.h"

constexpr unsigned kGlobalRecordSize = kWndoSize;

class VTCallback;
class VTControl;
struct WJTableSet;


struct KltSource {
    unsigned char global[kGlobalRecordSize];  // as stored: big-endian
    std::vector<std::string> bitmaps;
    std::map<int, std::vector<unsigned char>> macros;  // by number, 0..255
    std::string text;
    std::vector<VTControl*> controls;  // drawing order, not owned

    KltSource();
};

// The values of a new global record, as stored.
void KltDefaultGlobal(unsigned char* record);
// The checksum byte (offset 155) of a stored global record.
unsigned char KltGlobalChecksum(const unsigned char* record);
// The whole file; the checksum is set on its copy of the global record. tables: the
// descrambler's (the program's own when null); the file is scrambled with their inverses.
std::vector<unsigned char> BuildKlt(const KltSource& source, const WJTableSet* tables = nullptr);
// Written to a temporary name and renamed over path; false when that failed.
bool WriteKlt(const char* path, const KltSource& source);

// Reads a text source: section "Global" (Width, Height, Skin Style, No Scroll, Init Macro),
// "Bitmaps" (Count, then 0, 1, ...), "Text" (Text), "Macro <n>" (Source) and "Control <n>"
// from 1 up (Type, the control type's name, then one key per property row label; a label's
// later rows, and a row labelled "Type", are keyed "<section header>:<label>"; a String List's entries are "Strings",
// separated by "|"). Controls made are
// appended to owned. Returns false with a message in error.
bool ReadKltSource(const char* iniPath, VTCallback& callback, KltSource& source,
                   std::vector<std::unique_ptr<VTControl>>& owned, std::string& error);
