// The services object: its fixed slot order, the hand-over between windows, the messages to the
// owner window, the program mode, the dialog list and the port services without a transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LayerServices.h"
#include "core/Settings.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Gdi.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::SlotOf;

using tvtest::TestWnd;


// One row of the slot table: the position the row claims, the position SlotOf finds for the member
// function, and the name shown when the two differ. The cast in the SLOT macro also ties the row
// to a signature, so changing a parameter or return type stops the build here instead of moving a
// slot unnoticed.
struct SlotCase {
    std::ptrdiff_t slot;
    std::ptrdiff_t actual;
    const char* name;
};

// The slot it should have, where it is, and its name; the signature selects among overloads.
#define SLOT(slot, result, name, ...) \
    { slot, SlotOf(static_cast<result (VTBasics::*)(__VA_ARGS__)>(&VTBasics::name)), #name }

// Adding, removing or reordering a virtual function of VTBasics shifts the functions after it, and
// the rows from that point on fail under their names. New functions must therefore leave the
// existing positions as they are.
TEST(VTBasicsSlots, KeepTheirFixedOrder)
{
    // The destructor pair takes slots 0 and 1, so InitBasics is 2; the table covers every other
    // slot up to the last, 326.
    const SlotCase cases[] = {
        SLOT(2, CWnd*, InitBasics, VTBasics*),
        SLOT(3, VTBasics*, DupBasics),
        SLOT(4, int, DiskMidi, char*, char*, DataFile*, short, char*, VTDataList*),
        SLOT(5, int, CopyToClipboard, CWnd*, CPtrArray&),
        SLOT(6, int, CopyTextToClipboard, CWnd*, const char*),
        SLOT(7, int, VTMacroConvFile, void*),
        SLOT(8, int, MidiMacroB, unsigned char*, int*, int*, int),
        SLOT(9, int, MidiMacroA, Synth*, unsigned char*, unsigned char*, unsigned int,
             unsigned char, int, unsigned char, int*, int),
        SLOT(10, int, MidiMacroEdit, Synth*, unsigned char*, unsigned char*, unsigned int,
             unsigned char, int, unsigned char, int*, int, int, int),
        SLOT(11, int, MidiMacro, Synth*, unsigned char*, unsigned char*, unsigned int,
             unsigned char, int, int),
        SLOT(12, CWnd*, GetIOParentWnd, CWnd*),
        SLOT(13, int, MidiIODataFile, CWnd*, int, DataFile*, int, void*),
        SLOT(14, int, MidiIODataFileFn, CWnd*, int, DataFile*, bool, int, unsigned char*),
        SLOT(15, int, MidiPlayPort, int, int, int, int, int, int),
        SLOT(16, int, MidiPlay, int, int, int, int, int),
        SLOT(17, int, MidiPlayOff),
        SLOT(18, int, PlayTonesPort, int, int, int),
        SLOT(19, int, PlayNotePort, int, int, int),
        SLOT(20, int, PlayAbsNote, int, int, int),
        SLOT(21, int, PlayNote, int, int),
        SLOT(22, int, PlayTones, int, int),
        SLOT(23, int, SendDataPort, unsigned char*, unsigned int, unsigned char),
        SLOT(24, int, GetDataVector, unsigned char*, unsigned int, unsigned char),
        SLOT(25, int, StatRequest, Synth*, char*, char*, char*, unsigned int, unsigned int,
             unsigned int, unsigned char*),
        SLOT(26, int, StatRequest, CWnd*, DataFile*, VTBasics*, unsigned int, int, CPtrArray*,
             CPtrArray*, VTGrpDoc*),
        SLOT(27, int, TransferReq, CWnd*, CWnd*, CWnd**, unsigned char*, unsigned short*,
             unsigned char),
        SLOT(28, int, MidiIO, int, unsigned char*, Synth*),
        SLOT(29, int, MidiSendNoMsg, Synth*, unsigned char*),
        SLOT(30, int, MidiPatchBay, Synth*),
        SLOT(31, int, MidiSend, Synth*, unsigned char*),
        SLOT(32, int, JWAutomationMain, Event*),
        SLOT(33, int, MidiPBayRevert, Synth*),
        SLOT(34, int, MidiSendDataFileAll, DataFile*),
        SLOT(35, int, MidiSendDataFile, DataFile*, int, int, unsigned char*),
        SLOT(36, int, MidiEnsoniqPatch, Synth*),
        SLOT(37, int, RolandMidiReceive, Synth*, unsigned char*),
        SLOT(38, int, DiskLibraryRead, short, char*, char*, VTDataList**, DataFile*),
        SLOT(39, int, DiskDataBaseRead, short, char*, char*, VTDataList**),
        SLOT(40, int, DiskRead, short, char*, char*, char*, DataFile*, short),
        SLOT(41, int, PlayLastNotePort, int, int),
        SLOT(42, int, PlayLastNote, int),
        SLOT(43, int, DiskLibraryWrite, short, char*, char*, VTDataList*, DataFile*),
        SLOT(44, void, SetEditWindow, CWnd*),
        SLOT(45, void, SetEditMacros, unsigned char**),
        SLOT(46, void, CreateDelayEvent, int, unsigned int),
        SLOT(47, void, SetBlockMidi, bool),
        SLOT(48, int, MidiPortInOpenPorts, bool),
        SLOT(49, int, MidiPortOutOpenPorts, bool),
        SLOT(50, int, MidiPortInClosePorts),
        SLOT(51, int, MidiPortOutClosePorts),
        SLOT(52, void, VTMidiSetOPTCallback, int, unsigned int),
        SLOT(53, void*, MainOPTData, void*),
        SLOT(54, DataFile*, AllocDataFile),
        SLOT(55, void, FreeDataFile, DataFile*),
        SLOT(56, DataFile*, AllocDataDup, DataFile*),
        SLOT(57, char*, AllocMem, unsigned int, unsigned int),
        SLOT(58, void, FreeEventList, Event*),
        SLOT(59, bool, BankToEditConvert, DataFile*, DataFile*, int),
        SLOT(60, bool, BankYamahaBankToEd, DataFile*, DataFile*, short),
        SLOT(61, unsigned int, BankRealOfs, Synth*, unsigned int),
        SLOT(62, int, BankMovBytes, Synth*, unsigned char*, unsigned char*, unsigned int,
             unsigned int, unsigned int),
        SLOT(63, void, FreeMem, void*, unsigned int),
        SLOT(64, int, GenSplitFileName, const char*, char*, char*),
        SLOT(65, int, MidiOutPorts, CWnd*),
        SLOT(66, int, MidiInPorts, CWnd*),
        SLOT(67, void, InGetPortName, int, char*),
        SLOT(68, void, OutGetPortName, int, char*),
        SLOT(69, void, InGetPortName, int, CString&),
        SLOT(70, void, OutGetPortName, int, CString&),
        SLOT(71, int, PortInGetNum, CString),
        SLOT(72, int, PortOutGetNum, CString),
        SLOT(73, int, DFUpdateMidiPorts, DataFile*),
        SLOT(74, int, BankDispString, Synth*, unsigned char*, char*, unsigned int, unsigned int,
             int, unsigned char),
        SLOT(75, void, GetPortInProfile),
        SLOT(76, void, GetPortOutProfile),
        SLOT(77, int, SendDataX, unsigned char, unsigned char*, unsigned int, unsigned short),
        SLOT(78, int, SetOPTData, void*),
        SLOT(79, void*, GetOPTData),
        SLOT(80, int, MainProgramType, int),
        SLOT(81, int, Reserved081),
        SLOT(82, int, Reserved082),
        SLOT(83, int, MainEnvironment, int),
        SLOT(84, bool, MainEnvironmentIsVst),
        SLOT(85, void, MainSetAppName, const char*),
        SLOT(86, int, SetRegistry, char*, char*, bool),
        SLOT(87, int, MainGetProgramPath, char*, int),
        SLOT(88, int, MainGetResourcePath, char*, int),
        SLOT(89, int, MainGetCodePath, char*, int),
        SLOT(90, int, MainGetPreferencesPath, char*, int),
        SLOT(91, int, MainGetPreferencesIni, char*, int),
        SLOT(92, int, MainGetCompanyName, char*, int),
        SLOT(93, int, MainGetApplicationSupportPath, char*, int),
        SLOT(94, int, MainGetApplicationSupportPathSystem, char*, int),
        SLOT(95, int, MainGetInstrPath, char*, int),
        SLOT(96, int, MainGetDataPath, char*, int),
        SLOT(97, int, MainGetInstallPath, char*, int),
        SLOT(98, int, MainGetApplicationName, char*, int),
        SLOT(99, int, MainSetProgramPath, char*),
        SLOT(100, int, MainSetInstrPath, char*),
        SLOT(101, int, MainSetDataPath, char*),
        SLOT(102, int, MainBackup, int),
        SLOT(103, int, MainConfigMonotrack),
        SLOT(104, int, MainUpdatePatch, int),
        SLOT(105, int, DiskMidiAuto, char*, char*, DataFile*, short, char*, VTDataList*),
        SLOT(106, int, VTBasicsSetVTKeys, CWnd*),
        SLOT(107, int, VTBasicsSetVTKeysAlt, char*, CWnd*),
        SLOT(108, int, VTLibFindSequence, DataFile*, char*),
        SLOT(109, int, MainAutoSave, int),
        SLOT(110, int, MainAutoSaveLoadDesktop, int),
        SLOT(111, DataFile*, VTSysXMessage, CWnd*),
        SLOT(112, int, MainSonarNameServer, int),
        SLOT(113, int, MainCubaseNameServer, int),
        SLOT(114, int, MainXMLNameServer, int),
        SLOT(115, int, DiskDataBaseWrite, short, char*, char*, VTDataList*, bool),
        SLOT(116, int, DiskWrite, short, char*, char*, DataFile*, short),
        SLOT(117, const char*, GetAppName),
        SLOT(118, void, SetKurzweilMode, bool),
        SLOT(119, int, MainDrvDisplayMode, int),
        SLOT(120, int, DiskDriverRead, int, char*, char*, EdExtras*, short, short, short, short),
        SLOT(121, const char*, GetVTIni, char*),
        SLOT(122, void, SetVTIni, const char*),
        SLOT(123, int, VariableSizeBackup, DataFile*),
        SLOT(124, int, VariableSizeRecover, DataFile*),
        SLOT(125, CWnd*, FindDropWindowRecur, CWnd*, bool),
        SLOT(126, int, FindDropWindow, CWnd*, CWnd*, CWnd*&, CWnd*&, bool&, bool&),
        SLOT(127, CWnd*, OpenVTMidiOutStatus, CWnd*, int, unsigned int),
        SLOT(128, void, MonitorMsg, const char*),
        SLOT(129, void, RemoveMenuItems, char*, CMenu*),
        SLOT(130, int, MainUseSynchronizedEditing, int),
        SLOT(131, int, MainConfig, int),
        SLOT(132, char*, MainGetFilePath),
        SLOT(133, char*, GetMainFilePath),
        SLOT(134, void, MainGetSetupInfo, char**, char**, char**),
        SLOT(135, int, MainAudition, int),
        SLOT(136, int, MainEchoMode, int),
        SLOT(137, int, MainVerify, int),
        SLOT(138, int, MainMidiChannel, int),
        SLOT(139, int, MainTonesData, int, int),
        SLOT(140, int, MainPortIn, int),
        SLOT(141, int, MainPortOut, int),
        SLOT(142, int, MainRandom, int),
        SLOT(143, int, MainPatchBayChannel, int),
        SLOT(144, int, MainMouseSens, int),
        SLOT(145, int, MainEnlarge, int),
        SLOT(146, int, MainRightMouseButton, int),
        SLOT(147, int, MainPlayAfterEdit, int),
        SLOT(148, int, MainAutoUpdate, int),
        SLOT(149, int, MainWinActivate, int),
        SLOT(150, int, MainGetLeftTop, short, short, short*),
        SLOT(151, int, MainSeqPort, int, int),
        SLOT(152, int, MainSeqChannel, int, int),
        SLOT(153, int, MainHelpState, int),
        SLOT(154, int, MainPBayRevert, int),
        SLOT(155, int, MainPBayRevertNum, int),
        SLOT(156, int, GetMainMidiChannel),
        SLOT(157, int, MainAutoGroup, int),
        SLOT(158, int, MainGrpSplit, int),
        SLOT(159, int, MainDBaseSplit, int),
        SLOT(160, int, MainBankSplit, int),
        SLOT(161, int, MainLibSplit, int),
        SLOT(162, int, MainRefresh, int),
        SLOT(163, int, MainAutoSaveMinutes, int),
        SLOT(164, int, MainBankAudition, int),
        SLOT(165, int, MainBankDnDMode, int),
        SLOT(166, int, MainBankDnDExtMode, int),
        SLOT(167, int, MainLibAddMode, int),
        SLOT(168, int, MainLibAddSortMode, int),
        SLOT(169, int, MainBankRespondToPatchChange, int),
        SLOT(170, int, MainNoRegExtensions, int),
        SLOT(171, int, MainBankViewMode, int),
        SLOT(172, int, MainLibViewMode, int),
        SLOT(173, int, MainDBaseViewMode, int),
        SLOT(174, int, MainGroupViewMode, int),
        SLOT(175, int, MainDelay, int),
        SLOT(176, int, MainDelayMidi, int),
        SLOT(177, int, MainMidiSlow, int),
        SLOT(178, int, MainLibAudition, int),
        SLOT(179, int, MainDrvOldDisplayStyle, int),
        SLOT(180, int, MainNumericPopup, int),
        SLOT(181, int, MainDisplayParameterHelp, int),
        SLOT(182, int, MainActivateOnMouseOver, int),
        SLOT(183, int, MainMouseEdit, int),
        SLOT(184, int, MainKnobEdit, int),
        SLOT(185, int, MainAutoPopup, int),
        SLOT(186, int, MainMasterController, int),
        SLOT(187, int, MainGridDefault, int),
        SLOT(188, int, MainGridW, int),
        SLOT(189, int, MainGridH, int),
        SLOT(190, int, MainShowParentChildRelationships, int),
        SLOT(191, int, MainShowSelectedControl, int),
        SLOT(192, int, MainEditPatchUsingPatchNumber, int),
        SLOT(193, int, MainSonarFilesCount, int),
        SLOT(194, char*, MainSonarFiles, int),
        SLOT(195, int, MainCubaseFilesCount, int),
        SLOT(196, char*, MainCubaseFiles, int),
        SLOT(197, int, MainXMLFilesCount, int),
        SLOT(198, char*, MainXMLFiles, int),
        SLOT(199, int, MainAutoConfigInstruments, int),
        SLOT(200, char*, MainGetAltFtpSite),
        SLOT(201, char*, MainGetAltFtpDirectory),
        SLOT(202, char*, MainGetAltFtpUsername),
        SLOT(203, char*, MainGetAltFtpPassword),
        SLOT(204, int, MainLibNumBlend, int),
        SLOT(205, int, MainLibNumMorph, int),
        SLOT(206, int, MainLibNumMix, int),
        SLOT(207, char*, MainLibCol, int),
        SLOT(208, int, MainBankSaveCurrentPatchEdits, int),
        SLOT(209, int, MainAutoAddRomBanks, int),
        SLOT(210, int, MainBankSplitInGroup, int),
        SLOT(211, int, MainBankSplitInGroupStatic),
        SLOT(212, int, MainApplicationControlBar, int),
        SLOT(213, int, MainPchPopupSelect, int),
        SLOT(214, int, MainMidiMonitorOpen, int),
        SLOT(215, int, MainDBaseOpen, int),
        SLOT(216, int, MainFileListOpen, int),
        SLOT(217, int, MainBankAuditionPlayTones, int),
        SLOT(218, int, MainBankAuditionVerify, int),
        SLOT(219, int, MainVSTPathsCount, int),
        SLOT(220, char*, MainVSTPaths, int),
        SLOT(221, int, MainVST3PathsCount, int),
        SLOT(222, char*, MainVST3Paths, int),
        SLOT(223, int, Reserved223),
        SLOT(224, int, MainStoreIn, int),
        SLOT(225, int, MainPluginRegister, int, int),
        SLOT(226, int, MainPluginUnRegister, int, int),
        SLOT(227, int, MainAutoDefinePatchesAndBanks, int),
        SLOT(228, int, MainNoMouseLimit, int),
        SLOT(229, int, MainIncludeRealTimeEvents, int),
        SLOT(230, int, MainAutoLoadTempElements, int),
        SLOT(231, char*, MainGetLastSetFile),
        SLOT(232, char*, MainGetLastSetPath),
        SLOT(233, int, MainAutoSenseOnProgramExecution, int),
        SLOT(234, int, MainToolbarCorner, int),
        SLOT(235, int, CntrlSetMidiCh, int),
        SLOT(236, int, CntrlSetPort, int),
        SLOT(237, int, CntrlSetPortIn, int),
        SLOT(238, tagLOGFONT*, MainLogFont),
        SLOT(239, void, SetConfig, Config*, bool),
        SLOT(240, Config*, GetConfig),
        SLOT(241, int, SaveConfig),
        SLOT(242, void, SetZDEditor, ZDEditor*),
        SLOT(243, ZDEditor*, GetZDEditor),
        SLOT(244, bool, AddDataFileComponents, DataFile*, int, char*),
        SLOT(245, void, StripDirectoryCharacters, char*),
        SLOT(246, bool, notifyAUAutomation),
        SLOT(247, void, SetGrpWindow, CWnd*),
        SLOT(248, void, BuildName, Synth*, char*, unsigned char*, char*),
        SLOT(249, void, FixInvalidFilenameCharacters, char*),
        SLOT(250, int, MainMidiXPort, int),
        SLOT(251, int, MainAutoHide, int),
        SLOT(252, int, MainCubaseVersion, int),
        SLOT(253, const char*, CubaseVersion),
        SLOT(254, int, CreateDirectoryTree, char*, char*),
        SLOT(255, int, Reserved255),
        SLOT(256, int, ShowTransmitWindow, int),
        SLOT(257, int, VerifySave, CWnd*, char*),
        SLOT(258, int, GetBankProgressOnly),
        SLOT(259, void, ClearPortReceiveState, int),
        SLOT(260, bool, SingleInstanceExists, const char*),
        SLOT(261, void, SingleInstanceAdd, const char*),
        SLOT(262, bool, SingleInstanceRemove, const char*),
        SLOT(263, int, TrackMIDIInMode, bool),
        SLOT(264, int, GetMIDIInMode),
        SLOT(265, int, PatchBayMode, int),
        SLOT(266, void, FlipLong, unsigned int&),
        SLOT(267, void, FlipLong, int&),
        SLOT(268, void, FlipWord, unsigned short&),
        SLOT(269, void, FlipWord, short&),
        SLOT(270, void, SetZoneFolder, DataFile*),
        SLOT(271, void, SetDoc, VTDoc*),
        SLOT(272, void, SetGrpDoc, VTDoc*),
        SLOT(273, VTDoc*, GetDoc),
        SLOT(274, VTDoc*, GetGrpDoc),
        SLOT(275, int, ApplyVTDrvParmSync, DataFile*, VTDrvParmSync*),
        SLOT(276, int, CreateVTDrvParmSyncAndDistribute, DataFile*),
        SLOT(277, int, DistributeVTDrvParmSync, VTDrvParmSync*),
        SLOT(278, int, GetInstrumentName, DataFile*, char*),
        SLOT(279, int, GetByte, Synth*, unsigned char*, int),
        SLOT(280, int, BankGetByte, Synth*, unsigned char*, unsigned int, int),
        SLOT(281, int, SetByte, Synth*, unsigned char*, int, int),
        SLOT(282, int, BankSetByte, Synth*, unsigned char*, unsigned int, int, int),
        SLOT(283, void, MacFlipLong, unsigned int&),
        SLOT(284, void, MacFlipLong, int&),
        SLOT(285, void, MacFlipWord, unsigned short&),
        SLOT(286, int, MainCreateProToolsMidnamFiles, int),
        SLOT(287, int, MainLeftHandTouch, int),
        SLOT(288, int, MainTouchScreenEditing, int),
        SLOT(289, int, MainOscLimits, int),
        SLOT(290, int, MainReceiveManualBulkDumps, int),
        SLOT(291, int, Reserved291),
        SLOT(292, int, Reserved292),
        SLOT(293, int, Reserved293),
        SLOT(294, int, Reserved294),
        SLOT(295, int, MainHideUAC, int),
        SLOT(296, void, StretchWithFrameSize, CDC&, KLFileBitmap*, int, int, int),
        SLOT(297, void, BltWithFrameSize, CDC&, KLFileBitmap*, int, int, int),
        SLOT(298, int, MainLockToMouse, int),
        SLOT(299, void, SetProgramPath, char*),
        SLOT(300, void, SetInstrumentPath, char*),
        SLOT(301, void, SetDataPath, char*),
        SLOT(302, int, MainCreateVstxml, int),
        SLOT(303, int, DiskMidiCubaseInstrument, char*, char*, DataFile*, char*, VTDataList*),
        SLOT(304, int, DiskMidiXMLInstrument, char*, char*, DataFile*, char*, VTDataList*),
        SLOT(305, int, Reserved305),
        SLOT(306, int, MainInvertScrollWheelInput, int),
        SLOT(307, int, RouteToEditor, int),
        SLOT(308, int, RouteToEditorMidiPort, int),
        SLOT(309, void, AddToMRU, const char*),
        SLOT(310, void, AddToMRU, const char*, const char*),
        SLOT(311, int, Reserved311),
        SLOT(312, const char*, GetExe),
        SLOT(313, unsigned int, GetTime32),
        SLOT(314, void, AddDlg, CWnd*),
        SLOT(315, void, RemoveDlg, CWnd*),
        SLOT(316, void, CloseDlg),
        SLOT(317, int, AutoClosePluginDlg, int),
        SLOT(318, int, OpenVTMidiOutStatusBitmap),
        SLOT(319, bool, bApplyVTDrvParmSync, DataFile*, VTDrvParmSync*),
        SLOT(320, int, MidiInPortsCount),
        SLOT(321, int, MidiOutPortsCount),
        SLOT(322, int, OpenFileExt, const char*),
        SLOT(323, int, MainMidiThruLocalOff, int),
        SLOT(324, int, MainModalPatchNameFiles, int),
        SLOT(325, int, Reserved325),
        SLOT(326, int, Reserved326),
    };
    // The counter checks the table itself, apart from the class: a row that is left out or entered
    // twice breaks the sequence even if its own two numbers agree.
    std::ptrdiff_t expected = 2;
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, expected++);
        EXPECT_EQ(c.actual, c.slot);
    }
    // Slots 2 to 326 make 325 rows, so the counter ends at 327. The loop alone could not notice
    // rows missing at the end of the table.
    EXPECT_EQ(expected, 327u);
}

