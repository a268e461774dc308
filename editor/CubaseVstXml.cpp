// The host's parameter description of an instrument's plug-in, from the editor templates of its
// drivers or from its automation list.
#include "editor/CubaseVstXml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "editor/VTAutomationManager.h"
#include "editor/VTCallback.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/SafeFile.h"
#include "templates/VTTemplate.h"

namespace {

// From this VstMax upwards, DoIt writes a file only for an instrument that has an automation list.
constexpr int kMaxVstMax = 7501;
// A binding whose low end lies below this has its value list cut to the first 1001 values.
constexpr int kFarBelow = -10000;
constexpr int kMostBelow = 1000;
// As a template's highest id, this makes the next offset 0 instead of 65536.
constexpr WORD kNoVstId = 0xFFFF;

std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

}  // namespace

// A null path is stored as an empty one, on which DoIt returns 0 before it loads anything.
CubaseVstXml::CubaseVstXml(VTBasics* basics, VTDrvList* node, const char* file, int)
    : services(basics), instrument(node)
{
    name = node != nullptr ? node->m_displayName : "";
    std::snprintf(path, sizeof path, "%s", file != nullptr ? file : "");
}

// The templates go first, since they were loaded on the callbacks and data file copies that are
// freed after them. The cast matters: deleting through the array's untyped pointer would run no
// destructor.
CubaseVstXml::~CubaseVstXml()
{
    for (VTTemplate* templ : templates)
        delete templ;
    for (int i = 0; i < made.GetSize(); ++i)
        delete static_cast<VTCallback*>(made.GetAt(i));
    for (DataFile* file : dataFiles)
        FreeDataFile(file);
}

// Takes raw text only: text that is already escaped would have its '&' escaped a second time.
std::string CubaseVstXml::ValidateString(const std::string& text)
{
    std::string result;
    for (char c : text) {
        switch (c) {
        case '"': result += "&quot;"; break;
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        default: result += c; break;
        }
    }
    return result;
}

// "Filter Cutoff" loses o, u, e and i and ends as "Fltr Ctff", still 9 characters, because no
// vowel is left; PrintParam then keeps the last 8. Text of nothing but blanks gives an empty
// string, which PrintParam takes as a sign to make up a name.
std::string CubaseVstXml::ShortName(const std::string& name)
{
    std::string text = name;
    // Going backwards keeps the index valid, as an erase moves only characters already visited.
    for (size_t i = text.size(); i-- > 0 && text.size() > 8;)
        if (IsVowel(text[i]))
            text.erase(i, 1);
    text = ValidateString(text);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Loads one editor template for each driver that has a definition, on a private copy of the
// driver's data file. A driver that fails at any step is left out and the others go on. A template
// and its copy are added together and live until the destructor.
void CubaseVstXml::LoadTemplates()
{
    char folder[256] = {};
    services->MainGetInstrPath(folder, sizeof folder);
    int offset = 0;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        const Synth* synth = GetSynth(driver->m_pDataFile);
        char defn[80];
        if (synth == nullptr || synth->m_keepsDefinedBits != 0 ||
            GetDefn(synth, defn, sizeof defn)[0] == 0)
            continue;
        DataFile* copy = services->AllocDataDup(driver->m_pDataFile);
        if (copy == nullptr)
            continue;
        // Until it is in dataFiles, the copy has no other owner, so each failure here must free
        // it.
        if (!services->AddDataFileComponents(copy, 0, nullptr)) {
            FreeDataFile(copy);
            continue;
        }
        char file[600];
        std::snprintf(file, sizeof file, "%s/%s", folder, defn);
        VTTemplate* templ = nullptr;
        if (!LoadVTTemplate(&templ, file, copy, services, made) || templ == nullptr) {
            FreeDataFile(copy);
            continue;
        }
        templates.push_back(templ);
        dataFiles.push_back(copy);
        // The template numbers its own parameters first and is then shifted past the template
        // before it, so ids stay distinct between drivers: after a highest id of 99 the next
        // template is shifted by 100.
        templ->PluginIdToVstId();
        templ->BuildCommonsByVstID(true);
        templ->OffsetVstId(offset);
        const WORD upper = templ->m_wndo.m_highVstId;
        offset = upper == kNoVstId ? 0 : upper + 1;
    }
}

void CubaseVstXml::PrintHeader() { out += "<VSTPluginProperties>\n\t<VSTParametersStructure>\n\n"; }

