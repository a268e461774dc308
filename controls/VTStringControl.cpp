// VTStringControl: construction, the "STRG" record, property rows, reading and writing the
// text, the entry dialog and painting.
#include "controls/VTStringControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlColours.h"
#include "controls/ControlRows.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "controls/VTEditLrgStringDlg.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/PatchNames.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"
#include "templates/VTSkin.h"

// Implements a control that shows a text and lets the user retype it in a dialog. The text lives
// in the current patch, in another control's name, or in a text part or tag of the data file;
// m_editProperty and the two alternate ids choose which. Painting and the dialog both read through
// GetString, and a click runs LButtonUp, MakeEntryDialog, ProcessDialog and SetText in that order.
// The VTCommon block supplies offsets, macros and pens. SaveSize, Save and Load depend on one
// field order, so a change to one needs the same change in the others.
const char* const kStringVoiceTypeNames[kStringVoiceTypeCount] = {
    "0) Standard",       "1) Standard",       "2) Standard",
    "3) D-50 Char Map",  "4) Emu 2-byte",     "5) ASCII UPPER",
    "6) MKS-50",         "7) LH Nibblized",   "8) MX-8",
    "9) SQ-1",           "10) DPM3",          "11) E660",
    "12) 7-bit only",    "13) S1000",         "14) Alesis QuadraSyn",
    "15) DS-8",          "16) ASCII in other (Kurzweil)", "17) IPS33B",
    "18) PAD-80",        "19) Andromeda",     "20) Prophet VS",
    "21) MKS-70",        "22) ASCII/T",       "23) Trailing 7/8",
    "24) MR",            "25) Sunsyn",        "26) Nibble HL",
    "27) 8b ASCII packed", "28) Moog Minitaur", "29) Moog Sub 37",
    "30) Moog Phatty",   "31) DigiStudio",    "32) HL Nibblized",
    "33) ESQ non-ASCII", "34) Kawai SX-240"};

namespace {

const char kStringTag[4] = {'S', 'T', 'R', 'G'};
// Document message before an entry dialog opens; window message running the notify macro.
constexpr int kMsgBeforeEntry = 33236;
constexpr UINT kMsgRunNotifyMacro = 33161;

// The position is the value of m_editProperty kept in the record, so entries must not move. Index
// 8 matches no branch in GetNameString or SetText; the tags take 9 to 16.
const char* const kPropertyNames[] = {
    "SysEx String", "Author", "Copyright", "Song",  "Musician", "Band",  "Notes",
    "Long Name",    "",       "Tag 1",     "Tag 2", "Tag 3",    "Tag 4", "Tag 5",
    "Tag 6",        "Tag 7",  "Tag 8",     "Allocated Name"};
const char* const kTerminatorNames[] = {"Auto Fill", "Include Terminator"};
const char* const kStringBackgroundNames[] = {"Solid Color", "Background", "Skin Bitmap (#6)"};
const char* const kJustificationNames[] = {"Left", "Right", "Center"};
// The text pen of skin styles 1 to 15.
constexpr int kStyleTextPen[15] = {3, 2, 13, 4, 5, 3, 14, 3, 3, 2, 13, 3, 3, 13, 3};

constexpr auto OnStringEdit = RedrawOnEdit;

// A data file's text part by Edit Property 1 to 7 and 17; null without it. One to be written is
// the file's own.
char* TextPart(DataFile* file, int property, DWORD& length, bool toWrite = false)
{
    if (!file)
        return nullptr;
    struct Part {
        char* DataFile::*text;
        DWORD DataFile::*length;
    };
    // Entry 0 is a placeholder, so that properties 1 to 7 index the table directly.
    static const Part parts[] = {
        {nullptr, nullptr},
        {&DataFile::m_pAuth, &DataFile::m_authLen}, {&DataFile::m_pCprt, &DataFile::m_cprtLen},
        {&DataFile::m_pSong, &DataFile::m_songLen}, {&DataFile::m_pMscn, &DataFile::m_mscnLen},
        {&DataFile::m_pBand, &DataFile::m_bandLen}, {&DataFile::m_pComm, &DataFile::m_commLen},
        {&DataFile::m_pLnam, &DataFile::m_lnamLen}};
    const Part part = property == 17 ? Part{&DataFile::m_pName, &DataFile::m_nameLen}
                      : property >= 1 && property <= 7 ? parts[property]
                                                        : Part{nullptr, nullptr};
    // A zero length counts as no text, which also keeps the callers' length - 1 from wrapping
    // around.
    if (!part.text || !(file->*part.text) || file->*part.length == 0)
        return nullptr;
    // If the part cannot be made the file's own, the caller gets null and writes nothing. Pointer
    // and length are read again below, after this call.
    if (toWrite && !OwnPart(file->*part.text, file->*part.length))
        return nullptr;
    length = file->*part.length;
    return file->*part.text;
}

// Tag n (0..7) of the data file's tag list, 16 bytes; null without it.
char* TagEntry(DataFile* file, int n)
{
    // Tag n needs 16 * (n + 1) bytes in the list, so tag 7 needs 128. A list that ends inside the
    // tag gives null, not a partial tag.
    if (!file || !file->m_pFind || file->m_findLen < 16u * static_cast<unsigned>(n + 1))
        return nullptr;
    return file->m_pFind + 16 * n;
}

// Copies up to the first zero, the limit or size - 1, whichever comes first, and then terminates.
// With size 8, limit 16 and a text of 12 characters, 7 are copied.
void StringCopyText(char* out, int size, const char* text, size_t limit)
{
    if (size <= 0)
        return;
    // The length is bounded by the limit because tags and file parts need not contain a zero.
    const size_t n = std::min(strnlen(text, limit), static_cast<size_t>(size - 1));
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

VTControl* CreateStringControl(VTCallback& callback) { return new VTStringControl(callback); }

// The default size is a multiple of what the base constructor set: four times the width and twice
// the height.
VTStringControl::VTStringControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 5;
    m_width = static_cast<short>(m_width * 4);
    m_height = static_cast<short>(m_height * 2);
    // The block belongs to this control and is deleted in the destructor. Creation may yield null,
    // so later uses test the pointer.
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon)
        m_pCommon->m_pluginId = -1;
}

