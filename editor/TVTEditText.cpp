// TVTEdit: reference sequences in control texts: other controls' value texts, patch names of
// other instruments and entries of the instrument INI, expanded in place.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

// Size of the buffers that patch names, control values and INI entries are read into. After each
// call that may fill one, the last byte is set to 0, so a text in it has at most 255 characters.
constexpr int kWork = 256;
constexpr BYTE kPatchNameCode = 31;
constexpr BYTE kSetDataTypeCode = 87;

// The expansion's output: never more than its capacity, whatever is appended.
class Bounded {
public:
    explicit Bounded(size_t capacity) : m_capacity(capacity) {}
    void Add(char c)
    {
        // A character past the capacity is dropped without an error, so callers append freely and
        // the text ends up cut.
        if (m_text.size() < m_capacity)
            m_text += c;
    }
    void Add(const char* text)
    {
        // A null pointer appends nothing. With room for 4 characters, "Piano" becomes "Pian".
        for (; text != nullptr && *text != 0 && m_text.size() < m_capacity; ++text)
            m_text += *text;
    }
    void Add(const std::string& text) { Add(text.c_str()); }
    const std::string& Text() const { return m_text; }

private:
    size_t m_capacity;
    std::string m_text;
};

// Drops the first word: everything up to and including the first space after a non-space.
std::string WithoutFirstWord(const std::string& text)
{
    // Leading spaces do not end a word, so "  A01 Piano" gives "Piano". A single word with no
    // space after it comes back whole, while "A01 " gives an empty text.
    bool seen = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ')
            seen = true;
        else if (seen)
            return text.substr(i + 1);
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks only has no first character; without this test substr would be given npos
    // as its start and throw.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// A number of a sequence at text[i]: decimal digits, or V and a variable's number; false
// (and i unchanged) when none stands there. Values past an int are capped, never wrapped.
bool TVTEdit::FixupNumber(const char* text, size_t& i, int& value)
{
    // Reads ahead on a copy of the index, so that after a failure the caller can treat the same
    // characters as plain text.
    size_t at = i;
    const bool variable = text[at] == 'V' || text[at] == 'v';
    if (variable)
        ++at;
    if (!std::isdigit(static_cast<unsigned char>(text[at])))
        return false;
    long long number = 0;
    // Digits beyond the limit are still consumed, so the index lands after the whole number, but
    // they no longer add to it. The sum stays below 10^12 and cannot overflow before it is capped
    // at 2147483647.
    for (; std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        if (number < 100000000000LL)
            number = number * 10 + (text[at] - '0');
    if (number > 0x7FFFFFFF)
        number = 0x7FFFFFFF;
    value = static_cast<int>(number);
    // V7 yields the callback's variable 7. With no callback, or a number at or above kEdVarCount,
    // the value is 0 and the sequence still counts as a number.
    if (variable)
        value = Callback() != nullptr && value < kEdVarCount ? Callback()->GetVVar(value) : 0;
    i = at;
    return true;
}

bool TVTEdit::PatchNameFor(int type, int patch, char* name, const char* input)
{
    // Asks one source after another and stops at the first that answers: the parent document (or
    // the file view window when there is no parent), the parent again for a patch in a group,
    // StudioDoc's bank names, then the owner window. name must hold kWork bytes and is empty when
    // the result is false.
    name[0] = 0;
    // Built anew for each request, so nothing one receiver writes into the record reaches the
    // next. Argument 1 carries the caller's buffer for the name.
    auto record = [&] {
        Message r = NewRecord(kPatchNameCode);
        eddoc::SetArg(&r, 0, type);
        r.m_args[1] = name;
        eddoc::SetArg(&r, 2, patch);
        return r;
    };
    auto askDoc = [&](VTDoc& doc) {
        Message r = record();
        const bool answered = doc.SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&r)) != 0;
        name[kWork - 1] = 0;
        return answered;
    };
    auto askWnd = [&](CWnd& window) {
        Message r = record();
        const bool answered = window.SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&r)) != 0;
        name[kWork - 1] = 0;
        return answered;
    };
    VTDoc* parent = m_pDoc != nullptr ? m_pDoc->GetParentDoc() : nullptr;
    // The file view window is the condition for this first request even when the request goes to
    // the parent document.
    if (m_pFileViewWnd != nullptr && (parent != nullptr ? askDoc(*parent) : askWnd(*m_pFileViewWnd)))
        return true;
    // From here on the buffer holds the caller's source text instead of being empty, so the
    // sources below find it there and may overwrite it.
    std::snprintf(name, kWork, "%s", input);
    if (m_pDoc != nullptr && m_pDoc->inGroup() && parent != nullptr && askDoc(*parent))
        return true;
    if (StudioDoc.GetBankPatchName(type, patch, name) != 0) {
        name[kWork - 1] = 0;
        return true;
    }
    if (m_pOwnerWnd != nullptr && askWnd(*m_pOwnerWnd))
        return true;
    // The buffer may still hold the source text; it is cleared so that a failed lookup leaves
    // nothing that looks like a name.
    name[0] = 0;
    return false;
}

