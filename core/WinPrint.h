// Opening the printer for the program's text listings. Nothing prints on this platform: the
// printer context is the platform's placeholder and the printing calls only show their messages.
#pragma once

#include "hostshim/Dc.h"
#include "hostshim/Wnd.h"

// Opens the printer's drawing context and gives the text line height, the average character
// width and the lines per page; false (after telling the user) when there is no printer.
bool WinOpenPrn(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage);

// The document record StartDoc takes: its size field says 40.
struct ListingDocInfo {
    int size = 40;
    const char* name = nullptr;
    const char* output = nullptr;
    const char* dataType = nullptr;
    DWORD type = 0;
};

// The printer calls a listing goes through; the default is the platform's.
class ListingPrinter {
public:
    virtual ~ListingPrinter() = default;
    virtual bool Open(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage)
    {
        return WinOpenPrn(dc, lineHeight, charWidth, linesPerPage);
    }
    virtual int StartDoc(HDC dc, const void* info) { return ::StartDoc(dc, info); }
    virtual int StartPage(HDC dc) { return ::StartPage(dc); }
    virtual int EndPage(HDC dc) { return ::EndPage(dc); }
    virtual int EndDoc(HDC dc) { return ::EndDoc(dc); }
    virtual void Delete(HDC dc) { ::DeleteDC(dc); }
    // The drawing context over the printer's, until Detach.
    virtual CDC& Attach(HDC dc)
    {
        m_dc.Attach(dc);
        return m_dc;
    }
    virtual void Detach() { m_dc.Detach(); }

private:
    CDC m_dc;
};

// A listing being printed: the drawing context and the printer's measures.
struct ListingJob {
    ListingPrinter* printer = nullptr;
    HDC context = nullptr;
    CDC* dc = nullptr;
    int lineHeight = 0;
    int charWidth = 0;
    int linesPerPage = 0;
    int y = 0;  // where the next line goes
};

// Opens the printer, starts the document named fileName and its first page, and writes the
// title block at x = 4 characters: the title over a rule of titleRule dashes, "Filename: %s",
// "Path: %s", and the column header over a rule of headerRule dashes. False when nothing is to
// be printed (no printer, or the document did not start: the user is told).
bool BeginListing(ListingPrinter& printer, ListingJob* job, const char* title, int titleRule,
                  const char* fileName, const char* folder, const char* header, int headerRule);
void ListingText(ListingJob& job, int x, int y, const char* text);
// Moves to the next line, starting a new page when the line reaches three lines short of the
// page's end.
void ListingNextLine(ListingJob& job);
// Ends the last page and the document and frees the context.
void EndListing(ListingJob& job);
