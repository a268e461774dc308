// The data-file record and its instrument header (Synth) and settings extension (DFXtra):
// layouts, allocation, deep copies, release and the big-endian file byte order.
#pragma once

#include <cstddef>

#include "core/Memory.h"
#include "hostshim/Types.h"

class CDWordArray;

// The header of one instrument data format, 370 bytes. Multi-byte fields are in host order in
// memory and big-endian in files (FlipSynth). Text fields are zero-terminated within their width.
#pragma pack(push, 1)
struct Synth {
    char m_make[16];               // 0
    char m_model[26];              // 16
    DWORD m_dataLength;            // 42: size of BODY for a complete data set
    DWORD m_headerSize;            // 46: offset of the first patch in BODY
    DWORD m_patchCount;            // 50
    DWORD m_patchStride;           // 54
    DWORD m_nameLength;            // 58: characters
    LONG m_nameOffset;             // 62: negative counts back from the patch's last F7
    BYTE m_hasChannel;             // 66
    BYTE m_channel;                // 67
    DWORD m_channelPos;            // 68
    BYTE m_channelShift;           // 72
    BYTE m_requestLength;          // 73
    BYTE m_request[20];            // 74
    BYTE m_requestHasChannel;      // 94
    BYTE m_requestChannelPos;      // 95
    BYTE m_requestChannelShift;    // 96
    BYTE m_unused97;               // 97
    DWORD m_csumStart;             // 98
    DWORD m_csumCount;             // 102: 0 means no checksum
    DWORD m_csumStore;             // 106
    BYTE m_deviceId;               // 110
    BYTE m_deviceIdHigh;           // 111
    DWORD m_deviceIdPos;           // 112: 0 means none
    BYTE m_keepsDefinedBits;       // 116: BDEF and TDEF are kept
    BYTE m_receiveFlags;           // 117
    BYTE m_csumType;               // 118
    BYTE m_protocol;               // 119
    DWORD m_legacy120;             // 120: carried, not interpreted
    BYTE m_manufacturerId;         // 124
    BYTE m_familyMode;             // 125
    BYTE m_familyParams[6];        // 126
    BYTE m_namesInNamePart;        // 132
    BYTE m_usesMacros;             // 133
    BYTE m_unused134;              // 134
    BYTE m_storageFormat;          // 135: patch storage format 0-23
    char m_defn[30];               // 136: editor-definition name, first 29 characters
    WORD m_driverIndex;            // 166
    WORD m_bankSkipInterval;       // 168
    WORD m_bankSkipSize;           // 170
    BYTE m_nameEncoding;           // 172
    BYTE m_portIn;                 // 173
    BYTE m_portOut;                // 174
    BYTE m_rolandHandshake;        // 175
    BYTE m_minDeviceLow;           // 176
    BYTE m_maxDeviceLow;           // 177
    BYTE m_hasDeviceId;            // 178
    BYTE m_bankStorageFormat;      // 179
    DWORD m_paramCount;            // 180: logical parameter bytes in one patch
    DWORD m_paramOffset;           // 184
    BYTE m_patchBay;               // 188
    BYTE m_auditionChannel;        // 189
    BYTE m_setup190;               // 190
    BYTE m_setup191;               // 191
    BYTE m_requestDeviceIdPos;     // 192
    BYTE m_sendNonStatus;          // 193
    DWORD m_lastReceiveTime;       // 194
    WORD m_instrumentId;           // 198
    WORD m_secondId;               // 200
    WORD m_legacy202;              // 202: the partner data type (a multi's children's, a child's parents')
    short m_firstNumber;           // 204: number of the first patch as displayed
    char m_folder[32];             // 206
    char m_romExtension[4];        // 238
    short m_winLeft;               // 242
    short m_winTop;                // 244
    short m_winWidth;              // 246
    short m_winHeight;             // 248
    BYTE m_minDeviceHigh;          // 250
    BYTE m_maxDeviceHigh;          // 251
    BYTE m_bankSelect1;            // 252
    BYTE m_bankOption;             // 253
    BYTE m_unused254[24];          // 254
    BYTE m_numberStyle;            // 278: read as a signed byte
    BYTE m_instrumentKind;         // 279
    BYTE m_patchBayBits;           // 280
    BYTE m_patchBayChannel;        // 281
    BYTE m_patchBayPort;           // 282
    BYTE m_patchBayRevert;         // 283
    BYTE m_unused284[2];           // 284
    BYTE m_romData;                // 286
    BYTE m_bankSelect2;            // 287
    BYTE m_patchChangeStyle;       // 288
    signed char m_bankSelectLsb;   // 289
    signed char m_bankSelectMsb;   // 290
    BYTE m_unused291;              // 291
    BYTE m_programOffset;          // 292
    BYTE m_setup293;               // 293
    WORD m_indexBase;              // 294
    BYTE m_unused296;              // 296
    BYTE m_channelsFromZero;       // 297
    BYTE m_bankNamesFollowSelect;  // 298
    BYTE m_usesPatchBits;          // 299
    WORD m_altInstrumentId;        // 300
    BYTE m_unused302[4];           // 302
    BYTE m_programMultiplier;      // 306
    BYTE m_startUndefined;         // 307: new files start with every patch not defined
    char m_defnMore[34];           // 308: continuation of the editor-definition name
    char m_dataType[12];           // 342
    char m_unitType[8];            // 354
    WORD m_legacy362;              // 362
    BYTE m_programsPerBank;        // 364
    BYTE m_cannotFlags;            // 365
    BYTE m_unused366[4];           // 366
};
#pragma pack(pop)

