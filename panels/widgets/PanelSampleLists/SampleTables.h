// The device's built-in sample lists: the factory ROM's multisamples and drum samples and the
// three factory EXs libraries, with each sample's highest start offset. Every accessor bounds
// its index, since sample numbers come from patch bytes: a name outside its table is
// "[Name Not Available]", an offset 0. The ROM accessors are SampleInfo's (SampleInfo.h).
#pragma once

namespace Nautilus {

extern const char* const kNameNotAvailable;  // "[Name Not Available]"

// The EXs libraries by bank value (4 and 5 EXs 1 mono and stereo, 6 and 7 EXs 2, 8 and 9 EXs 3).
int GetNautilusSampleCount(int type);  // 1 for a bank value without a table
// An empty text for a bank value without a table.
const char* GetNautilusSampleName(int type, int index);
int GetNautilusSampleStartOffset(int type, int index);
// EXs 1's drum samples: bank value 4 mono, 5 stereo.
int GetNautilusDrumSampleCount(int type);  // 1 for another bank value
const char* GetNautilusDrumSampleName(int type, int index);  // "no samples" for another
int GetNautilusDrumSampleStartOffset(int type, int index);

}  // namespace Nautilus
