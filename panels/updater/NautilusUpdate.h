// Stored Nautilus data of the earlier layout brought to the current one as it is read: the
// module's data-file updater. The earlier drivers kept each dump message as plain bytes
// (storage format 0, parameter offset 0), editors in the bank's dump form, banks of fewer
// objects; the current layout is core/codec/NautilusLayout.h. Data that cannot be converted
// with certainty are refused: the user is told which file, and it opens as new, empty objects.
// A file of the current layout saved before the module's MIDI channel followed its SysEx channel
// takes the SysEx channel for both.
#pragma once

class VTDataFileUpdateInterface;

namespace nautilus::update {

enum class Outcome {
    Untouched,  // not the module's data, or already in the current layout
    Converted,
    Refused,
};

// Converts the data file the host object holds, through its operations.
Outcome Update(VTDataFileUpdateInterface& host);

}  // namespace nautilus::update
