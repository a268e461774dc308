// The service object's slot order, which panel libraries are built against, and its answers
// without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/EdExtras.h"
#include "editor/VTEditModule.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::EditorHarness;
using tvtest::SlotOf;

// One row of the slot table: the slot number panel libraries count on, beside the one the current
// class declaration gives. A plain aggregate, so the macro below can fill it from a braced list in
// this member order.
struct SlotCase {
    int slot;
    // Signed like a pointer difference; the slot is worked out from the class when the table is
    // built, never typed in by hand.
    std::ptrdiff_t actual;
    // Printed when a row fails. It holds the bare method name, so overloads such as the two
    // GetByte rows (184 and 210) share it and only the slot numbers tell them apart.
    const char* name;
};

// The cast names the exact return and parameter types. That picks one overload where a name has
// several, such as InvalidateRect in slots 24 and 25, and it makes a changed signature a compile
// error instead of a silent mismatch. The variable arguments are the parameter types, left empty
// for a method that takes none.
#define SLOT(slot, result, name, ...) \
    { slot, SlotOf(static_cast<result (VTCallback::*)(__VA_ARGS__)>(&VTCallback::name)), #name }

// Code built against this class calls a virtual method by its position, so inserting, removing or
// swapping one sends such calls to the wrong method. When the class changes, the numbers here have
// to stay as they are and the class has to keep to them.
TEST(VTCallbackSlots, KeepTheirFixedOrder)
{
    // The destructor pair takes slots 0 and 1; the table covers every other slot, the reserved
    // ones included, up to the last, 228.
    const SlotCase cases[] = {
        SLOT(2, TVTEdit*, GetWnd),
        SLOT(3, void, BltBitmap, CDC*, VTControl*),
        SLOT(4, void, BltBitmapRect, CDC*, CRect*, KLFileBitmap*),
        SLOT(5, bool, GetNewMode),
        SLOT(6, int, GetData, VTCommon*),
        SLOT(7, int, GetDataBackup, VTCommon*),
        SLOT(8, void, SetData, VTCommon*, int, bool),
        SLOT(9, void, SetDataOnly, VTCommon*, int, bool),
        SLOT(10, void*, GetImage),
        SLOT(11, void*, GetImageData, int),
        SLOT(12, DWORD, GetBkColor),
        SLOT(13, KLFileBitmap*, GetBitmap, int),
        SLOT(14, bool, GetBlackAndWhite),
        SLOT(15, int, GetCustomH),
        SLOT(16, void, CloseEditWindow),
        SLOT(17, void, SetFocus),
        SLOT(18, void, SetSelGadget, bool),
        SLOT(19, void, SetCurrentGadget, VTControl*),
        SLOT(20, VTControl*, GetCurrentGadget),
        SLOT(21, void, FrameGadget, CDC*, VTControl*),
        SLOT(22, void, DrawImage, CDC*, VTCommon*, int),
        SLOT(23, int, GetVar40),
        SLOT(24, void, InvalidateRect, VTControl*, CRect*, bool),
        SLOT(25, void, InvalidateRect, CRect*),
        SLOT(26, void, SetCapture),
        SLOT(27, void, ReleaseCapture),
        SLOT(28, bool, GetEditMode),
        SLOT(29, void, SetDirty, bool),
        SLOT(30, void, DrawActiveFrame, CDC*, VTControl*),
        SLOT(31, int, MidiMacroA, unsigned char*, int),
        SLOT(32, int, GetScrollX),
        SLOT(33, int, GetScrollY),
        SLOT(34, void, SetScrollX, int),
        SLOT(35, void, SetScrollY, int),
        SLOT(36, int, MidiPatchBay),
        SLOT(37, int, MidiSendDataFile),
        SLOT(38, int, MidiPlayPort),
        SLOT(39, int, NewConversionGet, VTCommon*, int),
        SLOT(40, int, NewConversionSet, VTCommon*, int),
        SLOT(41, void, CreateTextEditWindow, VTControl*, int, bool),
        SLOT(42, int, GetNumBitmaps),
        SLOT(43, int, GetCustomW),
        SLOT(44, VTControl*, GetControl, int),
        SLOT(45, VTControl*, GetControlByName, const char*),
        SLOT(46, VTControlArray*, GetControls),
        SLOT(47, int, EdExtraFixupBasicCharStr, char*, int),
        SLOT(48, void, BankWriteString, char*, int, int, int),
        SLOT(49, void, BankDispString, char*, int, int, int),
        SLOT(50, KLFileBitmap*, Knob8Bitmap),
        SLOT(51, KLFileBitmap*, Knob16Bitmap),
        SLOT(52, KLFileBitmap*, KnobBitmap),
        SLOT(53, KLFileBitmap*, EgBitmap),
        SLOT(54, KLFileBitmap*, SkinBitmaps, int, int),
        SLOT(55, KLFileBitmap*, ToggleOnBitmap),
        SLOT(56, KLFileBitmap*, ToggleOffBitmap),
        SLOT(57, KLFileBitmap*, TextBackgrndBitmap, int),
        SLOT(58, int, GetTilingMode, int),
        SLOT(59, int, SysCharW),
        SLOT(60, int, SysCharH),
        SLOT(61, ::VTSkin*, VTSkin),
        SLOT(62, unsigned char*, Patterns, int),
        SLOT(63, VTCommon*, CreateCommon, VTControl*),
        SLOT(64, unsigned char*, GetDataPtr),
        SLOT(65, unsigned char*, GetBackupPtr),
        SLOT(66, bool, GetWJMode),
        SLOT(67, bool, TestId, int),
        SLOT(68, int, GetNextId),
        SLOT(69, int, GetUniqueId, int),
        SLOT(70, void, StoreId),
        SLOT(71, void, RecallId),
        SLOT(72, void, RefreshMiniWindows),
        SLOT(73, unsigned char*, SetDataPtr, unsigned char*),
        SLOT(74, int, MainRandom, int),
        SLOT(75, void, GetColorStr, int, char*),
        SLOT(76, void, UpdateLinkedControls, VTCommon*, bool),
        SLOT(77, void, SetGadgetActive, bool),
        SLOT(78, void, CalcBitmapSize),
        SLOT(79, KLFileBitmap*, GetBackgroundBitmap),
        SLOT(80, int, MidiMacroTBuf, VTCommon*, int),
        SLOT(81, int, MidiMacroRBuf, VTCommon*, int, unsigned char*),
        SLOT(82, int, MidiMacroSBuf, VTCommon*, int),
        SLOT(83, int, MidiMacroABuf, VTCommon*, int),
        SLOT(84, int, GetFrameWidth, VTControl*),
        SLOT(85, void, GetBitmapRect, CRect*),
        SLOT(86, void, Invalidate),
        SLOT(87, KLFileBitmap*, LoadBitmap, const char*),
        SLOT(88, void, FreeBitmap, KLFileBitmap*),
        SLOT(89, void, BltTransparent, CDC*, CDC*, KLFileBitmap*, VTControl*, DWORD),
        SLOT(90, const char*, GetDir),
        SLOT(91, void, BltBmpTransparent, CDC*, KLFileBitmap*, DWORD, VTControl*),
        SLOT(92, void, BltBmpTransparent, CDC*, KLFileBitmap*, DWORD, int, int),
        SLOT(93, void, CreateMiniKbd, VTControl*, int, int),
        SLOT(94, KLFileBitmap*, SliderBitmap, int),
        SLOT(95, const char*, GetTypeName, int),
        SLOT(96, bool, SkinTiled, int, int),
        SLOT(97, int, GetFullControlSelect),
        SLOT(98, int, LinkToCombi, char*, int),
        SLOT(99, CFont*, GetFont, int),
        SLOT(100, bool, GetGridEnable),
        SLOT(101, int, GetTab),
        SLOT(102, void, SortControls),
        SLOT(103, bool, SkinSliderTiled, int),
        SLOT(104, bool, hasFrame, int, int*),
        SLOT(105, void, SetRedraw, bool),
        SLOT(106, bool, GetRedraw),
        SLOT(107, CDC*, GetDC),
        SLOT(108, void, ReleaseDC, CDC*),
        SLOT(109, bool, isWin98),
        SLOT(110, int, GetMasterLayerStateForLayer, int),
        SLOT(111, int, GetMIDIChannel),
        SLOT(112, int, GetMIDIPort),
        SLOT(113, const char*, GetHelpFileName),
        SLOT(114, int, GetVVar, int),
        SLOT(115, void, SetVVar, int, int),
        SLOT(116, int, GetPanelVersion),
        SLOT(117, void, ReadFromEditorIni, int, int, char*),
        SLOT(118, int, ReadFromInstrumentIni, int, int, const char*, bool, char*),
        SLOT(119, int, MapUsingTable, int, int),
        SLOT(120, int, RenderMicroText, CDC*, int, const char*, CRect*, int, int),
        SLOT(121, void, RightClickMenuPopup, VTControl*),
        SLOT(122, int, SendDataPort, unsigned char*, int),
        SLOT(123, void, InvalidateForegroundControls, CRect*),
        SLOT(124, void, GetFullPath, char*, const char*),
        SLOT(125, void, Reserved125),
        SLOT(126, int, GetByteForCustom, int),
        SLOT(127, void, SetByteForCustom, int, int),
        SLOT(128, int, GetKnobRightClickMode),
        SLOT(129, int, GetStringListDblClkMode),
        SLOT(130, void, SetId, int),
        SLOT(131, void, LayerHide, int),
        SLOT(132, void, LayerShow, int),
        SLOT(133, VTControl*, InBitmapControl, VTControl*),
        SLOT(134, Synth*, GetInfo),
        SLOT(135, VTBasics*, GetVTBasics),
        SLOT(136, int, GetMappedValue, VTCommon*, int, bool*),
        SLOT(137, int, GetUnMapValue, VTCommon*, int, bool*),
        SLOT(138, void, InvalidateVisible),
        SLOT(139, int, GetNameString, int, int, char*),
        SLOT(140, int, SetNameString, int, int, const char*),
        SLOT(141, void, SetDataFile, DataFile*),
        SLOT(142, DataFile*, GetDataFile),
        SLOT(143, void, Reserved143),
        SLOT(144, void, Reserved144),
        SLOT(145, void, GetLocalMousePos, int*, int*),
        SLOT(146, void, SaveString, unsigned char**, int*, const char*),
        SLOT(147, void, LoadString, unsigned char**, int*, char*),
        SLOT(148, bool, inGroup),
        SLOT(149, CWnd*, GetDBWindow),
        SLOT(150, CWnd*, GetSetWindow),
        SLOT(151, VTControl*, GetControlEx, int, int),
        SLOT(152, int, MidiMacroWXYZ, unsigned char*, int, int, int, int),
        SLOT(153, int, GrpSelect, int),
        SLOT(154, int, GrpIcon, int),
        SLOT(155, int, GrpShow, int),
        SLOT(156, int, GrpHide, int),
        SLOT(157, int, GrpMove, int, int, int),
        SLOT(158, int, GrpSize, int, int, int),
        SLOT(159, int, GrpToFront, int),
        SLOT(160, int, GrpToBack, int),
        SLOT(161, int, GrpOpen, int),
        SLOT(162, int, GrpCommand, int, int, int),
        SLOT(163, int, GetBankValEx, int, int, int),
        SLOT(164, int, SetBankValEx, int, int, int, int),
        SLOT(165, void, SetLButtonDown, bool),
        SLOT(166, bool, GetLButtonDown),
        SLOT(167, int, MovBytes, Synth*, unsigned char*, unsigned char*, int, int, int),
        SLOT(168, void, Reserved168),
        SLOT(169, void, Reserved169),
        SLOT(170, void, Reserved170),
        SLOT(171, void, Reserved171),
        SLOT(172, void, TestCtl, int),
        SLOT(173, void, TestLayer, int),
        SLOT(174, void, TestMasterLayer, int),
        SLOT(175, void, TestAll),
        SLOT(176, void, TestEnd),
        SLOT(177, int, GetMultTableSize, int),
        SLOT(178, int, GetMultiTableEntry, int, int),
        SLOT(179, int, GetMultiTableIndex, int, int),
        SLOT(180, int, GetMultiStringListSize, int),
        SLOT(181, void, GetMultiStringListEntry, int, int, char*),
        SLOT(182, void, SetTestOutsideRange, bool),
        SLOT(183, void, KLFileBitmapBitBltTransparent, KLFileBitmap*, CDC*, int, int, int, int, int, int, DWORD),
        SLOT(184, int, GetByte, unsigned char*, int),
        SLOT(185, void, SetByte, unsigned char*, int, int),
        SLOT(186, void, SendDelayMsg, int),
        SLOT(187, void, SetWaitForAck, unsigned char*, int),
        SLOT(188, void, ClrWaitForAck),
        SLOT(189, void, Channelize, unsigned char*, int),
        SLOT(190, int, GetStringListPopupLimit),
        SLOT(191, void, ForceRecordState, int),
        SLOT(192, bool, CloseMiniKbd),
        SLOT(193, void, StopTransmit),
        SLOT(194, int, isLayerVisible, int),
        SLOT(195, void, PDFHelp, int),
        SLOT(196, void, AddToPDFHelp, int, int),
        SLOT(197, void, SetPDFHelpFile, const char*),
        SLOT(198, void, doBlockCopyMenu, CPoint, const char*, int),
        SLOT(199, void, ShowHelpForControl, VTControl*),
        SLOT(200, void, DrvListBlockSysXProcessing, int),
        SLOT(201, void, AddRemoveSubWindow, CWnd*, bool),
        SLOT(202, CPtrArray*, GetSubWindowList),
        SLOT(203, bool, GetMidiOutPortIsBusy),
        SLOT(204, int, ExecuteMacro, int, int, int, int, int),
        SLOT(205, int, ExecuteFn, int, int, int, int, int, int),
        SLOT(206, int, ExecuteFn, VTCommon*, int, int, int, int, int, int),
        SLOT(207, VTCommon*, GetCommon),
        SLOT(208, void, OpenHelpFileAtPage, const char*, int),
        SLOT(209, void, OpenHelpFile, const char*, int, int, int, int),
        SLOT(210, int, GetByte, Synth*, unsigned char*, int),
        SLOT(211, void, SetByte, Synth*, unsigned char*, int, int),
        SLOT(212, VTDoc*, GetDoc),
        SLOT(213, VTDoc*, GetEditDoc),
        SLOT(214, VTDoc*, GetGrpDoc),
        SLOT(215, VTTemplate*, CreateTemplateFromFile, const char*),
        SLOT(216, bool, isInControl, VTTemplate*, CPoint),
        SLOT(217, void, PaintTemplate, VTTemplate*, CDC*, int, int),
        SLOT(218, bool, GetDelayRender),
        SLOT(219, void, SetDelayRenderDirty),
        SLOT(220, void, CreateBackup, const char*),
        SLOT(221, void, SetCursor, int),
        SLOT(222, int, getSkinStyle),
        SLOT(223, HWND, GetMainWndHandle),
        SLOT(224, int, SynUnCompile, char**, short, short, unsigned char*, short),
        SLOT(225, int, SynCompile, char**, short, short, unsigned char*, short),
        SLOT(226, KLFileBitmap*, EnvGridBitmap),
        SLOT(227, void, ClearStringList, int),
        SLOT(228, void, Reserved228),    };
    // Rows fail independently, so one run lists each displaced method. A virtual inserted in the
    // middle shows up as a run of rows that are all one too high, and the first of them marks the
    // place.
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.actual, c.slot) << c.name;
    // Slots 2 to 228 make 228 - 2 + 1 = 227 rows. A row dropped from the table would leave its
    // slot unchecked without any other failure, and this count catches that.
    EXPECT_EQ(std::size(cases), 227u);
}

