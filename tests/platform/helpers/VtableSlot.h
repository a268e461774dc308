// The vtable slot of a virtual member function, to pin the slot orders that panel libraries
// are built against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tvtest {

// On the Itanium ABI a member pointer to a virtual function holds 1 + the byte offset of its
// slot. -1 for a non-virtual function.
template <typename Method>
std::ptrdiff_t SlotOf(Method method)
{
    struct {
        uintptr_t ptr;
        ptrdiff_t adj;
    } raw;
    static_assert(sizeof(method) == sizeof(raw));
    std::memcpy(&raw, &method, sizeof raw);
    if ((raw.ptr & 1) == 0)
        return -1;
    return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

}  // namespace tvtest
