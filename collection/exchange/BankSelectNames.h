// The bank-select name list the instrument-definition exports walk: banks reached by an MSB and
// LSB pair, each with up to 128 numbered and named programs and their key names, filled from
// the instrument module's INI, the bank data files and the lists device libraries supply.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostshim/Types.h"

class CPtrArray;
class VTBasics;
class VTDataList;
struct DataFile;
struct Synth;

// The list a device's custom-interface library fills (through CreateCustomPatchList). Its slot
// order is shared with the separately built libraries: destructor, deleting destructor, Add,
// GetSize, Get.
struct CustomPatchList {
    virtual ~CustomPatchList();
    virtual void Add(int msb, int lsb, int program, const char* name, const char* number);
    virtual int GetSize();
    // Copies the texts into buffers of 256 characters.
    virtual void Get(int i, int& msb, int& lsb, int& program, char* name, char* number);

    // Calls fn(msb, lsb, program, name, number) for each entry in order.
    template <class Fn>
    void ForEach(Fn fn)
    {
        for (size_t i = 0; i < m_msb.size(); ++i)
            fn(m_msb[i], m_lsb[i], m_program[i], m_name[i], m_number[i]);
    }

private:
    std::vector<int> m_msb, m_lsb, m_program;
    std::vector<std::string> m_name, m_number;
};

struct NameBank {
    static constexpr int kPrograms = 128;
    static constexpr size_t kTypeNameLength = 16;

    NameBank();
    // Program p's key names: 128 texts once key names are defined for it.
    std::vector<std::string>& KeyNames(int program);

    std::string name;
    std::array<std::string, kPrograms> names;
    std::array<std::string, kPrograms> numbers;
    std::array<std::vector<std::string>, kPrograms> keyNames;
    int msb = -1;
    int lsb = -1;
    int kind = 255;
    std::string typeName;
    bool rom = false;
    bool inUse = false;
    std::bitset<kPrograms> keyFlags;
    int count = 0;
};

class BankSelectNames {
public:
    static constexpr int kMaxBanks = 256;

    explicit BankSelectNames(VTBasics* basics);

    void AddInstrumentIniBanks(VTDataList* list, DataFile* file);
    void AddDataFile(DataFile* file, int kind);
    void AddDataFileWithCustomBankNames(VTDataList* entry, int kind);
    // The bank's index, or -1 when the list is full or the program lies outside 0-127.
    int AddPatch(const std::string& bankName, int lsb, int msb, int kind, int program,
                 const std::string& number, const std::string& name, int rom,
                 const std::string& type);
    void AddToTypeList(const std::string& type);
    void Sort();
    // The banks of type t (all, or by the modal preference that type's user banks, then its
    // ROM banks) into banks; how many.
    int GetNumberOfBanksOfType(int type, std::vector<NameBank*>& banks);
    int GetSize() const { return int(m_banks.size()); }
    // Each entry by AddDataFileWithCustomBankNames (method 8) or AddDataFile.
    void AddList(const std::vector<VTDataList*>& entries, int kind);
    // Adds one exportable entry by its method.
    void AddEntry(VTDataList* entry, int kind);

    NameBank& Bank(int i) { return *m_banks[size_t(i)]; }
    const std::vector<std::string>& Types() const { return m_types; }
    const std::string& Make() const { return m_make; }
    void SetMake(const std::string& make) { m_make = make; }
    int Method() const { return m_method; }
    void SetMethod(int method) { m_method = method; }
    const std::vector<std::string>& ControllerNames() const { return m_controllers; }
    const std::vector<std::string>& NrpnNames() const { return m_nrpns; }
    bool HasControllers() const { return m_controllers.size() == 128; }
    bool HasNrpns() const { return m_nrpns.size() == 16384; }
    VTBasics* Basics() const { return m_basics; }

private:
    void Refused(const char* what, int program, const std::string& bank);
    bool Matches(int index, int lsb, int msb, const std::string& type) const;


    VTBasics* m_basics;
    std::vector<std::unique_ptr<NameBank>> m_banks;
    std::vector<std::string> m_types;
    std::string m_make;
    int m_method = 0;
    std::vector<std::string> m_controllers;
    std::vector<std::string> m_nrpns;
    // The bank names in lower case, and the bank the last patch went to: a data file's patches
    // come bank by bank.
    std::unordered_set<std::string> m_lowerNames;
    std::unordered_map<std::string, int> m_nextPart;  // the part a name's next bank tries first
    int m_lastBank = -1;
};

// Has the device library behind the entry's bank fill the list (message 33196 to the entry's
// bank document, else its window); false when the entry has neither.
bool FillCustomPatchList(VTDataList* entry, CustomPatchList& list);

// The instrument module INI the bank list of a data file's instrument is read from; empty when
// the names are not plain or no such file is installed.
std::string InstrumentIniFor(VTBasics& basics, const std::string& definition,
                             const std::string& instrument);