#undef SLOT

// Every call here has to return a neutral value or do nothing, since GetWnd gives null and there
// is no window to ask or to change.
TEST(VTCallback, AnswersWithoutAWindow)
{
    EditorHarness h(false);
    VTCallback& cb = h.cb();
    EXPECT_EQ(cb.GetWnd(), nullptr);
    EXPECT_EQ(cb.GetScrollX(), 0);
    EXPECT_EQ(cb.GetScrollY(), 0);
    // The setter has no window to scroll and must not remember the value itself: the position
    // still reads 0 afterwards, not 5.
    cb.SetScrollX(5);
    EXPECT_EQ(cb.GetScrollX(), 0);
    // The rectangle starts out non-empty, so the check below passes only if GetBitmapRect really
    // writes to it. Leaving the caller's values in place would fail.
    CRect rect(1, 2, 3, 4);
    cb.GetBitmapRect(&rect);
    EXPECT_TRUE(rect.IsRectEmpty());
    // Nothing is asserted for this call; it only has to return although there is no window to
    // invalidate.
    cb.InvalidateRect(&rect);
    EXPECT_FALSE(cb.GetNewMode());
    EXPECT_FALSE(cb.GetBlackAndWhite());
    EXPECT_FALSE(cb.GetWJMode());
    EXPECT_FALSE(cb.GetGridEnable());
    EXPECT_EQ(cb.GetBkColor(), 0u);
    EXPECT_EQ(cb.GetTab(), 0);
    EXPECT_EQ(cb.GetDC(), nullptr);
    EXPECT_EQ(cb.GetMasterLayerStateForLayer(0), 0);
    EXPECT_EQ(cb.getSkinStyle(), 0);
    // Without a window no backup may be taken, which the document's own list confirms.
    cb.CreateBackup("Nothing");
    EXPECT_TRUE(h.doc.m_backups.empty());
    // The owner window records the calls it gets, so an empty list shows that nothing was passed
    // on to it, neither by this call nor by the ones before.
    cb.DrvListBlockSysXProcessing(1);
    EXPECT_TRUE(h.owner.calls.empty());
    EXPECT_EQ(cb.GetDBWindow(), nullptr);
}