#undef SLOT

// A window that answers the record of message 0x8000 as a frame does: sub-code 124 with its
// services object, 125 by letting that object initialise the carried one.
struct FrameWnd : TestWnd {
    VTBasics basics;
    std::vector<Message> records;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_USER)
            return TestWnd::WindowProc(message, wParam, lParam);
        EXPECT_EQ(wParam, 0u);
        // The record is copied into the list, so a test can look at it after the call has returned
        // and the sender's own record may be gone.
        const Message& record = *reinterpret_cast<const Message*>(lParam);
        records.push_back(record);
        if (record.m_code == kMsgGetBasics)
            return reinterpret_cast<LRESULT>(&basics);
        // The object to be initialised travels in argument 2. The call runs on the frame's object
        // with the new one as its parameter, which is how the new object comes to share the
        // frame's host link.
        if (record.m_code == kMsgInitBasics)
            basics.InitBasics(static_cast<VTBasics*>(record.m_args[2]));
        return 0;
    }
};

// Follows one hand-over from end to end: AllocVTBasics sends the new object to the frame, the
// frame's WindowProc passes it to InitBasics of its own services object, and the host link set
// there turns up in the new object.
TEST(VTBasicsHandOver, NewObjectTakesTheFramesHostLink)
{
    FrameWnd frame;
    TestWnd host;
    // The link must be in place before the allocation below, because the hand-over takes place
    // during that call.
    frame.basics.SetOPTData(&host);

    std::unique_ptr<VTBasics> child(AllocVTBasics(&frame));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetMDIFrame(), &frame);
    EXPECT_EQ(child->m_hostLinkWnd, &host);
    // Creating an object costs exactly one message to the frame, so the first record is the whole
    // hand-over.
    ASSERT_EQ(frame.records.size(), 1u);
    const Message& handOver = frame.records[0];
    EXPECT_EQ(handOver.m_code, kMsgInitBasics);
    EXPECT_EQ(handOver.m_args[2], child.get());
    // Every byte between the code and the arguments stays zero.
    const Message zero{};
    // The comparison starts at byte 1, after the code, and runs for offsetof(m_args) - 1 bytes, up
    // to the first argument. Whatever fields lie in between are thus checked without being named.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&handOver) + 1, reinterpret_cast<const char*>(&zero) + 1,
                          offsetof(Message, m_args) - 1),
              0);

    // This returns the frame's own member object, so it is not put in a unique_ptr. The results of
    // AllocVTBasics and DupBasics belong to the caller and are.
    EXPECT_EQ(GetVTBasics(&frame), &frame.basics);
    EXPECT_EQ(frame.records.back().m_code, kMsgGetBasics);

    // A copy for a document keeps the owner and the host link.
    std::unique_ptr<VTBasics> copy(child->DupBasics());
    EXPECT_EQ(copy->GetMDIFrame(), &frame);
    EXPECT_EQ(copy->m_hostLinkWnd, &host);
}

