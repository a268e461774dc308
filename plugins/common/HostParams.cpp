// The host add-in's automation parameters: the parameter value list, the templates of the
// instrument's drivers with the host parameter ids of the set's components, and the parameter
// properties the instrument-info INI and the set's editors give.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTGraphControl.h"
#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "plugins/common/HostAddin.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"
#include "templates/VTTemplate.h"

namespace {

// Sent to the set with an id in WPARAM and the kind of id in LPARAM. The answer is a pointer
// carried in an LRESULT, to a block or to a control depending on the id, so GetControlInfo has to
// choose the matching cast.
constexpr UINT kBlockOfId = 33096;
// A template whose upper id holds this has no host parameter. BuildTemplateList turns it into -1
// before adding one, as 0xFFFF would otherwise count as a real upper id.
constexpr WORD kNoVstId = 0xFFFF;
constexpr int kGraphType = 6;

// The host fields of a block, behind its name, range and default.
void CopyHostFields(const VTCommon& block, _VTParamInfo& info)
{
    info.hostValue = block.m_pluginId;
    info.hostByte1 = block.m_category;
    info.hostByte2 = block.m_categoryCount;
    // Copies as many bytes as the destination holds, so m_categoryLabel must be at least as large
    // as hostText.
    std::memcpy(info.hostText, block.m_categoryLabel, sizeof info.hostText);
    info.hostByte3 = block.m_displayIndex;
}

}  // namespace

// ---- Parameter value list -----------------------------------------------------------------------

void TonevaultPluginHostAddin::SetParameterListFloat(int index, float value)
{
    // A negative index is dropped, which keeps m_parameterEnd and the keys of the map
    // non-negative.
    if (index < 0)
        return;
    std::lock_guard<std::mutex> hold(m_parameterLock);
    m_parameterValues[index] = value;
    // The end is one past the highest index set so far and never shrinks here: setting 4 and then
    // 2 leaves it at 5. INT_MAX is kept as it is because adding one would overflow.
    m_parameterEnd = std::max(m_parameterEnd, index == INT_MAX ? INT_MAX : index + 1);
}

// Succeeds for every index below the end, set or not: when only 4 has been set, index 3 gives true
// with 0 and index 5 gives false. The value is zeroed in either case.
bool TonevaultPluginHostAddin::GetParameterListFloat(int index, float& value)
{
    std::lock_guard<std::mutex> hold(m_parameterLock);
    value = 0;
    if (index < 0 || index >= m_parameterEnd)
        return false;
    const auto found = m_parameterValues.find(index);
    if (found != m_parameterValues.end())
        value = found->second;
    return true;
}

// While the automation list is active its own ids decide the count, so m_vstMax matters only
// without it.
int TonevaultPluginHostAddin::getNumAutomationParameters()
{
    return m_automation.isActive() ? m_automation.m_pluginIds.GetSize() : m_vstMax;
}

// ---- Templates and host parameter ids -----------------------------------------------------------

