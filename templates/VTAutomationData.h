// VTAutomationData: an instrument's list of the parameters offered to a plug-in host, three
// parallel lists (names, control ids, plug-in ids). The file behind it and the dialog that edits
// it come with the editor window; the template reads the plug-in ids.
#pragma once

#include "hostshim/Arrays.h"

class VTCommon;

class VTAutomationData {
public:
    VTAutomationData() = default;
    virtual ~VTAutomationData() = default;

    bool isActive() const { return m_pluginIds.GetSize() > 0; }

    CStringArray m_names;
    CDWordArray m_ids;
    CDWordArray m_pluginIds;  // (instrument type id << 16) | VST id
};

// The binding's VST id becomes the place of its (type id << 16 | VST id) in the plug-in ids,
// 0xFFFF when it is not listed.
void CommonSetVstIDForAutomationManager(VTCommon& binding, const VTAutomationData& data);
