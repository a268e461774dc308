// Standard MIDI files: chunk reading and the SysEx events of each track.
#include "midi/SMFFile.h"

#include <cstring>
#include <new>
#include <vector>

#include "hostshim/Files.h"
#include "midi/Recognition.h"

namespace {

constexpr BYTE kMetaEvent = 0xFF;
constexpr BYTE kEndOfTrack = 0x2F;
constexpr BYTE kSysEx = 0xF0;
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

// Reads one chunk: its identifier must be `tag`. A length beyond what the file holds is a read
// failure, found before anything is allocated for it.
int ReadChunk(HANDLE file, const char* tag, BYTE** data, DWORD* length)
{
    BYTE head[8];
    if (!ReadExact(file, head, sizeof head))
        return kSMFReadError;
    if (std::memcmp(head, tag, 4) != 0)
        return kSMFBadChunk;
    const DWORD size = ReadBE32(head + 4);
    if (size > BytesLeft(file))
        return kSMFReadError;
    BYTE* bytes = new (std::nothrow) BYTE[size > 0 ? size : 1];
    if (bytes == nullptr)
        return kSMFReadError;
    if (!ReadExact(file, bytes, size)) {
        delete[] bytes;
        return kSMFReadError;
    }
    *data = bytes;
    *length = size;
    return kSMFLoaded;
}

}  // namespace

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

bool SMFSkipMetaEvent(SMFCursor& cursor)
{
    if (Remaining(cursor) < 2 || cursor.m_pos[1] == kEndOfTrack) {
        cursor.m_pos = cursor.m_end;
        return true;
    }
    cursor.m_pos += 2;
    // The length is kept in 16 bits, as the files this reads were written.
    const DWORD length = SMFReadVarLen(cursor) & 0xFFFF;
    return !Skip(cursor, length);
}

void SMFWalkTrack(const BYTE* data, DWORD length, const SMFSysExFn& onSysEx)
{
    if (data == nullptr)
        return;
    SMFCursor cursor{data, data + length};
    SMFReadVarLen(cursor);
    // Data bytes of the last channel event, for running status.
    DWORD running = 0;
    std::vector<BYTE> message;
    while (cursor.m_pos < cursor.m_end) {
        const BYTE status = *cursor.m_pos;
        if (status == kMetaEvent) {
            if (SMFSkipMetaEvent(cursor))
                return;
        } else if (status < 0x80) {
            if (!Skip(cursor, running))
                return;
        } else if (status == kEscape || status == kSysEx) {
            ++cursor.m_pos;
            const DWORD n = SMFReadVarLen(cursor);
            if (n > Remaining(cursor))
                return;
            if (status == kSysEx) {
                message.assign(1, kSysEx);
                message.insert(message.end(), cursor.m_pos, cursor.m_pos + n);
                onSysEx(message.data(), n + 1);
            }
            cursor.m_pos += n;
        } else {
            // Program change and channel pressure carry one data byte; every other status
            // byte, system bytes included, is taken to carry two.
            running = (status & 0x60) == 0x40 ? 1 : 2;
            if (!Skip(cursor, 1 + running))
                return;
        }
        SMFReadVarLen(cursor);
    }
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
    if (m_file == nullptr)
        return kSMFReadError;
    int rc = ReadChunk(m_file, "MThd", &m_header, &m_headerLength);
    if (rc != kSMFLoaded)
        return rc;
    if (m_headerLength < kHeaderWords)
        return kSMFBadChunk;
    m_trackCount = static_cast<WORD>((m_header[2] << 8) | m_header[3]);
    for (int t = 0; t < m_trackCount; ++t) {
        BYTE* data = nullptr;
        DWORD length = 0;
        rc = ReadChunk(m_file, "MTrk", &data, &length);
        if (rc != kSMFLoaded)
            return rc;
        m_tracks.Add(data);
        m_trackLengths.Add(length);
    }
    return kSMFLoaded;
}

bool SMFFile::ProcessSysXData()
{
    bool placed = false;
    for (int t = 0; t < m_tracks.GetSize(); ++t) {
        SMFWalkTrack(static_cast<const BYTE*>(m_tracks[t]), m_trackLengths[t],
                     [&](const BYTE* message, DWORD length) {
                         if (m_processor != nullptr &&
                             m_processor->ProcessMidiXInput(-1, message, length, 0))
                             placed = true;
                     });
    }
    return placed;
}

DWORD SMFFile::SeqDeltaTime(SMFCursor& cursor) { return SMFReadVarLen(cursor) * m_deltaMultiplier; }

DWORD SMFFile::SeqDeltaTick(SMFCursor& cursor) { return SMFReadVarLen(cursor); }

bool SMFFile::SeqMetaEvent(SMFCursor& cursor) { return SMFSkipMetaEvent(cursor); }
