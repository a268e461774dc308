// The tone-adjust catalogue of the device's synthesis engines and the set-up of the tone-adjust
// pop-ups: which engine parameters a tone-adjust slot may be assigned, their names, the editor
// control that shows each, their ranges and value texts, and the value access by slot. One source,
// compiled into each program-editor library.
//
// Parameter numbers of the EXi catalogues: 0 to 36 are the common parameters, 48 and up the
// engine's own of EXi1, the same of EXi2 128 higher. The HD-1 catalogue numbers its own 0 to 199.
// Numbers come from patch bytes: every table is indexed only after the number was checked.
#pragma once

#include <cstdint>

#include "hostshim/Arrays.h"

class VTAccess;
class VTControl;
class VTCustomInterface;

namespace Nautilus {

// Names are copied into buffers of at least this size.
constexpr int kToneAdjustNameSize = 256;
constexpr int kToneAdjustSlots = 33;
// The device's program banks by number, and the editors that show combination timbres.
constexpr int kCombiEditor = 9887;
constexpr int kSongEditor = 9934;
constexpr int kProgramEditorType = 9902;

class ToneAdjust {
public:
    explicit ToneAdjust(int generation = 3) : m_generation(generation) {}
    virtual ~ToneAdjust() = default;
    ToneAdjust(const ToneAdjust&) = delete;
    ToneAdjust& operator=(const ToneAdjust&) = delete;

    virtual bool isValidElement(int n) = 0;
    // The value texts, range and value map of parameter n; `control` is the slot's value
    // control (may be null). An empty map means the values are the range itself.
    virtual void GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                                     VTControl* control) = 0;
    // The pop-up name of parameter n, empty for a number without one.
    virtual void GetParameterListString(int n, char* buffer, int size) = 0;
    // The editor control that shows parameter n, 0 for none; `control` gets the same.
    virtual int GetParameterControl(int n, int& control, VTAccess* access, int generation) = 0;
    // The sample bank and the first and last sample of a sample-list parameter; all 0 here.
    virtual void GetSampleRange(int n, int& bank, int& first, int& last);

    // ---- value access by slot ----
    static int GetEXiToneAdjAssignIDs(VTAccess* access, int i);
    static int GetEXiToneAdjValueIDs(VTAccess* access, int i);
    static int GetHD1ToneAdjAssignIDs(VTAccess* access, int i);
    static int GetHD1ToneAdjValueIDs(VTAccess* access, int i);
    // The raw value of the first slot assigned `parameter`; false when no slot with a value
    // control holds it. The HD-1 form gives -1 for a raw 0xFFFF.
    static bool GetEXiToneAdjParamValue(VTAccess* access, int parameter, int& value);
    static bool GetHD1ToneAdjParamValue(VTAccess* access, int parameter, int& value);
    // Sets that slot's value control to its maximum (flag non-zero) or minimum, transmitted.
    static void SetEXiToneAdjParamValue(VTAccess* access, int parameter, int flag);
    static void SetHD1ToneAdjParamValue(VTAccess* access, int parameter, int flag);
    // The value of `parameter` in the tone-adjust slots of a combination timbre: the timbre in
    // bits 8 to 11 of the control's Default Y, or the one control 3968 selects.
    static bool GetCombiToneAdjParamValue(VTAccess* access, VTControl* control, int parameter, int& value);
    static bool GetCombiToneAdjParamValue(VTAccess* access, int parameter, int& value);
    static int ProgramBankToBankID(int n);
    // The bank and program a timbre's control plays (in a set only; otherwise nothing written).
    static void GetProgramBankAndPatch(VTAccess* access, VTControl* control, int& bank, int& patch);
    static bool isCombiSeq(VTAccess* access);

    // The slot tables: 33 control numbers each, the rest 0.
    static const int EXiToneAdjAssignIDs[40];
    static const int EXiToneAdjValueIDs[40];
    static const int HD1ToneAdjAssignIDs[40];
    static const int HD1ToneAdjValueIDs[40];
    static const int CombiToneAdjAssignIDs[16][40];
    static const int CombiToneAdjValueIDs[16][40];

    int32_t m_generation;
    VTAccess* m_pAccess = nullptr;
    // Set by a sample list: the value control's value is brought within the list once the
    // control has taken it (ToneAdjustSetup::ConfigureControls).
    bool m_limitValue = false;
};

