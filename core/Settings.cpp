// The settings block: built-in defaults, loading from Preferences.ini and the settings file,
// saving, and the Main… accessors of VTBasics over the block.
#include "core/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/LayerServices.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Utf8.h"

// Process-wide and outside the block, so MainSaveCfg does not write it. MainLoadConfig reads it
// again from Preferences.ini on each load, with 200 when the key is missing.
int MIDIDelay = 200;

namespace {

// The live block.
Config g_config;
// MainHelpState and deleteKL9onExit.
int g_helpState = 0;
// Like g_helpState it lies outside the block: a reload leaves it alone, and it ends with the
// process.
int g_deleteKL9onExit = 0;

constexpr const char* kPrefs = "Preferences";
constexpr const char* kMidiX = "MidiX Control";
// The bytes from cfg::AltFtpPassword on that loading keeps from memory and saving replaces with
// zeros.
constexpr unsigned kPasswordLength = 256;
// Width of a path field with its ending zero, and also the step from one entry to the next in the
// tables TextEntry walks.
constexpr unsigned kTextLength = 256;

// The block is a static object, so its address stays the same for the whole run: pointers handed
// out by Text outlive a reload, but the text behind them may change.
BYTE* Block() { return g_config.m_bytes; }

// Zeroes the whole field before copying at most width - 1 characters, so the text ends in a zero
// and no tail of a longer earlier text reaches the saved file. "*.*" with width 6 becomes three
// characters and three zeros. The text must not lie in the field being written, since the clearing
// comes first.
void PutText(BYTE* block, unsigned offset, const char* text, unsigned width)
{
    std::memset(block + offset, 0, width);
    std::memcpy(block + offset, text, strnlen(text, width - 1));
}

// Low byte first, whatever the machine's own order: 1000 (0x03E8) is stored as 0xE8, 0x03. Bits
// above the sixteenth are dropped, so 70000 reads back as 4464.
void PutWord(BYTE* block, unsigned offset, unsigned value)
{
    block[offset] = static_cast<BYTE>(value);
    block[offset + 1] = static_cast<BYTE>(value >> 8);
}

// The result runs from 0 to 65535; a caller that wants a signed value casts it to 16 bits, as
// ShortField does.
unsigned GetWord(const BYTE* block, unsigned offset)
{
    return block[offset] | (block[offset + 1] << 8);
}

// The lambda runs once, at the first call, and later calls return the same constant block.
// InitConfig copies it whole and then writes the Preferences.ini values over the copy.
const Config& BuiltInDefaults()
{
    static const Config defaults = [] {
        // Value-initialised, so a field not set below starts as zero or as an empty text.
        Config c{};
        BYTE* b = c.m_bytes;
        // Folder texts of an older layout; nothing reads them for its own folders.
        PutText(b, cfg::FilePath, "Macintosh HD:Development:Tonevault:VTData", kTextLength);
        PutText(b, cfg::SetupFolder, "Macintosh HD:Development:Tonevault:VTData", kTextLength);
        PutText(b, cfg::SetupFile, "VT12.KL9", kTextLength);
        PutText(b, cfg::SetupMatch, "*.*", 6);
        b[774] = 1;
        static const BYTE colourMap[48] = {
            0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x03, 0x07, 0x0D,
            0x0F, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x08, 0x08, 0x08,
            0x0F, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x07, 0x00, 0x00, 0x00, 0x00, 0x0D,
            0x04, 0x07, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x08, 0x08, 0x08};
        std::memcpy(b + cfg::ColourMap, colourMap, sizeof colourMap);
        PutText(b, cfg::DBaseMatch, "*.*", 6);
        PutText(b, cfg::DFileMatch, "*.*", 6);
        PutWord(b, cfg::SynCompileSize, 1000);
        PutWord(b, cfg::PatchBayTimeOut, 4);
        // Stored less one: 3 stands for four tones. InitConfig arrives at the same 3 from its
        // "Notes to Play" fallback of 4.
        b[cfg::TonesCount] = 3;
        b[cfg::TonesSpeed] = 1;
        static const BYTE notes[16] = {60, 64, 67, 72, 76, 79, 84, 36,
                                       48, 71, 74, 78, 81, 43, 55, 96};
        std::memcpy(b + cfg::TonesNotes, notes, sizeof notes);
        // Sixteen velocities to go with the sixteen notes; MainTonesData reaches them as indexes
        // 18 to 33.
        std::memset(b + cfg::TonesVelocities, 96, 16);
        b[cfg::MouseSens] = 1;
        PutText(b, cfg::OldInstrPath, "Macintosh HD:Development:Tonevault:Instruments",
                kTextLength);
        b[1141] = 2;
        b[cfg::Backup] = 1;
        b[cfg::EchoMode] = 2;
        b[cfg::Random] = 100;
        b[cfg::Memory] = 1;
        b[1158] = 1;
        b[cfg::FileRequester] = 1;
        PutText(b, cfg::DBasePath, "Macintosh HD:Development:Tonevault:VTData", kTextLength);
        PutText(b, cfg::LibPath, "Macintosh HD:Development:Tonevault:VTData", kTextLength);
        PutText(b, cfg::LibMatch, "*.*", 72);
        b[1750] = 0x30;
        b[1751] = 0x03;
        PutText(b, cfg::WorkMatch, "*.KLW", 6);
        b[7216] = 1;
        // 200 would fit a byte, but these fields are read as two bytes by ShortField, so both have
        // to be set.
        for (unsigned offset : {cfg::GrpSplit, cfg::DBaseSplit, cfg::BankSplit, cfg::LibSplit})
            PutWord(b, offset, 200);
        b[cfg::UpdatePatch] = 1;
        static const BYTE colours[64] = {
            0xC0, 0xC0, 0xC0, 0, 0x00, 0x00, 0x00, 0, 0xFF, 0x00, 0x00, 0, 0x00, 0x00, 0xFF, 0,
            0x00, 0xFF, 0x00, 0, 0x00, 0xF0, 0xFF, 0, 0xFF, 0x00, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0,
            0x7F, 0x7F, 0x7F, 0, 0xC0, 0xC0, 0xC0, 0, 0x7F, 0x00, 0x00, 0, 0x00, 0x00, 0x7F, 0,
            0x00, 0x7F, 0x00, 0, 0x00, 0x70, 0x7F, 0, 0x7F, 0x00, 0x7F, 0, 0x60, 0x60, 0x60, 0};
        std::memcpy(b + cfg::ColourTable, colours, sizeof colours);
        b[cfg::Refresh] = 25;
        // This 1 does not outlast InitConfig: "Bank Audition" is listed in kIniFields with a
        // fallback of 0. The default of a listed field has to be changed in that table to have an
        // effect.
        b[cfg::BankAudition] = 1;
        b[cfg::BankViewMode] = 1;
        b[cfg::GroupViewMode] = 3;
        b[cfg::LibAudition] = 1;
        b[cfg::NumericPopup] = 1;
        b[cfg::DisplayParameterHelp] = 1;
        b[cfg::ActivateOnMouseOver] = 1;
        b[cfg::KnobEdit] = 1;
        b[cfg::AutoSaveLoadDesktop] = 1;
        b[cfg::GridW] = 1;
        b[cfg::GridH] = 1;
        b[cfg::ShowSelectedControl] = 1;
        b[cfg::AutoConfigInstruments] = 1;
        b[18076] = 1;
        b[cfg::StoreBitmaps] = 1;
        for (unsigned offset : {cfg::LibNumMix, cfg::LibNumBlend, cfg::LibNumMorph})
            PutWord(b, offset, 50);
        // Eight names of 32 bytes each, the layout MainLibCol reads: i = 2 writes "Tag 3" at
        // cfg::LibCol + 64.
        for (int i = 0; i < 8; ++i) {
            const std::string tag = "Tag " + std::to_string(i + 1);
            PutText(b, cfg::LibCol + 32 * i, tag.c_str(), 32);
        }
        b[cfg::BankSaveCurrentPatchEdits] = 1;
        b[cfg::ApplicationControlBar] = 1;
        b[cfg::BankAuditionPlayTones] = 1;
        b[cfg::BankAuditionVerify] = 1;
        b[cfg::NoMouseLimit] = 1;
        b[cfg::AutoLoadTempElements] = 2;
        b[cfg::AutoSenseOnProgramExecution] = 1;
        b[cfg::UseSynchronizedEditing] = 1;
        b[cfg::AutoHide] = 1;
        b[cfg::ShowTransmitWindow] = 1;
        b[cfg::ReceiveManualBulkDumps] = 1;
        b[cfg::LockToMouse] = 1;
        b[cfg::CreateVstxml] = 1;
        // A position in the name list of CubaseVersion(), not a product number: 8 is "Cubase 10".
        b[cfg::CubaseVersion] = 8;
        b[cfg::ModalPatchNameFiles] = 1;
        b[cfg::DBaseAudition] = 1;
        b[cfg::ZoneAudition] = 1;
        b[cfg::FollowAutomation] = 1;
        // Reads back as -1, because MainIOSItemIndex takes the byte as signed.
        b[cfg::IOSItemIndex] = 0xFF;
        b[cfg::IOSIconBar] = 1;
        b[cfg::IOSEditorPinchScaling] = 1;
        return c;
    }();
    return defaults;
}

// The keys of Preferences.ini that set a field at every start-up.
enum class Width { Byte, Word };
// One key and the field it fills. The fallback is used when the key is missing, so a row replaces
// the built-in default of its field even with an empty INI file. The width has to match the
// accessor that reads the field.
struct IniField {
    const char* section;
    const char* key;
    int fallback;
    unsigned offset;
    Width width;
};
// The rows are applied in InitConfig, before the settings file is read, so a byte the file
// supplies replaces the one set here. The transfer rate shows why Word is needed: 3125 does not
// fit a byte.
const IniField kIniFields[] = {
    {kPrefs, "Mouse Sensitivity", 1, cfg::MouseSens, Width::Byte},
    {kPrefs, "MIDIThru", 2, cfg::EchoMode, Width::Byte},
    {kPrefs, "Auto Load", 0, cfg::AutoGroup, Width::Byte},
    {kPrefs, "Update Patch On Activate", 1, cfg::UpdatePatch, Width::Byte},
    {kPrefs, "Background Mode", 0, cfg::Background, Width::Byte},
    {kPrefs, "Bank Audition", 0, cfg::BankAudition, Width::Byte},
    {kPrefs, "Popup Info", 2, cfg::NumericPopup, Width::Byte},
    {kPrefs, "Activate On Mouse Over", 0, cfg::ActivateOnMouseOver, Width::Byte},
    {kPrefs, "Knob Edit", 1, cfg::KnobEdit, Width::Byte},
    {kPrefs, "Auto Popup", 0, cfg::AutoPopup, Width::Byte},
    {kPrefs, "Smart Controller", 0, cfg::MasterController, Width::Byte},
    {kPrefs, "Auto Save Load Desktop", 1, cfg::AutoSaveLoadDesktop, Width::Byte},
    {kPrefs, "UseParentChild", 1, cfg::ShowParentChild, Width::Byte},
    {kPrefs, "Show Selected Controls", 1, cfg::ShowSelectedControl, Width::Byte},
    {kPrefs, "AutoSense", 0, cfg::AutoConfigInstruments, Width::Byte},
    {kPrefs, "Open Monitor View", 0, cfg::MidiMonitorOpen, Width::Byte},
    {kPrefs, "Open Collection View", 0, cfg::DBaseOpen, Width::Byte},
    {kPrefs, "Store In", 0, cfg::StoreIn, Width::Byte},
    {kPrefs, "Auto Define Patches And Banks", 0, cfg::AutoDefinePatchesAndBanks, Width::Byte},
    {kPrefs, "No Mouse Limit", 1, cfg::NoMouseLimit, Width::Byte},
    {kPrefs, "Auto Load Temp Elements", 2, cfg::AutoLoadTempElements, Width::Byte},
    {kPrefs, "Open Set View", 0, cfg::FileListOpen, Width::Byte},
    {kPrefs, "Auto Sense On Program Execution", 0, cfg::AutoSenseOnProgramExecution,
     Width::Byte},
    {kPrefs, "Use Synchronized Editing", 1, cfg::UseSynchronizedEditing, Width::Byte},
    {kPrefs, "Show Transmit Window", 1, cfg::ShowTransmitWindow, Width::Byte},
    {kPrefs, "Bank Progress Only", 0, cfg::BankProgressOnly, Width::Byte},
    {kPrefs, "Lock to Mouse", 0, cfg::LockToMouse, Width::Byte},
    {kMidiX, "MidiX Delay", 0, cfg::Delay, Width::Word},
    {kMidiX, "MidiX Space", 0, cfg::DelayMidi, Width::Word},
    {kMidiX, "MidiX Slow", 0, cfg::MidiSlow, Width::Word},
    {kMidiX, "UseMIDITime", 1, cfg::UseMidiTime, Width::Byte},
    {kMidiX, "MIDI Transfer Rate", 3125, cfg::TransferRate, Width::Word},
};

}  // namespace

