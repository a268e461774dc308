// The preferences sheet: which pages the program type shows, and the sheet's run.
#pragma once

#include <functional>
#include <vector>

class CWnd;
class VTBasics;

// The tabs of the preferences sheet, in their order.
enum class PrefTab { Instrument, Patch, Bank, Set, Library, Studio, Midi, Tones, NameServer,
                     XmlNameServer, Plugins, Miscellaneous };

struct PrefTabChoice {
    int programType = 0;
    int environment = 0;  // 0: the stand-alone program
    // The value of a key of "Preference Tabs Remove" (0 when missing).
    std::function<int(const char* key)> removal;
};

std::vector<PrefTab> PreferenceTabsFor(const PrefTabChoice& choice);

// Builds and runs the preferences sheet over parent; the settings block is saved afterwards,
// after OK and Cancel alike. setWnd is handed to the Instrument page (may be null).
void MainSetProperties(CWnd* parent, VTBasics* basics, CWnd* setWnd);
// A sheet of the VST folders page alone; the settings block is not saved afterwards.
void MainSetVSTProperties(CWnd* parent, CWnd* other, VTBasics* basics);
