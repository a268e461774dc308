// The typed text of the raw SysEx entry, read as hexadecimal or as C numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/SysXMessageDlg.h"

TEST(SysXText, TokensBecomeTheLowBytesOfTheirNumbers)
{
    using Bytes = std::vector<BYTE>;
    struct Case {
        const char* name;
        const char* text;
        bool hexadecimal;
        Bytes bytes;
    };
    const Case cases[] = {
        {"hexadecimal message", "F0 43 10 7F F7", true, {0xF0, 0x43, 0x10, 0x7F, 0xF7}},
        {"any separators, any number", " f0,,43\n\r\t10;7f  F7\n", true,
         {0xF0, 0x43, 0x10, 0x7F, 0xF7}},
        // Decimal tokens: conversion stops at the first character that is no digit.
        {"the same text as C numbers", "F0 43 10 7F F7", false, {0, 43, 10, 7, 0}},
        {"C numbers: hex, octal, decimal", "0xF0 0177 247", false, {0xF0, 0x7F, 0xF7}},
        {"only the low byte stays", "100 1FF", true, {0x00, 0xFF}},
        {"a token that is no number gives its prefix", "4G Z7", true, {0x04, 0x00}},
        {"separators only", " , \n ", true, {}},
        {"empty", "", false, {}},
        {"non-ASCII bytes separate", "F0\xC3\xA9" "43", true, {0xF0, 0x43}},
        {"a huge token saturates", "123456789012345678901234567890", false, {0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseSysXText(c.text, c.hexadecimal), c.bytes);
    }
}
