// CString and the ASCII/UTF-16 conversions. Results follow the layer's rules exactly; the
// liberties taken are spare capacity behind the text, so that building a text piece by piece
// costs amortised linear time instead of one full copy per append, and short texts kept in the
// object, so that lists of short names cost no allocation each.
#include "hostshim/CString.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The library's one read-only empty text, handed out for strings without buffer.
const char g_emptyText[1] = {0};

// Past this much slack a shrinking string gives memory back.
constexpr int kShrinkSlack = 256;

}  // namespace

CString::CString(const char* text)
{
    if (text != nullptr && *text != 0)
        Assign(text, strlen(text));
}

CString::CString(const char* text, int length)
{
    if (text == nullptr || length <= 0)
        return;
    if (length < kLocalBytes) {
        // The common case of a list read from a file: written straight, with no test of a
        // buffer this new string cannot have yet.
        memcpy(m_local, text, static_cast<size_t>(length));
        m_local[length] = 0;
        m_nSize = length + 1;
        m_nCapacity = kLocalBytes;
    } else {
        Assign(text, static_cast<size_t>(length));
    }
    // Taken whole, unmeasured: a zero among the bytes stays, as one SetAt writes does.
    m_mayHoldZero = true;
}

CString::CString(const CString& other)
{
    if (other.m_nSize > 1) {
        // Copies the whole stored size, bytes after an embedded zero included.
        const size_t size = static_cast<size_t>(other.m_nSize);
        char* data = m_local;
        if (other.m_nSize > kLocalBytes) {
            data = static_cast<char*>(malloc(size));
            m_heap = data;
            m_nCapacity = size & 0x7FFFFFFF;
        } else {
            m_nCapacity = kLocalBytes;
        }
        memcpy(data, other.Data(), size);
        m_nSize = other.m_nSize;
        m_mayHoldZero = other.m_mayHoldZero;
    }
}

// The buffer's bytes are taken as they stand, heap pointer or text: nothing points into the
// object, so it may move. The source is left without buffer, its old text cleared, so that a
// pointer kept from it across the move reads an empty text rather than a stale one.
CString::CString(CString&& other) noexcept
    : m_nSize(other.m_nSize), m_nCapacity(other.m_nCapacity), m_mayHoldZero(other.m_mayHoldZero)
{
    memcpy(m_local, other.m_local, kLocalBytes);
    other.m_local[0] = 0;
    other.m_nSize = 0;
    other.m_nCapacity = 0;
    other.m_mayHoldZero = 0;
}

void CString::FreeHeap() { free(m_heap); }

void CString::Empty()
{
    if (OnHeap())
        FreeHeap();
    m_local[0] = 0;
    m_nSize = 0;
    m_nCapacity = 0;
    m_mayHoldZero = false;
}

size_t CString::MeasuredLength() const
{
    if (m_nSize == 0)
        return 0;
    return m_mayHoldZero ? strlen(Data()) : static_cast<size_t>(m_nSize - 1);
}

// Makes the buffer hold exactly the given bytes plus a terminator. The text may lie inside
// this string's own buffer.
void CString::Assign(const char* text, size_t length)
{
    const size_t needed = length + 1;
    const size_t capacity = static_cast<size_t>(m_nCapacity);
    if (OnHeap() && needed <= capacity && capacity - needed <= kShrinkSlack) {
        memmove(m_heap, text, length);
        m_heap[length] = 0;
    } else if (needed <= kLocalBytes) {
        // The heap buffer, if any, is let go only after the text has left it.
        char* old = OnHeap() ? m_heap : nullptr;
        memmove(m_local, text, length);
        m_local[length] = 0;
        free(old);
        m_nCapacity = kLocalBytes;
    } else {
        char* buffer = static_cast<char*>(malloc(needed));
        memcpy(buffer, text, length);
        buffer[length] = 0;
        if (OnHeap())
            FreeHeap();
        m_heap = buffer;
        m_nCapacity = needed & 0x7FFFFFFF;
    }
    m_nSize = static_cast<int>(needed);
    m_mayHoldZero = false;
}

