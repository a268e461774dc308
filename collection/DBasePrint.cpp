// The information page of a data file.
#include "collection/DBasePrint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "collection/exchange/Exchange.h"
#include "core/DataFile.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/NeighbourServices.h"
#include "hostshim/Gdi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

namespace {

// Prints one page about a data file: nine lines of file and instrument details, then, for a bank
// of more than one patch, the numbered patch names in columns. Print opens the printer, brackets
// the page with the start and end calls and writes the details. It passes the bank to
// PrintPatchNames, which lets FitPatchListing choose columns, rows and a reduced font size before
// drawing. The page's margins and the printer's character metrics feed both the fitting and the
// drawing.
constexpr int kMaxColumns = 5;
constexpr int kNumberRoom = 6;
// Lines held back from the page height. At the page's own font the names start 12 lines below the
// top margin: 10 down to the listing, then 2 for its title.
constexpr int kSpareLines = 15;

void Write(CDC& dc, int x, int y, const std::string& text)
{
    dc.TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
}

// The fields printed may lack a terminator, so the scan stops at the given length; a null field
// gives an empty text.
std::string PrintedPart(const char* text, DWORD length)
{
    return text != nullptr ? std::string(text, strnlen(text, length)) : std::string();
}

}  // namespace

PrintPage DataFilePrinter::Page(HDC dc)
{
    PrintPage page;
    page.pageX = GetDeviceCaps(dc, 2);
    page.pageY = GetDeviceCaps(dc, 3);
    page.left = page.right = GetDeviceCaps(dc, 0);
    page.top = page.bottom = GetDeviceCaps(dc, 1);
    return page;
}

PatchListingFit FitPatchListing(int n, int nameLength, int first, int encoding, int width, int height,
                                int charWidth, int lineHeight)
{
    // Decides whether numbers need one more character. 100 names numbered from 0 reach exactly 100
    // and need none; numbered from 1 they reach 101 and do. PrintPatchNames repeats this rule, and
    // the two must stay equal or names are cut to the wrong length.
    const int limit = n == 100 || encoding == 1 || encoding == 9 ? 100 : 99;
    const int extra = first + n > limit ? 1 : 0;
    PatchListingFit fit;
    fit.charWidth = charWidth;
    fit.lineHeight = lineHeight;
    for (bool firstAttempt = true;; firstAttempt = false) {
        fit.chars = fit.charWidth > 0 ? width / fit.charWidth : 0;
        const int lines = fit.lineHeight > 0 ? height / fit.lineHeight : 0;
        // With 128 names of 10 characters from number 1, width 2000 and character width 20, 100
        // characters fit; 100 / (10 + 1 + 6) gives 5 columns and so 26 rows. At least one column
        // is kept even if a name is wider than the page.
        fit.columns = std::clamp(fit.chars / std::max(nameLength + extra + kNumberRoom, 1), 1, kMaxColumns);
        fit.rows = n / fit.columns + (n % fit.columns != 0 ? 1 : 0);
        // Continuing that example with height 1600 and line height 40, 40 lines less 15 leave 25,
        // too few for 26 rows. The next attempt uses line height 26 and character width 13: 61
        // lines leave 46, and the listing fits.
        if (lines - kSpareLines >= fit.rows) {
            fit.firstFitted = firstAttempt;
            return fit;
        }
        // A line height that would reach 0 ends the fitting as no fit does: it divides above.
        if (fit.lineHeight * 2 / 3 < 1)
            return fit;
        fit.lineHeight = fit.lineHeight * 2 / 3;
        // A width of 1 would become 0 at the next step, so the fitting ends here.
        if (fit.charWidth < 2)
            return fit;
        fit.charWidth = fit.charWidth * 2 / 3;
    }
}

