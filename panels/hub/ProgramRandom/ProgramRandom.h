// The bank window's generators done by the program editors' libraries: mix, blend, mix all,
// generation from four sources and morph, parameter by parameter along each engine's layers.
// Each named class does its whole run in its constructor, on the bank window's generation
// thread; it only reads the sources and writes the working patch and the new bank. Compiled into
// each program-editor library.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class VTAccess;
class VTCallback;
class VTControl;
class VTDoc;
class VTEditDoc;
struct DataFile;

namespace nautilus {

// The generator kinds the bank window asks for.
enum RandomKind { kRandomMix = 0, kRandomMixAll = 1, kRandomBlend = 2, kRandomGen4 = 3, kRandomMorph = 4 };

// Control numbers never changed, each list ended by 0.
extern const uint16_t Layer4Exclude[];
extern const uint16_t Layer20Exclude[];
extern const uint16_t Layer82Exclude[];
const uint16_t* GetNautilusLayer89RHSExclude();
const uint16_t* GetNautilusLayer89LHSExclude();

// Whether a data file's format header names the engine.
bool DataFileEngineIs(const DataFile* file, const char* engine);

// The common frame and the two engines' layer plans.
class ProgramRandom {
public:
    ProgramRandom(const ProgramRandom&) = delete;
    ProgramRandom& operator=(const ProgramRandom&) = delete;

    int32_t result = 0;  // 0 done, 1 failed

    // The caption and text of a refusal, empty when none.
    std::string refusalCaption;
    std::string refusalText;

protected:
    ProgramRandom(VTAccess* access, uintptr_t job, RandomKind kind, bool exi);
    ~ProgramRandom() = default;
    // The whole run; a refusal's box is posted to the main thread.
    void Run();

    void MixLayer(int layer, const uint16_t* exclude);
    void MorphLayer(int layer, const uint16_t* exclude);
    void MixParam(VTControl* control);
    void MorphParam(VTControl* control);
    void SendToBank(int i);

private:
    bool ReadJob();
    bool Processed(VTControl* control, const uint16_t* exclude) const;
    void Layer(int layer, const uint16_t* exclude = nullptr);
    void LayerPlus(int base, int control) { Layer(base + ControlValue(control)); }
    int ControlValue(int id) const;
    bool SourceValue(VTEditDoc* source, int id, int& value) const;
    void SetWithoutSending(VTEditDoc* doc, int id, int value);
    VTEditDoc* StartingSource(int i) const;
    void StartFrom(VTEditDoc* source);
    void IndexLayers();
    void Progress(int i) const;
    void Refuse(const char* caption, const char* text);

    void PrepareHd1();
    bool PrepareExi();
    void Hd1Plan();
    void ExiPlan();
    void ExiEngine(int slot);
    void CommonPlan();
    void EffectSlots();

    VTAccess* m_access;
    VTCallback* m_callback;
    DataFile* m_working = nullptr;
    VTEditDoc* m_editor = nullptr;
    VTDoc* m_bank = nullptr;
    void** m_job;
    RandomKind m_kind;
    bool m_exi;
    int m_first = 0;  // the first source entry: 6 for Gen4, 3 for Mix All
    int m_count = 0;
    std::vector<VTEditDoc*> m_sources;     // every source of the run
    std::vector<VTEditDoc*> m_candidates;  // the ones a parameter may come from now
    // Gen4: the point of the program made now and its thresholds.
    int m_u = 0, m_v = 0, m_mode = 0, m_t0 = 0, m_t1 = 100, m_t2 = 100, m_top = 200;
    // Mix and Blend: the weight and its step.
    int m_w = 0, m_step = 0;
    // Morph: the program made now and the count.
    int m_i = 0, m_n = 0;
    // EXi: each slot's type and its sources.
    int m_slotType[2] = {};
    std::vector<VTEditDoc*> m_slotSources[2];
    std::unordered_map<int, std::vector<VTControl*>> m_layers;
};

}  // namespace nautilus

#define TV_PROGRAM_RANDOM_CLASS(Name, Kind, Exi)                                              \
    class Name : public nautilus::ProgramRandom {                                             \
    public:                                                                                   \
        Name(VTAccess* access, uintptr_t job, nautilus::RandomKind kind = nautilus::Kind)     \
            : ProgramRandom(access, job, kind, Exi)                                           \
        {                                                                                     \
            Run();                                                                            \
        }                                                                                     \
    };

TV_PROGRAM_RANDOM_CLASS(PanelHD1RandomMix, kRandomMix, false)
TV_PROGRAM_RANDOM_CLASS(PanelHD1RandomMixAll, kRandomMixAll, false)
TV_PROGRAM_RANDOM_CLASS(PanelHD1RandomGen4, kRandomGen4, false)
TV_PROGRAM_RANDOM_CLASS(PanelHD1RandomMorph, kRandomMorph, false)
TV_PROGRAM_RANDOM_CLASS(PanelEXiRandomMix, kRandomMix, true)
TV_PROGRAM_RANDOM_CLASS(PanelEXiRandomMixAll, kRandomMixAll, true)
TV_PROGRAM_RANDOM_CLASS(PanelEXiRandomGen4, kRandomGen4, true)
TV_PROGRAM_RANDOM_CLASS(PanelEXiRandomMorph, kRandomMorph, true)

#undef TV_PROGRAM_RANDOM_CLASS

namespace nautilus {
// 1 for a kind of 0 to 4 when the editor's working patch is of the engine, else 0.
int RandomizeSupport(VTAccess* access, int kind, bool exi);
// Runs the engine's generator of `kind` on the job; the generator's result, 1 for another kind.
int RunBankRandomize(VTAccess* access, int kind, uintptr_t job, bool exi);
}  // namespace nautilus
