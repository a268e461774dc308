// PanelEXi's page and control behaviours: enabling, layers, the page switch, the sub-template
// imports, the switch to the HD-1 template, bus and send routing and the SGX-1 engine access.
#include "panels/hub/PanelEXi/PanelEXi.h"

#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "hostshim/Arrays.h"

using namespace nautilus::exi;

namespace {

constexpr unsigned kEditorImport = 33107;

// Layers the page switch hides before it shows a page's.
constexpr int kPageLayers[][2] = {{1, 334},     {1024, 1247}, {1280, 1499}, {1600, 1615}, {1920, 2159},
                                  {2200, 2209}, {2250, 2299}, {2500, 2529}, {2600, 2709}};

}  // namespace

// ---- enabling -----------------------------------------------------------------------------------

void PanelEXi::UpdateOscDisplayStates()
{
    const bool first = EngineType(0) == 0, second = EngineType(1) == 0;
    Disable(40075, first);
    Disable(40077, first);
    Disable(40063, second);
    Disable(40069, second);
}

// ---- layers and the page switch -----------------------------------------------------------------

void PanelEXi::InitLayers()
{
    for (const auto& range : kPageLayers)
        for (int layer = range[0]; layer <= range[1]; ++layer)
            HideLayer(layer);
    ShowLayer(69);
}


void PanelEXi::Macro20(long a, long b, long c, long d)
{
    InitLayers();
    const int page = Var(20);
    // Pages 7, 10, 15, 16, 17 and 27 only show their layers: the step-sequence edits and the
    // layer reset that share those selectors are never a page's work.
    switch (page) {
    case 17:
        SetLayerTo(23);
        ShowLayer(18);
        ShowLayer(23);
        if (ControlValue(10) & 1)
            ShowLayer(24);
        return;
    case 27:
        ShowLayer(85);
        ShowLayer(26);
        return;
    case 40:
        // The tone-adjust page: its layers only; handing it to the page switch again would
        // never end.
        return;
    case 62:
        SetLayerTo(26);
        ShowLayer(85);
        ShowLayer(26);
        Fn(48, a, b, c, d);
        return;
    default:
        if ((page >= 0 && page <= 16) || page == 19) {
            SetLayerTo(page + 1);
            ShowLayer(page + 1);
        } else {
            SharedPage(page, a, b, c, d);
        }
        return;
    }
}

// ---- bus, sends and sub-templates ---------------------------------------------------------------

void PanelEXi::ConfigureSend1Send2()
{
    const int r = ControlValue(40102);
    if (r < 0 || r > 2)
        return;
    const int v = ControlValue(r == 2 ? 36552 : 40709);
    int send1 = 0, send2 = 0;
    if (v >= 1 && v <= 12) {
        const int i = InsertChainEnd(v);
        send1 = i == 0 ? 4052 : 4040 + i;
        send2 = 4014 + i;
    } else if (r == 0) {
        send1 = 40705;
        send2 = 40707;
    } else if (r == 1) {
        send1 = 40681;
        send2 = 40683;
    } else {
        // The third setting has no sends of an engine: they keep what they address.
        return;
    }
    const int controls[4][2] = {{40295, send1}, {40297, send1}, {40245, send2}, {40249, send2}};
    for (const auto& [id, parameter] : controls) {
        VTControl* control = Control(id);
        if (!control)
            continue;
        if (VTCommon* block = control->GetCommon(-1))
            block->m_defaultW = parameter;
        control->InvalidateQueue(nullptr, false);
    }
}

void PanelEXi::LoadEXiEditors()
{
    bool imported = false;
    for (int engine = 0; engine < 2; ++engine) {
        const int type = EngineType(engine);
        if (type <= 0 || type > kEP1 || editorLoaded[type])
            continue;
        const int entry[5] = {45, type, 0, 0, 0};
        EditorMessage(kEditorImport, 0, reinterpret_cast<intptr_t>(entry));
        editorLoaded[type] = 1;
        imported = true;
    }
    if (imported) {
        Fn(63, 0, 0, 0, 0);
        Macro(20);
    }
}

// ---- SGX-1 engine controls ----------------------------------------------------------------------

int PanelEXi::GetSGX1ControlVal(int control, int engine, long a, long b, long c, long d)
{
    if (EngineType(engine != 0) != kSGX1)
        return MacroWXYZ(11, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
    const int saved = Var(203);
    SelectEngine(engine != 0);
    const int value = ControlValue(control);
    SelectEngine(saved);
    return value;
}

void PanelEXi::SetSGX1ControlVal(int control, int engine, int value, bool block)
{
    if (EngineType(engine != 0) != kSGX1)
        return;
    const int saved = Var(203);
    SelectEngine(engine != 0);
    VTCallback* callback = Callback();
    VTBasics* basics = block && callback ? callback->GetVTBasics() : nullptr;
    if (basics)
        basics->SetBlockMidi(true);
    SetControl(control, value);
    if (basics)
        basics->SetBlockMidi(false);
    SelectEngine(saved);
}

// ---- parameter numbers of earlier data generations ----------------------------------------------

namespace nautilus::exi {

int UpdateV1ToV1_1Offset(int n)
{
    if (n < 2811)
        return n;
    if (n == 2811)
        return 2815;
    if (n <= 2833)
        return n + 6;
    if (n <= 2847)
        return n + 12;
    if (n <= 3598)
        return n + 18;
    if (n == 3599)
        return 3867;
    if (n <= 3621)
        return n + 270;
    if (n <= 3635)
        return n + 276;
    if (n <= 4385)
        return n + 282;
    if (n <= 4391)
        return n - 1546;
    if (n <= 4397)
        return n - 1532;
    if (n <= 4403)
        return n - 506;
    if (n <= 4409)
        return n - 492;
    return n;
}

int UpdateV1_1ToV2Offset(int n, int dataVersion)
{
    if (n < 1292 || dataVersion == 0)
        return n;
    if (n <= 2675)
        return n + 6;
    if (n <= 4917)
        return n + 36;
    return n;
}

}  // namespace nautilus::exi
