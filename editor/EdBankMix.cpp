// The bank editor's mix, blend, morph and mix-all for instruments with an editor: windowless
// editor documents of the extracted patches build each new patch through their controls, so
// number maps, masks and store macros apply, and hand it to the new bank.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <memory>
#include <vector>

#include "bank/VTBankDoc.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "controls/VTCustomInterface.h"
#include "core/InstrumentIni.h"
#include "editor/EdDocInternal.h"
#include "editor/EdDocMessages.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Wnd.h"

using eddoc::Binding;
using eddoc::IdList;
using eddoc::SetArg;

// With prefix "Id" and a Number of 2 this reads Id0 and Id1. A missing key adds a 0 to the list
// instead of being skipped, and the clamp keeps a negative or huge Number from running the loop
// wild.
std::vector<int> eddoc::IdList(const char* ini, const char* section, const char* prefix)
{
    std::vector<int> ids;
    const int count = std::clamp(InstrumentIniInt(section, "Number", 0, ini), 0, 65535);
    for (int i = 0; i < count; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "%s%d", prefix, i);
        ids.push_back(InstrumentIniInt(section, key, 0, ini));
    }
    return ids;
}

namespace {

using eddoc::kRecordMessage;
using eddoc::kTypeGraph;
using eddoc::kTypeString;
using eddoc::kTypeToggle;
constexpr BYTE kRecMoveTo = 35;
constexpr int kMsgLoadTemplate = 33223;
constexpr int kMsgMixAndBlend = 33224;
constexpr int kMsgMixAll = 33225;
constexpr int kMsgGen4 = 33226;
constexpr int kMsgMorph = 33227;
constexpr int kMsgBankFile = 33012;
constexpr UINT kMsgRecordPosted = 32777;
// Draw divides by this, so it has to be the largest value rand() returns; with a smaller RAND_MAX
// the draws would crowd at the low end.
constexpr double kRandMax = 2147483647.0;
constexpr int kMsgRndLayer = 33262;
constexpr int kMsgRndCtl = 33263;
constexpr int kMsgRndList = 33264;
constexpr int kMsgLayerExclusion = 33265;
// What a randomiser's morph leaves as it is: types whose value is no position on a scale.
constexpr int kNotMorphed[] = {kTypeString, kTypeGraph, 12, 13, 14, 17, 18, 19, 20, 21, 22, 26,
                               28, 29};
// The generator kinds a panel library is asked about.
constexpr int kKindMix = 0, kKindMixAll = 1, kKindBlend = 2, kKindGen4 = 3, kKindMorph = 4;

// Job lists are arrays of untyped pointers, and plain numbers travel in them as pointer values.
// This undoes the entry() cast of the functions that build the lists.
intptr_t Number(void* entry) { return reinterpret_cast<intptr_t>(entry); }

// The generators' documents are copies of bank patches, no program on the device: what their
// templates and libraries send as they load and run (on the generation thread) goes nowhere.
void KeepOffThePorts(VTEditDoc& doc)
{
    if (VTBasics* services = doc.GetBasics())
        services->m_blockMidi = true;
}

// Takes over the patches whatever the outcome and returns 0 when the patches were built, 1 when
// not, unless a panel library sets its own result. Document 0 runs the job and is the one whose
// data becomes each new patch; the others are sources. The kind here is 0 mix, 1 blend, 2 morph
// and 3 mix-all, which is a different numbering from the kKind constants used further on.
int EditorBankMix(VTBankDoc* newBank, DataFile** patches, int count, int value, int kind,
                  VTBasics* basics)
{
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    for (int i = 0; i < count; ++i) {
        VTEditDoc* doc = CreateVTEditDoc(nullptr, patches[i], basics, nullptr, nullptr);
        if (!doc) {
            // Patches before i already belong to their documents, so only patch i and those after
            // it are freed here.
            for (int j = i; j < count; ++j)
                FreeDataFile(patches[j]);
            return 1;
        }
        doc->m_ownsDataFile = 1;
        // Must come before the template is loaded, because loading can already send.
        KeepOffThePorts(*doc);
        docs.emplace_back(doc);
    }
    // The new bank's own data file says how many patches to build; without a synth the count is 0
    // and the built-in generators build none.
    const Synth* bank =
        GetSynth(reinterpret_cast<DataFile*>(newBank->SendMessage(kMsgBankFile, 0, 0)));
    const int bankPatches = bank ? static_cast<int>(bank->m_patchCount) : 0;
    if (!basics || basics->MainEnvironment(-1) == 0)
        for (auto& doc : docs)
            doc->SendMessage(kMsgLoadTemplate, 0, 0);
    std::vector<void*> list;
    const auto entry = [](intptr_t n) { return reinterpret_cast<void*>(n); };
    if (kind >= 0 && kind <= 2 && docs.size() == 3) {
        // MixAndBlend and Morph read this by position: destination, first source, second source,
        // threshold, patch count, kind. Morph ignores the threshold and the kind.
        list = {newBank, docs[1].get(), docs[2].get(), entry(value), entry(bankPatches),
                entry(kind)};
        return static_cast<int>(docs[0]->SendMessage(kind == 2 ? kMsgMorph : kMsgMixAndBlend, 0,
                                                     reinterpret_cast<LPARAM>(list.data())));
    }
    if (kind == 3 && docs.size() >= 3) {
        // Entry 2 is the running document itself, so MixAll looks for its sources from entry 3 on.
        // The size goes along in wParam, as the number of sources varies.
        list = {entry(bankPatches), newBank};
        for (auto& doc : docs)
            list.push_back(doc.get());
        // The sources end at an empty entry, for a library that reads the job without its size.
        list.push_back(nullptr);
        return static_cast<int>(
            docs[0]->SendMessage(kMsgMixAll, static_cast<WPARAM>(list.size()),
                                 reinterpret_cast<LPARAM>(list.data())));
    }
    return 1;
}

// The generator's editor mode: documents of the template and the four corners build each patch
// of the new bank from its point.
int EditorBankGen4(VTBankDoc* newBank, DataFile** patches, const CDWordArray& xs,
                   const CDWordArray& ys, const CDWordArray& methods, VTBasics* basics)
{
    // The template document and four corners; the caller must pass this many patches, as no count
    // comes with them.
    constexpr int kPatches = 5;
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    for (int i = 0; i < kPatches; ++i) {
        VTEditDoc* doc = CreateVTEditDoc(nullptr, patches[i], basics, nullptr, nullptr);
        if (!doc) {
            for (int j = i; j < kPatches; ++j)
                FreeDataFile(patches[j]);
            return 1;
        }
        doc->m_ownsDataFile = 1;
        KeepOffThePorts(*doc);
        if (!basics || basics->MainEnvironment(-1) == 0)
            doc->SendMessage(kMsgLoadTemplate, 0, 0);
        docs.emplace_back(doc);
    }
    const Synth* bank =
        GetSynth(reinterpret_cast<DataFile*>(newBank->SendMessage(kMsgBankFile, 0, 0)));
    const auto entry = [](intptr_t n) { return reinterpret_cast<void*>(n); };
    // Positions matter to Gen4: count, x, y and method arrays, bank at 4, the running document at
    // 5, corners at 6 to 9. The const_casts only fit the arrays into the untyped list; Gen4 reads
    // them back as const.
    std::vector<void*> list = {entry(bank ? static_cast<intptr_t>(bank->m_patchCount) : 0),
                               const_cast<CDWordArray*>(&xs), const_cast<CDWordArray*>(&ys),
                               const_cast<CDWordArray*>(&methods), newBank};
    for (auto& doc : docs)
        list.push_back(doc.get());
    return static_cast<int>(docs[0]->SendMessage(kMsgGen4, 0, reinterpret_cast<LPARAM>(list.data())));
}

// Binding k of control's namesake in source, or null.
VTCommon* SourceBinding(VTEditDoc& source, const VTControl* control, int k)
{
    VTControl* other = source.GetControlByID(static_cast<int>(control->m_id));
    return other && k < other->GetNumCommon() ? other->GetCommon(k) : nullptr;
}

// A draw of the system's generator in 0..range-1.
int Draw(double range)
{
    return std::min(static_cast<int>(range) - 1, static_cast<int>(std::rand() * range / kRandMax));
}

// The control that switches which part of a multi-part patch the others show, and its step.
struct DisplayControl {
    // 0 means that there is no display control, and RunGenerator then makes a single step per
    // patch.
    int id = 0;
    int cycle = 1;
};

// Keys with the instrument id, such as "ID 5" and "Cycle 5", win over the plain "ID" and "Cycle".
// The plain pair is read only if the instrument's own id is missing or 0, so the two pairs are
// never mixed.
DisplayControl ReadDisplayControl(const char* ini, int instrument)
{
    char idKey[24], cycleKey[24];
    std::snprintf(idKey, sizeof idKey, "ID %d", instrument);
    std::snprintf(cycleKey, sizeof cycleKey, "Cycle %d", instrument);
    DisplayControl display;
    display.id = InstrumentIniInt("Display Control", idKey, 0, ini);
    if (display.id != 0) {
        display.cycle = InstrumentIniInt("Display Control", cycleKey, 1, ini);
        return display;
    }
    display.id = InstrumentIniInt("Display Control", "ID", 0, ini);
    display.cycle = InstrumentIniInt("Display Control", "Cycle", 1, ini);
    return display;
}

// A posted move-to record that never reached its window: the record and the patch it carries.
void ReleaseMovedPatch(WPARAM, LPARAM lParam)
{
    auto* record = reinterpret_cast<Message*>(lParam);
    FreeDataFile(static_cast<DataFile*>(record->m_args[0]));
    std::free(record);
}

}  // namespace

