// Host parameters: bindings by VST id, the answers to a host's questions, and templates merged
// from sub-templates for the host's parameter list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "core/InstrumentIni.h"
#include "hostshim/Wnd.h"
#include "templates/VTAutomationData.h"
#include "templates/VTTemplate.h"

namespace {

// Marks a binding that has no VST id. BuildCommonsByVstID passes such bindings over and
// OffsetVstId leaves them unmoved.
constexpr WORD kNoVstId = 0xFFFF;

// Every binding of every control, in control order.
template <typename Fn>
void ForEachCommon(VTControlArray& controls, Fn fn)
{
    for (int i = 0; i < controls.GetSize(); ++i) {
        VTControl* control = controls.GetAt(i);
        for (int c = 0; c < control->GetNumCommon(); ++c) {
            if (VTCommon* common = control->GetCommon(c))
                fn(*control, *common);
        }
    }
}

DWORD TypeId(const Synth* synth) { return synth ? synth->m_instrumentId : 0; }

// A binding's host parameter id follows its VST id.
void SetVstId(VTCommon& c, WORD id)
{
    c.m_vstId = id;
    c.m_hostEvent.m_parameterId = c.HostParameterId();
}

// The last `keep` characters of text into out.
void Tail(const char* text, size_t keep, char* out)
{
    // out needs room for keep + 1 characters. With keep 127, a name of 130 characters is copied
    // from its fourth one on; a shorter name is copied whole.
    const size_t n = std::strlen(text);
    std::strcpy(out, text + (n > keep ? n - keep : 0));
}

}  // namespace

// The id carries the instrument id in its upper 16 bits and the VST id in the lower ones:
// instrument 5 with VST id 3 gives 0x50003. A binding without a control gets nothing but its id,
// the other members staying zero.
Vst3Info MakeVst3Info(VTCommon& binding, const Synth* synth)
{
    Vst3Info info{};
    info.id = TypeId(synth) << 16 | binding.m_vstId;
    if (VTControl* control = binding.m_pControl) {
        Tail(control->m_name, 127, info.title);
        Tail(control->m_name, 31, info.shortTitle);
        info.stepCount = control->GetRange(&binding);
        const int low = control->GetLowVal(&binding);
        const int value = std::clamp(binding.m_default, binding.GetLow(), binding.GetHigh());
        // The default as a fraction of the range. stepCount counts values, not gaps, hence the -
        // 1: with low 0, 128 values and default 64 it is 64 / 127, about 0.504. A single value
        // would divide by zero, so it gives 0.
        info.defaultValue = info.stepCount > 1
                                ? static_cast<float>(value - low) /
                                      static_cast<float>(info.stepCount - 1)
                                : 0.0f;
    }
    return info;
}

void VTTemplate::BuildCommonsByVstID(bool)
{
    // Rebuilt whole, so that bindings deleted since do not stay in it.
    int highest = -1;
    ForEachCommon(m_controls, [&](VTControl&, VTCommon& c) {
        if (c.m_vstId != kNoVstId)
            highest = std::max(highest, static_cast<int>(c.m_vstId));
    });
    // A highest id of 7 gives 8 slots, null where no binding has that id; no ids at all give an
    // empty table. The slots are plain pointers, so the table must be rebuilt when controls are
    // deleted or ids change.
    m_commonsByVstId.assign(static_cast<size_t>(highest + 1), nullptr);
    ForEachCommon(m_controls, [&](VTControl& control, VTCommon& c) {
        if (c.m_vstId == kNoVstId)
            return;
        VTCommon*& entry = m_commonsByVstId[c.m_vstId];
        const bool named = control.m_name[0] != 0;
        // Bindings may share an id. The first takes the slot, and an unnamed control never
        // displaces it. A named control displaces an unnamed one, and also a named one unless its
        // own type is 1 or 11: of two named controls, types 11 then 4 leave the second, types 4
        // then 11 the first.
        if (!entry || (named && (!entry->m_pControl || !entry->m_pControl->m_name[0] ||
                                 (control.m_type != 1 && control.m_type != 11))))
            entry = &c;
    });
}

VTCommon* VTTemplate::GetCommonByVstID(int id)
{
    return id >= 0 && id < static_cast<int>(m_commonsByVstId.size())
               ? m_commonsByVstId[static_cast<size_t>(id)]
               : nullptr;
}

// Plugin ids count from 1 and VST ids from 0, so plugin id 1 becomes VST id 0. -1 takes the VST id
// away, and 0 keeps the one already set. GetCommonByVstID finds the new numbers only after
// BuildCommonsByVstID has run.
void VTTemplate::PluginIdToVstId()
{
    ForEachCommon(m_controls, [](VTControl&, VTCommon& c) {
        if (c.m_pluginId == -1)
            SetVstId(c, kNoVstId);
        else if (c.m_pluginId > 0)
            SetVstId(c, static_cast<WORD>(c.m_pluginId - 1));
    });
}