static_assert(sizeof(Synth) == 370);
static_assert(offsetof(Synth, m_dataLength) == 42);
static_assert(offsetof(Synth, m_nameOffset) == 62);
static_assert(offsetof(Synth, m_csumStart) == 98);
static_assert(offsetof(Synth, m_keepsDefinedBits) == 116);
static_assert(offsetof(Synth, m_storageFormat) == 135);
static_assert(offsetof(Synth, m_driverIndex) == 166);
static_assert(offsetof(Synth, m_bankStorageFormat) == 179);
static_assert(offsetof(Synth, m_instrumentId) == 198);
static_assert(offsetof(Synth, m_firstNumber) == 204);
static_assert(offsetof(Synth, m_winLeft) == 242);
static_assert(offsetof(Synth, m_numberStyle) == 278);
static_assert(offsetof(Synth, m_romData) == 286);
static_assert(offsetof(Synth, m_bankSelectMsb) == 290);
static_assert(offsetof(Synth, m_indexBase) == 294);
static_assert(offsetof(Synth, m_altInstrumentId) == 300);
static_assert(offsetof(Synth, m_startUndefined) == 307);
static_assert(offsetof(Synth, m_dataType) == 342);
static_assert(offsetof(Synth, m_legacy362) == 362);
static_assert(offsetof(Synth, m_cannotFlags) == 365);

// The settings extension of a data file, 4,704 bytes; big-endian in files (FlipDFXtra) except
// m_bankListLayout.
struct DFXtra {
    DWORD m_saveTime;               // 0
    short m_winLeft;                // 4
    short m_winTop;                 // 6
    short m_winWidth;               // 8
    short m_winHeight;              // 10
    BYTE m_setFlag;                 // 12
    BYTE m_collectionFlag;          // 13
    short m_bankLayout;             // 14
    BYTE m_createdByReader;         // 16
    BYTE m_tempEditor;              // 17: the data of a hidden editor the set made
    short m_bankListLayout;         // 18: host order in files too
    char m_instrumentName[32];      // 20: studio instrument this data belongs to
    BYTE m_notDefined;              // 52: the whole file holds no defined data
    BYTE m_bankFlag;                // 53
    WORD m_legacy54;                // 54
    DWORD m_parent;                 // 56
    DWORD m_child;                  // 60
    BYTE m_unused64[24];            // 64
    BYTE m_instance;                // 88: shown plus one
    BYTE m_unused89[7];             // 89
    char m_childNames[32][32];      // 96: child patch names 0-31
    DWORD m_childValues[128];       // 1120
    char m_childNamesMore[96][32];  // 1632: child patch names 32-127
};

static_assert(sizeof(DFXtra) == 4704);
static_assert(offsetof(DFXtra, m_instrumentName) == 20);
static_assert(offsetof(DFXtra, m_notDefined) == 52);
static_assert(offsetof(DFXtra, m_parent) == 56);
static_assert(offsetof(DFXtra, m_instance) == 88);
static_assert(offsetof(DFXtra, m_childNames) == 96);
static_assert(offsetof(DFXtra, m_childValues) == 1120);
static_assert(offsetof(DFXtra, m_childNamesMore) == 1632);

// The settings fields before the child names. Files usually hold only these, and a data file
// read from one keeps an extension of this size until something asks for the whole (GetXtra):
// a large collection then does not hold 4.6 KB of zeros per entry. A present extension always
// holds at least this much.
constexpr DWORD kXtraHeadSize = offsetof(DFXtra, m_childNames);

