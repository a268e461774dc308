// The settings sheet without a display: which pages a flag word shows, and the title naming
// the instrument.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "studio/VTSettingsSheet.h"

namespace {

using P = SettingsPage;

// Checks the settings sheet through two tables and one direct call, none of which opens a window.
// The page table feeds SettingsPagesFor a choice and compares the whole vector, so the order
// counts as much as the membership. The title table builds a data file for each row, adds the
// extension chunk only when the row has an instrument, and compares the text of SettingsTitle. The
// last test gives StatRequest a flag word that selects no page.
struct PageCase {
    const char* what;
    SettingsPageChoice choice;
    std::vector<SettingsPage> pages;
};

// Bits and lists work together: 0x1C is 0x04 + 0x08 + 0x10, and its 0x10 brings the device page
// only from two devices on, so a count of 1 leaves it out. In the same way 0x02 needs the patch
// bay setting. 0x101 acts like 0x01.
TEST(SettingsSheetPages, TheFlagWordAndTheListsChooseThePagesInTheirOrder)
{
    // pages, patch bay on, program type, MIDI drivers, patch drivers, devices
    const PageCase cases[] = {
        {"the set document's MIDI page", {0x01, false, 0, 0, 0, 0}, {P::Midi}},
        {"patch bay asked while the setting is off", {0x03, false, 0, 0, 0, 0}, {P::Midi}},
        {"patch bay asked and on", {0x03, true, 0, 0, 0, 0}, {P::Midi, P::PatchBay}},
        {"the studio window's drivers", {0x03, true, 0, 2, 1, 0},
         {P::Midi, P::PatchBay, P::CustomizeMidi, P::CustomizePch}},
        {"program type 5 ignores the drivers", {0x03, true, 5, 2, 1, 0}, {P::Midi, P::PatchBay}},
        {"a bank with one instrument of its name", {0x1C, false, 0, 0, 0, 1}, {P::Info, P::Properties}},
        {"a bank with two instruments of its name", {0x1C, false, 0, 0, 0, 2},
         {P::Info, P::Properties, P::Device}},
        {"every page", {0x1F, true, 0, 1, 1, 3},
         {P::Midi, P::PatchBay, P::Info, P::Properties, P::CustomizeMidi, P::CustomizePch, P::Device}},
        {"devices without flag 0x10", {0x0C, false, 0, 0, 0, 3}, {P::Info, P::Properties}},
        {"only the low 8 bits count", {0x101, false, 0, 0, 0, 0}, {P::Midi}},
        {"nothing", {0x100, true, 0, 0, 0, 5}, {}},
    };
    for (const PageCase& c : cases)
        EXPECT_EQ(SettingsPagesFor(c.choice), c.pages) << c.what;
}

struct TitleCase {
    const char* model;
    const char* instrument;  // null: no extension
    int instance;
    int programType;
    const char* title;
};

// The instance counts from 0 but is shown from 1 and left out when 0, so 2 gives "(3)". An empty
// instrument name falls back to the make just as a file without the extension does.
TEST(SettingsSheetPages, TheTitleNamesTheInstrumentOutsideProgramType5)
{
    const TitleCase cases[] = {
        {"JX-8", "Studio Lead", 0, 0, "Settings (for Studio Lead JX-8)"},
        {"JX-8", nullptr, 0, 0, "Settings (for Acme JX-8)"},
        {"JX-8", "", 0, 0, "Settings (for Acme JX-8)"},
        {"", "Lead", 2, 0, "Settings (for Lead (3))"},
        {"", "Lead", 0, 0, "Settings (for Lead)"},
        {"", nullptr, 0, 0, "Settings (for Acme)"},
        {"JX-8", "Studio Lead", 1, 5, "Settings"},
    };
    for (const TitleCase& c : cases) {
        DataFile* file = AllocDataFile();
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth)));
        std::strcpy(file->m_pShdr->m_make, "Acme");
        std::strcpy(file->m_pShdr->m_model, c.model);
        if (c.instrument != nullptr) {
            ASSERT_TRUE(AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra)));
            std::strcpy(file->m_pXtra->m_instrumentName, c.instrument);
            file->m_pXtra->m_instance = static_cast<BYTE>(c.instance);
        }
        EXPECT_EQ(std::string(static_cast<const char*>(SettingsTitle(file, c.programType))), c.title)
            << c.model << " / " << (c.instrument != nullptr ? c.instrument : "(none)");
        FreeDataFile(file);
    }
}

// Without pages nothing is shown and the answer is 0, before any window is made.
TEST(SettingsSheetPages, NoPagesAnswerZeroWithoutADisplay)
{
    VTBasics basics;
    DataFile* file = AllocDataFile();
    ASSERT_TRUE(AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth)));
    // The low 8 bits of 0x100 are zero, so no page is chosen and the null window is not needed.
    EXPECT_EQ(basics.StatRequest(nullptr, file, &basics, 0x100, 0, nullptr, nullptr, nullptr), 0);
    FreeDataFile(file);
}

}  // namespace
