// What the file dialogs do with paths and names apart from showing a panel, shared by the
// dialog object and the GTK panels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

extern const char* const kHsFileDialogCaption;

// Tells the user that a chosen or dropped path does not fit the program's size-byte buffer.
void HsTellPathTooLong(const std::string& path, size_t size);

// Fills buffer with a multiple choice: the files' folder, then each file's name, each followed
// by a zero, then an empty string. 1, or 2 when the files do not share one folder or the whole
// does not fit in size bytes (the buffer may then hold part of the list).
int HsFileBufferFromSelection(const std::vector<std::string>& paths, char* buffer, size_t size);
// Whether every path lies in the folder of the first one.
bool HsInOneFolder(const std::vector<std::string>& paths);
// Copies one path with its zero; 1, or 2 when it does not fit in size bytes.
int HsFileBufferFromPath(const std::string& path, char* buffer, size_t size);

// The save panel's type from a default extension as the program gives it ("syx", ".syx" or
// "*.syx"); empty when there is none ("", "*", "*.*").
std::string HsDefaultExtension(const char* defaultExtension);
// Whether the file name ends in "." and one of the types, letter case ignored.
bool HsFileNameHasType(std::string_view name, const std::vector<std::string>& types);
// The type a save panel gives a name typed without one: the default extension as the filter
// spells it when the filter names it in another letter case ("kls" for "KLS" with "*.kls"),
// else as given.
std::string HsSaveType(const std::string& extension, const std::vector<std::string>& filterTypes);
// Whether one of the filter's patterns ("name|pattern|...", each "|" a zero in the buffer of
// size bytes) is "*.*": the program then lets every file be chosen beside its own types.
bool HsFilterNamesAllFiles(const char* filter, size_t size);

// Keeps the folder a folder panel chose, without one trailing slash (the root stays "/");
// false, keeping the old one, when it does not fit in 255 characters.
bool HsKeepChosenFolder(const std::string& path);
