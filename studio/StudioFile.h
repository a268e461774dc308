// The studio file ".KL9" as bytes: the node records of the instruments and their drivers, then
// the extras block of every instrument with its port names. Little-endian throughout.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class VTDrvList;

namespace studiofile {

constexpr size_t kRecordSize = 740;
constexpr DWORD kTag = 0x44525639;       // "9VRD"
constexpr DWORD kOldTagBase = 0x44525635;  // old driver lists: this plus 0, 1, 23 or 25
constexpr DWORD kExtrasTag = 0x31505845;   // "EXP1"
constexpr DWORD kExtrasBlockTag = 0x44505845;  // "EXPD"
// The largest extras block: its name, instance and three port names with their lengths.
constexpr size_t kExtrasBufferSize = 1024;

using Record = std::array<BYTE, kRecordSize>;

// One node as its record; instrument records say whether the node has drivers.
Record EncodeRecord(const VTDrvList& node);
// Every saved field of the record into the node (texts cut to their fields). Links, template,
// current data and the INI-name side effects are left to the caller.
void DecodeRecord(const Record& record, VTDrvList& node);
// Offset 4 of the record: not 0 starts a new instrument.
bool StartsInstrument(const Record& record);

// The extras of one instrument.
struct Extras {
    CString name;
    BYTE instance = 0;
    CString inPort;
    CString outPort;
    CString patchBayPort;
};
// One "EXPD" block: tag, length and contents. A text's length byte is the low 8 bits of its
// length, and that many bytes follow.
std::vector<BYTE> EncodeExtras(const VTDrvList& instrument);

// The whole file for a studio: instruments without drivers have no node records but have
// their extras.
std::vector<BYTE> EncodeStudio(const VTDrvList* instruments);

enum class Verdict { Studio, ReadError, OldDriverList, NotStudio };

// What a file holds, read without trusting any of it.
struct Image {
    Verdict verdict = Verdict::ReadError;
    std::vector<Record> records;
    // 2 when the records ended early (a record cut short); 0 otherwise.
    int error = 0;
    // Read only when the records were complete; a damaged block ends the list.
    std::vector<Extras> extras;
};
Image Decode(const BYTE* bytes, size_t length);

}  // namespace studiofile
