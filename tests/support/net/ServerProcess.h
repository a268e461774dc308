// A test server as a process of its own: a script that prints its port as its first line of
// output, its own messages going to a log file in the private HOME.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tvtest {

// Starts args (the program first) and waits for the port. False (with the reason and the log
// in *error) when no port came in time.
bool StartServerProcess(const std::vector<std::string>& args, const std::string& log, pid_t* pid,
                        int* port, std::string* error);
// Ends the process and waits for it; *pid becomes -1.
void StopServerProcess(pid_t* pid);

}  // namespace tvtest
