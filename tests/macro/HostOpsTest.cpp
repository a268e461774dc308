// Tests of the host operations: what each kind of member sends, to whom and with which values,
// what it keeps of the answer, the settings, port and run-state members, the refusals of unsafe
// texts, and the command bindings that "MacroOnCommand" feeds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "helpers/FakeMacroHost.h"
#include "macro/ByteCode.h"
#include "macro/HostOps.h"
#include "macro/MenuCommands.h"
#include "tests/platform/helpers/TestWnd.h"

using namespace macro;
using namespace tvtest;

namespace {

using Targets = std::set<MacroTarget>;
// These names serve both as the targets that exist in a case and as the target expected to receive
// the message. A target missing from a case's set is one the host does not have.
constexpr MacroTarget kDoc = MacroTarget::Document;
constexpr MacroTarget kSet = MacroTarget::SetDocument;
constexpr MacroTarget kEdit = MacroTarget::EditWindow;
constexpr MacroTarget kOwn = MacroTarget::OwnWindow;
// Put into X before a run. Finding 99 afterwards means the member left X alone, because the
// answers and fallback values used in the tables are different numbers.
constexpr int kXBefore = 99;

// Widening through a signed 64-bit value keeps the sign: -2 becomes 0xFFFFFFFFFFFFFFFE in a 64-bit
// WPARAM, where going through an unsigned 32-bit value would give 0x00000000FFFFFFFE.
WPARAM Ext(int64_t value) { return static_cast<WPARAM>(value); }

// The record's three values are 8 bytes wide and start at offset 48, so i runs from 0 to 2 for
// offsets 48, 56 and 64. Copying the bytes needs no alignment of the captured record.
int64_t RecordArg(const Bytes& record, int i)
{
    int64_t value;
    std::memcpy(&value, record.data() + 48 + 8 * i, sizeof value);
    return value;
}

// Runs code with the targets given, X preset, then an instruction that shows the run went on.
int RunMember(MacroRig& rig, const Asm& member, const Targets& targets)
{
    rig.m_host.m_targets = targets;
    rig.m_regs[kX] = kXBefore;
    // The assembler object is changed by appending, so the case's member is copied first and the
    // table stays as written.
    Asm code = member;
    // The appended instruction sets Z to 1. A caller that finds Z at 1 knows that the member
    // consumed its operands to the right length and did not end the run. W, Y and Z are left for
    // the caller to preset.
    return rig.Run(code.M(kZ, MATH_SET, Lit(1)).End());
}

// ---- Messages ---------------------------------------------------------------------------------

struct SendCase {
    const char* name;
    Asm member;
    // The targets that exist in this case. Where there are two, the row also shows which of them
    // the member prefers.
    Targets targets;
    MacroTarget target;
    UINT message;
    WPARAM w;
    LPARAM l;
    // Expected X after the run: 5 where the member stores the answer, 99 where it ignores it.
    int x;
};

TEST(HostOps, MembersSendTheirMessageToTheirTarget)
{
    // Packed values keep the low 16 bits of each part. KEYASSIGN with b = 0x12345 and c = 3 gives
    // 0x2345 in the low word and 3 in the high word, so 0x32345. ParentChildStringAssign with a =
    // 0x10005 and b = 2 gives 0x20005. Several members pick their target by the first operand: 0
    // or the document's own instrument goes to the document, another number to the set.
    const SendCase cases[] = {
        {"VTSETPORTIN: (0, v)", Asm().G(OP_GROUP52, 0, {Lit(7)}), {kDoc}, kDoc, 33044, 0, 7,
         kXBefore},
        {"DBASESORT: (v, 0)", Asm().G(OP_GROUP52, 21, {Lit(7)}), {kDoc}, kDoc, 33059, 7, 0,
         kXBefore},
        {"operands are sign-extended", Asm().G(OP_GROUP52, 21, {RegOp(kY)}), {kDoc}, kDoc, 33059,
         Ext(-2), 0, kXBefore},
        {"ISVISIBLE answers in X", Asm().G(OP_GROUP52, 24, {Lit(7)}), {kDoc}, kDoc, 33068, 7, 0, 5},
        {"BufferSave adds its kind", Asm().G(OP_GROUP52, 58, {Lit(7)}), {kDoc}, kDoc, 33142, 7, 1,
         5},
        {"BufferLoadOnly keeps no answer", Asm().G(OP_GROUP52, 63, {Lit(7)}), {kDoc}, kDoc, 33142,
         7, 4, kXBefore},
        {"getSetVar asks the set", Asm().G(OP_GROUP52, 82, {Lit(7)}), {kSet}, kSet, 33114, 7, 0, 5},
        {"popupbackcolor goes to the edit window", Asm().G(OP_GROUP52, 43, {Lit(7)}), {kEdit},
         kEdit, 33115, 7, 1, kXBefore},
        {"GetAppVar asks the own window", Asm().G(OP_GROUP52, 101, {Lit(7)}), {kOwn}, kOwn, 33053,
         7, 0, 5},
        {"GETDIRTY", Asm().G(OP_GROUP53, 2), {kDoc}, kDoc, 33035, 0, 0, 5},
        {"isAlt", Asm().G(OP_GROUP53, 62), {kDoc}, kDoc, 33165, 1, 0, 5},
        {"ZDAutoSense", Asm().G(OP_GROUP53, 44), {kEdit}, kEdit, 33123, 0, 0, 5},
        {"QueryUserToSync", Asm().G(OP_GROUP53, 64), {kSet}, kSet, 33144, 0, 0, kXBefore},
        {"OPENURL hands its values to the editor", Asm().G(OP_GROUP55, 6, {Lit(1), Lit(2)}),
         {kDoc}, kDoc, 33074, 1, 2, kXBefore},
        {"ExportToCSV names a table and a mode only", Asm().G(OP_GROUP55, 58, {Lit(3), Lit(1)}),
         {kDoc}, kDoc, 33238, 3, 1, kXBefore},
        {"BANKSTORE", Asm().G(OP_GROUP55, 5, {Lit(1), Lit(2)}), {kDoc}, kDoc, 33073, 1, 2, 5},
        {"isDefined", Asm().G(OP_GROUP55, 29, {Lit(1), Lit(2)}), {kSet}, kSet, 33117, 1, 2, 5},
        {"SetAppVar", Asm().G(OP_GROUP55, 40, {Lit(1), Lit(2)}), {kOwn}, kOwn, 33054, 1, 2,
         kXBefore},
        {"KEYASSIGN packs b and c", Asm().G(OP_GROUP51, 7, {Lit(1), Lit(0x12345), Lit(3)}),
         {kDoc}, kDoc, 33058, 1, (3 << 16) | 0x2345, kXBefore},
        {"ParentChildStringAssign packs a and b",
         Asm().G(OP_GROUP51, 18, {Lit(0x10005), Lit(2), Lit(9)}), {kSet}, kSet, 33157,
         (2 << 16) | 5, 9, kXBefore},
        {"GetControlIDWithWYZ", Asm().G(OP_GROUP51, 31, {Lit(1), Lit(2), Lit(3)}), {kDoc}, kDoc,
         33276, 1, (3 << 16) | 2, 5},
        {"GetPanelVersion", Asm().G(OP_GROUP40, 26), {kDoc}, kDoc, 33033, 0, 0, 5},
        {"SetSyncMode tells the set", Asm().G(OP_GROUP52, 64, {Lit(1)}), {kSet}, kSet, 33170, 0,
         0, kXBefore},
        {"PatchInit of 0 asks the document", Asm().G(OP_GROUP52, 69, {Lit(0)}), {kDoc, kSet},
         kDoc, 33149, 0, 0, kXBefore},
        {"PatchInit of a component asks the set", Asm().G(OP_GROUP52, 69, {Lit(4)}),
         {kDoc, kSet}, kSet, 33112, 4, 0, kXBefore},
        {"getFileSize of a component", Asm().G(OP_GROUP52, 90, {Lit(4)}), {kSet}, kSet, 33119, 4,
         0, 5},
        {"SetFileSize of 0 tells the document", Asm().G(OP_GROUP55, 34, {Lit(0), Lit(9)}),
         {kDoc}, kDoc, 33159, 9, 0, kXBefore},
        {"SetVoiceSize of a component", Asm().G(OP_GROUP55, 33, {Lit(2), Lit(9)}), {kSet}, kSet,
         33120, 2, 9, kXBefore},
        {"TestEnd", Asm().G(OP_GROUP53, 24), {kEdit}, kEdit, 33100, 0, 0, kXBefore},
        {"SetNotDefined for this instrument", Asm().G(OP_GROUP51, 21, {Lit(0), Lit(2), Lit(3)}),
         {kDoc, kSet}, kDoc, 33154, 2, 3, kXBefore},
        {"SetNotDefined for another instrument",
         Asm().G(OP_GROUP51, 21, {Lit(8), Lit(2), Lit(3)}), {kDoc, kSet}, kSet, 33166, 8,
         (3 << 16) | 2, kXBefore},
        {"BlockMIDIFlow for the document's instrument",
         Asm().G(OP_GROUP55, 59, {Lit(6), Lit(1)}), {kDoc, kSet}, kDoc, 33188, 1, 0, kXBefore},
        {"BlockMIDIFlow for another instrument", Asm().G(OP_GROUP55, 59, {Lit(8), Lit(1)}),
         {kDoc, kSet}, kSet, 33205, 8, 1, kXBefore},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // Serves the sign-extension row, which passes Y as its operand: a literal could not show
        // that a negative register value keeps its sign in a 64-bit parameter.
        rig.m_regs[kY] = -2;
        // The BlockMIDIFlow rows depend on this number: operand 6 equals it and goes to the
        // document, operand 8 does not and goes to the set.
        rig.m_host.m_documentInstrument = 6;
        // The answer is prepared for every row, also for members that should ignore it, so an X
        // that wrongly took the answer would read 5 instead of 99.
        rig.m_host.m_answers[c.message] = 5;
        rig.m_host.m_targets = c.targets;
        rig.m_regs[kX] = kXBefore;
        Asm code = c.member;
        EXPECT_EQ(rig.Run(code.M(kZ, MATH_SET, Lit(1)).End()), 0);
        // Exactly one message is expected even where two targets exist, so a member that told both
        // would fail here.
        ASSERT_EQ(rig.m_host.m_messages.size(), 1u);
        const MessageCall& call = rig.m_host.m_messages[0];
        EXPECT_EQ(call.m_target, c.target);
        EXPECT_EQ(call.m_message, c.message);
        EXPECT_EQ(call.m_wParam, c.w);
        EXPECT_EQ(call.m_lParam, c.l);
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kZ), 1);
    }
}

