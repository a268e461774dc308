// The tone-adjust catalogue of every engine kind with parameter numbers and values from patch
// bytes: each record of the input asks one kind for one number, its name, control, values and
// sample range, with a host whose patch bytes and control values come from the input too, then
// cuts a sample list of the input's length by Min # and Max # values of the input.
// A record is 12 bytes: the kind (0 to 9, 9 the HD-1), the data generation, the number (16 bits,
// signed), the values the host answers for patch bytes and controls (16 bits each), the list's
// length, Min #, Max # (16 bits each, signed) and the list's role.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "controls/VTCustomInterface.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "panels/hub/ToneAdjust/ToneAdjustValues.h"

namespace {

struct FuzzAccess : VTAccess {
    FuzzAccess() : VTAccess(nullptr) {}
    int GetVal(int) override { return byte; }
    int GetControlVal(int) override { return control; }
    int GetBankValEx(int, int, int) override { return byte; }
    int ExecuteFn(int, int, int, int, int, int, bool* found) override
    {
        if (found)
            *found = true;
        return control;
    }
    int byte = 0;
    int control = 0;
};

int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzAccess host;
    for (size_t at = 0; at + 12 <= size; at += 12) {
        const uint8_t* r = data + at;
        const int kind = r[0] % 10;
        const int generation = r[1] % 4;
        std::unique_ptr<Nautilus::ToneAdjust> catalogue(
            kind == 9 ? new Nautilus::HD1_ToneAdjust(generation) : Nautilus::MakeEXiToneAdjust(kind, generation));
        const int n = Word(r + 2);
        host.byte = Word(r + 4);
        host.control = Word(r + 6);
        catalogue->m_pAccess = r[1] & 4 ? nullptr : &host;
        catalogue->isValidElement(n);
        char name[Nautilus::kToneAdjustNameSize];
        catalogue->GetParameterListString(n, name, sizeof name);
        int control = 0;
        catalogue->GetParameterControl(n, control, &host, generation);
        CStringArray texts;
        CDWordArray map;
        int min = 0, max = 0;
        catalogue->GetStringsAndMinMax(texts, min, max, n, map, nullptr);
        if (!map.IsEmpty() && map.GetSize() != texts.GetSize())
            __builtin_trap();
        int bank = 0, first = 0, last = 0;
        catalogue->GetSampleRange(n, bank, first, last);

        CStringArray list;
        CDWordArray numbers;
        const int length = r[8] % 64;
        for (int i = 0; i < length; ++i) {
            list.Add("sample");
            if (r[1] & 8)
                numbers.Add(static_cast<DWORD>(i * 3 + (r[9] & 7)));
        }
        int low = 0, high = length - 1;
        Nautilus::values::Values v{list, low, high, numbers};
        const int lo = static_cast<int8_t>(r[9]), hi = static_cast<int8_t>(r[10]);
        const auto role = static_cast<Nautilus::values::SampleRole>(r[11] % 3);
        Nautilus::values::CutSampleList(v, role, r[11] & 4 ? &lo : nullptr, r[11] & 8 ? &hi : nullptr);
        // Every value of the map has its text.
        if (numbers.GetSize() > list.GetSize() || (length > 0 && list.IsEmpty()) ||
            (numbers.IsEmpty() && high >= low && high - low + 1 > list.GetSize() + 1))
            __builtin_trap();
    }
    return 0;
}
