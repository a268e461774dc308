// Skin defaults, the skins INI, the SKIN chunk and the built pictures and fonts.
#include "templates/VTSkin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"

namespace {

// Indexed like VTSkin::sliderBitmaps and kSliderKeys: the three tables must keep the same order,
// or a picture is loaded into another slider part.
const char* const kSliderDefaults[6] = {"bmp\\VSlider.bmp",     "bmp\\VSliderKnob.bmp",
                                        "bmp\\VSliderU.bmp",    "bmp\\HSliderL.bmp",
                                        "bmp\\HSliderKnob.bmp", "bmp\\HSliderR.bmp"};
const char* const kSliderKeys[6] = {"VSlider Bitmap",       "VSlider Bitmap Knob",
                                    "VSlider Bitmap Upper", "HSlider Bitmap Left",
                                    "HSlider Bitmap Knob",  "HSlider Bitmap Right"};
// Red is the lowest byte, as in a COLORREF: 0x0000FF is "Red" and 0xFF0000 is "Blue". Each entry
// belongs to the name at the same index in kColourNames. LoadSkinFrom and SaveSkinTo both use this
// table as the default, so changing an entry also changes saved skins that left that colour out.
const DWORD kColourDefaults[kSkinColours] = {0xC0C0C0, 0,        0x0000FF, 0xFF0000,
                                             0x00FF00, 0xFFF000, 0xFF00FF, 0xFFFFFF,
                                             0x7F7F7F, 0xC0C0C0, 0x00007F, 0x7F0000,
                                             0x007F00, 0x7F7000, 0x7F007F, 0x606060};
const char* const kColourNames[kSkinColours] = {
    "Gray",    "Black",  "Red",      "Blue",    "Green",    "Cyan",     "Purple",    "White",
    "Mid Gray", "Lt Gray", "Dk Red", "Dk Blue", "Dk Green", "Dk Cyan", "Dk Purple", "Dk Gray"};
// Negative heights ask for a character height, not a cell height, as is usual in a LOGFONT.
const int kFontHeights[kSkinFonts] = {-11, -11, -11, -14, -15, -16, -17, -18};

// Null text gives an empty slot; longer text is cut to size - 1 characters and still terminated.
void Copy(char* slot, size_t size, const char* text)
{
    std::snprintf(slot, size, "%s", text ? text : "");
}

// The default file name of a slot, or an empty string where the slot has no default picture.
// Numbers repeat after eight slots: group 0, slot 9 gives "Banner1.bmp". In group 9 only slot 1
// has a name. SetDefaultSkin stores these names, and BuildSkin uses them again as the fallback for
// a picture that cannot be loaded.
std::string DefaultBitmap(int group, int slot)
{
    char name[32] = "";
    if (group == 0)
        std::snprintf(name, sizeof name, "Banner%d.bmp", slot % 8);
    else if (group == 9 && slot == 1)
        std::snprintf(name, sizeof name, "BlueEnv.bmp");
    else if (group == 10)
        std::snprintf(name, sizeof name, "hlevel%d.bmp", slot % 8);
    else if (group == 11)
        std::snprintf(name, sizeof name, "vlevel%d.bmp", slot % 8);
    else if (group == 12)
        std::snprintf(name, sizeof name, "knob32.bmp");
    return name;
}

// Reverses the byte order: 0x01020304 becomes 0x04030201.
DWORD Swap32(DWORD v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// The chunk's fields in order, every read checked against what is left.
class SkinReader {
public:
    // The reader keeps a pointer into the caller's data without copying, so the data must outlive
    // it. m_data points at the next unread byte and m_left counts the bytes from there; the two
    // must move together.
    SkinReader(const BYTE* data, unsigned length) : m_data(data), m_left(length) {}
    bool Bytes(void* out, unsigned n)
    {
        // A read that does not fit takes nothing and leaves out as it was.
        if (m_left < n)
            return false;
        std::memcpy(out, m_data, n);
        m_data += n;
        m_left -= n;
        return true;
    }
    bool Byte(BYTE& out) { return Bytes(&out, 1); }
    bool Long(DWORD& out)
    {
        BYTE b[4];
        if (!Bytes(b, 4))
            return false;
        // The highest byte comes first: 00 00 00 FF gives 255.
        out = DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3];
        return true;
    }
    bool Word(unsigned& out)
    {
        BYTE b[2];
        if (!Bytes(b, 2))
            return false;
        out = unsigned(b[0]) << 8 | b[1];
        return true;
    }
    // An 8-bit length and the characters, terminated within the slot.
    bool Text(char* slot, unsigned size)
    {
        BYTE n = 0;
        if (!Byte(n) || m_left < n)
            return false;
        // A longer text is cut to the slot, but all n bytes are skipped below, so the next field
        // starts at the right place: 20 characters for a 16-byte slot keep 15 and move on by 20.
        const unsigned kept = std::min<unsigned>(n, size - 1);
        std::memcpy(slot, m_data, kept);
        slot[kept] = 0;
        m_data += n;
        m_left -= n;
        return true;
    }
    // Eight records of total/8 bytes each, at most the record's size kept.
    bool Fonts(LOGFONT* fonts)
    {
        unsigned total = 0;
        if (!Word(total))
            return false;
        // The word is the size of all eight records together: 480 means 60 bytes each.
        const unsigned each = total / 8;
        for (int i = 0; i < kSkinFonts; ++i) {
            // A record longer than a font keeps only the font's bytes.
            BYTE record[sizeof(LOGFONT)] = {};
            const unsigned held = std::min<unsigned>(each, sizeof record);
            // Bytes has already lowered m_left by held, so the second test covers just the rest of
            // a record longer than LOGFONT. That rest is skipped, not copied.
            if (!Bytes(record, held) || m_left < each - held)
                return false;
            m_data += each - held;
            m_left -= each - held;
            // The platform pointer at the record's end is not the file's.
            const unsigned kept = std::min<unsigned>(each, offsetof(LOGFONT, lfPlatformFont));
            // Only kept bytes are overwritten. With a shorter record the remaining fields of the
            // font stay as the caller set them, which is why the skin should hold the defaults
            // beforehand.
            std::memcpy(&fonts[i], record, kept);
            fonts[i].lfPlatformFont = nullptr;
            for (LONG* v : {&fonts[i].lfHeight, &fonts[i].lfWidth, &fonts[i].lfEscapement,
                            &fonts[i].lfOrientation, &fonts[i].lfWeight}) {
                // The copied numbers have their highest byte first and are turned round here, but
                // just where the record covers the whole field. With kept = 16 the first four are
                // swapped, while lfWeight, at bytes 16 to 19, keeps its earlier value; swapping it
                // would spoil a default.
                if (reinterpret_cast<BYTE*>(v) + 4 <= reinterpret_cast<BYTE*>(&fonts[i]) + kept)
                    *v = static_cast<LONG>(Swap32(static_cast<DWORD>(*v)));
            }
        }
        return true;
    }
    unsigned Left() const { return m_left; }

private:
    const BYTE* m_data;
    unsigned m_left;
};

}  // namespace