// A callback built without a data file reports that once, while it is being constructed, and stays
// usable: later calls answer null or 0 instead of reaching for an instrument.
TEST(VTCallback, WithoutADataFileTellsAndGoesOnWithoutAnInstrument)
{
    // Static because the hook is a lambda without captures, which can use a static local but not
    // an ordinary one. Being static it also outlives the test body, so it is cleared first in case
    // the test is repeated in the same process.
    static std::vector<std::string> alerts;
    alerts.clear();
    HsSetAlertHook(
        [](const HsAlert& alert, void*) {
            // Caption and text may be null, and building a std::string from a null pointer is
            // undefined, so null becomes an empty string. The bar joins both parts into one
            // comparable entry.
            alerts.push_back(std::string(alert.caption ? alert.caption : "") + "|" +
                             (alert.text ? alert.text : ""));
            return 0;
        },
        nullptr);
    tvtest::EditorBasics basics;
    EdExtras extras;
    // The hook has to be in place before this line, because the constructor itself raises the
    // alert.
    VTCallback cb(nullptr, nullptr, &extras, nullptr, &basics);
    // Taken out straight after construction, before any check can fail, so the hook does not stay
    // active for other tests. The recorded list therefore covers the constructor alone, and
    // comparing it whole also proves that there was just one alert.
    HsSetAlertHook(nullptr, nullptr);
    EXPECT_EQ(alerts, std::vector<std::string>{
                          "Internal Error|Internal Error! VTCallback created without DataFile!"});
    EXPECT_EQ(cb.GetInfo(), nullptr);
    EXPECT_EQ(cb.GetDataPtr(), nullptr);
    // The block is tied to the callback but has no control. Reading its value must give 0, as
    // there is no instrument data behind it.
    VTCommon block(nullptr, &cb);
    EXPECT_EQ(cb.GetData(&block), 0);
    EXPECT_EQ(cb.GetByteForCustom(0), 0);
    EXPECT_EQ(cb.MidiMacroA(nullptr, 0), 0);
}