// What tells the four generators apart.
struct VTEditDoc::GeneratorRun {
    // One of the kKind constants; it is also the number put to a panel library, and it tells
    // DrawnSource and RndCtl how to choose a value.
    int kind;
    const char* key;  // of section "Random"
    int count;
    VTDoc* destination;
    bool post;        // a destination with a window gets the record posted
    bool fits;        // the list holds what the generator needs for its patches
    std::vector<VTEditDoc*> sources;
    // Gives the document whose patch body the new patch starts as; what no rule or macro sets
    // stays as it was there.
    std::function<VTEditDoc&(int patch)> start{};
    // Before a generator macro builds the patch and before the built-in rule.
    std::function<void(int patch)> perPatch{};
    // Sets one control of the new patch, once for each display step. It is not called when a
    // template macro builds the patches.
    std::function<void(VTControl& control)> rule{};
    std::function<void()> afterPatch{};
};

// The two functions sit in an unnamed namespace, so this registration is how the bank side reaches
// them.
void InstallEditorBankMix()
{
    SetBankEditorMix(EditorBankMix);
    SetBankEditorGen4(EditorBankGen4);
}

// The first control in array order whose library accepts the kind wins.
VTControl* VTEditDoc::GetCustomRandomizeControl(int kind)
{
    for (int c = 0; c < m_controls.GetSize(); ++c) {
        VTCustomInterface* library = CustomLibraryOf(m_controls.GetAt(c));
        if (library && library->BankRandomizeSupport(kind))
            return m_controls.GetAt(c);
    }
    return nullptr;
}