void PrintPatchNames(CDC& dc, const PrintPage& page, DataFile* file, const Synth* synth, const BYTE* data,
                     short x, short y, short charWidth, short lineHeight)
{
    if (synth == nullptr || file == nullptr)
        return;
    const int n = static_cast<int>(synth->m_patchCount);
    const int nameLength = static_cast<int>(synth->m_nameLength);
    const int width = page.pageX - page.right - page.left;
    const int height = page.pageY - page.top - page.bottom;
    const PatchListingFit fit = FitPatchListing(n, nameLength, synth->m_firstNumber, synth->m_nameEncoding, width,
                                                height, charWidth, lineHeight);
    CFont small;
    CFont* previous = nullptr;
    if (!fit.firstFitted) {
        // CreatePointFont takes tenths of a point, hence the factor 10.
        small.CreatePointFont(fit.lineHeight * 10, "FixedSys", &dc);
        previous = dc.SelectObject(&small);
    }
    const int limit = n == 100 || synth->m_nameEncoding == 1 || synth->m_nameEncoding == 9 ? 100 : 99;
    const int extra = synth->m_firstNumber + n > limit ? 1 : 0;
    const int columnWidth = width / fit.columns;
    // In the example's first attempt, 100 / 5 - 1 - 6 leaves 13 characters for each name.
    const int nameChars = std::max(fit.chars / fit.columns - extra - kNumberRoom, 0);
    const int lh = fit.lineHeight;
    Write(dc, x, y, "Bank Listing");
    // The subtraction relies on Print passing data only when the body is longer than the header;
    // otherwise it could wrap.
    const int length = data != nullptr ? static_cast<int>(file->m_bodyLen - synth->m_headerSize) : 0;
    unsigned offset = synth->m_paramOffset;
    for (int i = 0; i < n; ++i) {
        char number[32] = {};
        // Turns the number's trailing blank into a full stop, so "12 " prints as "12.".
        DiskMidiBankNums(synth, number, i);
        if (const size_t end = std::strlen(number); end > 0 && number[end - 1] == ' ')
            number[end - 1] = '.';
        char name[128] = {};
        if (synth->m_namesInNamePart != 0) {
            // Names lie in 33-byte records of which at most 32 characters are printed. A part of
            // 66 bytes serves patches 0 and 1; patch 2 would need 99, so its name stays blank.
            if (file->m_pName != nullptr && static_cast<DWORD>(i + 1) * 33 <= file->m_nameLen)
                std::snprintf(name, sizeof name, "%-32.32s", file->m_pName + i * 33);
        } else if (data != nullptr) {
            BankDispString(synth, data, length, name, sizeof name, nameLength, BankRealOfs(synth, offset),
                           synth->m_nameOffset, synth->m_nameEncoding);
            name[std::min<int>(nameLength, sizeof name - 1)] = 0;
        }
        offset += synth->m_patchStride;
        char padded[96];
        // Padding with blanks before cutting gives short and long names the same length.
        std::snprintf(padded, sizeof padded, "%-80.80s", name);
        padded[std::min<int>(nameChars, 80)] = 0;
        char line[160];
        std::snprintf(line, sizeof line, "%s %s  ", number, padded);
        // Names run down each column before moving right: with 26 rows, index 27 lands in row 1 of
        // column 1.
        const int row = fit.rows > 0 ? i % fit.rows : 0;
        const int column = fit.rows > 0 ? i / fit.rows : 0;
        Write(dc, x + column * columnWidth, y + 2 * lh + row * lh, line);
    }
    // The font must leave the device context before the local CFont is destroyed on return.
    if (previous != nullptr)
        dc.SelectObject(previous);
}

void Print(DataFilePrinter& printer, DataFile* file, const char* path, const char* fileName)
{
    HDC context = nullptr;
    short lineHeight = 0;
    short charWidth = 0;
    short linesPerPage = 0;
    // A failed Open ends here without Delete; once it has succeeded, every later exit deletes the
    // context.
    if (file == nullptr || !printer.Open(&context, &lineHeight, &charWidth, &linesPerPage))
        return;
    ListingDocInfo info;
    info.name = fileName;
    if (printer.StartDoc(context, &info) <= 0) {
        AutoFalseMsg("Failed to StartDoc error");
        printer.Delete(context);
        return;
    }
    const PrintPage page = printer.Page(context);
    printer.StartPage(context);
    CDC& dc = printer.Attach(context);
    const Synth* synth = GetSynth(file);
    const short x = static_cast<short>(page.left);
    const short y = static_cast<short>(page.top);
    char in[256] = {};
    char out[256] = {};
    if (synth != nullptr) {
        INGETPORTNAME(synth->m_portIn, in);
        OUTGETPORTNAME(synth->m_portOut, out);
    }
    const std::string tag = file->m_pFind != nullptr ? PrintedPart(file->m_pFind, std::min<DWORD>(file->m_findLen, 16)) : "";
    const std::string lines[] = {
        std::string("Filename: ") + (fileName != nullptr ? fileName : ""),
        std::string("Path: ") + (path != nullptr ? path : ""),
        std::string("Instrument: ") + GetUnitMake(file),
        "Data: " + (synth != nullptr ? PrintedPart(synth->m_model, sizeof synth->m_model) : std::string()),
        "SysEx Ch: " + std::to_string(synth != nullptr ? synth->m_channel + 1 : 1),
        std::string("Port In: ") + in,
        std::string("Port Out: ") + out,
        "Comments: " + PrintedPart(file->m_pComm, file->m_commLen),
        "Tags: " + tag,
    };
    // The count must match the array above. The last line sits 8 line heights down, which leaves
    // one blank line before the listing at 10.
    for (int i = 0; i < 9; ++i)
        Write(dc, x, static_cast<short>(y + i * lineHeight), lines[i]);
    // Null when the body holds nothing beyond the header; the listing then shows bare numbers
    // unless the names come from the name part.
    const BYTE* data = synth != nullptr && file->m_pBody != nullptr && synth->m_headerSize < file->m_bodyLen
                           ? file->m_pBody + synth->m_headerSize
                           : nullptr;
    if (synth != nullptr && synth->m_patchCount > 1)
        PrintPatchNames(dc, page, file, synth, data, x, static_cast<short>(y + 10 * lineHeight), charWidth,
                        lineHeight);
    printer.Detach();
    printer.EndPage(context);
    printer.EndDoc(context);
    printer.Delete(context);
}
