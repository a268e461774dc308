// The set listing on a recording drawing context: the header block, the columns of each
// component line, paging, and what happens without a printer or when the document cannot start.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/VTBasics.h"
#include "core/WinPrint.h"
#include "hostshim/Dc.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpPrint.h"
#include "sets/VTGroupCustomCtl.h"
#include "tests/sets/helpers/SetRows.h"

namespace {

// Every expected position is a multiple of these two values. Since they differ, swapping width and
// height in the listing code would show.
constexpr int kCw = 10;  // character width
constexpr int kLh = 20;  // line height

struct Line {
    int x;
    int y;
    std::string text;
    bool operator==(const Line&) const = default;
    // GoogleTest finds this function by argument lookup and uses it to print a line when a
    // comparison fails.
    friend void PrintTo(const Line& l, std::ostream* out)
    {
        *out << l.x << "," << l.y << " \"" << l.text << "\"";
    }
};

class RecordingDC : public CDC {
public:
    BOOL TextOut(int x, int y, const char* text, int count) override
    {
        // A count below 1 means the whole text up to its terminator; otherwise exactly count
        // characters are kept, so padding blanks are recorded too.
        lines.push_back({x, y, count < 1 ? std::string(text) : std::string(text, count)});
        return TRUE;
    }
    std::vector<Line> lines;
};

// A printer whose pages are recorded: each page starts a new list of lines.
class RecordingPrinter : public SetPrinter {
public:
    bool Open(HDC* dc, short* lh, short* cw, short* lpp) override
    {
        calls.push_back("open");
        *dc = reinterpret_cast<HDC>(0x10);
        *lh = kLh;
        *cw = kCw;
        *lpp = linesPerPage;
        // The measures are filled in even when no printer is available, so a caller must go by
        // this answer and not by the values.
        return available;
    }
    int StartDoc(HDC, const void* info) override
    {
        // Reads the structure as raw memory. With 8-byte pointers, the size field and its padding
        // fill the first slot and the document name is the second; 40 is the structure's size in
        // that layout.
        calls.push_back("doc " + std::string(static_cast<const char* const*>(info)[1]));
        EXPECT_EQ(*static_cast<const int*>(info), 40);
        return docResult;
    }
    int StartPage(HDC) override
    {
        calls.push_back("page");
        // Remembers how many lines existed when the page began, which lets Page cut the single
        // list into pages later.
        pageStarts.push_back(dc.lines.size());
        return 1;
    }
    int EndPage(HDC) override { return calls.push_back("end page"), 1; }
    int EndDoc(HDC) override { return calls.push_back("end doc"), 1; }
    void Delete(HDC) override { calls.push_back("delete"); }
    // Hands out the same recording context whatever the handle, so the lines of all pages gather
    // in one list.
    CDC& Attach(HDC) override { return calls.push_back("attach"), dc; }
    void Detach() override { calls.push_back("detach"); }

    // The lines written on page n (from 0).
    std::vector<Line> Page(size_t n) const
    {
        // A page ends where the next begins, and the last one ends with the list. n must be the
        // number of a started page.
        const size_t end = n + 1 < pageStarts.size() ? pageStarts[n + 1] : dc.lines.size();
        return {dc.lines.begin() + pageStarts[n], dc.lines.begin() + end};
    }

    bool available = true;
    int docResult = 1;
    short linesPerPage = 60;
    RecordingDC dc;
    std::vector<std::string> calls;
    std::vector<size_t> pageStarts;
};

class SetPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alerts are collected as "caption|text" instead of being shown, and 0 is the answer to
        // each.
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<SetPrint*>(self)->alerts.push_back(std::string(alert.caption) + "|" +
                                                               alert.text);
                return 0;
            },
            this);
    }
    void TearDown() override { HsSetAlertHook(nullptr, nullptr); }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            std::string name = "P" + std::to_string(i + 1);
            names.push_back(name);
            ctl.AddString(rows.Add({.name = names.back().c_str()}));
        }
    }

    VTBasics* basics = AllocVTBasics(nullptr);
    setstest::Rows rows;
    VTGroupCustomCtl ctl{basics};
    RecordingPrinter printer;
    std::vector<std::string> alerts;
    std::vector<std::string> names;

public:
    ~SetPrint() override { delete basics; }
};

}  // namespace

