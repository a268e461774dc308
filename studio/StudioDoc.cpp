// The studio document's life and its lookups of instruments and drivers.
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "studio/StudioSupport.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

using namespace studio;

// The document is one linked list of instruments headed by m_instruments, and each instrument's
// m_drivers heads a second list of the same node type, chained through the same m_next. The
// lookups below walk these lists from the front and stop at the first match, so list order decides
// between duplicates. The nodes they return are the document's own, not copies.
VTStudioDoc StudioDoc;

VTStudioDoc::VTStudioDoc() = default;

VTStudioDoc::~VTStudioDoc()
{
    // Zeroed before the call, so that DeleteAllDrivers runs with this setting off.
    m_keepDataFiles = 0;
    DeleteAllDrivers(0);
}

// ---- Helpers ------------------------------------------------------------------------------------

bool VTStudioDoc::InPluginHost() { return VTBasics::Environment > 0; }

int VTStudioDoc::ProgramType() { return VTBasics::ProgramType; }

// A window that is already closing counts as no window, so callers need only one null test.
TVTDrvLst* VTStudioDoc::OpenWindow()
{
    return m_studioWindow != nullptr && !m_studioWindow->m_closing ? m_studioWindow : nullptr;
}

bool VTStudioDoc::InstrumentFile(const char* name, char* path)
{
    // Emptied first, so a refused name leaves an empty string and not old text.
    path[0] = 0;
    // Only a bare file name gets through: "a.ini" may pass, while "sub/a.ini" or "c:a.ini" is
    // refused for its separator or colon.
    if (!StaysBelow(name) || std::strpbrk(name, "/\\:") != nullptr)
        return false;
    return JoinPath(path, VTBasics::InstrumentPath, name);
}

void VTStudioDoc::AppendInstrument(VTDrvList* instrument)
{
    // The node becomes the new tail, so any link it still has from elsewhere must be cut or the
    // list would run on into it.
    instrument->m_next = nullptr;
    // Walking the address of the link, not the node, lets an empty list work without a special
    // case: the head itself is then the link to fill.
    VTDrvList** link = &m_instruments;
    while (*link != nullptr)
        link = &(*link)->m_next;
    *link = instrument;
}

// ---- Lists and nodes ----------------------------------------------------------------------------

VTDrvList* VTStudioDoc::GetInstrument(int index)
{
    VTDrvList* node = m_instruments;
    for (; node != nullptr && index > 0; --index)
        node = node->m_next;
    // A negative index skips the loop and fails this test. An index past the end leaves node null:
    // with three instruments, 3 ends at index 0 with a null node, and 5 stops at index 2.
    return index == 0 ? node : nullptr;
}

int VTStudioDoc::GetInstrumentCount()
{
    int count = 0;
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        ++count;
    return count;
}

// Adds to whatever names already holds. Instruments sharing a name each get an entry, so with an
// empty array to start, positions match GetInstrument's index.
void VTStudioDoc::GetInstrumentList(CStringArray& names)
{
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        names.Add(node->m_displayName);
}

// Accepts either an instrument or a driver and gives the owning instrument. The argument is only
// compared by address, never read, so a node that is not in the lists simply yields null.
VTDrvList* VTStudioDoc::GetInstrumentDrvList(VTDrvList* node)
{
    if (node == nullptr)
        return nullptr;
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next) {
        if (instrument == node)
            return instrument;
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            if (driver == node)
                return instrument;
    }
    return nullptr;
}

VTDrvList* VTStudioDoc::GetDrvListForInstrument(const char* name) { return getDrvList(name, -1); }

// A negative instance matches any, which gives the first instrument of that name.
VTDrvList* VTStudioDoc::getDrvList(const char* name, int instance)
{
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        if (SameName(node->m_displayName, name) && (instance < 0 || node->m_instance == instance))
            return node;
    return nullptr;
}

