/* A window object's view as handed to a host program through a plain C interface: the host
 * (or a library of its own) reaches it only through the operations below, so it needs neither
 * this layer nor a toolkit. The layer makes it (HsHostViewOf, hostshim/App.h); a view object
 * holds one reference for whoever asked for it. */
#ifndef HOSTSHIM_HOSTVIEW_H
#define HOSTSHIM_HOSTVIEW_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HsHostView HsHostView;

typedef struct HsHostViewOps {
    /* The toolkit's widget (a GtkWidget*), null while the view is in no window. */
    void* (*widget)(HsHostView* view);
    /* The view's size in pixels. */
    void (*size)(HsHostView* view, int* width, int* height);
    /* Puts the view into a window of the host (an X11 window id), at its top-left corner:
     * 1 when it is there, 0 without a display or such a window. Main thread only. */
    int (*embed)(HsHostView* view, unsigned long x11Window);
    void (*retain)(HsHostView* view);
    /* Releasing the last reference frees the view; when call-on-dealloc is set its window
     * object is then sent 204 (close) first. Main thread only. */
    void (*release)(HsHostView* view);
    int (*referenceCount)(HsHostView* view);
    void (*setCallOnDealloc)(HsHostView* view, int call);
} HsHostViewOps;

struct HsHostView {
    const HsHostViewOps* ops;
};

#ifdef __cplusplus
}
#endif

#endif