// The library gets the job list unchanged, so the list layouts are part of its interface too. True
// means that it has done the whole job and its result stands, so the built-in generator must not
// run as well.
bool VTEditDoc::LibraryGenerates(int kind, void** list, LRESULT& result)
{
    VTControl* control = GetCustomRandomizeControl(kind);
    if (!control)
        return false;
    m_mixing = true;
    result = CustomLibraryOf(control)->BankRandomize(kind, reinterpret_cast<uintptr_t>(list));
    m_mixing = false;
    return true;
}

int VTEditDoc::GeneratorMacro(const char* key)
{
    char ini[256];
    if (!BuildIniFile(ini, true))
        return 0;
    // Subtracting 1 before the unsigned comparison covers both ends at once: 0 and negative
    // numbers wrap to huge values and fail, 255 becomes 254 and passes, 256 fails.
    const int macro = InstrumentIniInt("Random", key, 0, ini);
    // Only 1 to 255 name a template macro; anything else keeps the built-in rule.
    return static_cast<unsigned>(macro - 1) < 255 ? macro : 0;
}

// A non-empty "Slide IDs" list is taken as it stands, in its own order and without the tests
// below, so it can bring in controls that the automatic choice would refuse. Otherwise a control
// needs exactly one binding and a randomize type of at most 1, and must not be background, left
// out of the window size or listed as excluded.
std::vector<VTControl*> VTEditDoc::BuildControlListForRandomization(int displayId)
{
    std::vector<VTControl*> list;
    char ini[256];
    const bool hasIni = BuildIniFile(ini, true);
    if (hasIni) {
        const std::vector<int> only = IdList(ini, "Slide IDs", "Id");
        if (!only.empty()) {
            for (int id : only)
                if (VTControl* control = GetControlByID(id))
                    list.push_back(control);
            return list;
        }
    }
    std::vector<int> excluded = hasIni ? IdList(ini, "No Slide IDs", "ID") : std::vector<int>{};
    // RunGenerator steps the display control itself; a rule that also set it would change the part
    // shown in the middle of a step.
    if (displayId != 0)
        excluded.push_back(displayId);
    for (int c = 0; c < m_controls.GetSize(); ++c) {
        VTControl* control = m_controls.GetAt(c);
        VTCommon* binding = control && control->GetNumCommon() == 1 ? Binding(control) : nullptr;
        if (!binding || control->isAllBackground() || control->m_excludeFromWindowSize ||
            binding->m_randomizeType > 1 ||
            std::find(excluded.begin(), excluded.end(), control->m_id) != excluded.end())
            continue;
        list.push_back(control);
    }
    return list;
}