VTStringControl::~VTStringControl() { delete m_pCommon; }

// The large count wins only from 2 upwards; 0 or 1 falls back to the byte field. Large 0 with
// m_numChars 16 gives 16, and large 300 gives 300.
int VTStringControl::GetNumChars() { return m_numCharsLarge > 1 ? m_numCharsLarge : m_numChars; }

// ---- Record -----------------------------------------------------------------------------------

unsigned VTStringControl::SaveSize()
{
    // The 26 covers the tag and length (8), two groups of four bytes (8), the two ids (4), three
    // single bytes (3), the large count (2) and the title's length byte (1).
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 26;
    // Any bitmap font adds its number byte; mode 2 adds four more for the transparent colour.
    size += m_bitmapFont == 2 ? 5 : m_bitmapFont ? 1 : 0;
    return size + static_cast<unsigned>(strnlen(m_popupTitle, 255));
}

void VTStringControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    // A buffer that is too small is left untouched, so no partial record is written.
    if (!buffer || size < total)
        return;
    record::Writer w(buffer, total);
    w.Bytes(kStringTag, 4);
    // The stored length leaves out the tag and the length field itself, hence 8 less than the
    // total.
    w.Long(total - 8);
    const unsigned ctrl = VTControl::SaveSize();
    VTControl::Save(w.At(), ctrl);
    // The base control and the block write their own parts, so the position is kept by hand and a
    // new writer starts after each.
    unsigned at = 8 + ctrl;
    record::Writer t(buffer + at, total - at);
    for (BYTE b : {m_numChars, m_voiceType, m_rounding, m_fontSelect})
        t.Byte(b);
    at += 4;
    if (m_pCommon) {
        m_pCommon->Save(buffer + at, m_pCommon->SaveSize());
        at += m_pCommon->SaveSize();
    }
    record::Writer r(buffer + at, total - at);
    for (BYTE b : {m_useSkinColours, m_justification, m_backgroundStyle, m_bitmapFont})
        r.Byte(b);
    // These two fields are present only under the conditions that SaveSize and Load also test. If
    // the three disagree, the fields after them shift.
    if (m_bitmapFont)
        r.Byte(m_bitmapNumber);
    if (m_bitmapFont == 2)
        r.Long(m_transparentColor);
    r.Word(m_altDrvId);
    r.Word(m_altCtlId);
    r.Byte(m_editProperty);
    r.Byte(m_notifyMacro);
    r.Byte(m_cTerminator);
    r.Word(m_numCharsLarge);
    r.Text(m_popupTitle);
}

