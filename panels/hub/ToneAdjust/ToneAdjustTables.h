// The catalogue's data tables (ToneAdjustNames.cpp, ToneAdjustValues.cpp).
#pragma once

#include <cstdint>

namespace Nautilus::tables {

// Each count is the declared bound of the arrays that use it, so a count and its table must change
// together. 37 matches values::Common, which accepts the numbers 0 to 36.
constexpr int kCommonCount = 37;
constexpr int kAL1Count = 62;
constexpr int kCX3Count = 52;
constexpr int kSTR1Count = 80;
constexpr int kMS20Count = 77;
constexpr int kPolysixCount = 73;
constexpr int kMOD7Count = 76;
constexpr int kSGX1Count = 18;
constexpr int kEP1Count = 20;
constexpr int kHD1Count = 200;

extern const char* const kCommonNames[kCommonCount];
extern const char* const kAL1Names[kAL1Count];
// A controls table shares its bound with the names table of the same engine, so an entry added to
// one needs its partner at the same index in the other.
extern const int32_t kAL1Controls[kAL1Count];
extern const char* const kCX3Names[kCX3Count];
extern const int32_t kCX3Controls[kCX3Count];
extern const char* const kSTR1Names[kSTR1Count];
extern const int32_t kSTR1Controls[kSTR1Count];
extern const char* const kMS20Names[kMS20Count];
extern const int32_t kMS20Controls[kMS20Count];
extern const char* const kPolysixNames[kPolysixCount];
extern const int32_t kPolysixControls[kPolysixCount];
extern const char* const kMOD7Names[kMOD7Count];
extern const int32_t kMOD7Controls[kMOD7Count];
extern const char* const kSGX1Names[kSGX1Count];
extern const int32_t kSGX1Controls[kSGX1Count];
extern const char* const kEP1Names[kEP1Count];
extern const char* const kHD1Names[kHD1Count];

// Value texts shared by several engines.
constexpr int kLfoWaveCount = 18;
extern const char* const kLfoWaves[kLfoWaveCount];
// Has the same bound as kLfoWaves, so either table fills the values 0 to 17.
extern const char* const kHD1LfoWaves[kLfoWaveCount];
constexpr int kWaveshapeCount = 101;
extern const char* const kWaveshapes[kWaveshapeCount];

}  // namespace Nautilus::tables
