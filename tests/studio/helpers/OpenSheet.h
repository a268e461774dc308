// A property sheet open under a display, as a test's answer sees it: its pages, its controls by
// number, and a person's choices, typing, tabs and button presses.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gtk/private/NativeWidgets.h"
#include "gtk/private/Segments.h"
#include "hostshim/Controls.h"
#include "hostshim/PropertySheet.h"
#include "tests/platform/gui/helpers/GdkInput.h"

namespace tvtest {

// The open sheet and its pages, for the answer.
struct OpenSheet {
    CPropertySheet* sheet;
    template <typename Page>
    Page* Find() const
    {
        for (int i = 0; i < sheet->m_pages.GetSize(); ++i)
            if (auto* page = dynamic_cast<Page*>(static_cast<CPropertyPage*>(sheet->m_pages.GetAt(i))))
                return page;
        return nullptr;
    }
    GtkWidget* Window() const { return HsNativeOf(sheet->m_pWindow)->window; }
    // A control of the pages first (their numbers may repeat the sheet's own), else the sheet's.
    GtkWidget* Widget(const char* id) const
    {
        for (int i = 0; i < sheet->m_pages.GetSize(); ++i)
            if (GtkWidget* page = HsWidgetOf(static_cast<CPropertyPage*>(sheet->m_pages.GetAt(i))->m_hWnd))
                if (GtkWidget* found = tvtest::FindWidget(page, id))
                    return found;
        return tvtest::FindWidget(Window(), id);
    }
    // A control of one page: pages may repeat one another's numbers.
    GtkWidget* WidgetOn(const CPropertyPage* page, const char* id) const
    {
        GtkWidget* view = HsWidgetOf(page->m_hWnd);
        return view != nullptr ? tvtest::FindWidget(view, id) : nullptr;
    }
    // Chooses a row of a drop-down list on the page shown, as a click would.
    void Choose(const char* id, int row) const
    {
        GtkWidget* list = Widget(id);
        ASSERT_TRUE(list != nullptr && GTK_IS_COMBO_BOX(list)) << id;
        gtk_combo_box_set_active(GTK_COMBO_BOX(list), row);
    }
    void Type(const char* id, const char* text) const
    {
        GtkWidget* entry = Widget(id);
        ASSERT_TRUE(entry != nullptr && GTK_IS_ENTRY(entry)) << id;
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    }
    // Chooses the page's tab as a click would.
    void ShowPage(int index) const
    {
        HsSegments* tabs = HsSegmentsOfView(sheet->m_hTab);
        ASSERT_NE(tabs, nullptr);
        gtk_button_clicked(GTK_BUTTON(tabs->m_buttons[static_cast<size_t>(index)]));
    }
    void Press(const char* id) const { gtk_button_clicked(GTK_BUTTON(tvtest::FindWidget(Window(), id))); }
    std::vector<std::string> Rows(CComboBox& list) const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetLBText(i, text);
            rows.emplace_back(static_cast<const char*>(text));
        }
        return rows;
    }
};

}  // namespace tvtest