void VTStringControl::Load(unsigned char* buffer, unsigned size)
{
    // On a wrong header the control keeps its present settings.
    if (!buffer || size < 8 || std::memcmp(buffer, kStringTag, 4) != 0) {
        OutputDebugString("Error reading STRG header");
        return;
    }
    // The stored length is capped by the bytes really there; size is at least 8 here, so the
    // subtraction cannot wrap.
    const unsigned length = std::min(record::PeekLong(buffer + 4), size - 8);
    unsigned char* body = buffer + 8;
    unsigned at = 0;
    if (length >= 8) {
        // The sum is 64 bits wide because a damaged length would wrap in 32: 0xFFFFFFFC plus 8
        // would become 4. Here it stays large and is cut to the length available.
        const unsigned long long ctrl = 8ull + record::PeekLong(body + 4);
        at = static_cast<unsigned>(std::min<unsigned long long>(ctrl, length));
        VTControl::Load(body, at);
    }
    record::Reader r(body + at, length - at);
    for (BYTE* b : {&m_numChars, &m_voiceType, &m_rounding, &m_fontSelect})
        *b = static_cast<BYTE>(r.Byte(*b));
    // Cleared before the early returns below. Otherwise a short record would keep the ids of an
    // earlier load, and GetString would go on showing another control's name.
    m_altDrvId = 0;
    m_altCtlId = 0;
    if (r.Left() >= 8) {
        const unsigned long long common = 8ull + record::PeekLong(r.At() + 4);
        const unsigned n = static_cast<unsigned>(std::min<unsigned long long>(common, r.Left()));
        if (m_pCommon)
            m_pCommon->Load(const_cast<unsigned char*>(r.At()), n);
        // The block's bytes are skipped even when there is no block to load them, so the fields
        // that follow stay in step.
        r.Skip(n);
    }
    for (BYTE* b : {&m_useSkinColours, &m_justification, &m_backgroundStyle})
        *b = static_cast<BYTE>(r.Byte(*b));
    // A shorter record may end here; the remaining fields then keep their values, apart from the
    // ids cleared above.
    if (!r.Has(1))
        return;
    m_bitmapFont = static_cast<BYTE>(r.Byte());
    if (m_bitmapFont)
        m_bitmapNumber = static_cast<BYTE>(r.Byte(m_bitmapNumber));
    if (m_bitmapFont == 2)
        m_transparentColor = r.Long(m_transparentColor);
    // The two ids are taken together or not at all.
    if (!r.Has(4))
        return;
    m_altDrvId = static_cast<WORD>(r.Word());
    m_altCtlId = static_cast<WORD>(r.Word());
    m_editProperty = static_cast<BYTE>(r.Byte(m_editProperty));
    m_notifyMacro = static_cast<BYTE>(r.Byte(m_notifyMacro));
    // C Terminator and # Characters Large came later. A record without them holds the Popup
    // Title here; its length byte of 2 or more is no terminator this program writes.
    if (r.Left() >= 3 && r.At()[0] <= 1) {
        // This branch needs three bytes left. A record without these fields whose title has 0 or 1
        // characters ends after 1 or 2 bytes, so its title is not mistaken for them.
        m_cTerminator = static_cast<BYTE>(r.Byte());
        // Capped to the same upper limit as the property row, which is also what the text buffers
        // in PaintControl and MakeEntryDialog are sized for.
        m_numCharsLarge = static_cast<WORD>(std::min<unsigned>(r.Word(), kStringLargeLimit));
    }
    if (r.Has(1)) {
        const unsigned n = std::min(r.Byte(), r.Left());
        r.Bytes(m_popupTitle, n);
        m_popupTitle[n] = 0;
    }
}

// ---- The text ---------------------------------------------------------------------------------

void VTStringControl::GetString(char* out, int size)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    // Both ids must be nonzero before another control's name is used.
    if (m_altDrvId && m_altCtlId) {
        // The callback is told no size, so the name goes into a zeroed work buffer of at least 257
        // bytes first and is then cut to the caller's size.
        std::vector<char> name(static_cast<size_t>(std::max(size, 256)) + 1, 0);
        m_pCallback->GetNameString(m_altDrvId, m_altCtlId, name.data());
        StringCopyText(out, size, name.data(), name.size() - 1);
        return;
    }
    GetNameString(out, size);
}

