// The printer for the text listings, in its least form: the default printer, no margins.
#include "core/WinPrint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostshim/Dc.h"

#include "core/disk/NeighbourServices.h"

bool WinOpenPrn(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage)
{
    HDC printer = CreateDC(nullptr, nullptr, nullptr, nullptr);
    if (printer == nullptr) {
        AutoFalseMsg("Failed to create Print Page!");
        return false;
    }
    TEXTMETRIC metrics{};
    GetTextMetrics(printer, &metrics);
    const int height = metrics.tmHeight + metrics.tmExternalLeading;
    const int pageHeight = GetDeviceCaps(printer, 3);
    const int offset = GetDeviceCaps(printer, 1);
    if (dc != nullptr)
        *dc = printer;
    if (lineHeight != nullptr)
        *lineHeight = static_cast<short>(height);
    if (charWidth != nullptr)
        *charWidth = static_cast<short>(metrics.tmAveCharWidth);
    // A zero text height gives 0 lines instead of a division by zero, and ListingNextLine copes
    // with that. With a page of 3300, an offset of 50 and a height of 50, the result is 64.
    if (linesPerPage != nullptr)
        *linesPerPage = static_cast<short>(height > 0 ? (pageHeight - 2 * offset) / height : 0);
    return true;
}

bool BeginListing(ListingPrinter& printer, ListingJob* job, const char* title, int titleRule,
                  const char* fileName, const char* folder, const char* header, int headerRule)
{
    short lineHeight = 0, charWidth = 0, linesPerPage = 0;
    HDC context = nullptr;
    if (!printer.Open(&context, &lineHeight, &charWidth, &linesPerPage))
        return false;
    ListingDocInfo info;
    info.name = fileName;
    if (printer.StartDoc(context, &info) <= 0) {
        AutoFalseMsg("Failed to StartDoc error");
        // The caller gets false and has no filled job to end, so the context must be freed here.
        printer.Delete(context);
        return false;
    }
    printer.StartPage(context);
    job->printer = &printer;
    job->context = context;
    // The drawing context belongs to the printer object, which must therefore outlive the job.
    job->dc = &printer.Attach(context);
    job->lineHeight = lineHeight;
    job->charWidth = charWidth;
    job->linesPerPage = linesPerPage;
    const int h = lineHeight;
    const int x0 = 4 * charWidth;
    char text[600];
    ListingText(*job, x0, 2 * h, title);
    // The rule lengths become string sizes, so neither may be negative.
    ListingText(*job, x0, 3 * h, std::string(static_cast<size_t>(titleRule), '-').c_str());
    std::snprintf(text, sizeof text, "Filename: %s", fileName != nullptr ? fileName : "");
    ListingText(*job, x0, 5 * h, text);
    std::snprintf(text, sizeof text, "Path: %s", folder != nullptr ? folder : "");
    ListingText(*job, x0, 6 * h, text);
    ListingText(*job, x0, 8 * h, header);
    ListingText(*job, x0, 9 * h, std::string(static_cast<size_t>(headerRule), '-').c_str());
    // The title block uses rows 2 to 9, so the first page's lines start at row 10.
    job->y = 10 * h;
    return true;
}

void ListingText(ListingJob& job, int x, int y, const char* text)
{
    job.dc->TextOut(x, y, text, static_cast<int>(std::strlen(text)));
}

void ListingNextLine(ListingJob& job)
{
    // With 60 lines of height 20, the break comes at y = 1140 and the next page starts at y = 40,
    // without the title block. If the printer reports 0 lines, the limit is row 3, so row 2 still
    // takes one line.
    job.y += job.lineHeight;
    // A page holds at least one line below its top, however small the printer says it is.
    if (job.y >= std::max(job.linesPerPage - 3, 3) * job.lineHeight) {
        job.printer->EndPage(job.context);
        job.printer->StartPage(job.context);
        job.y = 2 * job.lineHeight;
    }
}

void EndListing(ListingJob& job)
{
    // Detach comes first so that the drawing context no longer holds the handle when Delete frees
    // it.
    job.printer->Detach();
    job.printer->EndPage(job.context);
    job.printer->EndDoc(job.context);
    job.printer->Delete(job.context);
}
