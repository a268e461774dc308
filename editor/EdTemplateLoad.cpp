// The editor document's template: loading it from the instrument folder by the patch's
// definition name, its sub-templates, imports and template changes, and releasing it.
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTLoadingWnd.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"

// Joins the instrument path and the patch's definition name: "/instr" and "Keys/Main.def" give
// "/instr/Keys/Main.def". Without a definition name it answers false and leaves out untouched.
bool VTEditDoc::MainTemplatePath(char* out, size_t size)
{
    char folder[256] = {};
    if (m_pBasics)
        m_pBasics->MainGetInstrPath(folder, 255);
    char definition[256] = {};
    GetDefn(m_pInfo, definition, sizeof definition);
    if (definition[0] == '\0')
        return false;
    const size_t length = std::strlen(folder);
    const bool joined = length == 0 || folder[length - 1] == ':';
    std::snprintf(out, size, "%s%s%s", folder, joined ? "" : "/", definition);
    return true;
}

bool VTEditDoc::LoadTemplate(CProgressCtrl* progress)
{
    char path[520];
    if (m_templateLoaded || !m_pCallback || !MainTemplatePath(path, sizeof path))
        return false;
    SetBasics(m_pBasics);
    // The count is above zero while a load runs. It is a count and not a flag because loads nest,
    // and the check before each decrement keeps it from falling below zero.
    ++m_loadingCount;
    const bool loaded =
        VTTemplate::LoadTemplate(*m_pCallback, path, progress, false, nullptr, true);
    // The host numbers can be put right only now, since the fixup walks the controls that the load
    // has made.
    if (loaded)
        FerruleVstFixup();
    if (m_loadingCount > 0)
        --m_loadingCount;
    // This is set after a failed load too, so a broken template is not tried again until
    // ReleaseTemplate clears it.
    m_templateLoaded = 1;
    return loaded;
}

bool VTEditDoc::LoadTemplateCounted()
{
    // This adds a count around the one in LoadTemplate: starting from 0, it stands at 2 during the
    // load and is back at 0 afterwards.
    ++m_loadingCount;
    const bool loaded = LoadTemplate(nullptr);
    if (m_loadingCount > 0)
        --m_loadingCount;
    return loaded;
}

void VTEditDoc::LoadSubTemplates()
{
    char path[520];
    if (m_pCallback && MainTemplatePath(path, sizeof path))
        LoadListedSubTemplates(*this, *m_pCallback, path, m_templateListKey, m_templateBaseKey,
                               m_pBasics);
}

// Loads one entry of the same list that LoadSubTemplates goes through; message 33228 brings the
// index.
bool VTEditDoc::LoadSubTemplate(int index)
{
    char path[520];
    return m_pCallback && MainTemplatePath(path, sizeof path) &&
           LoadListedSubTemplate(*this, *m_pCallback, path, m_templateListKey,
                                 m_templateBaseKey, m_pBasics, index);
}

void VTEditDoc::ReleaseTemplate()
{
    // The window paints from these lists: a paint while the next template loads would find the
    // controls gone.
    m_foregroundControls.clear();
    // Both lists point at controls owned elsewhere, so they must be emptied before the base class
    // releases the template.
    m_backgroundControls.clear();
    VTTemplate::ReleaseTemplate();
    // Swapping with an empty vector also gives back the storage, which clear() need not do.
    std::vector<bool>().swap(m_layers);
    std::vector<bool>().swap(m_masterLayers);
    m_templateLoaded = 0;
}

// Sets the offset for the load that follows. It stays in m_pluginIdOffset until the caller sets it
// back to 0, which has to happen once loading is over, or it would reach later loads as well.
void VTEditDoc::SetPluginIdBase()
{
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
}

bool VTEditDoc::PluginBuild() const
{
    return m_pBasics && m_pBasics->MainEnvironment(-1) > 0;
}

void VTEditDoc::AutoLoadTemplate()
{
    // Only the plug-in builds load without a window.
    if (!PluginBuild())
        return;
    SetPluginIdBase();
    const bool loaded = LoadTemplateCounted();
    // The offset is dropped whether or not the load worked.
    m_pluginIdOffset = 0;
    if (loaded) {
        NewActiveWindow(8);
        LoadSubTemplates();
    }
}