void CubaseVstXml::PrintTail() { out += "\n\t</VSTParametersStructure>\n</VSTPluginProperties>\n\n"; }

// Entries are written in value order from the low end, so an entry's position is the value minus
// the low end. The number is what PrintParam puts in the parameter's type attribute.
void CubaseVstXml::PrintValues(int number, VTCommon& binding)
{
    out += Format("\t\t<ValueType name=\"%d\">\n", number);
    const int lo = binding.GetLow();
    // For a range of -20000 to 20000 the entries stop at -19000.
    int hi = binding.GetHigh();
    if (lo < kFarBelow)
        hi = std::min(hi, lo + kMostBelow);
    VTControl* control = binding.GetControl();
    for (int value = lo; value <= hi; ++value) {
        // Cleared for each value, so a binding without a control gives empty entry names and no
        // text is left over from the value before.
        char text[256] = {};
        if (control != nullptr)
            control->GetStringForValue(text, 255, value);
        text[255] = 0;
        out += "\t\t\t<Entry name=\"" + ValidateString(text) + "\" />\n";
    }
    out += "\t\t</ValueType>\n\n";
}

// The upper 16 bits of the id name the instrument and the lower 16 the control: 0x00050012 is
// control 18 of instrument 5. The first template of that instrument decides, even when it lacks
// the control.
VTCommon* CubaseVstXml::AutomationBinding(DWORD id)
{
    for (VTTemplate* templ : templates) {
        const Synth* synth = templ->GetInfo();
        if (synth == nullptr || synth->m_instrumentId != (id >> 16))
            continue;
        VTControl* control = templ->GetControlByID(static_cast<int>(id & 0xFFFF));
        return control != nullptr ? control->GetCommon(-1) : nullptr;
    }
    return nullptr;
}

// Value types are numbered by position in the automation list. An entry without a binding gets
// none, and PrintParam leaves out its type attribute to match.
void CubaseVstXml::PrintValueTypeList(const CDWordArray& automation)
{
    for (int k = 0; k < automation.GetSize(); ++k)
        if (VTCommon* binding = AutomationBinding(automation.GetAt(k)))
            PrintValues(k, *binding);
}

void CubaseVstXml::PrintValueTypeList()
{
    for (VTTemplate* templ : templates)
        for (VTCommon* binding : templ->m_commonsByVstId)
            if (binding != nullptr)
                PrintValues(binding->m_vstId, *binding);
}

// An entry without a binding is still printed, so that the ids run through the list without gaps.
void CubaseVstXml::PrintParamList(const CDWordArray& automation)
{
    for (int k = 0; k < automation.GetSize(); ++k)
        PrintParam(AutomationBinding(automation.GetAt(k)), true, k);
}

void CubaseVstXml::PrintParamList()
{
    const bool several = templates.size() >= 2;
    for (VTTemplate* templ : templates) {
        if (several) {
            // The model field may fill its array with no end mark; the extra zero byte ends the
            // text. The sizeof does not evaluate GetInfo(), so a null result does no harm on this
            // line.
            char model[sizeof templ->GetInfo()->m_model + 1] = {};
            if (templ->GetInfo() != nullptr)
                std::memcpy(model, templ->GetInfo()->m_model, sizeof model - 1);
            out += "\n<Group name=\"" + ValidateString(model) + "\">";
        }
        PrintHeirarchicalParamList(*templ);
        if (several)
            out += "\n</Group>";
    }
}

// One pass per category keeps the bindings of a group in the order of the VST id list. The last
// non-empty label names the group, and bindings of category 0 follow after the groups.
void CubaseVstXml::PrintHeirarchicalParamList(VTTemplate& templ)
{
    for (int category = 1; category <= 255; ++category) {
        std::vector<VTCommon*> group;
        std::string label;
        for (VTCommon* binding : templ.m_commonsByVstId) {
            if (binding == nullptr || binding->m_category != category)
                continue;
            group.push_back(binding);
            std::string own(binding->m_categoryLabel,
                            strnlen(binding->m_categoryLabel, sizeof binding->m_categoryLabel));
            if (!own.empty())
                label = own;
        }
        if (group.empty())
            continue;
        // The temporary string made by Format lives until the call returns, so its pointer stays
        // valid inside PrintGroup.
        PrintGroup(label.empty() ? Format("Group %d", category).c_str() : label.c_str(), group);
    }
    for (VTCommon* binding : templ.m_commonsByVstId)
        if (binding != nullptr && binding->m_category == 0)
            PrintParam(binding, false, 0);
}

