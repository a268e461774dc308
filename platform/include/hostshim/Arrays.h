// The growable arrays. Header-only: each deliverable carries its own copy of this code and
// none of it is exported. Capacity doubles (or grows to the new count when that is larger).
#pragma once

#include <vector>

#include "hostshim/CString.h"

template <typename T, typename Arg = const T&>
class CHsArray : public std::vector<T> {
    using Base = std::vector<T>;

public:
    int GetSize() const { return static_cast<int>(Base::size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return Base::empty(); }

    int Add(Arg value)
    {
        Grow(Base::size() + 1);
        Base::push_back(T(value));
        return GetSize() - 1;
    }
    T GetAt(int index) const { return (*this)[static_cast<size_t>(index)]; }
    T& ElementAt(int index) { return (*this)[static_cast<size_t>(index)]; }
    void SetAt(int index, Arg value) { (*this)[static_cast<size_t>(index)] = T(value); }
    void SetAtGrow(int index, Arg value)
    {
        if (index >= GetSize())
            SetSize(index + 1);
        SetAt(index, value);
    }
    void SetSize(int count)
    {
        Grow(static_cast<size_t>(count));
        Base::resize(static_cast<size_t>(count));
    }
    void InsertAt(int index, Arg value, int count = 1)
    {
        Grow(Base::size() + static_cast<size_t>(count));
        Base::insert(Base::begin() + index, static_cast<size_t>(count), T(value));
    }
    void RemoveAt(int index, int count = 1)
    {
        Base::erase(Base::begin() + index, Base::begin() + index + count);
    }
    // Destroys the elements and keeps the storage.
    void RemoveAll() { Base::clear(); }
    void Copy(const CHsArray& other)
    {
        if (&other == this)
            return;
        Base::clear();
        Append(other);
    }
    // Returns the old count: the index of the first appended element.
    int Append(const CHsArray& other)
    {
        int old = GetSize();
        if (&other == this) {
            CHsArray copy(other);
            return Append(copy);
        }
        Grow(Base::size() + other.size());
        Base::insert(Base::end(), other.begin(), other.end());
        return old;
    }

protected:
    // The layer's growth rule: twice the old capacity, or the new count when larger.
    void Grow(size_t needed)
    {
        if (needed <= Base::capacity())
            return;
        size_t doubled = Base::capacity() * 2;
        Base::reserve(needed > doubled ? needed : doubled);
    }
};

class CStringArray : public CHsArray<CString> {
public:
    // Made in place: no temporary to copy for each text.
    int Add(const char* text)
    {
        Grow(size() + 1);
        emplace_back(text);
        return GetSize() - 1;
    }
    int Add(const CString& text) { return CHsArray<CString>::Add(text); }
    void InsertAt(int index, const char* text, int count = 1)
    {
        CHsArray<CString>::InsertAt(index, CString(text), count);
    }
    void InsertAt(int index, const CStringArray* other)
    {
        if (other == nullptr)
            return;
        CStringArray copy(*other);
        Grow(size() + copy.size());
        insert(begin() + index, copy.begin(), copy.end());
    }
};

class CPtrArray : public CHsArray<void*, void*> {};
class CDWordArray : public CHsArray<DWORD, DWORD> {};
class CUIntArray : public CHsArray<UINT, UINT> {};
class CByteArray : public CHsArray<BYTE, BYTE> {};