int TVTEdit::FixupCharStr(char* label, int size, int depth)
{
    if (label == nullptr || size <= 0)
        return 1;
    // The label is read as it stands (at most its buffer), the result cut to size.
    const std::string input(label, strnlen(label, static_cast<size_t>(kWork) - 1));
    const char* text = input.c_str();
    // Never more than 255 characters, even for a larger size. For a smaller one the final snprintf
    // takes off one more for the terminator: size 16 collects up to 16 characters and writes 15.
    Bounded out(static_cast<size_t>(std::min(size, kWork - 1)));
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    const int childType = ChildDataType();
    // Both switches act from their sequence to the end of the text, so \kn and \bn have to stand
    // before what they affect. A nested expansion starts with both off.
    bool dropFirstWord = false;
    bool withSectionName = false;
    auto insertName = [&](int type, int patch) {
        char name[kWork] = {};
        if (PatchNameFor(type == 0 ? childType : type, patch, name, text)) {
            out.Add(dropFirstWord ? WithoutFirstWord(name) : std::string(name));
            return;
        }
        const int first = synth != nullptr ? synth->m_firstNumber : 0;
        // The default text is looked up in the original input, not from the scan position, so one
        // \d: serves every unresolved reference of the label.
        const char* fallback = input.size() > 1 ? std::strstr(text + 1, "\\d:") : nullptr;
        // The default text may contain sequences itself, so it is expanded by a nested call. If a
        // reference fails there too, that call looks for a further \d: in its own shorter text;
        // depth ends the nesting after four levels.
        if (input.size() >= 4 && fallback != nullptr && depth < 4) {
            char rest[kWork] = {};
            std::snprintf(rest, sizeof rest, "%.*s", std::max(0, size - 1), fallback + 3);
            FixupCharStr(rest, size, depth + 1);
            out.Add(rest);
        } else {
            char number[32];
            // With neither name nor default the number is shown, counted from the instrument's
            // first number: patch 4 with a first number of 1 gives "INT 5".
            std::snprintf(number, sizeof number, "INT %d", first + patch);
            out.Add(number);
        }
    };
    size_t i = 0;
    // A recognised sequence moves i past itself and continues. One that does not parse falls
    // through to the bottom, where its first character is copied, so it shows as typed.
    while (text[i] != 0) {
        const char c = text[i];
        if (c == '\\' && text[i + 1] == 'd' && text[i + 2] == ':')
            break;  // the default text that follows is used only for a missing name
        if (c == '\\' && text[i + 1] == 'r') {
            size_t at = i + 2;
            int id = 0;
            // \r5 inserts the present value text of control 5, and \r5:2 the text that control has
            // for the value 2.
            if (FixupNumber(text, at, id)) {
                const auto& table = m_pDoc->m_controlsById;
                if (id < 0 || static_cast<size_t>(id) >= table.size()) {
                    // Past the table: the sequence stays as text.
                    for (; i < at; ++i)
                        out.Add(text[i]);
                    continue;
                }
                VTControl* control = table[static_cast<size_t>(id)];
                // An id inside the table without a control gives up the whole expansion: the label
                // keeps its old text and the result is 0.
                if (control == nullptr)
                    return 0;
                char value[kWork] = {};
                int v = 0;
                size_t after = at + 1;
                // The position behind the colon is taken over only when a number follows.
                // Otherwise the colon stays in the text, so "\r5: on" gives the current value
                // followed by ": on".
                if (text[at] == ':' && FixupNumber(text, after, v)) {
                    auto* list = control->m_type == eddoc::kTypeStringList ? dynamic_cast<VTCharStrControl*>(control) : nullptr;
                    if (list != nullptr)
                        list->CharStrGetString(value, v, true);
                    else
                        control->GetStringForValue(value, kWork - 1, v);
                    at = after;
                } else {
                    control->GetString(value, kWork - 1);
                }
                value[kWork - 1] = 0;
                out.Add(value);
                i = at;
                continue;
            }
        }
        if (c == '\\' && text[i + 1] == 'k' && text[i + 2] == 'n') {
            dropFirstWord = true;
            i += 3;
            continue;
        }
        if (c == '\\' && text[i + 1] == 'b' && text[i + 2] == 'n') {
            withSectionName = true;
            i += 3;
            continue;
        }
        if (c == '\\' && text[i + 1] == 'b' && text[i + 2] == '[') {
            size_t at = i + 3;
            int msb = 0, lsb = 0, entry = 0;
            // All three numbers and the closing bracket must be there, as in \b[0:1:12]. Each ++at
            // only steps over a colon; at is never 0 here, so it cannot fail the condition.
            if (FixupNumber(text, at, msb) && text[at] == ':' && ++at && FixupNumber(text, at, lsb) &&
                text[at] == ':' && ++at && FixupNumber(text, at, entry) && text[at] == ']') {
                char value[kWork] = {};
                char key[16];
                std::snprintf(key, sizeof key, "%d", entry);
                // Without a callback the value stays empty and the sequence expands to nothing.
                if (Callback() != nullptr)
                    Callback()->ReadFromInstrumentIni(msb, lsb, key, withSectionName, value);
                value[kWork - 1] = 0;
                // Unless \bn came earlier, the entry is trimmed and loses its first word: "12
                // Strings" gives "Strings".
                out.Add(withSectionName ? std::string(value) : WithoutFirstWord(Trim(value)));
                i = at + 1;
                continue;
            }
        }
        // Has to be tested before the single ^, which would copy the first ^ as text and take the
        // rest for a plain reference.
        if (c == '^' && text[i + 1] == '^') {
            size_t at = i + 2;
            int patch = 0, member = 0;
            if (FixupNumber(text, at, patch)) {
                if (text[at] == ':') {
                    size_t after = at + 1;
                    if (FixupNumber(text, after, member))
                        at = after;
                }
                // Without a child type the sequence is consumed and nothing is inserted.
                if (childType != 0) {
                    Message ask = NewRecord(kSetDataTypeCode);
                    eddoc::SetArg(&ask, 0, member);
                    VTDoc* parent = m_pDoc != nullptr && m_pDoc->inGroup() ? m_pDoc->GetParentDoc() : nullptr;
                    // In a group the parent document is asked for the member's data type, which is
                    // then read from argument 1. A 0 there makes insertName use the child type.
                    if (parent != nullptr)
                        parent->SendMessage(eddoc::kRecordMessage, 0, reinterpret_cast<LPARAM>(&ask));
                    insertName(static_cast<int>(eddoc::Arg(&ask, 1)), patch);
                }
                i = at;
                continue;
            }
        }
        if (c == '^') {
            size_t at = i + 1;
            int patch = 0;
            // ^12 is patch 12 of the child type, ^12:3 is patch 12 of type 3.
            if (FixupNumber(text, at, patch)) {
                int type = 0;
                if (text[at] == ':') {
                    size_t after = at + 1;
                    if (FixupNumber(text, after, type))
                        at = after;
                }
                // Without a child type a bare reference before a space stands for nothing.
                if (!(childType == 0 && type == 0 && text[at] == ' '))
                    insertName(type, patch);
                i = at;
                continue;
            }
        }
        out.Add(c);
        ++i;
    }
    std::snprintf(label, static_cast<size_t>(size), "%s", out.Text().c_str());
    return 1;
}