// Cuts the documents folder after its last "/" and adds the folder name: "/home/me/Documents"
// becomes "/home/me/" and then "/home/me/.vst3" or "/home/me/.vst".
std::string DefaultVstFolder(bool vst3)
{
    char home[kTextLength] = {};
    GetDocumentsPath(home, sizeof home);
    char* cut = std::strrchr(home, '/');
    // Besides an empty path this refuses one of a single character, such as "/" alone, and one
    // with no "/" to cut at; the caller then gets an empty text.
    if (home[0] == 0 || home[1] == 0 || cut == nullptr)
        return {};
    cut[1] = 0;
    return std::string(home) + (vst3 ? ".vst3" : ".vst");
}

namespace {

// Step 5 of loading: the user's VST and VST3 folders, "~/.vst" and "~/.vst3" on this platform.
// The home folder is the documents folder less its last level.
void SetVstFolders(BYTE* b)
{
    const std::string vst = DefaultVstFolder(false);
    const std::string vst3 = DefaultVstFolder(true);
    // Both names come from the same home folder, so when one is empty the other is too.
    if (vst.empty())
        return;
    // Fills only entry 0 of the table and sets the count to 1. This happens before the settings
    // file is read, so a list saved there replaces it.
    PutText(b, cfg::VSTPaths, vst.c_str(), kTextLength);
    b[cfg::VSTPathsCount] = 1;
    PutText(b, cfg::VST3Paths, vst3.c_str(), kTextLength);
    b[cfg::VST3PathsCount] = 1;
    // Asked for on each load, even when the settings file then names other folders. The results
    // are not looked at; a folder that exists already is left as it is.
    CreateDirectory(vst.c_str(), nullptr);
    CreateDirectory(vst3.c_str(), nullptr);
}

// Get-or-set of one field: negative reads.
int ByteField(unsigned offset, int v)
{
    // Only the low byte is kept, so 300 stores 44, and the result is the byte as stored rather
    // than v.
    if (v >= 0)
        Block()[offset] = static_cast<BYTE>(v);
    return Block()[offset];
}

// Differs from ByteField only in the result: 255 is stored as 0xFF and comes back as -1. That is
// also the way to store -1, since passing -1 itself only reads.
int SignedByteField(unsigned offset, int v)
{
    if (v >= 0)
        Block()[offset] = static_cast<BYTE>(v);
    return static_cast<signed char>(Block()[offset]);
}

// Values from 0 to 65535 come back unchanged; larger ones lose their upper bits.
int WordField(unsigned offset, int v)
{
    if (v >= 0)
        PutWord(Block(), offset, static_cast<unsigned>(v));
    return static_cast<int>(GetWord(Block(), offset));
}

// Stores as WordField does, but the top bit counts as the sign on the way back: 200 returns as
// 200, 40000 as -25536.
int ShortField(unsigned offset, int v)
{
    if (v >= 0)
        PutWord(Block(), offset, static_cast<unsigned>(v));
    return static_cast<int16_t>(GetWord(Block(), offset));
}

// Stores only values above 0.
int PositiveShortField(unsigned offset, int v)
{
    // Turns 0 and below into -1, which ShortField takes as a read, so such a call leaves the field
    // alone and returns its present value.
    return ShortField(offset, v > 0 ? v : -1);
}

// Stores only values from 0 to max.
int CountField(unsigned offset, int v, int max)
{
    // A v above max becomes a read, so the old count stays: with max 10, passing 12 while the
    // count is 4 leaves and returns 4.
    return ByteField(offset, v <= max ? v : -1);
}

// Points into the live block; nothing is copied. Writing through it changes the setting at once,
// and the writer has to stay within the width of the field.
char* Text(unsigned offset) { return reinterpret_cast<char*>(Block() + offset); }

char* TextEntry(unsigned offset, int i, int count)
{
    // Entry i begins 256 * i bytes into the table, entry 3 at offset + 768. The index is tested
    // before the cast, so a negative one gives null and not a huge offset.
    return i >= 0 && i < count ? Text(offset + kTextLength * static_cast<unsigned>(i)) : nullptr;
}

int IndexedByte(unsigned offset, int count, int i, int v)
{
    // Outside the table nothing is stored and the answer is 0, which a caller cannot tell from a
    // stored 0.
    if (i < 0 || i >= count)
        return 0;
    return ByteField(offset + static_cast<unsigned>(i), v);
}

// The accessors call this after storing a setting that SetEcho takes, so that the transport works
// with the new value.
void UpdateEcho() { MainUpdateEchoMode(-1, -1, -1); }

}  // namespace