// Covers answers that are constants, the range of layer numbers, and lookups that find nothing in
// an empty template.
TEST(VTCallback, FixedAnswersAndLayers)
{
    EditorHarness h;
    VTCallback& cb = h.cb();
    EXPECT_EQ(cb.GetPanelVersion(), 4);
    EXPECT_TRUE(cb.isWin98());
    EXPECT_STREQ(cb.GetHelpFileName(), "Tonevault.chm");
    // Layers run from 0 to 65535 and are visible until hidden. The answer has three states: 1
    // visible, 0 hidden, and -1 for a number past the range, so a caller must not treat it as a
    // plain bool.
    EXPECT_EQ(cb.isLayerVisible(0), 1);
    EXPECT_EQ(cb.isLayerVisible(65535), 1);
    EXPECT_EQ(cb.isLayerVisible(65536), -1);
    cb.setLayerVisible(70, false);
    // This number lies past the last layer, 65535. The call has to be harmless, and the checks
    // below show that it leaves the layers around 70 alone.
    cb.setLayerVisible(70000, false);
    EXPECT_EQ(cb.isLayerVisible(70), 0);
    EXPECT_EQ(cb.isLayerVisible(71), 1);
    char text[16];
    // The caller supplies the buffer. The result is the number written in decimal, so 16 gives the
    // two characters "16" and a terminator.
    cb.GetColorStr(16, text);
    EXPECT_STREQ(text, "16");
    EXPECT_EQ(cb.GetControl(5), nullptr);
    EXPECT_EQ(cb.GetBitmap(0), nullptr);
}

