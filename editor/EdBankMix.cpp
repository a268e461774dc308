// The bank editor's mix, blend, morph and mix-all for instruments with an editor: windowless
// editor documents of the extracted patches build each new patch through their controls, so
// number maps, masks and store macros apply, and hand it to the new bank.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bank/VTBankDoc.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "controls/VTCustomInterface.h"
#include "core/InstrumentIni.h"
#include "editor/EdDocMessages.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"

namespace {

constexpr int kRecordMessage = 0x8000;
constexpr BYTE kRecMoveTo = 35;
constexpr int kMsgLoadTemplate = 33223;
constexpr int kMsgMixAndBlend = 33224;
constexpr int kMsgMixAll = 33225;
constexpr int kMsgMorph = 33227;
constexpr int kMsgBankFile = 33012;
constexpr double kRandMax = 2147483647.0;
constexpr int kTypeToggle = 1, kTypeString = 5, kTypeGraph = 6;
// The generator kinds a panel library is asked about.
constexpr int kKindMix = 0, kKindMixAll = 1, kKindBlend = 2, kKindMorph = 4;

intptr_t Number(void* entry) { return reinterpret_cast<intptr_t>(entry); }

int EditorBankMix(VTBankDoc* newBank, DataFile** patches, int count, int value, int kind,
                  VTBasics* basics)
{
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    for (int i = 0; i < count; ++i) {
        VTEditDoc* doc = CreateVTEditDoc(nullptr, patches[i], basics, nullptr, nullptr);
        if (!doc) {
            for (int j = i; j < count; ++j)
                FreeDataFile(patches[j]);
            return 1;
        }
        doc->m_ownsDataFile = 1;
        docs.emplace_back(doc);
    }
    const Synth* bank =
        GetSynth(reinterpret_cast<DataFile*>(newBank->SendMessage(kMsgBankFile, 0, 0)));
    const int bankPatches = bank ? static_cast<int>(bank->m_patchCount) : 0;
    if (!basics || basics->MainEnvironment(-1) == 0)
        for (auto& doc : docs)
            doc->SendMessage(kMsgLoadTemplate, 0, 0);
    std::vector<void*> list;
    const auto entry = [](intptr_t n) { return reinterpret_cast<void*>(n); };
    if (kind >= 0 && kind <= 2 && docs.size() == 3) {
        list = {newBank, docs[1].get(), docs[2].get(), entry(value), entry(bankPatches),
                entry(kind)};
        return static_cast<int>(docs[0]->SendMessage(kind == 2 ? kMsgMorph : kMsgMixAndBlend, 0,
                                                     reinterpret_cast<LPARAM>(list.data())));
    }
    if (kind == 3 && docs.size() >= 3) {
        list = {entry(bankPatches), newBank};
        for (auto& doc : docs)
            list.push_back(doc.get());
        return static_cast<int>(
            docs[0]->SendMessage(kMsgMixAll, static_cast<WPARAM>(list.size()),
                                 reinterpret_cast<LPARAM>(list.data())));
    }
    return 1;
}

// Binding k of control's namesake in source, or null.
VTCommon* SourceBinding(VTEditDoc& source, const VTControl* control, int k)
{
    VTControl* other = source.GetControlByID(static_cast<int>(control->m_id));
    return other && k < other->GetNumCommon() ? other->GetCommon(k) : nullptr;
}

}  // namespace

void InstallEditorBankMix() { SetBankEditorMix(EditorBankMix); }

bool VTEditDoc::LibraryGenerates(int kind, void** list, LRESULT& result)
{
    for (int c = 0; c < m_controls.GetSize(); ++c) {
        VTCustomInterface* library = CustomLibraryOf(m_controls.GetAt(c));
        if (!library || !library->BankRandomizeSupport(kind))
            continue;
        m_mixing = true;
        result = library->BankRandomize(kind, reinterpret_cast<uintptr_t>(list));
        m_mixing = false;
        return true;
    }
    return false;
}

int VTEditDoc::GeneratorMacro(const char* key)
{
    char ini[520];
    if (!CreateIni(ini, sizeof ini))
        return 0;
    const int macro = InstrumentIniInt("Random", key, 0, ini);
    // Only 1 to 255 name a template macro; anything else keeps the built-in rule.
    return static_cast<unsigned>(macro - 1) < 255 ? macro : 0;
}

void VTEditDoc::StartFrom(VTEditDoc& source)
{
    DataFile* from = source.m_pDataFile;
    if (from && m_pDataFile && from->m_pBody && m_pDataFile->m_pBody)
        std::memcpy(m_pDataFile->m_pBody, from->m_pBody,
                    std::min(from->m_bodyLen, m_pDataFile->m_bodyLen));
}

void VTEditDoc::DeliverPatch(VTDoc* destination, int number)
{
    DataFile* copy = m_pBasics && m_pDataFile ? m_pBasics->AllocDataDup(m_pDataFile) : nullptr;
    if (!copy || !destination)
        return;
    Message record = {};
    record.m_code = kRecMoveTo;
    record.m_args[0] = copy;
    record.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(number));
    destination->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
}