// ---- The block ----------------------------------------------------------------------------------

Config* GetConfig() { return &g_config; }
// Hands out the live block, as GetConfig does, and not the built-in defaults: writing through it
// changes the running settings.
Config* GetDfltConfig() { return &g_config; }

// Rebuilds a block from the defaults and Preferences.ini alone; the settings file is laid over it
// by MainLoadConfig. Whatever the block held before is lost, the password and the VST folders
// included.
void InitConfig(Config* block, const char* ini)
{
    BYTE* b = block->m_bytes;
    std::memcpy(b, BuiltInDefaults().m_bytes, kConfigSize);
    b[cfg::Started] = 1;
    b[cfg::UseSynchronizedEditing] = 1;

    for (const IniField& field : kIniFields) {
        // A byte field takes the low eight bits of the number, so 256 in the INI file arrives as
        // 0.
        const int value = GetPrivateProfileInt(field.section, field.key, field.fallback, ini);
        if (field.width == Width::Word)
            PutWord(b, field.offset, static_cast<unsigned>(value));
        else
            b[field.offset] = static_cast<BYTE>(value);
    }
    // The key says "enabled" and the field says "off", so the comparison turns it round: 1 or a
    // missing key stores 0. MainAudition turns it back for its result.
    b[cfg::AuditionOff] = GetPrivateProfileInt(kPrefs, "Bank Audition Enable", 1, ini) == 0;
    // Stored less one: 0 would wrap to 255 tones read from a table of 16.
    const int tones = GetPrivateProfileInt(kPrefs, "Notes to Play", 4, ini);
    // 4 becomes 3; 0 is raised to 1 and stored as 0; 40 is lowered to 16 and stored as 15.
    b[cfg::TonesCount] = static_cast<BYTE>(std::clamp(tones, 1, 16) - 1);
    const int speed = GetPrivateProfileInt(kPrefs, "Playback Speed", 2, ini);
    // Less one here too, which lets the range 1 to 256 fit a byte as 0 to 255.
    b[cfg::TonesSpeed] = static_cast<BYTE>(std::clamp(speed, 1, 256) - 1);
    const int direction = GetPrivateProfileInt(kPrefs, "Mouse Direction", 1, ini);
    // One key sets both fields; MainMouseEdit later changes only the second.
    b[cfg::MouseDirection] = static_cast<BYTE>(direction);
    b[cfg::MouseEdit] = static_cast<BYTE>(direction);
    GetPrivateProfileString(kPrefs, "Background File", "",
                            reinterpret_cast<char*>(b + cfg::BackgroundFile), 256, ini);
    // Room for 126 characters and the ending zero, the same limit MainDefaultFont keeps. An empty
    // field makes that method answer "Verdana".
    GetPrivateProfileString(kPrefs, "Default Font", "",
                            reinterpret_cast<char*>(b + cfg::DefaultFont), 127, ini);
    b[cfg::Ferrule] = GetPrivateProfileInt(kPrefs, "Ferrule", 0, ini) != 0 ? 1 : 0;
}

