// What the set document's files share about components: bounded byte access to a patch,
// windows that are live, and records sent to a window.
#pragma once

#include <cstdint>

#include "core/DataFile.h"
#include "core/VTBasics.h"

class CWnd;
struct DataFile;
struct Synth;

namespace grpdoc {

// The command message (the command's id in wParam).
constexpr UINT kCommand = 202;
// To the set window: show a component's editor again.
constexpr UINT kRestoreEditor = 33078;
// The header byte that keeps a program from the single-instrument editor's automatic layout.
constexpr size_t kNoAutoLayoutByte = 350;
// MainEnvironment inside a VST host.
constexpr int kVstHost = 2;

// A window object with a native window; visible as well for IsShown.
bool IsLive(const CWnd* window);
bool IsShown(const CWnd* window);
// 0 <= start, start + count <= the patch's logical bytes, 0 <= patch < the patch count. In line:
// readers of a component's bytes ask once for every byte.
inline bool InPatch(const Synth* s, int start, int count, int patch)
{
    return s != nullptr && start >= 0 && count >= 0 && int64_t(start) + count <= int64_t(s->m_paramCount) &&
           patch >= 0 && uint64_t(patch) < s->m_patchCount;
}
// Logical byte i of patch `patch` (0 for a single patch), or with `value` writes it; the
// caller has checked the indexes with InPatch. -1 when the data do not hold it.
int ComponentByte(const DataFile* file, int patch, int i, const int* value = nullptr);
// A zeroed record with the code and argA, sent to the window as message 0x8000.
LRESULT SendRecord(CWnd* window, BYTE code, void* argA = nullptr);
// A fixed-size text of a header or record as a C string.
template <size_t N>
void TextOf(const char (&field)[N], char (&out)[N + 1])
{
    for (size_t i = 0; i < N; ++i)
        out[i] = field[i];
    out[N] = 0;
}

}  // namespace grpdoc
