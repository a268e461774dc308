/* The Audio-Unit-like interface of our own between a host and the instrument TonevaultAU.so,
 * and the view library TonevaultAUView.so: plain C, so that a host (or the view library) needs
 * nothing of the program to speak it.
 *
 * A host calls TonevaultAUFactory() for a component record, opens it with the record's Open
 * routine (handing it the host's own services) and reaches every other routine through the
 * record's Lookup by selector; the record itself is the unit the routines take. Names and
 * strings are UTF-8. The status codes are those hosts of this kind know. */
#ifndef TONEVAULT_AUABI_H
#define TONEVAULT_AUABI_H

#include <stdint.h>

#include "hostshim/HostView.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t TvAuStatus;

enum {
    kTvAuNoErr = 0,
    kTvAuErrInvalidParameter = -10878,
    kTvAuErrInvalidPropertyValue = -10851,
    kTvAuErrInvalidProperty = -10879,
    kTvAuErrInvalidScope = -10866,
    kTvAuErrFileNotFound = -43,
    kTvAuErrMemFull = -108,
    kTvAuErrUnknownSelector = -4
};

/* Scopes; the instrument's parameters and private properties live in the global one. */
enum { kTvAuScopeGlobal = 0, kTvAuScopeInput = 1, kTvAuScopeOutput = 2 };

/* Properties. */
enum {
    kTvAuPropertyClassInfo = 0,          /* a TvAuDictionary* at data: saved into (get) or
                                            restored from (set) */
    kTvAuPropertyParameterList = 3,      /* uint32_t IDs; size asked first, then the list */
    kTvAuPropertyParameterInfo = 4,      /* element: the parameter ID; TvAuParameterInfo */
    kTvAuPropertyParameterValueStrings = 16, /* element: the ID; const TvAuStrings* */
    kTvAuPropertyHostCallbacks = 27,     /* TvAuHostCallbacks, set by the host */
    kTvAuPropertyViewLibrary = 31,       /* TvAuViewLibrary */
    kTvAuPropertyLink = 64000            /* 8 bytes: the instance's link object, or null */
};

/* Selectors of the record's Lookup. */
enum {
    kTvAuInitializeSelect = 1,
    kTvAuUninitializeSelect = 2,
    kTvAuGetPropertyInfoSelect = 3,
    kTvAuGetPropertySelect = 4,
    kTvAuSetPropertySelect = 5,
    kTvAuGetParameterSelect = 6,
    kTvAuSetParameterSelect = 7,
    kTvAuRenderSelect = 14,
    kTvAuMidiEventSelect = 0x101,
    kTvAuSysExSelect = 0x102
};

/* The key of the instrument's state in the class-info dictionary. */
#define TVAU_STATE_KEY "TonevaultXRData"
/* The symbol of the entry point and the version every record of this build names. */
#define TVAU_ENTRY_SYMBOL "TonevaultAUEntry"
#define TVAU_VERSION 0x000C0000u
/* The slot, in the link object's table of virtual operations, of the operation that makes the
 * editor's view: it takes the object alone and answers an HsHostView* or null. */
#define TVAU_LINK_VIEW_SLOT 24

typedef struct TvAuComponent TvAuComponent;
typedef struct TvAuHost TvAuHost;

/* A key-value dictionary the host makes and owns: byte values under UTF-8 keys. */
typedef struct TvAuDictionary TvAuDictionary;
typedef struct TvAuDictionaryOps {
    /* 1 with the bytes under key (valid until the next set), 0 without the key. */
    int (*get)(const TvAuDictionary* dictionary, const char* key, const uint8_t** data,
               uint32_t* length);
    /* 1 when stored (a copy), 0 when it could not be. */
    int (*set)(TvAuDictionary* dictionary, const char* key, const uint8_t* data, uint32_t length);
} TvAuDictionaryOps;
struct TvAuDictionary {
    const TvAuDictionaryOps* ops;
};

typedef struct TvAuParameterInfo {
    char name[256]; /* UTF-8 */
    uint32_t unit;  /* kTvAuUnitIndexed */
    float minValue;
    float maxValue;
    float defaultValue;
    uint32_t flags;
} TvAuParameterInfo;

enum { kTvAuUnitIndexed = 1 };
enum {
    kTvAuParameterHasName = 1u << 27,
    kTvAuParameterReadable = 1u << 30,
    kTvAuParameterWritable = 1u << 31
};

/* Strings the unit keeps for its instance's life. */
typedef struct TvAuStrings {
    uint32_t count;
    const char* const* strings;
} TvAuStrings;

/* The view library: a file beside the instrument's and its factory's symbol. */
typedef struct TvAuViewLibrary {
    char path[1024];
    char factory[128];
} TvAuViewLibrary;