// Calls meant for the set go out as a message carrying a record. Without a set they return 0 and
// send nothing; with one, the answer comes back either in the record or as the message's result,
// depending on the call.
TEST(VTCallback, ReachesTheSetOnlyInASet)
{
    EditorHarness h;
    tvtest::FakeDocument set;
    // Stands in for the set. The arguments are stored as pointers but hold plain integers, hence
    // the casts through intptr_t.
    set.handler = [](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        // The set's order: byte index, component, patch; the answer in the value field.
        auto* record = reinterpret_cast<Message*>(lParam);
        // Each argument gets its own decimal weight, so the sum shows which value arrived in which
        // place and a swapped pair would change the total.
        record->m_value = 1000 * reinterpret_cast<intptr_t>(record->m_args[0]) +
                          100 * reinterpret_cast<intptr_t>(record->m_args[1]) +
                          reinterpret_cast<intptr_t>(record->m_args[2]);
        return 1;
    };
    EXPECT_EQ(h.cb().GetBankValEx(1, 2, 3), 0);
    EXPECT_EQ(h.cb().GrpShow(4), 0);
    EXPECT_FALSE(h.cb().inGroup());
    EXPECT_TRUE(set.calls.empty());

    // Set after the callback was built, and it takes effect at once: the callback looks the set up
    // at each call and does not keep its own copy from construction.
    h.basics.set = set.AsDoc();
    EXPECT_TRUE(h.cb().inGroup());
    // The parameters are component 1, patch 2, byte 3, while the record starts with the byte: 1000
    // * 3 + 100 * 1 + 2 = 3102. The result is read from the record's value field, not from the
    // handler's return value of 1.
    EXPECT_EQ(h.cb().GetBankValEx(1, 2, 3), 3102);
    // Here the handler's return value is the answer, so 1 comes back although the handler also
    // filled in the value field.
    EXPECT_EQ(h.cb().GrpMove(4, 10, 20), 1);
    // Two messages, one for GetBankValEx and one for GrpMove; inGroup answers without asking the
    // set. The assert stops the test before the index below could run past the list.
    ASSERT_EQ(set.calls.size(), 2u);
    EXPECT_EQ(set.calls[1].message, WM_VT_MESSAGERECORD);
    EXPECT_EQ(h.cb().GetSetWindow(), &h.owner);
}

