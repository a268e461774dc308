// A plug-in file as far as finding itself: the marker and the name of the file it lies in.
#include "plugins/common/PluginFile.h"

extern "C" __attribute__((visibility("default"))) int TestPluginInstrumentName(char* out)
{
    return PluginNameFromPath(FindOwnPluginFile(), out);
}
