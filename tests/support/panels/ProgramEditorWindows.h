// What the program editors' display tests share: a picture of a window left for people, a PCG
// file of programs to import, and a double click on a patch of a bank window through the display.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "controls/VTCustomControl.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/support/panels/NautilusObjects.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/PcgChunks.h"

namespace tvtest {

inline bool Picture(CWnd* window, const char* name)
{
    Pump([] { return false; }, 600);
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    return HsSaveWindowPng(window, path.c_str()) != 0;
}

// A PCG file of the device holding programs of these names in INT-A, of one program type (3 an
// EXi program, another an HD-1 one).
inline std::string WritePrograms(const std::string& path, const std::vector<std::string>& names, uint8_t type = 3)
{
    PcgBytes programs;
    for (const std::string& name : names) {
        PcgBytes item = NautilusObject(kNautilusProgramObject, name);
        item[2552] = type;
        programs.insert(programs.end(), item.begin(), item.end());
    }
    const auto count = static_cast<uint32_t>(names.size());
    const PcgBytes file = PcgFile(
        Outer("PRG1", 1, BankChunk("MBK1", 6, count, kNautilusProgramObject, 0, 0, &programs)));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path;
}

// A double click on patch p's cell of a bank window's grid, through the display.
inline bool DoubleClickPatch(XUser& user, TVTBankWindow* bank, int p)
{
    CPoint cell;
    GtkWidget* grid = bank != nullptr ? HsWidgetOf(bank->grid.m_hWnd) : nullptr;
    if (grid == nullptr || !PatchPoint(bank->grid, p, cell))
        return false;
    user.MoveTo(grid, cell.x, cell.y);
    user.DoubleClick();
    return true;
}

// File "PCG Import" of the global editor with the file panel answered by `pcg`, once the hub
// gave up looking for the device and freed the transfer buttons; whether the import finished.
// Nautilus boxes are answered from here on.
inline bool ImportPcg(XUser& user, TVTEdit* global, const std::string& pcg)
{
    HsSetAlertHook(&AnswerNautilusBox, nullptr);
    Pump([&] { return global->m_pDoc->GetLayerState(kNautilusWaitLayer) == 0; }, 45000);
    Pump([] { return false; }, 500);
    std::string answer = pcg;
    HsSetFilePanelHook(
        [](const HsFilePanel&, void* path) -> const char* { return static_cast<std::string*>(path)->c_str(); },
        &answer);
    ClickControl(user, global, kNautilusPcgImport);
    const bool imported = Pump([] { return BoxShown("Finished loading PCG file"); }, 10000);
    HsSetFilePanelHook(nullptr, nullptr);
    return imported;
}

// The program's editor window once it is shown (within `ms`), else null.
inline TVTEdit* ShownEditor(VTDataList* program, int ms)
{
    auto shown = [&] { return program->m_pEditorWnd != nullptr && program->m_pEditorWnd->IsWindowVisible() != FALSE; };
    return Pump(shown, ms) ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
}

// The name of the editor's program, as its library reads it, without trailing spaces.
inline std::string ProgramName(TVTEdit* editor)
{
    auto* panel = dynamic_cast<VTCustomControl*>(ControlOf(editor, 1999));
    std::string text;
    for (int i = 0; panel != nullptr && i < 24; ++i)
        text += static_cast<char>(panel->m_access.GetVal(i));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace tvtest
