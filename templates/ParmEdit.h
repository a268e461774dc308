// The designer's property rows as data: each row binds one field of a control or of one of its
// parameter blocks, with its limits, display offset, label, help text and change callback. The
// row writes straight into its field and then calls the callback; it keeps no copy of the value.
#pragma once

#include <cstddef>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class VTCommon;
class VTControl;

class ParmEdit {
public:
    using Callback = void (*)(ParmEdit&);

    ParmEdit(VTControl& control, VTCommon* common, const char* label, const char* help,
             Callback callback)
        : m_pControl(&control), m_pCommon(common), m_label(label), m_help(help),
          m_callback(callback)
    {
    }
    ParmEdit(const ParmEdit&) = delete;
    ParmEdit& operator=(const ParmEdit&) = delete;
    virtual ~ParmEdit() = default;

    // Parses text and writes the bound field; nonzero when it corrected the text in place
    // (text must then have room for 12 characters).
    virtual int SetVal(char* text) { return 0; }
    // Rewrites the row's widget from its field.
    virtual void Refresh() {}

    void Changed()
    {
        if (m_callback)
            m_callback(*this);
    }

    VTControl* m_pControl;
    VTCommon* m_pCommon;  // null for a field of the control itself
    const char* m_label;
    const char* m_help;
    Callback m_callback;
};

// A numeric row: shown = stored - offset, stored = typed + offset, limits in stored units.
class ValEdit : public ParmEdit {
public:
    ValEdit(int min, int max, VTControl& control, VTCommon* common, const char* label,
            const char* help, Callback callback, int offset)
        : ParmEdit(control, common, label, help, callback), m_min(min), m_max(max),
          m_offset(offset)
    {
    }

    int SetVal(char* text) override;
    // The value the row shows ("%d").
    int Shown() { return Stored() - m_offset; }

    int m_min;
    int m_max;
    int m_offset;

protected:
    virtual int Stored() = 0;
    virtual void Store(int value) = 0;
};

template <typename T>
class FieldValEdit : public ValEdit {
public:
    FieldValEdit(T* field, int min, int max, VTControl& control, VTCommon* common,
                 const char* label, const char* help, Callback callback, int offset = 0)
        : ValEdit(min, max, control, common, label, help, callback, offset), m_pField(field)
    {
    }

    T* m_pField;

protected:
    int Stored() override { return m_pField ? static_cast<int>(*m_pField) : 0; }
    void Store(int value) override
    {
        if (m_pField)
            *m_pField = static_cast<T>(value);
    }
};

class UByteEdit : public FieldValEdit<unsigned char> {
    using FieldValEdit::FieldValEdit;
};
class SByteEdit : public FieldValEdit<signed char> {
    using FieldValEdit::FieldValEdit;
};
class UWordEdit : public FieldValEdit<unsigned short> {
    using FieldValEdit::FieldValEdit;
};
class SWordEdit : public FieldValEdit<short> {
public:
    using FieldValEdit::FieldValEdit;
    // The inspector follows moves made with the mouse through this; without a number field
    // there is nothing to rewrite.
    void Refresh() override {}
};
class ULongEdit : public FieldValEdit<unsigned int> {
    using FieldValEdit::FieldValEdit;
};
class SLongEdit : public FieldValEdit<int> {
    using FieldValEdit::FieldValEdit;
};

class ListEdit : public ParmEdit {
public:
    ListEdit(const CStringArray& names, VTControl& control, VTCommon* common, const char* label,
             const char* help, Callback callback)
        : ParmEdit(control, common, label, help, callback)
    {
        m_names.Copy(names);
    }

    CStringArray m_names;
};

// The entry names of a list row from a table of texts.
template <size_t N>
CStringArray ListNames(const char* const (&names)[N])
{
    CStringArray list;
    for (const char* name : names)
        list.Add(name);
    return list;
}

class UByteListEdit : public ListEdit {
public:
    UByteListEdit(unsigned char* field, const CStringArray& names, int unused, VTControl& control,
                  VTCommon* common, const char* label, const char* help, Callback callback)
        : ListEdit(names, control, common, label, help, callback), m_pField(field)
    {
    }

    // Entry n chosen: stored, and the callback run, when it differs.
    int SetVal(char* text) override;

    unsigned char* m_pField;
};

class CheckEdit : public ParmEdit {
public:
    CheckEdit(unsigned char* field, Callback callback, VTControl& control, VTCommon* common,
              const char* label, const char* help)
        : ParmEdit(control, common, label, help, callback), m_pField(field)
    {
    }

    // "1" or "0" from a click: stored, and the callback run, every time.
    int SetVal(char* text) override;

    unsigned char* m_pField;
};

class TextEdit : public ParmEdit {
public:
    TextEdit(char* buffer, VTControl& control, VTCommon* common, const char* label,
             const char* help, Callback callback, unsigned char maxLength)
        : ParmEdit(control, common, label, help, callback), m_pBuffer(buffer),
          m_maxLength(maxLength)
    {
    }

    // Characters the field takes: the maximum - 1, 255 for a maximum of 0.
    int Limit() const { return m_maxLength ? m_maxLength - 1 : 255; }
    // Copies the text, cut to the limit, and runs the callback, every time.
    int SetVal(char* text) override;

    char* m_pBuffer;
    unsigned char m_maxLength;
};

class MacroEdit : public ParmEdit {
public:
    // Turns the bound macro into its source text.
    MacroEdit(unsigned char** macro, unsigned int* length, VTControl& control, VTCommon* common,
              const char* label, const char* help);

    // Compiles the text with a space appended and replaces the macro; a compile error leaves
    // an empty macro. No callback.
    int SetVal(char* text) override;

    unsigned char** m_ppMacro;
    unsigned int* m_pLength;
    char m_text[30000];
};

class HeaderEdit : public ParmEdit {
public:
    HeaderEdit(VTControl& control, VTCommon* common, const char* text, const char* help)
        : ParmEdit(control, common, text, help, nullptr)
    {
    }
};

class BitMaskEdit : public ParmEdit {
public:
    BitMaskEdit(VTCommon* common, VTControl& control, const char* label, const char* help)
        : ParmEdit(control, common, label, help, nullptr)
    {
    }
};

class NumberMapEdit : public ParmEdit {
public:
    NumberMapEdit(VTCommon* common, VTControl& control, const char* label, const char* help)
        : ParmEdit(control, common, label, help, nullptr)
    {
    }
};

class CharStrFnsEdit : public ParmEdit {
public:
    CharStrFnsEdit(VTControl& control, VTCommon* common, const char* label, const char* help)
        : ParmEdit(control, common, label, help, nullptr)
    {
    }
};

class ColorEdit : public ParmEdit {
public:
    ColorEdit(unsigned int* colour, Callback callback, VTControl& control, VTCommon* common,
              const char* label, const char* help)
        : ParmEdit(control, common, label, help, callback), m_pColour(colour)
    {
    }

    // A colour chosen in the colour dialog: stored, then the callback.
    void SetColour(unsigned int colour);

    unsigned int* m_pColour;
};

class FnEdit : public ParmEdit {
public:
    FnEdit(const char* caption, Callback callback, VTControl& control, const char* label,
           const char* help)
        : ParmEdit(control, nullptr, label, help, callback), m_caption(caption)
    {
    }

    // The button's action.
    void Click() { Changed(); }

    const char* m_caption;
};
