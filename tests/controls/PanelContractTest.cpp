// The panel-library contract: slot orders of VTControl, VTCustomInterface and VTAccess, the
// panel object's layout and defaults, and VTAccess over a hosting control.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "controls/VTCustomInterface.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::SlotOf;

// Pins the binary interface between the host and the panel libraries, then checks how the access
// object behaves over a control. The slot tests compare the number SlotOf finds for a member
// function with a fixed one, so no object is needed. The layout test fixes offsets and size, and
// the defaults test builds a bare panel and deletes it through its base. The AccessTest cases call
// VTAccess over the fixture's control and read the effect from the recording callback or the patch
// bytes.
TEST(PanelContractTest, ControlSlotsKeepTheirOrder)
{
    // A virtual function added or removed ahead of a checked one shifts its number: one more
    // between Create and LButtonDown would turn 4 into 5 and move every later slot too.
    EXPECT_EQ(SlotOf(&VTControl::Create), 2);
    EXPECT_EQ(SlotOf(&VTControl::LButtonDown), 4);
    EXPECT_EQ(SlotOf(&VTControl::Paint), 11);
    EXPECT_EQ(SlotOf(&VTControl::Load), 18);
    EXPECT_EQ(SlotOf(&VTControl::OnActivate), 25);
    EXPECT_EQ(SlotOf(&VTControl::SetVal), 32);
    EXPECT_EQ(SlotOf(&VTControl::CC_NRPNSetVal), 34);
    EXPECT_EQ(SlotOf(&VTControl::GetString), 42);
    EXPECT_EQ(SlotOf(&VTControl::Invalidate), 54);
    EXPECT_EQ(SlotOf(&VTControl::GetTypeName), 60);
    EXPECT_EQ(SlotOf(&VTControl::MIDIOut), 67);
    EXPECT_EQ(SlotOf(&VTControl::GetHide), 72);
    EXPECT_EQ(SlotOf(&VTControl::GetStringForValue), 79);
    // MacFlipLong is overloaded, so the cast picks the signature; a bare member pointer would be
    // ambiguous.
    EXPECT_EQ(SlotOf(static_cast<void (VTControl::*)(unsigned&)>(&VTControl::MacFlipLong)), 85);
    EXPECT_EQ(SlotOf(static_cast<void (VTControl::*)(int&)>(&VTControl::MacFlipLong)), 87);
    EXPECT_EQ(SlotOf(&VTControl::BasicSelect), 88);
    EXPECT_EQ(SlotOf(&VTControl::doPaint), 98);
    EXPECT_EQ(SlotOf(&VTControl::StripName), 105);
    EXPECT_EQ(SlotOf(&VTControl::InvalidateQueue), 109);
    EXPECT_EQ(SlotOf(&VTControl::PasteProperties), 114);
}

TEST(PanelContractTest, CustomInterfaceSlotsAndLayout)
{
    EXPECT_EQ(SlotOf(&VTCustomInterface::Initialize), 2);
    EXPECT_EQ(SlotOf(&VTCustomInterface::Paint), 3);
    EXPECT_EQ(SlotOf(&VTCustomInterface::RButtonUp), 10);
    EXPECT_EQ(SlotOf(&VTCustomInterface::SaveSize), 12);
    EXPECT_EQ(SlotOf(&VTCustomInterface::OnEvent), 16);
    EXPECT_EQ(SlotOf(&VTCustomInterface::Fn), 19);
    EXPECT_EQ(SlotOf(&VTCustomInterface::GetVal), 24);
    EXPECT_EQ(SlotOf(&VTCustomInterface::GetTableResourcePtr), 29);
    EXPECT_EQ(SlotOf(&VTCustomInterface::BankRandomize), 33);
    EXPECT_EQ(SlotOf(&VTCustomInterface::NRPNFlow), 36);
    EXPECT_EQ(SlotOf(&VTCustomInterface::DeltaVal), 38);
    // The table word, the host's access pointer, then 4096 bytes of the library's. The class has
    // virtual functions, so offsetof is only conditionally supported: the compilers here give
    // the layout the libraries see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    EXPECT_EQ(offsetof(VTCustomInterface, m_pAccess), sizeof(void*));
    EXPECT_EQ(offsetof(VTCustomInterface, m_reserved), 2 * sizeof(void*));
#pragma GCC diagnostic pop
    // Equality also rules out a further data member: with 8-byte pointers, 16 + 4096 = 4112 bytes.
    EXPECT_EQ(sizeof(VTCustomInterface), 2 * sizeof(void*) + 4096);
}

