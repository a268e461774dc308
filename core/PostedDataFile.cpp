/*
 * Frees a data file whose pointer travels in a message's lParam.
 */
#include "core/PostedDataFile.h"

#include "core/DataFile.h"

void ReleasePostedDataFile(WPARAM, LPARAM lParam) { FreeDataFile(reinterpret_cast<DataFile*>(lParam)); }
