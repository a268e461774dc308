// The editor document's template: loading it from the instrument folder by the patch's
// definition name, its sub-templates, and releasing it.
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"

bool VTEditDoc::LoadTemplate(CProgressCtrl* progress)
{
    if (m_templateLoaded || !m_pCallback)
        return false;
    char folder[256] = {};
    if (m_pBasics)
        m_pBasics->MainGetInstrPath(folder, 255);
    char definition[256] = {};
    GetDefn(m_pInfo, definition, sizeof definition);
    if (definition[0] == '\0')
        return false;
    char path[520];
    const size_t length = std::strlen(folder);
    const bool joined = length == 0 || folder[length - 1] == ':';
    std::snprintf(path, sizeof path, "%s%s%s", folder, joined ? "" : "\\", definition);
    SetBasics(m_pBasics);
    m_pCallback->SetTemplate(this);
    VTTemplate::m_pCallback = m_pCallback.get();
    ++m_loadingCount;
    const bool loaded =
        VTTemplate::LoadTemplate(*m_pCallback, path, progress, false, nullptr, true);
    if (m_loadingCount > 0)
        --m_loadingCount;
    m_templateLoaded = 1;
    return loaded;
}

void VTEditDoc::LoadSubTemplates()
{
    if (!m_pCallback)
        return;
    char folder[256] = {};
    if (m_pBasics)
        m_pBasics->MainGetInstrPath(folder, 255);
    char definition[256] = {};
    GetDefn(m_pInfo, definition, sizeof definition);
    char path[520];
    std::snprintf(path, sizeof path, "%s\\%s", folder, definition);
    LoadListedSubTemplates(*this, *m_pCallback, path, m_templateListKey, m_templateBaseKey,
                           m_pBasics);
}

void VTEditDoc::ReleaseTemplate()
{
    VTTemplate::ReleaseTemplate();
    m_layers.assign(kLayerStates, true);
    m_masterLayers.assign(kMasterLayers, true);
    m_templateLoaded = 0;
}

void VTEditDoc::AutoLoadTemplate()
{
    // Only the plug-in builds (a positive environment) load without a window.
    if (!m_pBasics || m_pBasics->MainEnvironment(-1) <= 0)
        return;
    char ini[256];
    if (BuildIniFile(ini, true))
        m_pluginIdOffset = InstrumentIniInt("ID Limit", "VST Id Custom Base", 0, ini);
    if (m_pluginIdOffset) {
        char definition[256] = {};
        GetDefn(m_pInfo, definition, sizeof definition);
        char text[320];
        std::snprintf(text, sizeof text, "ImportOffsetVstId set non zero when loading %s\n",
                      definition);
        HsDebugTrace(text);
    }
    ++m_loadingCount;
    const bool loaded = LoadTemplate(nullptr);
    if (m_loadingCount > 0)
        --m_loadingCount;
    m_pluginIdOffset = 0;
    if (loaded) {
        NewActiveWindow(8);
        LoadSubTemplates();
    }
}