// Copies only the patch body, up to the shorter of the two lengths, so this document keeps its own
// data file and buffer. If either body is missing, the patch from the round before stays.
void VTEditDoc::StartFrom(VTEditDoc& source)
{
    DataFile* from = source.m_pDataFile;
    if (from && m_pDataFile && from->m_pBody && m_pDataFile->m_pBody)
        std::memcpy(m_pDataFile->m_pBody, from->m_pBody,
                    std::min(from->m_bodyLen, m_pDataFile->m_bodyLen));
}

void VTEditDoc::DeliverPatch(VTDoc* destination, int number, bool post)
{
    // The destination gets a copy because this document's data file is overwritten for the next
    // patch.
    DataFile* copy = m_pBasics && m_pDataFile ? m_pBasics->AllocDataDup(m_pDataFile) : nullptr;
    if (!copy || !destination) {
        FreeDataFile(copy);
        return;
    }
    // A new patch belongs to no bank position.
    copy->m_linkPatch = 0;
    copy->m_linkFlag = 0;
    Message record = {};
    record.m_code = kRecMoveTo;
    record.m_flags = destination->GetDocType() == kDocTypeOther ? 1 : 0;
    record.m_args[0] = copy;
    // Patch numbers in the record count from 1, so RunGenerator passes i + 1.
    SetArg(&record, 2, number);
    // A posted record outlives this function, so it has to be moved from the stack to the heap.
    // Without a window, or with post off, the record is sent directly below.
    if (CWnd* window = post ? destination->GetDocWnd() : nullptr) {
        // The window frees the record with free() once it has handled it; a record whose
        // window has gone meanwhile is freed with its patch.
        auto* posted = static_cast<Message*>(std::calloc(1, sizeof(Message)));
        if (!posted) {
            FreeDataFile(copy);
            return;
        }
        *posted = record;
        PostOwnedMessage(window, kMsgRecordPosted, 0, reinterpret_cast<LPARAM>(posted), &ReleaseMovedPatch);
        return;
    }
    // SendMessage returns only after the record is handled, so the one on the stack will do.
    destination->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
}

