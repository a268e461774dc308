// The exports of patches and patch-name lists for other programs, chosen by export type, and
// the services the collection layer installs for the core's export operations.
#pragma once

#include <string>

#include "hostshim/Types.h"

class CWnd;
class VTBasics;
class VTDataList;
struct DataFile;
struct Synth;

// Export types of DiskMidi.
enum ExportType : short {
    kExportMidiFile = 1,
    kExportSysEx = 2,
    kExportBankNames = 3,
    kExportCakewalkIni = 4,
    kExportCakewalkIns = 5,
    kExportAudition = 6,
    kExportHexDump = 7,
    kExportCubase = 8,
    kExportMidnam = 9,
    kExportInstrumentIni = 10,
    kExportReaper = 11,
    kExportLogic = 12,
    kExportAcid = 13,
    kExportJammer = 14,
    kExportCsv = 15,
};

// Puts the collection services in place; the program does so at start-up.
void InstallExchange();

// Writes export type 1-15 (any other type creates nothing): 1 when written, else 0. The
// caller's folder and name are not changed.
int DiskMidi(VTBasics& basics, const char* folder, const char* name, DataFile* file, short type,
             const char* title, VTDataList* list);
// The extension of the type ("" for type 5; null for a type outside 1-15).
const char* ExportExtension(short type);
// Replaces the name's extension in place (name holds 256 bytes).
void AppendExt(char* name, const char* ext);
// A MIDI file (mode 1), a raw SysEx file (mode 0) or the audition of patch n (mode 2 + n), made
// by capturing what sending the data would put on the wire: 1 when written, else 0.
int DiskMidiWriteSMF(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                     int mode, VTDataList* list);
// Refreshes every name-server definition file after a send: 1 when any was updated.
int DiskMidiAuto(VTBasics& basics, DataFile* file, VTDataList* list);

// Text, CSV and INI lists.
int DiskMidiBankNames(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                      const char* title);
int DiskMidiCakewalk(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                     const char* title, VTDataList* list);
int DiskMidiWriteAscii(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                       const char* title, VTDataList* list);
int DiskMidiTonevaultBankNames(VTBasics& basics, const char* folder, const char* name,
                               DataFile* file);
int DiskMidiBankNamesAndProperties(VTBasics& basics, const char* folder, const char* name,
                                   DataFile* file);
// One line of a hex dump (at least 80 bytes): 0 when it holds a byte of F0 or above, else 1.
int AsciiBuildLine(char* line, const BYTE* data, unsigned offset, unsigned length);
// The number text of patch i and one blank.
void DiskMidiBankNums(const Synth* synth, char* text, int i);

// Instrument definitions: a new file, or with nameServer (or a path ending in master.ins) the
// update of an existing one in place.
int DiskMidiCakewalkV3(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                       const char* title, VTDataList* list, bool nameServer);
int DiskMidiCubaseInstrument(VTBasics& basics, const char* folder, const char* name,
                             DataFile* file, VTDataList* list);
int DiskMidiXMLInstrument(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                          VTDataList* list);
int DiskMidiReaperBankNames(VTBasics& basics, const char* folder, const char* name,
                            DataFile* file, VTDataList* list);
int DiskMidiAcidBankNames(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                          VTDataList* list);
int DiskMidiJammerBankNames(VTBasics& basics, const char* folder, const char* name,
                            DataFile* file, VTDataList* list);
int DiskMidiLogicBankNames(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                           VTDataList* list);

// Maker and model of an instrument name by the makers' table.
void GetManufacturerAndModel(const std::string& instrument, std::string& maker,
                             std::string& model);
// Maker and model of a data file's instrument: a name that begins with a maker of the table, or
// with the maker its data gives, is split there; a name that holds no maker is the model whole,
// of the maker the data gives; without one, the name's first word is taken as the maker.
void GetManufacturerAndModel(const DataFile* file, std::string& maker, std::string& model);
int GetNumManufacturers();
