// A knob turned with the mouse over the demo program, against the demo instrument on the
// emulator over the test command's JACK server: the value reaches the patch bytes at once and
// the instrument by the binding's comm mode (the whole program on release).
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTKnobControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/midi/jack/helpers/TransportPorts.h"

using banktest::Bytes;
using tvtest::DemoInstrument;

namespace {

constexpr int kKnobJackWaitMs = 10000;
constexpr int kCutoff = 32;  // the dump byte the demo panel's Cutoff edits

class KnobOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_session.Open("tvknob"), "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
        m_instrument = std::make_shared<DemoInstrument>(0);
        tvtest::Attach(*m_emulator, m_instrument);
        ASSERT_TRUE(m_studio.Installed());
        m_program.reset(m_studio.NewProgram());
        ASSERT_NE(m_program, nullptr);
        // The program as the editor holds it: defined, so that it may be sent.
        if (DFXtra* xtra = GetXtra(m_program.get()))
            xtra->m_notDefined = 0;
        m_basics.MainKnobEdit(1);
        m_callback = std::make_unique<VTCallback>(nullptr, nullptr, &m_extras, m_program.get(),
                                                  &m_basics);
        m_knob.reset(static_cast<VTKnobControl*>(CreateKnobControl(*m_callback)));
        m_knob->m_width = m_knob->m_height = 40;
        VTCommon& block = *m_knob->m_pCommon;
        block.m_retrieveOffset = block.m_storeOffset = kCutoff;
        block.m_min = 0;
        block.m_max = 127;
    }

    void TearDown() override
    {
        m_knob.reset();
        m_callback.reset();
        tvtest::CloseTransportPorts();
        m_session.Close();
    }

    // Presses at one point, drags to another and lets go; returns what the instrument received
    // once it is idle.
    std::vector<Bytes> Turn(CPoint press, CPoint release, size_t expected)
    {
        return tvtest::UntilCleanCycles(
            m_session.Xruns(),
            [&] {
                CPoint at = press;
                m_knob->LButtonDown(0, at);
                at = release;
                m_knob->MouseMove(0x01, at);
                m_knob->LButtonUp(0, at);
                m_emulator->WaitForReceived(expected, kKnobJackWaitMs);
                m_emulator->WaitIdle(kKnobJackWaitMs);
                usleep(200 * 1000);
                return m_emulator->Received();
            },
            [&](const std::vector<Bytes>& received) { return received.size() == expected; },
            [&] {
                usleep(300 * 1000);
                m_emulator->WaitIdle(kKnobJackWaitMs);
                m_emulator->ClearReceived();
            });
    }

    tvtest::JackSession m_session;
    tvtest::InstrumentEmulator* m_emulator = nullptr;
    std::shared_ptr<DemoInstrument> m_instrument;
    banktest::DemoStudio m_studio;
    banktest::FilePtr m_program;
    VTBasics m_basics;
    EdExtras m_extras;
    std::unique_ptr<VTCallback> m_callback;
    std::unique_ptr<VTKnobControl> m_knob;
};

TEST_F(KnobOverJack, ATurnOnReleaseSendsTheWholeProgramWithTheNewValue)
{
    m_knob->m_pCommon->m_commMode = 2;
    const std::vector<Bytes> received = Turn(CPoint(10, 30), CPoint(30, 30), 1);
    EXPECT_EQ(m_program->m_pBody[kCutoff], 127) << "stored in the patch bytes";
    ASSERT_EQ(received.size(), 1u) << "one program dump, at the release";
    EXPECT_EQ(received[0], banktest::ProgramDump(banktest::ProgramPatch(m_program.get())));
    EXPECT_EQ(m_instrument->EditBuffer()[kCutoff - 4], 127);
    EXPECT_EQ(m_instrument->ProgramDumpsTaken(), 1u);
}

}  // namespace