TEST(VTBasicsHandOver, KeepsAHostLinkOfItsOwn)
{
    TestWnd first;
    TestWnd second;
    VTBasics frame;
    VTBasics other;
    frame.SetOPTData(&first);
    other.SetOPTData(&second);
    // InitBasics fills in a missing link but does not replace one: the call still returns the
    // frame's link, first, while the other object keeps second.
    EXPECT_EQ(frame.InitBasics(&other), &first);
    EXPECT_EQ(other.m_hostLinkWnd, &second);
}

TEST(VTBasicsHandOver, WithoutAnAnsweringFrameThereIsNoObject)
{
    TestWnd silent;
    EXPECT_EQ(GetVTBasics(nullptr), nullptr);
    EXPECT_EQ(GetVTBasics(&silent), nullptr);
    // The silent window was asked once, and its answer of 0 came back as a null pointer. The call
    // with a null window sent nothing.
    EXPECT_EQ(silent.Count(WM_USER), 1);

    // A null frame still gives a usable object, only without an owner. Requests meant for the
    // owner then answer 0, and those without a result simply return; the last two calls are here
    // to show that they cope with having no owner.
    std::unique_ptr<VTBasics> lone(AllocVTBasics(nullptr));
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->GetMDIFrame(), nullptr);
    EXPECT_EQ(lone->TrackMIDIInMode(true), 0);
    EXPECT_EQ(lone->GetMIDIInMode(), 0);
    EXPECT_EQ(lone->DistributeVTDrvParmSync(nullptr), 0);
    lone->SetZoneFolder(nullptr);
    lone->VTBasicsSentDataFile(nullptr);
}