void SetDefaultSkin(VTSkin& skin)
{
    // Whatever is not set below stays zero or empty: the modes, the tiling, the style flags and
    // the two background pictures. VTSkin must stay plain data for this to work.
    std::memset(&skin, 0, sizeof skin);
    for (int g = 0; g < kSkinGroups; ++g)
        for (int s = 0; s < kSkinSlots; ++s)
            Copy(skin.bitmapNames[g][s], 256, DefaultBitmap(g, s).c_str());
    skin.editColour = 255;
    for (int i = 0; i < 6; ++i)
        Copy(skin.sliderBitmaps[i], 256, kSliderDefaults[i]);
    Copy(skin.toggleOn, 256, "ToggleOn.bmp");
    Copy(skin.toggleOff, 256, "ToggleOff.bmp");
    for (int f = 0; f < kSkinFonts; ++f) {
        LOGFONT& font = skin.fonts[f];
        font.lfHeight = kFontHeights[f];
        // The first font is normal weight, the other seven bold. BuildSkin goes by these weights
        // when it replaces the face "Arial".
        font.lfWeight = f == 0 ? 400 : 700;
        Copy(font.lfFaceName, sizeof font.lfFaceName, "Arial");
        skin.macFonts[f] = font;
        // The Mac set is a copy of the font with its height cleared, so the copy has to come
        // first.
        skin.macFonts[f].lfHeight = 0;
    }
    for (int c = 0; c < kSkinColours; ++c) {
        skin.colours[c] = kColourDefaults[c];
        Copy(skin.colourNames[c], 16, kColourNames[c]);
    }
}

