// The template loader: the chunk walk, the descrambler and the control workers. Every count and
// length of a file is checked against the bytes it has; what is whole is loaded and the rest
// reported on the monitor.
#include "templates/VTTemplate.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Controls.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// Layers 0 to 2999 get a list of their own in BuildLayerLists.
constexpr int kTemplateLayerCount = 3000;
// Fifteen batches of equal size and one for the remainder; the split in ReadControls depends on
// this number.
constexpr int kBatches = 16;
// Records of a batch below which waking a worker for it costs more than loading it (a record
// loads in about a microsecond).
constexpr unsigned kRecordsWorthAWorker = 32;
// While the workers run, the progress control shows how far they are this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

// Numbers in the file have their highest byte first, so the bytes 0, 0, 1, 2 read as 258. Reading
// byte by byte also works at odd addresses, which chunks with names of any length produce.
DWORD Long(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]; }
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

}  // namespace

VTTemplate::VTTemplate(TVTEdit* window, Synth* info)
    : m_pWindow(window), m_pInfo(info), m_pTables(&WJDescrambleTables())
{
    m_controls.SetOwner(window);
    m_controls.SetTemplate(this);
    InitializeTemplate();
}

VTTemplate::~VTTemplate()
{
    ReleaseTemplate();
}

void VTTemplate::InitializeTemplate()
{
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
    m_offsetX = m_offsetY = m_pluginIdOffset = 0;
    m_hasCustomSkin = 0;
    // m_pSkin may point into m_skin, so it is cleared before that skin is dropped below.
    m_pSkin = nullptr;
    // FreeSkin needs the data object to be there still, so it comes before the reset.
    if (m_skinData)
        FreeSkin(m_skinData.get());
    m_skinData.reset();
    m_skin.reset();
    m_macros.clear();
    m_macroLengths.clear();
    m_dataIniPath.Clear();
    m_instrIniPath.Clear();
    m_bitmapsCreated = 0;
    m_multiStringList.RemoveAll();
    m_multiTable.RemoveAll();
}

// The table gives a direct answer for the ids it holds. An id outside it, a negative one or one
// with an empty place is looked up in the control list instead.
VTControl* VTTemplate::GetControlByID(int id)
{
    if (id >= 0 && id < static_cast<int>(m_controlsById.size()) && m_controlsById[static_cast<size_t>(id)])
        return m_controlsById[static_cast<size_t>(id)];
    return m_controls.GetControlByID(id);
}

// ---- Descrambler ------------------------------------------------------------------------------

void VTTemplate::WJDecrypt(BYTE* buffer, unsigned length, int slot, VTWndo* record)
{
    if (slot < 0 || slot > 7)
        return;
    // Without a record the keys come from the template's own m_wndo; a merge passes the record
    // read from the merged file.
    const VTWndo& r = record ? *record : m_wndo;
    const int key = slot < 8 ? r.m_keys[slot] : 0;
    if (key == 0) {
        HsDebugTrace("Warning! No Decrypt ");
        return;
    }
    // A table count the program does not have is taken as all of its tables.
    const int tables = r.m_tableCount >= 1 && r.m_tableCount <= kWJTableCount ? r.m_tableCount
                                                                             : kWJTableCount;
    // The counter of a slot runs on from call to call, so buffers of one slot have to be
    // descrambled in file order and once each. LoadTemplateBuffer sets all counters back to 0.
    int& counter = m_counters[slot];
    for (unsigned at = 0, block = 0; at < length; at += 16, ++block) {
        // Each block of 16 bytes is replaced through its own table. With key 5, counter 0 and 40
        // bytes, the blocks at 0, 16 and 32 use tables 4, 5 and 6, if there are that many; beyond
        // the last table the choice wraps to the first.
        const auto& table = m_pTables->t[(key + counter - 1 + static_cast<int>(block)) % tables];
        const unsigned end = std::min(length, at + 16);
        for (unsigned i = at; i < end; ++i)
            buffer[i] = table[buffer[i]];
    }
    // The step is not the number of blocks: 40 bytes add 3, but 32 bytes, which are two blocks,
    // also add 3. The next buffer of the slot is read wrongly if this is changed to a rounded
    // count.
    counter += static_cast<int>(length / 16) + 1;
}

// ---- Loading ----------------------------------------------------------------------------------

char* VTTemplate::LoadTemplateIntoMemory(const char* path, unsigned& length)
{
    // The length stays 0 unless the whole file was read. The caller owns the returned buffer and
    // gives it back with FreeMem and this same length.
    length = 0;
    if (!path)
        return nullptr;
    std::string native = path;
    Win2PosixPath(native.data(), false);
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return nullptr;
    char* buffer = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // An empty file gives no buffer, just as one that cannot be opened. The upper bound keeps
        // the size within what the unsigned casts and later int arithmetic can hold.
        if (size > 0 && size < 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
            buffer = AllocMem(static_cast<unsigned>(size));
            if (buffer && std::fread(buffer, 1, static_cast<size_t>(size), file) ==
                              static_cast<size_t>(size)) {
                length = static_cast<unsigned>(size);
            } else if (buffer) {
                FreeMem(buffer, static_cast<unsigned>(size));
                buffer = nullptr;
            }
        }
    }
    std::fclose(file);
    return buffer;
}