// Each row names one operation and the message its owner should get. The owner answers 7 to
// everything, so a result of 7 shows that the owner's answer was passed back.
TEST(VTBasicsOwner, SendsEachRequestToItsOwner)
{
    // Both addresses are made up. They are only compared with what arrives and must not be
    // dereferenced on the way, or the test would crash.
    auto* file = reinterpret_cast<DataFile*>(0x1000);
    auto* sync = reinterpret_cast<VTDrvParmSync*>(0x2000);
    struct Case {
        const char* name;
        std::function<int(VTBasics&)> call;  // the answer, or -1 for an operation without one
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"TrackMIDIInMode(true)", [](VTBasics& b) { return b.TrackMIDIInMode(true); },
         WM_VT_TRACKMIDIIN, 1, 0},
        {"TrackMIDIInMode(false)", [](VTBasics& b) { return b.TrackMIDIInMode(false); },
         WM_VT_TRACKMIDIIN, 0, 0},
        {"GetMIDIInMode", [](VTBasics& b) { return b.GetMIDIInMode(); }, WM_VT_GETMIDIINMODE, 0, 0},
        {"SetZoneFolder", [&](VTBasics& b) { b.SetZoneFolder(file); return -1; }, WM_VT_ZONEFOLDER,
         0, reinterpret_cast<LPARAM>(file)},
        {"DistributeVTDrvParmSync", [&](VTBasics& b) { return b.DistributeVTDrvParmSync(sync); },
         WM_USER, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner and the services object are new for each row, so the single recorded call can
        // only come from the operation under test.
        TestWnd owner;
        Message record{};
        // The record is copied while the message is being handled, since its address in lParam
        // need not be valid after the send returns.
        owner.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message == WM_USER)
                record = *reinterpret_cast<const Message*>(lParam);
            return 7;
        };
        VTBasics basics(&owner);
        const int answer = c.call(basics);
        ASSERT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(owner.calls[0].message, c.message);
        EXPECT_EQ(owner.calls[0].wParam, c.wParam);
        // -1 marks the row without a result. It cannot be mistaken for the owner's answer, which
        // is 7.
        if (answer != -1) {
            EXPECT_EQ(answer, 7);
        }
        // For WM_USER, lParam is the address of a record that the test cannot know beforehand, so
        // the copied code and first argument are checked instead. The other messages carry their
        // value in lParam directly.
        if (c.message == WM_USER) {
            EXPECT_EQ(record.m_code, kMsgDrvParmSync);
            EXPECT_EQ(record.m_args[0], sync);
        } else {
            EXPECT_EQ(owner.calls[0].lParam, c.lParam);
        }
    }
}

