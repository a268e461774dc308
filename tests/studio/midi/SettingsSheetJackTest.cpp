// The settings sheet's MIDI page over the test command's JACK server, with the emulator's one IN
// and one OUT port as the only ports: a data file whose stored ports are gone shows OUT as
// "unassigned" and IN with no choice, the page stays unflagged and OK keeps the stored ports
// (no SysEx goes to another device); a port the user picks is what OK stores.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "midi/InAMidi.h"
#include "studio/VTSettingsSheet.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"
#include "tests/support/midi/JackSession.h"

namespace {

class SettingsSheetOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_EQ(m_session.Open("tvsheet"), "");
        ASSERT_TRUE(tvtest::OpenTransportPorts(m_session.Emulator()));
        ASSERT_EQ(m_basics.MidiInPortsCount(), 1);
        ASSERT_EQ(m_basics.MidiOutPortsCount(), 1);
    }

    void TearDown() override
    {
        FreeDataFile(m_file);
        tvtest::CloseTransportPorts();
        m_session.Close();
    }

    // A data file whose ports 3 and 3 were on devices no longer there.
    void MakeFileOnLostPorts()
    {
        FreeDataFile(m_file);
        m_file = AllocDataFile();
        ASSERT_NE(m_file, nullptr);
        ASSERT_TRUE(AllocChunk(&m_file->m_pShdr, &m_file->m_shdrLen, sizeof(Synth)));
        Synth* s = m_file->m_pShdr;
        std::strcpy(s->m_make, "Acme");
        std::strcpy(s->m_model, "JX-8");
        s->m_portIn = 3;
        s->m_portOut = 3;
        s->m_setup191 = 15;
        ASSERT_TRUE(AllocChunk(&m_file->m_pMpin, &m_file->m_mpinLen, 256));
        ASSERT_TRUE(AllocChunk(&m_file->m_pMpot, &m_file->m_mpotLen, 256));
        std::strcpy(m_file->m_pMpin, "Unplugged In");
        std::strcpy(m_file->m_pMpot, "Unplugged Out");
    }

    tvtest::JackSession m_session;
    VTBasics m_basics;
    DataFile* m_file = nullptr;
};

TEST_F(SettingsSheetOverJack, LostPortsStayStoredUnlessTheUserPicksOne)
{
    struct Case {
        const char* what;
        const char* list;  // "116" the IN list, "4" the OUT list; none: only looked at
        int row;
        int storedIn, storedOut;
    };
    const Case cases[] = {
        {"only looked at", nullptr, 0, 3, 3},
        {"the emulator's OUT port picked", "4", 1, 3, 0},
        {"the emulator's IN port picked", "116", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFileOnLostPorts();
        int inShown = -2, outShown = -2, flagged = -1;
        std::vector<std::string> outRows;
        int result = -1;
        const bool answered = tvtest::AnswerSheet(
            [&] {
                result = m_basics.StatRequest(nullptr, m_file, &m_basics, 0x01, 0, nullptr, nullptr, nullptr);
            },
            [&](CPropertySheet& sheet) {
                const tvtest::OpenSheet open{&sheet};
                auto* midi = open.Find<VTSettingsMidi>();
                ASSERT_NE(midi, nullptr);
                inShown = midi->m_in.GetCurSel();
                outShown = midi->m_out.GetCurSel();
                outRows = open.Rows(midi->m_out);
                flagged = midi->m_bModified;
                if (c.list != nullptr)
                    open.Choose(c.list, c.row);
                open.Press("1");
            });
        ASSERT_TRUE(answered);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(inShown, -1);
        EXPECT_EQ(outShown, 0);
        ASSERT_EQ(outRows.size(), 2u);
        EXPECT_EQ(outRows[0], "unassigned");
        EXPECT_EQ(flagged, 0);
        EXPECT_EQ(m_file->m_pShdr->m_portIn, c.storedIn);
        EXPECT_EQ(m_file->m_pShdr->m_portOut, c.storedOut);
    }
}

}  // namespace