bool VTTemplate::LoadTemplate(VTCallback& callback, const char* path, CProgressCtrl* progress,
                              bool merge, VTWndo* record, bool mainThreadInit)
{
    unsigned length = 0;
    char* buffer = LoadTemplateIntoMemory(path, length);
    if (!buffer)
        return false;
    const bool ok = LoadTemplateBuffer(callback, reinterpret_cast<BYTE*>(buffer), length, path,
                                       progress, merge, record, mainThreadInit);
    // The buffer goes whatever the result was, so nothing kept from the load may point into it;
    // macros, for instance, are copied out.
    FreeMem(buffer, length);
    return ok;
}

void VTTemplate::Report(const char* text)
{
    // The template's own basics come first, then those of the callback. When there are neither,
    // the text is dropped.
    VTBasics* basics = m_pBasics ? m_pBasics : (m_pCallback ? m_pCallback->GetVTBasics() : nullptr);
    if (basics)
        basics->MonitorMsg(text);
}

bool VTTemplate::LoadTemplateBuffer(VTCallback& callback, BYTE* buffer, unsigned length,
                                    const char* path, CProgressCtrl* progress, bool merge,
                                    VTWndo* record, bool mainThreadInit)
{
    // The first callback stays for the life of the template; a later load with another one uses
    // its own argument only for that load.
    if (!m_pCallback)
        m_pCallback = &callback;
    m_merging = merge;
    m_mainThreadInit = mainThreadInit;
    // Names the record that GLBL fills and whose keys descramble the macros and controls. A merge
    // with a record thus leaves m_wndo alone. GLBL has to come before the scrambled chunks, since
    // their keys are in it.
    m_pActive = merge && record ? record : &m_wndo;
    // Descrambling starts afresh with each file. As it changes the buffer in place, a buffer that
    // has been loaded cannot be loaded a second time.
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
    char ini[256];
    BuildIniFile(ini, false);
    m_controls.SetSort(false);
    m_newerTypes.clear();

    if (!buffer || length < 4 || std::memcmp(buffer, "VTTM", 4) != 0) {
        // Templates of the older editor format are converted by the editor window.
        if (buffer && length >= 4 && std::memcmp(buffer, "FORM", 4) == 0) {
            TVTEdit* window = merge ? nullptr : callback.GetWnd();
            // The path is handed on, not the buffer, so a template of this kind that comes without
            // a path is refused. So is a merge, where window is null.
            return window && path && window->ConvertTemplate(path);
        }
        OutputDebugString("File Error: VTTM not found!");
        return false;
    }

    unsigned at = 4;
    while (at < length) {
        // Since at is not past length here, the subtraction cannot wrap. The same form, remaining
        // bytes against needed bytes, is used in the chunk readers.
        if (length - at < 8) {
            Report("Template: a chunk header is cut off at the end of the file");
            break;
        }
        const BYTE* id = buffer + at;
        const DWORD field = Long(buffer + at + 4);
        BYTE* body = buffer + at + 8;
        const unsigned available = length - at - 8;
        // For CTLS the second number is a count of records and not a size, so it is handled before
        // the size check. Where the chunk ends is not known from its header, which is why the walk
        // stops after it.
        if (std::memcmp(id, "CTLS", 4) == 0) {
            ReadControls(callback, body, available, field, progress);
            break;
        }
        if (field > available) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "Template: chunk \"%.4s\" claims %u bytes, the file has %u", id,
                          static_cast<unsigned>(field), available);
            Report(text);
            break;
        }
        const unsigned size = field;
        // A merge takes over only the globals, macros and controls; blocks, skin, bitmaps and text
        // stay those of the open template. With CVER passed over too, m_newerTypes stays empty and
        // no control type is held back.
        const bool skippedInMerge = merge && (std::memcmp(id, "BLCK", 4) == 0 ||
                                              std::memcmp(id, "SKIN", 4) == 0 ||
                                              std::memcmp(id, "BMAP", 4) == 0 ||
                                              std::memcmp(id, "CVER", 4) == 0 ||
                                              std::memcmp(id, "TEXT", 4) == 0);
        if (std::memcmp(id, "SKIN", 4) == 0)
            m_hasCustomSkin = 1;
        // Nothing to read, but the step at the end of the loop still moves past the chunk.
        if (skippedInMerge) {
        } else if (std::memcmp(id, "GLBL", 4) == 0) {
            if (!ReadGlobal(body, size))
                return false;
        } else if (std::memcmp(id, "BLCK", 4) == 0) {
            ReadBlocks(body, size);
        } else if (std::memcmp(id, "SKIN", 4) == 0) {
            if (!ReadSkinChunk(body, size, OwnSkin()))
                Report("Template: the skin is cut off; only its whole fields are used");
        } else if (std::memcmp(id, "BMAP", 4) == 0) {
            ReadBitmapNames(body, size);
            CreateBitmaps(progress);
        } else if (std::memcmp(id, "MACR", 4) == 0) {
            ReadMacros(body, size);
        } else if (std::memcmp(id, "CVER", 4) == 0) {
            m_newerTypes = NewerControlTypes(body, size);
        } else if (std::memcmp(id, "TEXT", 4) == 0) {
            ReadText(body, size);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "Error loading editor!\nUnknown block ID=%.4s", id);
            OutputDebugString(text);
            // An unknown chunk ends the walk, so controls behind it are not read. The load itself
            // goes on with what it has and still returns true.
            break;
        }
        at += 8 + size;
    }

    if (m_hasCustomSkin && !merge) {
        BuildSkin(m_pBasics ? m_pBasics : callback.GetVTBasics(), &OwnSkin(), &OwnSkinData(), false);
        // m_pSkin only borrows the skin, which m_skin owns.
        m_pSkin = m_skin.get();
    }
    if (!merge) {
        // In a merge this is left to MergeControls, which does it for the new controls alone and
        // only when asked.
        for (int i = 0; i < m_controls.GetSize(); ++i)
            m_controls.GetAt(i)->MainThreadDiskLoadInit();
    }
    // The bar runs from 0 to 25 for the bitmaps and from 25 to 75 for the controls.
    if (progress)
        progress->SetPos(75);
    // The lists below are built from m_controls, so they come after the controls have been added
    // or merged; adding controls later makes them out of date.
    ReadCompiledIni(path);
    BuildLayerLists();
    if (m_wndo.m_optionChoice == 0xCD)
        m_wndo.m_optionChoice = 0;
    BuildControlsByID();
    BuildVst3ParameterList();
    VTBasics* basics = m_pBasics ? m_pBasics : callback.GetVTBasics();
    if (basics && basics->MainEnvironment(-1) != 0)
        PluginIdToVstId();
    BuildCommonsByVstID(false);
    return true;
}

