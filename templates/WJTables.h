// The template descrambler's 16 substitution tables: file byte -> plain byte. The builder
// scrambles with their inverses.
#pragma once

constexpr int kWJTableCount = 16;

struct WJTableSet {
    unsigned char t[kWJTableCount][256];
};

// The program's own tables; templates are made with their inverses.
const WJTableSet& WJDescrambleTables();
// The inverse of every table of a set (each must be a permutation of 0-255).
WJTableSet WJInvertTables(const WJTableSet& tables);
