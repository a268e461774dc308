// VTAutomationData: an instrument's list of the parameters offered to a plug-in host, three
// parallel lists (names, control ids, plug-in ids), kept in "Automation/<editor name>.ini" of the
// data folder; the template reads the plug-in ids, the editor's dialog reorders the entries.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

class VTBasics;
class VTCommon;

// The section and keys of the automation file.
extern const char* const blockStr;
extern const char* const countStr;
extern const char* const nameStr;
extern const char* const idStr;
extern const char* const vstStr;

class VTAutomationData {
public:
    VTAutomationData() = default;
    virtual ~VTAutomationData() = default;

    // Stores the services and the editor's name made safe for a file name, builds the file's
    // path and makes the "Automation" folder when it is missing.
    void Set(VTBasics* basics, const char* name);
    // A missing file is an empty list.
    void LoadAutomation();
    // Lists of different lengths are not saved.
    void SaveAutomation();
    bool isActive() const { return m_pluginIds.GetSize() > 0; }
    const CString& FilePath() const { return m_filePath; }

    VTBasics* m_pBasics = nullptr;
    CString m_editorName;
    CString m_filePath;
    CStringArray m_names;
    CDWordArray m_ids;
    CDWordArray m_pluginIds;  // (instrument type id << 16) | VST id
};

// The binding's VST id becomes the place of its (type id << 16 | VST id) in the plug-in ids,
// 0xFFFF when it is not listed.
void CommonSetVstIDForAutomationManager(VTCommon& binding, const VTAutomationData& data);