// Builds the live settings in layers, each written over the one before: defaults, Preferences.ini,
// the VST folders and last the settings file. The order decides which value wins. The bool is not
// used.
void MainLoadConfig(const char* file, const char* ini, bool)
{
    BYTE* b = Block();
    // The password never comes from the file, so the one held in memory survives a reload.
    BYTE password[kPasswordLength];
    std::memcpy(password, b + cfg::AltFtpPassword, kPasswordLength);

    // Overwrites the whole block, hence the password copy taken before it and put back after it.
    InitConfig(&g_config, ini);
    std::memcpy(b + cfg::AltFtpPassword, password, kPasswordLength);
    SetVstFolders(b);
    MIDIDelay = GetPrivateProfileInt(kPrefs, "MIDIDelay", 200, ini);
    // Reads over the block from its first byte. A shorter file leaves the fields past its end as
    // the layers above set them; a missing file leaves all of them.
    MainLoadCfg(file, reinterpret_cast<char*>(b), kConfigSize);
    // Comes after the file, so that the transport gets the final pacing values and not those of
    // the INI file.
    BasicsSetPreferencesParms();
}

// Puts "_v2" before the ending: "Desk.cfg" becomes "Desk_v2.cfg". A name that already ends in
// "_v2.cfg" stays as it is, so a second call changes nothing. Loading and saving both pass through
// here and so meet at the same file.
void CreateNewName(CString& name)
{
    static constexpr const char* kSuffix = "_v2.cfg";
    const int length = name.GetLength();
    const int suffixLength = static_cast<int>(std::strlen(kSuffix));
    if (length >= suffixLength && std::strcmp(name.Right(suffixLength), kSuffix) == 0)
        return;
    // The last four characters are taken as the ending without a look at them; a name shorter than
    // that gets "_v2" in front.
    name.Insert(std::max(0, length - 4), "_v2");
}

// Returns the number of bytes read, or 0 for an empty name or a file that cannot be opened; in
// those two cases the block is untouched. The block has to hold at least length bytes.
int MainLoadCfg(const char* file, char* block, unsigned short length)
{
    if (file == nullptr || file[0] == 0)
        return 0;
    CString name(file);
    CreateNewName(name);
    std::FILE* in = std::fopen(name, "rb");
    if (in == nullptr)
        return 0;
    // The password is never taken from the file (older versions wrote it in the clear, ours
    // writes zeros): the one in memory stays.
    const size_t keep = length > cfg::AltFtpPassword
                            ? std::min<size_t>(kPasswordLength, length - cfg::AltFtpPassword)
                            : 0;
    char password[kPasswordLength];
    // keep is 0 when length ends before the password, and then neither copy moves a byte.
    std::memcpy(password, block + cfg::AltFtpPassword, keep);
    const size_t got = std::fread(block, 1, length, in);
    std::fclose(in);
    // Done after a short read as well; where the file did not reach, this writes the same bytes
    // again.
    std::memcpy(block + cfg::AltFtpPassword, password, keep);
    return static_cast<int>(got);
}

int MainSaveCfg(const char* file, char* block, unsigned short length)
{
    if (file == nullptr || file[0] == 0)
        return 0;
    CString name(file);
    CreateNewName(name);
    // A copy, so that clearing the password touches only what goes to disk and the one in use
    // stays. The length is passed because the block contains zero bytes.
    std::string image(block, length);
    if (length > cfg::AltFtpPassword) {
        const size_t count = std::min<size_t>(kPasswordLength, length - cfg::AltFtpPassword);
        // Zeroed rather than left out, so the fields behind it keep their offsets in the file.
        std::memset(image.data() + cfg::AltFtpPassword, 0, count);
    }

    // A failed write leaves the user's settings as they were.
    return HsWriteFileSafely(name, image.data(), image.size()) ? 1 : 0;
}

// out needs room for 256 bytes. Folder "/p" and base name "Desk" give "/p/Desk.cfg"; MainLoadCfg
// and MainSaveCfg add the "_v2" themselves. An empty result makes both of them return 0 without
// opening a file.
void BuildConfigFilename(char* out)
{
    char folder[kTextLength] = {};
    HsCopyCut(folder, sizeof folder, VTBasics::PreferencesPath);
    // Before start-up has set the folder, the process-wide one; without any, no name at all
    // (never one at the root or in the working folder).
    if (folder[0] == 0)
        mainGetPreferencesPath(folder, sizeof folder);
    out[0] = 0;
    if (folder[0] != 0)
        std::snprintf(out, kTextLength, "%s",
                      (std::string(folder) + "/" + VTBasics::ConfigStr + ".cfg").c_str());
}

// Passes the five pacing fields of the block to the transport. It runs after a load and after a
// store by MainDelay, MainDelayMidi or MainMidiSlow; code that writes these fields in another way
// has to call it itself.
void BasicsSetPreferencesParms()
{
    const BYTE* b = Block();
    TransportServices().SetPacing(static_cast<WORD>(GetWord(b, cfg::Delay)),
                                  static_cast<WORD>(GetWord(b, cfg::DelayMidi)),
                                  static_cast<WORD>(GetWord(b, cfg::MidiSlow)),
                                  b[cfg::UseMidiTime],
                                  static_cast<WORD>(GetWord(b, cfg::TransferRate)));
}

void MainUpdateEchoMode(char port, char channel, char portIn)
{
    // Only environment 0 sends anything. The value is -1 until start-up has set it and differs
    // from 0 in the plug-ins, so calls made there have no effect.
    if (VTBasics::Environment != 0)
        return;
    const BYTE* b = Block();
    // Bit 0 stands for real-time events and bit 1 for local off; with both set the flags are 3.
    const int flags = (b[cfg::IncludeRealTimeEvents] ? 1 : 0) | (b[cfg::MidiThruLocalOff] ? 2 : 0);
    // Plain char is unsigned on some platforms, where a -1 arrives as 255; the casts turn it back
    // into -1.
    TransportServices().SetEcho(b[cfg::EchoMode], b[cfg::PortIn], b[cfg::PortOut],
                                b[cfg::MidiChannel], flags, static_cast<signed char>(port),
                                static_cast<signed char>(channel),
                                static_cast<signed char>(portIn));
}

int MainBackground(int v) { return ByteField(cfg::Background, v); }
int MainStoreBitmaps(int v) { return ByteField(cfg::StoreBitmaps, v); }

// Holds the whole int, not cut to a byte like most fields of the block.
int deleteKL9onExit(int v)
{
    if (v >= 0)
        g_deleteKL9onExit = v;
    return g_deleteKL9onExit;
}

// ---- Loading and saving through the services object ---------------------------------------------

void VTBasics::LoadConfig()
{
    // 256 bytes, the most that BuildConfigFilename writes.
    char name[kTextLength];
    BuildConfigFilename(name);
    // Called with an empty name too: the defaults and Preferences.ini still apply, and only the
    // file is skipped.
    MainLoadConfig(name, PreferencesIni, false);
}

// Returns 1 when the file was written, and 0 when there is no folder for it or the write failed.
int VTBasics::SaveConfig()
{
    char name[kTextLength];
    BuildConfigFilename(name);
    return MainSaveCfg(name, reinterpret_cast<char*>(Block()), kConfigSize);
}

