// The tips window: a plain text file (an instrument's or an editor's tips, or a generated list)
// in an editable text field inside a child frame of the main frame, with save, print and close.
#pragma once

#include <string>

#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

class CEdit;
class VTBasics;

class TVTTips : public CWnd {
public:
    static constexpr int kKind = 17009;  // the window kind, answered to sub-code 34

    // mode 0: instrument tips (".hls"), 1: editor tips (".hlt"), 2: the file named in full.
    TVTTips(const char* folder, const char* name, int mode, const char* title);
    ~TVTTips() override;
    TVTTips(const TVTTips&) = delete;
    TVTTips& operator=(const TVTTips&) = delete;

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the file's text, line feeds as CR LF, or the no-tips text when it cannot be read.
    void TutorLoadFile(const char* folder, const char* name);
    // Saves the field's text to folder/name through a safe save; false (after a message) when
    // it cannot be written.
    bool SaveText();
    // Asks for a name in the instruments folder, then saves there.
    bool SaveTextAs();
    // The text the field shows.
    std::string Text() const;

    CEdit* m_edit = nullptr;  // owned
    char m_folder[256] = {};
    char m_name[256] = {};
    BYTE m_mode = 0;
    char m_title[87] = {};
    VTBasics* m_basics = nullptr;
    bool m_ownsItself = false;  // made by VTTips: deleted when its window goes

private:
    int OnCreate();
    void RunCommand(UINT command);
    void UpdateCommand(UINT command, CCmdUI* ui);
};

// Shows a tips window in a child frame that window grants; true when it is shown. False
// without a window, in a plug-in environment, or without a child frame.
bool VTTips(const char* folder, const char* name, int mode, void* reserved, CWnd* window,
            const char* title);

// The path a tips window reads: folder, a separator unless the folder ends with ':', and the
// name; the name cut at its first dot and given ".hls" (mode 0) or ".hlt" (mode 1). Empty when
// the name is not a plain name (no separator, no "..").
std::string TipsPath(const char* folder, const char* name, int mode);
// The text a tips file shows: up to its first zero byte, every line feed as CR LF (one already
// after a CR stays as it is).
std::string TipsText(const char* bytes, size_t length);
// The text shown when there are no tips.
extern const char* const kNoTipsText;

// Module state of the tips.
void VTFastTipsInitialize();
HMENU VTTipsMenu(HMENU menu);
HACCEL VTTipsAccel(HACCEL table);
HINSTANCE VTTipsInstance();
void* VTTipsArialFont();
