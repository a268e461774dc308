// VTLoadingWnd: the window over the editor's place while its template loads: the single-
// instrument program's "Rendering.png", else the instrument's name on grey.
#pragma once

#include <memory>

#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

class KLFileBitmap;
class VTBasics;
struct DataFile;

class VTLoadingWnd : public CWnd {
public:
    VTLoadingWnd();
    ~VTLoadingWnd() override;
    VTLoadingWnd(const VTLoadingWnd&) = delete;
    VTLoadingWnd& operator=(const VTLoadingWnd&) = delete;

    // Stores the services; the single-instrument program shows its picture when it has one.
    void SetVTBasics(VTBasics* basics);
    // "Rendering %s Editor..." with the patch's model name.
    CString Text() const;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    VTBasics* m_pBasics = nullptr;
    KLFileBitmap* m_pPicture = nullptr;  // held by m_heldPicture
    DataFile* m_pDataFile = nullptr;
    CFont m_font;

private:
    void Paint();

    // The picture, shared with the next loading windows while its file stays the same.
    std::shared_ptr<KLFileBitmap> m_heldPicture;
};