// False stops the whole load, unlike a cut-off list, of which the whole part is used.
bool VTTemplate::ReadGlobal(const BYTE* body, unsigned length)
{
    std::memcpy(m_pActive->Bytes(), body, std::min(length, kWndoSize));
    m_pActive->FlipThis();
    // Version 4 with revision 0 is the newest accepted: 4 with revision 1 and 5 with any revision
    // are refused. The test has to come after FlipThis has converted the copied bytes.
    if (m_pActive->m_version > 4 || (m_pActive->m_version == 4 && m_pActive->m_revision != 0)) {
        MessageBox(nullptr,
                   "Error! This editor uses an unsupported file format.\nPlease upgrade your "
                   "software to use this editor.",
                   "Editor Window", MB_OK);
        return false;
    }
    if (!m_merging) {
        // The checksum is tested for version 4 alone, and not in a merge.
        if (m_pActive->m_version == 4 && !m_pActive->testCSum()) {
            MessageBox(nullptr, "Internal error! KLT template file appears damaged.",
                       "Editor Window", MB_OK);
            return false;
        }
        if (m_pActive->m_version <= 3 && m_pActive->m_optionValue[0] == 0xCD)
            m_pActive->m_optionValue[0] = 0;
    }
    return true;
}

void VTTemplate::ReadBlocks(const BYTE* body, unsigned length)
{
    if (length < 4)
        return;
    const unsigned count = Word(body);
    const unsigned size = Word(body + 2);
    // Checked before any record is used, because FromRecord is given this size for filling a
    // block.
    if (size > kBlockSize) {
        Report("Template: block records are larger than a block; the blocks are not loaded");
        return;
    }
    // With 24 bytes and records of 8, (24 - 4) / 8 = 2 blocks are whole, whatever count says. A
    // size of 0 needs no bytes, so every block is then made from an empty record.
    const unsigned whole = size ? std::min(count, (length - 4) / size) : count;
    if (whole < count)
        Report("Template: the block list is cut off; only the whole blocks are loaded");
    // The template owns its blocks, and a second block list replaces the first one.
    for (VTBlock* block : m_blocks)
        delete block;
    m_blocks.clear();
    for (unsigned i = 0; i < whole; ++i) {
        m_blocks.push_back(new VTBlock(VTBlock::FromRecord(body + 4 + i * size, size)));
    }
}

void VTTemplate::ReadBitmapNames(const BYTE* body, unsigned length)
{
    if (length < 4)
        return;
    const unsigned count = Long(body);
    unsigned at = 4;
    m_extras.m_bitmapNames.RemoveAll();
    for (unsigned i = 0; i < count; ++i) {
        // An entry is two bytes that are not used here, a length byte and the name. The header is
        // checked first, so that the length byte is read only when it is there.
        if (length - at < 3 || length - at - 3 < body[at + 2]) {
            Report("Template: the bitmap list is cut off; only the whole names are loaded");
            break;
        }
        const unsigned n = body[at + 2];
        // The name has no end mark in the file, so it is cut out by its length before it is passed
        // on as a C string.
        m_extras.m_bitmapNames.Add(std::string(reinterpret_cast<const char*>(body + at + 3), n).c_str());
        // A name of 5 characters moves on by 8 bytes.
        at += 3 + n;
    }
    // The count is that of the names really read, not the one claimed by the chunk.
    m_extras.m_bitmapCount = m_extras.m_bitmapNames.GetSize();
}

