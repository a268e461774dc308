// VTTemplate: an editor's template, as far as the service object reads it: its controls, its
// bitmap list, its multi tables and string lists, whether it carries its own skin, and the
// refresh flag that linked refreshes clear while they walk the controls.
#pragma once

#include <vector>

#include "core/EdExtras.h"
#include "editor/VTControlArray.h"
#include "hostshim/CString.h"

class KLFileBitmap;
struct VTSkin;

class VTTemplate {
public:
    VTTemplate() = default;
    virtual ~VTTemplate() = default;
    VTTemplate(const VTTemplate&) = delete;
    VTTemplate& operator=(const VTTemplate&) = delete;

    // The editor INI file of the template in the data folder (learned controller and NRPN
    // assignments); false while the template has none.
    virtual bool BuildIniFile(char* path, int size) const { return false; }

    VTControlArray m_controls;
    std::vector<KLFileBitmap*> m_bitmaps;  // not owned
    // Multi tables and string lists, numbered from 1.
    std::vector<std::vector<int>> m_tables;
    std::vector<std::vector<CString>> m_stringLists;
    VTSkin* m_pSkin = nullptr;  // the template's own skin, or null
    bool m_refresh = true;
    EdExtras m_extras;
};
