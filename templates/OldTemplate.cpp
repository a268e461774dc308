#include "templates/OldTemplate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>
#include <string>
#include <string_view>
#include <typeinfo>

#include "controls/ControlInfo.h"
#include "controls/VTBitmapControl.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTGraphControl.h"
#include "controls/VTKnobControl.h"
#include "controls/VTLevelControl.h"
#include "controls/VTNumericControl.h"
#include "controls/VTSliderGraphicControl.h"
#include "controls/VTStringControl.h"
#include "controls/VTTextControl.h"
#include "controls/VTToggleControl.h"
#include "core/EdExtras.h"
#include "core/Memory.h"
#include "core/disk/KldReader.h"
#include "editor/VTCallback.h"
#include "templates/VTTemplate.h"

namespace {

constexpr int kCommonSize = 138;
constexpr int kImageSize = 36;
constexpr int kBoxSize = 26;
constexpr int kTextType = 8;
constexpr int kBitmapType = 9;
constexpr int kWidestCharacter = 8;
constexpr int kRounded = 12;

int S16(const BYTE* p, int length, int at)
{
    if (!p || at < 0 || at + 2 > length)
        return 0;
    short v;
    std::memcpy(&v, p + at, 2);
    return v;
}

int U16(const BYTE* p, int length, int at) { return static_cast<WORD>(S16(p, length, at)); }

DWORD U32(const BYTE* p, int length, int at)
{
    if (!p || at < 0 || at + 4 > length)
        return 0;
    DWORD v;
    std::memcpy(&v, p + at, 4);
    return v;
}

BYTE U8(const BYTE* p, int length, int at) { return p && at >= 0 && at < length ? p[at] : 0; }

// A copy of an EDAT record into a buffer of its own (none for no record).
void CopyData(const EdExtras* extras, DWORD reference, BYTE*& buffer, DWORD& length)
{
    int size = 0;
    const BYTE* data = reference ? KldRecord(extras, kKldEditData, reference, &size) : nullptr;
    if (!data && !buffer) {  // the usual case: nothing to copy, nothing to free
        length = 0;
        return;
    }
    VTCommon::DupBuffer(buffer, length, data, data && size > 0 ? static_cast<DWORD>(size) : 0);
}

std::string_view StringOf(const EdExtras* extras, DWORD reference)
{
    int size = 0;
    const BYTE* text = reference ? KldRecord(extras, kKldString, reference, &size) : nullptr;
    if (!text || size <= 0)
        return {};
    const auto* chars = reinterpret_cast<const char*>(text);
    return {chars, strnlen(chars, static_cast<size_t>(size))};
}

// Copies a text into a fixed field, cut to the field and always ended.
template <size_t N>
void CopyField(char (&field)[N], std::string_view text)
{
    size_t n = std::min(text.size(), N - 1);
    // Texts are a few characters. Knowing they are at most N - 1, the compiler copies them
    // with a string instruction whose start costs more than such a copy; hidden, the bound
    // leaves the copy to the library.
    asm("" : "+r"(n));
    if (n != 0)  // an empty view may hold no storage at all
        std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// Where a record of a kind sits among all records; what chains are marked by as they are walked.
size_t RecordSlot(const EdExtras& extras, int kind, DWORD value)
{
    return static_cast<size_t>(extras.m_kindStart[kind]) + value;
}

// The registered types are looked up once per file, not once per control.
struct Factories {
    ControlInfo* m_info[kBitmapType + 1] = {};
    Factories()
    {
        for (int type = 0; type <= kBitmapType; ++type)
            m_info[type] = FindControlInfoById(type);
    }
};

// The ids in the list the callback serves, counted once for the whole conversion. When that
// list is the one converted into, each control added is counted as well.
// Controls are built as when a file loads, without picking an id: a gadget's binding takes the
// gadget's id, which would replace the one picked, and every other control picks the next
// free id as its constructor would have. The first control picks all the same, for the id
// limits the first pick reads.
class IdBook {
public:
    IdBook(VTCallback& callback, const VTTemplate& target)
        : m_callback(callback), m_list(callback.GetControls()), m_ids(m_list),
          m_kept(m_list == &target.m_controls), m_pick(!callback.GetFileLoading())
    {
        if (m_list)
            callback.SetIdsInUse(&m_ids);
        callback.SetFileLoading(true);
    }
    ~IdBook()
    {
        m_callback.SetFileLoading(!m_pick);
        m_callback.SetIdsInUse(nullptr);
    }
    IdBook(const IdBook&) = delete;
    IdBook& operator=(const IdBook&) = delete;

    // Gives a new control its id: the one asked, else (-1) the one its constructor would pick.
    void Assign(VTControl* control, int id)
    {
        if (m_pick && (id < 0 || !m_picked)) {
            const int picked = m_callback.GetNextId();
            m_picked = true;
            if (id < 0)
                id = picked;
        }
        control->m_id = static_cast<WORD>(std::max(id, 0));
        if (m_kept)
            m_ids.Add(control->m_id);
    }

private:
    VTCallback& m_callback;
    const VTControlArray* m_list;
    VTIdsInUse m_ids;
    bool m_kept;
    bool m_pick;
    bool m_picked = false;
};

VTControl* MakeControl(VTTemplate& target, VTCallback& callback, IdBook& ids, const Factories& factories, int type,
                       int id = -1)
{
    const ControlInfo* info = type >= 0 && type <= kBitmapType ? factories.m_info[type] : nullptr;
    VTControl* control = info && info->m_factory ? info->m_factory(callback) : nullptr;
    if (control) {
        ids.Assign(control, id);
        target.m_controls.Add(control);
    }
    return control;
}

// Nearly every control is of exactly the type asked, which needs no walk of the class tree.
template <typename T>
T* As(VTControl* control)
{
    if (control && typeid(*control) == typeid(T))
        return static_cast<T*>(control);
    return dynamic_cast<T*>(control);
}

void KindFields(VTControl* control, int kind, const BYTE* old, int length, const EdExtras* extras)
{
    switch (kind) {
    case 0:
        if (auto* n = As<VTNumericControl>(control)) {
            n->m_frameStyle = 0;
            n->m_rounding = 1;
            n->m_displayOffset = static_cast<int>(U32(old, length, 138));
            n->m_charWidth = U8(old, length, 142);
            n->m_displayPosition = U8(old, length, 143);
            const int style = U16(old, length, 144);
            n->m_numStyle = static_cast<BYTE>(style & 0xFF);
            n->m_showSign = (style & 0x8000) ? 1 : 0;
        }
        break;
    case 1:
        if (auto* t = As<VTToggleControl>(control)) {
            t->m_frameStyle = 0;
            t->m_offBitmap = static_cast<short>(S16(old, length, 140));
            t->m_onBitmap = static_cast<short>(S16(old, length, 142));
            t->m_toggleStyle = U8(old, length, 144);
            t->m_rounding = 1;
        }
        break;
    case 2:
        if (auto* l = As<VTLevelControl>(control)) {
            l->m_frameStyle = 1;
            l->m_displayPattern = U8(old, length, 138);
            l->m_direction = U8(old, length, 139);
        }
        break;
    case 3:
        if (auto* s = As<VTSliderGraphicControl>(control))
            s->m_direction = (U8(old, length, 138) & 0x04) ? 0 : 1;
        break;
    case 4:
        if (auto* c = As<VTCharStrControl>(control)) {
            c->m_frameStyle = 0;
            c->m_rounding = 1;
            c->m_displayPosition = U8(old, length, 138);
            c->m_numChars = U8(old, length, 139);
            c->m_numStrings = static_cast<short>(S16(old, length, 140));
            int size = 0;
            const DWORD reference = U32(old, length, 142);
            const BYTE* list = reference ? KldRecord(extras, kKldEditData, reference, &size) : nullptr;
            if (list && size > 0)
                c->m_table.assign(list, list + size);
            c->m_stringOffset = static_cast<short>(S16(old, length, 154));
        }
        break;
    case 5:
        if (auto* s = As<VTStringControl>(control)) {
            s->m_top = static_cast<short>(s->m_top - 2);
            s->m_height = static_cast<short>(s->m_height + 4);
            s->m_numChars = static_cast<BYTE>(U16(old, length, 156));
            s->m_voiceType = static_cast<BYTE>(U16(old, length, 158));
            s->m_rounding = 1;
            s->m_fontSelect = 1;
        }
        break;
    case 6:
        if (auto* g = As<VTGraphControl>(control)) {
            g->m_frameStyle = 0;
            g->m_points = static_cast<BYTE>(U16(old, length, 2888));
            for (int b = 1; b < 20; ++b)
                if (b * kCommonSize < length)
                    OldCommonToNewCommon(g->GetCommon(b), old + b * kCommonSize, length - b * kCommonSize, extras);
        }
        break;
    case 7:
        if (auto* k = As<VTKnobControl>(control)) {
            k->m_frameStyle = 0;
            k->m_displayPattern = U8(old, length, 138);
            k->m_border = U8(old, length, 139);
            k->m_borderColor = U8(old, length, 140);
            k->m_cap = U8(old, length, 141);
            k->m_capColor = U8(old, length, 142);
        }
        break;
    default: break;
    }
}

void Place(VTControl* control, int left, int top, int width, int height)
{
    control->m_left = static_cast<short>(left);
    control->m_top = static_cast<short>(top);
    control->m_width = static_cast<short>(std::max(width, 0));
    control->m_height = static_cast<short>(std::max(height, 0));
}

// An old common block's fields: a whole block (nearly every one) is read without a bound check
// per field, a shorter one field by field (a field it cuts reads as 0).
constexpr int kCommonFieldsEnd = 92;

struct WholeBlock {
    const BYTE* p;
    DWORD L(int at) const
    {
        DWORD v;
        std::memcpy(&v, p + at, 4);
        return v;
    }
    int W(int at) const
    {
        WORD v;
        std::memcpy(&v, p + at, 2);
        return v;
    }
    BYTE B(int at) const { return p[at]; }
};

struct PartBlock {
    const BYTE* p;
    int n;
    DWORD L(int at) const { return U32(p, n, at); }
    int W(int at) const { return U16(p, n, at); }
    BYTE B(int at) const { return U8(p, n, at); }
};

template <typename Fields>
void CommonFields(VTCommon* binding, const Fields& old, const EdExtras* extras)
{
    CopyData(extras, old.L(2), binding->m_pActivate, binding->m_activateLength);
    CopyData(extras, old.L(10), binding->m_pTransmit, binding->m_transmitLength);
    CopyData(extras, old.L(14), binding->m_pRetrieve, binding->m_retrieveLength);
    CopyData(extras, old.L(22), binding->m_pStore, binding->m_storeLength);
    binding->m_useRetrieveMacro = old.B(6);
    binding->m_useStoreMacro = old.B(7);
    binding->m_retrieveOffset = old.L(28);
    binding->m_storeOffset = old.L(36);
    for (int i = 0; i < 4; ++i)
        binding->m_pens[i] = old.B(18 + i);
    binding->m_min = static_cast<int>(old.L(64));
    binding->m_max = static_cast<int>(old.L(68));
    binding->m_updateCount = static_cast<short>(old.W(72));
    for (int i = 0; i < 5; ++i)
        binding->m_updateIds[i] = static_cast<WORD>(old.W(74 + 2 * i));
    binding->m_convert = old.B(86);
    binding->m_commMode = old.B(87);
    // Each 8-bit entry of the old map becomes a 32-bit one.
    int mapSize = 0;
    const DWORD mapReference = old.L(84);
    const BYTE* map = mapReference ? KldRecord(extras, kKldEditData, mapReference, &mapSize) : nullptr;
    if (binding->m_pMap)
        FreeMem(reinterpret_cast<char*>(binding->m_pMap), binding->m_mapLength);
    binding->m_pMap = nullptr;
    binding->m_mapLength = 0;
    if (map && mapSize > 0) {
        auto* entries = reinterpret_cast<int*>(AllocMem(static_cast<unsigned>(mapSize) * 4));
        if (entries) {
            for (int i = 0; i < mapSize; ++i)
                entries[i] = map[i];
            binding->m_pMap = entries;
            binding->m_mapLength = static_cast<DWORD>(mapSize) * 4;
        }
    }
    binding->m_shift = static_cast<BYTE>(old.L(40));
    binding->m_default = static_cast<int>(old.L(44));
    binding->m_inputOffset = static_cast<short>(old.L(52));
    binding->m_oldMode = static_cast<BYTE>(old.W(90));
    binding->m_bitMask = old.B(88);
    binding->m_activeController = old.B(89);
}

}  // namespace

void OldCommonToNewCommon(VTCommon* binding, const BYTE* old, int length, const EdExtras* extras)
{
    if (!binding || !old || length <= 0)
        return;
    if (length >= kCommonFieldsEnd)
        CommonFields(binding, WholeBlock{old}, extras);
    else
        CommonFields(binding, PartBlock{old, length}, extras);
}

void NewFreeMem(EdExtras* extras)
{
    if (extras)
        FreeEdExtras(extras);
}

bool ConvertOldTemplate(VTTemplate& target, VTCallback& callback, const char* path, bool rounded)
{
    if (!path || !*path)
        return false;
    target.m_controls.SetSort(false);
    const std::string whole = path;
    const size_t cut = whole.find_last_of("/\\");
    const std::string directory = cut == std::string::npos ? "." : whole.substr(0, cut);
    const std::string name = cut == std::string::npos ? whole : whole.substr(cut + 1);
    EdExtras old;
    if (!DiskDriverRead(0, directory.c_str(), name.c_str(), &old, 7, 15, 1, 1)) {
        NewFreeMem(&old);
        return false;
    }

    // The global record.
    VTWndo& wndo = target.m_wndo;
    const BYTE* window = old.m_pWindow;
    const int windowLength = old.m_windowLength;
    if (window) {
        wndo.m_width = static_cast<short>(S16(window, windowLength, 4));
        wndo.m_height = static_cast<short>(S16(window, windowLength, 6));
        wndo.m_oldWindowOption = U8(window, windowLength, 8);
        if (windowLength >= 110)
            std::memcpy(wndo.m_initMacro, window + 10, sizeof wndo.m_initMacro);
        wndo.m_number = static_cast<WORD>(U16(window, windowLength, 114));
    }

    // Every chain below is walked once: a record already marked by the same walk ends it, so a
    // file whose links run in a circle still converts. One mark per record serves all walks.
    std::vector<uint32_t> marks(old.m_records.size(), 0);
    uint32_t walk = 1;
    const auto firstVisit = [&marks, &walk](size_t slot) {
        if (slot >= marks.size() || marks[slot] == walk)
            return false;
        marks[slot] = walk;
        return true;
    };

    // The gadgets from the list's head, each once.
    std::vector<std::pair<const BYTE*, int>> gadgets;
    gadgets.reserve(static_cast<size_t>(std::max(old.m_kindCount[kKldGadget], 0)));
    int length = 0;
    size_t slot = 0;
    const BYTE* gadget = old.m_pGadgetHead;
    if (gadget) {
        // The head is one of the gadget records, most often the last.
        for (int value = old.m_kindCount[kKldGadget]; value > 0; --value) {
            const size_t n = RecordSlot(old, kKldGadget, static_cast<DWORD>(value));
            if (n < old.m_records.size() && old.m_records[n] == gadget) {
                length = old.m_recordLengths[n];
                slot = n;
                break;
            }
        }
    }
    while (gadget && firstVisit(slot)) {
        gadgets.emplace_back(gadget, length);
        const DWORD next = U32(gadget, length, 0);
        gadget = next ? KldRecord(&old, kKldGadget, next, &length) : nullptr;
        slot = RecordSlot(old, kKldGadget, next);
    }
    const Factories factories;
    IdBook ids(callback, target);
    const bool textsConvert = factories.m_info[kTextType] != nullptr;
    const bool picturesConvert = factories.m_info[kBitmapType] != nullptr;
    // The list runs from the last gadget back to the first.
    std::reverse(gadgets.begin(), gadgets.end());
    // Room for a control per gadget, text, picture and box, made once.
    target.m_controls.reserve(target.m_controls.size() + gadgets.size() +
                              static_cast<size_t>(std::max(old.m_kindCount[kKldText], 0)) +
                              static_cast<size_t>(std::max(old.m_imageCount, 0)) +
                              static_cast<size_t>(std::max(old.m_extraCount, 0)));

    for (const auto& [g, glen] : gadgets) {
        const int id = U16(g, glen, 58);
        const int left = S16(g, glen, 8);
        const int top = S16(g, glen, 10);
        // The first text names the control and is the first Text control: looked up once.
        int firstLength = 0;
        const DWORD firstText = U32(g, glen, 38);
        const BYTE* first = firstText ? KldRecord(&old, kKldText, firstText, &firstLength) : nullptr;
        const std::string_view firstWords = first ? StringOf(&old, U32(first, firstLength, 16)) : std::string_view();
        int blen = 0;
        const DWORD bindingReference = U32(g, glen, 60);
        const BYTE* binding = bindingReference ? KldRecord(&old, kKldEdit, bindingReference, &blen) : nullptr;
        if (binding && blen > 0) {
            const int kind = binding[0];
            VTControl* control = kind <= 7 ? MakeControl(target, callback, ids, factories, kind, id) : nullptr;
            if (control) {
                callback.SetNextId(id);
                control->m_oldId = static_cast<WORD>(id);
                Place(control, left, top, S16(g, glen, 12), S16(g, glen, 14));
                control->m_frameStyle = 1;
                if (first)
                    CopyField(control->m_name, firstWords.substr(0, 255));
                OldCommonToNewCommon(control->GetCommon(-1), binding, std::min(blen, kCommonSize), &old);
                KindFields(control, kind, binding, blen, &old);
            }
        }
        // The gadget's texts as Text controls.
        if (textsConvert) {
            int tlen = firstLength;
            ++walk;
            DWORD reference = firstText;
            for (const BYTE* t = first; t && firstVisit(RecordSlot(old, kKldText, reference));) {
                const std::string_view words = t == first ? firstWords : StringOf(&old, U32(t, tlen, 16));
                if (!words.empty()) {
                    if (auto* text = As<VTTextControl>(MakeControl(target, callback, ids, factories, kTextType))) {
                        Place(text, left + S16(t, tlen, 4), top + S16(t, tlen, 6),
                              static_cast<int>(words.size()) * kWidestCharacter, wndo.m_gridHeight);
                        CopyField(text->m_text, words);
                        BYTE fore = U8(t, tlen, 0);
                        const BYTE back = U8(t, tlen, 1);
                        if (fore == 0 && back != 0)
                            fore = 7;
                        text->m_textColor = fore;
                        text->m_backColor = back;
                        text->m_oldId = static_cast<WORD>(id);
                    }
                }
                reference = U32(t, tlen, 24);
                t = reference ? KldRecord(&old, kKldText, reference, &tlen) : nullptr;
            }
        }
        // The gadget's pictures as Bitmap controls.
        if (picturesConvert && (U16(g, glen, 20) & 7) == 3 && old.m_pImages) {
            std::set<DWORD> images;
            for (DWORD index = U32(g, glen, 22);
                 index > 0 && index <= static_cast<DWORD>(std::max(old.m_imageCount, 0)) &&
                 images.insert(index).second;) {
                const BYTE* image = old.m_pImages + (index - 1) * kImageSize;
                if (U32(image, kImageSize, 10) != 0) {
                    if (auto* picture = As<VTBitmapControl>(MakeControl(target, callback, ids, factories, kBitmapType))) {
                        const int l = S16(image, kImageSize, 0);
                        const int t = S16(image, kImageSize, 2);
                        Place(picture, left + l, top + t, S16(image, kImageSize, 4) - l + 1,
                              S16(image, kImageSize, 6) - t + 1);
                        picture->m_bitmapType = 1;
                        picture->m_foreColor = 1;
                        picture->m_backColor = 0;
                        picture->m_oldId = static_cast<WORD>(id);
                        if (rounded)
                            picture->m_xRounding = picture->m_yRounding = kRounded;
                    }
                }
                index = U32(image, kImageSize, 20);
            }
        }
    }

    // The boxes.
    if (picturesConvert)
        for (int i = 0; old.m_pExtras && i < old.m_extraCount; ++i) {
            const BYTE* box = old.m_pExtras + i * kBoxSize;
            if (box[0] == 0)
                continue;
            auto* picture = As<VTBitmapControl>(MakeControl(target, callback, ids, factories, kBitmapType));
            if (!picture)
                continue;
            Place(picture, S16(box, kBoxSize, 2), S16(box, kBoxSize, 4), S16(box, kBoxSize, 6),
                  S16(box, kBoxSize, 8));
            picture->m_bitmapType = box[0];
            picture->m_borderThickness = box[1];
            picture->m_value = box[10];
            picture->m_foreColor = box[12];
            picture->m_backColor = box[13];
            picture->m_borderColor = box[14];
            picture->m_fillPattern = box[15];
            if (rounded)
                picture->m_xRounding = picture->m_yRounding = kRounded;
        }

    // The editor macros and the bitmap names.
    for (int n = 0; n < old.m_kindCount[kKldMacro] && n < kEdMacroCount; ++n) {
        int size = 0;
        const BYTE* code = KldRecord(&old, kKldMacro, static_cast<DWORD>(n + 1), &size);
        if (!code || size <= 0)
            continue;
        auto* copy = reinterpret_cast<BYTE*>(AllocMem(static_cast<unsigned>(size)));
        if (!copy)
            continue;
        std::memcpy(copy, code, static_cast<size_t>(size));
        BYTE** places = target.MacroPlaces();
        DWORD* lengths = target.MacroLengths();
        if (places[n])
            FreeMem(reinterpret_cast<char*>(places[n]), lengths[n]);
        places[n] = copy;
        lengths[n] = static_cast<DWORD>(size);
    }
    target.m_extras.m_bitmapNames.RemoveAll();
    for (int i = 0; i < old.m_bitmapNames.GetSize(); ++i)
        target.m_extras.m_bitmapNames.Add(old.m_bitmapNames[i]);
    target.m_extras.m_bitmapCount = old.m_bitmapCount;

    target.m_controls.Sort();
    callback.CalcBitmapSize();
    NewFreeMem(&old);
    return true;
}
