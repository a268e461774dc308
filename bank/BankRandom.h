// The randomiser's blocks and options, and the generator's patch making: the logic behind the
// randomiser and generator dialogs, apart from the dialogs.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Types.h"

class VTBasics;
struct DataFile;
struct Synth;

namespace bankrandom {

// Check boxes the randomiser shows at most.
constexpr int kMaxBlocks = 10;

// The block names of the module INI's "Random" section ("NumBlocks", "Block%dName"); at most
// kMaxBlocks are shown, but NumBlocks is returned whole through count when given.
std::vector<std::string> ReadBlockNames(const char* moduleIni, int* count = nullptr);
// Sets mask[j] = 1 for every byte of the ranges of the checked blocks ("Block%dOfs%d",
// "Block%dSize%d" until an offset of -1); bytes past the mask's end are not marked.
void MarkBlocks(std::vector<BYTE>& mask, const char* moduleIni, const BYTE* checks, int blocks);
// The options INI: the data folder, the Synth folder name, the model name with ".ini". Empty
// when the folder or the model is not a plain name.
std::string OptionsIni(VTBasics* basics, const Synth* synth);

// The generator's four corners and where the new patch goes.
struct Gen4Job {
    DataFile* source = nullptr;
    DataFile* made = nullptr;
    int corners[4] = {};
    const std::vector<BYTE>* mask = nullptr;  // bytes whose mask is non-zero are not made
};
// Makes patch k of job.made from point (x, y) in percent: method 0 takes each byte from one
// corner at random, method 1 averages them. rnd stands for rand().
void Gen4MakePatch(const Gen4Job& job, unsigned k, int x, int y, int method, int (*rnd)() = nullptr);

}  // namespace bankrandom