void CubaseVstXml::PrintGroup(const char* groupName, const std::vector<VTCommon*>& bindings)
{
    out += "\n\t<Group name=\"" + ValidateString(groupName) + "\" >\n\n";
    for (VTCommon* binding : bindings)
        PrintParam(binding, false, 0);
    out += "\n\t</Group>\n\n\n\n";
}

// The id is the list position k in automation mode or without a binding, otherwise the binding's
// VST id. The type attribute repeats it, so it must equal the number the value type was printed
// under.
void CubaseVstXml::PrintParam(VTCommon* binding, bool byIndex, int k)
{
    VTControl* control = binding != nullptr ? binding->GetControl() : nullptr;
    std::string nameText;
    if (binding != nullptr && control != nullptr) {
        char buffer[512] = {};
        control->VstParameterName(binding->m_vstId, buffer);
        buffer[sizeof buffer - 1] = 0;
        nameText = buffer;
    } else {
        nameText = Format("index %d", k);
    }
    const std::string shortText = ShortName(nameText);
    const int id = byIndex || binding == nullptr ? k : binding->m_vstId;
    out += Format("\t\t<Param id=\"%d\" ", id);
    // A name that is blank after trimming is replaced by one made from the control id or the list
    // position.
    if (!shortText.empty())
        out += "name=\"" + ValidateString(nameText) + "\" ";
    else if (binding != nullptr && control != nullptr)
        out += Format("name=\"CtlID%d\" ", control->m_id);
    else
        out += Format("name=\"index%d\" ", k);
    const int lo = binding != nullptr ? binding->GetLow() : 0;
    const int hi = binding != nullptr ? binding->GetHigh() : 0;
    if (binding != nullptr) {
        out += Format("type=\"%d\" ", id);
        out += Format("numberOfStates=\"%d\" ", hi - lo + 1);
    }
    out += "shortName=\"" + (shortText.size() > 8 ? shortText.substr(shortText.size() - 8) : shortText) + "\" ";
    if (binding != nullptr) {
        // The divisor is the number of states: in a range of 0 to 127 a default of 64 gives 64 /
        // 128 = 0.5, and 127 gives about 0.992.
        const float value = static_cast<float>(binding->m_default - lo) / static_cast<float>(hi - lo + 1);
        char text[64];
        std::snprintf(text, sizeof text, "defaultValue=\"%f\" ", static_cast<double>(value));
        out += text;
    }
    out += "/>\n";
}

// Returns 0 without touching the file when an input is missing, when the services answer 0, or
// when the instrument has too many parameters and no automation list.
int CubaseVstXml::DoIt()
{
    if (services == nullptr || instrument == nullptr || path[0] == 0 ||
        services->MainCreateVstxml(-1) == 0)
        return 0;
    char ini[256] = {};
    instrument->GetIniPath(ini);
    const int vstMax = InstrumentIniInt("Instrument", "VstMax", 0, ini);
    CDWordArray ids;
    CStringArray names;
    CDWordArray pluginIds;
    VTAutomationManagerLoadAutomation(services, name, ids, names, pluginIds);
    if (vstMax >= kMaxVstMax && ids.GetSize() == 0)
        return 0;
    LoadTemplates();
    out.clear();
    PrintHeader();
    // Both lists must come from the same source, since automation numbers by position and the
    // templates number by VST id.
    if (ids.GetSize() > 0) {
        PrintValueTypeList(ids);
        PrintParamList(ids);
    } else {
        PrintValueTypeList();
        PrintParamList();
    }
    PrintTail();
    // The conversion rewrites its buffer in place, so it gets a copy and the member path stays as
    // given.
    char posix[600];
    std::snprintf(posix, sizeof posix, "%s", path);
    Win2PosixPath(posix, false);
    return HsWriteFileSafely(posix, out.data(), out.size()) ? 1 : 0;
}

// The templates, callbacks and data file copies last only for this call and go with the writer.
int WriteCubaseVstXml(VTBasics* services, VTDrvList* instrument, const char* path)
{
    CubaseVstXml writer(services, instrument, path, 0);
    return writer.DoIt();
}