void VTTemplate::CreateBitmaps(CProgressCtrl* progress)
{
    m_bitmaps.clear();
    const int count = m_extras.m_bitmapCount;
    for (int i = 0; i < count && i < m_extras.m_bitmapNames.GetSize(); ++i) {
        if (progress)
            progress->SetPos(25 * i / count);
        // A place is filled for every name, with null when there is no callback, so that a bitmap
        // keeps the index of its name.
        m_bitmaps.push_back(m_pCallback ? m_pCallback->LoadBitmap(m_extras.m_bitmapNames[i])
                                        : nullptr);
    }
    m_bitmapsCreated = 1;
}

void VTTemplate::ReadMacros(BYTE* body, unsigned length)
{
    if (length < 4)
        return;
    const unsigned count = Long(body);
    unsigned at = 4;
    for (unsigned i = 0; i < count; ++i) {
        // A macro is a two-byte number, a four-byte size and the code. A claimed size larger than
        // the rest of the chunk ends the list.
        if (length - at < 6 || length - at - 6 < Long(body + at + 2)) {
            Report("Template: the macro list is cut off; only the whole macros are loaded");
            break;
        }
        const unsigned number = Word(body + at);
        const unsigned size = Long(body + at + 2);
        BYTE* code = body + at + 6;
        at += 6 + size;
        // Passed over before descrambling: WJDecrypt adds 1 to the counter even for a length of 0,
        // which would shift the tables for the macros that follow.
        if (size == 0)
            continue;
        // Descrambled even when not kept, so that the counter runs on as the file was made.
        WJDecrypt(code, size, 1, m_pActive);
        if (number >= kEdMacroCount) {
            char text[80];
            std::snprintf(text, sizeof text, "Template: macro number %u is out of range", number);
            Report(text);
            continue;
        }
        // A merge brings in only macros from number 100 on, and of those only the ones whose
        // descrambled code does not begin with 255. The test has to follow WJDecrypt.
        if (m_merging && (code[0] == 255 || number <= 99))
            continue;
        BYTE* copy = reinterpret_cast<BYTE*>(AllocMem(size));
        if (!copy)
            continue;
        std::memcpy(copy, code, size);
        MacroPlaces();
        // When a number comes twice, the later macro replaces the earlier, which is freed with its
        // own old length.
        if (m_macros[number])
            FreeMem(reinterpret_cast<char*>(m_macros[number]), m_macroLengths[number]);
        m_macros[number] = copy;
        m_macroLengths[number] = size;
    }
}

void VTTemplate::ReadText(BYTE* body, unsigned length)
{
    // The whole chunk is descrambled first, because the zero that ends the text can only be found
    // afterwards. TEXT is not read in a merge, so the keys of m_wndo are the right ones.
    WJDecrypt(body, length, 0, &m_wndo);
    const void* zero = std::memchr(body, 0, length);
    if (!zero)
        Report("Template: the free text has no end; it is taken to the end of its chunk");
    const unsigned n = zero ? static_cast<unsigned>(static_cast<const BYTE*>(zero) - body) : length;
    m_text = CString(std::string(reinterpret_cast<const char*>(body), n).c_str());
}

// ---- Controls ---------------------------------------------------------------------------------

