// The velocity zones of the HD-1 program editor's two oscillators: each zone's row of controls
// (sample mode 0 off, 1 multisample, 2 wave sequence; its multisample bank, sample, start control
// and two further controls) and its not-loaded indicator.
#pragma once

namespace nautilus::hd1 {

constexpr int kZoneCount = 8;

struct ZoneRow {
    int mode, bank, sample, start, row4, row5;
    int unloaded;
};

inline constexpr ZoneRow kZones[2][kZoneCount] = {
    {{322, 324, 326, 330, 332, 328, 917},
     {334, 336, 338, 342, 344, 340, 919},
     {346, 348, 350, 354, 356, 352, 921},
     {358, 360, 362, 366, 368, 364, 923},
     {3391, 3383, 3375, 3367, 3359, 3351, 925},
     {3393, 3385, 3377, 3369, 3361, 3353, 927},
     {3395, 3387, 3379, 3371, 3363, 3355, 929},
     {3397, 3389, 3381, 3373, 3365, 3357, 931}},
    {{910, 912, 914, 918, 920, 916, 933},
     {922, 924, 926, 930, 932, 928, 935},
     {934, 936, 938, 942, 944, 940, 937},
     {946, 948, 950, 954, 956, 952, 939},
     {3399, 3407, 3415, 3423, 3378, 3394, 941},
     {3401, 3409, 3417, 3366, 3382, 3398, 943},
     {3403, 3411, 3419, 3370, 3386, 3402, 945},
     {3405, 3413, 3421, 3374, 3390, 3406, 947}},
};

}  // namespace nautilus::hd1