void VTBasics::SetConfig(Config*, bool) {}
Config* VTBasics::GetConfig() { return &g_config; }
int VTBasics::MainConfig(int) { return 1; }
// A view of bytes inside the block, so changes made through the pointer are live and go out with
// the next SaveConfig.
tagLOGFONT* VTBasics::MainLogFont()
{
    return reinterpret_cast<tagLOGFONT*>(Block() + cfg::LogFont);
}

void VTBasics::MainSetConfig()
{
    // Applied again as stored. (Inverting the byte first would leave it inverted wherever
    // MainEchoMode refuses to store, as in the plug-ins.)
    MainEchoMode(Block()[cfg::EchoMode]);
}

// Has no effect; SaveConfig is the call that writes the file.
void VTBasics::MainSaveConfig() {}

// ---- Texts and tables ---------------------------------------------------------------------------

char* VTBasics::MainGetFilePath() { return Text(cfg::FilePath); }
// The same field as MainGetFilePath, so a change made through one pointer is seen through the
// other.
char* VTBasics::GetMainFilePath() { return Text(cfg::FilePath); }

// A null argument skips that text. The pointers lead into the block, where the folder and file
// fields are 256 bytes wide but the pattern only 6.
void VTBasics::MainGetSetupInfo(char** folder, char** file, char** pattern)
{
    if (folder != nullptr)
        *folder = Text(cfg::SetupFolder);
    if (file != nullptr)
        *file = Text(cfg::SetupFile);
    if (pattern != nullptr)
        *pattern = Text(cfg::SetupMatch);
}

BYTE* VTBasics::MainGetColourMap() { return Block() + cfg::ColourMap; }
char* VTBasics::MainGetDBaseMatch() { return Text(cfg::DBaseMatch); }
char* VTBasics::MainGetDFileMatch() { return Text(cfg::DFileMatch); }
char* VTBasics::MainGetDBasePath() { return Text(cfg::DBasePath); }
char* VTBasics::MainGetLibPath() { return Text(cfg::LibPath); }
// This field is 72 bytes wide, where the other match patterns have 6.
char* VTBasics::MainGetLibMatch() { return Text(cfg::LibMatch); }
char* VTBasics::MainGetWorkPath() { return Text(cfg::WorkPath); }
char* VTBasics::MainGetWorkMatch() { return Text(cfg::WorkMatch); }
char* VTBasics::MainBackgroundFile() { return Text(cfg::BackgroundFile); }
char* VTBasics::MainIOSFilename() { return Text(cfg::IOSFilename); }
char* VTBasics::MainGetAltFtpSite() { return Text(cfg::AltFtpSite); }
char* VTBasics::MainGetAltFtpDirectory() { return Text(cfg::AltFtpDirectory); }
char* VTBasics::MainGetAltFtpUsername() { return Text(cfg::AltFtpUsername); }
// Kept in memory only: saving writes zeros in its place and loading passes over it. It is
// therefore empty at the start of a run until something writes through this pointer.
char* VTBasics::MainGetAltFtpPassword() { return Text(cfg::AltFtpPassword); }
char* VTBasics::MainGetLastSetFile() { return Text(cfg::LastSetFile); }
char* VTBasics::MainGetLastSetPath() { return Text(cfg::LastSetPath); }
char* VTBasics::MainSonarFiles(int i) { return TextEntry(cfg::SonarFiles, i, 10); }
char* VTBasics::MainCubaseFiles(int i) { return TextEntry(cfg::CubaseFiles, i, 10); }
// Twenty entries, where the other file and folder tables have ten; MainXMLFilesCount keeps the
// same limit.
char* VTBasics::MainXMLFiles(int i) { return TextEntry(cfg::XMLFiles, i, 20); }
// Entry 0 is the folder from SetVstFolders, unless the settings file put another there.
char* VTBasics::MainVSTPaths(int i) { return TextEntry(cfg::VSTPaths, i, 10); }
char* VTBasics::MainVST3Paths(int i) { return TextEntry(cfg::VST3Paths, i, 10); }

// These entries lie 32 bytes apart, so TextEntry with its step of 256 cannot be used. Entry 7
// begins at 224.
char* VTBasics::MainLibCol(int i)
{
    return i >= 0 && i < 8 ? Text(cfg::LibCol + 32 * static_cast<unsigned>(i)) : nullptr;
}

// A null or empty name only reads, so the field cannot be emptied through here. The result points
// into the block, or to the constant "Verdana" while the field is empty; do not pass the field's
// own pointer back as name, since it is cleared before the copy.
const char* VTBasics::MainDefaultFont(const char* name)
{
    char* field = Text(cfg::DefaultFont);
    if (name != nullptr && name[0] != 0) {
        std::memset(field, 0, 127);
        // strncpy adds no ending zero to a name it cuts; the 127th byte, left zero by the memset,
        // serves as one.
        std::strncpy(field, name, 126);
    }
    return field[0] != 0 ? field : "Verdana";
}

const char* VTBasics::CubaseVersion()
{
    static const char* const kNames[] = {"Cubase SX 2", "Cubase SX 3", "Cubase 4", "Cubase 5",
                                         "Cubase 6",    "Cubase 7",    "Cubase 8", "Cubase 9",
                                         "Cubase 10",   "Cubase 11"};
    const BYTE version = Block()[cfg::CubaseVersion];
    // The stored byte may lie past the list; 10 or more gives an empty text.
    return version < std::size(kNames) ? kNames[version] : "";
}

// Mode -1 reads and any other mode stores. rect holds left, top, width and height in that order.
// The result is 0 for a bad index, a null rect or, when reading, an entry without a usable size.
int VTBasics::MainGetLeftTop(short mode, short i, short* rect)
{
    if (i < 0 || i >= 10 || rect == nullptr)
        return 0;
    // Each of the four tables holds two-byte values, so window 3 lies 6 bytes into each.
    const unsigned at = 2 * static_cast<unsigned>(i);
    const unsigned fields[4] = {cfg::WinLeft + at, cfg::WinTop + at, cfg::WinWidth + at,
                                cfg::WinHeight + at};
    if (mode == -1) {
        // A width or height below 1 counts as "no placement stored". The return comes before rect
        // is touched, so the caller's own values stay.
        if (static_cast<int16_t>(GetWord(Block(), fields[2])) < 1 ||
            static_cast<int16_t>(GetWord(Block(), fields[3])) < 1)
            return 0;
        for (int k = 0; k < 4; ++k)
            rect[k] = static_cast<short>(GetWord(Block(), fields[k]));
        return 1;
    }
    // Negative positions survive the trip: -8 is stored as 0xFFF8 and read back as -8.
    for (int k = 0; k < 4; ++k)
        PutWord(Block(), fields[k], static_cast<unsigned short>(rect[k]));
    return 1;
}