// The common course of the four generators: offer the job to a panel library, check it, then for
// each patch copy a starting body, set the controls by macro or rule, and deliver. The library
// comes before the fits test, so it may accept a job that the built-in generator cannot do.
// Returns 0 when done and 1 when the job is refused; an unfit job for no patches counts as done.
LRESULT VTEditDoc::RunGenerator(const GeneratorRun& run, void** list)
{
    LRESULT result = 0;
    if (LibraryGenerates(run.kind, list, result))
        return result;
    if (!run.fits)
        return run.count > 0 ? 1 : 0;
    // Kept in members because a generator macro comes back through GeneratorMessage, and RndCtl
    // has no other way to learn the kind and the sources.
    m_generatorKind = run.kind;
    m_generatorSources = run.sources;
    LoadSubTemplates();
    for (VTEditDoc* source : run.sources)
        source->LoadSubTemplates();

    char ini[256];
    const DisplayControl display =
        BuildIniFile(ini, true) && m_pInfo ? ReadDisplayControl(ini, m_pInfo->m_instrumentId)
                                           : DisplayControl{};
    // A cycle of 0 in the ini file would be a division by zero in the step count below.
    if (display.cycle == 0) {
        m_generatorSources.clear();
        return 1;
    }
    const std::vector<VTControl*> controls = BuildControlListForRandomization(display.id);
    VTControl* shown = display.id != 0 ? GetControlByID(display.id) : nullptr;
    int low = 0, high = 0, steps = 1;
    if (shown) {
        shown->GetMinMax(low, high);
        // A display range of 0 to 7 with a cycle of 2 gives 4 steps, at values 0, 2, 4 and 6. The
        // lower limit of 1 keeps one pass when the cycle exceeds the range.
        steps = std::max(1, (high - low + 1) / display.cycle);
    }
    const int macro = GeneratorMacro(run.key);

    m_mixing = true;
    for (int i = 0; i < run.count; ++i) {
        // This must come first in each round, since it overwrites the whole body and would undo
        // whatever a macro or rule had set.
        StartFrom(run.start(i));
        if (run.perPatch)
            run.perPatch(i);
        // A macro replaces the rule and the display steps together, so it has to go through the
        // parts of the patch itself.
        if (macro) {
            ExecuteMacro(macro);
        } else {
            for (int s = 0; s < steps; ++s) {
                // The sources and this document are switched to the same part, so that a control
                // read from a source and written here means the same part in both.
                if (shown) {
                    const int value = s * display.cycle + low;
                    for (VTEditDoc* doc : run.sources)
                        if (VTCommon* binding = Binding(doc->GetControlByID(display.id)))
                            doc->Callback()->SetDataOnly(binding, value, false);
                    m_pCallback->SetDataOnly(Binding(shown), value, false);
                }
                for (VTControl* control : controls)
                    run.rule(*control);
            }
        }
        DeliverPatch(run.destination, i + 1, run.post);
        // Runs after delivery, so a change made here first affects the next patch.
        if (run.afterPatch)
            run.afterPatch();
    }
    m_mixing = false;
    // The sources are the caller's documents: none is kept past the run.
    m_generatorSources.clear();
    return 0;
}

namespace {

// Copies binding k of `to` from its namesake in source, raw.
void CopyBinding(VTCallback& callback, VTControl& to, int k, VTEditDoc* source)
{
    VTCommon* from = source ? SourceBinding(*source, &to, k) : nullptr;
    if (from && to.GetCommon(k))
        callback.SetDataOnly(to.GetCommon(k), source->Callback()->GetData(from), false);
}

}  // namespace

// Each call draws anew. For mix and blend, a threshold of 2500 takes the first source for draws 0
// to 2499, a quarter of the time; 0 always gives the second and 10000 always the first. Null means
// that the number of sources does not suit the kind, or that the kind does not draw, as with
// morph.
VTEditDoc* VTEditDoc::DrawnSource()
{
    const std::vector<VTEditDoc*>& s = m_generatorSources;
    switch (m_generatorKind) {
    case kKindMix:
    case kKindBlend:
        return s.size() == 2 ? s[m_mixThreshold <= Draw(10000.0) ? 1 : 0] : nullptr;
    case kKindMixAll:
        return s.empty() ? nullptr : s[static_cast<size_t>(Draw(static_cast<double>(s.size())))];
    case kKindGen4: {
        if (s.size() != 4)
            return nullptr;
        // With y = 30 and x = 60 the splits are 30, 100 and 160, so the corners get 30, 70, 60 and
        // 40 of the 200 draws. These are the same shares that Gen4Average uses as weights.
        const int t = Draw(200.0);
        return s[t < m_gen4Y ? 0 : t < m_gen4Split1 ? 1 : t < m_gen4Split2 ? 2 : 3];
    }
    default:
        return nullptr;
    }
}

// The source is drawn inside the loop, so bindings of one control can come from different sources.
void VTEditDoc::CopyDrawnBindings(VTControl& control)
{
    for (int k = 0; k < control.GetNumCommon(); ++k)
        CopyBinding(*m_pCallback, control, k, DrawnSource());
}

// The four weights add up to 200, hence the divisor. With y = 30 and x = 60, corner values 100,
// 50, 0 and 20 give 3000 + 3500 + 0 + 800 = 7300, and 7300 / 200 is cut to 36. The 64-bit sum
// keeps large values from overflowing when weighted.
int VTEditDoc::Gen4Average(VTControl& control)
{
    // A corner without the control adds nothing.
    const int weights[4] = {m_gen4YWeight, 100 - m_gen4YWeight, m_gen4X, 100 - m_gen4X};
    int64_t sum = 0;
    for (size_t c = 0; c < std::min<size_t>(4, m_generatorSources.size()); ++c) {
        VTEditDoc& corner = *m_generatorSources[c];
        if (VTCommon* from = SourceBinding(corner, &control, 0))
            sum += static_cast<int64_t>(weights[c]) * corner.Callback()->GetData(from);
    }
    return static_cast<int>(sum / 200);
}

