// The head every one-binding control record starts with: tag, length, the base "CTRL" chunk and
// the binding's "CMMN" record.
#pragma once

#include "controls/RecordBytes.h"

class VTCommon;
class VTControl;

// Writes the head of a record of total bytes (no "CMMN" record without a block); returns the
// offset where the type's own fields go.
unsigned SaveRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer,
                        const char* tag, unsigned total);
// Checks the tag and loads the head, each part only inside the record and the bytes given; the
// reader then covers the rest of the record. A control without a binding (withCommon false) has
// no "CMMN" record. False (nothing loaded, a debug text written) for another tag or too few
// bytes.
bool LoadRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer, unsigned size,
                    const char* tag, record::Reader& rest, bool withCommon = true);