// The set's window commands, as the set reads them (record 118): the command, its value, then
// the component; a library's GrpMove of one component moves that component.
TEST(VTCallback, WindowCommandsNameTheirComponentLast)
{
    // The whole sequence is compared at the end, so it checks the number, order and content of the
    // records; the return values of the calls are not looked at.
    EditorHarness h;
    tvtest::FakeDocument set;
    std::vector<std::vector<intptr_t>> records;
    set.handler = [&](UINT, WPARAM, LPARAM lParam) -> LRESULT {
        auto* record = reinterpret_cast<Message*>(lParam);
        // The values are copied out during the call, and the record's pointer is not kept after
        // the handler returns.
        records.push_back({record->m_code, reinterpret_cast<intptr_t>(record->m_args[0]),
                           reinterpret_cast<intptr_t>(record->m_args[1]), reinterpret_cast<intptr_t>(record->m_args[2])});
        return 1;
    };
    h.basics.set = set.AsDoc();
    VTCallback& cb = h.cb();
    cb.GrpSelect(9936);
    cb.GrpIcon(9936);
    cb.GrpShow(9936);
    cb.GrpHide(9936);
    // Position and size each travel as one number, the first coordinate in the low 16 bits and the
    // second above it: 10 | 24 << 16 is 1572874. The shift binds tighter than the bar, so no
    // brackets are needed.
    cb.GrpMove(9936, 10, 24);
    cb.GrpSize(9936, 760, 638);
    cb.GrpToFront(9936);
    cb.GrpToBack(9936);
    cb.GrpOpen(9936);
    // Unlike GrpMove, which takes the component first, GrpCommand takes its parameters in the
    // record's own order: command 20, value 9902, component 6. They go through unchanged.
    cb.GrpCommand(20, 9902, 6);
    const std::vector<std::vector<intptr_t>> expected = {
        {118, 1, 0, 9936}, {118, 2, 0, 9936}, {118, 3, 0, 9936}, {118, 4, 0, 9936},
        {118, 5, 10 | 24 << 16, 9936}, {118, 6, 760 | 638 << 16, 9936}, {118, 7, 0, 9936},
        {118, 8, 0, 9936}, {118, 9, 0, 9936}, {118, 20, 9902, 6}};
    EXPECT_EQ(records, expected);
}