struct MissingCase {
    const char* name;
    Asm member;
    // Expected X when the target is missing: 0 or -1 for members with a fallback answer, 99 for
    // those that leave X as it was.
    int x;
};

TEST(HostOps, AMissingTargetSendsNothingAndTheRunGoesOnPastTheOperands)
{
    // The fallback belongs to the member and not to the kind of target: among the set members, for
    // example, one gives -1 and another 0. MaskStor appears although it sends no message, because
    // without a document it does not even compute. GETMAPVAL appears because it ends the run when
    // a document answers, and must not do so here.
    const MissingCase cases[] = {
        {"X = answer, else 0", Asm().G(OP_GROUP52, 24, {Lit(1)}), 0},
        {"X = answer, else -1", Asm().G(OP_GROUP52, 56, {Lit(1)}), -1},
        {"set: else -1", Asm().G(OP_GROUP52, 82, {Lit(1)}), -1},
        {"set: else 0", Asm().G(OP_GROUP52, 93, {Lit(1)}), 0},
        {"own window: else -1", Asm().G(OP_GROUP52, 101, {Lit(1)}), -1},
        {"X set to 0 first", Asm().G(OP_GROUP53, 2), 0},
        {"X unchanged without a document", Asm().G(OP_GROUP53, 13), kXBefore},
        {"edit window: else -1", Asm().G(OP_GROUP53, 44), -1},
        {"PatchEditorBankID: else -1", Asm().G(OP_GROUP53, 79), -1},
        {"GetEnvironment", Asm().G(OP_GROUP53, 0), 0},
        {"BANKSTORE: else -1", Asm().G(OP_GROUP55, 5, {Lit(1), Lit(2)}), -1},
        {"MESSAGEBOXEXT: else 0", Asm().G(OP_GROUP55, 8, {Lit(1), Lit(2)}), 0},
        {"BANKEDIT keeps X", Asm().G(OP_GROUP18, 29), kXBefore},
        {"GETVAL keeps X", Asm().G(OP_GROUP18, 32, {Lit(4)}), kXBefore},
        {"group 51 needs a document", Asm().G(OP_GROUP51, 31, {Lit(1), Lit(2), Lit(3)}),
         kXBefore},
        {"MaskStor needs a document", Asm().G(OP_GROUP51, 13, {Lit(3), Lit(12), Lit(255)}),
         kXBefore},
        {"GetCustomOffsetEx: else -1", Asm().G(OP_GROUP55, 52, {Lit(0), Lit(2)}), -1},
        {"GetCustomOffsetEx of a component: else -1", Asm().G(OP_GROUP55, 52, {Lit(5), Lit(2)}),
         -1},
        {"GetLocalSync: else 0", Asm().G(OP_GROUP52, 107, {Lit(3)}), 0},
        {"getParm: else 0", Asm().Ins(OP_GETPARM, {Lit(1), Lit(2)}), 0},
        {"maxParm: else 0", Asm().G(OP_GROUP55, 16, {Lit(1), Lit(2)}), 0},
        {"ExecuteEx: else 0", Asm().G(OP_GROUP51, 17, {Lit(1), Lit(2), Lit(3)}), 0},
        {"Execute: else 0", Asm().G(OP_GROUP55, 12, {Lit(1), Lit(2)}), 0},
        {"BundleFileSave needs a document", Asm().G(OP_GROUP51, 16, {Lit(1), Lit(2), Lit(3)}),
         kXBefore},
        {"getVoiceSize of a component: else -1", Asm().G(OP_GROUP52, 89, {Lit(2)}), -1},
        {"MACROEX keeps X", Asm().G(OP_GROUP57, 1, {Lit(1), Lit(2), Lit(3), Lit(4), Lit(5),
                                                    Lit(6), Lit(1)}),
         kXBefore},
        {"GETMAPVAL does not end the run", Asm().G(OP_GROUP47, 12, {Lit(1), Lit(2)}), kXBefore},
        {"MEMCPY", Asm().G(OP_GROUP56, 0, {Lit(1), Lit(2), Lit(3), Lit(4), Lit(5)}), kXBefore},
        {"GrpCopy", Asm().G(OP_GROUP54, 6, {Lit(1), Lit(2), Lit(3), Lit(4)}), kXBefore},
        {"UNUSED", Asm().G(OP_GROUP58, 0, {Lit(1), Lit(2), Lit(3), Lit(4), Lit(5), Lit(6)}),
         kXBefore},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // The empty set means that the host has none of the targets. The run still ends normally
        // with 0, and the Z check below shows that the instruction after the member was reached.
        EXPECT_EQ(RunMember(rig, c.member, {}), 0);
        EXPECT_TRUE(rig.m_host.m_messages.empty());
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kZ), 1);
    }
}

struct BlockCase {
    const char* name;
    Asm member;
    MacroTarget target;
    UINT message;
    WPARAM w;
    // The ints expected at the address in lParam, in order. Its length also decides how many ints
    // the handler below reads.
    std::vector<int> block;
};

