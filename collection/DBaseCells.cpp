// The collection list's cell texts.
#include "collection/DBaseCells.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/VTDataList.h"
#include "midi/OtAMidi.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

// A text part of the data file, up to its first NUL or its end.
std::string Part(const char* text, DWORD length)
{
    // The length bounds the scan, so a part stored without a closing NUL is still read only up to
    // its end. A null pointer or a zero length gives an empty text.
    if (text == nullptr || length == 0)
        return {};
    return std::string(text, strnlen(text, length));
}

// For fixed-width fields inside a record: a field filled to its last byte has no NUL, and the
// width stops the read there. Unlike Part, it doesn't test for null.
std::string Field(const char* text, size_t width)
{
    return std::string(text, strnlen(text, width));
}

std::string DateText(DWORD stamp)
{
    // ctime: "Www Mmm dd hh:mm:ss yyyy\n"; kept: "Www Mmm dd," and the year.
    const time_t t = static_cast<time_t>(stamp);
    char buffer[64] = {};
    // The check for 24 characters keeps the year at offsets 20 to 23 inside the text. In UTC, a
    // stamp of 0 gives "Thu Jan  1 00:00:00 1970" and so "Thu Jan  1,1970", without a space after
    // the comma.
    if (ctime_r(&t, buffer) == nullptr || std::strlen(buffer) < 24)
        return {};
    std::string text(buffer, 10);
    return text + ',' + std::string(buffer + 20, 4);
}

std::string UsesText(const DataFile* file)
{
    const DFXtra* xtra = PeekWholeXtra(file);
    if (xtra == nullptr)
        return {};
    std::string text;
    // The 128 child names lie in two arrays: slot 31 is the last of m_childNames and slot 32 is
    // m_childNamesMore[0]. Collecting stops once the text is longer than 512, since it is cut
    // below that anyway.
    for (int i = 0; i < 128 && text.size() <= 512; ++i) {
        const char* slot = i < 32 ? xtra->m_childNames[i] : xtra->m_childNamesMore[i - 32];
        const std::string name = Field(slot, 31);
        if (!name.empty())
            text += name + ", ";
    }
    // Drops the ", " that follows the last name.
    if (text.size() >= 2)
        text.resize(text.size() - 2);
    // A text of 508 characters or more becomes its first 507 and "...", 510 in all.
    if (text.size() >= 508)
        text = text.substr(0, 507) + "...";
    return text;
}

}  // namespace

std::string DBaseBuildName(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return {};
    char name[VTBasics::kPatchNameSize] = {};
    BuildName(synth, file, name);
    return name;
}

std::string Column1Str(const DataFile* file, const DBaseCellMode& mode)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return {};
    const std::string model = Field(synth->m_model, sizeof synth->m_model);
    if (mode.compact)
        return model;
    std::string text = GetUnitMake(file);
    const DFXtra* xtra = GetXtraHead(file);
    // The number tells equal instruments apart, so it appears only outside a host and when the
    // studio has more than one of that name. m_instance counts from 0: instance 1 is shown as "
    // #2".
    if (!mode.hosted && xtra != nullptr &&
        StudioDoc.GetInstrumentCount(Field(xtra->m_instrumentName, sizeof xtra->m_instrumentName).c_str()) > 1)
        text += " #" + std::to_string(xtra->m_instance + 1);
    return text + ' ' + model;
}

std::string GetItemText(const DataFile* file, int column, const DBaseCellMode& mode)
{
    // Without a synth every column is empty, even those read from the file's own text parts;
    // DBaseCellText then turns column 0 into "[unnamed]".
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return {};
    switch (column) {
    case 0:
        // Outside the compact list a bank shows its file name part; anything else shows its patch
        // name.
        if (mode.compact || !IsBankFile(file))
            return DBaseBuildName(file);
        return Part(file->m_pFile, file->m_fileLen);
    case 1:
        return Column1Str(file, mode);
    case 2:
        if (synth->m_setup190 == synth->m_setup191)
            return "-";
        // A channel stored as 0 is shown as "1", unless the synth's own numbering starts at zero,
        // when it stays "0".
        return std::to_string(synth->m_channel + (synth->m_channelsFromZero != 0 ? 0 : 1));
    case 3: {
        int ports = 256;
        if (OUTNUMPORTS(&ports) <= 0)
            return "-";
        char name[256] = {};
        OUTGETPORTNAME(synth->m_portOut, name);
        return name;
    }
    case 4:
        return DateText(synth->m_lastReceiveTime);
    case 5:
        return std::to_string(file->m_bodyLen);
    case 6:
    case 7:
    case 8:
    case 9:
        // Columns 6 to 9 show 16-byte slices of one block, and a slice must lie wholly inside it.
        // Column 7 needs 32 bytes and reads from offset 16.
        if (file->m_pFind == nullptr || file->m_findLen < static_cast<DWORD>(16 * (column - 5)))
            return {};
        return Field(file->m_pFind + 16 * (column - 6), 16);
    case 10: return Part(file->m_pComm, file->m_commLen);
    case 11: return Part(file->m_pAuth, file->m_authLen);
    case 12: return Part(file->m_pSong, file->m_songLen);
    case 13: return Part(file->m_pMscn, file->m_mscnLen);
    case 14: return Part(file->m_pBand, file->m_bandLen);
    case 15: return Part(file->m_pLnam, file->m_lnamLen);
    case 16: return Part(file->m_pCprt, file->m_cprtLen);
    case 17: return UsesText(file);
    default: return {};
    }
}

std::string InstrumentNameFromVTGrpDoc(VTGrpDoc* set)
{
    if (set == nullptr)
        return {};
    char name[512] = {};
    set->GetSetName(name);
    std::string text(name);
    // Only the first member is asked for its file name; an empty set shows its own name alone.
    const DataFile* first = set->GetDataFileCount() > 0 ? set->GetDataFile(0) : nullptr;
    if (first != nullptr) {
        const std::string file = Part(first->m_pFile, first->m_fileLen);
        if (!file.empty() && strcasecmp(file.c_str(), "new") != 0)
            text += " (" + file + ")";
    }
    if (set->GetIsSynchronized())
        text += " [Synchronized]";
    return text;
}

std::string DBaseCellText(VTDataList* entry, int column, const DBaseCellMode& mode)
{
    std::string text;
    // The data file is tested first, so an entry with both a file and a child document shows the
    // file. An entry with neither reads "Unknown" in every column.
    if (entry != nullptr && entry->m_pDataFile != nullptr)
        text = GetItemText(entry->m_pDataFile, column, mode);
    else if (entry != nullptr && entry->m_pChildDoc != nullptr)
        text = column == 0 && entry->m_pChildDoc->GetDocType() == kDocTypeSet
                   ? InstrumentNameFromVTGrpDoc(static_cast<VTGrpDoc*>(entry->m_pChildDoc))
                   : "";
    else
        text = "Unknown";
    if (column == 0) {
        // The fallback comes before the link mark, so a linked entry without a name shows
        // "[unnamed] (LINK)".
        if (text.empty())
            text = "[unnamed]";
        if (entry != nullptr && entry->m_pDataFile != nullptr && entry->m_pDataFile->m_linkFlag != 0)
            text += " (LINK)";
    }
    return text;
}