// One data set: a record of separately allocated parts, each a pointer and the length it was
// allocated with (null and 0 when absent). Names in comments are the parts' IFF chunk ids.
struct DataFile {
    BYTE m_reserved[24];
    DWORD m_workLen;       // the reader keeps the FORM length here, with no block
    BYTE* m_pWork;
    DWORD m_shdrLen;
    Synth* m_pShdr;        // SHDR
    DWORD m_commLen;
    char* m_pComm;         // COMM: 256 bytes per patch
    DWORD m_findLen;
    char* m_pFind;         // FIND: 128 bytes per patch
    DWORD m_bodyLen;
    BYTE* m_pBody;         // BODY
    DWORD m_nameLen;
    char* m_pName;         // NAME: 33 bytes per patch
    DWORD m_fileLen;
    char* m_pFile;         // FILE
    DWORD m_tranLen;
    BYTE* m_pTran;         // TRAN
    DWORD m_recvLen;
    BYTE* m_pRecv;         // RECV
    DWORD m_audiLen;
    BYTE* m_pAudi;         // AUDI
    DFXtra* m_pXtra;       // XTRA: pointer first, then length
    DWORD m_xtraLen;
    char m_linkDir[256];   // XDIR
    char m_linkFile[256];  // XFIL
    short m_linkPatch;     // XBNK: 0 the whole file, n patch n (1-based) of the linked bank
    WORD m_linkFlag;
    BYTE* m_pBdef;         // BDEF: set bit i = patch i not defined
    DWORD m_bdefLen;
    BYTE* m_pTdef;         // TDEF: set bit i = patch i not transmitted
    DWORD m_tdefLen;
    char* m_pAuth;         // AUTH
    DWORD m_authLen;
    char* m_pCprt;         // CPRT
    DWORD m_cprtLen;
    char* m_pSong;         // SONG
    DWORD m_songLen;
    char* m_pMscn;         // MSCN
    DWORD m_mscnLen;
    char* m_pBand;         // BAND
    DWORD m_bandLen;
    char* m_pLnam;         // LNAM
    DWORD m_lnamLen;
    char* m_pMpin;         // MPIN
    DWORD m_mpinLen;
    char* m_pMpot;         // MPOT
    DWORD m_mpotLen;
    char* m_pMpby;         // MPBY
    DWORD m_mpbyLen;
    CDWordArray* m_pSelection;  // owned by the bank code; never copied, freed or saved here
    BYTE m_chnl[4];        // CHNL
    DWORD m_instrumentId;  // copy of the Synth instrument id for library members
};

static_assert(offsetof(DataFile, m_workLen) == 24);
static_assert(offsetof(DataFile, m_pShdr) == 48);
static_assert(offsetof(DataFile, m_pBody) == 96);
static_assert(offsetof(DataFile, m_pXtra) == 184);
static_assert(offsetof(DataFile, m_xtraLen) == 192);
static_assert(offsetof(DataFile, m_linkDir) == 196);
static_assert(offsetof(DataFile, m_linkPatch) == 708);
static_assert(offsetof(DataFile, m_pBdef) == 712);
static_assert(offsetof(DataFile, m_pAuth) == 744);
static_assert(offsetof(DataFile, m_pMpby) == 872);
static_assert(offsetof(DataFile, m_pSelection) == 888);
static_assert(offsetof(DataFile, m_chnl) == 896);
static_assert(sizeof(DataFile) == 904);

// The header of a data file, or null when it has none or it is shorter than a Synth. Inline: a
// record read asks for it some twenty times.
inline Synth* GetSynth(const DataFile* file)
{
    if (!file || !file->m_pShdr || file->m_shdrLen < sizeof(Synth))
        return nullptr;
    return file->m_pShdr;
}
// The whole extension of a data file, or null when it has none (or memory is exhausted). An
// extension that holds only its head is grown to a whole one first, zero-filled, so earlier
// pointers to the head become invalid.
DFXtra* GetXtra(const DataFile* file);
// The extension as it is, without growing it, or null when it has none: only the fields before
// m_childNames may be read or written through it.
DFXtra* GetXtraHead(const DataFile* file);
// The extension when it is whole, without growing it; null when it has none or only its head,
// which holds no child names.
DFXtra* PeekWholeXtra(const DataFile* file);
// Whether the data file holds a bank of several patches (its header keeps the defined bits).
bool IsBankFile(const DataFile* file);

// The sizes of the text parts (AUTH ... LNAM and COMM) a patch gets and of each MIDI port name.
constexpr DWORD kTextPerPatch = 256;
constexpr DWORD kPortNameSize = 256;
// The length of the tag part (FIND) a record is completed with: eight tags of 16 bytes for each
// patch of a bank, else for its one patch; 0 when that length does not fit.
DWORD TagPartLength(const DataFile* file);