// Two sources of channel are told apart here: ordinary channel messages take theirs from variable
// 44, and system exclusive messages take the instrument's audition channel, written at the
// instrument's channel position.
TEST(VTCallback, ChannelsGoIntoMessages)
{
    EditorHarness h;
    // Counted from 0, so position 2 is the third byte, the 0x30 in the cases below.
    h.data.synth()->m_channelPos = 2;
    h.data.synth()->m_auditionChannel = 5;
    h.cb().SetVVar(44, 0x109);  // the low byte's channel
    struct Case {
        std::vector<BYTE> in;
        std::vector<BYTE> out;
    };
    // In the first case only the low half of the status byte changes: 0x93 with channel 9 becomes
    // 0x99. In the second, 0x30 keeps its upper half and takes channel 5, giving 0x35. The last is
    // a single-byte system message, which has no channel to replace.
    const Case cases[] = {
        {{0x93, 60, 100}, {0x99, 60, 100}},
        {{0xF0, 0x41, 0x30, 0xF7}, {0xF0, 0x41, 0x35, 0xF7}},
        {{0xF0, 0x41}, {0xF0, 0x41}},  // shorter than the channel position
        {{0xF8}, {0xF8}},
    };
    for (const Case& c : cases) {
        // Channelize rewrites the bytes in place, so it works on a copy and the table stays as
        // declared.
        std::vector<BYTE> bytes = c.in;
        h.cb().Channelize(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(bytes, c.out);
    }
    // With this setting the upper half of the byte is no longer kept: 0x30 becomes 0x05, where the
    // table above gave 0x35.
    h.data.synth()->m_setup191 = 16;  // the whole byte is the channel
    std::vector<BYTE> sysex = {0xF0, 0x41, 0x30, 0xF7};
    // Sending puts the channel in by itself, without a call to Channelize beforehand. The output
    // holds this one message, so the direct Channelize calls above sent nothing.
    h.cb().SendDataPort(sysex.data(), 4);
    EXPECT_EQ(h.basics.Out(), (std::vector<tvtest::Bytes>{{0xF0, 0x41, 0x05, 0xF7}}));
}

// A string is stored as a count byte followed by its characters. Both calls advance the cursor and
// lower the remaining size, so strings can be written or read one after another with the same pair
// of variables.
TEST(VTCallback, CountedStringsStayInsideTheirBuffer)
{
    EditorHarness h;
    BYTE buffer[8] = {};
    BYTE* cursor = buffer;
    int remaining = sizeof buffer;
    // One count byte and three characters use 4 of the 8 bytes, which leaves 4. The next text
    // would need 1 + 7 = 8, so it is refused whole and not cut short.
    h.cb().SaveString(&cursor, &remaining, "abc");
    EXPECT_EQ(remaining, 4);
    h.cb().SaveString(&cursor, &remaining, "toolong");  // does not fit: nothing written
    EXPECT_EQ(remaining, 4);
    cursor = buffer;
    // The count byte still says 3, but only two characters follow it within the limit. LoadString
    // has to go by the remaining size, not by the count, and still end the text with a terminator.
    remaining = 3;  // cut inside the text
    // Room for the longest text a one-byte count can describe, 255 characters, and its terminator.
    char text[256];
    h.cb().LoadString(&cursor, &remaining, text);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(remaining, 0);
}

}  // namespace