CString& CString::operator=(const char* text)
{
    if (text == nullptr)
        Empty();
    else
        Assign(text, strlen(text));
    return *this;
}

CString& CString::operator=(const CString& other)
{
    if (&other == this)
        return *this;
    if (other.m_nSize <= 1) {
        Empty();
        return *this;
    }
    CString copy(other);
    *this = static_cast<CString&&>(copy);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (&other != this) {
        if (OnHeap())
            FreeHeap();
        memcpy(m_local, other.m_local, kLocalBytes);
        m_nSize = other.m_nSize;
        m_nCapacity = other.m_nCapacity;
        m_mayHoldZero = other.m_mayHoldZero;
        other.m_local[0] = 0;
        other.m_nSize = 0;
        other.m_nCapacity = 0;
        other.m_mayHoldZero = false;
    }
    return *this;
}

void CString::SetString(const char* text) { Assign(text, strlen(text)); }

int CString::GetLength() const { return m_nSize > 0 ? m_nSize - 1 : 0; }

bool CString::IsEmpty() const { return m_nSize == 0 || Data()[0] == 0; }

CString::operator const char*() const { return m_nSize > 0 ? Data() : g_emptyText; }

const char* CString::GetBuffer(int) const { return *this; }

char CString::operator[](int index) const
{
    return index >= 0 && index < GetLength() ? Data()[index] : 0;
}

char& CString::operator[](int index)
{
    // The caller may write through the reference.
    m_mayHoldZero = true;
    return Data()[index];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength()) {
        Data()[index] = ch;
        if (ch == 0)
            m_mayHoldZero = true;
    }
}

bool CString::operator==(const char* text) const
{
    if (m_nSize == 0 || text == nullptr)
        return m_nSize == 0 && text == nullptr;
    return strcmp(Data(), text) == 0;
}

bool CString::operator!=(const char* text) const { return !(*this == text); }

int CString::Find(const char* pattern) const { return Find(pattern, 0); }

int CString::Find(const char* pattern, int start) const
{
    if (m_nSize == 0 || pattern == nullptr)
        return -1;
    const char* data = Data();
    if (start < 0 || static_cast<size_t>(start) > strlen(data))
        return -1;
    const char* hit = strstr(data + start, pattern);
    return hit != nullptr ? static_cast<int>(hit - data) : -1;
}

int CString::FindOneOf(const char* set) const
{
    if (m_nSize == 0 || set == nullptr)
        return -1;
    const char* data = Data();
    for (int i = 0; i < GetLength(); ++i) {
        for (const char* s = set; *s != 0; ++s) {
            if (data[i] == *s)
                return i;
        }
    }
    return -1;
}

const char* CString::Right(int count) const
{
    if (m_nSize == 0)
        return g_emptyText;
    int length = GetLength();
    if (count < 0)
        count = 0;
    return count >= length ? Data() : Data() + (length - count);
}

int CString::LoadString(unsigned) { return 0; }

// Replaces removeCount bytes at `at` of the measured text with the given bytes, growing the
// buffer geometrically. `insert` may point into this string's own buffer.
void CString::SpliceMeasured(size_t at, size_t removeCount, const char* insert, size_t insertLength)
{
    size_t current = MeasuredLength();
    size_t newLength = current - removeCount + insertLength;
    size_t needed = newLength + 1;
    char* data = Data();
    if (needed > static_cast<size_t>(m_nCapacity)) {
        size_t capacity = static_cast<size_t>(m_nCapacity) * 2;
        if (capacity < needed)
            capacity = needed;
        char* buffer = static_cast<char*>(malloc(capacity));
        memcpy(buffer, data, at);
        memcpy(buffer + at, insert, insertLength);
        memcpy(buffer + at + insertLength, data + at + removeCount, current - at - removeCount);
        if (OnHeap())
            FreeHeap();
        m_heap = buffer;
        m_nCapacity = capacity & 0x7FFFFFFF;
        data = buffer;
    } else if (insertLength > 0 && insert >= data && insert < data + m_nCapacity) {
        // The inserted text lives in this buffer and would move under us: copy it first.
        char* copy = static_cast<char*>(malloc(insertLength));
        memcpy(copy, insert, insertLength);
        memmove(data + at + insertLength, data + at + removeCount, current - at - removeCount);
        memcpy(data + at, copy, insertLength);
        free(copy);
    } else {
        memmove(data + at + insertLength, data + at + removeCount, current - at - removeCount);
        memcpy(data + at, insert, insertLength);
    }
    data[newLength] = 0;
    m_nSize = static_cast<int>(needed);
    m_mayHoldZero = false;
}

