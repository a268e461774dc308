// Small helpers shared by the studio's files: texts cut to their fields, name comparison, MIDI
// port names, module INI values, paths made from data and the studio's message boxes.
#pragma once

#include <cstddef>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class VTBasics;
class VTDrvList;
struct Synth;

namespace studio {

constexpr const char* kTitle = "Studio";
constexpr const char* kInstrumentSection = "Instrument";
constexpr int kPathLength = 256;

// Copies at most size - 1 characters and terminates; null copies an empty text.
void CopyText(char* out, size_t size, const char* text);
template <size_t N>
void CopyText(char (&out)[N], const char* text)
{
    CopyText(out, N, text);
}

bool SameName(const char* a, const char* b);  // any case
bool SameExact(const char* a, const char* b);

// Writes the text into a part that is present, cut to the part and zero-filled. A shared part
// takes the shared block of the new text (the same bytes), else a block of its own.
void SetPartText(char*& part, DWORD& length, const char* text);
// The name of a MIDI port of the services ("" without services) and how many there are.
CString PortName(VTBasics* services, bool in, int port);
int PortCount(VTBasics* services, bool in);

// A module INI text of at most maxChars characters ("" by default).
CString IniText(const char* file, const char* key, int maxChars = 255,
                const char* section = kInstrumentSection);
int IniInt(const char* file, const char* key, int defaultValue = 0,
           const char* section = kInstrumentSection);

// A path taken from data that may be joined below a folder: not empty, not absolute, and no
// level of it is "..".
bool StaysBelow(const char* relative);
// folder, a slash and name into out (256 bytes); false when it does not fit.
bool JoinPath(char* out, const char* folder, const char* name);
// Whether a program-style path names a file that can be read.
bool FileExists(const char* path);
// The file's bytes, at most limit of them; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<BYTE>* bytes, long limit);

// A message box of the studio: one OK button, titled "Studio".
void StudioBox(const char* text);

// A driver's template Synth; null for an instrument or a driver without one.
const Synth* TemplateSynth(const VTDrvList* node);
// Synth bytes the core's record names after other uses.
inline BYTE SynthByte(const Synth* synth, size_t offset)
{
    return reinterpret_cast<const BYTE*>(synth)[offset];
}
// Set when the format's MIDI channel follows its SysEx channel: one channel serves both.
constexpr size_t kSynthMidiFollowsSysEx = 304;
inline bool MidiFollowsSysEx(const Synth* synth) { return SynthByte(synth, kSynthMidiFollowsSysEx) != 0; }
// Gives the format a SysEx channel; a MIDI channel that follows it takes the same.
void SetSysExChannel(Synth* synth, BYTE channel);
inline BYTE DefaultMidiChannel(const Synth* synth) { return SynthByte(synth, 284); }
inline BYTE DefaultSysExChannel(const Synth* synth) { return SynthByte(synth, 285); }
inline bool IsBankFormat(const Synth* synth) { return SynthByte(synth, 116) != 0; }
inline bool SendsNewFileAtOnce(const Synth* synth) { return SynthByte(synth, 307) != 0; }
inline bool AcceptsL6T(const Synth* synth) { return SynthByte(synth, 351) != 0; }

// The patch numbers of a format: lowest and highest from their low and high bytes.
int LowestPatch(const Synth* synth);
int HighestPatch(const Synth* synth);
// The patch (16 bits) of a Synth and its setting.
int SynthPatch(const Synth* synth);
void SetSynthPatch(Synth* synth, int patch);
// A SysEx channel held within the format's lowest and highest (signed bytes).
BYTE HoldChannel(const Synth* synth, BYTE channel);

}  // namespace studio
