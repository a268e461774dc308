// CString: the string of every deliverable. Characters are bytes; lengths count bytes.
// Its results follow the layer's own rules (see CString.cpp), which callers rely on.
// A text of up to 15 bytes is kept inside the object, a longer one on the heap: a pointer from
// the conversion stays valid until the string changes or is moved (an array that grows moves
// its strings).
#pragma once

#include "hostshim/Types.h"

class HS_API CString {
public:
    // Inline: lists of thousands of empty texts are made in one go.
    CString() = default;
    CString(const char* text);
    // The first `length` bytes of text, which needs no terminator; a zero among them is kept
    // as SetAt keeps one (the stored size counts it, the text reads to it).
    CString(const char* text, int length);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString()
    {
        if (OnHeap())
            FreeHeap();
    }

    CString& operator=(const char* text);
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    void SetString(const char* text);
    void Empty();

    int GetLength() const;
    bool IsEmpty() const;
    operator const char*() const;
    const char* GetBuffer(int unused = 0) const;
    char operator[](int index) const;
    char& operator[](int index);
    char GetAt(int index) const { return (*this)[index]; }
    void SetAt(int index, char ch);

    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;
    bool operator==(const CString& other) const { return *this == other.BufferOrNull(); }
    bool operator!=(const CString& other) const { return *this != other.BufferOrNull(); }

    int Find(const char* pattern) const;
    int Find(const char* pattern, int start) const;
    int FindOneOf(const char* set) const;
    // Points into this string's own buffer; valid until the string changes.
    const char* Right(int count) const;
    int LoadString(unsigned id);

    void Append(const char* text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch) { return AppendChar(ch); }
    CString& AppendChar(char ch)
    {
        // Inline for the common case, building a text character by character: the text holds
        // no zero and the buffer has room. A zero character appends nothing.
        if (ch != 0 && !m_mayHoldZero && m_nSize > 0 && m_nSize < m_nCapacity) {
            char* data = Data();
            data[m_nSize - 1] = ch;
            data[m_nSize++] = 0;
            return *this;
        }
        return AppendCharGrowing(ch);
    }
    int Insert(int index, const char* text);
    int Insert(int index, char ch);
    int Delete(int index, int count = 1);
    int Remove(char ch);
    int Replace(char from, char to);
    int Replace(const char* pattern, const char* replacement);
    void MakeUpper();
    void MakeLower();
    const char* Trim();
    const char* TrimLeft();
    const char* TrimRight();
    const char* Trim(char ch);
    const char* TrimLeft(char ch);
    const char* TrimRight(char ch);

    // The byte size of the buffer (text length plus terminator), 0 without buffer.
    int GetAllocSize() const { return m_nSize; }

private:
    // Bytes the object holds itself, terminator included.
    static constexpr int kLocalBytes = 16;

    // A buffer larger than the object's own is on the heap; every heap buffer is.
    bool OnHeap() const { return m_nCapacity > kLocalBytes; }
    char* Data() { return OnHeap() ? m_heap : m_local; }
    const char* Data() const { return OnHeap() ? m_heap : m_local; }
    // The buffer, or null for a string without one.
    const char* BufferOrNull() const { return m_nSize > 0 ? Data() : nullptr; }
    void FreeHeap();
    CString& AppendCharGrowing(char ch);
    void Assign(const char* text, size_t length);
    void SpliceMeasured(size_t at, size_t removeCount, const char* insert, size_t insertLength);
    bool TrimBytes(char ch, bool left, bool right);
    size_t MeasuredLength() const;

    union {
        char m_local[kLocalBytes] = {};
        char* m_heap;
    };
    // The buffer's bytes in use, terminator included; 0 without buffer.
    int m_nSize = 0;
    // Bytes of the buffer: 0 without one, kLocalBytes inside the object, more on the heap.
    // Room behind the size lets appending piece by piece stay linear.
    unsigned m_nCapacity : 31 = 0;
    // Set once a zero byte may have been written inside the text; until then the text
    // measured to its first zero is the stored size less one, and appends need no scan.
    unsigned m_mayHoldZero : 1 = 0;
};

// Lists of tens of thousands of names are held in memory at once.
static_assert(sizeof(CString) == 24, "a CString stays three words");

// ASCII and UTF-16 (machine byte order) conversions.
HS_API bool ASCIIToUniCode(const char* text, unsigned char* out, int outBytes);
HS_API int UniCodeToASCII(const unsigned char* text, char* out, int outBytes);
HS_API int WideCharToMultiByte(unsigned codePage, DWORD flags, const unsigned char* text, int length,
                               char* out, int outBytes, const char* defaultChar, BOOL* usedDefault);
