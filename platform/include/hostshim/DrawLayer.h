// Drawing layers: an off-screen picture made for a drawing context, drawn into with a context
// of its own and then into a rectangle of the target, scaled to fit. Main thread only.
#pragma once

#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Types.h"

class HS_API HsDrawLayer {
public:
    HsDrawLayer(const HsDrawLayer&) = delete;
    HsDrawLayer& operator=(const HsDrawLayer&) = delete;
    ~HsDrawLayer();

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    friend HsDrawLayer* HsDrawLayerCreate(CDC*, int, int);
    friend CDC* HsDrawLayerGetDC(HsDrawLayer*);
    friend BOOL HsDrawLayerDrawInRect(CDC*, const tagRECT*, HsDrawLayer*);
    HsDrawLayer() = default;

    CBitmap m_bitmap;
    CDC m_memory;   // the picture selected, as the source of the draw
    CDC m_drawing;  // bound to the same picture, for drawing into it
    int m_width = 0;
    int m_height = 0;
};

// A transparent layer of the size for drawing into dc; null when width or height is below 1
// or the picture cannot be made.
HS_API HsDrawLayer* HsDrawLayerCreate(CDC* dc, int width, int height);
// The layer's own drawing context, valid until the layer is released.
HS_API CDC* HsDrawLayerGetDC(HsDrawLayer* layer);
// Draws the whole layer scaled into rect of dc (a context bound for drawing); false without one.
HS_API BOOL HsDrawLayerDrawInRect(CDC* dc, const tagRECT* rect, HsDrawLayer* layer);
// Frees the layer; null is allowed.
HS_API void HsDrawLayerRelease(HsDrawLayer* layer);