// No engine: the common parameters alone.
class Null_ToneAdjust : public ToneAdjust {
public:
    using ToneAdjust::ToneAdjust;
    bool isValidElement(int n) override;
    void GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                             VTControl* control) override;
    void GetParameterListString(int n, char* buffer, int size) override;
    int GetParameterControl(int n, int& control, VTAccess* access, int generation) override;
};

// The engines' catalogues share the common parameters, the names and the control tables; each
// answers its own values.
class EngineToneAdjust : public Null_ToneAdjust {
public:
    using Null_ToneAdjust::Null_ToneAdjust;
    bool isValidElement(int n) override;
    void GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                             VTControl* control) override;
    void GetParameterListString(int n, char* buffer, int size) override;
    int GetParameterControl(int n, int& control, VTAccess* access, int generation) override;

protected:
    // The engine's stored names and control table, parameters 48 up; its last number of EXi1
    // and of EXi2.
    struct Table {
        const char* const* names;
        const int32_t* controls;  // null: every parameter shown by EngineControl
        int count;
        int lastExi1, lastExi2;
        bool newer;  // an engine the first data generation does not know
    };
    virtual Table Names() const = 0;
    // The values of the engine's parameter q (48 to 127), n the whole number.
    virtual void EngineValues(CStringArray& texts, int& min, int& max, int q, int n, CDWordArray& map,
                              VTControl* control) = 0;
    virtual int EngineControl(int q, VTAccess* access);
};

#define TV_TONE_ADJUST_ENGINE(Class, ...)                                                              \
    class Class : public EngineToneAdjust {                                                           \
    public:                                                                                            \
        using EngineToneAdjust::EngineToneAdjust;                                                      \
        __VA_ARGS__                                                                                    \
                                                                                                       \
    protected:                                                                                         \
        Table Names() const override;                                                                  \
        void EngineValues(CStringArray& texts, int& min, int& max, int q, int n, CDWordArray& map,     \
                          VTControl* control) override;                                                \
    };

TV_TONE_ADJUST_ENGINE(AL1_ToneAdjust, )
TV_TONE_ADJUST_ENGINE(CX3_ToneAdjust, )
TV_TONE_ADJUST_ENGINE(STR1_ToneAdjust, void GetSampleRange(int n, int& bank, int& first, int& last) override;)
TV_TONE_ADJUST_ENGINE(MS20_ToneAdjust, )
TV_TONE_ADJUST_ENGINE(Polysix_ToneAdjust, )
TV_TONE_ADJUST_ENGINE(MOD7_ToneAdjust, void GetSampleRange(int n, int& bank, int& first, int& last) override;)
TV_TONE_ADJUST_ENGINE(SGX1_ToneAdjust, )
TV_TONE_ADJUST_ENGINE(EP1_ToneAdjust, int EngineControl(int q, VTAccess* access) override;)

#undef TV_TONE_ADJUST_ENGINE

// The HD-1 program's own numbering: 0 to 34 common, 48 to 71 oscillator 1 and both, 179 to 199
// oscillator 2 (as 51 to 71).
class HD1_ToneAdjust : public ToneAdjust {
public:
    using ToneAdjust::ToneAdjust;
    bool isValidElement(int n) override;
    void GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                             VTControl* control) override;
    void GetParameterListString(int n, char* buffer, int size) override;
    int GetParameterControl(int n, int& control, VTAccess* access, int generation) override;
    void GetSampleRange(int n, int& bank, int& first, int& last) override;

    // The library whose text lists 51 (the EXi programs' names) and 55 (the wave sequences)
    // the zone lists show; the HD-1 editor's own object. Without it those lists are empty.
    VTCustomInterface* m_pTextLists = nullptr;
};

// The EXi catalogue of an engine type (0 none to 8), null for another value.
ToneAdjust* MakeEXiToneAdjust(int engineType, int generation);

// Fills the tone-adjust slots' pop-ups and value controls from the engines' catalogues.
class ToneAdjustSetup {
public:
    ToneAdjustSetup(VTAccess* access, int generation = 3) : m_pAccess(access), m_generation(generation) {}

    // `count` slots: assign controls, each slot's assignment byte at base + offsetList[i], value
    // controls; catalogue2 (may be null) answers for 128 to 255.
    void Execute(const int* assignList, int count, const int* offsetList, int base, const int* valueList,
                 ToneAdjust* catalogue1, ToneAdjust* catalogue2);
    void ConfigureControls(int slot, int parameter, const int* valueList, ToneAdjust* catalogue);

    VTAccess* m_pAccess;
    int32_t m_generation;
};

}  // namespace Nautilus
