// The plug-in's own file and the instrument name it carries. Standalone (no program library),
// so that a small test module can carry its own copy as every plug-in file does.
#pragma once

// Every plug-in file exports this marker: it records the given file as the plug-in's own while
// none is known. Protected visibility binds the marker inside its own file, so that each of
// several plug-ins in one host finds itself.
extern "C" __attribute__((visibility("protected"))) void TestForKLVTPluginBundle(
    const char* file);

// A plug-in file is built with hidden visibility (or bound symbolically), so that these find
// its own copy and not that of a plug-in the host loaded earlier.
// The path of the file holding this code (found with dladdr on the marker), or null.
const char* FindOwnPluginFile();
// The instrument name in a plug-in file's path: what follows the last "/", cut at its last ".".
// 1 when cut; 0 without "/" (name empty) or without "." (name kept whole).
int PluginNameFromPath(const char* path, char name[256]);