TEST(VTBasicsOwner, AsksForTheHostLinkOnlyInEnvironment3)
{
    TestWnd owner;
    // The answer 1 stands in for a window address. It is only handed back as a pointer and
    // compared, never used as a window.
    owner.answers[WM_VT_GETOPTDATA] = 1;
    VTBasics basics(&owner);
    basics.MainEnvironment(0);
    // Outside environment 3 a missing link is simply null, and the count of 0 shows that the owner
    // was not even asked.
    EXPECT_EQ(basics.GetOPTData(), nullptr);
    EXPECT_EQ(owner.Count(WM_VT_GETOPTDATA), 0);

    basics.MainEnvironment(3);
    EXPECT_EQ(basics.GetOPTData(), reinterpret_cast<void*>(1));
    // Once known, the owner is not asked again.
    basics.GetOPTData();
    EXPECT_EQ(owner.Count(WM_VT_GETOPTDATA), 1);
    // The environment is shared by all services objects, so it is set back to 0 for the tests that
    // follow.
    basics.MainEnvironment(0);
}

TEST(VTBasicsMode, EnvironmentDecidesEchoLinksAndEditorRecord)
{
    VTBasics basics;
    basics.MainEnvironment(0);
    // The two settings fare differently when environment 0 is set again: the echo mode stays 2 in
    // the configuration, while the ini path set by hand is dropped.
    basics.MainEchoMode(2);
    basics.SetVTIni("/somewhere/else.ini");
    basics.MainEnvironment(0);
    EXPECT_STRNE(basics.GetVTIni(nullptr), "/somewhere/else.ini");
    EXPECT_EQ(GetConfig()->m_bytes[cfg::EchoMode], 2);
    auto* editor = reinterpret_cast<ZDEditor*>(0x3000);
    // The address is made up and only compared. In environment 0 the editor is not taken, so
    // reading it back gives null.
    basics.SetZDEditor(editor);
    EXPECT_EQ(basics.GetZDEditor(), nullptr);
    EXPECT_FALSE(basics.MainEnvironmentIsVst());

    EXPECT_EQ(basics.MainEnvironment(2), 2);
    // Going to environment 2 turned the stored echo mode from 2 to 0. This writes to the
    // configuration itself, so going back to environment 0 is not shown to bring the old value
    // back.
    EXPECT_EQ(GetConfig()->m_bytes[cfg::EchoMode], 0);
    EXPECT_TRUE(basics.MainEnvironmentIsVst());
    EXPECT_FALSE(basics.notifyAUAutomation());
    basics.SetZDEditor(editor);
    EXPECT_EQ(basics.GetZDEditor(), editor);
    // Passing null does not clear an editor that has been set; the earlier one stays.
    basics.SetZDEditor(nullptr);
    EXPECT_EQ(basics.GetZDEditor(), editor);

    EXPECT_EQ(basics.MainEnvironment(6), 6);
    EXPECT_TRUE(basics.notifyAUAutomation());
    // A value of -1 asks without setting: the environment stays 6. MainProgramType follows the
    // same rule below, where 5 is read back.
    EXPECT_EQ(basics.MainEnvironment(-1), 6);
    // The mode outlives this services object, so the test must not end in environment 6.
    basics.MainEnvironment(0);

    EXPECT_EQ(basics.MainProgramType(5), 5);
    EXPECT_EQ(basics.MainProgramType(-1), 5);
    EXPECT_STREQ(basics.GetExe(), "Omnitone.exe");
}

