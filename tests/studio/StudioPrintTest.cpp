// The printed studio listing on a recording printer: its title block and columns, the page
// break three lines short of the page's end, and a printer that fails or is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/WinPrint.h"
#include "helpers/StudioTestSupport.h"

namespace {

// Cell size that RecordingPrinter hands to the listing. Expected positions are multiples of it, so
// 2 * kLh is row 2 (y = 20) and 46 * kCw is column 46 (x = 276).
constexpr short kLh = 10;
constexpr short kCw = 6;

struct Line {
    int x;
    int y;
    std::string text;
};

class RecordingDC : public CDC {
public:
    BOOL TextOut(int x, int y, const char* text, int count) override
    {
        // The text is copied by its count, because a TextOut caller need not end it with a zero.
        lines.push_back({x, y, std::string(text, static_cast<size_t>(count))});
        return TRUE;
    }
    std::vector<Line> lines;
};

class RecordingPrinter : public ListingPrinter {
public:
    bool Open(HDC* dc, short* lh, short* cw, short* lpp) override
    {
        *dc = reinterpret_cast<HDC>(0x10);
        *lh = kLh;
        *cw = kCw;
        *lpp = linesPerPage;
        return available;
    }
    int StartDoc(HDC, const void* info) override
    {
        docName = static_cast<const ListingDocInfo*>(info)->name;
        return docResult;
    }
    // Notes how many lines were drawn before the page began, which is the index of the page's
    // first line, then returns 1 for success.
    int StartPage(HDC) override { return pageStarts.push_back(dc.lines.size()), 1; }
    int EndPage(HDC) override { return ++pagesEnded, 1; }
    int EndDoc(HDC) override { return ++docsEnded, 1; }
    void Delete(HDC) override { ++deleted; }
    CDC& Attach(HDC) override { return dc; }
    void Detach() override {}

    std::vector<Line> Page(size_t n) const
    {
        const size_t end = n + 1 < pageStarts.size() ? pageStarts[n + 1] : dc.lines.size();
        return {dc.lines.begin() + static_cast<long>(pageStarts[n]), dc.lines.begin() + static_cast<long>(end)};
    }

    bool available = true;
    int docResult = 1;
    short linesPerPage = 50;
    RecordingDC dc;
    std::string docName;
    std::vector<size_t> pageStarts;
    int pagesEnded = 0;
    int docsEnded = 0;
    int deleted = 0;
};

class StudioPrint : public studiotest::StudioTest {};

}  // namespace

TEST_F(StudioPrint, SixtyDriversBreakThePageThreeLinesShortOfItsEnd)
{
    for (int n = 0; n < 30; ++n)
        ASSERT_NE(AddTone(), nullptr);
    VTDrvList* first = m_doc.GetInstrDrvList();
    // The six values differ so that a swapped column shows. Channels and ports print one higher
    // and the last two as stored: 4, 2, 1, 0, 12, 3 become "5 3 2 1 12 3".
    first->m_drivers->m_sysexChannel = 4;
    first->m_drivers->m_midiChannel = 2;
    first->m_drivers->m_inPort = 1;
    first->m_drivers->m_outPort = 0;
    first->m_drivers->m_deviceId = 12;
    first->m_drivers->m_patchBayCtrl = 3;
    RecordingPrinter printer;
    m_doc.DrvPrint(printer);
    // Fatal, because Page(1) is read further down.
    ASSERT_GE(printer.pageStarts.size(), 2u);
    EXPECT_EQ(printer.pagesEnded, static_cast<int>(printer.pageStarts.size()));
    EXPECT_EQ(printer.docsEnded, 1);
    EXPECT_EQ(printer.deleted, 1);
    const std::vector<Line> page = printer.Page(0);
    ASSERT_GE(page.size(), 8u);
    EXPECT_EQ(page[0].text, "STUDIO LISTING");
    EXPECT_EQ(page[0].y, 2 * kLh);
    EXPECT_EQ(page[1].text, std::string(14, '-'));
    EXPECT_EQ(page[2].text.rfind("Filename: ", 0), 0u);
    EXPECT_EQ(page[3].text.rfind("Path: ", 0), 0u);
    EXPECT_EQ(page[4].text, "Make            Model                    CommCh MidiCh Port Patch Cntrl");
    EXPECT_EQ(page[5].text, std::string(71, '-'));
    // The first instrument's line, then its first driver in three columns.
    EXPECT_EQ(page[6].y, 11 * kLh);
    EXPECT_EQ(page[7].x, 4 * kCw);
    EXPECT_EQ(page[8].x, 20 * kCw);
    EXPECT_EQ(page[9].x, 46 * kCw);
    EXPECT_EQ(page[9].text, "    5      3  2 1    12     3");
    // With 50 lines to a page the limit is 50 - 3 = 47, so nothing may stand on row 47 or lower,
    // and the last line on row 46 shows that the page is filled up to there.
    for (const Line& line : page)
        EXPECT_LT(line.y, 47 * kLh) << line.text;
    EXPECT_EQ(page.back().y, 46 * kLh);
    EXPECT_EQ(printer.Page(1).front().y, 2 * kLh);
    size_t driverLines = 0;
    // A driver line has one entry at column 46, so counting those over both pages proves that the
    // break loses no driver: 30 instruments with two each.
    for (const Line& line : printer.dc.lines)
        driverLines += line.x == 46 * kCw ? 1 : 0;
    EXPECT_EQ(driverLines, 60u);
}

TEST_F(StudioPrint, APrinterThatFailsOrIsMissingPrintsNothing)
{
    ASSERT_NE(AddTone(), nullptr);
    RecordingPrinter refused;
    // StartDoc now returns 0. The device context is open by then and must still be deleted, while
    // the missing printer below never opened one and deletes nothing.
    refused.docResult = 0;
    m_doc.DrvPrint(refused);
    EXPECT_TRUE(refused.dc.lines.empty());
    EXPECT_EQ(refused.deleted, 1);
    EXPECT_EQ(m_alerts.CountShowing("Failed to StartDoc error"), 1);
    RecordingPrinter missing;
    missing.available = false;
    m_doc.DrvPrint(missing);
    EXPECT_TRUE(missing.dc.lines.empty());
    EXPECT_EQ(missing.deleted, 0);
}