TEST(HostOps, PMembersPointAtTheirOperands)
{
    // The members hand over the address of their operands instead of packing them into the
    // message. ExecuteEx and Execute add the registers behind the operands, so ExecuteEx with 1,
    // 2, 3 gives 1, 2, 3, then W = 10, X = 99, Y = 12 and Z = 13.
    const BlockCase cases[] = {
        {"SetPopOffset", Asm().G(OP_GROUP55, 13, {Lit(1), Lit(2)}), kDoc, 33117, 0, {1, 2}},
        {"SetPopID", Asm().G(OP_GROUP55, 15, {Lit(1), Lit(2)}), kDoc, 33117, 2, {1, 2}},
        {"GetValEx", Asm().G(OP_GROUP55, 49, {Lit(1), Lit(2)}), kSet, 33174, 0, {1, 2}},
        {"MAPFROMDBASE", Asm().G(OP_GROUP54, 2, {Lit(1), Lit(2), Lit(3), Lit(4)}), kDoc, 33060,
         0, {1, 2, 3, 4}},
        {"TestStartFromCtl", Asm().G(OP_GROUP54, 5, {Lit(1), Lit(2), Lit(3), Lit(4)}), kEdit,
         33175, 0, {1, 2, 3, 4}},
        {"MacroOnCommand", Asm().G(OP_GROUP56, 2, {Lit(0), Lit(5), Lit(6), Lit(7), Lit(1)}), kSet,
         33122, 0, {0, 5, 6, 7, 1}},
        {"MEMCPYBNK", Asm().G(OP_GROUP57, 0, {Lit(1), Lit(2), Lit(3), Lit(4), Lit(5), Lit(6),
                                               Lit(7)}),
         kDoc, 33083, 1, {1, 2, 3, 4, 5, 6, 7}},
        {"MACROEX", Asm().G(OP_GROUP57, 1, {Lit(1), Lit(2), Lit(3), Lit(4), Lit(5), Lit(6),
                                             Lit(0)}),
         kSet, 33092, 0, {1, 2, 3, 4, 5, 6, 0}},
        {"SetMaxEx", Asm().G(OP_GROUP51, 24, {Lit(1), Lit(2), Lit(3)}), kSet, 33173, 2,
         {1, 2, 3}},
        {"ExecuteEx adds W to Z", Asm().G(OP_GROUP51, 17, {Lit(1), Lit(2), Lit(3)}), kSet, 33152,
         0, {1, 2, 3, 10, kXBefore, 12, 13}},
        {"Execute adds W to Z", Asm().G(OP_GROUP55, 12, {Lit(1), Lit(2)}), kDoc, 33109, 0,
         {1, 2, 10, kXBefore, 12, 13}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // W, Y and Z get values that differ from each other and from the operands, so a swapped
        // register shows in the block.
        rig.m_regs[kW] = 10;
        rig.m_regs[kY] = 12;
        rig.m_regs[kZ] = 13;
        std::vector<int> seen;
        // The handler runs during the send, which is the moment at which the block can be read. It
        // copies the ints out, because the test compares them after the run has ended.
        rig.m_host.m_onSend = [&](const MessageCall& call, LPARAM lParam) -> LRESULT {
            const int* block = reinterpret_cast<const int*>(lParam);
            seen.assign(block, block + c.block.size());
            EXPECT_EQ(call.m_target, c.target);
            EXPECT_EQ(call.m_message, c.message);
            EXPECT_EQ(call.m_wParam, c.w);
            return 0;
        };
        // The document, the set and the edit window exist in each case, so the target check in the
        // handler proves the member's choice and not just what was available.
        rig.m_host.m_targets = {kDoc, kSet, kEdit};
        rig.m_regs[kX] = kXBefore;
        rig.Run(Asm(c.member).End());
        // If no message was sent, seen is still empty and this fails, because no expected block is
        // empty. That also covers the checks inside the handler, which would not have run.
        EXPECT_EQ(seen, c.block);
    }
}

// ---- Records ----------------------------------------------------------------------------------

struct RecordCase {
    const char* name;
    Asm member;
    Targets targets;
    MacroTarget target;
    // The number in the record's first byte. It tells the receiver which operation is meant,
    // because these members share the one message kMsgRecord.
    int code;
    int64_t a;
    int64_t b;
    int64_t c;
    int x;
};

TEST(HostOps, RecordMembersFillTheThreeValues)
{
    // The operands do not always land in their own order. GrpMOVE puts 5 first, then b, then a.
    // FWE packs c over b as (2 << 16) | 4 = 131076 and moves a to the end. Members that share a
    // code differ in a value: GSB and GHB both use 73 and end in 1 and 0, and the group 47 member
    // SETNAME carries its number 5 in the middle.
    const RecordCase cases[] = {
        {"GT", Asm().G(OP_GROUP18, 9, {Lit(5)}), {kDoc}, kDoc, 39, 5, 0, 0, kXBefore},
        {"GL2 needs only the edit window", Asm().G(OP_GROUP18, 21), {kEdit}, kEdit, 38, 1, 0, 0,
         kXBefore},
        {"GSB", Asm().G(OP_GROUP18, 15, {Lit(1), Lit(2)}), {kDoc}, kDoc, 73, 1, 2, 1, kXBefore},
        {"GHB", Asm().G(OP_GROUP18, 16, {Lit(1), Lit(2)}), {kDoc}, kDoc, 73, 1, 2, 0, kXBefore},
        {"GJ", Asm().G(OP_GROUP18, 14, {Lit(1), Lit(2), Lit(3)}), {kDoc}, kDoc, 67, 1, 2, 3,
         kXBefore},
        {"MLH", Asm().G(OP_GROUP18, 28, {Lit(4)}), {kDoc}, kDoc, 95, 4, 0, 0, kXBefore},
        {"GETVAL answers", Asm().G(OP_GROUP18, 32, {Lit(4)}), {kDoc}, kDoc, 100, 4, 0, 0, 5},
        {"BANKEDIT answers", Asm().G(OP_GROUP18, 29), {kEdit}, kEdit, 96, 0, 0, 0, 5},
        {"SETDIRTY", Asm().G(OP_GROUP40, 24, {Lit(6)}), {kDoc}, kDoc, 104, 0, 0, 6, kXBefore},
        {"SETNAME carries its sub-operation", Asm().G(OP_GROUP47, 5, {Lit(1), Lit(2)}), {kDoc},
         kDoc, 88, 1, 5, 2, kXBefore},
        {"VTBANKGETSEL", Asm().G(OP_GROUP47, 19, {Lit(1), Lit(2)}), {kSet}, kSet, 118, 14, 2, 1,
         5},
        {"VTBANKTAB", Asm().G(OP_GROUP47, 23, {Lit(1), Lit(2)}), {kSet}, kSet, 118, 18, 2, 1,
         kXBefore},
        {"VL", Asm().G(OP_GROUP48, 1, {Lit(9)}), {kDoc}, kDoc, 98, 1, 0, 9, kXBefore},
        {"GrpMOVE takes b as a signed 16-bit value",
         Asm().G(OP_GROUP51, 4, {Lit(1), RegOp(kY), Lit(2)}), {kDoc, MacroTarget::SetWindow},
         MacroTarget::SetWindow, 118, 5, -3, 1, kXBefore},
        {"FWE", Asm().G(OP_GROUP51, 6, {Lit(1), Lit(4), Lit(2)}), {kDoc, kSet}, kSet, 118, 13,
         (2 << 16) | 4, 1, kXBefore},
        {"TABLE answers", Asm().G(OP_GROUP51, 2, {Lit(1), Lit(2), Lit(3)}), {kDoc}, kDoc, 110, 1,
         2, 3, 5},
        {"setParm", Asm().G(OP_GROUP51, 14, {Lit(1), Lit(2), Lit(3)}), {kDoc, kSet}, kSet, 136,
         1, 2, 3, kXBefore},
        {"GrpICON", Asm().G(OP_GROUP52, 15, {Lit(4)}), {kDoc}, kDoc, 118, 2, 0, 4, kXBefore},
        {"grpDISABLE", Asm().G(OP_GROUP52, 40, {Lit(4)}), {kDoc}, kDoc, 118, 22, 0, 4, kXBefore},
        {"OPENEDITOR", Asm().G(OP_GROUP52, 9, {Lit(4)}), {kEdit}, kEdit, 111, 0, 0, 4, kXBefore},
        {"GETMAPSIZE answers", Asm().G(OP_GROUP52, 10, {Lit(4)}), {kDoc}, kDoc, 113, 0, 0, 4, 5},
        {"VTRECEIVEDF", Asm().G(OP_GROUP52, 5, {Lit(4)}), {kDoc}, kDoc, 109, 0, 0, 4, kXBefore},
        {"BANKSELID", Asm().G(OP_GROUP55, 3, {Lit(1), Lit(2)}), {kDoc}, kDoc, 118, 19, 1, 2,
         kXBefore},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // Only the GrpMOVE row reads Y. The expected -3 in a 64-bit field shows that the sign
        // survives the cut to 16 bits and the widening afterwards.
        rig.m_regs[kY] = -3;
        // For records the fake's answers are looked up by the record's code, not by the message
        // number, since kMsgRecord is the same in each row.
        rig.m_host.m_answers[UINT(c.code)] = 5;
        EXPECT_EQ(RunMember(rig, c.member, c.targets), 0);
        ASSERT_EQ(rig.m_host.m_messages.size(), 1u);
        const MessageCall& call = rig.m_host.m_messages[0];
        EXPECT_EQ(call.m_target, c.target);
        EXPECT_EQ(call.m_message, kMsgRecord);
        // The record travels through lParam; wParam stays 0 for the whole table.
        EXPECT_EQ(call.m_wParam, 0u);
        ASSERT_EQ(call.m_record.size(), size_t(MacroRecord::kSize));
        EXPECT_EQ(call.m_record[0], c.code);
        EXPECT_EQ(RecordArg(call.m_record, 0), c.a);
        EXPECT_EQ(RecordArg(call.m_record, 1), c.b);
        EXPECT_EQ(RecordArg(call.m_record, 2), c.c);
        // The 47 bytes between the code at offset 0 and the first value at offset 48 must be zero,
        // so a receiver that reads there finds no leftovers. FRX and FSX, tested separately, do
        // use offset 10.
        EXPECT_EQ(Bytes(call.m_record.begin() + 1, call.m_record.begin() + 48), Bytes(47, 0));
        EXPECT_EQ(rig.Reg(kX), c.x);
    }
}

TEST(HostOps, RecordAnswersComeBackInTheRecord)
{
    // getParm and maxParm read field A or C after a non-zero answer; FRX reads the value at 10.
    const struct {
        const char* name;
        Asm member;
        // 48 is the first value, 64 the third, and 10 lies in the part that the members above
        // leave at zero.
        int offset;  // where the document writes 42
        // What the send returns, separate from the 42 written into the record. getParm and maxParm
        // use it as a success flag; FRX stores it in Y.
        LRESULT answer;
        int x;
        int y;
    } cases[] = {
        {"getParm", Asm().Ins(OP_GETPARM, {Lit(1), Lit(2)}), 48, 1, 42, 0},
        {"getParm answered 0", Asm().Ins(OP_GETPARM, {Lit(1), Lit(2)}), 48, 0, 0, 0},
        {"maxParm", Asm().G(OP_GROUP55, 16, {Lit(1), Lit(2)}), 64, 1, 42, 0},
        {"FRX", Asm().G(OP_GROUP51, 0, {Lit(1), Lit(2), Lit(3)}), 10, 7, 42, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // The handler changes the record in place through lParam, as a document would. The member
        // must therefore read the record after the send returns. With the answer 0, getParm gives
        // 0 although 42 was written.
        rig.m_host.m_onSend = [&](const MessageCall&, LPARAM lParam) -> LRESULT {
            const int64_t value = 42;
            // Offset 10 is not a multiple of 8, so the value is written as bytes and not through
            // an int64_t pointer.
            std::memcpy(reinterpret_cast<BYTE*>(lParam) + c.offset, &value, sizeof value);
            return c.answer;
        };
        RunMember(rig, c.member, {kDoc});
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kY), c.y);
    }
}