// From 0 to 100 over 8 patches, step 3 gives 37.5, rounded to 38. Step 0 is exactly va, and the
// last step, 7, gives 88, so vb itself is not reached. A toggle has nothing in between and changes
// over at half the count. The cast cuts towards zero, so negative values are rounded by their own
// branch: -12.5 becomes -13.
int VTEditDoc::MorphValue(int va, int vb, bool toggle) const
{
    const int i = m_morphStep;
    const int n = m_morphCount;
    if (n <= 0)
        return va;
    if (toggle)
        return i < n / 2 ? va : vb;
    const double exact = va + static_cast<double>(vb - va) / n * i;
    const int v = static_cast<int>(exact);
    const double fraction = exact - v;
    return v + (exact >= 0 && fraction > 0.49 ? 1 : exact < 0 && fraction < -0.49 ? -1 : 0);
}

LRESULT VTEditDoc::MixAndBlend(void** list)
{
    if (!list || !m_pCallback)
        return 1;
    auto* a = static_cast<VTEditDoc*>(list[1]);
    auto* b = static_cast<VTEditDoc*>(list[2]);
    const int count = static_cast<int>(Number(list[4]));
    const bool blend = Number(list[5]) == 1;
    m_mixThreshold = static_cast<int>(Number(list[3]));
    GeneratorRun run{.kind = blend ? kKindBlend : kKindMix,
                     .key = blend ? "Blend" : "Mix",
                     .count = count,
                     .destination = static_cast<VTDoc*>(list[0]),
                     .post = true,
                     .fits = a && b,
                     .sources = {a, b}};
    // Mix starts its patches from the two sources in turn, blend takes the first for the first
    // half and the second for the rest. This settles whatever the control list does not cover.
    run.start = [&](int i) -> VTEditDoc& {
        return blend ? (i < count / 2 ? *a : *b) : (i % 2 == 0 ? *a : *b);
    };
    run.rule = [this](VTControl& control) { CopyDrawnBindings(control); };
    run.afterPatch = [&] {
        // For 16 patches the threshold rises by 625 after each one, so later patches draw more of
        // their bindings from the first source.
        if (blend && count > 0)
            m_mixThreshold += 10000 / count;
    };
    return RunGenerator(run, list);
}

LRESULT VTEditDoc::MixAll(void** list, int entries)
{
    // A library's Mix All takes a single source too; the built-in one needs two (below).
    if (!list || !m_pCallback || entries < 4)
        return 1;
    std::vector<VTEditDoc*> sources;
    // Empty entries are skipped, which also drops the null that ends the list.
    for (int e = 3; e < entries; ++e)
        if (list[e])
            sources.push_back(static_cast<VTEditDoc*>(list[e]));
    const int n = static_cast<int>(sources.size());
    GeneratorRun run{.kind = kKindMixAll,
                     .key = "MixAll",
                     .count = static_cast<int>(Number(list[0])),
                     .destination = static_cast<VTDoc*>(list[1]),
                     .post = true,
                     .fits = n >= 2,
                     .sources = sources};
    // Called only once the run is known to fit, so n is at least 2 here and the remainder is
    // defined.
    run.start = [&](int i) -> VTEditDoc& { return *sources[static_cast<size_t>(i % n)]; };
    run.rule = [this](VTControl& control) { CopyDrawnBindings(control); };
    return RunGenerator(run, list);
}