// ---- Hover help and in-place editing ------------------------------------------------------------

void TVTEdit::CloseEditWindow()
{
    VTCallback* callback = Callback();
    if (VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr)
        current->NewDispGadget();
    if (m_pTextEditWnd != nullptr) {
        CWnd* editor = m_pTextEditWnd;
        // Cleared before the window is destroyed, so code that runs during DestroyWindow finds no
        // editor left to close.
        m_pTextEditWnd = nullptr;
        editor->DestroyWindow();
        delete editor;
    }
    m_pTextEditControl = nullptr;
}

void TVTEdit::DisplayHelp(UINT flags, CPoint& point)
{
    (void)flags;
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    // With a button held, a drag or in-place edit going on, or the focus elsewhere, the help and
    // tip stay as they are.
    if (basics == nullptr || m_mouseDown || m_dragInProgress || m_pTextEditWnd != nullptr ||
        m_pTextEditControl != nullptr || m_hWnd == nullptr || CWnd::GetFocus() != this)
        return;
    VTControl* control = IsInVTGadgetWindow(point, true);
    if (control == nullptr) {
        // The empty help goes out once, when the pointer leaves a control; further moves over
        // empty ground find m_pHelpControl already null.
        if (m_pHelpControl != nullptr) {
            ShowHelp("");
            m_pHelpControl = nullptr;
        }
        if (IsValueTipShowing())
            HideValueTip();
        return;
    }
    // Remembering the control keeps moves within it from sending the same help again.
    if (basics->MainDisplayParameterHelp(-1) != 0 && control != m_pHelpControl) {
        m_pHelpControl = control;
        ShowHelpForControl(control);
    }
    VTCallback* callback = Callback();
    if (basics->MainNumericPopup(-1) != 0 && m_valueTip.GetSafeHwnd() != nullptr && callback != nullptr &&
        control == callback->GetCurrentGadget())
        m_valueTip.SetText(control, true);
    else if (IsValueTipShowing() && m_valueTip.Shown() != control)
        HideValueTip();  // a tip names the control under the pointer, not one it left
}