TEST(HostOps, FSXCarriesXAndGoesToTheSetWhenThereIsOne)
{
    MacroRig rig;
    // 103 is the code in the record that FSX sends, so this prepares the answer that must arrive
    // in Y.
    rig.m_host.m_answers[103] = 8;
    RunMember(rig, Asm().G(OP_GROUP51, 1, {Lit(1), Lit(2), Lit(3)}), {kDoc, kSet});
    ASSERT_EQ(rig.m_host.m_messages.size(), 1u);
    // Both the document and the set exist here, so this shows that the set takes precedence.
    EXPECT_EQ(rig.m_host.m_messages[0].m_target, kSet);
    int64_t value10;
    std::memcpy(&value10, rig.m_host.m_messages[0].m_record.data() + 10, sizeof value10);
    // X was 99 before the run and travels at offset 10, the same place from which FRX reads its
    // value.
    EXPECT_EQ(value10, kXBefore);
    EXPECT_EQ(rig.Reg(kY), 8);
}

TEST(HostOps, GETMAPVALEndsTheRunWithTheDocumentsAnswer)
{
    MacroRig rig;
    // 88 is the record code that GETMAPVAL shares with SETNAME.
    rig.m_host.m_answers[88] = 123;
    EXPECT_EQ(RunMember(rig, Asm().G(OP_GROUP47, 12, {Lit(1), Lit(2)}), {kDoc}), 123);
    // Z keeps 0 because the instruction after the member is never reached. This is the opposite of
    // the missing-document case, where the run goes on to set Z.
    EXPECT_EQ(rig.Reg(kZ), 0);
    ASSERT_EQ(rig.m_host.m_messages.size(), 1u);
    // The middle value is the member's number within group 47, here 12, which tells the receiver
    // which of the operations under code 88 is wanted.
    EXPECT_EQ(RecordArg(rig.m_host.m_messages[0].m_record, 1), 12);
}

TEST(HostOps, MESSAGEBOXShowsTheManualDumpTextOrAsksTheEditor)
{
    // The second operand selects the behaviour: 0 shows a fixed text built from the make and
    // model, 200 asks the edit window, and 50 does neither. The first case needs no target, since
    // the text goes straight to the host.
    MacroRig manual;
    manual.m_synth.m_make = "Kurz";
    manual.m_synth.m_model = "K2600";
    RunMember(manual, Asm().G(OP_GROUP47, 15, {Lit(1), Lit(0)}), {});
    ASSERT_EQ(manual.m_host.m_displayed.size(), 1u);
    EXPECT_EQ(manual.m_host.m_displayed[0],
              "If necessary, go to your Kurz\nand manually dump the K2600 SysEx.\n\n"
              "For more information on transferring SysEx, see the Fast Tips.");

    MacroRig editor;
    editor.m_host.m_answers[33087] = 4;
    RunMember(editor, Asm().G(OP_GROUP47, 15, {Lit(1), Lit(200)}), {kEdit});
    EXPECT_EQ(editor.Reg(kX), 4);
    // The first operand is passed on as wParam.
    EXPECT_EQ(editor.m_host.Calls(33087).at(0).m_wParam, 1u);

    MacroRig noEditor;
    RunMember(noEditor, Asm().G(OP_GROUP47, 15, {Lit(1), Lit(200)}), {});
    // Without an edit window X becomes 0, so a macro cannot take its old X for the user's answer.
    EXPECT_EQ(noEditor.Reg(kX), 0);

    MacroRig between;
    RunMember(between, Asm().G(OP_GROUP47, 15, {Lit(1), Lit(50)}), {kEdit});
    EXPECT_TRUE(between.m_host.m_displayed.empty());
    EXPECT_TRUE(between.m_host.m_messages.empty());
}

// ---- Components of the set --------------------------------------------------------------------

TEST(HostOps, ComponentMembersFindTheirWindowOrDocumentThroughTheSet)
{
    // Arbitrary numbers that play the objects the set hands back. They differ, so the test can
    // tell whether a member asked for a window or for a document.
    constexpr LRESULT kWindow = 0x5000;
    constexpr LRESULT kEditorDoc = 0x6000;
    const struct {
        const char* name;
        Asm member;
        LRESULT object;
        UINT message;
        WPARAM w;
        LPARAM l;
        int x;
    } cases[] = {
        {"GetCustomOffsetEx of another instrument", Asm().G(OP_GROUP55, 52, {Lit(5), Lit(2)}),
         kWindow, 33194, 2, 0, 7},
        {"BankReceiveElement", Asm().G(OP_GROUP55, 45, {Lit(5), Lit(2)}), kWindow, 33153, 2, 0,
         kXBefore},
        {"GetLocalSync", Asm().G(OP_GROUP52, 107, {Lit(5)}), kWindow, 33192, 0, 0, 7},
        {"SetCustomOffsetEx of another instrument",
         Asm().G(OP_GROUP51, 25, {Lit(5), Lit(2), Lit(3)}), kWindow, 33139, 2, 3, kXBefore},
        {"SetValForcedEx", Asm().G(OP_GROUP51, 29, {Lit(5), Lit(2), Lit(3)}), kEditorDoc, 33210,
         2, 3, kXBefore},
        {"LoadTemplate of an editor", Asm().G(OP_GROUP52, 123, {Lit(5)}), kEditorDoc, 33223, 0,
         0, kXBefore},
        {"InvalidateCtlEx of an editor", Asm().G(OP_GROUP55, 57, {Lit(5), Lit(2)}), kEditorDoc,
         33093, 2, 0, kXBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // The set answers two lookups: 33162 gives a component's window and 33197 its document.
        // Both are prepared for each row, and the object that receives the second message shows
        // which lookup was used.
        rig.m_host.m_answers[33162] = kWindow;
        rig.m_host.m_answers[33197] = kEditorDoc;
        rig.m_host.m_answers[c.message] = 7;
        // Document members check the type before they send. Without this entry the rows that
        // expect kEditorDoc would stop after the lookup.
        rig.m_host.m_documentTypes[kEditorDoc] = kEditorDocumentType;
        RunMember(rig, c.member, {kDoc, kSet});
        // Two steps: first the set is asked for instrument 5, then the object it named gets the
        // actual message. The document is present too but must receive nothing.
        ASSERT_EQ(rig.m_host.m_messages.size(), 2u);
        EXPECT_EQ(rig.m_host.m_messages[0].m_target, kSet);
        EXPECT_EQ(rig.m_host.m_messages[0].m_wParam, 5u);
        const MessageCall& call = rig.m_host.m_messages[1];
        // The second message is addressed to an object and not to one of the named targets, so
        // m_object is compared here instead of m_target.
        EXPECT_TRUE(call.m_toObject);
        EXPECT_EQ(call.m_object, c.object);
        EXPECT_EQ(call.m_message, c.message);
        EXPECT_EQ(call.m_wParam, c.w);
        EXPECT_EQ(call.m_lParam, c.l);
        EXPECT_EQ(rig.Reg(kX), c.x);
    }

    // A component document that is not an editor gets nothing.
    MacroRig bank;
    bank.m_host.m_answers[33197] = kEditorDoc;
    // The lookup succeeds but the type is another one, so the count of one below is the lookup
    // alone and the member stops there.
    bank.m_host.m_documentTypes[kEditorDoc] = 17002;
    RunMember(bank, Asm().G(OP_GROUP52, 123, {Lit(5)}), {kSet});
    EXPECT_EQ(bank.m_host.m_messages.size(), 1u);
}

// ---- Computing members ------------------------------------------------------------------------

struct ComputeCase {
    const char* name;
    Asm member;
    Targets targets;
    // Expected W; it is 4 before the run, so 4 here means that the member left it alone.
    int w;
    int x;
};

TEST(HostOps, ComputingMembers)
{
    // The shift comes from the lowest set bit of the mask. MaskStor 3 into 0x0C of 0xFF clears
    // bits 2 and 3 to get 0xF3, then adds 3 << 2 = 0x0C, giving 0xFF. MaskStor 1 into 0x30 gives 1
    // << 4 = 0x10. MaskRetr takes 0xF0 & 0x30 = 0x30 and shifts it down by 4 to get 3. A mask of 0
    // has no lowest bit, and the value then passes unchanged.
    const ComputeCase cases[] = {
        {"MaskStor 3 into 0x0C of 0xFF", Asm().G(OP_GROUP51, 13, {Lit(3), Lit(0x0C), Lit(0xFF)}),
         {kDoc}, 4, 0xFF},
        {"MaskStor 1 into 0x30 of 0", Asm().G(OP_GROUP51, 13, {Lit(1), Lit(0x30), Lit(0)}),
         {kDoc}, 4, 0x10},
        {"MaskStor with no mask", Asm().G(OP_GROUP51, 13, {Lit(5), Lit(0), Lit(9)}), {kDoc}, 4,
         5},
        {"MaskRetr", Asm().G(OP_GROUP55, 11, {Lit(0xF0), Lit(0x30)}), {}, 4, 3},
        {"MaskRetr with no mask", Asm().G(OP_GROUP55, 11, {Lit(7), Lit(0)}), {}, 4, 7},
        {"Within 5 of 1 to 9", Asm().G(OP_GROUP51, 30, {Lit(5), Lit(1), Lit(9)}), {}, 4, 1},
        {"Within 0 of 1 to 9", Asm().G(OP_GROUP51, 30, {Lit(0), Lit(1), Lit(9)}), {}, 4, 0},
        {"Within at the upper end", Asm().G(OP_GROUP51, 30, {Lit(9), Lit(1), Lit(9)}), {}, 4, 1},
        {"isVTVersion 13", Asm().G(OP_GROUP51, 32, {Lit(13), Lit(0), Lit(0)}), {}, 0, 1},
        {"isVTVersion 12.1", Asm().G(OP_GROUP51, 32, {Lit(12), Lit(1), Lit(0)}), {}, 0, 1},
        {"isVTVersion 12.0.1", Asm().G(OP_GROUP51, 32, {Lit(12), Lit(0), Lit(1)}), {}, 0, 1},
        {"isVTVersion 12.0.2", Asm().G(OP_GROUP51, 32, {Lit(12), Lit(0), Lit(2)}), {}, 0,
         kXBefore},
        {"isVTVersion 11", Asm().G(OP_GROUP51, 32, {Lit(11), Lit(9), Lit(0)}), {}, 0, kXBefore},
        {"getPlatform", Asm().G(OP_GROUP53, 33), {}, 4, 1},
        {"GetDebug", Asm().G(OP_GROUP53, 85), {}, 4, 0},
        {"PutLocalVarInW", Asm().G(OP_GROUP55, 38, {Lit(9), Lit(31)}).G(OP_GROUP52, 94, {Lit(9)}),
         {}, 31, kXBefore},
        {"PutLocalVarInX", Asm().G(OP_GROUP55, 38, {Lit(255), Lit(32)})
                               .G(OP_GROUP52, 95, {Lit(255)}),
         {}, 4, 32},
    };
    for (const ComputeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_regs[kW] = 4;
        // The targets matter just for the MaskStor rows, which need a document; the other rows run
        // with none.
        RunMember(rig, c.member, c.targets);
        EXPECT_EQ(rig.Reg(kW), c.w);
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kZ), 1);
    }
}

