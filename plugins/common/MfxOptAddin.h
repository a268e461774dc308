// The plug-in state as a byte stream: a 44-byte header ("KLZD", its length 36, version 2.0 and
// two 16-byte port identifiers), "MFX " with the settings length (the send object's stream
// form holds no bytes), "DATA" with the length and bytes of the gzip-compressed set file.
#pragma once

#include <cstdint>

class DBaseMFX;
class TonevaultPluginHostAddin;
class VTBasics;
class VTDataList;

// A byte stream of the host: Read and Write are its fourth and fifth operations, each negative
// on failure, with the bytes moved in *done.
class IStream {
public:
    virtual long QueryInterface(const void* id, void** object) = 0;                        // 0
    virtual unsigned long AddRef() = 0;                                                      // 1
    virtual unsigned long Release() = 0;                                                     // 2
    virtual long Read(void* buffer, unsigned long count, unsigned long* done) = 0;           // 3
    virtual long Write(const void* buffer, unsigned long count, unsigned long* done) = 0;    // 4

protected:
    ~IStream() = default;
};

// The stream form's results.
constexpr int32_t kStreamOk = 0;
constexpr int32_t kStreamFailed = static_cast<int32_t>(0x80000008u);
constexpr int32_t kStreamWriteFailed = -1;

class MFXOPTAddin {
public:
    // Reads the state into the add-in: kStreamOk, or kStreamFailed (told) with nothing changed.
    int32_t VTLoad(VTBasics* basics, IStream* stream, TonevaultPluginHostAddin& addin, DBaseMFX& send);
    // Writes the list's state: kStreamOk, kStreamWriteFailed, or kStreamFailed when the set
    // could not be packed.
    int32_t VTSave(VTBasics* basics, IStream* stream, VTDataList* list, signed char unused, DBaseMFX& send);
    // The most the stream form of the list takes: settings length + packed set + 60.
    uint32_t GetPluginMaxSize(VTBasics* basics, VTDataList* list, DBaseMFX& send);
    // Reverses the four bytes of a value.
    static void FlipLong(unsigned int& value);

    int32_t ILoad(VTBasics* basics, IStream* stream, TonevaultPluginHostAddin& addin, DBaseMFX& send);
    // With sizeOnly, the packed set's size (or kStreamFailed) and nothing written.
    int32_t ISave(VTBasics* basics, IStream* stream, VTDataList* list, DBaseMFX& send, bool sizeOnly);
};