void VTEditDoc::CopyEachBinding(const std::function<VTEditDoc*()>& pick)
{
    for (int c = 0; c < m_controls.GetSize(); ++c) {
        VTControl* control = m_controls.GetAt(c);
        if (!control)
            continue;
        for (int k = 0; k < control->GetNumCommon(); ++k) {
            VTEditDoc* source = pick();
            VTCommon* from = source ? SourceBinding(*source, control, k) : nullptr;
            if (from && control->GetCommon(k))
                m_pCallback->SetDataOnly(control->GetCommon(k),
                                         source->Callback()->GetData(from), false);
        }
    }
}

LRESULT VTEditDoc::MixAndBlend(void** list)
{
    if (!list || !m_pCallback)
        return 1;
    auto* a = static_cast<VTEditDoc*>(list[1]);
    auto* b = static_cast<VTEditDoc*>(list[2]);
    int threshold = static_cast<int>(Number(list[3]));
    const int count = static_cast<int>(Number(list[4]));
    const bool blend = Number(list[5]) == 1;
    LRESULT result = 0;
    if (LibraryGenerates(blend ? kKindBlend : kKindMix, list, result))
        return result;
    const int macro = GeneratorMacro(blend ? "Blend" : "Mix");
    m_mixing = true;
    for (int i = 0; i < count; ++i) {
        StartFrom(blend ? (i < count / 2 ? *a : *b) : (i % 2 == 0 ? *a : *b));
        if (macro)
            ExecuteMacro(macro);
        else
            CopyEachBinding([&] {
                const int x = static_cast<int>(std::rand() * 10000.0 / kRandMax);
                return threshold <= x ? b : a;
            });
        DeliverPatch(static_cast<VTDoc*>(list[0]), i + 1);
        if (blend)
            threshold += 10000 / count;
    }
    m_mixing = false;
    return 0;
}

LRESULT VTEditDoc::MixAll(void** list, int entries)
{
    if (!list || !m_pCallback || entries < 5)
        return 1;
    const int count = static_cast<int>(Number(list[0]));
    std::vector<VTEditDoc*> sources;
    for (int e = 3; e < entries; ++e)
        sources.push_back(static_cast<VTEditDoc*>(list[e]));
    const int n = static_cast<int>(sources.size());
    LRESULT result = 0;
    if (LibraryGenerates(kKindMixAll, list, result))
        return result;
    const int macro = GeneratorMacro("MixAll");
    m_mixing = true;
    for (int i = 0; i < count; ++i) {
        StartFrom(*sources[static_cast<size_t>(i % n)]);
        if (macro)
            ExecuteMacro(macro);
        else
            CopyEachBinding([&] {
                const int k = std::min(n - 1, static_cast<int>(std::rand() * double(n) / kRandMax));
                return sources[static_cast<size_t>(k)];
            });
        DeliverPatch(static_cast<VTDoc*>(list[1]), i + 1);
    }
    m_mixing = false;
    return 0;
}

LRESULT VTEditDoc::Morph(void** list)
{
    if (!list || !m_pCallback)
        return 1;
    auto* a = static_cast<VTEditDoc*>(list[1]);
    auto* b = static_cast<VTEditDoc*>(list[2]);
    const int count = static_cast<int>(Number(list[4]));
    LRESULT result = 0;
    if (LibraryGenerates(kKindMorph, list, result))
        return result;
    const int macro = GeneratorMacro("Morph");
    m_mixing = true;
    for (int i = 0; i < count; ++i) {
        StartFrom(i < count / 2 ? *a : *b);
        if (macro) {
            ExecuteMacro(macro);
            DeliverPatch(static_cast<VTDoc*>(list[0]), i + 1);
            continue;
        }
        for (int c = 0; c < m_controls.GetSize(); ++c) {
            VTControl* control = m_controls.GetAt(c);
            VTCommon* main = control ? control->GetCommon(0) : nullptr;
            if (!main || main->m_randomizeType != 0 || control->m_type == kTypeString ||
                control->m_type == kTypeGraph)
                continue;
            VTCommon* fromA = SourceBinding(*a, control, 0);
            VTCommon* fromB = SourceBinding(*b, control, 0);
            if (!fromA || !fromB)
                continue;
            const int va = a->Callback()->GetData(fromA);
            const int vb = b->Callback()->GetData(fromB);
            int v = i < count / 2 ? va : vb;
            if (control->m_type != kTypeToggle) {
                const double exact = va + static_cast<double>(vb - va) / count * i;
                v = static_cast<int>(exact);
                const double fraction = exact - v;
                v += exact >= 0 && fraction > 0.49 ? 1 : exact < 0 && fraction < -0.49 ? -1 : 0;
            }
            m_pCallback->SetDataOnly(main, v, false);
        }
        DeliverPatch(static_cast<VTDoc*>(list[0]), i + 1);
    }
    m_mixing = false;
    return 0;
}

bool VTEditDoc::GeneratorMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    auto** list = reinterpret_cast<void**>(lParam);
    switch (message) {
    case kMsgMixAndBlend:
        result = MixAndBlend(list);
        return true;
    case kMsgMixAll:
        result = MixAll(list, static_cast<int>(wParam));
        return true;
    case kMsgMorph:
        result = Morph(list);
        return true;
    default:
        return false;
    }
}
