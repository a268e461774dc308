// The information page of a data file: its file and instrument lines and, for a bank, its patch
// names in columns, reduced until the listing fits the page.
#pragma once

#include "hostshim/Dc.h"
#include "core/WinPrint.h"

struct DataFile;
struct Synth;

// The page in device units: its size and margins.
struct PrintPage {
    int pageX = 0, pageY = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The printer calls the page goes through; the default is the platform's.
class DataFilePrinter : public ListingPrinter {
public:
    // The page of an open printer: size from capabilities 2 and 3, margins from 0 and 1.
    virtual PrintPage Page(HDC dc);
};

// How the patch listing is laid out: characters per line, columns, rows and the metrics used.
struct PatchListingFit {
    int chars = 0;
    int columns = 1;
    int rows = 0;
    int lineHeight = 0;
    int charWidth = 0;
    bool firstFitted = false;  // the page's own font serves
};
// Fits n names of nameLength characters (numbers from first, name encoding as given) on a
// usable area of width × height, taking a third off the line height and character width per
// attempt; a listing that never fits keeps its last attempt.
PatchListingFit FitPatchListing(int n, int nameLength, int first, int encoding, int width, int height,
                                int charWidth, int lineHeight);

void PrintPatchNames(CDC& dc, const PrintPage& page, DataFile* file, const Synth* synth, const BYTE* data,
                     short x, short y, short charWidth, short lineHeight);
// Prints the data file's page (nothing without a printer).
void Print(DataFilePrinter& printer, DataFile* file, const char* path, const char* fileName);