TEST(VTBasicsMode, OnlyASetDocumentCountsAsASet)
{
    VTBasics basics;
    VTDoc doc(nullptr, nullptr, nullptr);
    // 17000 is a type other than that of a set. GetDoc returns the document whatever its type,
    // while GetGrpDoc answers null for it.
    doc.SetDocType(17000);
    basics.SetDoc(&doc);
    basics.SetGrpDoc(&doc);
    EXPECT_EQ(basics.GetDoc(), &doc);
    EXPECT_EQ(basics.GetGrpDoc(), nullptr);
    doc.SetDocType(kDocTypeSet);
    // There is no second SetGrpDoc call here. The pointer was kept all along and the type is
    // checked at each read, so changing the document's type is enough to make it appear.
    EXPECT_EQ(basics.GetGrpDoc(), &doc);
}

// Dialogs that record the order in which they are cancelled.
struct Dialog : TestWnd {
    // Both pointers must be set before the dialog can be cancelled, because the handler uses them
    // without a null check.
    std::vector<Dialog*>* cancelled = nullptr;
    VTBasics* basics = nullptr;
    Dialog()
    {
        // The handler captures this, so a Dialog must stay where it was built: a copy would carry
        // a handler that still works on the first object. The tests use arrays, locals and a
        // unique_ptr, which do not move it.
        onMessage = [this](TestWnd&, UINT message, WPARAM wParam, LPARAM) {
            // The low 16 bits of wParam hold the command id and the bits above them the
            // notification code, so the mask is needed before the comparison.
            if (message == WM_COMMAND && (wParam & 0xFFFF) == kIdCancel) {
                cancelled->push_back(this);
                // Leaving its modal loop, a dialog takes itself off the list.
                basics->RemoveDlg(this);
            }
            return 1;
        };
    }
};

// A dialog opened from another one has to close before it, so the last added comes first. Since
// every handler calls RemoveDlg, the list shrinks while CloseDlg is still working through it, and
// CloseDlg must neither skip a dialog nor cancel one twice.
TEST(VTBasicsDialogs, CloseCancelsTheLastOpenedFirst)
{
    VTBasics basics;
    std::vector<Dialog*> cancelled;
    Dialog dialogs[3];
    for (Dialog& d : dialogs) {
        d.cancelled = &cancelled;
        d.basics = &basics;
        basics.AddDlg(&d);
    }
    basics.CloseDlg();
    EXPECT_EQ(cancelled, (std::vector<Dialog*>{&dialogs[2], &dialogs[1], &dialogs[0]}));

    // The list is empty: nothing more is cancelled.
    basics.CloseDlg();
    // The count is still 3 from the first round, so the second CloseDlg reached no dialog.
    EXPECT_EQ(cancelled.size(), 3u);
}

