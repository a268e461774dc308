// CString: the heap string of every deliverable. Characters are bytes; lengths count bytes.
// Its results follow the layer's own rules (see CString.cpp), which callers rely on.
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
    ~CString();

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
    bool operator==(const CString& other) const { return *this == other.m_pchData; }
    bool operator!=(const CString& other) const { return *this != other.m_pchData; }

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
            m_pchData[m_nSize - 1] = ch;
            m_pchData[m_nSize++] = 0;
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
    CString& AppendCharGrowing(char ch);
    void Assign(const char* text, size_t length);
    void SpliceMeasured(size_t at, size_t removeCount, const char* insert, size_t insertLength);
    bool TrimBytes(char ch, bool left, bool right);
    size_t MeasuredLength() const;

    char* m_pchData = nullptr;
    int m_nSize = 0;
    // Bytes reserved behind the size, so that appending piece by piece stays linear.
    int m_nCapacity = 0;
    // Set once a zero byte may have been written inside the text; until then the text
    // measured to its first zero is the stored size less one, and appends need no scan.
    bool m_mayHoldZero = false;
};

// ASCII and UTF-16 (machine byte order) conversions.
HS_API bool ASCIIToUniCode(const char* text, unsigned char* out, int outBytes);
HS_API int UniCodeToASCII(const unsigned char* text, char* out, int outBytes);
HS_API int WideCharToMultiByte(unsigned codePage, DWORD flags, const unsigned char* text, int length,
                               char* out, int outBytes, const char* defaultChar, BOOL* usedDefault);
