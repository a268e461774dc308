// What people start: the program itself (tonevault-program beside this file) started in this
// process on the huge-page heap. Done here, before any of the program's libraries is loaded, so
// that the program does not load them twice by starting itself again.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostshim/Heap.h"

int main(int, char** argv)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "Tonevault: cannot find its own file: %s\n", std::strerror(errno));
        return 127;
    }
    self[length] = '\0';
    std::string program(self);
    program = program.substr(0, program.rfind('/') + 1) + "tonevault-program";
    HsStartProgramOnHugePageHeap(program.c_str(), argv);
    std::fprintf(stderr, "Tonevault: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