/* The view factory's entry (TonevaultAU_ViewFactory): a view of the unit's editor, holding one
 * reference for the host, or null. */
typedef HsHostView* (*TvAuViewFactoryProc)(TvAuComponent* unit);

/* The host's transport, asked by the unit on its render thread. Each answers 0, or -1 when it
 * has nothing to say. */
typedef struct TvAuHostCallbacks {
    void* hostUserData;
    TvAuStatus (*beatAndTempo)(void* hostUserData, double* currentBeat, double* tempo);
    TvAuStatus (*transportState)(void* hostUserData, int* isPlaying, int* transportStateChanged,
                                 double* currentSampleInTimeline, int* isCycling,
                                 double* cycleStartBeat, double* cycleEndBeat);
} TvAuHostCallbacks;

/* A parameter event for the host's listeners. */
typedef struct TvAuEvent {
    uint32_t eventType; /* 0 value change, 1 begin and 2 end of a gesture */
    TvAuComponent* unit;
    uint32_t parameterId;
    uint32_t scope;
    uint32_t element;
} TvAuEvent;

/* What the host offers every unit it opens. */
struct TvAuHost {
    void* context;
    /* Sets a unit's parameter as the host's own setter does: through the unit's routine,
     * telling nobody. */
    TvAuStatus (*AudioUnitSetParameter)(TvAuHost* host, TvAuComponent* unit, uint32_t id,
                                        uint32_t scope, uint32_t element, float value,
                                        uint32_t offset);
    /* Tells the listeners the host registered, all of them when listener is null. */
    TvAuStatus (*AUEventListenerNotify)(TvAuHost* host, void* listener, void* sender,
                                        const TvAuEvent* event);
};

typedef struct TvAuBuffer {
    uint32_t channels;
    uint32_t bytes;
    void* data;
} TvAuBuffer;
typedef struct TvAuBufferList {
    uint32_t count;
    TvAuBuffer buffers[2];
} TvAuBufferList;

/* The routines Lookup gives, by selector. */
typedef TvAuStatus (*TvAuInitializeProc)(TvAuComponent* unit);
typedef TvAuStatus (*TvAuGetPropertyInfoProc)(TvAuComponent* unit, uint32_t id, uint32_t scope,
                                              uint32_t element, uint32_t* size, int* writable);
/* size: in, the room at data; out, the bytes written. */
typedef TvAuStatus (*TvAuGetPropertyProc)(TvAuComponent* unit, uint32_t id, uint32_t scope,
                                          uint32_t element, void* data, uint32_t* size);
typedef TvAuStatus (*TvAuSetPropertyProc)(TvAuComponent* unit, uint32_t id, uint32_t scope,
                                          uint32_t element, const void* data, uint32_t size);
typedef TvAuStatus (*TvAuGetParameterProc)(TvAuComponent* unit, uint32_t id, uint32_t scope,
                                           uint32_t element, float* value);
typedef TvAuStatus (*TvAuSetParameterProc)(TvAuComponent* unit, uint32_t id, uint32_t scope,
                                           uint32_t element, float value, uint32_t offset);
typedef TvAuStatus (*TvAuRenderProc)(TvAuComponent* unit, uint32_t* flags, double sampleTime,
                                     uint32_t bus, uint32_t frames, TvAuBufferList* buffers);
typedef TvAuStatus (*TvAuMidiEventProc)(TvAuComponent* unit, uint32_t status, uint32_t data1,
                                        uint32_t data2, uint32_t offset);
typedef TvAuStatus (*TvAuSysExProc)(TvAuComponent* unit, const uint8_t* data, uint32_t length);

/* The component record TonevaultAUFactory hands out, one per instance, with the storage of
 * its unit behind it. */
struct TvAuComponent {
    TvAuStatus (*Open)(TvAuComponent* self, TvAuHost* host);
    TvAuStatus (*Close)(TvAuComponent* self);
    /* The routine of a selector, null for one the unit does not answer. */
    void* (*Lookup)(int32_t selector);
    const char* entrySymbol; /* TVAU_ENTRY_SYMBOL */
    uint32_t version;        /* TVAU_VERSION */
    void* storage;           /* the unit; null until opened */
};

/* The component dispatch, TonevaultAUEntry: opens the unit of a record (kTvAuOpenSelect, args:
 * the TvAuHost*), closes it (kTvAuCloseSelect), or for any other selector writes its routine
 * (a void*) at args. */
enum { kTvAuOpenSelect = -1, kTvAuCloseSelect = -2 };

typedef TvAuComponent* (*TvAuFactoryProc)(void);
typedef TvAuStatus (*TvAuEntryProc)(int32_t selector, void* args, TvAuComponent* instance);

#ifdef __cplusplus
}
#endif

#endif