TEST(VTBasicsDialogs, RemoveKeepsTheOrderOfTheOthers)
{
    VTBasics basics;
    std::vector<Dialog*> cancelled;
    // The dialog that is never added gets its pointers as well, so cancelling it by mistake would
    // show up in the list instead of crashing the test.
    Dialog a, b, c, unlisted;
    for (Dialog* d : {&a, &b, &c, &unlisted}) {
        d->cancelled = &cancelled;
        d->basics = &basics;
    }
    basics.AddDlg(&a);
    basics.AddDlg(&b);
    basics.AddDlg(&c);
    // Removing a dialog that is not on the list must leave the list as it is. Taking b out of the
    // middle then leaves a and c, which are cancelled as c, a.
    basics.RemoveDlg(&unlisted);
    basics.RemoveDlg(&b);
    basics.CloseDlg();
    EXPECT_EQ(cancelled, (std::vector<Dialog*>{&c, &a}));
}

TEST(VTBasicsDialogs, SkipsADialogThatNoLongerExists)
{
    VTBasics basics;
    std::vector<Dialog*> cancelled;
    Dialog kept;
    kept.cancelled = &cancelled;
    kept.basics = &basics;
    basics.AddDlg(&kept);
    auto gone = std::make_unique<Dialog>();
    basics.AddDlg(gone.get());
    // The dialog is destroyed without a RemoveDlg call, as when a window goes away by itself.
    // CloseDlg must not send to the old address and must still go on to the dialog added before
    // it.
    gone.reset();
    basics.CloseDlg();
    EXPECT_EQ(cancelled, std::vector<Dialog*>{&kept});
}

TEST(VTBasicsPorts, WithoutTransportNoPortIsOpen)
{
    VTBasics basics;
    EXPECT_EQ(basics.MidiInPortsCount(), 0);
    EXPECT_EQ(basics.MidiOutPortsCount(), 0);
    // Both outputs start as "stale", so the empty string shows that the name was written and not
    // merely left alone. The buffer has 256 characters, the size that RecordingTransport also
    // assumes when it writes a name.
    char name[256] = "stale";
    basics.InGetPortName(0, name);
    EXPECT_STREQ(name, "");
    CString text("stale");
    basics.OutGetPortName(0, text);
    EXPECT_STREQ(text, "");
    // An unknown name is no port, on both sides (not IN port 0).
    EXPECT_EQ(basics.PortInGetNum("Port 1"), -1);
    EXPECT_EQ(basics.PortOutGetNum("Port 1"), -1);
}

// The transport a layer installs gets each request with the asking object and its arguments;
// without one the slots answer as with no MIDI at all.
class RecordingTransport final : public VTTransportServices {
public:
    // The object installs itself when built and removes itself when destroyed, so its scope is the
    // time during which it serves. The destructor installs null and not an earlier transport, so
    // two of these must not overlap.
    RecordingTransport() { SetTransportServices(this); }
    ~RecordingTransport() override { SetTransportServices(nullptr); }
    int SendDataPort(VTBasics& basics, unsigned char* data, unsigned int length,
                     unsigned char port) override
    {
        Note(basics, "send " + std::to_string(length) + " to " + std::to_string(port));
        // Giving back the first byte shows that the caller's data arrived, not just its length.
        // The data must therefore hold at least one byte.
        return data[0];
    }
    int GetDataVector(VTBasics& basics, unsigned char*, unsigned int length,
                      unsigned char port) override
    {
        // The skip count is not a parameter of this slot. It is read from the asking object, so
        // whoever wants bytes skipped must set m_receiveSkip before the call arrives here.
        Note(basics, "receive " + std::to_string(length) + " from " + std::to_string(port) +
                         " skipping " + std::to_string(basics.m_receiveSkip));
        return 7;
    }
    int OpenInPorts(const char* mainIni, bool showErrors) override
    {
        m_seen.push_back(std::string("open in ") + mainIni + (showErrors ? " loudly" : ""));
        return 2;
    }
    void OutPortName(int port, char* name) override
    {
        // Up to 256 bytes are written, so the caller's buffer must be that large. Of the two OUT
        // ports only number 1 has a name; port 0 gives an empty one, so a lookup that finds port 1
        // has gone past the first entry.
        std::snprintf(name, 256, "%s", port == 1 ? m_outName.c_str() : "");
    }
    int OutPortCount() override { return 2; }

    std::string m_outName = "Synth Out";  // of open OUT port 1
    // The object that made the latest send or receive request. Opening ports and asking for names
    // leave it as it was.
    VTBasics* m_asked = nullptr;
    std::vector<std::string> m_seen;

private:
    void Note(VTBasics& basics, const std::string& what)
    {
        m_asked = &basics;
        m_seen.push_back(what);
    }
};

