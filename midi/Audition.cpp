// Audition notes: chords and runs of the configured tones, single tones, the last note again and
// the note that follows the mouse. Note lengths are delays queued on the output port's sender,
// so no call waits for its notes to end.
#include "midi/Audition.h"

#include <algorithm>

#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "midi/Transport.h"
#include "hostshim/FreeFunctions.h"

namespace {

// Indexes into MainTonesData: entry 0 holds the number of tones less one, entry 1 the speed, notes
// start at 2 and velocities at 18. Sixteen notes fill 2 to 17, so tone 5 has its note at 7 and its
// velocity at 23.
constexpr int kTonesTable = 16;
constexpr int kToneNotes = 2;
constexpr int kToneVelocities = 18;

// Shows the wait cursor for the life of the object.
class WaitPointer {
public:
    WaitPointer() { IOSetPointer(); }
    ~WaitPointer() { ClearPointer(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

// Velocity 0 serves as the note-off, which MIDI defines for a 0x90 message. The masks keep the
// bytes valid: channel 3 gives 0x93, and note and velocity stay within 0 to 127.
void SendNote(VTBasics& basics, int channel, int note, int velocity, int port)
{
    BYTE message[3] = {static_cast<BYTE>(0x90 | (channel & 0x0F)), static_cast<BYTE>(note & 0x7F),
                       static_cast<BYTE>(velocity & 0x7F)};
    basics.SendDataPort(message, sizeof message, static_cast<unsigned char>(port));
}

void Pause(VTBasics& basics, int port, int milliseconds)
{
    // A zero or negative length queues nothing; cast to unsigned, a negative one would become a
    // huge delay.
    if (milliseconds > 0)
        basics.CreateDelayEvent(port, static_cast<unsigned>(milliseconds));
}

int Speed(VTBasics& basics) { return basics.MainTonesData(-1, 1); }

}  // namespace

bool MouseNote(POINT mouse, const RECT& screen, BYTE* note, BYTE* velocity)
{
    const long width = screen.right - screen.left;
    const long height = screen.bottom - screen.top;
    if (width <= 0 || height <= 0)
        return false;
    // Clamping to width - 1 keeps a pointer outside the screen in range. With a width of 1920, x =
    // 960 gives 960 * 128 / 1920 = 64 and x = 1919 gives 127.
    const long x = std::clamp<long>(mouse.x - screen.left, 0, width - 1);
    const long y = std::clamp<long>(mouse.y - screen.top, 0, height - 1);
    *note = static_cast<BYTE>(std::min<long>(x * 128 / width, 127));
    *velocity = static_cast<BYTE>(std::min<long>((height - 1 - y) * 128 / height, 127));
    return true;
}

// Mode 0 sounds the tones together as a chord, mode 1 one after another; another mode plays
// nothing and returns 0.
int MidiTransport::PlayTonesPort(VTBasics& basics, int mode, int channel, int port)
{
    if (mode != 0 && mode != 1)
        return 0;
    WaitPointer wait;
    const int count = basics.MainTonesData(-1, 0) + 1;
    const int speed = Speed(basics);
    if (mode == 1) {
        for (int i = 0; i < count; ++i) {
            const int note = basics.MainTonesData(-1, kToneNotes + i);
            const int velocity = basics.MainTonesData(-1, kToneVelocities + i);
            // A run leaves its final tone as the last note for PlayLastNotePort; a chord leaves
            // the last note unchanged.
            basics.m_lastNote = static_cast<BYTE>(note);
            basics.m_lastVelocity = static_cast<BYTE>(velocity);
            SendNote(basics, channel, note, velocity, port);
            // A speed of 2 gives each note of a run 600 ms, and a chord below 300 ms.
            Pause(basics, port, speed * 200 + 200);
            SendNote(basics, channel, note, 0, port);
        }
        return 1;
    }
    for (int i = 0; i < count; ++i)
        SendNote(basics, channel, basics.MainTonesData(-1, kToneNotes + i),
                 basics.MainTonesData(-1, kToneVelocities + i), port);
    Pause(basics, port, speed * 100 + 100);
    for (int i = 0; i < count; ++i)
        SendNote(basics, channel, basics.MainTonesData(-1, kToneNotes + i), 0, port);
    return 1;
}

int MidiTransport::PlayNotePort(VTBasics& basics, int tone, int channel, int port)
{
    // Tone 16 would read entry 18, the first velocity, as a note.
    if (tone < 0 || tone >= kTonesTable)
        return 0;
    return PlayANote(basics, channel, basics.MainTonesData(-1, kToneNotes + tone),
                     basics.MainTonesData(-1, kToneVelocities + tone), port);
}

int PlayANote(VTBasics& basics, int channel, int note, int velocity, int port)
{
    WaitPointer wait;
    basics.m_lastNote = static_cast<BYTE>(note & 0x7F);
    // The stored velocity is what gets sent, so a velocity of 0 repeats the previous loudness
    // instead of sending a note-off.
    if (velocity > 0)
        basics.m_lastVelocity = static_cast<BYTE>(velocity & 0x7F);
    SendNote(basics, channel, basics.m_lastNote, basics.m_lastVelocity, port);
    Pause(basics, port, Speed(basics) * 100 + 100);
    SendNote(basics, channel, basics.m_lastNote, 0, port);
    return 1;
}

int MidiTransport::PlayAbsNote(VTBasics& basics, int channel, int note, int port)
{
    return PlayANote(basics, channel, note, basics.m_lastVelocity, port);
}

int MidiTransport::PlayLastNotePort(VTBasics& basics, int channel, int port)
{
    return PlayANote(basics, channel, basics.m_lastNote, basics.m_lastVelocity, port);
}

int MidiTransport::MidiPlayPort(VTBasics& basics, int, int, int followMouse, int held, int channel, int port)
{
    if (held == 0 && basics.MainPlayAfterEdit(-1) == 0)
        return 0;
    // MidiPlayOff gets no port argument, so the note-off finds its port here.
    basics.m_heldNotePort = port;
    if (followMouse != 0) {
        POINT mouse{};
        RECT screen{};
        GetCursorPos(&mouse);
        GetScreenRect(&screen);
        BYTE note = 0;
        BYTE velocity = 0;
        if (MouseNote(mouse, screen, &note, &velocity)) {
            basics.m_lastNote = note;
            basics.m_lastVelocity = velocity;
        }
    }
    const int useChannel = channel >= 0 && channel < 16 ? channel : 0;
    // Settings 1 and 2 become modes 0 and 1 of PlayTonesPort, 0 plays the single note below, and
    // other values play nothing.
    const int rightButton = basics.MainRightMouseButton(-1);
    if (rightButton == 1 || rightButton == 2)
        return basics.PlayTonesPort(rightButton - 1, useChannel, port);
    if (rightButton != 0)
        return 0;
    SendNote(basics, useChannel, basics.m_lastNote, basics.m_lastVelocity, port);
    // Stores the matching note-off, a 0x90 message with velocity 0, for MidiPlayOff to send as it
    // stands.
    basics.m_heldNote[0] = static_cast<BYTE>(0x90 | useChannel);
    basics.m_heldNote[1] = basics.m_lastNote;
    basics.m_heldNote[2] = 0;
    // A held note gets no note-off here; it sounds until MidiPlayOff is called.
    if (held != 0)
        return 1;
    Pause(basics, port, Speed(basics) * 300);
    SendNote(basics, useChannel, basics.m_lastNote, 0, port);
    return 1;
}

int MidiTransport::MidiPlayOff(VTBasics& basics)
{
    // A first byte below 0x80 is no status byte and means that no note is waiting to be ended.
    if (basics.MainRightMouseButton(-1) != 0 || basics.m_heldNote[0] < 0x80)
        return 0;
    basics.SendDataPort(basics.m_heldNote, sizeof basics.m_heldNote, static_cast<unsigned char>(basics.m_heldNotePort));
    // Clearing the status byte makes a second call return 0 instead of sending the note-off again.
    basics.m_heldNote[0] = 0;
    return 1;
}
