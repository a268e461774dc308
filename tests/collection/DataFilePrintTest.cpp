// The information page of a data file on a recording drawing context: the nine lines of a
// patch, a bank's names in columns filled downwards, and the fitting that shrinks the metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "collection/DBasePrint.h"
#include "core/DataFile.h"
#include "hostshim/MsgBox.h"
#include "tests/collection/helpers/CollectionParts.h"

namespace {

// The fake printer reports these as character width and line height. The expected row positions
// below are multiples of kLh, so changing it moves the page and the expectation together.
constexpr short kCw = 10;
constexpr short kLh = 20;

struct Line {
    int x;
    int y;
    std::string text;
};

// Keeps each TextOut call in call order, so the tests can check where a line lands as well as what
// it says.
class RecordingDC : public CDC {
public:
    BOOL TextOut(int x, int y, const char* text, int count) override
    {
        // A count below 1 takes the text up to its terminator; a larger count takes exactly that
        // many bytes and needs no terminator.
        lines.push_back({x, y, count < 1 ? std::string(text) : std::string(text, count)});
        return TRUE;
    }
    std::vector<Line> lines;
};

// Runs Print without a device. Paging calls succeed throughout, and the two switches available and
// docResult choose where a run fails.
class RecordingPrinter : public DataFilePrinter {
public:
    bool Open(HDC* dc, short* lh, short* cw, short* lpp) override
    {
        *dc = reinterpret_cast<HDC>(0x10);
        *lh = kLh;
        *cw = kCw;
        *lpp = 50;
        // The handle and metrics are filled in even when this returns false, so only the return
        // value tells the caller that there is no printer.
        return available;
    }
    int StartDoc(HDC, const void*) override { return docResult; }
    int StartPage(HDC) override { return 1; }
    int EndPage(HDC) override { return 1; }
    int EndDoc(HDC) override { return 1; }
    void Delete(HDC) override { ++deleted; }
    // Each handle gets the same recording context, so the lines of several Print calls on one
    // printer add up in one list.
    CDC& Attach(HDC) override { return dc; }
    void Detach() override {}
    PrintPage Page(HDC) override { return page; }

    bool available = true;
    int docResult = 1;
    int deleted = 0;
    // With this page the nine-line test expects x 100 for each line and y 50 for the first.
    PrintPage page{2000, 3000, 100, 100, 50, 50};
    RecordingDC dc;
};

class DataFilePrint : public ::testing::Test {
protected:
    // Collects alert texts in the fixture. The lambda captures nothing, so the fixture travels as
    // the hook's second argument and is cast back inside.
    void SetUp() override
    {
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<DataFilePrint*>(self)->alerts.push_back(alert.text);
                return 0;
            },
            this);
    }
    // The hook holds a pointer to this fixture, which ends with the test; left installed, the next
    // alert would write to a dead object.
    void TearDown() override { HsSetAlertHook(nullptr, nullptr); }
    RecordingPrinter printer;
    std::vector<std::string> alerts;
};

TEST_F(DataFilePrint, APatchPrintsNineLines)
{
    colltest::Patch p;
    p.file = "Lead.syx";
    DataFile* file = colltest::MakePatch(p);
    // The page shows the channel one higher than it is stored: 2 here is expected as "SysEx Ch: 3"
    // below.
    GetSynth(file)->m_channel = 2;
    Print(printer, file, "/data", "Lead.syx");
    // Stops the test on a wrong count, because the loop below indexes nine lines.
    ASSERT_EQ(printer.dc.lines.size(), 9u);
    const char* starts[] = {"Filename: Lead.syx", "Path: /data", "Instrument: Demo", "Data: Demo Module",
                            "SysEx Ch: 3", "Port In: ", "Port Out: ", "Comments: ", "Tags: "};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Finding the text at position 0 makes this a prefix test, so whatever follows "Port In: "
        // or "Comments: " is left open.
        EXPECT_EQ(printer.dc.lines[i].text.rfind(starts[i], 0), 0u) << printer.dc.lines[i].text;
        EXPECT_EQ(printer.dc.lines[i].x, 100);
        // Rows are one line height apart: the last one, i = 8, stands at 50 + 8 * 20 = 210.
        EXPECT_EQ(printer.dc.lines[i].y, 50 + static_cast<int>(i) * kLh);
    }
    FreeDataFile(file);
}

