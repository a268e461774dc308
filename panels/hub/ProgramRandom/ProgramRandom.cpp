// The program editors' generators: the frame every method shares, the HD-1 and EXi layer plans
// and the per-parameter rules.
#include "panels/hub/ProgramRandom/ProgramRandom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"
#include "panels/frame/PanelFrame.h"

namespace nautilus {

// These lists end with 0, because Listed stops there. A plan hands one to Layer, which passes over
// the ids it names and so leaves those parameters as they were.
const uint16_t Layer4Exclude[] = {40638, 0};
const uint16_t Layer20Exclude[] = {94, 91, 97, 100, 0};
const uint16_t Layer82Exclude[] = {4159, 4160, 4161, 4162, 4163, 4164, 4165, 4166, 4167, 4168, 4169, 4170,
                                   4055, 4056, 4057, 4058, 4059, 4060, 4061, 4062, 4063, 4064, 4065, 4066,
                                   4029, 4030, 4031, 4032, 4033, 4034, 4035, 4036, 4037, 4038, 4039, 4040, 0};

namespace {

// Shares no id with the left-hand list. A layer 89 control named here is skipped by CommonPlan's
// first pass and handled in its three side passes; one named in the left-hand list goes the other
// way round. An id in neither list is handled in all four passes, and an id in both would be
// handled in none.
const uint16_t kLayer89RHSExclude[] = {16025, 16026, 16027, 16028, 16031, 16032, 16033, 16034,
                                       16035, 16036, 16037, 16038, 16039, 16041, 16042, 16043,
                                       16083, 16084, 16085, 16086, 16087, 16216, 16217, 0};

// The left-hand list, made once: it is mostly runs.
struct LeftHandList {
    // The runs fill 56 entries (1 + 8 + 2 + 38 + 3 + 4) and the 8 zeros left over end the list.
    // `run` checks no bound, so any ids added must still leave one zero or the array has to grow.
    uint16_t ids[64] = {};
    LeftHandList()
    {
        int n = 0;
        const auto run = [&](int from, int to) {
            for (int id = from; id <= to; ++id)
                ids[n++] = static_cast<uint16_t>(id);
        };
        run(15952, 15952);
        run(16017, 16024);
        run(16029, 16030);
        run(16045, 16082);
        run(16088, 16090);
        run(16184, 16187);
    }
};

// The draws divide std::rand() by this, so it has to equal the library's RAND_MAX. With a RAND_MAX
// of 32767, a draw scaled to 10000 would never reach 1 and Mix would take nearly everything from
// the first source.
constexpr double kRandMax = 2147483647.0;
constexpr int kMsgLoadSubTemplate = 33228;
constexpr int kMsgExecuteFn = 33109;
constexpr int kMsgBankFile = 33012;
constexpr int kRecordMessage = 0x8000;
constexpr unsigned char kRecordNewPatch = 35;
constexpr int kOscillatorMode = 10;
constexpr int kEffectSlot = 36016;
constexpr int kEffectType = 5097;
constexpr int kEffectSlots = 12;
constexpr int kEffectLayerBase = 128;
constexpr int kLeftHandSide = 16044;
constexpr int kExiEngine[2] = {40570, 40638};
constexpr int kOwnControl = 1999;
constexpr int kSelectEngine = 47;
constexpr int kTypeToggle = 1;
// What a morph leaves alone: string, graph, button, virtual keyboard, array, MIDI filter, timer,
// multi bitmap, note counter, SysEx filter, keyboard display, custom, block edit pop-up and help.
constexpr int kNotMorphed[] = {5, 6, 12, 13, 14, 17, 18, 19, 20, 21, 22, 26, 28, 29};

const char* const kExiCaption = "EXi Randomization Error";
const char* const kDifferentEngine[2] = {
    "Different selected instrument for EXi1.\n\nTo successfully randomize, the EXi instruments must be of "
    "the same type or turned off.",
    "Different selected instrument for EXi2.\n\nTo successfully randomize, the EXi instruments must be of "
    "the same type or turned off."};

// A null list names nothing, so a layer without exclusions needs no empty array. An id of 0 can't
// be listed, since 0 is the end mark.
bool Listed(const uint16_t* list, int id)
{
    for (; list && *list; ++list)
        if (*list == id)
            return true;
    return false;
}

// Job entries are pointer-sized and some carry a plain number in place of an address; this reads
// such an entry back.
intptr_t Number(void* entry) { return reinterpret_cast<intptr_t>(entry); }

const char* MethodName(RandomKind kind)
{
    switch (kind) {
    case kRandomMix: return "Mix";
    case kRandomBlend: return "Blend";
    case kRandomMixAll: return "Mix All";
    case kRandomGen4: return "Gen4";
    default: return "Morph";
    }
}

// Morph's value of program i of n between a and b, rounded at .49 away from zero.
int MorphTo(int a, int b, int i, int n)
{
    // From a = 10 to b = 20 with n = 4, programs 0 to 3 get 10, 12.5, 15 and 17.5, which round to
    // 10, 13, 15 and 18. The value b belongs to i = n, which Run's loop doesn't reach. The caller
    // must rule out n = 0.
    const double x = i * (static_cast<double>(b - a) / n) + a;
    // The cast cuts toward zero, so a negative x leaves a negative fraction and needs its own
    // branch: -12.5 gives -12 and -0.5, and then -13.
    const int whole = static_cast<int>(x);
    const double fraction = x - whole;
    if (x >= 0)
        return whole + (fraction > 0.49 ? 1 : 0);
    return whole - (fraction < -0.49 ? 1 : 0);
}

// The engine layers of each EXi type: ranges [from, to], or a base plus a control's value.
struct EngineLayers {
    struct Entry {
        int from, to, control;  // control != 0: layer from + the control's value
    };
    std::vector<Entry> entries;
};

const EngineLayers& LayersOfEngine(int type)
{
    // Indexed by the engine type, 0 to 8. Ranges include both ends. Where a control is named, `to`
    // is not read: {1281, 0, 23001} with the control at 3 means layer 1284.
    static const EngineLayers kTable[9] = {
        {},
        {{{1600, 1610, 0}}},
        {{{1216, 1221, 0}}},
        {{{1344, 1359, 0}, {1280, 1280, 0}, {1281, 0, 23001}, {1312, 0, 23040}}},
        {{{1920, 1923, 0}, {2016, 2040, 0}, {2048, 2111, 0}, {1952, 1952, 0}, {1952, 0, 28000},
          {1984, 0, 28040}}},
        {{{1024, 1055, 0}, {1060, 1082, 0}, {1088, 1090, 0}, {1170, 1171, 0}, {1120, 1120, 0},
          {1120, 0, 27098}, {1152, 0, 27138}}},
        {{{1400, 1426, 0}, {1429, 0, 33000}, {1459, 0, 33040}, {1439, 0, 33080}, {1469, 0, 33090},
          {1449, 0, 33100}, {1479, 0, 33110}}},
        {{{2203, 2203, 0}}},
        {{{2250, 2260, 0}, {2270, 2282, 0}, {2290, 2292, 0}, {2298, 2299, 0}}},
    };
    // An unknown type falls back to entry 0, which is empty, so ExiEngine then changes no engine
    // layer.
    return kTable[type >= 0 && type <= 8 ? type : 0];
}

// A refusal's box on the main thread, not waited for.
void PostRefusal(const std::string& caption, const std::string& text)
{
    HsPostMessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

const uint16_t* GetNautilusLayer89RHSExclude() { return kLayer89RHSExclude; }

const uint16_t* GetNautilusLayer89LHSExclude()
{
    static const LeftHandList list;
    return list.ids;
}

bool DataFileEngineIs(const DataFile* file, const char* engine)
{
    // A missing file or header counts as no match. The comparison is limited to the field's size,
    // so a field filled to its last byte without a closing zero isn't read past its end.
    const Synth* header = file ? file->m_pShdr : nullptr;
    return header && std::strncmp(header->m_dataType, engine, sizeof header->m_dataType) == 0;
}

int RandomizeSupport(VTAccess* access, int kind, bool exi)
{
    // Each test guards the next: the callback is asked for its file only when the kind is known
    // and the callback exists.
    VTCallback* callback = access ? panelframe::CallbackOf(access) : nullptr;
    return kind >= 0 && kind <= 4 && callback && DataFileEngineIs(callback->GetDataFile(), exi ? "EXi" : "HD-1")
               ? 1
               : 0;
}

int RunBankRandomize(VTAccess* access, int kind, uintptr_t job, bool exi)
{
    // For Mix and Blend this is only a first guess; ReadJob sets the kind again from the job. An
    // unknown kind returns 1, the same value as a refused job.
    const auto k = static_cast<RandomKind>(kind);
    switch (kind) {
    case kRandomMix:
    case kRandomBlend:
        return exi ? PanelEXiRandomMix(access, job, k).result : PanelHD1RandomMix(access, job, k).result;
    case kRandomMixAll:
        return exi ? PanelEXiRandomMixAll(access, job).result : PanelHD1RandomMixAll(access, job).result;
    case kRandomGen4:
        return exi ? PanelEXiRandomGen4(access, job).result : PanelHD1RandomGen4(access, job).result;
    case kRandomMorph:
        return exi ? PanelEXiRandomMorph(access, job).result : PanelHD1RandomMorph(access, job).result;
    default:
        return 1;
    }
}

// `job` is the address of the caller's array of pointer-sized entries. It is kept, not copied, so
// it must outlive Run. A null access leaves the callback null, which ReadJob refuses.
ProgramRandom::ProgramRandom(VTAccess* access, uintptr_t job, RandomKind kind, bool exi)
    : m_access(access),
      m_callback(access ? panelframe::CallbackOf(access) : nullptr),
      m_job(reinterpret_cast<void**>(job)),
      m_kind(kind),
      m_exi(exi)
{
}

// ---- the job ----------------------------------------------------------------------------------

bool ProgramRandom::ReadJob()
{
    if (!m_job || !m_callback)
        return false;
    m_working = m_callback->GetDataFile();
    m_editor = static_cast<VTEditDoc*>(m_callback->GetEditDoc());
    switch (m_kind) {
    case kRandomMix:
    case kRandomBlend:
    case kRandomMorph: {
        // Layout for Mix, Blend and Morph: 0 the bank, 1 and 2 the two sources, 3 the starting
        // threshold, 4 the count, 5 non-null for Blend. Morph does not read entries 3 and 5.
        m_bank = static_cast<VTDoc*>(m_job[0]);
        auto* a = static_cast<VTEditDoc*>(m_job[1]);
        auto* b = static_cast<VTEditDoc*>(m_job[2]);
        m_count = static_cast<int>(Number(m_job[4]));
        if (!a || !b)
            return false;
        m_sources = {a, b};
        if (m_kind == kRandomMorph) {
            m_n = m_count;
        } else {
            // The threshold runs on a scale of 10000: at 2500, about a quarter of the parameters
            // come from the first source.
            m_w = static_cast<int>(Number(m_job[3]));
            // Blend is told by the job itself.
            if (m_job[5] != nullptr)
                m_kind = kRandomBlend;
            else
                m_kind = kRandomMix;
            // Blend raises the threshold by this after each program, so 8 programs give 1250 a
            // time. Mix keeps it fixed with a step of 0. The count is tested first because it is
            // the divisor.
            m_step = m_kind == kRandomBlend && m_count > 0 ? 10000 / m_count : 0;
        }
        break;
    }
    case kRandomMixAll: {
        // Layout for Mix All: 0 the count, 1 the bank, 3 onward the sources. The caller must close
        // the sources with a null entry, as nothing else stops the loop below.
        m_first = 3;
        m_count = static_cast<int>(Number(m_job[0]));
        m_bank = static_cast<VTDoc*>(m_job[1]);
        // The job ends at its first empty entry.
        for (int e = m_first; m_job[e] != nullptr; ++e)
            m_sources.push_back(static_cast<VTEditDoc*>(m_job[e]));
        if (m_sources.empty())
            return false;
        break;
    }
    case kRandomGen4: {
        // Layout for Gen4: 0 the count, 1 to 3 the per-program value arrays, 4 the bank, 6 to 9
        // exactly four sources.
        m_first = 6;
        m_count = static_cast<int>(Number(m_job[0]));
        m_bank = static_cast<VTDoc*>(m_job[4]);
        for (int e = m_first; e < m_first + 4; ++e) {
            if (!m_job[e])
                return false;
            m_sources.push_back(static_cast<VTEditDoc*>(m_job[e]));
        }
        for (int e = 1; e <= 3; ++e) {
            // Run reads element i of all three arrays for program i, so each must hold at least as
            // many values as there are programs.
            const auto* values = static_cast<const CDWordArray*>(m_job[e]);
            if (!values || values->GetSize() < m_count)
                return false;
        }
        // The first two arrays hold percentages. Above 100, 100 minus the value would turn
        // negative as a weight, and the draw's thresholds would fall out of order. The third array
        // only selects a mode and has no limit here.
        for (int i = 0; i < m_count; ++i)
            if ((*static_cast<const CDWordArray*>(m_job[1]))[i] > 100 ||
                (*static_cast<const CDWordArray*>(m_job[2]))[i] > 100)
                return false;
        break;
    }
    }
    // Mix All draws from m_candidates. EffectSlots and ExiEngine narrow the list for a few layers
    // and then put this full one back.
    m_candidates = m_sources;
    // A count of 0 is accepted: Run then prepares everything, generates nothing and still reports
    // 0.
    return m_count >= 0 && m_bank && m_editor && m_working && m_working->m_pBody;
}

// ---- the frame --------------------------------------------------------------------------------

void ProgramRandom::Run()
{
    // 0 means the run went through, 1 that it was refused before the first program was generated.
    // A program that SendToBank drops does not change the result.
    result = 0;
    if (!ReadJob()) {
        result = 1;
        return;
    }
    if (m_exi) {
        if (!PrepareExi()) {
            result = 1;
            // Only PrepareExi's refusals carry a text. A job that ReadJob turns down ends with
            // result 1 and no box.
            if (!refusalText.empty())
                PostRefusal(refusalCaption, refusalText);
            return;
        }
    } else {
        PrepareHd1();
    }
    // Marks the new bank with its engine before any program is sent to it. DataFileEngineIs
    // compares this same header field.
    if (DataFile* bankFile = reinterpret_cast<DataFile*>(m_bank->SendMessage(kMsgBankFile, 0, 0)))
        if (Synth* header = bankFile->m_pShdr)
            std::snprintf(header->m_dataType, sizeof header->m_dataType, "%s", m_exi ? "EXi" : "HD-1");
    // The plans choose their layers by these controls' values, so without them nothing is
    // generated.
    if (m_exi ? !m_callback->GetControl(kExiEngine[0]) || !m_callback->GetControl(kExiEngine[1])
              : !m_callback->GetControl(kOscillatorMode)) {
        result = 1;
        return;
    }
    // A snapshot of the editor's controls that serves every program of the run. It has to follow
    // the sub-template loads above, since a control added after it would never be visited.
    IndexLayers();
    for (int i = 0; i < m_count; ++i) {
        Progress(i);
        // The plans change only some parameters, so each program begins as a full copy of one
        // source and keeps that source's values everywhere else.
        StartFrom(StartingSource(i));
        if (m_kind == kRandomGen4) {
            m_u = static_cast<int>((*static_cast<const CDWordArray*>(m_job[1]))[i]);
            m_v = static_cast<int>((*static_cast<const CDWordArray*>(m_job[2]))[i]);
            m_mode = static_cast<int>((*static_cast<const CDWordArray*>(m_job[3]))[i]);
            // Bounds on a scale of 200 for the four sources. With m_v = 30 and m_u = 60 they are
            // 30, 100 and 160: draws 0 to 29 take source 0, 30 to 99 source 1, 100 to 159 source 2
            // and the rest source 3. The first pair and the second pair thus get half the scale
            // each.
            m_t0 = m_v;
            m_t1 = 100;
            m_t2 = m_u + 100;
        }
        m_i = i;
        if (m_exi)
            ExiPlan();
        else
            Hd1Plan();
        SendToBank(i);
        m_w += m_step;
    }
}

void ProgramRandom::PrepareHd1()
{
    const bool mixAll = m_kind == kRandomMixAll;
    m_editor->SendMessage(kMsgLoadSubTemplate, mixAll ? 1 : 0, 0);
    m_editor->SendMessage(kMsgLoadSubTemplate, mixAll ? 2 : 1, 0);
    for (VTEditDoc* source : m_sources) {
        source->SendMessage(kMsgLoadSubTemplate, 0, 0);
        source->SendMessage(kMsgLoadSubTemplate, 1, 0);
    }
}

// Only stores the words. Run shows them once PrepareExi has returned false, so `refusalText` must
// not be empty if the user is to see a reason.
void ProgramRandom::Refuse(const char* caption, const char* text)
{
    refusalCaption = caption;
    refusalText = text;
}

bool ProgramRandom::PrepareExi()
{
    int engineA[2] = {}, engineB[2] = {};
    // Mix and Blend have exactly two sources and are checked here; the other kinds go through the
    // per-slot lists further down. An engine value of 0 means the slot is empty.
    if (m_kind == kRandomMix || m_kind == kRandomBlend) {
        for (int s = 0; s < 2; ++s) {
            SourceValue(m_sources[0], kExiEngine[s], engineA[s]);
            SourceValue(m_sources[1], kExiEngine[s], engineB[s]);
        }
        if (!(engineA[0] || engineA[1]) || !(engineB[0] || engineB[1])) {
            Refuse("EXi Randomize", "In order to randomze, at least one EXi Instrument must be assigned in each Program");
            return false;
        }
        // Whatever engine the first program has in a slot, the second must have in the same slot.
        // A slot that only the second program uses is let through: engines {2, 0} against {2, 5}
        // pass, {0, 3} against {4, 0} are refused.
        for (int s = 0; s < 2; ++s)
            if (engineA[s] != 0 && engineA[s] != engineB[s]) {
                Refuse("EXi Randomize", "In order to randomize, at least one of the EXi Instruments in each program must match");
                return false;
            }
        for (int s = 0; s < 2; ++s) {
            // A slot whose engines differ gets type 0 here, and ExiEngine compares the two sources
            // again before it touches the slot.
            m_slotType[s] = engineA[s] == engineB[s] ? engineA[s] : 0;
            m_slotSources[s] = m_sources;
        }
        // The three documents each get the sub-templates of all four engines.
        VTEditDoc* docs[3] = {m_editor, m_sources[0], m_sources[1]};
        for (int d = 0; d < 3; ++d) {
            char line[64];
            std::snprintf(line, sizeof line, "Generating EXi %s Program %d", MethodName(m_kind), d + 1);
            if (VTBasics* basics = m_callback->GetVTBasics())
                basics->MonitorMsg(line);
            docs[d]->SendMessage(kMsgLoadSubTemplate, 0, 0);
            docs[d]->SendMessage(kMsgLoadSubTemplate, 1, 0);
            // An engine's sub-template sits one entry after its type, so type 3 loads entry 4.
            // Entries 0 and 1 are loaded for every document.
            for (int t : {engineA[0], engineA[1], engineB[0], engineB[1]})
                if (t != 0)
                    docs[d]->SendMessage(kMsgLoadSubTemplate, static_cast<WPARAM>(t + 1), 0);
        }
        return true;
    }
    // The first non-empty source sets the slot's type and any other type after it refuses the run.
    // Sources with the slot empty are passed over, so each list holds only the programs that use
    // that engine.
    for (int s = 0; s < 2; ++s) {
        for (VTEditDoc* source : m_sources) {
            int t = 0;
            if (!SourceValue(source, kExiEngine[s], t) || t == 0)
                continue;
            if (m_slotType[s] == 0)
                m_slotType[s] = t;
            else if (t != m_slotType[s]) {
                Refuse(kExiCaption, kDifferentEngine[s]);
                return false;
            }
            m_slotSources[s].push_back(source);
        }
    }
    // One well-filled slot is enough. For Gen4, sources with {3, 3, 3, 3} in the first slot and
    // {5, 0, 5, 0} in the second give lists of 4 and 2 and pass; ExiEngine later leaves the second
    // slot alone.
    const size_t most = std::max(m_slotSources[0].size(), m_slotSources[1].size());
    if (m_kind == kRandomGen4 && most < 4) {
        Refuse(kExiCaption, "To run Gen4, at minimum one of EXi1 or EXi2 instruments\nmust have the same four "
                            "instrument type sources.");
        return false;
    }
    if (m_kind == kRandomMorph && most < 2) {
        Refuse(kExiCaption, "To run Morph, at minimum one of EXi1 or EXi2 instruments\nmust have the same two "
                            "instrument type sources.");
        return false;
    }
    if (m_kind == kRandomMixAll && most < 2) {
        Refuse(kExiCaption, "To randomize, at minimum two EXi1 or EXi2 instruments must have two sources.");
        return false;
    }
    const auto prepare = [](VTEditDoc* doc, const int* types) {
        doc->SendMessage(kMsgLoadSubTemplate, 0, 0);
        doc->SendMessage(kMsgLoadSubTemplate, 1, 0);
        for (int s = 0; s < 2; ++s)
            if (types[s] != 0)
                doc->SendMessage(kMsgLoadSubTemplate, static_cast<WPARAM>(types[s] + 1), 0);
    };
    int own[2] = {ControlValue(kExiEngine[0]), ControlValue(kExiEngine[1])};
    prepare(m_editor, own);
    for (VTEditDoc* source : m_sources) {
        for (int s = 0; s < 2; ++s)
            SourceValue(source, kExiEngine[s], own[s]);
        prepare(source, own);
    }
    return true;
}

void ProgramRandom::Progress(int i) const
{
    // EXi Mix and Blend have already reported while PrepareExi loaded their three documents.
    if (m_exi && (m_kind == kRandomMix || m_kind == kRandomBlend))
        return;
    char line[64];
    if (m_kind == kRandomMix || m_kind == kRandomBlend)
        std::snprintf(line, sizeof line, "Generating HD-1 %s Program %d", MethodName(m_kind), i + 1);
    else
        std::snprintf(line, sizeof line, "Generating %s %s Program %d", m_exi ? "EXi" : "HD-1",
                      MethodName(m_kind), i + 1);
    if (VTBasics* basics = m_callback->GetVTBasics())
        basics->MonitorMsg(line);
}

// Gen4 and Mix All go round their sources and Mix alternates between its two. Blend and Morph take
// the first source for the first half: of 5 programs, 0 and 1 start from it and 2 to 4 from the
// second. MorphParam splits toggles at the same point.
VTEditDoc* ProgramRandom::StartingSource(int i) const
{
    switch (m_kind) {
    case kRandomGen4: return m_sources[static_cast<size_t>(i % 4)];
    case kRandomMixAll: return m_sources[static_cast<size_t>(i) % m_sources.size()];
    case kRandomMix: return m_sources[i % 2 == 1 ? 1 : 0];
    default: return m_sources[i < m_count / 2 ? 0 : 1];
    }
}

void ProgramRandom::StartFrom(VTEditDoc* source)
{
    VTCallback* from = source ? source->Callback() : nullptr;
    DataFile* data = from ? from->GetDataFile() : nullptr;
    // Copies no more than the shorter body holds. The working file itself is left out because
    // memcpy may not be given overlapping memory.
    if (data && data != m_working && data->m_pBody)
        std::memcpy(m_working->m_pBody, data->m_pBody, std::min(data->m_bodyLen, m_working->m_bodyLen));
}

void ProgramRandom::SendToBank(int i)
{
    // A position beyond the new bank's programs is not sent.
    const auto* bankFile = reinterpret_cast<const DataFile*>(m_bank->SendMessage(kMsgBankFile, 0, 0));
    if (!bankFile || !bankFile->m_pShdr || static_cast<DWORD>(i) >= bankFile->m_pShdr->m_patchCount)
        return;
    VTBasics* basics = m_callback->GetVTBasics();
    // The bank gets a duplicate because the next StartFrom overwrites the working file.
    DataFile* copy = basics ? basics->AllocDataDup(m_working) : nullptr;
    if (!copy)
        return;
    Message record = {};
    record.m_code = kRecordNewPatch;
    record.m_args[0] = copy;
    // Positions count from 1 in the record, while i counts from 0.
    record.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
    // The record lives on this stack frame, so it has to be sent, not posted.
    m_bank->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
}

// ---- controls and values ---------------------------------------------------------------------

int ProgramRandom::ControlValue(int id) const { return m_access->GetControlVal(id); }

// Looks the parameter up by control id in the source's own document and reads it through that
// control's first binding. On false, `value` stays as the caller set it, which lets callers preset
// a default such as the -1 in EffectSlots.
bool ProgramRandom::SourceValue(VTEditDoc* source, int id, int& value) const
{
    VTControl* control = source ? source->GetControlByID(id) : nullptr;
    VTCommon* binding = control && control->GetNumCommon() > 0 ? control->GetCommon(0) : nullptr;
    if (!binding)
        return false;
    value = source->Callback()->GetData(binding);
    return true;
}

// The bank window's copies are no program on the device: their controls change unsent.
void ProgramRandom::SetWithoutSending(VTEditDoc* doc, int id, int value)
{
    VTControl* control = doc ? doc->GetControlByID(id) : m_callback->GetControl(id);
    if (control)
        control->SetVal(value, false, nullptr, 0, false, true, false);
}

// Groups the controls by layer in the editor's order. That order also decides which draw of the
// random generator each parameter gets.
void ProgramRandom::IndexLayers()
{
    m_layers.clear();
    VTControlArray* controls = m_callback->GetControls();
    for (int c = 0; controls && c < controls->GetSize(); ++c)
        if (VTControl* control = controls->GetAt(c))
            m_layers[control->m_layer].push_back(control);
}

// Takes only controls with exactly one parameter binding, style 0 and no mark that excludes them
// from the window size. A binding with randomize type 1 is mixed but not morphed, and one above 1
// is left alone by every kind.
bool ProgramRandom::Processed(VTControl* control, const uint16_t* exclude) const
{
    if (!control || control->GetNumCommon() != 1 || control->m_style != 0 || control->m_excludeFromWindowSize)
        return false;
    const VTCommon* binding = control->GetCommon(0);
    const int limit = m_kind == kRandomMorph ? 0 : 1;
    return binding && binding->m_randomizeType <= limit && !Listed(exclude, static_cast<int>(control->m_id));
}

void ProgramRandom::Layer(int layer, const uint16_t* exclude)
{
    if (m_kind == kRandomMorph)
        MorphLayer(layer, exclude);
    else
        MixLayer(layer, exclude);
}

void ProgramRandom::MixLayer(int layer, const uint16_t* exclude)
{
    // A layer number without controls is simply skipped, so the plans may name layers that the
    // loaded templates don't have.
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return;
    for (VTControl* control : found->second)
        if (Processed(control, exclude))
            MixParam(control);
}

void ProgramRandom::MorphLayer(int layer, const uint16_t* exclude)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return;
    for (VTControl* control : found->second)
        if (Processed(control, exclude))
            MorphParam(control);
}

void ProgramRandom::MixParam(VTControl* control)
{
    const int id = static_cast<int>(control->m_id);
    VTEditDoc* from = nullptr;
    int value = 0;
    switch (m_kind) {
    case kRandomMix:
    case kRandomBlend: {
        // Draws anew for each parameter, so one program takes values from both sources. The first
        // source wins when the draw, 0 to 10000, is below the threshold.
        const double x = std::rand() * 10000.0 / kRandMax;
        from = m_sources[static_cast<int>(x) < m_w ? 0 : 1];
        break;
    }
    case kRandomMixAll: {
        const int n = static_cast<int>(m_candidates.size());
        if (n == 0)
            return;
        // The largest possible draw would give n itself, one past the end, hence the limit to n -
        // 1.
        const int e = std::min(n - 1, static_cast<int>(n * static_cast<double>(std::rand()) / kRandMax));
        from = m_candidates[static_cast<size_t>(e)];
        break;
    }
    case kRandomGen4: {
        // Mode 0 averages the sources and uses no random draw. The weights add up to 200, hence
        // the division: with m_v = 30, m_u = 60 and values 10, 20, 30 and 40 the sum is 300 + 1400
        // + 1800 + 1600 = 5100, which gives 25.
        if (m_mode == 0) {
            const int weights[4] = {m_v, 100 - m_v, m_u, 100 - m_u};
            int64_t sum = 0;
            for (size_t s = 0; s < 4; ++s)
                if (SourceValue(m_sources[s], id, value))
                    sum += static_cast<int64_t>(weights[s]) * value;
            m_callback->SetDataOnly(control->GetCommon(0), static_cast<int>(sum / 200), false);
            return;
        }
        // Any other mode picks one source by the bounds set in Run, with the same shares the
        // average uses as weights.
        const int b = std::min(m_top - 1, static_cast<int>(std::rand() * 200.0 / kRandMax));
        from = m_sources[b < m_t0 ? 0 : b < m_t1 ? 1 : b < m_t2 ? 2 : 3];
        break;
    }
    default:
        return;
    }
    // When the chosen source lacks the control, the parameter keeps the value it was copied with.
    if (SourceValue(from, id, value))
        m_callback->SetDataOnly(control->GetCommon(0), value, false);
}

void ProgramRandom::MorphParam(VTControl* control)
{
    // One draw per parameter keeps a morph's turn of the shared generator.
    (void)std::rand();
    const int type = control->m_type;
    if (std::find(std::begin(kNotMorphed), std::end(kNotMorphed), type) != std::end(kNotMorphed))
        return;
    const int id = static_cast<int>(control->m_id);
    int a = 0, b = 0;
    if (m_n <= 0 || !SourceValue(m_sources[0], id, a) || !SourceValue(m_sources[1], id, b))
        return;
    // A toggle has nothing between its two states, so it switches from a to b halfway through the
    // run instead of being interpolated.
    const int value = type == kTypeToggle ? (m_i < m_n / 2 ? a : b) : MorphTo(a, b, m_i, m_n);
    m_callback->SetDataOnly(control->GetCommon(0), value, false);
}

// ---- the layer plans -------------------------------------------------------------------------

void ProgramRandom::Hd1Plan()
{
    // Values 1 and 3 add a second group of layers to the group that 0 to 3 share. Any other value
    // leaves just the common plan.
    const int m = ControlValue(kOscillatorMode);
    if (m == 1 || m == 3) {
        Layer(2);
        Layer(4, Layer4Exclude);
        for (int layer : {11, 12, 13, 15, 17})
            Layer(layer);
        LayerPlus(49, 1450);
        LayerPlus(57, 1474);
    }
    if (m >= 0 && m <= 3) {
        Layer(1);
        Layer(3);
        for (int layer = 5; layer <= 10; ++layer)
            Layer(layer);
        for (int layer : {14, 16, 18})
            Layer(layer);
        Layer(20, Layer20Exclude);
        LayerPlus(33, 862);
        LayerPlus(41, 886);
    }
    CommonPlan();
}

void ProgramRandom::CommonPlan()
{
    Layer(81);
    Layer(82, Layer82Exclude);
    Layer(83);
    Layer(84);
    Layer(88);
    Layer(89, GetNautilusLayer89RHSExclude());
    // Sets the side on the editor's own control before each pass over layer 89. The control is
    // left at 2 afterwards.
    for (int side = 0; side < 3; ++side) {
        SetWithoutSending(nullptr, kLeftHandSide, side);
        Layer(89, GetNautilusLayer89LHSExclude());
    }
    for (int layer : {91, 94, 96, 111, 115, 118})
        Layer(layer);
    EffectSlots();
}

void ProgramRandom::EffectSlots()
{
    // Kept so that the candidates can be put back after each slot, as Mix All may narrow them.
    const std::vector<VTEditDoc*> all = m_candidates;
    for (int k = 0; k < kEffectSlots; ++k) {
        // The editor and all the sources must show the same slot before kEffectType is read, or
        // the types compared below would belong to different slots.
        SetWithoutSending(nullptr, kEffectSlot, k);
        for (VTEditDoc* source : m_sources)
            SetWithoutSending(source, kEffectSlot, k);
        const int type = ControlValue(kEffectType);
        std::vector<int> types;
        for (VTEditDoc* source : m_sources) {
            // A source without the control stays at -1, which can't match a type above 0.
            int t = -1;
            SourceValue(source, kEffectType, t);
            types.push_back(t);
        }
        bool process = false;
        switch (m_kind) {
        case kRandomGen4:
            // An effect's parameters are mixed only between sources with the same effect in this
            // slot, since a value means something else under another effect. Gen4 needs this of
            // all four.
            process = type > 0 && std::all_of(types.begin(), types.end(), [&](int t) { return t == type; });
            break;
        case kRandomMixAll:
            m_candidates.clear();
            // With type 12 in the program and 12, 7, 12 in the sources, only the first and third
            // stay candidates. At least two are needed, or there is nothing to mix.
            for (size_t s = 0; type > 0 && s < m_sources.size(); ++s)
                if (types[s] == type)
                    m_candidates.push_back(m_sources[s]);
            process = m_candidates.size() >= 2;
            break;
        default:
            // Comparing the two sources is enough here, as the program began as a copy of one of
            // them.
            process = types[0] > 0 && types[0] == types[1];
            break;
        }
        // Each effect type has a layer of its own: type 25 is on layer 153.
        if (process)
            Layer(kEffectLayerBase + type);
        m_candidates = all;
    }
}

void ProgramRandom::ExiPlan()
{
    for (int layer = 1; layer <= 6; ++layer)
        Layer(layer);
    Layer(32);
    LayerPlus(33, 40590);
    LayerPlus(41, 40614);
    Layer(48);
    LayerPlus(49, 40658);
    LayerPlus(57, 40682);
    Layer(26);
    // Each slot is handled on its own, so one may be mixed while the other stays as it was copied.
    for (int slot = 0; slot < 2; ++slot)
        ExiEngine(slot);
    CommonPlan();
}

void ProgramRandom::ExiEngine(int slot)
{
    // An empty slot has no layers. In the checks that follow, a slot that too few sources share is
    // left as the starting source had it.
    const int type = ControlValue(kExiEngine[slot]);
    if (type == 0)
        return;
    const size_t listed = m_slotSources[slot].size();
    switch (m_kind) {
    case kRandomGen4:
        if (listed != 4)
            return;
        break;
    case kRandomMixAll:
    case kRandomMorph:
        if (listed < 2)
            return;
        break;
    default: {
        int a = 0, b = 0;
        SourceValue(m_sources[0], kExiEngine[slot], a);
        SourceValue(m_sources[1], kExiEngine[slot], b);
        if (a != b)
            return;
        break;
    }
    }
    bool found = false;
    // The layer table depends on the engine type alone, so the slot number reaches the controls
    // only through this call. The sources get the same six arguments by message, so that editor
    // and sources turn to the same slot.
    m_access->ExecuteFn(kOwnControl, kSelectEngine, 0, slot, 0, 0, &found);
    int values[6] = {kOwnControl, kSelectEngine, 0, slot, 0, 0};
    for (VTEditDoc* source : m_slotSources[slot])
        source->SendMessage(kMsgExecuteFn, 0, reinterpret_cast<LPARAM>(values));
    const std::vector<VTEditDoc*> all = m_candidates;
    // Keeps Mix All from drawing on a program whose slot is empty. The full list comes back before
    // CommonPlan runs.
    if (m_kind == kRandomMixAll || m_kind == kRandomMorph)
        m_candidates = m_slotSources[slot];
    for (const EngineLayers::Entry& entry : LayersOfEngine(type).entries) {
        if (entry.control != 0)
            LayerPlus(entry.from, entry.control);
        else
            for (int layer = entry.from; layer <= entry.to; ++layer)
                Layer(layer);
    }
    m_candidates = all;
}

}  // namespace nautilus
