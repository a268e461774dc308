/* The view library of the Audio Unit instrument: its factory gives a host the editor's view of
 * one unit. It links neither the platform layer nor the instrument: it reads the unit's link
 * object through property 64000 and calls the link's view operation by its slot, and the view
 * it answers is reached only through the view interface (hostshim/HostView.h). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "plugins/au/AuAbi.h"

#define EXPORT __attribute__((visibility("default")))

typedef HsHostView* (*LinkViewOperation)(void* link);

/* Whether the unit's record is one of this build's: only then is the address property 64000
 * gives an object whose slots are known. */
static int OwnBuild(const TvAuComponent* unit)
{
    return unit != NULL && unit->Lookup != NULL && unit->entrySymbol != NULL &&
           strcmp(unit->entrySymbol, TVAU_ENTRY_SYMBOL) == 0 && unit->version == TVAU_VERSION;
}

EXPORT uint32_t TonevaultAU_ViewFactoryInterfaceVersion(void) { return 0; }

EXPORT const char* TonevaultAU_ViewFactoryDescription(void) { return "Tonevault"; }

EXPORT HsHostView* TonevaultAU_ViewFactory(TvAuComponent* unit)
{
    if (!OwnBuild(unit)) {
        fprintf(stderr, "VT AU Plugin: the unit is not of this build\n");
        return NULL;
    }
    void* link = NULL;
    uint32_t size = sizeof link;
    TvAuGetPropertyProc getProperty = (TvAuGetPropertyProc)unit->Lookup(kTvAuGetPropertySelect);
    /* A failing call leaves the null. */
    if (getProperty != NULL)
        getProperty(unit, kTvAuPropertyLink, kTvAuScopeGlobal, 0, &link, &size);
    if (link == NULL) {
        fprintf(stderr, "VT AU Plugin: failed to get link from VTAUPlugin\n");
        return NULL;
    }
    void** slots = *(void***)link;
    LinkViewOperation makeView = (LinkViewOperation)slots[TVAU_LINK_VIEW_SLOT];
    HsHostView* view = makeView(link);
    if (view == NULL) {
        fprintf(stderr, "VT AU Plugin: CreateAUEditorForCocoa failed\n");
        return NULL;
    }
    const int count = view->ops->referenceCount(view);
    if (count > 1)
        fprintf(stderr, "VTPlugin internal ERROR! CWndView has retain count=%d should be 1!!!!!\n", count);
    /* The reference is the host's; when it lets go, the editor's window closes. */
    view->ops->setCallOnDealloc(view, 1);
    return view;
}