// The four numbers at where are the list and entry that give the name when none is passed, then
// the x and y offset for the imported controls.
bool VTEditDoc::ImportTemplate(const int* where, const char* name)
{
    if (!where || !m_pCallback)
        return false;
    char entry[256];
    if (name)
        std::snprintf(entry, sizeof entry, "%s", name);
    else
        m_multiStringList.GetEntry(where[0], where[1], entry, "");
    if (!entry[0])
        return false;
    // A template is imported once only, whatever the case of its name; ReleaseEditor empties this
    // list along with the template.
    for (int i = 0; i < m_importedTemplates.GetSize(); ++i)
        if (strcasecmp(m_importedTemplates[i], entry) == 0)
            return false;
    char main[520];
    if (!MainTemplatePath(main, sizeof main))
        return false;
    if (!IsPlainSubTemplateName(entry)) {
        Monitor("Imported templates must lie inside the instrument's template folder");
        return false;
    }
    // The import is looked for beside the main template: with "/instr/Keys/Main.def", the entry
    // "Extra.def" gives "/instr/Keys/Extra.def".
    const std::string definition = main;
    const size_t cut = definition.find_last_of("/:\\");
    const std::string path =
        (cut == std::string::npos ? std::string() : definition.substr(0, cut + 1)) + entry;
    char ini[256];
    if (PluginBuild() && m_pInfo && m_pInfo->m_instrumentId && BuildIniFile(ini, true)) {
        // The INI lists templates under the keys 0 to Size - 1, and the base for the one at index
        // i stands under the same key in the other section.
        const int size = InstrumentIniInt(m_templateListKey, "Size", 0, ini);
        for (int i = 0; i < size; ++i) {
            char listed[256];
            InstrumentIniString(m_templateListKey, std::to_string(i).c_str(), "", listed,
                                sizeof listed, ini);
            if (strcasecmp(listed, entry) == 0) {
                m_pluginIdOffset =
                    InstrumentIniInt(m_templateBaseKey, std::to_string(i).c_str(), 0, ini);
                break;
            }
        }
    }
    ++m_loadingCount;
    // The offsets reach the load through these members and are zeroed straight after it, so that
    // the next template is not shifted.
    m_offsetX = where[2];
    m_offsetY = where[3];
    VTWndo record;
    const bool loaded =
        VTTemplate::LoadTemplate(*m_pCallback, path.c_str(), nullptr, true, &record, true);
    m_offsetX = m_offsetY = 0;
    if (loaded) {
        // String lists and tables come in before RunInit, so they are in place when it runs. The
        // name is noted only after success, so a failed import can be tried again.
        AutoLoadMultiStringListsAndTables(path.c_str());
        record.RunInit(*m_pCallback);
        m_importedTemplates.Add(entry);
        m_layoutChanged = 1;
        FerruleVstFixup();
    }
    m_pluginIdOffset = 0;
    if (m_loadingCount > 0)
        --m_loadingCount;
    return loaded;
}

void VTEditDoc::LoadNewTemplate(const char* name)
{
    if (!name || !m_pInfo)
        return;
    char definition[256] = {};
    GetDefn(m_pInfo, definition, sizeof definition);
    if (std::strcmp(definition, name) == 0)
        return;
    if (!IsPlainSubTemplateName(name)) {
        Monitor("Templates must lie inside the instrument folder");
        return;
    }
    // The new name is stored at once though the load comes later, because LoadNewTemplatePt2 finds
    // its path through the definition name.
    SetDefn(m_pInfo, name);
    m_templateChangePending = true;
    // The asker may be a panel library of the template about to go, whose code runs until its
    // call returns: the load waits for that, in the window's queue, or without a window until the
    // document's next message.
    if (CWnd* window = GetDocWnd())
        window->PostMessage(33174, 0, 0);
    else
        m_deferred.push_back({33174, 0, 0});
}

void VTEditDoc::LoadNewTemplatePt2()
{
    m_templateChangePending = false;
    // This clears m_templateLoaded as well; without it LoadTemplate would refuse to load the new
    // template.
    ReleaseEditor(false);
    ConfigMultiStringList();
    ConfigMultiTable();
    if (m_pCallback)
        m_pCallback->SetCurrentGadget(nullptr);
    if (PluginBuild() && m_pInfo && m_pInfo->m_instrumentId)
        SetPluginIdBase();
    // A window also makes the controls' windows and sizes its picture.
    bool loaded = false;
    if (m_pWindow) {
        VTLoadingWnd loading;
        m_pWindow->LoadTheEditor(nullptr, 0, m_pProgress, &loading);
        if (loading.GetSafeHwnd())
            loading.SendMessage(WM_CLOSE);
        // The flag alone is not enough, since it is also set after a failed load, so there must be
        // controls too.
        loaded = m_templateLoaded != 0 && m_controls.GetSize() > 0;
    } else {
        loaded = LoadTemplateCounted();
    }
    if (loaded)
        LoadSubTemplates();
    InitializeVariablesAndRefresh(1);
    m_pluginIdOffset = 0;
    m_layoutChanged = 1;
    // The new template's controls may want the control timer.
    WakeWindowTimers();
}