bool LoadSkin(VTBasics* basics, VTSkin* skin, const char* name)
{
    if (!basics)
        return false;
    char folder[1024];
    basics->MainGetApplicationSupportPath(folder, sizeof folder);
    return LoadSkinFrom((std::string(folder) + "/VTSkins.ini").c_str(), skin, name);
}

bool LoadSkinFrom(const char* ini, VTSkin* skin, const char* name)
{
    // "isValid" is the mark SaveSkinTo leaves in the file. Without it the function returns before
    // the skin is touched. A valid file that lacks the section still gives true, and the skin then
    // holds the defaults.
    if (!skin || !name || GetPrivateProfileInt("File Exists", "isValid", 0, ini) == 0)
        return false;
    // A VTSkin is large for a local variable: the picture names alone take 13 * 16 * 256 = 53248
    // bytes.
    VTSkin defaults;
    SetDefaultSkin(defaults);
    VTSkin& s = *skin;
    char key[64];
    // Both helpers read from the section `name` and write the default for a missing key, so
    // nothing of the skin's former value remains in the fields they fill.
    auto text = [&](const char* k, const char* def, char* out, int size) {
        GetPrivateProfileString(name, k, def, out, static_cast<DWORD>(size), ini);
    };
    auto number = [&](const char* k, int def) { return GetPrivateProfileInt(name, k, def, ini); };
    for (int g = 0; g < kSkinGroups; ++g)
        for (int i = 0; i < kSkinSlots; ++i) {
            // The key carries group and slot: group 12, slot 3 is "FN12-3", with its tiling under
            // "Tiled12-3".
            std::snprintf(key, sizeof key, "FN%d-%d", g, i);
            text(key, defaults.bitmapNames[g][i], s.bitmapNames[g][i], 256);
            std::snprintf(key, sizeof key, "Tiled%d-%d", g, i);
            s.tiled[g][i] = static_cast<BYTE>(number(key, 0));
        }
    s.envelopeMode = static_cast<BYTE>(number("Envelope Mode", 0));
    s.textBackgroundMode = static_cast<BYTE>(number("Text Background Mode", 0));
    text("Text Background Bitmap", "", s.textBackgroundBitmap, 256);
    s.textBackgroundColour = static_cast<DWORD>(number("Text Background Color", 0));
    s.textMode = static_cast<BYTE>(number("Text Mode", 0));
    s.backgroundMode = static_cast<BYTE>(number("Background Mode", 0));
    s.textColour = static_cast<DWORD>(number("Text Color", 0));
    s.editColour = static_cast<DWORD>(number("Edit Color", 255));
    text("Background", "", s.backgroundBitmap, 256);
    s.borderMode = static_cast<BYTE>(number("Border Mode", 0));
    for (int i = 0; i < 6; ++i)
        text(kSliderKeys[i], kSliderDefaults[i], s.sliderBitmaps[i], 256);
    text("Toggle Bitmap", "ToggleOn.bmp", s.toggleOn, 256);
    text("Toggle Off Bitmap", "ToggleOff.bmp", s.toggleOff, 256);
    // The first pass reads the plain fonts, the second the Mac fonts, whose keys differ by the
    // prefix alone: "FP0-4" and "Mac FP0-4" are both the weight of font 0.
    for (int pass = 0; pass < 2; ++pass) {
        LOGFONT* fonts = pass ? s.macFonts : s.fonts;
        const LOGFONT* def = pass ? defaults.macFonts : defaults.fonts;
        const char* prefix = pass ? "Mac " : "";
        for (int f = 0; f < kSkinFonts; ++f) {
            LONG* longs[] = {&fonts[f].lfHeight, &fonts[f].lfWidth, &fonts[f].lfEscapement,
                             &fonts[f].lfOrientation, &fonts[f].lfWeight};
            const LONG defLongs[] = {def[f].lfHeight, def[f].lfWidth, def[f].lfEscapement,
                                     def[f].lfOrientation, def[f].lfWeight};
            // Values 0 to 4 are the LONG fields and 5 to 12 the eight BYTE fields from lfItalic
            // on, reached as an array. This relies on LOGFONT keeping those bytes side by side: v
            // = 5 is lfItalic, v = 12 is lfPitchAndFamily.
            for (int v = 0; v < 13; ++v) {
                std::snprintf(key, sizeof key, "%sFP%d-%d", prefix, f, v);
                if (v < 5)
                    *longs[v] = number(key, defLongs[v]);
                else
                    (&fonts[f].lfItalic)[v - 5] = static_cast<BYTE>(number(key, 0));
            }
            std::snprintf(key, sizeof key, "%sFont Custom %d", prefix, f);
            text(key, def[f].lfFaceName, fonts[f].lfFaceName, 32);
            // A pointer has no place in an INI file, so it is cleared rather than left from the
            // skin's former content.
            fonts[f].lfPlatformFont = nullptr;
        }
    }
    for (int c = 0; c < kSkinColours; ++c) {
        std::snprintf(key, sizeof key, "CM%d", c);
        s.colours[c] = static_cast<DWORD>(number(key, static_cast<int>(kColourDefaults[c])));
        std::snprintf(key, sizeof key, "CN%d", c);
        text(key, kColourNames[c], s.colourNames[c], 16);
    }
    s.backgroundColour = static_cast<DWORD>(number("Background Color", 0));
    for (int i = 0; i < 4; ++i) {
        std::snprintf(key, sizeof key, "ST%d", i);
        s.styleFlags[i] = static_cast<BYTE>(number(key, 0));
    }
    return true;
}

