// Basic types of the Hostshim programming interface: integer names, handles and the
// opaque records the layer hands out. Only the C++ standard library is included here.
#pragma once

#include <cstddef>
#include <cstdint>

// Marks what Hostshim exports to the program, the plug-ins and the panel libraries.
#define HS_API __attribute__((visibility("default")))

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int;
using UINT_PTR = uintptr_t;

// wParam and lParam are unsigned 64-bit values throughout the layer; window procedures
// return a signed 64-bit result.
using WPARAM = uint64_t;
using LPARAM = uint64_t;
using LRESULT = int64_t;

// Colour value 0x00BBGGRR, red in the low byte.
using COLORREF = uint32_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Handles are pointers to records the layer defines privately.
struct HWND__;   // a view: the window handle of a CWnd
using HWND = HWND__*;
struct HsTopWindow;  // a top-level window (the frame around a content view)
using HANDLE = void*;
using HMODULE = void*;
using HINSTANCE = void*;
using HKEY = void*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