TEST(HostOps, OneShotAnswersOnceForTheLowSixteenOfEachWord)
{
    MacroRig rig;
    // Each answer arrives in X and is overwritten by the next call, so it is copied to a variable
    // of its own at once. The calls must be in a single run, because the second use of 5 depends
    // on the first having been remembered.
    const Asm code = Asm()
                         .G(OP_GROUP52, 98, {Lit(5)}).Copy(V(0), kX)
                         .G(OP_GROUP52, 98, {Lit(5)}).Copy(V(1), kX)
                         .G(OP_GROUP52, 98, {Lit(20)}).Copy(V(2), kX)
                         .G(OP_GROUP52, 98, {Lit(1024)}).Copy(V(3), kX)
                         .G(OP_GROUP52, 98, {Lit(1000)}).Copy(V(4), kX)  // 1000 % 32 = 8
                         .End();
    rig.Run(code);
    EXPECT_EQ(rig.Var(0), 1);
    EXPECT_EQ(rig.Var(1), 0);
    // 20 % 32 = 20 lies in the upper sixteen bits of its word, so the answer is 0 even on first
    // use.
    EXPECT_EQ(rig.Var(2), 0);
    // 1024 % 32 = 0 would be in the low half, so this 0 comes from a limit on the index and not
    // from the rule about halves. 1000 is still accepted, in word 31.
    EXPECT_EQ(rig.Var(3), 0);
    EXPECT_EQ(rig.Var(4), 1);
}

TEST(HostOps, SetVarReachesTheFloatValues)
{
    MacroRig rig;
    rig.m_regs[kY] = 0x40490FDB;  // pi as a float; too large for a literal
    // The index decides which kind of variable is written: 5000 reaches float 904, which is 4096
    // lower, while 3 is the ordinary integer V3.
    rig.Run(Asm().G(OP_GROUP55, 62, {Lit(5000), RegOp(kY)}).G(OP_GROUP55, 62, {Lit(3), Lit(8)})
                .End());
    // The bits are stored as they are. A conversion of the integer to float would leave a
    // different pattern here and a huge number instead of pi.
    EXPECT_EQ(rig.m_vars[kVVarCount + 904], 0x40490FDB);
    EXPECT_FLOAT_EQ(rig.VarFloat(904), 3.14159274f);
    EXPECT_EQ(rig.Var(3), 8);
}

// ---- Settings, services values and ports ------------------------------------------------------

struct StateCase {
    const char* name;
    // Runs before the macro to prepare the host; the check below runs after it and sees the rig as
    // the run left it.
    std::function<void(FakeMacroHost&)> setup;
    Asm member;
    std::function<void(MacroRig&)> check;
};

