// EdExtras: the variable block of one patch editor. The core's definition reader fills its
// first parts; the editor keeps the rest. The record stays here so that the core can read into it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

struct DataFile;

// A text of up to 255 characters in a zeroed block made when it is first written or handed out
// for writing: a document that is never saved never names its folder or file.
class EdPathText {
public:
    static constexpr std::size_t kSize = 256;
    char* Buffer()
    {
        if (!m_text)
            m_text = std::make_unique<char[]>(kSize);
        return m_text.get();
    }
    operator char*() { return Buffer(); }
    const char* c_str() const { return m_text ? m_text.get() : ""; }
    bool Made() const { return m_text != nullptr; }
    // Empties the text and gives its block back.
    void Clear() { m_text.reset(); }

private:
    std::unique_ptr<char[]> m_text;
};

// The macro variables: 4096 integers followed by their float view.
constexpr int kEdVarCount = 4096;
constexpr int kEdVarEntries = 2 * kEdVarCount;
constexpr int kEdMacroCount = 256;

// The macro variables of one editor, made at first use: a document that never runs a macro or
// reads a variable holds only the few values set before then, which the block takes when made.
class EdVars {
public:
    int& operator[](std::ptrdiff_t n) { return Data()[n]; }
    operator int*() { return Data(); }
    int* begin() { return Data(); }
    int* end() { return Data() + kEdVarEntries; }
    static constexpr size_t Bytes() { return sizeof(int) * kEdVarEntries; }
    // Sets variable n (below kEdVarCount) without making the block for it.
    void Set(int n, int value);
    // Variable n (0 <= n < kEdVarEntries), read without making the block.
    int Get(int n) const;
    bool Made() const { return m_values != nullptr; }
    // Every variable 0, without making the block.
    void Clear();
    int* Data();

private:
    static constexpr int kHeld = 16;
    std::unique_ptr<int[]> m_values;
    int m_heldCount = 0;
    int m_heldIndex[kHeld] = {};
    int m_heldValue[kHeld] = {};
};

// A table of kEdMacroCount places, made at the first place used: most editors hold no macros
// here.
template <class T>
class EdMacroTable {
public:
    T& operator[](std::ptrdiff_t n) { return Made()[n]; }
    // The table, or null while no place was used (every place empty).
    T* Table() const { return m_values.get(); }

private:
    T* Made()
    {
        if (m_values == nullptr)
            m_values = std::make_unique<T[]>(kEdMacroCount);
        return m_values.get();
    }
    std::unique_ptr<T[]> m_values;
};

// The record kinds, one per chunk id, in this order: "WNDO", "GADG", "EDIT", "BORD", "ITXT",
// "IMAG", "XTRA", "BDAT", "IDAT", "BMAP", "EDAT", "MACR", "STRG".
enum KldKind : int {
    kKldWindow,
    kKldGadget,
    kKldEdit,
    kKldBorder,
    kKldText,
    kKldImage,
    kKldExtra,
    kKldBorderData,
    kKldImageData,
    kKldBitmap,
    kKldEditData,
    kKldMacro,
    kKldString,
    kKldKinds
};

// The record of one patch editor: what the definition reader fills, and the editor's own
// parts, which a read leaves alone.
//
// The reader's parts. Records are numbered from 1 in reading order. A reference field in a
// record (a gadget's next gadget at 0, border chain at 22, text chain at 38 and control block at
// 60; a text's next text at 24; a border's point array at 8 and next border at 16) holds the
// 1-based position of its target among the records of the target's kind, 0 for none; KldRecord
// resolves it. Release what a read left here with FreeEdExtras.
struct EdExtras {
    BYTE* m_pGadgetHead = nullptr;  // the GADG chunk's last record: the head of the gadget list
    BYTE* m_pWindow = nullptr;
    int m_windowLength = 0;
    BYTE* m_pImages = nullptr;  // 36-byte images
    int m_imagesLength = 0;
    int m_imageCount = 0;
    BYTE* m_pExtras = nullptr;  // 26-byte extra entries
    int m_extrasLength = 0;
    int m_extraCount = 0;
    int m_bitmapCount = 0;
    CStringArray m_bitmapNames;
    // Whole-chunk reading keeps every chunk here, and the records point into them.
    int m_chunkCount = 0;
    BYTE* m_chunks[13] = {};
    DWORD m_chunkLengths[13] = {};
    // Every record by number (entry 0 unused; null for a zero-length record) with its length.
    std::vector<BYTE*> m_records;
    std::vector<WORD> m_recordLengths;
    // The number before the first record of each kind's chunk, and how many records it held.
    int m_kindStart[kKldKinds] = {};
    int m_kindCount[kKldKinds] = {};
    // The records are blocks of their own, not parts of kept chunks.
    bool m_recordsOwned = false;

    // The editor's parts. The patch bytes of the edited data and the same place in the
    // unedited copy (each the data plus the header size).
    BYTE* m_pPatch = nullptr;
    BYTE* m_pBackup = nullptr;
    DataFile* m_pDataFile = nullptr;
    BYTE m_modified = 0;
    // The macro variables V0-V4095, then the interpreter's float view of the same variables.
    EdVars m_vars;
    // The template's macros: byte code and length of each.
    EdMacroTable<BYTE*> m_pMacros;
    EdMacroTable<DWORD> m_macroLengths;
    // Where the patch was last saved.
    EdPathText m_folder;
    EdPathText m_name;
};
