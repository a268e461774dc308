// What the exchange writers share: the text of a data file as the exports show it (instrument,
// type and patch names, numbers), the output that goes to disk in one durable save, and the
// escapes of the XML formats.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "hostshim/Types.h"

class VTBasics;
class VTDataList;
struct DataFile;
struct Synth;

namespace exchange {

// A text field of a fixed width, up to its first zero.
std::string Field(const char* text, size_t width);
template <size_t N>
std::string Field(const char (&text)[N])
{
    return Field(text, N);
}
std::string Trim(const std::string& text);

// Whether the data file holds data (its not-defined flag is clear).
bool IsDefined(const DataFile* file);
// The studio instrument name, else the header's make and model.
std::string InstrumentName(const DataFile* file);
std::string DataTypeName(const Synth* synth);
// The unit type when set, else the data type (GetUnitType).
std::string UnitType(const Synth* synth);
// 1 for the first bank kind, 2 for the second, else 0 (GetBankType).
int GetBankType(const Synth* synth);
// The header's bank-select method 0-8.
int Method(const Synth* synth);
// The patch name of patch i, trailing blanks removed; names kept in the name part are cut to
// nameWidth characters.
std::string PatchName(VTBasics& basics, const DataFile* file, int i, int nameWidth = 32);
// The instrument's own number of patch i (MakeNumberStr).
std::string NumberText(const Synth* synth, int i);
// Patches the data file holds (none without a header).
int PatchCount(const DataFile* file);
// Decodes the header's bank-select codes: -2 the device id (low 7 bits), -3 bits 7-13 of the
// 16-bit device value, -5 (2 x id + 126) without its low bit, 7 bits (when fiveToo); any other
// value as it is.
int DecodeBankByte(const Synth* synth, int code, bool fiveToo);
// The entries of a list, in order, that have a data file.
std::vector<VTDataList*> Entries(VTDataList* list);
// The same, or without a list a lone data file as a list of one, held by single.
std::vector<VTDataList*> EntriesOrFile(VTDataList* list, DataFile* file, VTDataList& single);
bool FileExists(const std::string& path);
// The whole file into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// XMLReplaceInvalidChars: a byte that is not printable ASCII becomes a blank, a reserved
// character the reference "&#x0hh;".
void XMLReplaceInvalidChars(std::string& text);
bool IsXmlReserved(char c);

// A file's whole content built in memory and saved in one durable step: a failed save leaves
// the old file as it was.
class ExportOutput {
public:
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Put(const std::string& text) { m_text += text; }
    void Put(const void* data, size_t length)
    {
        m_text.append(static_cast<const char*>(data), length);
    }
    std::string& Text() { return m_text; }
    // Saves to the POSIX path; false when it could not be saved.
    bool Save(const std::string& path) const;

private:
    std::string m_text;
};

// folder + "/" + name as a POSIX path.
std::string ExportPath(const char* folder, const char* name);
// The box of a file that could not be written ("Error opening text file!"); answers 0.
int OpenFailed(const char* message = "Error opening text file!");

// The maker that signs the exported files.
constexpr const char* kCompanyName = "Orvane";

}  // namespace exchange