TEST(HostOps, SettingsServicesValuesAndPorts)
{
    auto none = [](FakeMacroHost&) {};
    const StateCase cases[] = {
        {"setDefaultMidiChannel keeps the low four bits and answers the old channel",
         [](FakeMacroHost& h) { h.m_settings[MacroSetting::MidiChannel] = 7; },
         Asm().G(OP_GROUP52, 46, {Lit(18)}),
         [](MacroRig& r) {
             // 18 is 0x12, and its low four bits are 2. X gets 7, the channel from before the
             // change, so a macro can restore it later.
             EXPECT_EQ(r.m_host.m_settings[MacroSetting::MidiChannel], 2);
             EXPECT_EQ(r.Reg(kX), 7);
         }},
        {"setMidiThru keeps bits 0 and 2", none, Asm().G(OP_GROUP52, 47, {Lit(7)}),
         [](MacroRig& r) { EXPECT_EQ(r.m_host.m_settings[MacroSetting::EchoMode], 5); }},
        {"setMidiThruRealTime is a flag", none, Asm().G(OP_GROUP52, 48, {Lit(9)}),
         [](MacroRig& r) {
             // A flag takes any non-zero operand as 1, so 9 is not stored as it is.
             // SetRecvTimedOut below treats its 5 the same way.
             EXPECT_EQ(r.m_host.m_settings[MacroSetting::IncludeRealTimeEvents], 1);
         }},
        {"setDefaultMidiOutPort", [](FakeMacroHost& h) { h.m_settings[MacroSetting::PortOut] = 1; },
         Asm().G(OP_GROUP52, 44, {Lit(3)}),
         [](MacroRig& r) {
             EXPECT_EQ(r.m_host.m_settings[MacroSetting::PortOut], 3);
             EXPECT_EQ(r.Reg(kX), 1);
         }},
        {"BankRespondToPatchChanges", none, Asm().G(OP_GROUP52, 27, {Lit(1)}),
         [](MacroRig& r) {
             EXPECT_EQ(r.m_host.m_settings[MacroSetting::BankRespondToPatchChange], 1);
         }},
        {"ShowTransmitWindow", none, Asm().G(OP_GROUP52, 109, {Lit(1)}),
         [](MacroRig& r) { EXPECT_EQ(r.m_host.m_settings[MacroSetting::ShowTransmitWindow], 1); }},
        {"SetRetryOnTimeout, SetMIDIDelay and SetVerifyReceivingSysX", none,
         Asm().G(OP_GROUP52, 112, {Lit(3)}).G(OP_GROUP52, 148, {Lit(4)})
             .G(OP_GROUP52, 149, {Lit(5)}),
         [](MacroRig& r) {
             // The three members run in one program and get different operands, so a value stored
             // under a neighbour's key would be noticed.
             EXPECT_EQ(r.m_host.GetValue(MacroValue::RetryOnTimeout), 3);
             EXPECT_EQ(r.m_host.GetValue(MacroValue::MidiDelay), 4);
             EXPECT_EQ(r.m_host.GetValue(MacroValue::VerifyReceiving), 5);
         }},
        {"SetRecvTimedOut sets the no-data flag", none, Asm().G(OP_GROUP52, 128, {Lit(5)}),
         [](MacroRig& r) { EXPECT_EQ(r.m_host.GetValue(MacroValue::NoData), 1); }},
        {"PrefsAutoRcvClr and StopBankLoop",
         [](FakeMacroHost& h) { h.m_settings[MacroSetting::ReceiveManualBulkDumps] = 1; },
         Asm().G(OP_GROUP53, 82).G(OP_GROUP53, 71),
         [](MacroRig& r) {
             EXPECT_EQ(r.m_host.m_settings[MacroSetting::ReceiveManualBulkDumps], 0);
             EXPECT_EQ(r.m_host.GetValue(MacroValue::StopBankLoop), 1);
         }},
        {"getBasicsVar reads what setBasicsVar wrote, -1 past 255", none,
         Asm().G(OP_GROUP55, 26, {Lit(255), Lit(44)}).G(OP_GROUP52, 81, {Lit(255)})
             .Copy(kY, kX).G(OP_GROUP52, 81, {Lit(256)}),
         [](MacroRig& r) {
             // The first read was copied to Y because the second one overwrites X. Index 255 is
             // the last valid one, and 256 gives -1.
             EXPECT_EQ(r.Reg(kY), 44);
             EXPECT_EQ(r.Reg(kX), -1);
         }},
        {"getRecvLast", [](FakeMacroHost& h) { h.m_values[MacroValue::RecvLast] = 17; },
         Asm().G(OP_GROUP53, 56), [](MacroRig& r) { EXPECT_EQ(r.Reg(kX), 17); }},
        {"GETHOST answers the program type",
         [](FakeMacroHost& h) { h.m_settings[MacroSetting::ProgramType] = 5; },
         Asm().G(OP_GROUP53, 16), [](MacroRig& r) { EXPECT_EQ(r.Reg(kX), 5); }},
        {"GetEnvironment with a document",
         [](FakeMacroHost& h) {
             // The setting alone is not enough: in the table of missing targets the same member
             // gives 0 because there is no document.
             h.m_settings[MacroSetting::Environment] = 2;
             h.m_targets = {kDoc};
         },
         Asm().G(OP_GROUP53, 0), [](MacroRig& r) { EXPECT_EQ(r.Reg(kX), 2); }},
        {"getOS packs the version",
         [](FakeMacroHost& h) { h.m_osVersion = {10, 15, 0x107}; }, Asm().G(OP_GROUP53, 34),
         [](MacroRig& r) { EXPECT_EQ(r.Reg(kX), (10 << 16) | (15 << 8) | 7); }},
        {"SetChildID then GetChildID and GETID", none,
         Asm().G(OP_GROUP52, 133, {Lit(0x1234)}).G(OP_GROUP53, 81).Copy(kY, kX)
             .G(OP_GROUP53, 15),
         [](MacroRig& r) {
             EXPECT_EQ(r.m_synth[SynthField::ChildId], 0x1234);
             // Y holds the child identifier, copied before GETID replaced X. GETID reads the
             // instrument identifier, 9, and is not changed by SetChildID.
             EXPECT_EQ(r.Reg(kY), 0x1234);
             EXPECT_EQ(r.Reg(kX), 9);
         }},
        {"getVoiceSize and getFileSize of the instrument", none,
         Asm().G(OP_GROUP55, 33, {Lit(0), Lit(300)}).G(OP_GROUP52, 89, {Lit(0)}).Copy(kY, kX)
             .G(OP_GROUP52, 90, {Lit(0)}),
         [](MacroRig& r) {
             // 300 is the size that SetVoiceSize stored for component 0, the instrument itself,
             // earlier in the same program. The file size comes from the record's data length,
             // 5000, set below.
             EXPECT_EQ(r.Reg(kY), 300);
             EXPECT_EQ(r.Reg(kX), 5000);
         }},
        {"ZDGetVersionInfo reads the preferences",
         [](FakeMacroHost& h) { h.m_prefInts["Version/Minor"] = 3; },
         Asm().G(OP_GROUP55, 36, {Lit(0), Lit(1)}).Copy(kY, kX)
             .G(OP_GROUP55, 36, {Lit(0), Lit(8)}),
         [](MacroRig& r) {
             // Selector 1 reads the preference Version/Minor; selector 8 is not known and gives
             // -1.
             EXPECT_EQ(r.Reg(kY), 3);
             EXPECT_EQ(r.Reg(kX), -1);
         }},
        {"SLEEP adds the delay setting",
         [](FakeMacroHost& h) { h.m_settings[MacroSetting::Delay] = 20; },
         Asm().G(OP_GROUP52, 23, {Lit(30)}),
         [](MacroRig& r) { EXPECT_EQ(r.m_host.m_sleeps, std::vector<unsigned>{50}); }},
        {"SetMidiInOpenAll answers the port layer",
         [](FakeMacroHost& h) { h.m_portAnswers[MacroPortCall::InOpenAll] = 1; },
         Asm().G(OP_GROUP52, 50, {Lit(1)}), [](MacroRig& r) { EXPECT_EQ(r.Reg(kX), 1); }},
        {"MidiPortInOpenPortsFromMap passes whether errors show",
         [](FakeMacroHost& h) { h.m_portAnswers[MacroPortCall::ShowPortErrors] = 1; },
         Asm().G(OP_GROUP52, 117, {Lit(7)}),
         [](MacroRig& r) {
             // Only the last port call matters here, because the member first has to ask whether
             // errors are shown and that answer goes into the call.
             const PortCallRecord& call = r.m_host.m_portCalls.back();
             EXPECT_EQ(call.m_call, MacroPortCall::InOpenFromMap);
             EXPECT_EQ(call.m_a, 1);
             EXPECT_EQ(call.m_b, 1);
         }},
        {"SetMaxSysExSpeed on the output port", none, Asm().G(OP_GROUP52, 145, {Lit(900)}),
         [](MacroRig& r) {
             const PortCallRecord& call = r.m_host.m_portCalls.back();
             EXPECT_EQ(call.m_call, MacroPortCall::SetMaxSysExSpeed);
             // 4 is the output port and 900 the operand, so the limit applies to the port in use
             // and not to a port named by the macro.
             EXPECT_EQ(call.m_a, 4);
             EXPECT_EQ(call.m_b, 900);
         }},
        {"GetNumOpenMidiOutPorts", [](FakeMacroHost& h) { h.m_portAnswers[MacroPortCall::OutCount] = 3; },
         Asm().G(OP_GROUP53, 75), [](MacroRig& r) { EXPECT_EQ(r.Reg(kX), 3); }},
        {"SetWriteToQueue turns queuing on; OutputQueue sends the queue",
         [](FakeMacroHost& h) { h.m_portAnswers[MacroPortCall::OutExists] = 1; },
         Asm().G(OP_GROUP53, 90).G(OP_GROUP53, 91),
         [](MacroRig& r) {
             std::vector<MacroPortCall> calls;
             for (const PortCallRecord& call : r.m_host.m_portCalls)
                 calls.push_back(call.m_call);
             // The order is part of the rule. The port must exist, and its present state is read
             // before queuing is turned on, because that state decides whether the macro may send
             // the queue later.
             EXPECT_EQ(calls, (std::vector<MacroPortCall>{
                                  MacroPortCall::OutExists, MacroPortCall::OutGetWriteToQueue,
                                  MacroPortCall::OutSetWriteToQueue,
                                  MacroPortCall::OutOutputQueue}));
         }},
        {"a port that was queuing already is left to its owner",
         [](FakeMacroHost& h) {
             h.m_portAnswers[MacroPortCall::OutExists] = 1;
             h.m_portAnswers[MacroPortCall::OutGetWriteToQueue] = 1;
         },
         Asm().G(OP_GROUP53, 90).G(OP_GROUP53, 91),
         [](MacroRig& r) {
             // The query is the last call: it answered that queuing was already on, so the first
             // member changed nothing and the second member does not send a queue that somebody
             // else is filling.
             EXPECT_EQ(r.m_host.m_portCalls.back().m_call, MacroPortCall::OutGetWriteToQueue);
             EXPECT_EQ(r.m_host.GetValue(MacroValue::QueueWasOn), 0);
         }},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // These fields are set before setup runs, so a case may still change the host. GETID
        // expects the 9 and getFileSize the 5000.
        rig.m_synth[SynthField::InstrumentId] = 9;
        rig.m_synth[SynthField::DataLength] = 5000;
        c.setup(rig.m_host);
        Asm code = c.member;
        rig.Run(code.M(kZ, MATH_SET, Lit(1)).End());
        // Checked for each case, so a member that read the wrong number of operand bytes is caught
        // even if its own effect looks right.
        EXPECT_EQ(rig.Reg(kZ), 1);
        c.check(rig);
    }
}

// ---- Waiting and posting ----------------------------------------------------------------------

TEST(HostOps, TestCtlAndTestAllWaitForTheEditorOnlySoLong)
{
    // Both outcomes of the wait must leave the macro running: with false, the editor never reports
    // back and the wait ends by its time limit.
    for (bool signalled : {true, false}) {
        SCOPED_TRACE(signalled);
        MacroRig rig;
        rig.m_host.m_hasWaitEvent = true;
        rig.m_host.m_waitSignals = signalled;
        RunMember(rig, Asm().G(OP_GROUP52, 32, {Lit(7)}).G(OP_GROUP53, 25), {kDoc, kEdit});
        // One reset per member. Without it, a signal left over from the first test could end the
        // wait of the second one at once.
        EXPECT_EQ(rig.m_host.m_waitResets, 2);
        // Both waits carry the limit kMacroTestWaitMs, so an editor that never answers cannot hold
        // the run for ever.
        EXPECT_EQ(rig.m_host.m_waits, (std::vector<unsigned>{kMacroTestWaitMs, kMacroTestWaitMs}));
        ASSERT_EQ(rig.m_host.Calls(33101).size(), 1u);
        EXPECT_EQ(rig.m_host.Calls(33101)[0].m_wParam, 7u);
        EXPECT_EQ(rig.m_host.Calls(33104).size(), 1u);
        EXPECT_EQ(rig.Reg(kZ), 1);
    }
    // Without a wait event the members do not even send their request, although the document and
    // the edit window exist.
    MacroRig noEvent;
    RunMember(noEvent, Asm().G(OP_GROUP52, 32, {Lit(7)}).G(OP_GROUP53, 25), {kDoc, kEdit});
    EXPECT_TRUE(noEvent.m_host.m_waits.empty());
    EXPECT_TRUE(noEvent.m_host.m_messages.empty());
}

