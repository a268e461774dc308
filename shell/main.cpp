// Tonevault's entry point: starts the platform layer on the main thread and ends cleanly.
#include "hostshim/Threads.h"

int main()
{
    SetMainThread();
    return 0;
}
