// SysEx descriptors: how to recognise one short SysEx message of an instrument and where its
// bytes go in the data file; a driver's buffer map lists them, read from INI or a binary map.
#pragma once

#include <cstdint>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class VTBasics;
class VTDrvList;
struct DataFile;

// The virtual operations keep this order.
class SysXDescriptor {
public:
    virtual ~SysXDescriptor();  // 000 complete, 001 deleting
    virtual bool Validate(DataFile* file, const unsigned char* message, int length) = 0;  // 002
    // Stores a validated message in the file's BODY; false when nothing was copied.
    virtual bool Copy(DataFile* file, const unsigned char* message, unsigned length) = 0;  // 003
    // Reads message `message` of id `id` from the INI file; false when its counts exceed what
    // the file holds.
    virtual bool LoadIni(int message, int id, const char* iniPath) = 0;  // 004
    // Reads the binary record of `length` bytes; false when it is cut short or damaged.
    virtual bool ReadBin(const unsigned char* record, int length) = 0;  // 005
    // Writes GetSize() bytes, big-endian, into a zero-filled record.
    virtual void WriteBin(unsigned char* record) = 0;  // 006
    virtual int GetSize() = 0;                          // 007
};

// A message recognised by byte pattern.
class StdSysXDescriptor : public SysXDescriptor {
public:
    bool Validate(DataFile* file, const unsigned char* message, int length) override;
    bool Copy(DataFile* file, const unsigned char* message, unsigned length) override;
    bool LoadIni(int message, int id, const char* iniPath) override;
    bool ReadBin(const unsigned char* record, int length) override;
    void WriteBin(unsigned char* record) override;
    int GetSize() override;

    DWORD m_size = 0;             // "Size": the message length unless variable
    int32_t m_copyBytes = 0;      // "CopyBytes": 0 all; negative: the length plus this
    DWORD m_srcOffset = 0;        // "SrcOffset"
    DWORD m_dstOffset = 0;        // "DstOffset"
    // "Ofs%d" (negative counts back from the end) and "Val%d" (255 matches any byte).
    std::vector<int32_t> m_patternOffsets;
    std::vector<BYTE> m_patternValues;
    bool m_isVariable = false;    // "isVariable"
    bool m_useBase = false;       // "UseBase": the destination is relative to the base value
    bool m_setBase = false;       // "SetBase": a match makes m_newBaseVal the base value
    DWORD m_newBaseVal = 0;       // "NewBaseVal"
};

// A Roland data set (F0 41 device model 12, address, data, checksum, F7) by its address.
class RolandSysXDescriptor : public SysXDescriptor {
public:
    bool Validate(DataFile* file, const unsigned char* message, int length) override;
    bool Copy(DataFile* file, const unsigned char* message, unsigned length) override;
    bool LoadIni(int message, int id, const char* iniPath) override;
    bool ReadBin(const unsigned char* record, int length) override;
    void WriteBin(unsigned char* record) override;
    int GetSize() override;

    DWORD m_rolandBaseAddress = 0;   // first address accepted, 7-bit digits combined
    DWORD m_rolandOffset = 0;        // BODY position of the base address
    DWORD m_rolandSize = 0;          // number of addresses accepted
    DWORD m_rolandAddressBytes = 0;  // address bytes in the message
    BYTE m_rolandInstrumentID = 0;   // the model byte, message byte 3
};

// The buffer map of one studio driver. Its operations keep this order; its destructor is not
// virtual.
class BufferDescriptor final {
public:
    BufferDescriptor() = default;
    ~BufferDescriptor();
    BufferDescriptor(const BufferDescriptor&) = delete;
    BufferDescriptor& operator=(const BufferDescriptor&) = delete;

    // Reads "SysXMap.ID%d.bin" of the driver's module folder; false when it is missing, cut short
    // or damaged (descriptors read before stay, the map stays not loaded).
    virtual bool LoadBin(VTBasics* basics, VTDrvList* driver);  // 000
    // Writes the map; false, and nothing written, unless it is loaded.
    virtual bool SaveBin(VTBasics* basics, VTDrvList* driver);  // 001
    // Replaces the descriptors by those of "SysX Descriptors\ID<id>.ini" of the instrument
    // folder; false, keeping the old ones, when it has no messages or more than it can hold.
    virtual bool LoadIni(VTBasics* basics, const char* name, int id);  // 002

    // Reads a binary map held in memory, as LoadBin does its file.
    bool ReadMap(const BYTE* bytes, size_t length);
    // The binary map of the descriptors.
    std::vector<BYTE> WriteMap();
    void DeleteDescriptors();
    int GetCount() const { return m_descriptors.GetSize(); }
    SysXDescriptor* GetAt(int i) const { return static_cast<SysXDescriptor*>(m_descriptors[i]); }

    // A map of one Roland descriptor from the file's Synth record, saved at once: 0, or 2 when
    // the record does not ask for replies of a fixed size.
    int CreateRolandAddressBinDescriptor(VTBasics* basics, VTDrvList* driver, DataFile* file,
                                         char* name);
    // These do nothing and return 0.
    int CreateIniDescriptor(VTBasics* basics, VTDrvList* driver, DataFile* file, char* name);
    int CreateRolandAddressIniDescriptor(VTBasics* basics, VTDrvList* driver, DataFile* file,
                                         char* name);
    int CreateBinDescriptor(VTBasics* basics, VTDrvList* driver, DataFile* file, char* name);

    CPtrArray m_descriptors;  // owned SysXDescriptor objects, in order
    bool m_loaded = false;
};

const char* GetSysXDescriptorStr();
