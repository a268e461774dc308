// The 0x8000 record: every sender and reader (the macro language, the editor, the set) uses its
// fields at these bytes.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/VTBasics.h"

namespace {

// Compares the offset and width of the listed fields of Message with fixed numbers, then the size
// and alignment of the whole record, so a field that moves or changes width fails under its own
// name.
TEST(MessageRecord, FieldsSitAtTheirBytes)
{
    struct Case {
        const char* name;
        size_t offset;
        size_t expected;
        size_t size;
        size_t expectedSize;
    };
    const Message m{};
    // The value field starts at 2 + 8 = 10, which is no multiple of 8, so these offsets hold only
    // while the record is packed. The argB and argC rows step by sizeof(void*) and give 56 and 64
    // only where pointers take 8 bytes.
    const Case cases[] = {
        {"code", offsetof(Message, m_code), 0, sizeof m.m_code, 1},
        {"flags", offsetof(Message, m_flags), 1, sizeof m.m_flags, 1},
        {"sequence", offsetof(Message, m_sequence), 2, sizeof m.m_sequence, 8},
        {"value", offsetof(Message, m_value), 10, sizeof m.m_value, 8},  // the macros' "FRX"/"FSX"
        {"firstPatch", offsetof(Message, m_firstPatch), 18, sizeof m.m_firstPatch, 4},
        {"secondPatch", offsetof(Message, m_secondPatch), 22, sizeof m.m_secondPatch, 4},
        {"bankId", offsetof(Message, m_bankId), 26, sizeof m.m_bankId, 2},
        {"option", offsetof(Message, m_option), 36, sizeof m.m_option, 4},  // the editor's flag word
        {"track", offsetof(Message, m_track), 40, sizeof m.m_track, 8},
        {"argA", offsetof(Message, m_args), 48, sizeof m.m_args[0], 8},
        {"argB", offsetof(Message, m_args) + sizeof(void*), 56, sizeof m.m_args[1], 8},
        {"argC", offsetof(Message, m_args) + 2 * sizeof(void*), 64, sizeof m.m_args[2], 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.offset, c.expected);
        EXPECT_EQ(c.size, c.expectedSize);
    }
    // The last argument ends at 64 + 8 = 72, so nothing may follow it, not even padding.
    EXPECT_EQ(sizeof(Message), 72u);
    EXPECT_EQ(alignof(Message), 8u);
}

}  // namespace
