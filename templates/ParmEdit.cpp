// What the property rows write into their fields.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "templates/ParmEdit.h"

// The limits apply to the stored value, after the offset is added. With offset 1 and maximum 127,
// typed "200" becomes 201, is cut to 127, and text is rewritten as "126", the shown form.
int ValEdit::SetVal(char* text)
{
    if (!text || !*text)
        return 0;
    // Typed text, offset and limits meet as signed 32-bit values.
    int value = static_cast<int>(static_cast<unsigned>(std::atoi(text)) +
                                 static_cast<unsigned>(m_offset));
    int corrected = 0;
    if (value < m_min) {
        value = m_min;
        corrected = 1;
    } else if (value > m_max) {
        value = m_max;
        corrected = 1;
    }
    if (corrected)
        std::snprintf(text, 12, "%d", value - m_offset);
    // A correction is reported even when the field already held the limit; only the write and the
    // callback are skipped then.
    if (value != Stored()) {
        Store(value);
        Changed();
    }
    return corrected;
}

int UByteListEdit::SetVal(char* text)
{
    if (!m_pField || !text)
        return 0;
    const unsigned char value = static_cast<unsigned char>(std::atoi(text));
    if (value != *m_pField) {
        *m_pField = value;
        Changed();
    }
    return 0;
}

int CheckEdit::SetVal(char* text)
{
    if (m_pField && text)
        *m_pField = static_cast<unsigned char>(std::atoi(text));
    Changed();
    return 0;
}

int TextEdit::SetVal(char* text)
{
    if (m_pBuffer && text) {
        const size_t n = strnlen(text, static_cast<size_t>(Limit()));
        // The buffer needs Limit() + 1 bytes, 256 for a maximum of 0; memmove also allows text to
        // lie inside the buffer itself.
        std::memmove(m_pBuffer, text, n);
        m_pBuffer[n] = 0;
    }
    Changed();
    return 0;
}

void ColorEdit::SetColour(unsigned int colour)
{
    if (m_pColour)
        *m_pColour = colour;
    Changed();
}