TEST_F(DataFilePrint, NothingWithoutAPrinterOrADocument)
{
    colltest::Patch p;
    DataFile* file = colltest::MakePatch(p);
    printer.available = false;
    Print(printer, file, "/data", "x");
    EXPECT_TRUE(printer.dc.lines.empty());
    printer.available = true;
    printer.docResult = 0;
    Print(printer, file, "/data", "x");
    EXPECT_TRUE(printer.dc.lines.empty());
    // Both the delete count and the alert list cover the two Print calls together: one context
    // deleted and one alert, whose text ties it to the refused StartDoc.
    EXPECT_EQ(printer.deleted, 1);
    EXPECT_EQ(alerts, std::vector<std::string>{"Failed to StartDoc error"});
    FreeDataFile(file);
}

TEST_F(DataFilePrint, BankNamesFillColumnsDownwards)
{
    colltest::Patch p;
    p.bank = true;
    DataFile* file = colltest::MakePatch(p);
    Synth* synth = GetSynth(file);
    synth->m_patchCount = 128;
    synth->m_nameLength = 16;
    // Name slots lie 33 bytes apart, room for 32 characters and a terminator, although
    // m_nameLength is 16. The loop below must use the same stride.
    AllocChunk(&file->m_pName, &file->m_nameLen, 128 * 33);
    for (int i = 0; i < 128; ++i)
        std::snprintf(file->m_pName + i * 33, 33, "Name%03d", i);
    Print(printer, file, "/data", "Bank.syx");
    // Nine information lines, one heading and 128 names make 138 lines, so names start at index
    // 10.
    ASSERT_EQ(printer.dc.lines.size(), 9u + 1 + 128);
    EXPECT_EQ(printer.dc.lines[9].text, "Bank Listing");
    std::set<int> columns;
    const Line* previous = nullptr;
    for (size_t i = 10; i < printer.dc.lines.size(); ++i) {
        const Line& line = printer.dc.lines[i];
        columns.insert(line.x);
        // Only neighbours with the same x are compared; the first name of a new column starts
        // again higher up and has no row to follow.
        if (previous != nullptr && line.x == previous->x) {
            EXPECT_EQ(line.y, previous->y + kLh) << "downwards within a column";
        }
        previous = &line;
    }
    EXPECT_LE(columns.size(), 5u);
    EXPECT_GT(columns.size(), 1u);
    EXPECT_NE(printer.dc.lines[10].text.find("Name000"), std::string::npos);
    FreeDataFile(file);
}

TEST(PatchListingFit, ShrinksUntilItFitsAndStopsBeforeZero)
{
    struct Case {
        const char* what;
        int n, width, height, charWidth, lineHeight;
        // Tells whether the starting metrics fitted. The three values after it are those left when
        // the shrinking has ended.
        bool firstFitted;
        int columns, rows, lineHeightAfter;
    };
    // Rows are the names divided by the columns, rounded up: 128 names in 5 columns need 26 rows,
    // since 5 * 25 holds only 125. In 4 columns they need 32, in 2 columns 64.
    const Case cases[] = {
        {"fits at once", 128, 1800, 2900, 10, 20, true, 5, 26, 20},
        {"one reduction", 128, 1800, 600, 10, 20, false, 5, 26, 13},
        // Tiny metrics end without a fit and without dividing by zero.
        {"character width 1", 128, 100, 50, 1, 2, false, 4, 32, 1},
        {"character width 2, line height 1", 128, 100, 50, 2, 1, false, 2, 64, 1},
        {"no character width", 16, 100, 50, 0, 20, false, 1, 16, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PatchListingFit fit = FitPatchListing(c.n, 16, 0, 0, c.width, c.height, c.charWidth, c.lineHeight);
        EXPECT_EQ(fit.firstFitted, c.firstFitted);
        EXPECT_EQ(fit.columns, c.columns);
        EXPECT_EQ(fit.rows, c.rows);
        EXPECT_EQ(fit.lineHeight, c.lineHeightAfter);
        EXPECT_GT(fit.lineHeight, 0);
    }
}

}  // namespace