void VTTemplate::ReadControls(VTCallback& callback, BYTE* body, unsigned available,
                              unsigned count, CProgressCtrl* progress)
{
    // The records that are whole; the rest are reported, not read.
    std::vector<BYTE*> records;
    unsigned at = 0;
    while (records.size() < count) {
        // A record is an eight-byte header, with its length in the last four, and then that many
        // bytes. The count is not used to reserve memory, since a damaged file may claim any
        // number.
        if (available - at < 8 || available - at - 8 < Long(body + at + 4))
            break;
        records.push_back(body + at);
        at += 8 + Long(body + at + 4);
    }
    if (records.size() < count) {
        char text[112];
        std::snprintf(text, sizeof text,
                      "Template: %u of %u control records are whole; the rest are not loaded",
                      static_cast<unsigned>(records.size()), count);
        Report(text);
    }
    const unsigned whole = static_cast<unsigned>(records.size());
    callback.SetFileLoading(true);
    std::vector<VTControl*> target(whole, nullptr);
    // LoadControl stores each control at its record's index, so the file order survives no matter
    // which thread finishes first.
    m_pLoadTarget = &target;
    // Done on this thread before any worker starts, because all records share the counter of slot
    // 2 and have to go through it in order. The eight header bytes are not scrambled.
    for (BYTE* record : records)
        WJDecrypt(record + 8, Long(record + 4), 2, m_pActive);

    // Set before the workers start and cleared once they have all ended.
    m_learnedIni = VTCommon::LearnedIniOf(&callback);
    m_learnedIniFor = &callback;
    m_processed = 0;
    // For 100 records per is 6: fifteen batches cover 0 to 89 and the sixteenth takes the 10 from
    // index 90 on. With fewer than 15 records per is 0, and the last batch holds them all.
    const unsigned per = whole / 15;
    std::vector<ControlProcessingThreadData*> batches;
    // The workers wake together once all are queued, so that the first ones do not slow the
    // starts of the rest.
    {
        HsPooledThreadGroup starting;
        for (int j = 0; j < kBatches; ++j) {
            const unsigned first = static_cast<unsigned>(j) * per;
            const unsigned n = j < 15 ? per : whole % 15;
            if (n == 0)
                continue;
            // The 2 counts the holders, the worker and this loader; each lets go once, and the
            // batch is deleted by whichever is last.
            auto* data =
                new ControlProcessingThreadData{this, &callback, records[first], n, first, false, 2};
            if (!CreateControlProcessingThread(data)) {
                // Never started: its records stay empty, and nobody waits for them.
                data->taken = true;
                data->holders = 1;
                std::lock_guard<std::mutex> hold(m_loadLock);
                // Counted as processed, or the wait below would go on for records that nobody
                // loads.
                m_processed += n;
            }
            batches.push_back(data);
        }
    }
    // The loader loads the batches whose workers have not begun yet, the last first (the first
    // workers started are the likeliest to run): on a busy machine a worker may wait long for
    // its turn, and the open would wait with it.
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch)
        LoadBatch(**batch, false);
    // Woken by the last worker loading a batch as it ends: the records are then all loaded and
    // no worker touches this template any more.
    {
        std::unique_lock<std::mutex> lock(m_loadLock);
        // Both conditions are needed. A worker that has taken a batch but not yet counted itself
        // as running shows in m_processed, and one that has stored its last record but not yet
        // left shows in m_workersRunning.
        const auto finished = [&] { return m_workersRunning == 0 && m_processed >= whole; };
        while (!finished()) {
            if (progress == nullptr) {
                m_workersDone.wait(lock, finished);
                break;
            }
            const unsigned processed = m_processed;
            // The lock is given up while the bar is drawn, since the workers need it to store
            // their controls.
            lock.unlock();
            // With 50 of 100 records done this gives 25 + 25 = 50. whole is not 0 here, as the
            // wait would then have been finished at once.
            progress->SetPos(static_cast<int>(25 + processed * 50ull / whole));
            progress->UpdateWindow();
            lock.lock();
            m_workersDone.wait_for(lock, kProgressEvery, finished);
        }
    }
    m_pLoadTarget = nullptr;
    m_learnedIniFor = nullptr;
    // A worker that wakes only now still holds its batch, finds it taken and does not touch the
    // template.
    for (ControlProcessingThreadData* batch : batches)
        LetGo(batch);

    if (m_merging) {
        // The list moves to m_mergeControls, which ReleaseTemplate also deletes, until
        // MergeControls has put the controls in place.
        m_mergeControls.swap(target);
        MergeControls(callback, m_mergeControls);
    } else {
        for (VTControl* control : target)
            m_controls.Add(control);
    }
    // LoadTemplateBuffer turned this off for the filling of the list; it comes back on once all
    // controls are in.
    m_controls.SetSort(true);
    callback.SetFileLoading(false);
}

namespace {

// Whether a merged control goes before an existing one in drawing order.
bool GoesBefore(VTControl& merged, VTControl& existing)
{
    if (merged.isForeground())
        return true;
    // Among background controls the larger left edge comes first: a merged one at 200 goes before
    // an existing one at 50.
    if (!existing.isForeground() && merged.m_left > existing.m_left)
        return true;
    // With equal left edges the upper control goes first.
    return merged.m_left == existing.m_left && merged.m_top < existing.m_top;
}

}  // namespace

void VTTemplate::MergeControls(VTCallback& callback, std::vector<VTControl*>& merged)
{
    auto* document = dynamic_cast<VTEditDoc*>(callback.GetEditDoc());
    // Each scan starts after the previous insertion: the merged controls keep their own order.
    int scan = 0;
    for (VTControl* control : merged) {
        if (!control)
            continue;
        // Without a document no merged control is hidden; with one, the state of its layer
        // decides.
        control->SetHide(document && !document->GetLayerState(control->m_layer) ? 1 : 0);
        // With existing background controls at left 300, 200 and 100, a merged one at 250 goes to
        // index 1 and the scan moves to 2. A next one at 350 then goes to index 2, before 200, and
        // not to the front.
        int at = scan;
        while (at < m_controls.GetSize() && !GoesBefore(*control, *m_controls.GetAt(at)))
            ++at;
        m_controls.InsertAt(at, control);
        scan = at + 1;
        // A merged control takes over its id for the moment. Ids beyond the end of the table wait
        // for BuildControlsByID, which runs later in the same load.
        if (control->m_id < m_controlsById.size())
            m_controlsById[control->m_id] = control;
    }
    // A second pass, so that each control is set up when all the merged ones are already in the
    // list.
    if (m_mainThreadInit) {
        for (VTControl* control : merged) {
            if (control)
                control->MainThreadDiskLoadInit();
        }
    }
    // The controls now belong to m_controls. Left here as well, they would be deleted twice by
    // ReleaseTemplate.
    merged.clear();
}

