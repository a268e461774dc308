// DBaseFlatMap: the hash table of the collection's large indexes, one slot per entry in one array
// probed in line. A lookup or an insert touches a cache line or two where a node-based map
// touches its bucket array and a node of its own, and an entry costs no allocation. The interface
// is the subset of std::unordered_map the indexes use; a slot is its (first, second) pair.
// Keys are never Key{} (a null pointer, a zero hash): that key marks a free slot. Values move
// when the table grows or erases: no pointer into it is kept across an insert or an erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

template <class Key, class Value>
class DBaseFlatMap {
public:
    struct Slot {
        Key first{};
        Value second{};
    };

    Slot* end() const { return nullptr; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    Slot* find(Key key)
    {
        if (m_size == 0)
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            Slot& slot = m_slots[i];
            if (slot.first == key)
                return &slot;
            if (slot.first == Key{})
                return nullptr;
        }
    }

    std::pair<Slot*, bool> try_emplace(Key key)
    {
        if ((m_size + 1) * 8 > m_slots.size() * 7)
            Grow(m_size + 1);
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            Slot& slot = m_slots[i];
            if (slot.first == key)
                return {&slot, false};
            if (slot.first == Key{}) {
                slot.first = key;
                ++m_size;
                return {&slot, true};
            }
        }
    }

    Value& operator[](Key key) { return try_emplace(key).first->second; }

    // Asks for the cache line of the key's home slot ahead of its insert or lookup.
    void Prefetch(Key key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[Home(key)], 1);
    }

    // Takes the slot out; the slots behind it in its run move up, so no mark of a removed key
    // lengthens later lookups.
    void erase(Slot* slot)
    {
        size_t hole = static_cast<size_t>(slot - m_slots.data());
        for (size_t i = (hole + 1) & Mask(); m_slots[i].first != Key{}; i = (i + 1) & Mask()) {
            // A key whose home lies cyclically after the hole and up to i stays where it is.
            const size_t home = Home(m_slots[i].first);
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                m_slots[hole] = std::move(m_slots[i]);
                hole = i;
            }
        }
        m_slots[hole] = Slot{};
        --m_size;
    }

    bool erase(Key key)
    {
        Slot* slot = find(key);
        if (slot == nullptr)
            return false;
        erase(slot);
        return true;
    }

    // Room for `count` keys without growing.
    void reserve(size_t count)
    {
        if (count * 8 > m_slots.size() * 7)
            Grow(count);
    }

    void clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_size = 0;
    }

private:
    size_t Mask() const { return m_slots.size() - 1; }
    static uint64_t Mix(uint64_t x)
    {
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9u;
        return x ^ (x >> 29);
    }
    static uint64_t Bits(Key key)
    {
        if constexpr (std::is_pointer_v<Key>)
            return reinterpret_cast<uintptr_t>(key);
        else
            return static_cast<uint64_t>(key);
    }
    size_t Home(Key key) const { return static_cast<size_t>(Mix(Bits(key))) & Mask(); }

    void Grow(size_t count)
    {
        size_t capacity = 16;
        while (capacity * 7 < count * 8)
            capacity *= 2;
        if (capacity <= m_slots.size())
            capacity = m_slots.size() * 2;
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_size = 0;
        for (Slot& slot : old)
            if (slot.first != Key{})
                try_emplace(slot.first).first->second = std::move(slot.second);
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
};