void VTStringControl::GetNameString(char* text, int size)
{
    if (!text || size <= 0)
        return;
    // Every early return below therefore leaves an empty string.
    text[0] = 0;
    DataFile* file = m_pCallback->GetDataFile();
    if (m_editProperty == 0) {
        VTCommon* block = m_pCommon;
        const int n = GetNumChars();
        unsigned char* data = m_pCallback->GetDataPtr();
        if (!block || n <= 0 || !data || !file || !file->m_pShdr)
            return;
        // The fixed offset is the default. A retrieve function replaces it, and without a function
        // a retrieve macro that is switched on and not empty does.
        int offset = static_cast<int>(block->m_retrieveOffset);
        if (block->m_functionIds[0])
            offset = m_pCallback->ExecuteFn(block, block->m_functionIds[0], block->m_functionIds[1],
                                            block->m_defaultW, 0, block->m_defaultY,
                                            block->m_defaultZ);
        else if (block->m_useRetrieveMacro && block->m_pRetrieve && block->m_retrieveLength)
            offset = m_pCallback->MidiMacroRBuf(block, 0, nullptr);
        std::vector<char> name(static_cast<size_t>(n) + 1, 0);
        BankDispString(file->m_pShdr, data, m_pCallback->PatchLength(data), name.data(), n + 1, n,
                       0, offset, m_voiceType);
        // The character count includes the terminator, so a count of 16 shows at most 15
        // characters. SetText cuts to the same length.
        name[static_cast<size_t>(n - 1)] = 0;
        size_t end = std::strlen(name.data());
        // Trailing blanks are treated as padding; a name of blanks only becomes empty.
        while (end > 0 && name[end - 1] == ' ')
            --end;
        name[end] = 0;
        StringCopyText(text, size, name.data(), end);
        return;
    }
    DWORD length = 0;
    if (const char* part = TextPart(file, m_editProperty, length)) {
        // Notes and Allocated Name may use their full length less the last byte, while the other
        // parts are shown up to 255 characters.
        const bool whole = m_editProperty == 6 || m_editProperty == 17;
        StringCopyText(text, size, part, whole ? length - 1 : std::min<DWORD>(length, 255));
    } else if (m_editProperty >= 9 && m_editProperty <= 16) {
        // The limit of 16 allows for a tag that fills its slot without a zero.
        if (const char* tag = TagEntry(file, m_editProperty - 9))
            StringCopyText(text, size, tag, 16);
    }
}

// Null counts as empty text. The result is 1 even when no target accepted the text.
int VTStringControl::SetText(const char* typed)
{
    const std::string text(typed ? typed : "", typed ? strnlen(typed, kStringLargeLimit) : 0);
    DataFile* file = m_pCallback->GetDataFile();
    VTCommon* block = m_pCommon;
    if (m_editProperty == 0 && m_altDrvId && m_altCtlId) {
        m_pCallback->SetNameString(m_altDrvId, m_altCtlId, text.c_str());
    } else if (m_editProperty == 0 && block) {
        const int n = GetNumChars();
        // One place is kept for the terminator: with a count of 16, 15 characters remain.
        const std::string cut = text.substr(0, static_cast<size_t>(std::max(n - 1, 0)));
        int offset = static_cast<int>(block->m_storeOffset);
        // Function ids 2 and 3 serve storing, as 0 and 1 serve retrieving, so the two offsets can
        // differ.
        if (block->m_functionIds[2])
            offset = m_pCallback->ExecuteFn(block, block->m_functionIds[2], block->m_functionIds[3],
                                            block->m_defaultW, 0, block->m_defaultY,
                                            block->m_defaultZ);
        else if (block->m_useStoreMacro && block->m_pStore && block->m_storeLength)
            offset = m_pCallback->MidiMacroSBuf(block, 0);
        if (m_cTerminator == 1) {
            // Each byte goes through the bounded unit write: nothing lands outside the patch.
            const size_t count = cut.size() < static_cast<size_t>(n - 1) ? cut.size() + 1 : cut.size();
            // A zero follows the text only if it is shorter than n - 1. With a count of 16, "Bass"
            // writes five bytes, while 15 characters write 15 and leave the last byte alone.
            for (size_t i = 0; i < count; ++i)
                m_pCallback->SetByteForCustom(offset + static_cast<int>(i),
                                              i < cut.size() ? static_cast<unsigned char>(cut[i]) : 0);
        } else if (unsigned char* data = m_pCallback->GetDataPtr(); data && file && file->m_pShdr) {
            // Without a terminator the voice type decides how the characters are laid out in the
            // patch.
            BankWriteString(file->m_pShdr, data, m_pCallback->PatchLength(data), cut.c_str(), n,
                            0, offset, m_voiceType);
        }
        m_pCallback->SetDirty(true);
        // The new bytes are already in the patch when something is sent. Modes 0, 1 and 4 send
        // through the block's macro, mode 2 sends the data file, and other modes send nothing.
        const int mode = block->GetCommMode();
        if (mode == 0 || mode == 1 || mode == 4)
            m_pCallback->MidiMacroTBuf(block, 0);
        else if (mode == 2)
            m_pCallback->MidiSendDataFile();
    } else {
        DWORD length = 0;
        char* target = nullptr;
        size_t room = 0;
        if (char* part = TextPart(file, m_editProperty, length, true)) {
            target = part;
            // The part is not enlarged, so longer text is cut and the last byte is kept for the
            // zero: a length of 32 takes 31 characters.
            room = length - 1;
        } else if (m_editProperty >= 9 && m_editProperty <= 16) {
            target = TagEntry(file, m_editProperty - 9);
            // A tag slot has 16 bytes, 15 for text and one for the zero.
            room = 15;
        }
        if (target) {
            const size_t n = std::min(text.size(), room);
            std::memcpy(target, text.data(), n);
            // Bytes after this zero keep their old contents; the readers stop at the zero.
            target[n] = 0;
        }
    }
    // Redraws on each path, including those where nothing was stored.
    Invalidate(false);
    return 1;
}

