// Small services of the core: file names and their cleaning, file selection, the busy cursor,
// the TFileName holder and the tick count of SysEx pacing.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class CWnd;

// printf into a text of any length.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- File names ---------------------------------------------------------------------------------
// folder and name hold 256 bytes each.

// Splits at the last "/", ":" or "\": the text before it goes to folder, the text after it to
// name (at most 255 characters each). Without a separator folder is empty and name takes the path.
void GenSplitFileName(const char* path, char* folder, char* name);
// Ends the path at its last "/", ":" or "\" and returns the position before it; -1 and no
// change when there is none.
int FolderUp(char* path);
// Replaces ":", every byte below 32 and every byte from 128 up that is no part of a UTF-8
// character by "_": a letter outside ASCII stays, as file names are UTF-8.
void RemoveInvalidFilenameChars(char* name);

// A name taken from data that may be appended to a folder: not empty, not "." or "..", and
// without "/", ":" or "\".
bool IsPlainName(const char* name);
// Whether text ends with end, letter case ignored; false for null texts.
bool EndsWithNoCase(const char* text, const char* end);
// The number of lines the profile cache holds for an INI file (0 when it does not exist): the
// bound of every count read from that file, since each counted entry needs a line of its own.
int IniLineCount(const char* file);

// ---- The text clipboard -------------------------------------------------------------------------

// Puts the text on the clipboard; each failed step is told in a message box of wnd with the
// caption (none for null) and leaves the clipboard closed. True when the text is there.
bool CopyTextToClipboardTold(CWnd* wnd, const char* text, const char* caption);

// ---- Web links ----------------------------------------------------------------------------------

// Opens the web address in the desktop's browser; a failure is told in a message box of wnd
// (the application's for null) with the caption. True when a browser took it.
bool OpenWebAddressTold(CWnd* wnd, const char* url, const char* caption);

// ---- File selection -----------------------------------------------------------------------------

// The platform's open (mode 4: save) dialog for folder and name; true when a name was chosen.
bool SelectFile(CWnd* parent, char* folder, char* name, char* pattern, char* title,
                char* extension, int mode, int flags, int multiple, int type);
// Shows nothing: whether name is not empty.
bool SelectFile95(CWnd* parent, char* folder, char* name, char* pattern, char* title,
                  char* extension, int mode, int flags, int multiple, int type);
// The directory scan of a multiple selection; does nothing.
void Directory(char* folder, char* pattern);
// The count and list of a multiple selection; the list is never filled here (null).
void FileGetFileInfo(unsigned short* count, char*** list);

// ---- Cursor and clock ---------------------------------------------------------------------------

// The busy cursor (the closed hand) and the arrow.
void IOSetPointer();
void ClearPointer();
// Milliseconds of the steady clock cut to 32 bits: the tick count of SysXSleep.
unsigned GetTickCount32();

// ---- Framed pictures ----------------------------------------------------------------------------

// One piece of a framed picture: the part of the picture drawn into the target rectangle.
struct FramePiece {
    CRect source;
    CRect target;
};
// How a picture with a frame of frame pixels on each side fills a width x height area: the four
// corners unscaled, then the edges and the centre, stretched to the area (stretch) or copied
// unscaled from the same positions, each cut to what the picture holds.
std::vector<FramePiece> FramePieces(int pictureWidth, int pictureHeight, int width, int height,
                                    int frame, bool stretch);

// ---- TFileName ----------------------------------------------------------------------------------

class TFileName {
public:
    explicit TFileName(const char* name);

    // Whether the platform's OpenFile with style 2 finds the file.
    bool IsValid();
    // Resets the platform's current folder, then whether the file opens for reading; a name
    // ending in ".bmp" (any case) is also tried with "png" in place of "bmp".
    bool Exists();

    char m_name[256];
};