// Mode -1 reads and any other mode stores. When reading, the whole field is copied, so each buffer
// passed needs room for 256 bytes.
int VTBasics::MainGetSeqPathFile(short mode, short i, char* folder, char* file)
{
    if (i < 0 || i >= 10)
        return 0;
    char* folderField = Text(cfg::SeqPaths + kTextLength * static_cast<unsigned>(i));
    char* fileField = Text(cfg::SeqFiles + kTextLength * static_cast<unsigned>(i));
    if (mode == -1) {
        if (folder != nullptr)
            std::memcpy(folder, folderField, kTextLength);
        if (file != nullptr)
            std::memcpy(file, fileField, kTextLength);
        // Tells whether the entry names a file; the buffers have been filled even when this is 0.
        return fileField[0] != 0;
    }
    const unsigned entry = kTextLength * static_cast<unsigned>(i);
    // A null argument leaves its half of the entry as it was, so the folder and the file can be
    // set separately.
    if (folder != nullptr)
        PutText(Block(), cfg::SeqPaths + entry, folder, kTextLength);
    if (file != nullptr)
        PutText(Block(), cfg::SeqFiles + entry, file, kTextLength);
    return 1;
}

// ---- Accessors with their own rules -------------------------------------------------------------

int VTBasics::MainAudition(int v)
{
    // v goes in as the "off" flag while the result is the "on" state: MainAudition(0) returns 1
    // and MainAudition(1) returns 0. A negative v changes nothing.
    ByteField(cfg::AuditionOff, v);
    return Block()[cfg::AuditionOff] == 0 ? 1 : 0;
}

int VTBasics::MainEchoMode(int v)
{
    // Outside environment 0 nothing is stored and the answer is 0, whatever the block holds.
    if (VTBasics::Environment != 0)
        return 0;
    if (v >= 0) {
        // Modes 1 and 3 are not offered any more; they mean 2.
        ByteField(cfg::EchoMode, v == 1 || v == 3 ? 2 : v);
        UpdateEcho();
    }
    return Block()[cfg::EchoMode];
}

// The store has to come before UpdateEcho, because MainUpdateEchoMode takes the channel from the
// block. A plain read leaves the transport alone.
int VTBasics::MainMidiChannel(int v)
{
    ByteField(cfg::MidiChannel, v);
    if (v >= 0)
        UpdateEcho();
    return Block()[cfg::MidiChannel];
}

int VTBasics::MainPortOut(int v)
{
    ByteField(cfg::PortOut, v);
    if (v >= 0)
        UpdateEcho();
    return Block()[cfg::PortOut];
}

// This byte becomes bit 0 of the flags in MainUpdateEchoMode, so a store is followed by an echo
// update.
int VTBasics::MainIncludeRealTimeEvents(int v)
{
    ByteField(cfg::IncludeRealTimeEvents, v);
    if (v >= 0)
        UpdateEcho();
    return Block()[cfg::IncludeRealTimeEvents];
}

// One index covers four fields: 0 is the count, 1 the speed, 2 to 17 the notes and 18 to 33 the
// velocities. Index 20 is therefore the third velocity (20 - 18 = 2). Any other index stores
// nothing and returns 0.
int VTBasics::MainTonesData(int v, int index)
{
    if (index < 0 || index >= 34)
        return 0;
    // The audition code plays count + 1 tones from a table of 16: keep the count inside it,
    // whatever an older settings file holds.
    if (index == 0)
        return std::min(ByteField(cfg::TonesCount, v >= 0 ? std::min(v, 15) : -1), 15);
    if (index == 1)
        return ByteField(cfg::TonesSpeed, v);
    if (index < 18)
        return ByteField(cfg::TonesNotes + static_cast<unsigned>(index - 2), v);
    return ByteField(cfg::TonesVelocities + static_cast<unsigned>(index - 18), v);
}

// The value is stored in every environment, but outside environment 0 the answer is 0.
int VTBasics::MainNumericPopup(int v)
{
    ByteField(cfg::NumericPopup, v);
    return VTBasics::Environment != 0 ? 0 : Block()[cfg::NumericPopup];
}

// A stored 0 is reported as 1, so callers do not get a grid step of zero; the byte itself stays 0.
int VTBasics::MainGridW(int v)
{
    const int field = ByteField(cfg::GridW, v);
    return field == 0 ? 1 : field;
}

int VTBasics::MainGridH(int v)
{
    const int field = ByteField(cfg::GridH, v);
    return field == 0 ? 1 : field;
}

int VTBasics::MainApplicationControlBar(int v)
{
    if (v >= 0 && v != Block()[cfg::ApplicationControlBar])
        ByteField(cfg::ApplicationControlBar, v);
    return Block()[cfg::ApplicationControlBar];
}

// A store reaches the transport at once through BasicsSetPreferencesParms, which sends all five
// pacing values again. MainDelayMidi and MainMidiSlow work the same way.
int VTBasics::MainDelay(int v)
{
    const int field = WordField(cfg::Delay, v);
    if (v >= 0)
        BasicsSetPreferencesParms();
    return field;
}

int VTBasics::MainDelayMidi(int v)
{
    const int field = WordField(cfg::DelayMidi, v);
    if (v >= 0)
        BasicsSetPreferencesParms();
    return field;
}

int VTBasics::MainMidiSlow(int v)
{
    const int field = WordField(cfg::MidiSlow, v);
    if (v >= 0)
        BasicsSetPreferencesParms();
    return field;
}

// Any store writes 1 and the answer is 1 in every case, so this call cannot switch the setting
// off.
int VTBasics::MainIOSEditorPinchScaling(int v)
{
    if (v >= 0)
        Block()[cfg::IOSEditorPinchScaling] = 1;
    return 1;
}

// Holds the whole int outside the block, so SaveConfig does not keep it.
int VTBasics::MainHelpState(int v)
{
    if (v >= 0)
        g_helpState = v;
    return g_helpState;
}

// Store, then always 0.
int VTBasics::MainBackup(int v) { ByteField(cfg::Backup, v); return 0; }
// For these methods the 0 says nothing about the setting; the stored value has to be read from the
// block.
int VTBasics::MainAutoSave(int v) { ByteField(cfg::AutoSave, v); return 0; }
int VTBasics::MainSonarNameServer(int v) { ByteField(cfg::SonarNameServer, v); return 0; }
int VTBasics::MainCubaseNameServer(int v) { ByteField(cfg::CubaseNameServer, v); return 0; }
int VTBasics::MainXMLNameServer(int v) { ByteField(cfg::XMLNameServer, v); return 0; }
int VTBasics::MainAutoGroup(int v) { ByteField(cfg::AutoGroup, v); return 0; }
int VTBasics::AutoClosePluginDlg(int v) { ByteField(cfg::AutoClosePluginDlg, v); return 0; }

// Fixed results.
int VTBasics::MainDrvDisplayMode(int) { return 0; }
// The block's CreateVstxml byte, 1 by default, is not consulted.
int VTBasics::MainCreateVstxml(int) { return 0; }
int VTBasics::MainEnlarge(int) { return 0; }
int VTBasics::MainWinActivate(int) { return 0; }
// Fixed at 0, unlike MainBankSplitInGroup, which reads and stores its byte.
int VTBasics::MainBankSplitInGroupStatic() { return 0; }
int VTBasics::MainAutoUpdate(int) { return 1; }
int VTBasics::MainMotion(int) { return 0; }
int VTBasics::MainFastLoad(int) { return 0; }
int VTBasics::MainInterrupt(int) { return 0; }
int VTBasics::MainMidiType(int) { return 0; }
void VTBasics::MainConfigSetTemplatePath(char*) {}