void CString::Append(const char* text)
{
    if (text == nullptr)
        return;
    if (m_nSize == 0) {
        Assign(text, strlen(text));
        return;
    }
    SpliceMeasured(MeasuredLength(), 0, text, strlen(text));
}

CString& CString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CString& CString::AppendCharGrowing(char ch)
{
    char text[2] = {ch, 0};
    Append(text);
    return *this;
}

int CString::Insert(int index, const char* text)
{
    if (text == nullptr)
        return m_nSize > 0 ? static_cast<int>(strlen(Data())) : 0;
    if (m_nSize == 0) {
        Assign(text, strlen(text));
        return GetLength();
    }
    size_t current = MeasuredLength();
    // Compared unsigned, so a negative index inserts at the end.
    size_t at = static_cast<size_t>(static_cast<unsigned>(index)) <= current
                    ? static_cast<size_t>(index)
                    : current;
    SpliceMeasured(at, 0, text, strlen(text));
    return GetLength();
}

int CString::Insert(int index, char ch)
{
    if (m_nSize == 0) {
        Assign(&ch, 1);
        return 1;
    }
    size_t current = MeasuredLength();
    size_t at = static_cast<size_t>(static_cast<unsigned>(index)) <= current
                    ? static_cast<size_t>(index)
                    : current;
    SpliceMeasured(at, 0, &ch, 1);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (m_nSize == 0)
        return 0;
    int length = GetLength();
    if (index == 0 && count >= length) {
        Empty();
        return 0;
    }
    // Callers keep the index within the text; stay inside the buffer all the same.
    if (index < 0 || index > length || count <= 0)
        return length;
    if (count > length - index)
        count = length - index;
    char* data = Data();
    memmove(data + index, data + index + count, static_cast<size_t>(m_nSize - index - count));
    m_nSize -= count;
    return GetLength();
}

int CString::Remove(char ch)
{
    if (m_nSize == 0)
        return 0;
    char* data = Data();
    size_t current = strlen(data);
    size_t kept = 0;
    for (size_t i = 0; i < current; ++i) {
        if (data[i] != ch)
            data[kept++] = data[i];
    }
    int removed = static_cast<int>(current - kept);
    if (kept == 0) {
        Empty();
        return removed;
    }
    data[kept] = 0;
    m_nSize = static_cast<int>(kept + 1);
    m_mayHoldZero = false;
    return removed;
}

int CString::Replace(char from, char to)
{
    if (m_nSize == 0)
        return 0;
    char* data = Data();
    int count = 0;
    for (size_t i = strlen(data); i-- > 0;) {
        if (data[i] == from) {
            data[i] = to;
            ++count;
        }
    }
    if (count > 0 && to == 0)
        m_mayHoldZero = true;
    return count;
}

int CString::Replace(const char* pattern, const char* replacement)
{
    if (pattern == nullptr || replacement == nullptr || m_nSize == 0 || *pattern == 0)
        return 0;
    size_t patternLength = strlen(pattern);
    int count = 0;
    // Right to left over as many positions as the text had; each replacement is examined
    // again together with the characters on its left.
    for (size_t pos = strlen(Data()); pos-- > 0;) {
        if (m_nSize == 0 || pos > MeasuredLength())
            continue;
        if (strncmp(Data() + pos, pattern, patternLength) != 0)
            continue;
        Delete(static_cast<int>(pos), static_cast<int>(patternLength));
        Insert(static_cast<int>(pos), replacement);
        ++count;
    }
    return count;
}

