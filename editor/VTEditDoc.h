// VTEditDoc: the editor document, as far as the service object and the controls ask of it: the
// undo backups with their label, the master layer states, the skin style, the automation
// monitor setting and the flag that holds transmits back while values are mixed.
#pragma once

#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class VTBasics;

class VTEditDoc {
public:
    explicit VTEditDoc(VTBasics* basics);
    virtual ~VTEditDoc() = default;
    VTEditDoc(const VTEditDoc&) = delete;
    VTEditDoc& operator=(const VTEditDoc&) = delete;

    // Pushes an undo backup under the current label, which then returns to its default.
    virtual void CreateBackup();
    // The label the next backup gets (at most 254 characters).
    void SetUndoLabel(const char* label);
    int GetMasterLayerStateForLayer(int layer) const;
    // A (command, value) pair for the automation ring, taken out on the document's own thread;
    // the ring comes with transmit scheduling.
    virtual void AddAutomationCmd(int command, int value) {}
    void SetMasterLayerState(int master, bool shown);

    VTBasics* m_pBasics;
    // The labels of the backups pushed, oldest first.
    std::vector<CString> m_backups;
    CString m_undoLabel = "Original Patch";
    int m_skinStyle = 0;
    // "ShowAutomationInMonitor" of section "Preferences".
    bool m_showAutomationInMonitor = false;
    // Set while values are mixed, blended, generated or morphed: controls transmit nothing.
    bool m_mixing = false;

private:
    // Master layer m covers layers 32m to 32m + 31.
    std::vector<bool> m_masterLayers = std::vector<bool>(2048, true);
};
