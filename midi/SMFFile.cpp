// Standard MIDI files: chunk reading and the SysEx messages of each track.
#include "midi/SMFFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "midi/Recognition.h"

namespace {

constexpr BYTE kMetaEvent = 0xFF;
constexpr BYTE kEndOfTrack = 0x2F;
constexpr BYTE kSysExStatus = 0xF0;
constexpr BYTE kEscape = 0xF7;
// Format, track count and division.
constexpr DWORD kHeaderWords = 6;

DWORD Remaining(const SMFCursor& cursor) { return static_cast<DWORD>(cursor.m_end - cursor.m_pos); }

// Moves on by count bytes; false, standing at the end, when fewer remain.
bool Skip(SMFCursor& cursor, DWORD count)
{
    if (count > Remaining(cursor)) {
        cursor.m_pos = cursor.m_end;
        return false;
    }
    cursor.m_pos += count;
    return true;
}

DWORD ReadBE32(const BYTE* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

bool ReadExact(HANDLE file, void* buffer, DWORD count)
{
    DWORD done = 0;
    return count == 0 || (ReadFile(file, buffer, count, &done, nullptr) && done == count);
}

// What the file holds after the current position.
DWORD BytesLeft(HANDLE file)
{
    const DWORD size = GetFileSize(file, nullptr);
    const DWORD at = SetFilePointer(file, 0, nullptr, 1);
    if (size == 0xFFFFFFFFu || at == 0xFFFFFFFFu || at > size)
        return 0;
    return size - at;
}

// Reads chunks up to the next one tagged `tag`, stepping over chunks of other kinds when
// `skipOthers` (a reader must ignore chunk kinds it does not know). A length beyond what the
// file holds is damage, found before anything is allocated for it.
int ReadChunk(HANDLE file, const char* tag, bool skipOthers, BYTE** data, DWORD* length, int* fault)
{
    for (;;) {
        BYTE head[8];
        if (!ReadExact(file, head, sizeof head)) {
            *fault = skipOthers ? kSMFMissingTrack : kSMFNotMidiFile;
            return kSMFReadError;
        }
        const bool wanted = std::memcmp(head, tag, 4) == 0;
        if (!wanted && !skipOthers) {
            *fault = kSMFNotMidiFile;
            return kSMFBadChunk;
        }
        const DWORD size = ReadBE32(head + 4);
        if (size > BytesLeft(file)) {
            *fault = kSMFChunkPastEnd;
            return kSMFReadError;
        }
        if (!wanted) {
            if (SetFilePointer(file, static_cast<LONG>(size), nullptr, 1) == 0xFFFFFFFFu) {
                *fault = kSMFCannotRead;
                return kSMFReadError;
            }
            continue;
        }
        BYTE* bytes = new (std::nothrow) BYTE[size > 0 ? size : 1];
        if (bytes == nullptr || !ReadExact(file, bytes, size)) {
            delete[] bytes;
            *fault = kSMFCannotRead;
            return kSMFReadError;
        }
        *data = bytes;
        *length = size;
        return kSMFLoaded;
    }
}

enum class Meta { kPassed, kEndOfTrack, kPastEnd };

Meta StepOverMeta(SMFCursor& cursor)
{
    if (Remaining(cursor) < 2) {
        cursor.m_pos = cursor.m_end;
        return Meta::kPastEnd;
    }
    if (cursor.m_pos[1] == kEndOfTrack) {
        cursor.m_pos = cursor.m_end;
        return Meta::kEndOfTrack;
    }
    cursor.m_pos += 2;
    const DWORD length = SMFReadVarLen(cursor);
    return Skip(cursor, length) ? Meta::kPassed : Meta::kPastEnd;
}

// Data bytes after a system status byte other than F0, F7 and FF.
DWORD SystemDataBytes(BYTE status)
{
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

constexpr const char* kFaultTexts[] = {
    "",
    "It is not a standard MIDI file.",
    "The file could not be read.",
    "A chunk runs past the end of the file.",
    "The file ends before its last track.",
    "An event runs past the end of its track.",
    "A SysEx message has no end (F7) and was not sent.",
};

}  // namespace

const char* SMFFaultText(int fault)
{
    if (fault < 0 || fault >= static_cast<int>(sizeof kFaultTexts / sizeof kFaultTexts[0]))
        return kFaultTexts[kSMFCannotRead];
    return kFaultTexts[fault];
}

DWORD SMFReadVarLen(SMFCursor& cursor)
{
    DWORD value = 0;
    while (cursor.m_pos < cursor.m_end) {
        const BYTE b = *cursor.m_pos++;
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
            break;
    }
    return value;
}

bool SMFSkipMetaEvent(SMFCursor& cursor) { return StepOverMeta(cursor) != Meta::kPassed; }

int SMFWalkTrack(const BYTE* data, DWORD length, const SMFSysExFn& onSysEx, SMFFirstFault* first)
{
    SMFFirstFault found;
    DWORD handed = 0;
    auto setFault = [&](int kind) {
        if (found.fault == kSMFNoFault)
            found = {kind, handed};
    };
    auto hand = [&](const BYTE* message, DWORD n) {
        ++handed;
        onSysEx(message, n);
    };
    if (first != nullptr)
        *first = found;
    if (data == nullptr)
        return kSMFNoFault;
    SMFCursor cursor{data, data + length};
    SMFReadVarLen(cursor);
    // Data bytes of the last channel event, for running status.
    DWORD running = 0;
    // An F0 packet waiting for the F7 packets that continue it.
    std::vector<BYTE> pending;
    auto dropPending = [&] {
        if (!pending.empty())
            setFault(kSMFUnterminatedSysEx);
        pending.clear();
    };
    while (cursor.m_pos < cursor.m_end) {
        const BYTE status = *cursor.m_pos;
        bool whole = true;
        if (status == kMetaEvent) {
            const Meta meta = StepOverMeta(cursor);
            if (meta == Meta::kEndOfTrack)
                break;
            whole = meta == Meta::kPassed;
        } else if (status < 0x80) {
            whole = Skip(cursor, running);
        } else if (status == kSysExStatus || status == kEscape) {
            ++cursor.m_pos;
            const DWORD n = SMFReadVarLen(cursor);
            const BYTE* bytes = cursor.m_pos;
            whole = Skip(cursor, n);
            if (!whole) {
                // Damage: no part of the event is trusted.
            } else if (status == kSysExStatus) {
                dropPending();
                if (n > 0) {
                    pending.assign(1, kSysExStatus);
                    pending.insert(pending.end(), bytes, bytes + n);
                }
            } else if (!pending.empty()) {
                pending.insert(pending.end(), bytes, bytes + n);
            } else if (n >= 2 && bytes[0] == kSysExStatus && bytes[n - 1] == kEscape) {
                // An escape holding a whole message goes out as it stands; other escaped
                // bytes are no SysEx.
                hand(bytes, n);
            }
            if (!pending.empty() && pending.back() == kEscape) {
                hand(pending.data(), static_cast<DWORD>(pending.size()));
                pending.clear();
            }
        } else if (status >= 0xF0) {
            // System common bytes end running status; real-time bytes leave it.
            if (status < 0xF8)
                running = 0;
            whole = Skip(cursor, 1 + SystemDataBytes(status));
        } else {
            // Program change and channel pressure carry one data byte, the others two.
            running = (status & 0xE0) == 0xC0 ? 1 : 2;
            whole = Skip(cursor, 1 + running);
        }
        if (!whole) {
            // A message begun before the damage is lost with the rest of the track.
            pending.clear();
            setFault(kSMFEventPastEnd);
            if (first != nullptr)
                *first = found;
            return kSMFEventPastEnd;
        }
        SMFReadVarLen(cursor);
    }
    dropPending();
    if (first != nullptr)
        *first = found;
    return found.fault;
}

SMFFile::SMFFile(VTInputProcessor* processor, HANDLE file) : m_processor(processor), m_file(file)
{
}

SMFFile::~SMFFile()
{
    delete[] m_header;
    for (int i = 0; i < m_tracks.GetSize(); ++i)
        delete[] static_cast<BYTE*>(m_tracks[i]);
    if (m_file != nullptr)
        CloseHandle(m_file);
}

int SMFFile::LoadSMFFile()
{
    if (m_file == nullptr) {
        m_fault = kSMFCannotRead;
        return kSMFReadError;
    }
    int rc = ReadChunk(m_file, "MThd", false, &m_header, &m_headerLength, &m_fault);
    if (rc != kSMFLoaded)
        return rc;
    if (m_headerLength < kHeaderWords) {
        m_fault = kSMFNotMidiFile;
        return kSMFBadChunk;
    }
    m_trackCount = static_cast<WORD>((m_header[2] << 8) | m_header[3]);
    for (int t = 0; t < m_trackCount; ++t) {
        BYTE* data = nullptr;
        DWORD length = 0;
        rc = ReadChunk(m_file, "MTrk", true, &data, &length, &m_fault);
        if (rc != kSMFLoaded)
            return rc;
        m_tracks.Add(data);
        m_trackLengths.Add(length);
    }
    return kSMFLoaded;
}

void SMFFile::WalkTracks(const SMFSysExFn& onSysEx)
{
    // The load stopped after the tracks read: a fault found walking them comes first.
    const int loadFault = m_fault;
    m_fault = kSMFNoFault;
    m_messagesBeforeFault = 0;
    m_cutTracks.clear();
    m_laterLoadFault = kSMFNoFault;
    DWORD handed = 0;
    auto count = [&](const BYTE* message, DWORD length) {
        ++handed;
        onSysEx(message, length);
    };
    for (int t = 0; t < m_tracks.GetSize(); ++t) {
        const DWORD before = handed;
        SMFFirstFault first;
        const int result =
            SMFWalkTrack(static_cast<const BYTE*>(m_tracks[t]), m_trackLengths[t], count, &first);
        if (first.fault != kSMFNoFault && m_fault == kSMFNoFault) {
            m_fault = first.fault;
            m_messagesBeforeFault = before + first.handedBefore;
        }
        // Damage ends its own track only: the next track is a chunk of its own length.
        if (result == kSMFEventPastEnd)
            m_cutTracks.push_back(t + 1);
    }
    if (loadFault == kSMFNoFault)
        return;
    if (m_fault == kSMFNoFault) {
        m_fault = loadFault;
        m_messagesBeforeFault = handed;
    } else {
        m_laterLoadFault = loadFault;
    }
}

namespace {

// "The rest of track 2 was not sent." or "The rests of tracks 2, 3 and 5 were not sent."
std::string CutTracksText(const std::vector<int>& tracks, const char* done)
{
    if (tracks.empty())
        return "";
    if (tracks.size() == 1)
        return "The rest of track " + std::to_string(tracks[0]) + " was not " + done + ".";
    std::string text = "The rests of tracks ";
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (i > 0)
            text += i + 1 == tracks.size() ? " and " : ", ";
        text += std::to_string(tracks[i]);
    }
    return text + " were not " + done + ".";
}

}  // namespace

void SMFFile::TellFault(CWnd* owner, VTBasics* basics, const char* path, const char* caption,
                        const char* done) const
{
    if (m_fault == kSMFNoFault)
        return;
    const char* file = path != nullptr ? path : "";
    char count[96];
    if (m_messagesBeforeFault == 1)
        std::snprintf(count, sizeof count, "1 SysEx message was %s before it.", done);
    else
        std::snprintf(count, sizeof count, "%u SysEx messages were %s before it.",
                      static_cast<unsigned>(m_messagesBeforeFault), done);
    // Every loss after the first is told too: the tracks cut short, then the file's end.
    std::vector<std::string> lines = {SMFFaultText(m_fault), count};
    if (!m_cutTracks.empty())
        lines.push_back(CutTracksText(m_cutTracks, done));
    if (m_laterLoadFault != kSMFNoFault)
        lines.emplace_back(SMFFaultText(m_laterLoadFault));
    std::string text = std::string("Error in MIDI file.\n\n") + file + "\n";
    std::string line = std::string("MIDI file ") + file + ":";
    for (const std::string& part : lines) {
        text += "\n" + part;
        line += " " + part;
    }
    if (basics != nullptr)
        basics->MonitorMsg(line.c_str());
    MessageBox(owner, text.c_str(), caption, MB_OK);
}

bool SMFFile::ProcessSysXData()
{
    bool placed = false;
    WalkTracks([&](const BYTE* message, DWORD length) {
        if (m_processor != nullptr && m_processor->ProcessMidiXInput(-1, message, length, 0))
            placed = true;
    });
    return placed;
}

DWORD SMFFile::SeqDeltaTime(SMFCursor& cursor) { return SMFReadVarLen(cursor) * m_deltaMultiplier; }

DWORD SMFFile::SeqDeltaTick(SMFCursor& cursor) { return SMFReadVarLen(cursor); }

bool SMFFile::SeqMetaEvent(SMFCursor& cursor) { return SMFSkipMetaEvent(cursor); }
