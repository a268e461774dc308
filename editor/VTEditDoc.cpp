#include "editor/VTEditDoc.h"

#include <cstring>

namespace {
constexpr int kUndoLabelSize = 254;
}

VTEditDoc::VTEditDoc(VTBasics* basics) : m_pBasics(basics) {}

void VTEditDoc::CreateBackup()
{
    m_backups.push_back(m_undoLabel);
    m_undoLabel = "Original Patch";
}

void VTEditDoc::SetUndoLabel(const char* label)
{
    char cut[kUndoLabelSize + 1] = {};
    if (label)
        std::strncpy(cut, label, kUndoLabelSize);
    m_undoLabel = cut;
}

int VTEditDoc::GetMasterLayerStateForLayer(int layer) const
{
    if (layer < 0 || layer / 32 >= static_cast<int>(m_masterLayers.size()))
        return 0;
    return m_masterLayers[layer / 32] ? 1 : 0;
}

void VTEditDoc::SetMasterLayerState(int master, bool shown)
{
    if (master >= 0 && master < static_cast<int>(m_masterLayers.size()))
        m_masterLayers[master] = shown;
}
