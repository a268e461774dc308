// HsSafeCall: runs a GTK signal handler, idle or timeout body and keeps every exception from
// unwinding into the toolkit's C code, logging it instead.
#pragma once

#include <exception>
#include <utility>

#include "core/private/Log.h"

// Returns fn()'s result, or fallback after logging "exception at <where> - <what>".
template <typename Fn, typename Result>
Result HsSafeCall(const char* where, Fn&& fn, Result fallback)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (const std::exception& e) {
        HsLog("exception at %s - %s", where, e.what());
    } catch (...) {
        HsLog("exception at %s - unknown exception", where);
    }
    return fallback;
}

// The same for a body without a result.
template <typename Fn>
void HsSafeCall(const char* where, Fn&& fn)
{
    HsSafeCall(where, [&] { std::forward<Fn>(fn)(); return 0; }, 0);
}