// Read only.
int VTBasics::MainEchoChannel() { return Block()[cfg::MidiChannel]; }
// The same byte that MainEchoChannel reads and MainMidiChannel stores.
int VTBasics::GetMainMidiChannel() { return Block()[cfg::MidiChannel]; }
int VTBasics::GetBankProgressOnly() { return Block()[cfg::BankProgressOnly]; }

// Signed.
int VTBasics::MainMouseSens(int v) { return SignedByteField(cfg::MouseSens, v); }
int VTBasics::MainIOSItemIndex(int v) { return SignedByteField(cfg::IOSItemIndex, v); }

// Stored only in range.
int VTBasics::MainGetSynCompileSize(int v)
{
    // 0 and below only read, so the size cannot be set to zero here. Read as unsigned, it can go
    // up to 65535.
    return WordField(cfg::SynCompileSize, v > 0 ? v : -1);
}
// The three LibNum fields start at 50 and refuse 0 and below. They are signed, so a stored value
// above 32767 comes back negative.
int VTBasics::MainLibNumMix(int v) { return PositiveShortField(cfg::LibNumMix, v); }
int VTBasics::MainLibNumBlend(int v) { return PositiveShortField(cfg::LibNumBlend, v); }
int VTBasics::MainLibNumMorph(int v) { return PositiveShortField(cfg::LibNumMorph, v); }
// The limits of the five counts are the table sizes used by the matching text accessors:
// MainSonarFilesCount(11) leaves the count as it was, since MainSonarFiles ends at entry 9.
int VTBasics::MainSonarFilesCount(int v) { return CountField(cfg::SonarFilesCount, v, 10); }
int VTBasics::MainCubaseFilesCount(int v) { return CountField(cfg::CubaseFilesCount, v, 10); }
int VTBasics::MainXMLFilesCount(int v) { return CountField(cfg::XMLFilesCount, v, 20); }
int VTBasics::MainVSTPathsCount(int v) { return CountField(cfg::VSTPathsCount, v, 10); }
int VTBasics::MainVST3PathsCount(int v) { return CountField(cfg::VST3PathsCount, v, 10); }

// Indexed: the index first, then the value.
int VTBasics::MainSeqPort(int i, int v) { return IndexedByte(cfg::SeqPort, 18, i, v); }
// Sixteen entries here against eighteen in MainSeqPort, so indexes 16 and 17 have a port but no
// channel.
int VTBasics::MainSeqChannel(int i, int v) { return IndexedByte(cfg::SeqChannel, 16, i, v); }
int VTBasics::MainPluginRegister(int i, int v) { return IndexedByte(cfg::PluginRegister, 8, i, v); }
int VTBasics::MainPluginUnRegister(int i, int v)
{
    return IndexedByte(cfg::PluginUnRegister, 8, i, v);
}

// ---- Plain accessors: negative reads, any other value stores ------------------------------------