TEST(VTBasicsPorts, SlotsReachTheInstalledTransportWithTheirArguments)
{
    VTBasics basics;
    unsigned char bytes[3] = {0x90, 60, 100};
    unsigned char reply[16];
    {
        // The inner block limits the life of the transport: at its closing brace the destructor
        // removes it, and the calls below meet an object without one.
        RecordingTransport transport;
        // The result is the first byte of the data, 0x90, as returned by the transport.
        EXPECT_EQ(basics.SendDataPort(bytes, 3, 4), 0x90);
        EXPECT_EQ(transport.m_asked, &basics);
        // The arguments are buffer, length, skip and port, in that order: 16 bytes from port 2
        // with 5 skipped. The recorded line below tells them apart because the three numbers
        // differ.
        EXPECT_EQ(basics.GetDataSkipPort(reply, 16, 5, 2), 7);
        EXPECT_EQ(basics.MidiPortInOpenPorts(true), 2);
        // Looking up a port by name leaves no line in m_seen, so only three lines are expected
        // below.
        EXPECT_EQ(basics.PortOutGetNum("Synth Out"), 1);
        // The ini path is taken from the services object because it depends on where the test
        // runs. The check is that the path passed on is the one GetVTIni reports.
        const std::vector<std::string> expected = {
            "send 3 to 4", "receive 16 from 2 skipping 5",
            std::string("open in ") + basics.GetVTIni(nullptr) + " loudly"};
        EXPECT_EQ(transport.m_seen, expected);
    }
    // The same calls now give -1, the answer for no transport, and the port found a moment ago is
    // no longer known.
    EXPECT_EQ(basics.SendDataPort(bytes, 3, 4), -1);
    EXPECT_EQ(basics.GetDataPort(reply, 16, 2), -1);
    EXPECT_EQ(basics.PortOutGetNum("Synth Out"), -1);
}

TEST(VTBasicsPorts, AChosenPortThatIsNotOpenIsToldOnceTillItIsOpenAgain)
{
    VTBasics basics;
    RecordingTransport transport;
    // Each report ends with one line break, so counting line breaks counts reports.
    const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    // Looked up again at every change of the devices, and by every window.
    testing::internal::CaptureStderr();
    // Six lookups may give only two reports, one for OUT and one for IN. The two sides are
    // remembered apart, so a report about the OUT port does not silence the one about an IN port
    // of the same name.
    for (int look = 0; look < 3; ++look) {
        EXPECT_EQ(basics.PortOutGetNum("Gone"), -1);
        EXPECT_EQ(basics.PortInGetNum("Gone"), -1);
    }
    // Reading the captured text also ends the capture, so a new one has to be started before the
    // second part.
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(errors), 2) << errors;
    EXPECT_NE(errors.find("MIDI OUT port \"Gone\" is not open: left unassigned"), std::string::npos);
    EXPECT_NE(errors.find("MIDI IN port \"Gone\" is not open: left unassigned"), std::string::npos);

    // A port that goes, comes back and goes again is told each time it goes.
    EXPECT_EQ(basics.PortOutGetNum("Synth Out"), 1);
    testing::internal::CaptureStderr();
    // Renaming the transport's only named port makes "Synth Out" vanish, as if the device had been
    // unplugged; giving the name back makes it return.
    transport.m_outName = "Other";
    EXPECT_EQ(basics.PortOutGetNum("Synth Out"), -1);
    EXPECT_EQ(basics.PortOutGetNum("Synth Out"), -1);
    transport.m_outName = "Synth Out";
    // Finding the port again is what clears the memory of the earlier report. Without this
    // successful lookup the next failure would stay silent.
    EXPECT_EQ(basics.PortOutGetNum("Synth Out"), 1);
    transport.m_outName = "Other";
    EXPECT_EQ(basics.PortOutGetNum("Synth Out"), -1);
    errors = testing::internal::GetCapturedStderr();
    // Of the three failed lookups the first reports, the second is a repeat and stays silent, and
    // the third reports again because the port was found in between: two lines.
    EXPECT_EQ(lines(errors), 2) << errors;
}

TEST(VTBasicsFonts, StartUpMakesTheTitleHeadingAndSettingsFonts)
{
    // The fonts are made by this call, so it has to come before the first GetBasicsFont.
    BasicsInitialize();
    struct Case {
        BasicsFont which;
        LONG height;
        LONG weight;
    };
    // The layer keeps a font's height as its absolute value.
    const Case cases[] = {{BasicsFont::Title, 16, 900},
                          {BasicsFont::Heading, 14, 900},
                          {BasicsFont::Settings, 12, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        CFont* font = GetBasicsFont(c.which);
        ASSERT_NE(font, nullptr);
        tagLOGFONT record{};
        // The size is checked with an ASSERT, so the fields below are compared only if the record
        // was really filled in; until then it is all zero.
        ASSERT_EQ(font->GetLogFont(&record), 72);
        EXPECT_EQ(record.lfHeight, c.height);
        EXPECT_EQ(record.lfWeight, c.weight);
        EXPECT_STREQ(record.lfFaceName, "Arial");
    }
}

TEST(VTBasicsControlBar, StoresChannelAndPortsAndReadsOnNegative)
{
    VTBasics basics;
    basics.MainEnvironment(0);
    EXPECT_EQ(basics.CntrlSetMidiCh(9), 9);
    EXPECT_EQ(basics.CntrlSetMidiCh(-1), 9);
    EXPECT_EQ(basics.CntrlSetPort(200), 200);
    // Any negative value reads without storing. A port of 200 must also come back as 200, where a
    // signed byte would have turned it into -56.
    EXPECT_EQ(basics.CntrlSetPort(-5), 200);
    EXPECT_EQ(basics.CntrlSetPortIn(3), 3);
    // For the IN port -1 is a value to store, unlike for the channel and the port above. The read
    // with -2 proves it: it gives -1 and not the earlier 3.
    EXPECT_EQ(basics.CntrlSetPortIn(-1), -1);
    EXPECT_EQ(basics.CntrlSetPortIn(-2), -1);
}

TEST(VTBasicsMemory, BlocksAreZeroedAndSwapExchanges)
{
    VTBasics basics;
    char* block = basics.AllocMem(64, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::count(block, block + 64, 0), 64);
    char a[4] = {1, 2, 3, 4};
    char b[4] = {5, 6, 7, 8};
    // Only 3 of the 4 bytes are exchanged. The last ones, 4 and 8, stay in place and show that the
    // swap stops at the given length.
    swapmem(a, b, 3);
    EXPECT_EQ(std::vector<char>(a, a + 4), (std::vector<char>{5, 6, 7, 4}));
    EXPECT_EQ(std::vector<char>(b, b + 4), (std::vector<char>{1, 2, 3, 8}));
    // The block goes back through the same services object with the size it was requested with,
    // 64, and not through delete or free.
    basics.FreeMem(block, 64);
}

}  // namespace