int TonevaultPluginHostAddin::BuildTemplateList()
{
    if (m_doc != nullptr)
        m_doc->GrpBuildDataList();
    HsDebugTrace("TonevaultPluginHostAddin::BuildTemplateList() - building template list for automation");
    char folder[256] = {};
    m_basics->MainGetInstrPath(folder, sizeof folder);
    // Host parameter ids are handed out in this run environment alone. In the others the loop
    // still loads the templates but leaves the ids and the components' ranges as they are.
    const bool vst = m_environment == 2;
    const bool automationList = m_automation.isActive();
    int result = 0;
    int next = 0;
    CPtrArray drivers;
    StudioDoc.GetPluginDriverList(drivers, m_pluginName.c_str());
    for (int i = 0; i < drivers.GetSize(); ++i) {
        auto* driver = static_cast<DataFile*>(drivers.GetAt(i));
        const Synth* synth = GetSynth(driver);
        char definition[256] = {};
        // These drivers have no template to load, so they are passed over without turning the
        // result into 1.
        if (synth == nullptr || IsBankFile(driver) || GetDefn(synth, definition, sizeof definition)[0] == 0)
            continue;
        DataFile* copy = CreateDataFile(driver, nullptr);
        if (copy == nullptr) {
            result = 1;
            continue;
        }
        // The copy is recorded before the template is loaded, so it stays reachable through
        // m_createdFiles even when the load fails.
        m_createdFiles.Add(copy);
        char trace[400];
        std::snprintf(trace, sizeof trace,
                      "TonevaultPluginHostAddin::BuildTemplateList() - processing template for %.16s %s",
                      synth->m_make, definition);
        HsDebugTrace(trace);
        const std::string path = std::string(folder) + "/" + definition;
        VTTemplate* templ = nullptr;
        // A failed template makes the result 1 but does not end the loop. As next is not advanced,
        // the following template starts at the id this one would have had.
        if (!LoadVTTemplate(&templ, path.c_str(), copy, m_basics, m_templateCompanions) || templ == nullptr) {
            result = 1;
            continue;
        }
        m_templates.Add(templ);
        if (!vst)
            continue;
        // The automation list gives the ids here, so the running offset and the component ranges
        // below are not used.
        if (automationList) {
            templ->SetVstIDsForAutomationManager(&m_automation);
            continue;
        }
        VTDataList* entry = m_doc != nullptr ? m_doc->GetDataListForID(synth->m_instrumentId) : nullptr;
        // The offset comes before m_highVstId is read below. With an upper id of 9 after the first
        // template, next becomes 10 and the second template is shifted by 10. A template without a
        // component in the set takes its ids all the same.
        templ->OffsetVstId(next);
        if (entry != nullptr) {
            entry->m_paramFirst = next;
            // An editor that exists already is shifted by the same amount as the template, so both
            // name a parameter by the same id.
            if (auto* editor = dynamic_cast<VTEditDoc*>(entry->m_pChildDoc))
                editor->OffsetVstId(next);
        }
        const int upper = templ->m_wndo.m_highVstId == kNoVstId ? -1 : templ->m_wndo.m_highVstId;
        next = upper + 1;
        // A component's range ends after its template's upper id.
        if (entry != nullptr)
            entry->m_paramEnd = upper + 1;
    }
    if (vst && !automationList && m_doc != nullptr) {
        // Each range reaches to the next component's start; of two that start together the
        // first gives its range up.
        VTDataList* previous = nullptr;
        // Starts of 0, 10 and 10 give the first component the range 0 to 10, the second -1 and -1,
        // and leave the third with the end of its own template. A component with a negative start
        // bounds nobody: the one before it keeps its end.
        for (VTDataList* entry = m_doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            if (IsBankFile(entry->m_pDataFile))
                continue;
            if (previous != nullptr && entry->m_paramFirst >= 0) {
                if (previous->m_paramFirst == entry->m_paramFirst)
                    previous->m_paramFirst = previous->m_paramEnd = -1;
                else if (previous->m_paramFirst >= 0)
                    previous->m_paramEnd = entry->m_paramFirst;
            }
            previous = entry;
        }
        // Runs after the ranges have their final values, since the pass above can still move an
        // end or withdraw a range.
        SetVstMinMax();
    }
    return result;
}

// ---- Parameter information ----------------------------------------------------------------------

const char* TonevaultPluginHostAddin::GetInstrumentInfoIni()
{
    if (m_instrumentInfoIniBuilt)
        return m_instrumentInfoIni;
    // Set before the checks, so the path is worked out once only. After a refusal later calls
    // return the buffer as it stands and do not read the module's INI again.
    m_instrumentInfoIniBuilt = true;
    char folder[256] = {};
    m_basics->MainGetInstrPath(folder, sizeof folder);
    const char* application = m_basics->GetAppName();
    // A null application name becomes empty text just to build this path; the check below then
    // refuses it.
    const std::string moduleIni = std::string(folder) + "/" + (application != nullptr ? application : "") + ".ini";
    char dir[256] = {};
    GetPrivateProfileString("Instrument", "Dir", "", dir, sizeof dir, moduleIni.c_str());
    // A folder named by the module's INI is a plain name inside the instrument folder.
    if (!IsPlainName(dir) || application == nullptr || !IsPlainName(application))
        return m_instrumentInfoIni;
    std::snprintf(m_instrumentInfoIni, sizeof m_instrumentInfoIni, "%s%s%s%s%s.ini", folder, "/", dir,
                  "/", application);
    return m_instrumentInfoIni;
}

