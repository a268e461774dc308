// The demo program's MIDI filter and note counter fed by the demo instrument on the emulator
// over the test command's JACK server: controller and note messages come through the MIDI input
// layer's 32774 records to the editor document, and the controls' macros run with their values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Runs the whole input path for two controls of the demo program: the emulator sends MIDI
// messages, the input layer posts a record for each to the frame, and the frame's handler passes
// it to the document, where the controls' macros set V-variables. SetUp builds this chain and
// starts the distributing thread last; TearDown stops that thread first. SendAndWait sends a batch
// and runs the message queue until the batch has been handled, so the test can read the variables
// straight afterwards.
constexpr int kWaitMs = 10000;
constexpr int kFilterId = 160;
constexpr int kCounterId = 161;

class InputControlsOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_session.Open("tvinput"), "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        ASSERT_TRUE(m_studio.Installed());
        m_program.reset(m_studio.NewProgram());
        ASSERT_NE(m_program, nullptr);
        m_doc = std::make_unique<VTEditDoc>(new VTBasics, m_program.get());
        ASSERT_TRUE(m_doc->VTTemplate::LoadTemplate(*m_doc->Callback(),
                                        (std::string(TV_RESOURCE_BUILD_DIR) +
                                         "/Instruments/Demo Synth/Demo Program.klt").c_str(),
                                        nullptr, false, nullptr, true));
        // The input layer's records reach the document as its window would pass them on.
        m_frame.onMessage = [this](tvtest::TestWnd&, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message != WM_VT_MIDIIN)
                return 0;
            // The document must see the record before it is deleted below, since the message
            // carries only a pointer to it.
            m_doc->SendMessage(static_cast<int>(message), wParam, lParam);
            auto* record = reinterpret_cast<MidiInRecord*>(lParam);
            // The data goes first, because its pointer is read from the record.
            delete[] record->data;
            delete record;
            // Counted after the document has handled the record, so reaching the target in
            // SendAndWait means the macros have had their turn.
            ++m_records;
            return 1;
        };
        ASSERT_TRUE(m_frame.Create(nullptr, "frame", 0, CRect(0, 0, 10, 10), nullptr, 0));
        InAMidiSetFrame(&m_frame);
        MidiInStartRecord();
        ASSERT_TRUE(OpenDistributeThread());
    }

    // Runs even when an assertion stopped SetUp halfway, hence the checks for a window and a
    // document.
    void TearDown() override
    {
        CloseDistributeThread();
        MidiInStopRecord();
        InAMidiClearFrame(&m_frame);
        // Records still queued would reach a window the next test no longer has.
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        // The window and the document are still there while the queue is emptied above, because
        // the handler needs both to pass on and delete the last records.
        if (m_frame.m_hWnd)
            m_frame.DestroyWindow();
        tvtest::CloseTransportPorts();
        if (m_doc)
            m_doc->ReleaseTemplate();
        m_doc.reset();
        m_session.Close();
    }

    // Gives null when no control has the id, which the test asserts before it sends anything.
    VTControl* Control(int id)
    {
        for (int i = 0; i < m_doc->m_controls.GetSize(); ++i)
            if (m_doc->m_controls.GetAt(i)->m_id == id)
                return m_doc->m_controls.GetAt(i);
        return nullptr;
    }
    int V(int n) { return m_doc->Callback()->GetVVar(n); }
    // Sends the messages from the instrument and runs the posted records until that many have
    // arrived.
    bool SendAndWait(const std::vector<banktest::Bytes>& messages)
    {
        // The count runs on through the test: after a first batch of 2, a batch of 4 waits for 6.
        const int target = m_records + static_cast<int>(messages.size());
        for (const banktest::Bytes& message : messages)
            m_emulator->Send(message);
        // A steady clock keeps the limit right if the system time is changed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (m_records < target) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Posted records are handled in this thread, so waiting without this call would never
            // raise the count.
            PeekMessage(nullptr, nullptr, 0, 0, 0);
            usleep(10 * 1000);
        }
        return true;
    }

    tvtest::JackSession m_session;
    // Points into m_session, so it is of use only while the session is open.
    tvtest::InstrumentEmulator* m_emulator = nullptr;
    banktest::DemoStudio m_studio;
    banktest::FilePtr m_program;
    std::unique_ptr<VTEditDoc> m_doc;
    tvtest::TestWnd m_frame;
    int m_records = 0;
};

TEST_F(InputControlsOverJack, ControllersAndNotesRunTheFilterAndCounterMacros)
{
    ASSERT_NE(Control(kFilterId), nullptr) << "the demo program's MIDI filter";
    ASSERT_NE(Control(kCounterId), nullptr) << "the demo program's note counter";
    const int channel = m_doc->Callback()->GetMIDIChannel();
    // The channel fills the low four bits: 0xB0 on channel 2 gives 0xB2.
    const auto status = [&](int kind) { return static_cast<unsigned char>(kind | channel); };
    // The next channel, wrapping from 15 to 0, so it always differs from the editor's own.
    const auto other = static_cast<unsigned char>(0xB0 | ((channel + 1) & 0x0F));

    // The second message must leave no trace. Waiting for both records makes sure it has arrived
    // before 99 and 7 are checked.
    ASSERT_TRUE(SendAndWait({{status(0xB0), 7, 99}, {other, 10, 5}}));
    EXPECT_EQ(V(20), 99) << "the filter's macro ran with the controller's value";
    EXPECT_EQ(V(21), 7) << "and Y, the controller number";

    // Keys 60 and 64 go down and 60 comes up. The note-on for 62 has velocity 0, which MIDI treats
    // as a release, so it is not counted but still becomes the last note.
    ASSERT_TRUE(SendAndWait({{status(0x90), 60, 100}, {status(0x90), 64, 90},
                             {status(0x80), 60, 0}, {status(0x90), 62, 0}}));
    EXPECT_EQ(V(22), 2) << "two note-ons counted from 1";
    EXPECT_EQ(V(28), 2) << "the counter's macro ran with the count";
    EXPECT_EQ(V(23), 62) << "the last note, a note-on of velocity 0";
    // With 32 keys to a word, 64 = 2 * 32 + 0, while key 60 falls in the second word, V 25.
    EXPECT_EQ(V(26), 1) << "key 64 held, bit 0 of the third map word";
    EXPECT_EQ(V(25), 0) << "key 60 released";
}

}  // namespace
