// The tag file's rules: automatic tags given to a patch whose name holds a text, and the MIDI
// file that goes with a tag.
#pragma once

#include <string>
#include <vector>

struct DataFile;

constexpr const char* kAutoKeySection = "Auto Key List";
constexpr const char* kSeqSection = "Seq List";

// One rule split at its first comma: the second part starts two characters after it. False for
// a rule without a comma.
bool SplitRule(const std::string& rule, std::string* first, std::string* second);
// The non-empty rules of a section, in file order.
std::vector<std::string> ReadRules(const char* file, const char* section);
// Writes "Count" and the rules under "0", "1" and so on.
void WriteRules(const char* file, const char* section, const std::vector<std::string>& rules);

// The MIDI file of the first sequence rule whose tag the data file carries (case ignored).
bool FindSequenceIn(const char* tagFile, const DataFile* file, std::string* path);
