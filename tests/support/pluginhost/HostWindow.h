// The test host's own window for a plug-in's editor: a plain X11 window on the display that
// DISPLAY names, made with a connection of the host's own, as any host makes one. It paints
// itself dark blue, so whatever the editor leaves unpainted shows.
#pragma once

#include <string>

namespace pluginhost {

class HostWindow {
public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Shown on screen; false without a display.
    bool Open(int width, int height, const char* title);
    void Close();
    bool IsOpen() const { return m_window != 0; }
    unsigned long Id() const { return m_window; }
    // The windows inside it (the editor's), as the X server has them.
    int ChildCount() const;
    // Whether the user closed it (the window manager's close).
    bool Pump();

    // The colour at a point of what the window shows, 0xRRGGBB, whether or not another window
    // covers it; -1 outside it or without it.
    long Pixel(int x, int y) const;
    // A PNG of what the window shows, the editor inside it included, in the folder
    // TV_TEST_OUTPUT names (nothing without it), once settle() has let the editor paint again
    // (the host's idle calls).
    bool SavePicture(const std::string& name, void (*settle)(void*), void* context);

    static constexpr unsigned long kBackground = 0x182850;

private:
    void* m_display = nullptr;  // Display*
    unsigned long m_window = 0;
    unsigned long m_deleteAtom = 0;
};

}  // namespace pluginhost