TEST(HostOps, PostMacroPostsABlockTheReceiverOwns)
{
    const struct {
        const char* name;
        int instrument;
        Targets targets;
        // How many posts in a row fail before one is accepted.
        int failures;
        size_t attempts;
        MacroTarget target;
        UINT message;
        // The blocks the receiver accepted: the instrument, then W, X, Y and Z. The list is empty
        // when no post succeeded.
        std::vector<std::array<int, 5>> blocks;
    } cases[] = {
        {"to this editor", 0, {kEdit}, 0, 1, kEdit, 33205, {{0, 1, kXBefore, 3, 4}}},
        {"to this editor by its identifier", 9, {kEdit}, 0, 1, kEdit, 33205,
         {{0, 1, kXBefore, 3, 4}}},
        {"to another instrument's editor through the set window", 8,
         {kSet, MacroTarget::SetWindow}, 0, 1, MacroTarget::SetWindow, 33180,
         {{8, 1, kXBefore, 3, 4}}},
        {"retried until it is taken", 0, {kEdit}, 10, 11, kEdit, 33205, {{0, 1, kXBefore, 3, 4}}},
        {"given up after eleven attempts", 0, {kEdit}, 11, 11, kEdit, 33205, {}},
        {"nothing without an edit window", 0, {}, 0, 0, kEdit, 33205, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // Makes 9 the instrument's own identifier. Operands 0 and 9 then both mean this editor,
        // and the block carries 0 for either; 8 belongs to another instrument and stays 8 in the
        // block.
        rig.m_synth[SynthField::InstrumentId] = 9;
        // W, Y and Z are set here and X becomes 99 in RunMember, which explains the 1, 99, 3, 4 in
        // the expected blocks.
        rig.m_regs[kW] = 1;
        rig.m_regs[kY] = 3;
        rig.m_regs[kZ] = 4;
        // Posts take their results from this list in order, and a post succeeds once the list is
        // used up. Ten failures therefore let the eleventh attempt through, while eleven use up
        // the last attempt.
        for (int i = 0; i < c.failures; ++i)
            rig.m_host.m_postResults.push_back(false);
        RunMember(rig, Asm().G(OP_GROUP55, 54, {Lit(uint32_t(c.instrument)), Lit(6)}),
                  c.targets);
        EXPECT_EQ(rig.m_host.Calls(c.message).size(), c.attempts);
        for (const MessageCall& call : rig.m_host.Calls(c.message)) {
            EXPECT_EQ(call.m_target, c.target);
            // The second operand, 6, travels as wParam in each attempt, so a retry repeats the
            // same message.
            EXPECT_EQ(call.m_wParam, 6u);
        }
        EXPECT_EQ(rig.m_host.m_postedBlocks, c.blocks);
    }
}

TEST(HostOps, PostingMembers)
{
    const struct {
        const char* name;
        Asm member;
        Targets targets;
        int environment;
        MacroTarget target;
        UINT message;
        WPARAM w;
        // 1 where the post must happen, 0 where a missing document or a plug-in environment
        // prevents it.
        size_t posts;
    } cases[] = {
        {"PressCancel to the status window", Asm().G(OP_GROUP52, 127, {Lit(1)}),
         {MacroTarget::StatusWindow, MacroTarget::TransmitWindow}, 0, MacroTarget::StatusWindow,
         202, 3, 1},
        {"PressCancel to the transmit window", Asm().G(OP_GROUP52, 127, {Lit(1)}),
         {MacroTarget::TransmitWindow}, 0, MacroTarget::TransmitWindow, 202, 2, 1},
        {"EDITCOMPARE", Asm().G(OP_GROUP53, 1), {kEdit}, 0, kEdit, 202, 169, 1},
        {"VTSETCOMMCH needs a document", Asm().G(OP_GROUP40, 25, {Lit(4)}), {kDoc, kEdit}, 0,
         kEdit, 33032, 4, 1},
        {"VTSETCOMMCH without a document", Asm().G(OP_GROUP40, 25, {Lit(4)}), {kEdit}, 0, kEdit,
         33032, 4, 0},
        {"ZDOpenUpdateDlg stand-alone", Asm().G(OP_GROUP53, 59), {kOwn}, 0, kOwn, 33049, 0, 1},
        {"ZDOpenUpdateDlg in a plug-in host", Asm().G(OP_GROUP53, 59), {kOwn}, 2, kOwn, 33049,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_host.m_settings[MacroSetting::Environment] = c.environment;
        RunMember(rig, c.member, c.targets);
        const std::vector<MessageCall> calls = rig.m_host.Calls(c.message);
        ASSERT_EQ(calls.size(), c.posts);
        // Nothing was posted, so calls is empty and calls[0] below must not be read.
        if (c.posts == 0)
            continue;
        // Posting does not wait for the receiver, so the macro gets no answer; a member that sent
        // the same message directly would fail here.
        EXPECT_TRUE(calls[0].m_posted);
        EXPECT_EQ(calls[0].m_target, c.target);
        EXPECT_EQ(calls[0].m_wParam, c.w);
    }
}

// ---- Receive filters and the send source ------------------------------------------------------

TEST(HostOps, SetWaitForACKHandsOverTheStringAndIsClearedAfterTheRun)
{
    MacroRig rig;
    rig.m_data = {0x42};
    // The inline string is normally transmitted by the next T. SetWaitForACK takes it away as the
    // pattern to wait for, so T sends just the one data byte.
    rig.Run(Asm().S({0xF0, 0xFF, 0x00, 0xF7}).G(OP_GROUP52, 104, {Lit(9)}).Ins(OP_T, {Lit(0)})
                .End());
    ASSERT_EQ(rig.m_host.m_acks.size(), 1u);
    // The last four numbers are the string, with its FF and 00 intact: a zero byte does not end
    // it. The 9 before them is the member's operand.
    EXPECT_EQ(rig.m_host.m_acks[0], (std::vector<int>{4, 3, 9, 0xF0, 0xFF, 0x00, 0xF7}));
    ASSERT_EQ(rig.m_host.m_sent.size(), 1u);
    EXPECT_EQ(rig.m_host.m_sent[0].m_bytes, Bytes{0x42});  // the string was dropped
    // Destroying the macro ends the wait on the port, so the reset has to come before the check of
    // the last port call. A run that left the pattern behind would affect later traffic.
    rig.m_macro.reset();
    EXPECT_EQ(rig.m_host.m_portCalls.back().m_call, MacroPortCall::ClearWaitForAck);
    EXPECT_EQ(rig.m_host.m_portCalls.back().m_a, 4);
}

TEST(HostOps, ReceiveFiltersTakeTheInlineString)
{
    MacroRig rig;
    // The channel is filled in at position 2 of a pattern. Here that byte is FF, a wildcard, and
    // must stay FF instead of becoming a channel byte.
    rig.m_synth[SynthField::ChannelPos] = 2;
    rig.m_synth[SynthField::SysExChannel] = 3;
    Bytes longPattern(120, 0x11);
    // Each filter member uses up the string before it, so the strings cannot mix. The final
    // SetSysXAccept has none and must leave the 100 bytes stored earlier; the 120-byte pattern was
    // cut to that length.
    rig.Run(Asm()
                .S({0xF0, 0x41, 0xFF, 0xF7})
                .G(OP_GROUP53, 11)  // SETERRORMSG: the FF stays a wildcard
                .S(longPattern)
                .G(OP_GROUP53, 29)  // SetSysXAccept: at most 100 bytes
                .S({0xF0, 0x01}).G(OP_GROUP53, 86)
                .S({0xF0, 0x02}).G(OP_GROUP53, 86)
                .S({0xF0, 0x03}).G(OP_GROUP53, 86)  // a third is not held
                .S({0xF0, 0x7F}).G(OP_GROUP53, 88)
                .G(OP_GROUP53, 29)  // no string: nothing changes
                .End());
    EXPECT_EQ(rig.m_host.m_cancel, (Bytes{0xF0, 0x41, 0xFF, 0xF7}));
    EXPECT_EQ(rig.m_host.m_accept, Bytes(100, 0x11));
    // Two patterns are held; the third is dropped and does not push out an older one.
    EXPECT_EQ(rig.m_host.m_declines, (std::vector<Bytes>{{0xF0, 0x01}, {0xF0, 0x02}}));
    EXPECT_EQ(rig.m_host.m_end, (Bytes{0xF0, 0x7F}));

    MacroRig filled;
    filled.m_synth[SynthField::ChannelPos] = 2;
    filled.m_synth[SynthField::SysExChannel] = 3;
    // The first member sets the cancel pattern and the second one clears it. Clearing is also a
    // set, with an empty pattern, which gives the count of 2.
    filled.Run(Asm().S({0xF0, 0x41, 0x10, 0xF7}).G(OP_GROUP53, 11).G(OP_GROUP53, 12).End());
    EXPECT_EQ(filled.m_host.m_cancelSets, 2);
    EXPECT_TRUE(filled.m_host.m_cancel.empty());
    // The same rig runs again below, so the counter starts over.
    filled.m_host.m_cancelSets = 0;
    filled.Run(Asm().S({0xF0, 0x41, 0x10, 0xF7}).G(OP_GROUP53, 11).End());
    // Position 2 holds 0x10, which is not the wildcard, so SysEx channel 3 is merged in: 0x10
    // becomes 0x13.
    EXPECT_EQ(filled.m_host.m_cancel, (Bytes{0xF0, 0x41, 0x13, 0xF7}));
}

TEST(HostOps, GetSysExBytesAndStripF7WorkOnTheSendSource)
{
    const struct {
        const char* name;
        Bytes data;
        // How many bytes from the current position may be searched. 10 is more than any row holds,
        // so it also tests that the search stops at the end of the data.
        int v;
        // Expected length of the complete messages. With a limit of 10, F0 01 F7 and F0 02 F7 add
        // up to 6, and the 00 after them stops the count. With a limit of 4 the second message
        // ends out of reach, leaving 3. An unfinished first message keeps X at 99, while a first
        // byte other than F0 gives 0.
        int x;
    } cases[] = {
        {"two messages back to back", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7, 0x00}, 10, 6},
        {"only the first within reach", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7, 0x00}, 4, 3},
        {"no F7 within reach", {0xF0, 0x01, 0xF7}, 2, kXBefore},
        {"not a SysEx", {0x90, 0x01, 0xF7}, 10, 0},
        {"a message then other bytes", {0xF0, 0xF7, 0x90, 0xF7}, 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_data = c.data;
        RunMember(rig, Asm().G(OP_GROUP52, 146, {Lit(uint32_t(c.v))}), {});
        EXPECT_EQ(rig.Reg(kX), c.x);
    }

    MacroRig strip;
    strip.m_data = {0xF7, 0x01, 0xF7, 0xF7};
    // The operand limits the change to the first three bytes: F7 at offsets 0 and 2 becomes 0, and
    // the one at offset 3 stays. The bytes are replaced in place, so the length does not change.
    strip.Run(Asm().G(OP_GROUP52, 124, {Lit(3)}).End());
    EXPECT_EQ(strip.m_data, (Bytes{0x00, 0x01, 0x00, 0xF7}));
    MacroRig stripAll;
    stripAll.m_data = {0xF7, 0xF7};
    // The count 100 goes beyond the two bytes of data, so the member has to stop at the end of the
    // buffer.
    stripAll.Run(Asm().G(OP_GROUP52, 124, {Lit(100)}).End());
    EXPECT_EQ(stripAll.m_data, (Bytes{0x00, 0x00}));
}

// ---- Unsafe texts -----------------------------------------------------------------------------

TEST(HostOps, OnlyHttpAndHttpsUrlsAreOpened)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/update", true},  {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a?b=c", true},    {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},         {"ftp://example.com/x", false},
        {"https://", false},                    {"https:///etc/passwd", false},
        {"https://example.com/a b", false},     {"https://example.com/\n", false},
        {"/usr/bin/xterm", false},              {"example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MacroUrlAllowed(c.url), c.allowed);
        // The same text then goes through the macro member, which reads it from the preference
        // Version/UpdateURL. This shows that the member applies the check and does not merely have
        // it available.
        MacroRig rig;
        rig.m_host.m_prefTexts["Version/UpdateURL"] = c.url;
        RunMember(rig, Asm().G(OP_GROUP53, 58), {});
        EXPECT_EQ(rig.m_host.m_openedUrls,
                  c.allowed ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    // A null text is refused instead of being read.
    EXPECT_FALSE(MacroUrlAllowed(nullptr));
}

TEST(HostOps, FileTextsStayBelowTheirFolder)
{
    // ".." is refused as a whole path part, with either kind of slash, while "a..b" is an ordinary
    // name. A leading slash, backslash or tilde is refused because it starts outside the folder,
    // and a colon because it can name a drive or volume. The empty text is allowed and names the
    // folder itself.
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"", true},                   {"Bundles", true},
        {"sub/dir", true},            {"sub\\dir\\x.klb", true},
        {"a..b", true},               {"./here", true},
        {"..", false},                {"../x", false},
        {"a/../../b", false},         {"a\\..\\b", false},
        {"/etc/passwd", false},       {"\\Windows", false},
        {"~/secret", false},          {"C:\\x", false},
        {"Macintosh HD:Users", false}, {"a\nb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MacroPathAllowed(c.path), c.allowed);
    }
    EXPECT_FALSE(MacroPathAllowed(nullptr));
}