void CString::MakeUpper()
{
    if (m_nSize == 0)
        return;
    for (char* p = Data(); *p != 0; ++p)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
}

void CString::MakeLower()
{
    if (m_nSize == 0)
        return;
    for (char* p = Data(); *p != 0; ++p)
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
}

bool CString::TrimBytes(char ch, bool left, bool right)
{
    if (ch == 0 || m_nSize == 0)
        return false;
    const char* data = Data();
    size_t length = strlen(data);
    size_t start = 0;
    if (left) {
        while (start < length && data[start] == ch)
            ++start;
    }
    size_t end = length;
    if (right) {
        while (end > start && data[end - 1] == ch)
            --end;
    }
    if (start == 0 && end == length)
        return false;
    Assign(data + start, end - start);
    return true;
}

namespace {
// The bytes the trim family removes, one kind at a time in this order. Tab is not among them.
const char kTrimmed[] = {8, 10, 13, 32};
}  // namespace

const char* CString::Trim()
{
    for (char ch : kTrimmed)
        TrimBytes(ch, true, true);
    return *this;
}

const char* CString::TrimLeft()
{
    for (char ch : kTrimmed)
        TrimBytes(ch, true, false);
    return *this;
}

const char* CString::TrimRight()
{
    for (char ch : kTrimmed)
        TrimBytes(ch, false, true);
    return *this;
}

const char* CString::Trim(char ch)
{
    TrimBytes(ch, true, true);
    return *this;
}

const char* CString::TrimLeft(char ch)
{
    TrimBytes(ch, true, false);
    return *this;
}

const char* CString::TrimRight(char ch)
{
    TrimBytes(ch, false, true);
    return *this;
}

bool ASCIIToUniCode(const char* text, unsigned char* out, int outBytes)
{
    if (text == nullptr || out == nullptr || outBytes < 0)
        return false;
    for (const char* p = text; *p != 0; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    memset(out, 0, static_cast<size_t>(outBytes));
    size_t fit = static_cast<size_t>(outBytes) / 2;
    for (size_t i = 0; i < fit && text[i] != 0; ++i) {
        uint16_t unit = static_cast<unsigned char>(text[i]);
        memcpy(out + 2 * i, &unit, 2);
    }
    return true;
}

int UniCodeToASCII(const unsigned char* text, char* out, int outBytes)
{
    if (out == nullptr || outBytes <= 0)
        return 0;
    size_t limit = static_cast<size_t>(outBytes) - 1;  // room for the terminator
    size_t used = 0;
    for (size_t i = 0; text != nullptr; ++i) {
        uint16_t unit;
        memcpy(&unit, text + 2 * i, 2);
        if (unit == 0)
            break;
        // Non-lossy ASCII: backslash doubled, Latin-1 as octal, the rest as \uXXXX.
        char escape[8];
        int n;
        if (unit == '\\')
            n = snprintf(escape, sizeof escape, "\\\\");
        else if (unit < 0x80)
            n = snprintf(escape, sizeof escape, "%c", static_cast<char>(unit));
        else if (unit <= 0xFF)
            n = snprintf(escape, sizeof escape, "\\%03o", unit);
        else
            n = snprintf(escape, sizeof escape, "\\u%04x", unit);
        if (used + static_cast<size_t>(n) > limit)
            break;
        memcpy(out + used, escape, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    out[used] = 0;
    return 0;
}

int WideCharToMultiByte(unsigned, DWORD, const unsigned char* text, int, char* out, int outBytes,
                        const char*, BOOL*)
{
    return UniCodeToASCII(text, out, outBytes);
}
