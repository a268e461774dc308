// One program per user and settings folder: a second start hands the documents of its command
// line to the program already running (over a Unix socket only this user can reach, no D-Bus
// session needed) and ends; without documents it raises the running program's window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostshim/Types.h"

// What a hand-over may carry: the paths are absolute, UTF-8, each at most kHsHandOverMaxPath
// bytes, at most kHsHandOverMaxPaths of them.
constexpr size_t kHsHandOverMaxPaths = 64;
constexpr size_t kHsHandOverMaxPath = 4096;
// The largest message: the greeting and every path with its terminating zero.
constexpr size_t kHsHandOverMaxBytes = 8 + kHsHandOverMaxPaths * (kHsHandOverMaxPath + 1);

// The message for the paths: the greeting "TVOPEN1\n", then each path followed by a zero byte.
// No paths: raise the running window.
HS_API std::string HsHandOverMessage(const std::vector<std::string>& paths);
// Reads a message that came over the socket, outside input: true with its paths when it is
// one HsHandOverMessage makes and every path is within the limits above; false for anything
// else, paths then untouched.
HS_API bool HsParseHandOver(const uint8_t* data, size_t size, std::vector<std::string>* paths);

// Called first by main: when a Tonevault of this user with the same settings folder is running,
// hands it the documents of the command line (made absolute) and answers true, and the process
// ends. Otherwise this process becomes the one later starts hand over to (once its
// application loop runs) and the answer is false. A running program that does not answer in
// time is passed by: one line on standard error, and this start goes on by itself.
HS_API bool HsHandOverToRunningProgram(int argc, char** argv);
