// A private HOME for the test process: every file a test writes lands inside it.
#pragma once

#include <string>

namespace tvtest {

// Creates the folder and points HOME, the XDG folders (config, data, cache) and TMPDIR (tmp)
// into it. Call once, first. The tag starts the folder's name.
void SetUpTempHome(const char* tag = "tvtest");
// Removes the folder and everything in it.
void TearDownTempHome();
// The folder made by SetUpTempHome.
const std::string& TempHome();
// A new empty folder inside the temporary HOME.
std::string MakeTempDir(const char* tag = "t");
// The whole contents of a file, or an empty string when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes the bytes to the path, replacing what was there.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace tvtest
