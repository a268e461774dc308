// The demo program's template as the build makes it: every control record loads into a control
// that saves the same bytes, the controls bind the program's parameter bytes, and the panel they
// paint is kept for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTArrayControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTShowValue.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/KltBuilder.h"
#include "templates/VTTemplate.h"

namespace {

unsigned Long(const unsigned char* p) { return unsigned(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::vector<unsigned char> DemoTemplate()
{
    std::ifstream in(std::string(TV_RESOURCE_BUILD_DIR) + "/Instruments/Demo Synth/Demo Program.klt",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of the CTLS chunk, the walk checked on the way.
std::vector<std::vector<unsigned char>> RecordsOfKind(const std::vector<unsigned char>& file,
                                                const unsigned char** global)
{
    std::vector<std::vector<unsigned char>> records;
    size_t at = 4;
    while (at + 8 <= file.size()) {
        const std::string id(reinterpret_cast<const char*>(&file[at]), 4);
        const unsigned length = Long(&file[at + 4]);
        if (id == "GLBL")
            *global = &file[at + 8];
        if (id != "CTLS") {
            at += 8 + length;
            continue;
        }
        at += 8;
        for (unsigned i = 0; i < length && at + 8 <= file.size(); ++i) {
            const size_t size = 8 + Long(&file[at + 4]);
            EXPECT_LE(at + size, file.size());
            records.emplace_back(file.begin() + static_cast<long>(at),
                                 file.begin() + static_cast<long>(std::min(at + size, file.size())));
            at += size;
        }
        EXPECT_EQ(at, file.size());
        break;
    }
    return records;
}

// The editor's service object of a panel without its window, which would show every layer.
struct PanelCallback : VTCallback {
    using VTCallback::VTCallback;
    int GetMasterLayerStateForLayer(int) override { return 1; }
};

class DemoTemplateTest : public ::testing::Test {
protected:
    DemoTemplateTest()
    {
        synth.m_dataLength = sizeof dump;
        synth.m_paramCount = 64;
        file.m_pShdr = &synth;
        file.m_shdrLen = sizeof synth;
        file.m_pBody = dump;
        file.m_bodyLen = sizeof dump;
        extras->m_pBackup = backup;
        callback = std::make_unique<PanelCallback>(nullptr, nullptr, extras.get(), &file, &basics);
    }

    Synth synth = {};
    DataFile file = {};
    unsigned char dump[70] = {0xF0, 0x7D, 0x00, 0x10, 'D', 'e', 'm', 'o', ' ', 'L', 'e', 'a', 'd'};
    unsigned char backup[70] = {};  // the unedited program: every parameter 0
    std::unique_ptr<EdExtras> extras = std::make_unique<EdExtras>();
    VTBasics basics;
    std::unique_ptr<PanelCallback> callback;
};

TEST_F(DemoTemplateTest, EachControlLoadsAndSavesTheSameBytesAndBindsOneParameterByte)
{
    const std::vector<unsigned char> file = DemoTemplate();
    ASSERT_GT(file.size(), 4u) << "the build makes the demo template";
    ASSERT_EQ(std::memcmp(file.data(), "VTTM", 4), 0);
    const unsigned char* global = nullptr;
    const auto records = RecordsOfKind(file, &global);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global[155], KltGlobalChecksum(global));
    // 48 Numeric controls, one to each parameter byte, then one control of each other type.
    ASSERT_EQ(records.size(), 74u);
    std::set<unsigned> offsets;
    for (const auto& record : records) {
        const ControlInfo* info = FindControlInfo(record.data());
        ASSERT_NE(info, nullptr);
        std::unique_ptr<VTControl> control(info->m_factory(*callback));
        ASSERT_NE(control, nullptr);
        std::vector<unsigned char> bytes = record;
        control->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        std::vector<unsigned char> again(control->SaveSize());
        control->Save(again.data(), static_cast<unsigned>(again.size()));
        EXPECT_EQ(again, record) << control->m_name;
        // Labels and decorations bind nothing; nor do the MIDI filter, the note counter and the
        // timer, whose bindings only run macros.
        if (control->GetNumCommon() == 0 || std::set<int>{17, 18, 20}.count(control->m_type))
            continue;
        VTCommon* block = control->GetCommon(-1);
        ASSERT_NE(block, nullptr);
        // The knob sends each change as a parameter message; the others send the whole dump.
        const bool knob = std::strcmp(control->m_name, "Cutoff Knob") == 0;
        EXPECT_EQ(block->m_commMode, knob ? 0 : 2) << control->m_name;
        EXPECT_EQ(block->m_transmitLength > 0, knob) << control->m_name;
        EXPECT_EQ(block->m_retrieveOffset, block->m_storeOffset);
        if (std::memcmp(record.data(), "NUMB", 4) == 0)
            offsets.insert(block->m_retrieveOffset);
    }
    EXPECT_EQ(offsets.size(), 48u) << "the knob, the button and the level share bytes of others";
    EXPECT_EQ(*offsets.begin(), 20u);
    EXPECT_EQ(*offsets.rbegin(), 67u);

    std::vector<unsigned char> copy = file;
    VTTemplate t;
    ASSERT_TRUE(t.LoadTemplateBuffer(*callback, copy.data(), static_cast<unsigned>(copy.size()), "",
                                     nullptr, false, nullptr, true));
    EXPECT_EQ(t.m_controls.GetSize(), static_cast<int>(records.size()));
    EXPECT_EQ(t.m_wndo.m_width, 760);
}

TEST_F(DemoTemplateTest, ThePanelPaintsEveryControlInsideTheTemplate)
{
    const std::vector<unsigned char> file = DemoTemplate();
    const unsigned char* global = nullptr;
    const auto records = RecordsOfKind(file, &global);
    ASSERT_NE(global, nullptr);
    const int width = static_cast<short>(global[4] << 8 | global[5]);
    const int height = static_cast<short>(global[6] << 8 | global[7]);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, width, height);
    tagBITMAP info;
    bitmap.GetBitmap(&info);
    CDC panel;
    panel.AttachSurface(info.bmImage);
    const CRect all(0, 0, width, height);
    CBrush grey(0x707070);
    panel.FillRect(&all, &grey);
    for (const auto& record : records) {
        std::unique_ptr<VTControl> control(FindControlInfo(record.data())->m_factory(*callback));
        std::vector<unsigned char> bytes = record;
        control->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        // A value inside the control's range, edited for half of them. The String control shows
        // the program's name, which stays as it is; a decoration binds nothing.
        if (VTCommon* block = control->GetNumCommon() > 0 ? control->GetCommon(-1) : nullptr;
            block && std::memcmp(record.data(), "STRG", 4) != 0) {
            const int low = block->GetLow();
            const int range = block->GetHigh() - low + 1;
            const unsigned offset = block->m_retrieveOffset;
            dump[offset] = static_cast<unsigned char>(low + (static_cast<int>(offset) * 37 + 5) % range);
        }
        EXPECT_LE(control->m_left + control->m_width, width) << control->m_name;
        EXPECT_LE(control->m_top + control->m_height, height) << control->m_name;
        // Each control paints at its place, as the editor window's drawing does.
        CBitmap one;
        one.CreateCompatibleBitmap(nullptr, control->m_width, control->m_height);
        tagBITMAP oneInfo;
        one.GetBitmap(&oneInfo);
        {
            CDC dc;
            dc.AttachSurface(oneInfo.bmImage);
            control->Paint(dc);
        }
        CDC source;
        source.CreateCompatibleDC(nullptr);
        source.SelectObject(&one);
        panel.BitBlt(control->m_left, control->m_top, control->m_width, control->m_height,
                     &source, 0, 0, 0);
        // The controls fed by the instrument and the timer show nothing outside authoring; the
        // picture controls' pictures are not loaded here.
        if (std::set<int>{17, 18, 20, 23, 27}.count(control->m_type))
            continue;
        // Text shows in every other control: some pixels that stand out clearly from the
        // control's commonest colour, its background.
        std::map<unsigned, int> colours;
        for (int y = 0; y < control->m_height; ++y)
            for (int x = 0; x < control->m_width; ++x) {
                BYTE rgba[4] = {};
                HsGetImagePixel(oneInfo.bmImage, x, y, rgba);
                ++colours[unsigned{rgba[0]} + rgba[1] + rgba[2]];
            }
        const unsigned background =
            std::max_element(colours.begin(), colours.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })->first;
        int light = 0;
        for (const auto& [brightness, n] : colours)
            light += std::abs(static_cast<int>(brightness) - static_cast<int>(background)) > 150 ? n : 0;
        // Except where nothing of the control's own shows here: the keyboard and the
        // multi-bitmap show only pictures, which this panel leaves out; a slider's native window
        // is not made, the SysEx filter shows only in the designer, a help button's picture is not
        // loaded, a custom control has no library.
        static const std::set<std::string> kNoOwnText = {"KYBD", "MBMP", "SLDR", "SYSX", "HELP", "CSTM"};
        if (!kNoOwnText.count(std::string(reinterpret_cast<const char*>(record.data()), 4))) {
            EXPECT_GT(light, 10) << control->m_name;
        }
    }
    if (const char* folder = std::getenv("TV_TEST_OUTPUT"); folder && folder[0]) {
        EXPECT_TRUE(HsSaveImagePng(info.bmImage, (std::string(folder) + "/demo-program-panel.png").c_str()));
    }
}

TEST_F(DemoTemplateTest, TheEnvelopeArrayReachesTheEightEnvelopeBytesThroughItsVariable)
{
    std::vector<unsigned char> file = DemoTemplate();
    VTTemplate t;
    ASSERT_TRUE(t.LoadTemplateBuffer(*callback, file.data(), static_cast<unsigned>(file.size()), "",
                                     nullptr, false, nullptr, true));
    VTArrayControl* array = nullptr;
    for (int i = 0; i < t.m_controls.GetSize(); ++i)
        if (auto* found = dynamic_cast<VTArrayControl*>(t.m_controls.GetAt(i)))
            array = found;
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_elementCount, 8u);
    EXPECT_EQ(array->DrawnCount(), 8) << "every element fits the width";
    for (int i = 0; i < 8; ++i)
        dump[36 + i] = static_cast<unsigned char>(10 * i + 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(array->ElementValue(i), 10 * i + 3) << "element " << i;
    array->SetElement(5, 99);
    EXPECT_EQ(dump[41], 99) << "Amp Decay";
    EXPECT_EQ(dump[40], 43);
    EXPECT_EQ(dump[42], 63);
    EXPECT_EQ(dump[0], 0xF0) << "nothing written outside the envelope";
    t.m_controls.DeleteAll();
}

}  // namespace

// The value tips the editor shows by default (level 1) go where the editor puts them, above their
// control: none may hide the program's name, the one text a user reads while turning a knob.
TEST_F(DemoTemplateTest, NoValueTipCoversTheProgramName)
{
    const std::vector<unsigned char> file = DemoTemplate();
    const unsigned char* global = nullptr;
    const auto records = RecordsOfKind(file, &global);
    ASSERT_NE(global, nullptr);
    const tagSIZE bounds{static_cast<short>(global[4] << 8 | global[5]),
                         static_cast<short>(global[6] << 8 | global[7])};
    std::vector<std::unique_ptr<VTControl>> controls;
    CRect name;
    for (const auto& record : records) {
        controls.emplace_back(FindControlInfo(record.data())->m_factory(*callback));
        std::vector<unsigned char> bytes = record;
        controls.back()->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        if (std::memcmp(record.data(), "STRG", 4) == 0)
            name = CRect(controls.back()->m_left, controls.back()->m_top,
                         controls.back()->m_left + controls.back()->m_width,
                         controls.back()->m_top + controls.back()->m_height);
    }
    ASSERT_FALSE(name.IsRectEmpty()) << "the template shows the program's name";
    int tips = 0;
    for (const auto& control : controls) {
        const int level = control->ShowPopup();
        if (level == 0 || level > 1 || control->m_name[0] == '\0')
            continue;
        ++tips;
        // The longest text: the name, " = ", a value of up to eight letters and " *"; the
        // editor's font as drawn under the display is narrower than 12 pixels a letter and its
        // tip lower than 24.
        const tagSIZE tip{static_cast<int>(std::strlen(control->m_name) + 13) * 12, 24};
        const CRect place(control->m_left, control->m_top, control->m_left + control->m_width,
                          control->m_top + control->m_height);
        const CPoint at = PlaceValueTip(place, tip, bounds, false, 0);
        CRect shown(at.x, at.y, at.x + tip.cx, at.y + tip.cy), common;
        EXPECT_FALSE(common.IntersectRect(&shown, &name))
            << control->m_name << "'s tip at " << at.x << "," << at.y;
    }
    EXPECT_GT(tips, 0);
}
