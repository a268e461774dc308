// SHA-256 of bytes and files against the standard's test vectors.
#include <gtest/gtest.h>

#include <string>

#include "TempHome.h"
#include "hostshim/Digest.h"

TEST(Digest, Sha256OfBytesAndFiles)
{
    // A million bytes fill 15625 blocks of 64 exactly, so the padding needs a block of its own.
    struct Case {
        std::string bytes;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    const std::string dir = tvtest::MakeTempDir("digest");
    for (const Case& c : cases) {
        EXPECT_EQ(HsSha256Hex(c.bytes.data(), c.bytes.size()), c.hex);
        // The same file is rewritten in each round, so its old content must be replaced.
        tvtest::WriteFileBytes(dir + "/f", c.bytes);
        EXPECT_EQ(HsSha256FileHex((dir + "/f").c_str()), c.hex);
    }
    // A missing file gives an empty string, unlike an empty file, which has a digest.
    EXPECT_EQ(HsSha256FileHex((dir + "/missing").c_str()), "");
}