bool SaveSkinTo(const char* ini, const VTSkin& skin, const char* name)
{
    // An empty name is refused because it would name no section.
    if (!ini || !name || !*name)
        return false;
    VTSkin defaults;
    SetDefaultSkin(defaults);
    char key[64];
    auto text = [&](const char* k, const char* value, const char* def) {
        // A null value removes the key, so a field set back to its default also loses the value
        // stored earlier. LoadSkinFrom then supplies the default. The defaults given in this
        // function must therefore equal those given there, or an omitted value would come back
        // changed.
        WritePrivateProfileString(name, k, std::strcmp(value, def) != 0 ? value : nullptr, ini);
    };
    auto number = [&](const char* k, long value, long def) {
        const std::string written = std::to_string(value);
        WritePrivateProfileString(name, k, value != def ? written.c_str() : nullptr, ini);
    };
    for (int g = 0; g < kSkinGroups; ++g)
        for (int i = 0; i < kSkinSlots; ++i) {
            std::snprintf(key, sizeof key, "FN%d-%d", g, i);
            text(key, skin.bitmapNames[g][i], defaults.bitmapNames[g][i]);
            std::snprintf(key, sizeof key, "Tiled%d-%d", g, i);
            number(key, skin.tiled[g][i], 0);
        }
    number("Envelope Mode", skin.envelopeMode, 0);
    number("Text Background Mode", skin.textBackgroundMode, 0);
    text("Text Background Bitmap", skin.textBackgroundBitmap, "");
    number("Text Background Color", static_cast<long>(skin.textBackgroundColour), 0);
    number("Text Mode", skin.textMode, 0);
    number("Background Mode", skin.backgroundMode, 0);
    number("Text Color", static_cast<long>(skin.textColour), 0);
    // The 255 is the default that SetDefaultSkin and LoadSkinFrom use too; the three have to
    // change together.
    number("Edit Color", static_cast<long>(skin.editColour), 255);
    text("Background", skin.backgroundBitmap, "");
    number("Border Mode", skin.borderMode, 0);
    for (int i = 0; i < 6; ++i)
        text(kSliderKeys[i], skin.sliderBitmaps[i], kSliderDefaults[i]);
    text("Toggle Bitmap", skin.toggleOn, "ToggleOn.bmp");
    text("Toggle Off Bitmap", skin.toggleOff, "ToggleOff.bmp");
    for (int pass = 0; pass < 2; ++pass) {
        const LOGFONT* fonts = pass ? skin.macFonts : skin.fonts;
        const LOGFONT* def = pass ? defaults.macFonts : defaults.fonts;
        const char* prefix = pass ? "Mac " : "";
        for (int f = 0; f < kSkinFonts; ++f) {
            const LONG longs[] = {fonts[f].lfHeight, fonts[f].lfWidth, fonts[f].lfEscapement,
                                  fonts[f].lfOrientation, fonts[f].lfWeight};
            const LONG defLongs[] = {def[f].lfHeight, def[f].lfWidth, def[f].lfEscapement,
                                     def[f].lfOrientation, def[f].lfWeight};
            // Same numbering as in LoadSkinFrom: five LONG values, then eight bytes from lfItalic
            // on, whose default is 0.
            for (int v = 0; v < 13; ++v) {
                std::snprintf(key, sizeof key, "%sFP%d-%d", prefix, f, v);
                if (v < 5)
                    number(key, longs[v], defLongs[v]);
                else
                    number(key, (&fonts[f].lfItalic)[v - 5], 0);
            }
            std::snprintf(key, sizeof key, "%sFont Custom %d", prefix, f);
            text(key, fonts[f].lfFaceName, def[f].lfFaceName);
        }
    }
    for (int c = 0; c < kSkinColours; ++c) {
        std::snprintf(key, sizeof key, "CM%d", c);
        number(key, static_cast<long>(skin.colours[c]), static_cast<long>(kColourDefaults[c]));
        std::snprintf(key, sizeof key, "CN%d", c);
        text(key, skin.colourNames[c], kColourNames[c]);
    }
    number("Background Color", static_cast<long>(skin.backgroundColour), 0);
    for (int i = 0; i < 4; ++i) {
        std::snprintf(key, sizeof key, "ST%d", i);
        number(key, skin.styleFlags[i], 0);
    }
    // The mark is added once per file; LoadSkinFrom turns down a file that lacks it, whatever
    // sections it has.
    if (GetPrivateProfileInt("File Exists", "isValid", 0, ini) == 0)
        WritePrivateProfileString("File Exists", "isValid", "1", ini);
    FlushProfile(ini);
    return true;
}