// Tries m_startTries times, with a pause of 100 ms before each new try. On false the worker's hold
// has not been let go, and the caller has to put the batch in order.
bool VTTemplate::CreateControlProcessingThread(ControlProcessingThreadData* data)
{
    for (int attempt = 0; attempt < m_startTries; ++attempt) {
        if (attempt)
            Sleep(100);
        if (BeginWorker(data))
            return true;
    }
    MessageBox(nullptr, "CreateControlProcessingThread failed!", "Internal Error", MB_OK);
    Report("Failed to create template control processing thread");
    return false;
}

// Workers begin at 480 whole records, where 480 / 15 gives 32 for a batch. The remainder batch has
// at most 14 records, so it is left to the loader whatever the size of the file.
CWinThread* VTTemplate::BeginWorker(ControlProcessingThreadData* data)
{
    // A small batch loads in less time than waking a thread takes (and, on a busy machine, than
    // the loader may then wait for a worker preempted inside it): no worker is started for it,
    // and the loader loads it as it loads every batch no worker has begun.
    if (data->count < kRecordsWorthAWorker) {
        static CWinThread* const leftToLoader = new CWinThread;  // stands for no thread
        // Gives up the hold meant for the worker; the loader's own hold keeps the batch alive. The
        // result must not be null, as the caller would take that for a failed start and try again.
        LetGo(data);
        return leftToLoader;
    }
    // Kept threads: each editor open starts up to 16 workers for a few milliseconds of work.
    return HsBeginPooledThread(&VTTemplate::StartControlProcessingThread, data);
}

UINT VTTemplate::StartControlProcessingThread(void* argument)
{
    auto* data = static_cast<ControlProcessingThreadData*>(argument);
    LoadBatch(*data, true);
    // Touches only the batch, as the template may be gone once LoadBatch has returned.
    LetGo(data);
    return 0;
}

// The loader and a worker may both come here for one batch, and the exchange lets just one of them
// load it. Only a worker is counted in m_workersRunning: the loader waits for that count itself.
void VTTemplate::LoadBatch(ControlProcessingThreadData& data, bool worker)
{
    // Taken already, the template may be gone.
    if (data.taken.exchange(true))
        return;
    // The template is certain to be there once the batch has been won: its records are not yet
    // counted, so ReadControls is still waiting for them.
    VTTemplate& owner = *data.owner;
    if (worker) {
        std::lock_guard<std::mutex> hold(owner.m_loadLock);
        ++owner.m_workersRunning;
    }
    owner.ExecuteControlProcessingThread(data);
    if (worker) {
        // Under the lock, so the loader cannot go on (and the template go) before the wake is
        // given.
        std::lock_guard<std::mutex> hold(owner.m_loadLock);
        --owner.m_workersRunning;
        owner.m_workersDone.notify_all();
    }
}

void VTTemplate::LetGo(ControlProcessingThreadData* data)
{
    // fetch_sub returns the value before the subtraction, so 1 means that this was the last
    // holder.
    if (data->holders.fetch_sub(1) == 1)
        delete data;
}

void VTTemplate::ExecuteControlProcessingThread(ControlProcessingThreadData& data)
{
    BYTE* record = data.first;
    for (unsigned i = 0; i < data.count; ++i) {
        LoadControl(*data.callback, record, data.index + i);
        // The same step as in ReadControls, which has already checked that each record is whole.
        record += 8 + Long(record + 4);
    }
}

// Both apply only to merged controls, in LoadControl. They are read while workers run, so they
// must not be changed during a load.
BYTE OverrideLayer = 0;
int OverrideLayerValue = 0;

// Runs on several threads at once. Each call works on its own record and control without the lock,
// and takes it only to store the control and count the record.
void VTTemplate::LoadControl(VTCallback& callback, BYTE* record, unsigned index)
{
    const unsigned length = Long(record + 4);
    ControlInfo* info = FindRecordControlInfo(record);
    const bool newer =
        std::find(m_newerTypes.begin(), m_newerTypes.end(), ControlTag(record)) != m_newerTypes.end();
    // A type listed as newer is not created even when its factory exists. The place of such a
    // record in the target stays null.
    VTControl* control = info && !newer && info->m_factory ? info->m_factory(callback) : nullptr;
    if (!control) {
        OutputDebugString("Error, failed to create a control in Macintosh!");
        OutputDebugString("If a new control type is being used, it may not have been added to "
                          "the list in EntryFns in VTEdit");
        std::lock_guard<std::mutex> hold(m_loadLock);
        // A record without a control counts too, or ReadControls would wait for it.
        ++m_processed;
        return;
    }
    // The stored length leaves out the header, while Load is given the record from its header on.
    control->Load(record, length + 8);
    // Moves the control by the template's offset, which InitializeTemplate sets to 0.
    control->m_left = static_cast<short>(control->m_left + m_offsetX);
    control->m_top = static_cast<short>(control->m_top + m_offsetY);
    if (m_pluginIdOffset && !control->isAllBackground()) {
        for (int i = 0; i < control->GetNumCommon(); ++i) {
            VTCommon* common = control->GetCommon(i);
            // The id 0xFFFF is left out of the shift, which would otherwise turn it into an
            // ordinary one. With an offset of 100, id 5 becomes 105.
            if (!common || common->m_vstId == 0xFFFF)
                continue;
            common->m_vstId = static_cast<WORD>(common->m_vstId + m_pluginIdOffset);
            // Asked for after the shift, so that the host event does not keep a number taken from
            // the old id.
            common->m_hostEvent.m_parameterId = common->HostParameterId();
        }
    }
    std::lock_guard<std::mutex> hold(m_loadLock);
    // Layer 0 is not merged. The test comes before the override, so a control of layer 0 is
    // dropped even when OverrideLayer would have moved it elsewhere.
    if (m_merging && control->m_layer == 0) {
        delete control;
    } else if (m_pLoadTarget && index < m_pLoadTarget->size()) {
        if (m_merging && OverrideLayer)
            control->m_layer = static_cast<WORD>(OverrideLayerValue);
        (*m_pLoadTarget)[index] = control;
    } else {
        // With no place to store it the control has no owner, so it is deleted here.
        delete control;
    }
    ++m_processed;
}