TEST(PanelContractTest, APanelThatOverridesNothingDoesNothing)
{
    struct Panel : VTCustomInterface {
        int own = 5;
    };
    // Without parentheses the object is not zeroed before its constructor runs, so the null
    // pointer and zero bytes below come from the class's own initialisation.
    Panel* panel = new Panel;
    EXPECT_EQ(panel->m_pAccess, nullptr);
    for (unsigned char byte : panel->m_reserved)
        ASSERT_EQ(byte, 0);
    EXPECT_EQ(panel->SaveSize(), 0u);
    EXPECT_EQ(panel->OnEvent(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(panel->BankRandomize(0, 0), 1);
    VTCustomInterface* base = panel;
    // Deleting through the base relies on a virtual destructor, since Panel is a derived type with
    // a member of its own.
    delete base;
}

TEST(PanelContractTest, AccessSlotsKeepTheirOrder)
{
    EXPECT_EQ(SlotOf(&VTAccess::FlipLong), 2);
    EXPECT_EQ(SlotOf(&VTAccess::GetVal), 4);
    EXPECT_EQ(SlotOf(&VTAccess::SetVal), 5);
    EXPECT_EQ(SlotOf(&VTAccess::ExecuteMacro), 14);
    EXPECT_EQ(SlotOf(&VTAccess::GetLocalInt), 17);
    EXPECT_EQ(SlotOf(&VTAccess::ExecuteFn), 21);
    EXPECT_EQ(SlotOf(&VTAccess::GetControlText), 25);
    EXPECT_EQ(SlotOf(&VTAccess::ExecuteMacroWXYZ), 29);
    EXPECT_EQ(SlotOf(&VTAccess::SetNumStrings), 32);
    EXPECT_EQ(SlotOf(&VTAccess::TransmitMidi), 36);
    EXPECT_EQ(SlotOf(&VTAccess::ExecuteMacroWXYZEx), 39);
    EXPECT_EQ(SlotOf(&VTAccess::ForceRedrawForID), 41);
}

class AccessTest : public tvtest::ControlFixture {
protected:
    // The ControlFixture base is built before this member, so control can already be passed here.
    VTAccess access{control.get()};
};

TEST_F(AccessTest, MacrosRunOnlyInsideTheTable)
{
    // Valid macro numbers are 0 to 255. A refused call returns -1 and leaves nothing in the
    // recorder.
    EXPECT_EQ(access.ExecuteMacro(256), -1);
    EXPECT_EQ(access.ExecuteMacro(-1), -1);
    EXPECT_TRUE(callback->macros.empty());
    EXPECT_EQ(access.ExecuteMacro(255), 7);
    ASSERT_EQ(callback->macros.size(), 1u);
    // The macro number is the fifth byte, 0xFF for 255. The WXYZ form below keeps the same start
    // and closing 0x07 but puts two more bytes after the number.
    EXPECT_EQ(callback->macros[0], (std::vector<unsigned char>{0x22, 0, 0, 0, 0xFF, 0x07}));
    EXPECT_EQ(access.ExecuteMacroWXYZ(256, 1, 2, 3, 4), -1);
    EXPECT_EQ(access.ExecuteMacroWXYZ(3, 1, 2, 3, 4), 8);
    EXPECT_EQ(callback->macros[1],
              (std::vector<unsigned char>{0x22, 0, 0, 0, 3, 0x14, 0x01, 0x07}));
    // Outside a set, even for this editor's own driver.
    EXPECT_EQ(access.ExecuteMacroWXYZEx(0x0102, 3, 0, 0, 0, 0), -1);
    EXPECT_EQ(callback->macros.size(), 2u);
}

TEST_F(AccessTest, OutsideASetOnlyThisEditorsDriverAnswers)
{
    // The flag starts false so that the first call has to set it; it is then true, so the call for
    // 0x0999 has to clear it.
    bool flag = false;
    EXPECT_EQ(access.ExecuteMacroEx(0x0102, 4, &flag), 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(access.ExecuteMacroEx(0x0999, 4, &flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(access.GetVarEx(0x0999, 4, &flag), 0);
    EXPECT_FALSE(flag);
    // The data file lookup gives null outside a set even for 0x0102, the id that ExecuteMacroEx
    // accepts.
    EXPECT_EQ(access.GetDataFileForID(0x0102), nullptr);
}

TEST_F(AccessTest, LocalIntegersAndControlsThatAreNotThere)
{
    // Twenty integers make 19 the last valid index; 20 and -1 must read as 0. The array lives on
    // the stack, so the pointer stored in access is good only until this test ends.
    int locals[20] = {};
    locals[19] = 44;
    access.m_pLocalInts = locals;
    EXPECT_EQ(access.GetLocalInt(19), 44);
    EXPECT_EQ(access.GetLocalInt(20), 0);
    EXPECT_EQ(access.GetLocalInt(-1), 0);
    // Starts true so that the failed lookup must clear it; the text buffer below starts as "stale"
    // for the same reason.
    bool found = true;
    EXPECT_EQ(access.ExecuteFn(99, 1, 0, 0, 0, 0, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(access.GetControlVal(99), 0);
    EXPECT_EQ(access.SetControlVal(99, 3), 0);
    char text[256] = "stale";
    access.GetControlText(99, text);
    EXPECT_STREQ(text, "");
}

TEST_F(AccessTest, ControlValuesGoThroughTheControl)
{
    // Registering the control under its id is what lets the access object find it; the previous
    // test leaves 99 unregistered.
    callback->controls[control->m_id] = control.get();
    // 300 is above the control's maximum, so 127 is stored, and the set and the read together
    // cause one transmit.
    EXPECT_EQ(access.SetControlVal(control->m_id, 300), 1);
    EXPECT_EQ(access.GetControlVal(control->m_id), 127);
    EXPECT_EQ(callback->transmits.size(), 1u);
    control->m_width = -3;
    EXPECT_EQ(access.GetRealWidth(), -3);
}

TEST_F(AccessTest, PatchUnitsOutsideThePatchReadZeroAndTakeNoWrite)
{
    patch[127] = 0x33;
    EXPECT_EQ(access.GetVal(127), 0x33);
    access.SetVal(127, 0x44);
    EXPECT_EQ(patch[127], 0x44);
    // One unit past the patch, and far before it.
    EXPECT_EQ(access.GetVal(128), 0);
    EXPECT_EQ(access.GetVal(-100000), 0);
    // A copy of the whole patch shows a stray write at any position, not just next to the edges.
    // sizeof gives the full length because patch is an array.
    const std::vector<unsigned char> before(patch, patch + sizeof patch);
    access.SetVal(128, 0x55);
    access.SetVal(-1, 0x55);
    EXPECT_EQ(std::vector<unsigned char>(patch, patch + sizeof patch), before);
    EXPECT_EQ(access.GetData(), patch);
}

}  // namespace
