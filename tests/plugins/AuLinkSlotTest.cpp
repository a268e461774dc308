// The Audio Unit link object's slot order: the view library calls its view operation by slot
// number and never sees the class, so the order must not move.
#include <gtest/gtest.h>

#include "plugins/au/AuAbi.h"
#include "plugins/au/AuLink.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::SlotOf;

TEST(AuLinkSlots, TheAddInsElevenThenTheLinksOwnUpToTheView)
{
    // 0 and 1 are the destructors.
    const std::ptrdiff_t addin[] = {
        SlotOf(&AUVTLink::InPortFromGUID), SlotOf(&AUVTLink::OutPortFromGUID), SlotOf(&AUVTLink::SetInPortGUID),
        SlotOf(&AUVTLink::SetOutPortGUID), SlotOf(&AUVTLink::Automation),      SlotOf(&AUVTLink::SetDataList),
        SlotOf(&AUVTLink::SetVstMinMax),   SlotOf(&AUVTLink::MidiEventToHost), SlotOf(&AUVTLink::AssignVstMinMax),
    };
    for (size_t i = 0; i < std::size(addin); ++i)
        EXPECT_EQ(addin[i], static_cast<std::ptrdiff_t>(i + 2)) << "operation " << i + 2;
    const std::ptrdiff_t own[] = {
        SlotOf(&AUVTLink::GetInstrumentInfoIni), SlotOf(&AUVTLink::GetParameterInfo),
        SlotOf(&AUVTLink::GetParameterValueStrings), SlotOf(&AUVTLink::GetParameterList),
        SlotOf(&AUVTLink::SaveState),            SlotOf(&AUVTLink::RestoreState),
        SlotOf(&AUVTLink::GetParameter),         SlotOf(&AUVTLink::SetParameter),
        SlotOf(&AUVTLink::HandleMidiEvent),      SlotOf(&AUVTLink::HandleSysEx),
        SlotOf(&AUVTLink::processTime),          SlotOf(&AUVTLink::MIDITimeInfo),
        SlotOf(&AUVTLink::CloseAUEditor),        SlotOf(&AUVTLink::CreateAUEditorForCocoa),
    };
    for (size_t i = 0; i < std::size(own); ++i)
        EXPECT_EQ(own[i], static_cast<std::ptrdiff_t>(i + 11)) << "operation " << i + 11;
    EXPECT_EQ(SlotOf(&AUVTLink::CreateAUEditorForCocoa), TVAU_LINK_VIEW_SLOT) << "where the view library looks";
}

}  // namespace