// ---- Lists ------------------------------------------------------------------------------------

void VTTemplate::BuildLayerLists()
{
    // Made with the first controls: a template that never loads holds no lists.
    if (m_layers.empty())
        m_layers.resize(kTemplateLayerCount);
    // The lists only borrow the controls and are refilled from m_controls. The 3000 places stay,
    // so that layer numbers remain valid indices.
    for (auto& layer : m_layers)
        layer.clear();
    m_serviceControls.clear();
    m_customControls.clear();
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        VTControl* control = m_controls.GetAt(i);
        if (control->m_layer < kTemplateLayerCount)
            m_layers[control->m_layer].push_back(control);
        // Type 26 goes into both lists, and types 12, 18 and 27 only into the service list. This
        // does not depend on the layer, so a control of layer 3000 or above can still be found
        // here.
        if (control->m_type == 26) {
            m_customControls.push_back(control);
            m_serviceControls.push_back(control);
        } else if (control->m_type == 12 || control->m_type == 18 || control->m_type == 27) {
            m_serviceControls.push_back(control);
        }
    }
}

void VTTemplate::BuildControlsByID()
{
    // Rebuilt whole, so that deleted controls do not stay in it.
    m_controlsById.clear();
    // With no controls this stays -1 and the table gets size 0.
    int highest = -1;
    for (int i = 0; i < m_controls.GetSize(); ++i)
        highest = std::max(highest, static_cast<int>(m_controls.GetAt(i)->m_id));
    m_controlsById.assign(static_cast<size_t>(highest + 1), nullptr);
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        VTControl* control = m_controls.GetAt(i);
        // Of several controls with one id the first in the list is kept. Ids 3, 7 and 3 make a
        // table of 8 places, with the first control at 3.
        if (!m_controlsById[control->m_id])
            m_controlsById[control->m_id] = control;
    }
}

void VTTemplate::RunActBuf()
{
    if (m_pCallback)
        m_wndo.RunInit(*m_pCallback);
}

void VTTemplate::ReleaseTemplate()
{
    // The lists that borrow controls are emptied before DeleteAll, so that none of them points to
    // a deleted control.
    m_serviceControls.clear();
    m_customControls.clear();
    m_controlsById.clear();
    for (auto& layer : m_layers)
        layer.clear();
    m_multiStringList.RemoveAll();
    m_multiTable.RemoveAll();
    m_controls.DeleteAll();
    for (VTControl* control : m_mergeControls)
        delete control;
    m_mergeControls.clear();
    m_bitmaps.clear();
    m_extras.m_bitmapCount = 0;
    for (size_t i = 0; i < m_macros.size(); ++i)
        if (m_macros[i])
            FreeMem(reinterpret_cast<char*>(m_macros[i]), m_macroLengths[i]);
    // Swapped with empty vectors to give the memory back, which clear() would keep. MacroPlaces
    // makes them again when it finds them empty.
    std::vector<BYTE*>().swap(m_macros);
    std::vector<DWORD>().swap(m_macroLengths);
    for (VTBlock* block : m_blocks)
        delete block;
    m_blocks.clear();
    m_dataIniPath.Clear();
    m_instrIniPath.Clear();
    if (m_skinData)
        FreeSkin(m_skinData.get());
}

VTSkin& VTTemplate::OwnSkin()
{
    // Filled with the defaults when first made, so that fields a cut-off SKIN chunk does not bring
    // still have a value.
    if (!m_skin) {
        m_skin = std::make_unique<VTSkin>();
        SetDefaultSkin(*m_skin);
    }
    return *m_skin;
}

VTSkinData& VTTemplate::OwnSkinData()
{
    if (!m_skinData)
        m_skinData = std::make_unique<VTSkinData>();
    return *m_skinData;
}

BYTE** VTTemplate::MacroPlaces()
{
    // Both arrays are made together and have kEdMacroCount places, where null means no macro. The
    // returned pointer holds only until ReleaseTemplate or InitializeTemplate empties them.
    if (m_macros.empty()) {
        m_macros.assign(kEdMacroCount, nullptr);
        m_macroLengths.assign(kEdMacroCount, 0);
    }
    return m_macros.data();
}