// Answers whether the message was one of the template messages; result stays 0 even if the work
// failed. For 33107 and 33173 lParam is a pointer that must stay valid during the call.
bool VTEditDoc::TemplateMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case 33107:
        ImportTemplate(reinterpret_cast<const int*>(lParam), nullptr);
        return true;
    case 33173:
        LoadNewTemplate(reinterpret_cast<const char*>(lParam));
        return true;
    case 33174:
        LoadNewTemplatePt2();
        return true;
    case 33223:
        if (LoadTemplateCounted())
            NewActiveWindow(8);
        return true;
    case 33228:
        LoadSubTemplate(static_cast<int>(wParam));
        return true;
    default:
        return false;
    }
}

bool VTEditDoc::CreateIni(char* out, size_t size)
{
    if (size == 0)
        return false;
    out[0] = '\0';
    char path[520];
    if (!MainTemplatePath(path, sizeof path))
        return false;
    // Only a full stop in the last path element starts the extension.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            name = p + 1;
    // "/instr/Keys/Main.def" becomes "/instr/Keys/Main", while "/instr/v1.2/Main" keeps the dot in
    // its folder name.
    if (char* dot = std::strrchr(const_cast<char*>(name), '.'))
        *dot = '\0';
    // snprintf returns the length it needed, so a path that did not fit answers false.
    return std::snprintf(out, size, "%s.ini", path) < static_cast<int>(size);
}

void VTEditDoc::MacroOnExit()
{
    if (m_wndo.m_optionNumber && m_pBasics)
        ExecuteMacro(m_wndo.m_optionNumber);
    if (m_wndo.m_closeFn && m_pCallback)
        m_pCallback->ExecuteFn(m_wndo.m_closeFn, m_wndo.m_closeArg, 0, 0, 0, 0);
}

// With keepTemplate only the pictures, backups and helper windows go. Without it the template, the
// import list and the bitmaps go as well, and a new template can be loaded.
void VTEditDoc::ReleaseEditor(bool keepTemplate)
{
    if (!keepTemplate) {
        ReleaseTemplate();
        m_importedTemplates.RemoveAll();
    }
    if (m_pWindow)
        m_pWindow->ReleasePictures();
    DeleteBackupArray();
    DropAutomationRing();
    if (m_pCallback)
        m_pCallback->CloseMiniKbd();
    if (m_pBasics)
        m_pBasics->CloseDlg();
    if (!keepTemplate) {
        m_bitmaps.clear();
        m_bitmapsCreated = 0;
    }
}

void VTEditDoc::SetXtra()
{
    DFXtra* extras = m_pDataFile ? m_pDataFile->m_pXtra : nullptr;
    CWnd* frame = m_pWindow ? m_pWindow->GetParent() : nullptr;
    // Placement is stored only for an editor in a parent frame, with an extra block in its data
    // and outside the plug-in environments.
    if (!frame || !extras || (m_pBasics && m_pBasics->MainEnvironment(-1) != 0))
        return;
    if (m_pBasics)
        extras->m_saveTime = m_pBasics->GetTime32();
    RECT area{};
    frame->GetWindowRect(&area);
    // The frame's screen position is made relative to the window around it. With that window's
    // client area starting at 100,50, a frame from 300,200 to 900,600 is stored as left 200, top
    // 150, width 600 and height 400.
    if (CWnd* outer = frame->GetParent())
        outer->ScreenToClient(&area);
    const short placement[4] = {static_cast<short>(area.left), static_cast<short>(area.top),
                                static_cast<short>(area.right - area.left),
                                static_cast<short>(area.bottom - area.top)};
    extras->m_winLeft = placement[0];
    extras->m_winTop = placement[1];
    extras->m_winWidth = placement[2];
    extras->m_winHeight = placement[3];
    if (m_pInfo) {
        m_pInfo->m_winLeft = placement[0];
        m_pInfo->m_winTop = placement[1];
        m_pInfo->m_winWidth = placement[2];
        m_pInfo->m_winHeight = placement[3];
    }
}
