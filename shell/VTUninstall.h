// The uninstall dialog (dialog 2): after a confirmation, removes the instrument support the
// user installed, that is the files of the instruments folder and of its subfolders one level
// down, and those folders once empty.
#pragma once

#include <cstdint>
#include <string>

#include "hostshim/Dialog.h"

class VTBasics;

class VTUninstall : public CDialog {
public:
    static constexpr UINT kTemplate = 2;
    static constexpr int kRemoveSupport = 102;
    static constexpr int kSecondOption = 103;
    static constexpr int kFile = 104;
    static constexpr int kHelp = 998;
    static constexpr DWORD kHelpContext = 499;

    explicit VTUninstall(VTBasics* basics, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Removes the files of folder and of each folder directly inside it, then those folders
    // and folder itself where they came out empty. Symbolic links are removed as links, never
    // followed. Nothing is removed from a folder that UninstallRefusal refuses; false then.
    bool RemoveSubDir(const char* folder);
    // The files of folder (each shown in control 104), then folder itself when empty.
    void RemoveDir(const std::string& folder);

    int8_t m_removeSupport = 1;
    int8_t m_secondOption = 1;

private:
    VTBasics* m_basics;
};

// Why folder must not be emptied, or "" when it may: it is a symbolic link, the root, or the
// home folder or dataFolder or a folder holding either.
std::string UninstallRefusal(const char* folder, const char* dataFolder);

// Runs the dialog modally with the program's dialog resources; its result.
int RunUninstallDialog(CWnd* parent, VTBasics* basics);