DWORD* VTTemplate::MacroLengths()
{
    // Makes the arrays first, so that the pointer can be indexed before any macro is loaded.
    MacroPlaces();
    return m_macroLengths.data();
}

// ---- INI paths --------------------------------------------------------------------------------

bool VTTemplate::BuildIniFile(char* out, bool instrument)
{
    EdPathText& cache = instrument ? m_instrIniPath : m_dataIniPath;
    // A path once built is used again until InitializeTemplate or ReleaseTemplate clears it. out
    // needs room for EdPathText::kSize characters.
    if (cache.c_str()[0]) {
        std::strcpy(out, cache.c_str());
        return true;
    }
    // On each failure below out is left as an empty string and the cache stays empty, so a later
    // call tries again.
    out[0] = 0;
    VTBasics* basics = m_pBasics ? m_pBasics : (m_pCallback ? m_pCallback->GetVTBasics() : nullptr);
    if (!basics || !m_pInfo)
        return false;
    char defn[256];
    GetDefn(m_pInfo, defn, sizeof defn);
    if (!defn[0])
        return false;
    char path[1024];
    std::string text;
    if (instrument) {
        basics->MainGetInstrPath(path, sizeof path);
        text = path;
        // No slash is put behind a colon, which already separates the parts of such a path.
        if (!text.empty() && text.back() != ':')
            text += '/';
        text += defn;
    } else {
        basics->MainGetDataPath(path, sizeof path);
        text = path;
        if (!text.empty() && text.back() != ':')
            text += '/';
        // One byte more than is copied, since the 32 bytes of the folder name need not hold a
        // zero.
        char folder[33] = {};
        std::memcpy(folder, m_pInfo->m_folder, 32);
        text += folder;
        text += '/';
        // Only the file name is kept here: data path "Disk:Data", folder "Synth" and "Sub/My.klt"
        // give "Disk:Data/Synth/My.ini".
        const size_t cut = std::string(defn).find_last_of("/:\\");
        text += cut == std::string::npos ? defn : defn + cut + 1;
    }
    // Names stored with backslashes read as slashes.
    std::replace(text.begin(), text.end(), '\\', '/');
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.resize(dot);
    text += ".ini";
    // Equal is too long as well, because the ending zero needs a place.
    if (text.size() >= EdPathText::kSize)
        return false;
    std::strcpy(cache.Buffer(), text.c_str());
    std::strcpy(out, cache.c_str());
    return true;
}

// ---- Tables and string lists ------------------------------------------------------------------

void VTTemplate::SetBasics(VTBasics* basics)
{
    m_pBasics = basics;
    // The INI file is configured before the automatic loads, which run at once.
    ConfigMultiStringList();
    ConfigMultiTable();
    m_multiStringList.AutoLoad(nullptr);
    m_multiTable.AutoLoad();
}

void VTTemplate::ConfigMultiStringList() { m_multiStringList.SetIniFileLater(); }

void VTTemplate::ConfigMultiTable() { m_multiTable.SetIniFileLater(); }

void VTTemplate::AutoLoadMultiStringListsAndTables(const char* templatePath)
{
    std::string ini = templatePath ? templatePath : "";
    if (ini.size() < 3)
        return;
    // Replaces the last three characters whatever they are, so the path should end in a
    // three-letter extension: "Lead.klt" becomes "Lead.ini".
    ini.replace(ini.size() - 3, 3, "ini");
    m_multiStringList.SetIniFile(ini.c_str());
    m_multiTable.SetIniFile(ini.c_str());
    m_multiStringList.AutoLoad(nullptr);
    m_multiTable.AutoLoad();
    // Set back only after both loads, which have to read the template's own INI.
    ConfigMultiStringList();
    ConfigMultiTable();
}

void VTTemplate::ReadCompiledIni(const char* templatePath)
{
    std::string path = templatePath ? templatePath : "";
    // The extension has to be ".klt" in small letters. "Lead.klt" leads to "Lead.ini.bin", and
    // when there is no such file nothing is reported.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".klt") != 0)
        return;
    path.replace(path.size() - 4, 4, ".ini.bin");
    unsigned length = 0;
    char* data = LoadTemplateIntoMemory(path.c_str(), length);
    if (!data)
        return;
    ReadCompiledIniBuffer(reinterpret_cast<const unsigned char*>(data), length);
    FreeMem(data, length);
}

void VTTemplate::ReadCompiledIniBuffer(const unsigned char* data, size_t length)
{
    if (!data || length < 8 || std::memcmp(data, "KLVTCINI", 8) != 0)
        return;
    MemFile file(data + 8, length - 8);
    unsigned kind = 0;
    while (file.Byte(kind)) {
        // Stays 1 for an unknown kind: its length is not known, so the reading cannot go on behind
        // it.
        int stop = 1;
        if (kind == 1)
            stop = m_multiStringList.AddCompiledIniStringList(file);
        else if (kind == 2)
            stop = m_multiTable.AddCompiledIniTable(file);
        // Kind 0 is the regular end and is not reported. Records already added stay when a later
        // one is damaged.
        if (stop) {
            if (kind != 0)
                Report("Template: the compiled INI is damaged; its later records are not read");
            return;
        }
    }
}