TEST_F(SetPrint, HeaderBlockAndColumns)
{
    Fill(1);
    DataFile* file = rows[0]->m_pDataFile;
    // Nine bytes hold the eight characters of lead.syx and the terminator.
    AllocChunk(&file->m_pFile, &file->m_fileLen, 9, "lead.syx");
    // Channels are stored from 0 and listed from 1, so 2 appears as " 3" in the CommCh column.
    GetSynth(file)->m_channel = 2;
    GrpPrint(printer, ctl, "My.kls", "/sets");
    const int x0 = 4 * kCw;
    // Columns start 0, 21, 37, 62, 65 and 83 characters after a margin of four. The size column is
    // six wide and ends at 89, the length of the dashed line. The vectors are compared whole, so
    // the order of output counts too.
    const std::vector<Line> want = {
        {x0, 2 * kLh, "SET LISTING"},
        {x0, 3 * kLh, std::string(13, '-')},
        {x0, 5 * kLh, "Filename: My.kls"},
        {x0, 6 * kLh, "Path: /sets"},
        {x0, 8 * kLh,
         "File Name            Instrument      Data                  CommCh  In   Port  Out    Size"},
        {x0, 9 * kLh, std::string(89, '-')},
        {x0, 10 * kLh, "lead.syx            "},
        {x0 + 21 * kCw, 10 * kLh, "Lead           "},
        {x0 + 37 * kCw, 10 * kLh, "P1                       "},
        {x0 + 62 * kCw, 10 * kLh, " 3"},
        {x0 + 65 * kCw, 10 * kLh, std::string(8 + 1 + 8, ' ')},  // no ports are open
        {x0 + 83 * kCw, 10 * kLh, "     8"},
    };
    EXPECT_EQ(printer.dc.lines, want);
    // The context is attached only after the page has started and detached before it ends; the
    // printer handle is deleted last.
    const std::vector<std::string> calls = {"open", "doc My.kls", "page", "attach", "detach",
                                            "end page", "end doc", "delete"};
    EXPECT_EQ(printer.calls, calls);
}

TEST_F(SetPrint, ComponentsRunOnToANewPageThreeLinesBeforeTheEnd)
{
    Fill(9);
    printer.linesPerPage = 20;
    GrpPrint(printer, ctl, "My.kls", "/sets");
    ASSERT_EQ(printer.pageStarts.size(), 2u);
    // Page one: six header lines, then components 1 to 7 at 10 to 16 line heights, six
    // columns each.
    const std::vector<Line> first = printer.Page(0);
    ASSERT_EQ(first.size(), 6u + 7 * 6);
    // Skips six header lines and six components of six entries each; + 2 is then the data name of
    // the seventh.
    EXPECT_EQ(first[6 + 6 * 6 + 2].text.substr(0, 2), "P7");
    EXPECT_EQ(first[6 + 6 * 6].y, 16 * kLh);
    // Page two has no title: the eighth component at 2 line heights.
    const std::vector<Line> second = printer.Page(1);
    ASSERT_EQ(second.size(), 2u * 6);
    EXPECT_EQ(second[2].text.substr(0, 2), "P8");
    EXPECT_EQ(second[0].y, 2 * kLh);
    EXPECT_EQ(second[6].y, 3 * kLh);
}

TEST_F(SetPrint, NoPrinterOrNoDocument)
{
    Fill(1);
    printer.available = false;
    GrpPrint(printer, ctl, "My.kls", "/sets");
    // When Open fails there is no context to delete, so no other call may follow, and no alert is
    // raised.
    EXPECT_EQ(printer.calls, std::vector<std::string>{"open"});
    EXPECT_TRUE(alerts.empty());

    printer.available = true;
    printer.docResult = 0;
    printer.calls.clear();
    GrpPrint(printer, ctl, "My.kls", "/sets");
    // The context was opened this time, so it must be deleted even though the document never
    // started. No page is begun, and one alert tells the user.
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"open", "doc My.kls", "delete"}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Failed to StartDoc error"), std::string::npos) << alerts[0];
    EXPECT_TRUE(printer.dc.lines.empty());
}

TEST_F(SetPrint, EmptySetPrintsTheHeaderOnly)
{
    GrpPrint(printer, ctl, "Empty.kls", "");
    // Title, its dashes, file name, path, column titles and their dashes. The path line is written
    // although the path is empty.
    EXPECT_EQ(printer.dc.lines.size(), 6u);
}

TEST_F(SetPrint, PlatformPrinterIsThePlaceholderContext)
{
    HDC dc = nullptr;
    short lh = 0;
    short cw = 0;
    // Starts below the accepted range, so the last check fails if the call never writes this
    // value.
    short lpp = -1;
    ASSERT_TRUE(WinOpenPrn(&dc, &lh, &cw, &lpp));
    EXPECT_EQ(lh, 8);
    EXPECT_EQ(cw, 4);
    EXPECT_GE(lpp, 0);
}