namespace {

std::string SkinPicturePath(VTBasics* basics, const char* name)
{
    // A name that is already a path, or a call without basics, is returned unchanged. name[1] is
    // looked at only after name[0] proved non-zero, so an empty name is not read past its end.
    if (name[0] == '\\' || (name[0] && name[1] == ':') || !basics)
        return name;
    char resources[1024];
    basics->MainGetResourcePath(resources, sizeof resources);
    return std::string(resources) + "/VTBmp/" + name;
}

// A skin picture that is not there gives the default one of its slot, with a line in the
// monitor: opening an editor never stops for it.
void LoadSkinPicture(VTBasics* basics, const char* name, const std::string& fallback,
                     KLFileBitmap** out)
{
    // An empty name leaves *out alone, so it must be null or released beforehand. A name that is
    // given overwrites *out without deleting what it held; BuildSkin calls FreeSkin first for this
    // reason.
    if (!out || !name || !*name)
        return;
    *out = new KLFileBitmap(SkinPicturePath(basics, name).c_str());
    // A width of 0 is taken as not loaded. When there is no other name to try, the object is kept
    // all the same, so a non-null picture can still have no width.
    if ((*out)->GetWidth() > 0 || fallback.empty() || fallback == name)
        return;
    if (basics) {
        const std::string line = std::string("Skin picture \"") + name + "\" is missing; the default \"" +
                                 fallback + "\" is used.";
        basics->MonitorMsg(line.c_str());
    }
    // The object that failed is deleted before its pointer is replaced. The default picture is not
    // tested in turn.
    delete *out;
    *out = new KLFileBitmap(SkinPicturePath(basics, fallback.c_str()).c_str());
}

}  // namespace

void LoadKLBitmap(VTBasics* basics, const char* name, KLFileBitmap** out)
{
    LoadSkinPicture(basics, name, "", out);
}

// Frees the pictures and fonts but not the VTSkinData itself, which stays with the caller. Each
// pointer is cleared after its delete, so a second call does no harm.
void FreeSkin(VTSkinData* data)
{
    if (!data)
        return;
    // Takes the pointer by reference, so the slot in the data is cleared and not a copy of it.
    auto release = [](KLFileBitmap*& bitmap) {
        delete bitmap;
        bitmap = nullptr;
    };
    for (auto& group : data->bitmaps)
        for (KLFileBitmap*& bitmap : group)
            release(bitmap);
    release(data->textBackground);
    release(data->background);
    for (KLFileBitmap*& bitmap : data->sliders)
        release(bitmap);
    release(data->toggleOn);
    release(data->toggleOff);
    for (auto& font : data->fonts)
        font.reset();
}