// ---- The entry dialog -------------------------------------------------------------------------

CDialog* VTStringControl::MakeEntryDialog()
{
    CWnd* parent = reinterpret_cast<CWnd*>(m_pCallback->GetWnd());
    char current[kStringLargeLimit + 1] = {};
    GetString(current, sizeof current);
    // A count of 256 or more gets the large dialog, which can only come from m_numCharsLarge since
    // m_numChars is a byte. In both cases the caller owns the returned dialog.
    if (GetNumChars() > 255) {
        auto* dialog = new VTEditLrgStringDlg(parent);
        dialog->m_text = current;
        dialog->m_limit = GetNumChars();
        dialog->m_caption = m_popupTitle;
        dialog->m_nameText = m_name;
        return dialog;
    }
    auto* dialog = new VTEditStringDlg(parent);
    dialog->m_text = current;
    // A count of 0 still gives the dialog a limit of 1.
    dialog->m_limit = std::max(GetNumChars(), 1);
    dialog->m_explicitTitle = m_popupTitle;
    dialog->m_basics = m_pCallback->GetVTBasics();
    dialog->m_nameText = m_name;
    return dialog;
}

void VTStringControl::LButtonUp(int, CPoint&)
{
    // The capture is released before the modal dialog opens, since the dialog needs the mouse.
    m_pCallback->ReleaseCapture();
    // MakeEntryDialog reads the current text only after this message has been sent, so keep this
    // order.
    if (VTDoc* doc = m_pCallback->GetDoc())
        doc->SendMessage(kMsgBeforeEntry, 0, 0);
    std::unique_ptr<CDialog> dialog(MakeEntryDialog());
    VTBasics* basics = m_pCallback->GetVTBasics();
    // The dialog is registered only while it runs. It must be removed before the smart pointer
    // deletes it, or the list would hold a dangling pointer.
    if (basics)
        basics->AddDlg(dialog.get());
    const int result = static_cast<int>(dialog->DoModal());
    if (basics)
        basics->RemoveDlg(dialog.get());
    CString text;
    // The cast tells the two dialog classes apart. The static cast below relies on MakeEntryDialog
    // creating no third kind, so a new class needs its own branch here.
    if (auto* large = dynamic_cast<VTEditLrgStringDlg*>(dialog.get()))
        text = large->m_text;
    else
        text = static_cast<VTEditStringDlg*>(dialog.get())->m_text;
    ProcessDialog(result, text);
}