// Walking the table rather than the controls gives one entry per id, in rising order. Base 2 and
// id 5 give 0x20005.
void VTTemplate::BuildParameterList(CDWordArray& out, int base)
{
    for (VTCommon* c : m_commonsByVstId) {
        if (c)
            out.Add(static_cast<DWORD>(c->m_vstId) | static_cast<DWORD>(base) << 16);
    }
}

int VTTemplate::GetParameterInfo(int id, char* name, int& min, int& max, int&)
{
    VTCommon* c = GetCommonByVstID(id);
    if (!c || !c->m_pControl)
        return 0;
    c->m_pControl->VstParameterName(static_cast<unsigned long>(id), name);
    min = c->GetLow();
    max = c->GetHigh();
    return 1;
}

int VTTemplate::GetParameterInfo2(int id, char* name, int& min, int& max, int& unused,
                                  unsigned& kind)
{
    if (!GetParameterInfo(id, name, min, max, unused))
        return 0;
    // This second lookup needs no null check, since GetParameterInfo has just succeeded for the
    // same id.
    const int type = GetCommonByVstID(id)->m_pControl->m_type;
    kind = type == 4 || type == 11 || type == 30 ? 2 : type == 1 || type == 27 ? 1 : 0;
    return 1;
}

// out is not emptied first; the k-th text added, counted from 0, belongs to GetLow() + k.
int VTTemplate::GetParameterValueStrings(int id, CStringArray& out)
{
    VTCommon* c = GetCommonByVstID(id);
    if (!c || !c->m_pControl)
        return 0;
    char text[256];
    for (int v = c->GetLow(); v <= c->GetHigh(); ++v) {
        c->m_pControl->GetStringForValue(text, sizeof text, v);
        out.Add(text);
    }
    return 1;
}

int VTTemplate::GetStringListForControl(int id, CStringArray& out)
{
    return GetParameterValueStrings(id, out);
}

// out must hold 256 characters.
int VTTemplate::GetParameterValueString(unsigned id, float value, char* out)
{
    VTCommon* c = GetCommonByVstID(static_cast<int>(id));
    if (!c || !c->m_pControl)
        return 0;
    c->m_pControl->GetStringForValue(out, 256, c->VstFloatToInt(value));
    return 1;
}

// Tries the text of each value from low to high, ignoring case, and the first match wins. With
// values 0 to 4, a match at 1 gives 0.25. A range of one value is refused, as it would divide by
// zero; value is written on a match only.
int VTTemplate::GetParameterStringValue(unsigned id, char* text, double& value)
{
    VTCommon* c = GetCommonByVstID(static_cast<int>(id));
    if (!c || !c->m_pControl || !text)
        return 0;
    const int lo = c->GetLow(), hi = c->GetHigh();
    if (lo == hi)
        return 0;
    char shown[256];
    for (int k = 0; k <= hi - lo; ++k) {
        c->m_pControl->GetStringForValue(shown, sizeof shown, lo + k);
        if (strcasecmp(shown, text) == 0) {
            value = static_cast<double>(k) / (hi - lo);
            return 1;
        }
    }
    return 0;
}

// A positive offset is added to the ids as they stand, so a second call moves them further. Zero
// and negative offsets leave them alone.
void VTTemplate::OffsetVstId(int offset)
{
    m_lastVstOffset = offset;
    if (offset > 0) {
        ForEachCommon(m_controls, [offset](VTControl&, VTCommon& c) {
            if (c.m_vstId != kNoVstId)
                SetVstId(c, static_cast<WORD>(c.m_vstId + offset));
        });
        BuildCommonsByVstID(false);
    }
    char ini[256];
    const int upper =
        BuildIniFile(ini, true) ? InstrumentIniInt("ID Limit", "VST Upper ID", 0, ini) : 0;
    const int plus = std::max(offset, 0);
    // With offset 100, a limit of -1 gives 99, just below the moved ids, and a limit of 500 gives
    // 600. A limit of 0, which is also what an absent entry gives, moves up the value already
    // held.
    if (upper == -1)
        m_wndo.m_highVstId = offset < 0 ? kNoVstId : static_cast<WORD>(offset - 1);
    else if (upper != 0)
        m_wndo.m_highVstId = static_cast<WORD>(upper + plus);
    else
        m_wndo.m_highVstId = static_cast<WORD>(m_wndo.m_highVstId + plus);
}

// The place of the binding's host parameter id in the list becomes its VST id: in {70, 90} the id
// 90 gets 1. The first match counts, and an id not listed leaves the binding without a VST id.
void CommonSetVstIDForAutomationManager(VTCommon& binding, const VTAutomationData& data)
{
    const DWORD wanted = binding.HostParameterId();
    WORD place = kNoVstId;
    for (int i = 0; i < data.m_pluginIds.GetSize() && i < kNoVstId; ++i) {
        if (data.m_pluginIds.GetAt(i) == wanted) {
            place = static_cast<WORD>(i);
            break;
        }
    }
    SetVstId(binding, place);
}