bool BuildSkin(VTBasics* basics, VTSkin* skin, VTSkinData* data, bool loadDefault)
{
    if (!data || !skin)
        return false;
    // Comes before loading because the loaders overwrite the pointers. When the load below fails,
    // the data is left empty.
    FreeSkin(data);
    if (loadDefault && !LoadSkin(basics, skin, "Default"))
        return false;
    // Only the grouped pictures have a fallback; those after this loop go through LoadKLBitmap,
    // which passes none.
    for (int g = 0; g < kSkinGroups; ++g)
        for (int s = 0; s < kSkinSlots; ++s)
            LoadSkinPicture(basics, skin->bitmapNames[g][s], DefaultBitmap(g, s), &data->bitmaps[g][s]);
    LoadKLBitmap(basics, skin->textBackgroundBitmap, &data->textBackground);
    LoadKLBitmap(basics, skin->backgroundBitmap, &data->background);
    for (int i = 0; i < 6; ++i)
        LoadKLBitmap(basics, skin->sliderBitmaps[i], &data->sliders[i]);
    LoadKLBitmap(basics, skin->toggleOn, &data->toggleOn);
    LoadKLBitmap(basics, skin->toggleOff, &data->toggleOff);
    for (int f = 0; f < kSkinFonts; ++f) {
        LOGFONT& font = skin->fonts[f];
        // An "Arial" of weight 400 becomes "Arial Narrow" and one of 700 "Arial Bold"; a weight
        // between, such as 500, keeps its face. The new name is written into the skin, so a second
        // build no longer matches "Arial" and leaves it alone.
        if (strcasecmp(font.lfFaceName, "Arial") == 0 && font.lfWeight <= 400)
            Copy(font.lfFaceName, sizeof font.lfFaceName, "Arial Narrow");
        else if (strcasecmp(font.lfFaceName, "Arial") == 0 && font.lfWeight >= 700)
            Copy(font.lfFaceName, sizeof font.lfFaceName, "Arial Bold");
        else if (strcasecmp(font.lfFaceName, "Verdana") == 0 && font.lfWeight >= 700)
            Copy(font.lfFaceName, sizeof font.lfFaceName, "Verdana Bold");
        data->fonts[f] = std::make_unique<CFont>();
        data->fonts[f]->CreateFontIndirect(&font);
    }
    return true;
}

bool ReadSkinChunk(const BYTE* data, unsigned length, VTSkin& skin)
{
    SkinReader r(data, length);
    // Fields have no fixed offsets, since a text's length decides where the next field starts.
    // Once one read fails, whole stays false and the later steps are skipped.
    bool whole = true;
    for (int g = 0; whole && g < kSkinGroups; ++g)
        for (int s = 0; whole && s < kSkinSlots; ++s)
            whole = r.Text(skin.bitmapNames[g][s], 256);
    // The order of these calls is the order of the fields in the chunk, not that of VTSkin: tiled
    // comes right after the picture names here. && stops at the first read that fails.
    whole = whole && r.Bytes(skin.tiled, sizeof skin.tiled) && r.Byte(skin.envelopeMode) &&
            r.Byte(skin.textBackgroundMode) && r.Text(skin.textBackgroundBitmap, 256) &&
            r.Long(skin.textBackgroundColour) && r.Byte(skin.textMode) &&
            r.Byte(skin.backgroundMode) && r.Long(skin.textColour) && r.Long(skin.editColour) &&
            r.Text(skin.backgroundBitmap, 256) && r.Byte(skin.borderMode) && r.Byte(skin.spare);
    for (int i = 0; whole && i < 6; ++i)
        whole = r.Text(skin.sliderBitmaps[i], 256);
    whole = whole && r.Text(skin.toggleOn, 256) && r.Text(skin.toggleOff, 256) &&
            r.Fonts(skin.fonts);
    // The Mac fonts start as the plain ones, which serves a chunk that ends after the style flags.
    if (whole)
        std::copy(std::begin(skin.fonts), std::end(skin.fonts), std::begin(skin.macFonts));
    whole = whole && r.Bytes(skin.colours, sizeof skin.colours);  // little-endian, as stored
    for (int c = 0; whole && c < kSkinColours; ++c)
        whole = r.Text(skin.colourNames[c], 16);
    whole = whole && r.Bytes(skin.styleFlags, 4);
    // The Mac fonts are optional: the result is not used, so a chunk whose font block is cut short
    // still counts as whole. backgroundColour is not read from the chunk and keeps the caller's
    // value.
    if (whole && r.Left() > 0)
        r.Fonts(skin.macFonts);
    return whole;
}
