// The set listing printout: a title block, the set's file name and folder, and one line per
// component of the component control.
#pragma once

#include "hostshim/Dc.h"
#include "hostshim/Types.h"

class VTGroupCustomCtl;

// The document record StartDoc takes: its size field says 40.
struct PrintDocInfo {
    int size = 40;
    const char* name = nullptr;
    const char* output = nullptr;
    const char* dataType = nullptr;
    DWORD type = 0;
};

// The printer calls the listing goes through; the default is the platform's.
class SetPrinter {
public:
    virtual ~SetPrinter() = default;
    virtual bool Open(HDC* dc, short* lineHeight, short* charWidth, short* linesPerPage);
    virtual int StartDoc(HDC dc, const void* info) { return ::StartDoc(dc, info); }
    virtual int StartPage(HDC dc) { return ::StartPage(dc); }
    virtual int EndPage(HDC dc) { return ::EndPage(dc); }
    virtual int EndDoc(HDC dc) { return ::EndDoc(dc); }
    virtual void Delete(HDC dc) { ::DeleteDC(dc); }
    // The drawing context over the printer's, until Detach.
    virtual CDC& Attach(HDC dc);
    virtual void Detach();

private:
    CDC m_dc;
};

// Prints the listing of the control's components (nothing without a printer).
void GrpPrint(SetPrinter& printer, VTGroupCustomCtl& list, const char* fileName,
              const char* folder);