void VTTemplate::SetVstIDsForAutomationManager(VTAutomationData* data)
{
    VTBasics* basics = m_pBasics ? m_pBasics : (m_pCallback ? m_pCallback->GetVTBasics() : nullptr);
    if (!data || !basics || basics->MainEnvironment(-1) != 2)
        return;
    ForEachCommon(m_controls, [data](VTControl&, VTCommon& c) {
        CommonSetVstIDForAutomationManager(c, *data);
    });
    // Until this call the table is still arranged by the old ids.
    BuildCommonsByVstID(false);
}

void VTTemplate::BuildVst3ParameterList()
{
    VTBasics* basics = m_pBasics ? m_pBasics : (m_pCallback ? m_pCallback->GetVTBasics() : nullptr);
    if (!basics || basics->MainEnvironment(-1) != 4 || m_pWindow)
        return;
    m_hostParameters.clear();
    ForEachCommon(m_controls, [&](VTControl&, VTCommon& c) {
        m_hostParameters.push_back(MakeVst3Info(c, m_pInfo));
    });
}

// Slashes of both kinds separate parts, and the last part is tested at the terminating zero. "a/b"
// and "..a" pass, "a/../b" does not.
bool IsPlainSubTemplateName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':'))
        return false;
    std::string part;
    for (const char* p = name;; ++p) {
        if (*p == 0 || *p == '/' || *p == '\\') {
            if (part == "..")
                return false;
            part.clear();
            if (*p == 0)
                return true;
        } else {
            part += *p;
        }
    }
}

bool LoadVTTemplate(VTTemplate** out, const char* path, DataFile* file, VTBasics* basics,
                    CPtrArray& callbacks)
{
    if (!out || !path)
        return false;
    Synth* synth = file ? file->m_pShdr : nullptr;
    auto* templ = new VTTemplate(nullptr, synth);
    auto* callback = new VTCallback(nullptr, nullptr, &templ->m_extras, file, basics);
    callbacks.Add(callback);
    templ->SetBasics(basics);
    templ->m_pCallback = callback;
    callback->SetTemplate(templ);
    if (!templ->LoadTemplate(*callback, path, nullptr, false, nullptr, true)) {
        // The callback stays in callbacks after a failed load, so its pointer to the template is
        // cleared before the template goes. *out is not written then.
        callback->SetTemplate(nullptr);
        delete templ;
        return false;
    }
    if (file && file->m_pBody && file->m_bodyLen > 0)
        templ->m_wndo.RunInit(*callback);

    // A sub-template that fails to load does not fail the main template, so the returned count is
    // not looked at.
    LoadListedSubTemplates(*templ, *callback, path, "Template List", "Template VST Base",
                           basics);
    *out = templ;
    return true;
}

int LoadListedSubTemplates(VTTemplate& owner, VTCallback& callback, const char* path,
                           const char* listSection, const char* baseSection, VTBasics* basics)
{
    char ini[256];
    const int count =
        owner.BuildIniFile(ini, true) ? InstrumentIniInt(listSection, "Size", 0, ini) : 0;
    if (count) {
        char text[64];
        std::snprintf(text, sizeof text, "Loading %d Subtemplates\n", count);
        HsDebugTrace(text);
    }
    int loaded = 0;
    for (int i = 0; i < count; ++i)
        loaded += LoadListedSubTemplate(owner, callback, path, listSection, baseSection, basics, i);
    return loaded;
}

bool LoadListedSubTemplate(VTTemplate& owner, VTCallback& callback, const char* path,
                           const char* listSection, const char* baseSection, VTBasics* basics,
                           int index)
{
    char ini[256];
    // The index is tested against Size here too, so that a single entry can be loaded without the
    // loop above.
    if (index < 0 || !owner.BuildIniFile(ini, true) ||
        index >= InstrumentIniInt(listSection, "Size", 0, ini))
        return false;
    const std::string main = path ? path : "";
    const size_t cut = main.find_last_of("/:\\");
    const std::string folder = cut == std::string::npos ? "" : main.substr(0, cut + 1);
    const std::string key = std::to_string(index);
    char name[256];
    InstrumentIniString(listSection, key.c_str(), "", name, sizeof name, ini);
    if (!IsPlainSubTemplateName(name)) {
        const std::string line = std::string("Sub-template \"") + name +
                                 "\" skipped: only names inside the template's folder are loaded";
        if (basics)
            basics->MonitorMsg(line.c_str());
        return false;
    }
    const std::string sub = folder + name;
    // The offset is meant for this one load. It goes back to 0 below whether or not the load
    // succeeds, so that a later one does not inherit it.
    owner.m_pluginIdOffset = InstrumentIniInt(baseSection, key.c_str(), 0, ini);
    char text[128];
    std::snprintf(text, sizeof text,
                  "The next template is being loaded as a subtemplate with "
                  "ImportOffsetVstId=%d\n",
                  owner.m_pluginIdOffset);
    HsDebugTrace(text);
    VTWndo record;
    const bool loaded = owner.LoadTemplate(callback, sub.c_str(), nullptr, true, &record, false);
    if (loaded) {
        owner.AutoLoadMultiStringListsAndTables(sub.c_str());
        record.RunInit(callback);
    }
    owner.m_pluginIdOffset = 0;
    return loaded;
}
