/*
 * Keeps an off-screen bitmap reached through two contexts: callers draw through one attached to
 * the bitmap's image, and the other, with the bitmap selected, is the source when the layer is
 * stretched into a rectangle.
 */
#include "hostshim/DrawLayer.h"

// The body runs before the members are destroyed, so both contexts are dealt with while the bitmap
// still exists.
HsDrawLayer::~HsDrawLayer()
{
    m_drawing.Detach();
    m_memory.DeleteDC();
}

HsDrawLayer* HsDrawLayerCreate(CDC* dc, int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    auto* layer = new HsDrawLayer();
    if (!layer->m_bitmap.CreateCompatibleBitmap(dc, width, height) || !layer->m_bitmap.Record() ||
        !layer->m_bitmap.Record()->bmImage) {
        // This runs the destructor too, with neither context set up yet.
        delete layer;
        return nullptr;
    }
    layer->m_memory.CreateCompatibleDC(dc);
    layer->m_memory.SelectObject(&layer->m_bitmap);
    if (!layer->m_drawing.AttachSurface(layer->m_bitmap.Record()->bmImage)) {
        delete layer;
        return nullptr;
    }
    layer->m_width = width;
    layer->m_height = height;
    return layer;
}

CDC* HsDrawLayerGetDC(HsDrawLayer* layer) { return layer ? &layer->m_drawing : nullptr; }

BOOL HsDrawLayerDrawInRect(CDC* dc, const tagRECT* rect, HsDrawLayer* layer)
{
    if (!dc || !rect || !layer)
        return FALSE;
    return dc->StretchBlt(rect->left, rect->top, rect->right - rect->left,
                          rect->bottom - rect->top, &layer->m_memory, 0, 0, layer->m_width,
                          layer->m_height, 0);
}

void HsDrawLayerRelease(HsDrawLayer* layer) { delete layer; }
