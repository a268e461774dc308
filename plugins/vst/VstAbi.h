// The binary interface between a VST 2.4 host and an instrument, as far as this plug-in and the
// test host use it: the effect record the plug-in hands out, the records passed through its
// dispatcher and the host's callback, and the operation numbers of both. Written here from the
// layout hosts expect; every offset is pinned below. 64-bit only.
#pragma once

#include <cstddef>
#include <cstdint>

struct AEffect;

namespace vst {

// The host's callback and the effect's entry functions.
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                  void* ptr, float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

// "VstP", the first four bytes of every effect record.
constexpr int32_t kEffectMagic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';
// What the effect answers for the interface version it speaks.
constexpr intptr_t kInterfaceVersion = 2400;

// Effect flags.
constexpr int32_t kHasEditor = 1;
constexpr int32_t kCanReplacing = 16;
constexpr int32_t kProgramChunks = 32;
constexpr int32_t kIsSynth = 256;

// The dispatcher's operations.
enum EffectOp : int32_t {
    kOpen = 0,
    kClose = 1,
    kSetProgram = 2,
    kGetProgram = 3,
    kSetProgramName = 4,
    kGetProgramName = 5,
    kGetParameterLabel = 6,
    kGetParameterDisplay = 7,
    kGetParameterName = 8,
    kSetSampleRate = 10,
    kSetBlockSize = 11,
    kMainsChanged = 12,  // value 1 resume, 0 suspend
    kEditGetRect = 13,   // ptr: ERect** filled with the editor's rectangle
    kEditOpen = 14,      // ptr: the host's window (an X11 window id on Linux)
    kEditClose = 15,
    kEditIdle = 19,
    kGetChunk = 23,      // ptr: void** filled with the chunk; index 1 preset; answers its size
    kSetChunk = 24,      // ptr: the chunk, value its size; index 1 preset
    kProcessEvents = 25, // ptr: VstEvents*
    kGetProgramNameIndexed = 29,  // index the program, value the category, ptr the text
    kGetOutputProperties = 34,    // index the output, ptr VstPinProperties*
    kGetPlugCategory = 35,
    kSetBypass = 44,              // value 1 on
    kGetEffectName = 45,
    kGetVendorString = 47,
    kGetProductString = 48,
    kGetVendorVersion = 49,
    kCanDo = 51,                  // ptr: the text asked about
    kGetParameterProperties = 56, // index the parameter, ptr VstParameterProperties*
    kGetVstVersion = 58,
};

// The host's operations the plug-in asks for.
enum HostOp : int32_t {
    kAutomate = 0,     // index the parameter, opt its new value
    kHostVersion = 1,
    kGetTime = 7,      // value the request mask; answers a VstTimeInfo* or 0
    kBeginEdit = 43,   // index the parameter
    kEndEdit = 44,
};

// Text fields, terminator included.
constexpr size_t kProgramNameSize = 24;
constexpr size_t kEffectNameSize = 32;
constexpr size_t kParameterTextSize = 32;
constexpr size_t kVendorTextSize = 64;

// VstTimeInfo flags; the request mask of kGetTime uses the same bits.
constexpr int32_t kTransportChanged = 1;
constexpr int32_t kTransportPlaying = 2;
constexpr int32_t kTransportCycleActive = 4;
constexpr int32_t kPpqPosValid = 512;
constexpr int32_t kTempoValid = 1024;
constexpr int32_t kCyclePosValid = 4096;

// VstEvent types.
constexpr int32_t kMidiEventType = 1;

// Pin and parameter property flags.
constexpr int32_t kPinIsActive = 1;
constexpr int32_t kPinIsStereo = 2;
constexpr int32_t kParameterUsesIntegerMinMax = 2;
constexpr int32_t kParameterUsesIntStep = 8;
constexpr int32_t kParameterSupportsDisplayIndex = 16;
constexpr int32_t kParameterSupportsDisplayCategory = 32;

// Plug-in categories.
constexpr int32_t kCategorySynth = 2;

}  // namespace vst

// The record a host holds for each effect.
struct AEffect {
    int32_t magic;
    vst::DispatcherProc dispatcher;
    vst::ProcessProc process;  // the accumulating form, which hosts no longer call
    vst::SetParameterProc setParameter;
    vst::GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;
    int32_t reserved3;
    int32_t reserved4;
    float ioRatio;
    void* object;  // the effect object behind the record
    void* user;    // the host's own
    int32_t uniqueID;
    int32_t version;
    vst::ProcessProc processReplacing;
    void* processDoubleReplacing;  // not offered
    char future[56];
};

// The host's transport as kGetTime answers it.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;  // quarter notes
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent {
    int32_t type;  // kMidiEventType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A list of events: numEvents pointers from events[0] on (the record is allocated larger).
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};

struct VstPinProperties {
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// The editor's rectangle.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

static_assert(sizeof(void*) == 8, "the layouts below are those of 64-bit hosts");
static_assert(offsetof(AEffect, dispatcher) == 8 && offsetof(AEffect, process) == 16 &&
              offsetof(AEffect, setParameter) == 24 && offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40 && offsetof(AEffect, numParams) == 44 &&
              offsetof(AEffect, numInputs) == 48 && offsetof(AEffect, numOutputs) == 52 &&
              offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80 && offsetof(AEffect, ioRatio) == 92 &&
              offsetof(AEffect, object) == 96 && offsetof(AEffect, user) == 104 &&
              offsetof(AEffect, uniqueID) == 112 && offsetof(AEffect, version) == 116 &&
              offsetof(AEffect, processReplacing) == 120 && offsetof(AEffect, future) == 136 &&
              sizeof(AEffect) == 192);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24 && offsetof(VstTimeInfo, cycleStartPos) == 48 &&
              offsetof(VstTimeInfo, timeSigNumerator) == 64 && offsetof(VstTimeInfo, flags) == 84 &&
              sizeof(VstTimeInfo) == 88);
static_assert(sizeof(VstEvent) == 32 && offsetof(VstMidiEvent, midiData) == 24 &&
              sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstEvents, reserved) == 8 && offsetof(VstEvents, events) == 16);
static_assert(offsetof(VstParameterProperties, label) == 12 &&
              offsetof(VstParameterProperties, flags) == 76 &&
              offsetof(VstParameterProperties, minInteger) == 80 &&
              offsetof(VstParameterProperties, stepInteger) == 88 &&
              offsetof(VstParameterProperties, shortLabel) == 96 &&
              offsetof(VstParameterProperties, displayIndex) == 104 &&
              offsetof(VstParameterProperties, category) == 106 &&
              offsetof(VstParameterProperties, numParametersInCategory) == 108 &&
              offsetof(VstParameterProperties, categoryLabel) == 112 &&
              sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstPinProperties, flags) == 64 && offsetof(VstPinProperties, shortLabel) == 72 &&
              sizeof(VstPinProperties) == 128);
static_assert(sizeof(ERect) == 8);