// Searches the drivers of one instrument only. With instance -1 and two instruments of the same
// name, a driver held by the second is not found.
VTDrvList* VTStudioDoc::getDrvList(const char* name, int instance, int id)
{
    VTDrvList* instrument = getDrvList(name, instance);
    if (instrument == nullptr)
        return nullptr;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        const Synth* s = GetSynth(driver->m_pDataFile);
        // Drivers without synth data are passed over, so they cannot be found by id.
        if (s != nullptr && s->m_instrumentId == id)
            return driver;
    }
    return nullptr;
}

VTDrvList* VTStudioDoc::GetDriverWithID(int id)
{
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            const Synth* s = GetSynth(driver->m_pDataFile);
            if (s != nullptr && s->m_instrumentId == id)
                return driver;
        }
    return nullptr;
}

Synth* VTStudioDoc::GetInfoWithID(int id)
{
    VTDrvList* driver = GetDriverWithID(id);
    return driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
}

// Unlike GetInfoWithID, this does more than look up: DrvAddSetupInfo runs on the driver at every
// call, before its data file is handed out.
DataFile* VTStudioDoc::GetDFDriverWithID(int id)
{
    VTDrvList* driver = GetDriverWithID(id);
    if (driver == nullptr)
        return nullptr;
    DrvAddSetupInfo(driver, GetSynth(driver->m_pDataFile));
    return driver->m_pDataFile;
}

// The result points into the instrument's node, so it must not be used after that node is deleted.
const char* VTStudioDoc::GetAUCode(const char* name)
{
    VTDrvList* instrument = getDrvList(name, -1);
    return instrument != nullptr ? instrument->m_auCode : nullptr;
}

void VTStudioDoc::GetInstrumentName(VTDrvList* node, char* buffer)
{
    VTDrvList* instrument = GetInstrumentDrvList(node);
    // sizeof does not evaluate its operand, so a null instrument is harmless here and gives an
    // empty text. The buffer must be as large as m_displayName.
    CopyText(buffer, sizeof instrument->m_displayName,
             instrument != nullptr ? instrument->m_displayName : "");
}

// When the id is unknown the buffer is left untouched, so callers must check the result first.
int VTStudioDoc::GetInstrumentName(int id, char* buffer)
{
    VTDrvList* driver = GetDriverWithID(id);
    if (driver == nullptr)
        return 0;
    GetInstrumentName(driver, buffer);
    return 1;
}

void VTStudioDoc::GetDisplayName(VTDisplayNames* args)
{
    if (args == nullptr)
        return;
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next) {
        if (!SameName(node->m_displayName, args->m_name))
            continue;
        char text[96];
        // Instances are stored from 0 but shown from 1: instance 2 of "Name" reads "Name (3)".
        std::snprintf(text, sizeof text, "%s (%d)", node->m_displayName, node->m_instance + 1);
        args->m_displayNames.Add(text);
        // Added together with the text, which keeps both arrays in step, so an entry's position
        // finds its instance.
        args->m_instances.Add(node->m_instance);
    }
}

int VTStudioDoc::GetInstrumentCount(const char* name)
{
    // In a plug-in host the answer is 1 for any name, without a look at the list. The overload
    // that collects instance numbers has no such shortcut.
    if (InPluginHost())
        return 1;
    int count = 0;
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        count += SameName(node->m_displayName, name) ? 1 : 0;
    return count;
}

void VTStudioDoc::GetInstrumentCount(const char* name, CDWordArray& numbers)
{
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        if (SameName(node->m_displayName, name))
            numbers.Add(node->m_instance);
}

int VTStudioDoc::GetIniFile(const char* name, char* buffer)
{
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        if (SameExact(node->m_displayName, name)) {
            CopyText(buffer, kPathLength, node->m_iniFile);
            return 1;
        }
    return 0;
}

int VTStudioDoc::GetIniFile(int id, char* buffer)
{
    // An unknown id gives a null driver, which GetInstrumentDrvList passes on as null, so one test
    // covers both steps.
    VTDrvList* instrument = GetInstrumentDrvList(GetDriverWithID(id));
    if (instrument == nullptr)
        return 0;
    CopyText(buffer, kPathLength, instrument->m_iniFile);
    return 1;
}

int VTStudioDoc::GetIniPath(const char* name, char* buffer)
{
    char file[kPathLength];
    if (!GetIniFile(name, file))
        return 0;
    return JoinPath(buffer, VTBasics::InstrumentPath, file) ? 1 : 0;
}

