// Tonevault's entry point: starts the platform layer on the main thread and ends cleanly,
// writing every changed settings file on the way out.
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"

int main()
{
    SetMainThread();
    InitProfileManager();
    TermProfileManager();
    return 0;
}