CString TVTEdit::HelpLine(VTControl* control)
{
    if (control == nullptr)
        return CString();
    const VTCommon* main = control->GetCommon(-1);
    // 0 means no controller; otherwise the number is held plus one, so 8 is shown as "CC #7".
    const int cc = main != nullptr ? main->m_activeController : 0;
    const bool hasHelp = control->Help()[0] != 0;
    if (!hasHelp && cc == 0)
        return CString();
    // The name's control references are put in first; the help's with the whole line.
    char name[1024] = {};
    std::snprintf(name, sizeof name, "%s", control->m_name);
    SubPopupVariables(name);
    std::string line = name;
    line += " - ";
    if (cc != 0) {
        char part[32];
        std::snprintf(part, sizeof part, "CC #%d", cc - 1);
        line += part;
        if (hasHelp)
            line += " - ";
    }
    // The length is bounded by the field's size, so a help text that fills the field needs no
    // terminator.
    line.append(control->Help(), strnlen(control->Help(), VTControl::kHelpSize));
    return CString(line.c_str());
}

void TVTEdit::ShowHelpForControl(VTControl* control) { ShowHelp(HelpLine(control)); }

void TVTEdit::ShowHelp(const char* text)
{
    char line[1024] = {};
    std::snprintf(line, sizeof line, "%s", text != nullptr ? text : "");
    SubPopupVariables(line);
    m_helpText = line;
    if (m_pOwnerWnd == nullptr)
        return;
    Message record = NewRecord(32);
    record.m_args[0] = line;
    // SendMessage returns only after the owner has handled the record, so the record may point at
    // the local line.
    m_pOwnerWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}