namespace {

// The tables and lists slots answer from the template's multi tables and string lists: the
// compiled INI's list 5 {Off, On} and table 7 {10, 20, 30}.
TEST(VTCallback, TablesAndListsComeFromTheTemplatesMultiTables)
{
    EditorHarness h(false);
    VTCallback& cb = h.cb();
    const unsigned char compiled[] = {
        'K', 'L', 'V', 'T', 'C', 'I', 'N', 'I',
        1, 5, 0, 0, 0, 2, 0, 0, 0, 3, 'O', 'f', 'f', 2, 'O', 'n',
        2, 7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0,
        0};
    // The buffer has to be read into the template before the calls below, since the callback holds
    // no tables of its own and asks the template.
    h.templ.ReadCompiledIniBuffer(compiled, sizeof compiled);

    EXPECT_EQ(cb.GetMultTableSize(7), 3);
    // Positions count from 0, so 1 is the second entry. GetMultiTableIndex is the reverse lookup,
    // from a value to its position, and gives -1 for a value the table does not hold.
    EXPECT_EQ(cb.GetMultiTableEntry(7, 1), 20);
    EXPECT_EQ(cb.GetMultiTableIndex(7, 30), 2);
    EXPECT_EQ(cb.GetMultiTableIndex(7, 31), -1);
    // The table comes first and the position second, as in GetMultiTableEntry: position 2 of table
    // 7 is 30. Table 0 stands for no mapping and hands the number back as it is.
    EXPECT_EQ(cb.MapUsingTable(7, 2), 30);
    EXPECT_EQ(cb.MapUsingTable(0, 2), 2) << "table 0 maps nothing";
    EXPECT_EQ(cb.GetMultiStringListSize(5), 2);
    // Filled beforehand so that a call which leaves the buffer untouched cannot pass. The same
    // buffer is used again below, where an entry past the end must clear the "On" left by the
    // previous call.
    char text[256] = "stale";
    cb.GetMultiStringListEntry(5, 1, text);
    EXPECT_STREQ(text, "On");
    cb.GetMultiStringListEntry(5, 2, text);
    EXPECT_STREQ(text, "") << "past the list, with no INI behind it";
    // A removed list reports -1, which differs from the 0 that a size of an empty list would be.
    cb.ClearStringList(5);
    EXPECT_EQ(cb.GetMultiStringListSize(5), -1) << "cleared: no list any more";
}

}  // namespace

namespace {

// GetFont follows the template's current skin: the shared default skin's fonts until the template
// has its own, then the fonts in the template's skin data.
TEST(VTCallback, FontsAreTheTemplatesOwnSkinFontsElseTheDefaultSkins)
{
    EditorHarness h(false);
    VTCallback& cb = h.cb();
    EXPECT_EQ(cb.GetFont(2), DefaultVTSkinData().fonts[2].get()) << "without its own skin";
    // The data object must exist before BuildSkin, which fills both the skin and this data. The
    // assert matters because the font lookups below rely on a finished build.
    h.templ.m_skinData = std::make_unique<VTSkinData>();
    ASSERT_TRUE(BuildSkin(&h.basics, &h.templ.OwnSkin(), h.templ.m_skinData.get(), false));
    // Makes the template's own skin the current one. m_pSkin only points at the object that m_skin
    // holds, so it must not be used once m_skin lets go of it.
    h.templ.m_pSkin = h.templ.m_skin.get();
    EXPECT_EQ(cb.VTSkin(), h.templ.m_skin.get());
    // Pointers are compared, not font properties, so the callback has to hand out the very object
    // the skin data owns; the caller does not become its owner.
    EXPECT_EQ(cb.GetFont(2), h.templ.m_skinData->fonts[2].get());
    // The last valid font number is 7. Numbers on either side of the range give null, so no lookup
    // runs outside the array.
    EXPECT_NE(cb.GetFont(7), nullptr);
    EXPECT_EQ(cb.GetFont(8), nullptr);
    EXPECT_EQ(cb.GetFont(-1), nullptr);
}

}  // namespace
