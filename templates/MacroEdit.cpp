// The macro row: the bound macro as source text, compiled back when the field is left.
#include <cstring>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "core/Memory.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

namespace {

constexpr int kMacroTextLimit = 29999;
constexpr short kMacroEditMacroCodeLimit = 32767;

}  // namespace

MacroEdit::MacroEdit(unsigned char** macro, unsigned int* length, VTControl& control,
                     VTCommon* common, const char* label, const char* help)
    : ParmEdit(control, common, label, help, nullptr), m_ppMacro(macro), m_pLength(length)
{
    m_text[0] = 0;
    if (m_ppMacro && *m_ppMacro && m_pLength) {
        char* line = m_text;
        control.GetCallback()->SynUnCompile(&line, 1, kMacroTextLimit, *m_ppMacro,
                                            static_cast<short>(*m_pLength & 0xFFFF));
        m_text[kMacroTextLimit] = 0;
    }
}

int MacroEdit::SetVal(char* text)
{
    if (!m_ppMacro || !m_pLength || !text)
        return 0;
    // The compiler reads a statement to its end: the text gets one space more.
    std::string source(text, strnlen(text, kMacroTextLimit));
    source += ' ';
    std::vector<unsigned char> code(static_cast<size_t>(kMacroEditMacroCodeLimit));
    char* line = source.data();
    const int length = m_pControl->GetCallback()->SynCompile(
        &line, 1, static_cast<short>(source.size()), code.data(), kMacroEditMacroCodeLimit);
    unsigned char* compiled = nullptr;
    if (length > 0) {
        compiled = reinterpret_cast<unsigned char*>(AllocMem(static_cast<unsigned>(length)));
        // Without memory the macro stays as it was.
        if (!compiled)
            return 0;
        std::memcpy(compiled, code.data(), static_cast<size_t>(length));
    }
    if (*m_ppMacro)
        FreeMem(*m_ppMacro, *m_pLength);
    *m_ppMacro = compiled;
    *m_pLength = compiled ? static_cast<unsigned>(length) : 0;
    return 0;
}