// Missing keys give an empty name and zeros, so these five fields are overwritten in each call.
// The host fields of info are not touched.
void TonevaultPluginHostAddin::GetIniParameterInfo(const char* section, int, _VTParamInfo& info)
{
    const char* ini = GetInstrumentInfoIni();
    GetPrivateProfileString(section, "Name", "", info.name, 256, ini);
    info.minimum = GetPrivateProfileInt(section, "Min", 0, ini);
    info.maximum = GetPrivateProfileInt(section, "Max", 0, ini);
    info.defaultValue = GetPrivateProfileInt(section, "Dflt", 0, ini);
    info.toggle = GetPrivateProfileInt(section, "Togl", 0, ini);
}

void TonevaultPluginHostAddin::GetVTParameterInfo(int id, _VTParamInfo& info)
{
    char section[64];
    // The upper and lower 16 bits are written apart: 0x0003000C becomes "Control 3:12". Shifting
    // as unsigned keeps the upper half positive when the top bit is set.
    std::snprintf(section, sizeof section, "Control %d:%d", static_cast<int>(static_cast<unsigned>(id) >> 16),
                  id & 0xFFFF);
    GetIniParameterInfo(section, 0, info);
}

void TonevaultPluginHostAddin::GetVSTParameterInfo(int index, _VTParamInfo& info)
{
    char section[64];
    std::snprintf(section, sizeof section, "VST Ctl %d", index);
    GetIniParameterInfo(section, 0, info);
}

// Gives 1 with info filled, or 0 with info untouched, as each refusal comes before the first write
// to it.
int TonevaultPluginHostAddin::GetControlInfo(int id, _VTParamInfo& info, int byVstId)
{
    if (m_doc == nullptr)
        return 0;
    // Going through unsigned keeps a negative id from being sign-extended where WPARAM is wider
    // than int.
    const LRESULT answer = m_doc->SendMessage(kBlockOfId, static_cast<WPARAM>(static_cast<unsigned>(id)),
                                              static_cast<LPARAM>(byVstId));
    if (answer == 0)
        return 0;
    // The set answers a block for a host id of the current component; for a control id, or an id
    // naming a component, it answers the control, whose first block then counts.
    VTCommon* block = nullptr;
    if (byVstId != 0 && (static_cast<unsigned>(id) >> 16) == 0) {
        block = reinterpret_cast<VTCommon*>(answer);
    } else {
        auto* control = reinterpret_cast<VTControl*>(answer);
        block = control->GetCommon(-1);
    }
    // Both kinds of answer meet here: the control is taken from the block again, so the code below
    // needs a block that belongs to one.
    VTControl* control = block != nullptr ? block->m_pControl : nullptr;
    if (block == nullptr || control == nullptr)
        return 0;
    std::snprintf(info.name, sizeof info.name, "%s", block->m_hostName[0] != 0 ? block->m_hostName : control->m_name);
    if (auto* graph = dynamic_cast<VTGraphControl*>(control); graph != nullptr && control->m_type == kGraphType) {
        // Blocks come in pairs, even places for rates and odd ones for levels: place 4 adds " Rate
        // 2" and place 5 " Level 2". The suffix tells apart blocks that would otherwise share the
        // control's name.
        for (int d = 0; d < 10; ++d) {
            if (graph->m_blocks[d] != block)
                continue;
            char part[32];
            std::snprintf(part, sizeof part, d % 2 == 0 ? " Rate %d" : " Level %d", d / 2);
            const size_t length = std::strlen(info.name);
            // The space left is passed on, so a long name cuts the suffix short instead of running
            // past the field.
            std::snprintf(info.name + length, sizeof info.name - length, "%s", part);
            break;
        }
    }
    info.minimum = block->m_min;
    info.maximum = block->m_max;
    info.defaultValue = block->m_default;
    info.toggle = control->m_type == 1 ? 1 : 0;
    CopyHostFields(*block, info);
    return 1;
}
