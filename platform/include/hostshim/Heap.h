// The program's heap on huge pages: a collection of 100,000 entries touches close to a gigabyte
// of fresh heap at start, and faulting it in 4 KB at a time is most of the opening time. The C
// library takes huge pages for its heap only when told so as the process starts, so main asks
// for them by starting itself once more with that setting (or a small launcher starts it with
// the setting, before any of its libraries is loaded); the setting is taken back from the
// environment in the new start, so the programs this one starts do not inherit it.
#pragma once

#include <string>

#include "hostshim/Types.h"

// The setting the C library is started with: `current` (the GLIBC_TUNABLES of the caller, null
// when unset) with the heap's huge pages added; empty when the caller set the heap's huge pages
// itself (its choice stands).
HS_API std::string HsHugePageTunables(const char* current);

// Called first by main (and by the benchmarks that take the program's path): when the system
// has huge pages to give and the heap was not started with them, starts the program again in
// this process with them and does not return; otherwise restores the caller's environment and
// returns. Builds with a sanitizer, whose allocator is not the C library's, return at once.
HS_API void HsStartOnHugePageHeap(char** argv);
// The launcher's form: starts program in this process with argv, on huge pages where the
// rule above gives them (the program's own HsStartOnHugePageHeap then only restores the
// caller's environment). Returns only when the program could not be started.
HS_API void HsStartProgramOnHugePageHeap(const char* program, char** argv);