// EnsureTextPart past its inline case.
bool EnsureTextPartMade(char** part, DWORD* length, DWORD n, const char* text);
// A text part of one patch or a port name may hold a shared read-only block (SharedTextBlock):
// most entries of a collection have the same empty texts and port names. Every reader sees a
// part as usual; every writer takes the part's own block first with OwnPart. Copying, resizing
// and freeing know shared blocks.
// Makes an absent part of `n` bytes: the shared block of `text` when n is one text's size and
// the text is shared, else a block of its own with the text copied in, cut to n - 1
// characters. A present part of n bytes is kept as it is, one of another length resized (as
// AllocChunk). False when memory is exhausted. Inline for the empty text, which a record read
// asks for some ten times.
inline bool EnsureTextPart(char** part, DWORD* length, DWORD n, const char* text = "")
{
    if (*part == nullptr && n == kSharedBlockSize && (text == nullptr || text[0] == 0) &&
        g_emptyTextBlock != nullptr) {
        *part = g_emptyTextBlock;
        *length = n;
        return true;
    }
    return EnsureTextPartMade(part, length, n, text);
}
// The part's own block, a copy of the shared one it held; null when it is absent or memory is
// exhausted (the part is then absent).
char* OwnPart(char*& part, DWORD& length);
template <class T>
T* OwnPart(T*& part, DWORD& length)
{
    char* bytes = reinterpret_cast<char*>(part);
    part = reinterpret_cast<T*>(OwnPart(bytes, length));
    return part;
}

// Allocation. Each returns null on failure, after releasing what it had built; the caller frees
// the result with FreeDataFile.
DataFile* AllocDataFile();
// A record shaped like the source: the header, the macros, the extension and (when the header
// keeps them) the bit sets are copied; with contents also the data, names, comments, tags, file
// name, text parts and link fields, without them those parts are zero-filled (text parts absent).
// The source is not changed.
DataFile* AllocDataDup1(const DataFile* source, bool withContents);
DataFile* AllocDataDup(const DataFile* source);
// A new empty data file of the template's format with every part it needs.
// `autoDefinePatchesAndBanks` is the MainAutoDefinePatchesAndBanks setting.
DataFile* AllocDataNew(bool autoDefinePatchesAndBanks, const DataFile* templ);

// Frees every owned part and clears its pointer and length; the record itself stays.
void FreeData(DataFile* file);
// Announces the release (see SetDataFileReleaseNotify), then frees the parts and the record.
// Null is allowed and still announced.
void FreeDataFile(DataFile* file);
// The function FreeDataFile calls first, so that windows drop their references to the file
// (the program sends message 33066 to its main window there). Null installs none.
using DataFileReleaseNotify = void (*)(DataFile* file);
void SetDataFileReleaseNotify(DataFileReleaseNotify notify);

// (Re)allocates one part to `n` bytes, rounded up to even, keeping min(old, new) old bytes and
// then copying `n` bytes from `source` when given. False when n is 0 or memory is exhausted
// (the part is then absent). An existing part of exactly n bytes is left as it is.
bool AllocChunk(BYTE** part, DWORD* length, DWORD n, const void* source = nullptr);
bool AllocChunk(char** part, DWORD* length, DWORD n, const void* source = nullptr);
bool AllocChunk(Synth** part, DWORD* length, DWORD n, const void* source = nullptr);
bool AllocChunk(DFXtra** part, DWORD* length, DWORD n, const void* source = nullptr);
// Frees the part if present and clears both pointer and length.
void FreeChunk(BYTE*& part, DWORD& length);
void FreeChunk(char*& part, DWORD& length);
void FreeChunk(Synth*& part, DWORD& length);
void FreeChunk(DFXtra*& part, DWORD& length);

// The studio instrument name of the extension when set, else the Synth make name; "" without
// either. Points into the record.
const char* GetUnitMake(const DataFile* file);
// The bank label of instrument ids 5826-5856, else the model name; "" without a header.
const char* GetUnitModel(const Synth* synth);
// Copies the text into one static 256-byte buffer with every slash and backslash replaced by
// an underscore; each call overwrites the buffer.
const char* MakeDiskSafe(const char* text);
// The editor-definition name (the field at 136 and its continuation at 308) into `dest` of
// `destSize` bytes; returns dest.
char* GetDefn(const Synth* synth, char* dest, int destSize);
void SetDefn(Synth* synth, const char* name);

// Swap the byte order of every big-endian field the record length covers; each is its own
// inverse. The pointer must address a whole record.
void FlipSynth(Synth* synth, int length);
void FlipDFXtra(DFXtra* xtra, int length);
DWORD FlipLong(DWORD* value);
void FlipWord(WORD* value);

// Replaces a header in the older little-endian layout by a current 370-byte one: 0, or -6 when
// the file has no header or memory is exhausted (the file is then unchanged).
int DiskMSFixSynth(DataFile* file);
// Sets the studio setup byte 191 to 15 when it is 0.
void DiskSynthFix(Synth* synth);