LRESULT VTEditDoc::Gen4(void** list)
{
    if (!list || !m_pCallback)
        return 1;
    const int count = static_cast<int>(Number(list[0]));
    const auto* xs = static_cast<const CDWordArray*>(list[1]);
    const auto* ys = static_cast<const CDWordArray*>(list[2]);
    const auto* modes = static_cast<const CDWordArray*>(list[3]);
    std::vector<VTEditDoc*> sources;
    for (int e = 6; e < 10; ++e)
        if (list[e])
            sources.push_back(static_cast<VTEditDoc*>(list[e]));
    // One point per patch, each coordinate a percentage, and all four corners.
    bool fits = xs && ys && modes && sources.size() == 4 && xs->GetSize() >= count &&
                ys->GetSize() >= count && modes->GetSize() >= count;
    // A coordinate above 100 would make a weight in Gen4Average negative. The test of fits in the
    // loop condition keeps missing or short arrays from being read.
    for (int i = 0; fits && i < count; ++i)
        fits = (*xs)[i] <= 100 && (*ys)[i] <= 100;
    GeneratorRun run{.kind = kKindGen4,
                     .key = "Gen4",
                     .count = count,
                     .destination = static_cast<VTDoc*>(list[4]),
                     .post = false,
                     .fits = fits,
                     .sources = sources};
    run.start = [&](int i) -> VTEditDoc& { return *sources[static_cast<size_t>(i % 4)]; };
    // Must be set before either a macro or the rule runs, as both read the point from these
    // members. The y value serves twice: as the first split for random draws and as the weight for
    // averages.
    run.perPatch = [&](int i) {
        m_gen4Random = static_cast<int>((*modes)[i]);
        m_gen4Y = m_gen4YWeight = static_cast<int>((*ys)[i]);
        m_gen4X = static_cast<int>((*xs)[i]);
        m_gen4Split1 = 100;
        m_gen4Split2 = m_gen4X + 100;
        m_gen4Total = 200;
    };
    // A non-zero method draws a corner for each binding. With 0, the average of the corners' first
    // bindings is written to all bindings of the control.
    run.rule = [&](VTControl& control) {
        if (m_gen4Random) {
            CopyDrawnBindings(control);
            return;
        }
        const int value = Gen4Average(control);
        for (int k = 0; k < control.GetNumCommon(); ++k)
            if (VTCommon* binding = control.GetCommon(k))
                m_pCallback->SetDataOnly(binding, value, false);
    };
    return RunGenerator(run, list);
}

LRESULT VTEditDoc::Morph(void** list)
{
    if (!list || !m_pCallback)
        return 1;
    auto* a = static_cast<VTEditDoc*>(list[1]);
    auto* b = static_cast<VTEditDoc*>(list[2]);
    const int count = static_cast<int>(Number(list[4]));
    GeneratorRun run{.kind = kKindMorph,
                     .key = "Morph",
                     .count = count,
                     .destination = static_cast<VTDoc*>(list[0]),
                     .post = true,
                     .fits = a && b,
                     .sources = {a, b}};
    // Controls that the rule passes over keep these values, so they change from the first source
    // to the second at the middle of the bank.
    run.start = [&](int i) -> VTEditDoc& { return i < count / 2 ? *a : *b; };
    run.perPatch = [&](int i) {
        m_morphStep = i;
        m_morphCount = count;
    };
    // Only a first binding of randomize type 0 that is neither text nor graph is morphed, and only
    // if both sources have it.
    run.rule = [&](VTControl& control) {
        VTCommon* main = control.GetCommon(0);
        if (!main || main->m_randomizeType != 0 || control.m_type == kTypeString ||
            control.m_type == kTypeGraph)
            return;
        VTCommon* fromA = SourceBinding(*a, &control, 0);
        VTCommon* fromB = SourceBinding(*b, &control, 0);
        if (!fromA || !fromB)
            return;
        m_pCallback->SetDataOnly(main,
                                 MorphValue(a->Callback()->GetData(fromA),
                                            b->Callback()->GetData(fromB),
                                            control.m_type == kTypeToggle),
                                 false);
    };
    return RunGenerator(run, list);
}

// Gives the sources this document's current variables before values are taken from them, so both
// sides work from the same state. This document is skipped because memcpy must not be given
// overlapping memory.
void VTEditDoc::RndSyncVars()
{
    for (VTEditDoc* source : m_generatorSources)
        if (source && source != this)
            std::memcpy(source->m_extras.m_vars.Data(), m_extras.m_vars.Data(), EdVars::Bytes());
}

