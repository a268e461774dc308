// Edit > Tags... in the running program as a user sees it: the buttons below each list stand
// apart, each showing its whole label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VTKeys.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

constexpr UINT kEditTags = 568;

// Values copied out while the dialog is open, because the checks run after the program has ended
// and its widgets can no longer be asked.
struct ButtonSeen {
    std::string label;
    GtkAllocation place{};
    int natural = 0;  // the width its label asks for
};

}  // namespace

TEST(TagsInTheProgram, TheButtonsBelowEachListStandApartWithTheirWholeLabels)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    // The rows left to right: the categories', then the tags'.
    const std::vector<std::vector<const char*>> rows = {{"102", "104", "105"}, {"107", "109", "108"}};
    // One inner vector per entry of rows, in the same left-to-right order, which the overlap check
    // below relies on.
    std::vector<std::vector<ButtonSeen>> seen;
    bool answered = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        // Set up before the command is sent, so that it is already in place when the dialog opens.
        tvtest::DialogAnswer answer(VTKeys::kTemplate, [&](CDialog& dialog) {
            GtkWidget* window = HsNativeOf(dialog.m_pWindow)->window;
            // GTK gives a widget its real allocation only while showing the window; measured
            // earlier, position and width would be placeholders.
            tvtest::Wait([&] { return gtk_widget_get_mapped(window) != FALSE; });
            for (const auto& row : rows) {
                seen.emplace_back();
                for (const char* id : row) {
                    GtkWidget* button = tvtest::FindWidget(window, id);
                    ButtonSeen button_seen;
                    if (button != nullptr) {
                        button_seen.label = gtk_button_get_label(GTK_BUTTON(button));
                        gtk_widget_get_allocation(button, &button_seen.place);
                        // The null skips the minimum width; only the natural width is kept for the
                        // comparison.
                        gtk_widget_get_preferred_width(button, nullptr, &button_seen.natural);
                    }
                    seen.back().push_back(button_seen);
                }
            }
            tvtest::SavePicture(window, "tonevault-tags-dialog");
            // Comes last, as the measurements and the picture need the dialog still open.
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        frame.SendMessage(WM_COMMAND, kEditTags, 0);
        answered = answer.Answered();
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(answered) << "Edit > Tags... showed no dialog";
    ASSERT_EQ(seen.size(), rows.size());
    for (const std::vector<ButtonSeen>& row : seen) {
        for (size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(row[i].label);
            // Equal widths pass: a natural width of 92 needs at least 92 allocated, and 80 fails.
            EXPECT_GE(row[i].place.width, row[i].natural) << "the label is cut";
            // Each button is compared with its right neighbour, so the last has none. A button at
            // x 10 and 80 wide ends at 90; a neighbour starting at 90 passes, one at 89 fails.
            if (i + 1 < row.size())
                EXPECT_LE(row[i].place.x + row[i].place.width, row[i + 1].place.x)
                    << "it reaches over " << row[i + 1].label;
        }
    }
}