TEST(HostOps, BundleFilesRefuseTextsThatLeaveTheirFolder)
{
    const struct {
        const char* type;
        const char* folder;
        // Both texts must pass. The refused rows fail by the type in one case and by the folder in
        // the others.
        bool opened;
    } cases[] = {
        {"Bundle", "Sets", true},
        {"", "", true},
        {"Bundle", "../../.ssh", false},
        {"/etc/cron.d/x", "Sets", false},
        {"Bundle", "C:\\Windows", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " | " + c.folder);
        MacroRig rig;
        std::vector<std::string> texts;
        rig.m_host.m_onSend = [&](const MessageCall& call, LPARAM lParam) -> LRESULT {
            // This message asks for a text by number: the high word of wParam is the string, 2 for
            // the type and 3 for the folder, and the low word is the instrument, 7. The handler
            // writes the text into the member's buffer, at most 255 characters.
            if (call.m_message == 33176) {
                const char* text = (call.m_wParam >> 16) == 2 ? c.type : c.folder;
                std::strncpy(reinterpret_cast<char*>(lParam), text, 255);
                return 0;
            }
            // Any other message is the opening itself, with the two texts as pointers in wParam
            // and lParam. They are copied at once, so the comparison after the run does not depend
            // on the member's buffers.
            texts = {reinterpret_cast<const char*>(call.m_wParam),
                     reinterpret_cast<const char*>(lParam)};
            return 0;
        };
        RunMember(rig, Asm().G(OP_GROUP51, 15, {Lit(7), Lit(2), Lit(3)}), {kDoc, kSet});
        const std::vector<MessageCall> fetches = rig.m_host.Calls(33176);
        // Both texts are fetched even when the first one is refused, so the decision falls after
        // the second fetch.
        ASSERT_EQ(fetches.size(), 2u);
        EXPECT_EQ(fetches[0].m_wParam, WPARAM((2 << 16) | 7));
        EXPECT_EQ(fetches[1].m_wParam, WPARAM((3 << 16) | 7));
        // A refused text means that the opening message is not sent at all, and X becomes -1 so
        // that the macro can tell.
        EXPECT_EQ(rig.m_host.Calls(33150).size(), c.opened ? 1u : 0u);
        if (c.opened)
            EXPECT_EQ(texts, (std::vector<std::string>{c.type, c.folder}));
        else
            EXPECT_EQ(rig.Reg(kX), -1);
    }
}

TEST(HostOps, QuitAppClosesTheStandAloneProgramOnly)
{
    // 0 is the stand-alone program. In the other two environments a host program owns the process,
    // so the request must not be made.
    for (int environment : {0, 2, 3}) {
        SCOPED_TRACE(environment);
        MacroRig rig;
        rig.m_host.m_settings[MacroSetting::Environment] = environment;
        RunMember(rig, Asm().G(OP_GROUP53, 35), {});
        EXPECT_EQ(rig.m_host.m_quitRequests, environment == 0 ? 1 : 0);
    }
}

// ---- Command bindings -------------------------------------------------------------------------

TEST(HostOpsCommandBindings, BindingsSendTheirValuesAroundTheirCommand)
{
    TestWnd window;
    VTMacroOnCommand table;
    // The layout matches the operands of MacroOnCommand: the second number is the command to watch
    // for, the next two are the wParam and lParam to send, and the last is the phase. The first
    // number differs between the first two records but does not keep either from being sent.
    const int first[5] = {0, 500, 11, 12, kPhaseBefore};
    const int second[5] = {3, 500, 21, 22, kPhaseBefore};
    const int after[5] = {0, 500, 31, 32, kPhaseAfter};
    const int other[5] = {0, 600, 41, 42, kPhaseBefore};
    for (const int* record : {first, second, after, other})
        table.Add(record);
    EXPECT_EQ(table.GetCount(), 4);

    // The result is the number of bindings sent. Command 500 in the phase before the command
    // matches two of the four records: the third has the other phase and the fourth has command
    // 600.
    EXPECT_EQ(table.OnCommand(500, &window, kPhaseBefore), 2);
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].message, kMsgMacroCommand);
    // The sends follow the order of Add, so 11 comes before 21.
    EXPECT_EQ(window.calls[0].wParam, 11u);
    EXPECT_EQ(window.calls[0].lParam, 12u);
    EXPECT_EQ(window.calls[1].wParam, 21u);

    // The window collects calls from each OnCommand, so it is emptied before the next count.
    window.calls.clear();
    EXPECT_EQ(table.OnCommand(500, &window, kPhaseAfter), 1);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].wParam, 31u);

    window.calls.clear();
    // An unknown command sends nothing and returns 0, which tells the caller that there was no
    // binding.
    EXPECT_EQ(table.OnCommand(700, &window, kPhaseBefore), 0);
    EXPECT_TRUE(window.calls.empty());
}

// Takes the place of the platform's dialogs: it opens nothing, keeps the resource and the parent
// it was given, and returns 1, which DoModal must pass on.
class RecordingRunner : public MacroDialogRunner {
public:
    int RunModal(int resource, CWnd* parent) override
    {
        m_resource = resource;
        m_parent = parent;
        return 1;
    }
    int m_resource = 0;
    CWnd* m_parent = nullptr;
};

TEST(HostOpsCommandPicker, RunsItsResourceThroughThePlatformsDialogs)
{
    // With no runner installed there is nothing to show the dialog, so it behaves as if the user
    // had cancelled.
    EXPECT_EQ(MacroSelectorDlg(nullptr).DoModal(), kDialogCancel);
    RecordingRunner runner;
    // The runner is registered by address and must stay alive while it is installed.
    SetMacroDialogRunner(&runner);
    TestWnd parent;
    EXPECT_EQ(MacroSelectorDlg(&parent).DoModal(), 1);
    EXPECT_EQ(runner.m_resource, 21002);
    EXPECT_EQ(runner.m_parent, &parent);
    // The runner is a local object, so it is removed before the test returns; otherwise a later
    // dialog would call through a dangling pointer.
    SetMacroDialogRunner(nullptr);
}

}  // namespace