// The macro's counterpart to the built-in rules. It takes a source's value through GetVal, where
// the mix rules copy raw binding data, and it quietly passes over a control that is missing, not
// editable or not fit for randomizing.
void VTEditDoc::RndCtl(VTControl* control)
{
    VTCommon* binding = control && control->GetNumCommon() == 1 ? Binding(control) : nullptr;
    if (!binding || !m_pCallback || !control->isEditCtl() || control->m_excludeFromWindowSize ||
        binding->m_randomizeType > 1)
        return;
    const bool continuous = binding->m_randomizeType == 0;
    const int id = static_cast<int>(control->m_id);
    // An average makes sense only on a continuous scale, so with randomize type 1 the starting
    // body's value stays.
    if (m_generatorKind == kKindGen4 && !m_gen4Random) {
        if (continuous && m_generatorSources.size() == 4)
            m_pCallback->SetDataOnly(binding, Gen4Average(*control), false);
        return;
    }
    if (m_generatorKind == kKindMorph) {
        if (!continuous || m_generatorSources.size() != 2 ||
            std::find(std::begin(kNotMorphed), std::end(kNotMorphed), control->m_type) !=
                std::end(kNotMorphed))
            return;
        // One draw goes unused here, so that a morph takes its turn of the generator.
        (void)std::rand();
        VTControl* a = m_generatorSources[0]->GetControlByID(id);
        VTControl* b = m_generatorSources[1]->GetControlByID(id);
        // Both bindings are tested before GetVal is called, as either source may lack the control.
        if (Binding(a) && Binding(b))
            m_pCallback->SetDataOnly(
                binding, MorphValue(a->GetVal(), b->GetVal(), control->m_type == kTypeToggle),
                false);
        return;
    }
    // Reached by mix, blend, mix-all and the random form of the four-corner generator. Outside a
    // run the source list is empty, so nothing is drawn and the control stays as it is.
    VTEditDoc* source = DrawnSource();
    VTControl* from = source ? source->GetControlByID(id) : nullptr;
    if (from && (m_generatorKind != kKindGen4 || Binding(from)))
        m_pCallback->SetDataOnly(binding, from->GetVal(), false);
}

void VTEditDoc::RndCtl(int controlId)
{
    RndSyncVars();
    RndCtl(GetControlByID(controlId));
}

void VTEditDoc::RndList(int table)
{
    RndSyncVars();
    // A copy: a store macro run by a value may load tables anew.
    const std::vector<int> ids = m_multiTable.GetTableSize(table) > 0
                                     ? *m_multiTable.GetTable(table)
                                     : std::vector<int>{};
    // Each id is looked up when its turn comes, because a store macro run by an earlier value may
    // have changed the controls; an id that is not found is passed over.
    for (int id : ids)
        RndCtl(GetControlByID(id));
}

void VTEditDoc::RndLayer(int64_t layer)
{
    if (layer < 0 || layer >= eddoc::kListedLayers) {
        char line[96];
        std::snprintf(line, sizeof line, "Layer %lld cannot be randomized: only layers 0 to %d",
                      static_cast<long long>(layer), eddoc::kListedLayers - 1);
        Monitor(line);
        return;
    }
    RndSyncVars();
    // The exclusion holds for one layer only: it is taken and cleared here, so the next layer runs
    // without it unless it is set again.
    const int excluded = std::exchange(m_layerExclusionTable, 0);
    // The control array in order, as the template's layer list holds it; that list follows
    // only a window's sorting and would still hold controls a macro has removed.
    std::vector<VTControl*> controls;
    // The controls are gathered before the first is set, since a store macro started by RndCtl may
    // change the array while it is being walked.
    for (int c = 0; c < m_controls.GetSize(); ++c) {
        VTControl* control = m_controls.GetAt(c);
        if (control && control->m_layer == layer &&
            !(excluded != 0 && m_multiTable.isInTable(excluded, control->m_id)))
            controls.push_back(control);
    }
    for (VTControl* control : controls)
        RndCtl(control);
}

// True means that the message was handled. Only the four generators write the result; the messages
// that randomize controls leave it as the caller set it.
bool VTEditDoc::GeneratorMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // This is a list only for the four generator messages, and the others must not follow it.
    auto** list = reinterpret_cast<void**>(lParam);
    switch (message) {
    case kMsgMixAndBlend:
        result = MixAndBlend(list);
        return true;
    case kMsgMixAll:
        result = MixAll(list, static_cast<int>(wParam));
        return true;
    case kMsgGen4:
        result = Gen4(list);
        return true;
    case kMsgMorph:
        result = Morph(list);
        return true;
    case kMsgRndLayer:
        // The full width is passed on so that the range test in RndLayer sees the whole number;
        // cut to an int, a huge one could pass for a valid layer.
        RndLayer(static_cast<int64_t>(wParam));
        return true;
    case kMsgRndCtl:
        RndCtl(static_cast<int>(wParam));
        return true;
    case kMsgRndList:
        RndList(static_cast<int>(wParam));
        return true;
    case kMsgLayerExclusion:
        // Has to arrive before the layer message it is meant for, which uses it up.
        m_layerExclusionTable = static_cast<int>(wParam);
        return true;
    default:
        return false;
    }
}