void VTStringControl::ProcessDialog(int result, const char* text)
{
    CWnd* window = reinterpret_cast<CWnd*>(m_pCallback->GetWnd());
    // Focus goes back to the window on cancel as well.
    if (window)
        window->SetFocus();
    // Only IDCANCEL discards the text; any other result stores it.
    if (result == IDCANCEL)
        return;
    // The character count caps the text whatever the target, so it also limits what can be typed
    // into file parts and tags.
    const std::string typed(text ? text : "", text ? strnlen(text, static_cast<size_t>(GetNumChars())) : 0);
    SetText(typed.c_str());
    // Sent after SetText, so the macro runs with the new value in place. Macro 0 means none.
    if (m_notifyMacro && window)
        window->SendMessage(kMsgRunNotifyMacro, m_notifyMacro, 0);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTStringControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    // The rounded clip covers the contents and the gadget frame. It is cleared before the active
    // frame is drawn, so that the selection mark keeps its corners.
    if (m_rounding)
        SetRoundRectClipping(dc, dc, 3, 3);
    PaintControl(dc, dc, m_width, m_height);
    m_pCallback->FrameGadget(&dc, this);
    if (m_rounding)
        ClearClipping(dc);
    if (m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

// Draws from the origin of dc at the given size; the second device context is not used.
void VTStringControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const int fw = m_pCallback->GetFrameWidth(this);
    const BYTE* pens = m_pCommon ? m_pCommon->m_pens : nullptr;
    // Style 1 counts as filled from the start, so whatever is already on dc shows through behind
    // the text.
    bool filled = m_backgroundStyle == 1;
    if (m_backgroundStyle == 2) {
        // If the bitmap is missing, filled stays false and the solid colour below takes its place.
        if (KLFileBitmap* bitmap = m_pCallback->TextBackgrndBitmap(6)) {
            int frame = 0;
            VTBasics* basics = m_pCallback->GetVTBasics();
            const bool tiled = m_pCallback->GetTilingMode(6) != 0;
            // A framed bitmap is drawn over the full size with its own frame width. Without one
            // the picture is inset by the gadget frame on each side: width 100 and frame 2 leave
            // 96.
            if (basics && m_pCallback->hasFrame(6, &frame)) {
                if (tiled)
                    basics->BltWithFrameSize(dc, bitmap, w, h, frame);
                else
                    basics->StretchWithFrameSize(dc, bitmap, w, h, frame);
            } else if (tiled) {
                bitmap->BitBltTiled(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0);
            } else {
                bitmap->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0, bitmap->GetWidth(),
                                   bitmap->GetHeight());
            }
            filled = true;
        }
    }
    if (!filled) {
        const CRect all(0, 0, w, h);
        // Pen 1 of the block is the background and pen 0 the text; without a block both fall back
        // to skin colour 0.
        CBrush brush(m_useSkinColours ? SkinColour(skin, pens ? pens[1] : 0) : 0xFFFFFF);
        dc.FillRect(&all, &brush);
    }
    char text[kStringLargeLimit + 1];
    GetString(text, sizeof text);
    const int style = m_pCallback->getSkinStyle();
    // Skin styles 1 to 15 override the control's own text pen. Style 3 reads entry 2 and gives pen
    // 13.
    const int pen = style >= 1 && style <= 15 ? kStyleTextPen[style - 1] : pens ? pens[0] : 0;
    const DWORD colour = m_useSkinColours ? SkinColour(skin, pen) : 0x00FFFF;
    const int inset = m_rounding ? 7 : 4;
    const UINT align = m_justification == 2 ? DT_CENTER : m_justification == 1 ? DT_RIGHT : DT_LEFT;
    if (m_bitmapFont) {
        // Clears the top bit, so 0xC1 becomes 0x41. A byte of 0x80 becomes zero and ends the
        // string there.
        for (char* c = text; *c; ++c)
            *c = static_cast<char>(*c & 0x7F);
        CRect area(0, 2, w, h);
        m_pCallback->RenderMicroText(&dc, m_bitmapNumber, text, &area,
                                     m_justification == 2 ? 8 : m_justification == 1 ? 4 : 2, 0);
        return;
    }
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* old = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(colour);
    // Mode 1 is transparent, so the background drawn above stays visible between the letters.
    dc.SetBkMode(1);
    // Only the side the text is aligned to is inset: at width 100 without rounding, right-aligned
    // text ends at 96. Centred text uses the full width.
    CRect area(m_justification == 0 ? inset : 0, 1, m_justification == 1 ? w - inset : w, h);
    dc.DrawText(text, -1, &area, align | DT_TOP);
    // The previous font goes back, so that later drawing on dc does not use this control's font.
    if (old)
        dc.SelectObject(old);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTStringControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The type must match before the cast below, since the remaining fields exist only in a string
    // control.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTStringControl&>(source);
    m_numChars = other.m_numChars;
    m_voiceType = other.m_voiceType;
    m_rounding = other.m_rounding;
    m_fontSelect = other.m_fontSelect;
    m_useSkinColours = other.m_useSkinColours;
    m_justification = other.m_justification;
    m_backgroundStyle = other.m_backgroundStyle;
    m_bitmapFont = other.m_bitmapFont;
    m_bitmapNumber = other.m_bitmapNumber;
    m_cTerminator = other.m_cTerminator;
    m_transparentColor = other.m_transparentColor;
    m_numCharsLarge = other.m_numCharsLarge;
    m_altDrvId = other.m_altDrvId;
    m_altCtlId = other.m_altCtlId;
    m_editProperty = other.m_editProperty;
    m_notifyMacro = other.m_notifyMacro;
    std::memcpy(m_popupTitle, other.m_popupTitle, sizeof m_popupTitle);
}

void VTStringControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTStringControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // A false result ends the list here, without the string rows.
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "String Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "String Parameters", "String specific parameters"));
    // The rows receive pointers to this control's fields and edit them in place, so they must not
    // outlive the control.
    rows.Add(new UByteListEdit(&m_editProperty, ListNames(kPropertyNames), 0, *this, nullptr,
                               "Edit Property", "Select whether SysX or a Property is edited",
                               OnStringEdit));
    // Rows without an edit callback, such as this one, do not ask for a redraw through
    // OnStringEdit.
    rows.Add(new UByteEdit(&m_numChars, 0, 255, *this, nullptr, "# of Characters",
                           "number of characters in the name block", nullptr));
    // From 2 upwards this value replaces the row above, as GetNumChars decides.
    rows.Add(new UWordEdit(&m_numCharsLarge, 0, kStringLargeLimit, *this, nullptr,
                           "# Characters Large", "number of characters in the name block", nullptr));
    rows.Add(new UByteListEdit(&m_voiceType, ListNames(kStringVoiceTypeNames), 0, *this, nullptr,
                               "Voice Type", "Select from custom display options", nullptr));
    rows.Add(new CheckEdit(&m_rounding, OnStringEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new UByteListEdit(&m_cTerminator, ListNames(kTerminatorNames), 0, *this, nullptr,
                               "C Terminator", "Type of termination", nullptr));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnStringEdit));
    rows.Add(new TextEdit(m_popupTitle, *this, nullptr, "Popup Title",
                          "Enter the text for the popup Dialog", nullptr, 0));
    // The list order must match the numbers PaintControl tests: 1 draws no fill and 2 uses the
    // skin bitmap.
    rows.Add(new UByteListEdit(&m_backgroundStyle, ListNames(kStringBackgroundNames), 0, *this, nullptr,
                               "Background Style", "Select background style to use", OnStringEdit));
    rows.Add(new UByteListEdit(&m_justification, ListNames(kJustificationNames), 0, *this,
                               nullptr, "Text Justification",
                               "Justify the text display left or right", OnStringEdit));
    rows.Add(new UByteEdit(&m_notifyMacro, 0, 255, *this, nullptr, "Notify Macro",
                           "called macro when new value entered and dlg closed", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Bitmap Font Parameters",
                            "Set the Bitmap Font Parameters"));
    rows.Add(new UByteListEdit(&m_bitmapFont, ListNames(kBitmapFontNames), 0, *this, nullptr,
                               "Enable", "Set whether to use a bitmap font stored in the Bitmap List",
                               OnStringEdit));
    rows.Add(new UByteEdit(&m_bitmapNumber, 0, 255, *this, nullptr, "Bitmap #",
                           "the location in the bitmap list where the font is located", OnStringEdit));
    rows.Add(new ColorEdit(&m_transparentColor, OnStringEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency for a bitmap font"));
    rows.Add(new HeaderEdit(*this, nullptr, "Proxy Parameters", "Set the Bitmap Font Parameters"));
    // Setting one id alone changes nothing; GetString looks elsewhere only when both are nonzero.
    rows.Add(new UWordEdit(&m_altDrvId, 0, 65535, *this, nullptr, "Alt Drv Id",
                           "the Drive ID if external reference", OnStringEdit));
    rows.Add(new UWordEdit(&m_altCtlId, 0, 65535, *this, nullptr, "Alt Ctl Id",
                           "the Control ID if external reference", OnStringEdit));
}