// Takes the folder from the instrument's first driver. An instrument without drivers still returns
// 1, with an empty text; 0 means the name was not found.
int VTStudioDoc::GetInstrumentPath(const char* name, char* buffer)
{
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next)
        if (SameExact(node->m_displayName, name)) {
            CopyText(buffer, kPathLength,
                     node->m_drivers != nullptr ? node->m_drivers->m_setOrFolder : "");
            return 1;
        }
    return 0;
}

int VTStudioDoc::GetZDDir(char* buffer)
{
    buffer[0] = 0;
    // Only the first driver of the first instrument is asked; later ones are not tried if it has
    // no synth data.
    const Synth* s = m_instruments != nullptr && m_instruments->m_drivers != nullptr
                         ? GetSynth(m_instruments->m_drivers->m_pDataFile)
                         : nullptr;
    if (s == nullptr)
        return 0;
    CopyText(buffer, sizeof s->m_folder + 1, s->m_folder);
    return 1;
}

int VTStudioDoc::IsInstrumentInstalled(const char* name)
{
    for (VTDrvList* node = m_instruments; node != nullptr; node = node->m_next) {
        CString base = node->m_iniFile;
        if (base.GetLength() < 4)
            continue;
        // Drops the last four characters from a copy of the ini name, whatever they are: "Abc.ini"
        // is compared as "Abc". Shorter names were skipped above because there is nothing to cut.
        base.Delete(base.GetLength() - 4, 4);
        if (SameName(base, name))
            return 1;
    }
    return 0;
}

int VTStudioDoc::GetDataFileDefn(int id)
{
    VTDrvList* driver = GetDriverWithID(id);
    const Synth* s = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
    return s != nullptr && s->m_defn[0] != 0 ? 1 : 0;
}

int VTStudioDoc::GetChildUnitType(int id, char* buffer)
{
    VTDrvList* driver = GetDriverWithID(id);
    const Synth* s = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr;
    if (s == nullptr || s->m_legacy202 == 0)
        return 0;
    // The field holds the id of another driver, with 0 for none, and the text comes from that
    // driver's synth data. The lookup covers all instruments, not just this one.
    const Synth* unit = GetInfoWithID(s->m_legacy202);
    if (unit == nullptr)
        return 0;
    CopyText(buffer, sizeof unit->m_dataType + 1, unit->m_dataType);
    return 1;
}

// Looks at drivers only, so it also returns 1 when nothing at all is selected or the list is
// empty.
int VTStudioDoc::IsOnlyGroupTypeSelected()
{
    for (VTDrvList* instrument = m_instruments; instrument != nullptr;
         instrument = instrument->m_next)
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next)
            if (driver->m_selected)
                return 0;
    return 1;
}

int VTStudioDoc::InstrumentOrDriverSelected(VTDrvList* node)
{
    if (node == nullptr)
        return 0;
    if (node->m_selected)
        return 1;
    for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next)
        if (driver->m_selected)
            return 1;
    return 0;
}

int VTStudioDoc::GetAutoSenseSuccessful(const char* name)
{
    VTDrvList* instrument = getDrvList(name, -1);
    return instrument != nullptr ? instrument->m_autoSensed : 0;
}

int VTStudioDoc::IsLibrarian(const char* name)
{
    char ini[kPathLength];
    VTDrvList* instrument = getDrvList(name, -1);
    // The ini name must pass InstrumentFile before the file is read; an unknown instrument and a
    // refused name both give 0.
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return 0;
    return IniInt(ini, "Librarian Only") != 0 ? 1 : 0;
}

int VTStudioDoc::GetRequiredMemory(const char* name)
{
    char ini[kPathLength];
    VTDrvList* instrument = getDrvList(name, -1);
    // A result of 0 can mean an unknown name, a refused ini name or a value of 0 in the file;
    // callers cannot tell these apart.
    if (instrument == nullptr || !InstrumentFile(instrument->m_iniFile, ini))
        return 0;
    return IniInt(ini, "FreeMem");
}