int VTBasics::MainUpdatePatch(int v) { return ByteField(cfg::UpdatePatch, v); }
// Like the other ByteField accessors here it keeps 0 to 255 and does not test the range: 256 would
// be stored as 0.
int VTBasics::MainAutoSaveLoadDesktop(int v) { return ByteField(cfg::AutoSaveLoadDesktop, v); }
int VTBasics::MainUseSynchronizedEditing(int v)
{
    return ByteField(cfg::UseSynchronizedEditing, v);
}
int VTBasics::MainVerify(int v) { return ByteField(cfg::Verify, v); }
// Stored without an echo update, unlike MainPortOut; the transport gets the new port with the next
// MainUpdateEchoMode.
int VTBasics::MainPortIn(int v) { return ByteField(cfg::PortIn, v); }
int VTBasics::MainRandom(int v) { return ByteField(cfg::Random, v); }
int VTBasics::MainPatchBayChannel(int v) { return ByteField(cfg::PatchBayChannel, v); }
int VTBasics::MainRightMouseButton(int v) { return ByteField(cfg::RightMouseButton, v); }
int VTBasics::MainPlayAfterEdit(int v) { return ByteField(cfg::PlayAfterEdit, v); }
int VTBasics::MainPBayRevert(int v) { return ByteField(cfg::PBayRevert, v); }
// Two bytes wide and unsigned, so numbers up to 65535 come back as they were stored.
int VTBasics::MainPBayRevertNum(int v) { return WordField(cfg::PBayRevertNum, v); }
// The four split positions are signed words and start at 200; a negative one cannot be stored
// directly, since a negative v reads.
int VTBasics::MainGrpSplit(int v) { return ShortField(cfg::GrpSplit, v); }
int VTBasics::MainDBaseSplit(int v) { return ShortField(cfg::DBaseSplit, v); }
int VTBasics::MainBankSplit(int v) { return ShortField(cfg::BankSplit, v); }
int VTBasics::MainLibSplit(int v) { return ShortField(cfg::LibSplit, v); }
int VTBasics::MainRefresh(int v) { return ByteField(cfg::Refresh, v); }
int VTBasics::MainAutoSaveMinutes(int v) { return ByteField(cfg::AutoSaveMinutes, v); }
int VTBasics::MainBankAudition(int v) { return ByteField(cfg::BankAudition, v); }
int VTBasics::MainBankDnDMode(int v) { return ByteField(cfg::BankDnDMode, v); }
int VTBasics::MainBankDnDExtMode(int v) { return ByteField(cfg::BankDnDExtMode, v); }
int VTBasics::MainLibAddMode(int v) { return ByteField(cfg::LibAddMode, v); }
int VTBasics::MainLibAddSortMode(int v) { return ByteField(cfg::LibAddSortMode, v); }
int VTBasics::MainBankRespondToPatchChange(int v)
{
    return ByteField(cfg::BankRespondToPatchChange, v);
}
int VTBasics::MainNoRegExtensions(int v) { return ByteField(cfg::NoRegExtensions, v); }
int VTBasics::MainBankViewMode(int v) { return ByteField(cfg::BankViewMode, v); }
int VTBasics::MainLibViewMode(int v) { return ByteField(cfg::LibViewMode, v); }
int VTBasics::MainDBaseViewMode(int v) { return ByteField(cfg::DBaseViewMode, v); }
int VTBasics::MainGroupViewMode(int v) { return ByteField(cfg::GroupViewMode, v); }
int VTBasics::MainLibAudition(int v) { return ByteField(cfg::LibAudition, v); }
int VTBasics::MainDrvOldDisplayStyle(int v) { return ByteField(cfg::DrvOldDisplayStyle, v); }
int VTBasics::MainDisplayParameterHelp(int v) { return ByteField(cfg::DisplayParameterHelp, v); }
int VTBasics::MainActivateOnMouseOver(int v) { return ByteField(cfg::ActivateOnMouseOver, v); }
// Its value after InitConfig comes from the INI key "Mouse Direction".
int VTBasics::MainMouseEdit(int v) { return ByteField(cfg::MouseEdit, v); }
int VTBasics::MainKnobEdit(int v) { return ByteField(cfg::KnobEdit, v); }
int VTBasics::MainAutoPopup(int v) { return ByteField(cfg::AutoPopup, v); }
// The INI key behind this field is "Smart Controller".
int VTBasics::MainMasterController(int v) { return ByteField(cfg::MasterController, v); }
int VTBasics::MainGridDefault(int v) { return ByteField(cfg::GridDefault, v); }
int VTBasics::MainShowParentChildRelationships(int v) { return ByteField(cfg::ShowParentChild, v); }
int VTBasics::MainShowSelectedControl(int v) { return ByteField(cfg::ShowSelectedControl, v); }
int VTBasics::MainEditPatchUsingPatchNumber(int v)
{
    return ByteField(cfg::EditPatchUsingPatchNumber, v);
}
// Set from the INI key "AutoSense"; the similar "Auto Sense On Program Execution" belongs to
// MainAutoSenseOnProgramExecution.
int VTBasics::MainAutoConfigInstruments(int v) { return ByteField(cfg::AutoConfigInstruments, v); }
int VTBasics::MainBankSaveCurrentPatchEdits(int v)
{
    return ByteField(cfg::BankSaveCurrentPatchEdits, v);
}
int VTBasics::MainAutoAddRomBanks(int v) { return ByteField(cfg::AutoAddRomBanks, v); }
int VTBasics::MainBankSplitInGroup(int v) { return ByteField(cfg::BankSplitInGroup, v); }
int VTBasics::MainPchPopupSelect(int v) { return ByteField(cfg::PchPopupSelect, v); }
int VTBasics::MainMidiMonitorOpen(int v) { return ByteField(cfg::MidiMonitorOpen, v); }
// Set from the INI key "Open Collection View", as MainFileListOpen is from "Open Set View".
int VTBasics::MainDBaseOpen(int v) { return ByteField(cfg::DBaseOpen, v); }
int VTBasics::MainFileListOpen(int v) { return ByteField(cfg::FileListOpen, v); }
int VTBasics::MainBankAuditionPlayTones(int v) { return ByteField(cfg::BankAuditionPlayTones, v); }
int VTBasics::MainBankAuditionVerify(int v) { return ByteField(cfg::BankAuditionVerify, v); }
int VTBasics::MainStoreIn(int v) { return ByteField(cfg::StoreIn, v); }
int VTBasics::MainAutoDefinePatchesAndBanks(int v)
{
    return ByteField(cfg::AutoDefinePatchesAndBanks, v);
}
int VTBasics::MainNoMouseLimit(int v) { return ByteField(cfg::NoMouseLimit, v); }
int VTBasics::MainAutoLoadTempElements(int v) { return ByteField(cfg::AutoLoadTempElements, v); }
int VTBasics::MainAutoSenseOnProgramExecution(int v)
{
    return ByteField(cfg::AutoSenseOnProgramExecution, v);
}
int VTBasics::MainToolbarCorner(int v) { return ByteField(cfg::ToolbarCorner, v); }
int VTBasics::MainMidiXPort(int v) { return ByteField(cfg::MidiXPort, v); }
int VTBasics::MainAutoHide(int v) { return ByteField(cfg::AutoHide, v); }
// Takes the position in the list of CubaseVersion(), where 9 is "Cubase 11", and not the number in
// the product's name.
int VTBasics::MainCubaseVersion(int v) { return ByteField(cfg::CubaseVersion, v); }
int VTBasics::ShowTransmitWindow(int v) { return ByteField(cfg::ShowTransmitWindow, v); }
int VTBasics::PatchBayMode(int v) { return ByteField(cfg::PatchBayMode, v); }
int VTBasics::MainCreateProToolsMidnamFiles(int v)
{
    return ByteField(cfg::CreateProToolsMidnamFiles, v);
}
int VTBasics::MainLeftHandTouch(int v) { return ByteField(cfg::LeftHandTouch, v); }
int VTBasics::MainTouchScreenEditing(int v) { return ByteField(cfg::TouchScreenEditing, v); }
int VTBasics::MainOscLimits(int v) { return ByteField(cfg::OscLimits, v); }
int VTBasics::MainReceiveManualBulkDumps(int v)
{
    return ByteField(cfg::ReceiveManualBulkDumps, v);
}
int VTBasics::MainHideUAC(int v) { return ByteField(cfg::HideUAC, v); }
int VTBasics::MainLockToMouse(int v) { return ByteField(cfg::LockToMouse, v); }
int VTBasics::MainInvertScrollWheelInput(int v)
{
    return ByteField(cfg::InvertScrollWheelInput, v);
}
int VTBasics::RouteToEditor(int v) { return ByteField(cfg::RouteToEditor, v); }
int VTBasics::RouteToEditorMidiPort(int v) { return ByteField(cfg::RouteToEditorMidiPort, v); }
// Becomes bit 1 of the echo flags; the store alone does not send it, the next MainUpdateEchoMode
// does.
int VTBasics::MainMidiThruLocalOff(int v) { return ByteField(cfg::MidiThruLocalOff, v); }
int VTBasics::MainModalPatchNameFiles(int v) { return ByteField(cfg::ModalPatchNameFiles, v); }
// A word field, 4 by default, so values above 255 are kept whole.
int VTBasics::MainPatchBayTimeOut(int v) { return WordField(cfg::PatchBayTimeOut, v); }
int VTBasics::MainMemory(int v) { return ByteField(cfg::Memory, v); }
int VTBasics::MainFileRequester(int v) { return ByteField(cfg::FileRequester, v); }
int VTBasics::MainDfltPBayPort(int v) { return ByteField(cfg::DfltPBayPort, v); }
int VTBasics::MainBlockMemoryWarning(int v) { return ByteField(cfg::BlockMemoryWarning, v); }
// Has no argument to store with: InitConfig sets the byte to 0 or 1 from the INI key "Ferrule",
// and a settings file read afterwards may replace it.
bool VTBasics::isFerrule() { return Block()[cfg::Ferrule] != 0; }
int VTBasics::MainDBaseAudition(int v) { return ByteField(cfg::DBaseAudition, v); }
int VTBasics::MainZoneAudition(int v) { return ByteField(cfg::ZoneAudition, v); }
int VTBasics::MainFollowAutomation(int v) { return ByteField(cfg::FollowAutomation, v); }
int VTBasics::MainIOSEditMode(int v) { return ByteField(cfg::IOSEditMode, v); }
int VTBasics::MainIOSKeyboard(int v) { return ByteField(cfg::IOSKeyboard, v); }
int VTBasics::MainIOSIconBar(int v) { return ByteField(cfg::IOSIconBar, v); }
