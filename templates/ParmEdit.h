// The designer's property rows as data: each row binds one field of a control or of one of its
// parameter blocks, with its limits, display offset, label, help text and change callback. The
// row writes straight into its field and then calls the callback; it keeps no copy of the value.
#pragma once

#include <cstddef>

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"
#include "templates/ParmEditWnd.h"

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

    // Creates the row's windows inside rect, a row of the inspector; the base makes the label
    // from x = 8 to the middle. False when the row has nothing to bind.
    virtual BOOL CreateControl(CWnd* parent, CRect& rect);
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
    CStatic m_labelWnd;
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
    ~ValEdit() override { delete m_pNumber; }

    BOOL CreateControl(CWnd* parent, CRect& rect) override;
    int SetVal(char* text) override;
    // Whether a field is bound.
    virtual bool Bound() const = 0;
    // The value the row shows ("%d").
    int Shown() { return Stored() - m_offset; }

    int m_min;
    int m_max;
    int m_offset;
    VTEditNumber* m_pNumber = nullptr;  // owned; made by CreateControl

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
    bool Bound() const override { return m_pField != nullptr; }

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
    // The inspector follows moves made with the mouse through this.
    void Refresh() override;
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

    // The list filled with the names, entry `selection` chosen.
    virtual BOOL CreateControl(int selection, CWnd* parent, CRect& rect);
    using ParmEdit::CreateControl;

    VTEditCombi m_combi{*this};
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

    using ListEdit::CreateControl;
    BOOL CreateControl(CWnd* parent, CRect& rect) override;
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

    BOOL CreateControl(CWnd* parent, CRect& rect) override;
    // "1" or "0" from a click: stored, and the callback run, every time.
    int SetVal(char* text) override;

    VTEditCheckBox m_box{*this};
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
    BOOL CreateControl(CWnd* parent, CRect& rect) override;
    // Copies the text, cut to the limit, and runs the callback, every time.
    int SetVal(char* text) override;

    VTEditText m_field{*this};
    VTEditTextBtn m_button{*this};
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
    BOOL CreateControl(CWnd* parent, CRect& rect) override;

    VTEditMacro m_field{this};
    VTEditMacroBtn m_button{*this};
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
    BOOL CreateControl(CWnd* parent, CRect& rect) override;

    VTEditHeader m_header;
};

class BitMaskEdit : public ParmEdit {
public:
    BitMaskEdit(VTCommon* common, VTControl& control, const char* label, const char* help)
        : ParmEdit(control, common, label, help, nullptr), m_grid(common)
    {
    }
    BOOL CreateControl(CWnd* parent, CRect& rect) override;

    VTEditBitMask m_grid;
};

class NumberMapEdit : public ParmEdit {
public:
    NumberMapEdit(VTCommon* common, VTControl& control, const char* label, const char* help)
        : ParmEdit(control, common, label, help, nullptr), m_button(common)
    {
    }
    BOOL CreateControl(CWnd* parent, CRect& rect) override;

    VTEditNumberMap m_button;
};

class CharStrFnsEdit : public ParmEdit {
public:
    CharStrFnsEdit(VTControl& control, VTCommon* common, const char* label, const char* help)
        : ParmEdit(control, common, label, help, nullptr)
    {
    }
    BOOL CreateControl(CWnd* parent, CRect& rect) override;

    VTEditCharStrFns m_button{*this};
};

class ColorEdit : public ParmEdit {
public:
    ColorEdit(unsigned int* colour, Callback callback, VTControl& control, VTCommon* common,
              const char* label, const char* help)
        : ParmEdit(control, common, label, help, callback), m_pColour(colour)
    {
    }

    BOOL CreateControl(CWnd* parent, CRect& rect) override;
    // A colour chosen in the colour dialog: stored, then the callback.
    void SetColour(unsigned int colour);

    VTEditColorBtn m_button{*this};
    unsigned int* m_pColour;
};

class FnEdit : public ParmEdit {
public:
    FnEdit(const char* caption, Callback callback, VTControl& control, const char* label,
           const char* help)
        : ParmEdit(control, nullptr, label, help, callback), m_caption(caption)
    {
    }

    BOOL CreateControl(CWnd* parent, CRect& rect) override;
    // The button's action.
    void Click() { Changed(); }

    VTEditFnBtn m_button{*this};
    const char* m_caption;
};
