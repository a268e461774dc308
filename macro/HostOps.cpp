// Host operations: message and record packing per group member, the settings and port members,
// and the members that act on the run itself. Members read all operands before they act.
#include "macro/HostOps.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "hostshim/Wnd.h"
#include "macro/ByteCode.h"

using namespace macro;

namespace {

using T = MacroTarget;

// The one-shot flags; each word starts with its low 16 bits set. Process-wide and not locked,
// like the scratch buffer.
uint32_t g_oneShots[kOneShotCount / 32] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
};

// WPARAM carries the command number: kCommandCompare for the editor, 2 or the operand plus 2 for
// the cancel member of group 52.
constexpr UINT kMsgCommand = 202;
constexpr WPARAM kCommandCompare = 169;
constexpr UINT kMsgComponentWindow = 33162;
constexpr UINT kMsgComponentDocument = 33197;
constexpr size_t kTextSize = 256;
constexpr unsigned kPatternMax = 100;
constexpr int kVarSetEntries = 2 * int(kVVarCount);  // "SetVar" reaches values and floats

// How a message value is made from the operands.
enum class Arg : BYTE {
    Zero,
    A,
    B,
    C,
    // Passes the address of the caller's array and not a copy, so the receiver works on the
    // operands themselves.
    P,         // the operands as consecutive 32-bit values
    K,         // the entry's constant
    Sub,       // the sub-operation number
    BC,        // (c << 16) | (b & 0xFFFF)
    AB,        // (b << 16) | (a & 0xFFFF)
    BCSigned,  // (c << 16) | b taken as a signed 16-bit value
};

// What the member keeps of the answer.
enum class Keep : BYTE {
    Nothing,
    X,      // X = the answer; the entry's fallback when the target is missing
    XKeep,  // X = the answer; X unchanged when the target is missing
};

// A member that sends one message to one target.
struct SimpleOp {
    // op and sub together are the key. Simple takes the first row that matches, so a second row
    // with the same pair would never be reached.
    BYTE op;
    BYTE sub;
    T target;
    UINT message;
    Arg w;
    Arg l;
    // Read only through Arg::K. It lets several members share one message: 52/57 to 52/60 all send
    // 33142 and differ just in this value, 0 to 3.
    int k;
    Keep keep;
    // Used with Keep::X alone. The rows choose 0 or -1, and -1 lets a macro tell a missing target
    // from an answer of 0.
    int fallback;
};

// A member that sends one record (message 0x8000) to one target.
struct RecordOp {
    BYTE op;
    BYTE sub;
    T target;
    // Goes into the record's one-byte code, so it has to stay within 0 to 255.
    BYTE code;
    Arg a;
    Arg b;
    Arg c;
    int k;
    // There is no fallback beside it: when the target is missing, Record leaves X alone whatever
    // this says.
    Keep keep;
};

// Short names keep the table rows narrow. The compiler rejects a Keep in an Arg column, but it
// can't notice D written for S, since both are targets.
constexpr T D = T::Document;
constexpr T S = T::SetDocument;
constexpr T E = T::EditWindow;
constexpr T O = T::OwnWindow;
constexpr Keep N = Keep::Nothing;
constexpr Keep X = Keep::X;
constexpr Keep XK = Keep::XKeep;
using enum Arg;

// clang-format off
constexpr SimpleOp kSimpleOps[] = {
    {OP_GROUP40, 26, D, 33033, Zero, Zero, 0, XK, 0},

    {OP_GROUP51, 7, D, 33058, A, BC, 0, N, 0},   {OP_GROUP51, 9, D, 33069, A, BC, 0, N, 0},
    {OP_GROUP51, 10, D, 33070, A, BC, 0, N, 0},  {OP_GROUP51, 11, D, 33084, A, BC, 0, N, 0},
    {OP_GROUP51, 12, D, 33099, A, BC, 0, N, 0},  {OP_GROUP51, 18, S, 33157, AB, C, 0, N, 0},
    {OP_GROUP51, 19, D, 33183, A, BC, 0, N, 0},  {OP_GROUP51, 20, D, 33182, A, BC, 0, N, 0},
    {OP_GROUP51, 22, S, 33173, K, P, 0, N, 0},   {OP_GROUP51, 23, S, 33173, K, P, 1, N, 0},
    {OP_GROUP51, 24, S, 33173, K, P, 2, N, 0},   {OP_GROUP51, 26, D, 33218, A, BC, 0, N, 0},
    {OP_GROUP51, 27, D, 33219, A, BC, 0, N, 0},  {OP_GROUP51, 31, D, 33276, A, BC, 0, X, 0},

    {OP_GROUP52, 0, D, 33044, Zero, A, 0, N, 0}, {OP_GROUP52, 1, D, 33045, Zero, A, 0, N, 0},
    {OP_GROUP52, 2, D, 33046, Zero, A, 0, N, 0}, {OP_GROUP52, 3, D, 33047, Zero, A, 0, N, 0},
    {OP_GROUP52, 6, D, 33048, Zero, A, 0, X, 0}, {OP_GROUP52, 7, D, 33049, Zero, A, 0, X, 0},
    {OP_GROUP52, 8, D, 33050, Zero, A, 0, X, 0},
    {OP_GROUP52, 21, D, 33059, A, Zero, 0, N, 0},  {OP_GROUP52, 22, D, 33061, A, Zero, 0, N, 0},
    {OP_GROUP52, 24, D, 33068, A, Zero, 0, X, 0},  {OP_GROUP52, 25, D, 33075, A, Zero, 0, N, 0},
    {OP_GROUP52, 26, D, 33076, A, Zero, 0, N, 0},  {OP_GROUP52, 28, D, 33091, A, Zero, 0, X, 0},
    {OP_GROUP52, 29, D, 33092, A, Zero, 0, X, 0},  {OP_GROUP52, 30, D, 33093, A, Zero, 0, N, 0},
    {OP_GROUP52, 31, D, 33096, A, Zero, 0, N, 0},  {OP_GROUP52, 36, D, 33106, A, K, 0, N, 0},
    {OP_GROUP52, 37, D, 33106, A, K, 1, N, 0},     {OP_GROUP52, 38, D, 33110, A, Zero, 0, N, 0},
    {OP_GROUP52, 42, E, 33115, A, K, 0, N, 0},     {OP_GROUP52, 43, E, 33115, A, K, 1, N, 0},
    {OP_GROUP52, 53, D, 33127, A, Zero, 0, N, 0},  {OP_GROUP52, 54, D, 33130, A, Zero, 0, X, 0},
    {OP_GROUP52, 55, D, 33133, A, Zero, 0, N, 0},  {OP_GROUP52, 56, D, 33136, A, Zero, 0, X, -1},
    {OP_GROUP52, 57, D, 33142, A, K, 0, X, -1},    {OP_GROUP52, 58, D, 33142, A, K, 1, X, -1},
    {OP_GROUP52, 59, D, 33142, A, K, 2, X, -1},    {OP_GROUP52, 60, D, 33142, A, K, 3, X, -1},
    {OP_GROUP52, 62, D, 33143, A, Zero, 0, X, 0},  {OP_GROUP52, 63, D, 33142, A, K, 4, N, 0},
    {OP_GROUP52, 66, D, 33144, A, Zero, 0, N, 0},  {OP_GROUP52, 67, S, 33109, A, Zero, 0, N, 0},
    {OP_GROUP52, 68, S, 33110, A, Zero, 0, N, 0},  {OP_GROUP52, 82, S, 33114, A, Zero, 0, X, -1},
    {OP_GROUP52, 83, D, 33151, A, Zero, 0, N, 0},  {OP_GROUP52, 84, D, 33152, A, Zero, 0, N, 0},
    {OP_GROUP52, 85, D, 33153, A, Zero, 0, X, 0},  {OP_GROUP52, 86, D, 33158, A, K, 0, X, 0},
    {OP_GROUP52, 87, D, 33158, A, K, 1, X, 0},     {OP_GROUP52, 88, D, 33158, A, K, 2, X, 0},
    {OP_GROUP52, 91, D, 33162, A, Zero, 0, N, 0},  {OP_GROUP52, 92, D, 33163, A, Zero, 0, N, 0},
    {OP_GROUP52, 93, S, 33125, A, Zero, 0, X, 0},  {OP_GROUP52, 99, S, 33145, A, Zero, 0, X, -1},
    {OP_GROUP52, 100, D, 33171, A, Zero, 0, X, -1}, {OP_GROUP52, 101, O, 33053, A, Zero, 0, X, -1},
    {OP_GROUP52, 103, S, 33147, A, Zero, 0, N, 0}, {OP_GROUP52, 105, D, 33190, A, Zero, 0, N, 0},
    {OP_GROUP52, 106, O, 33055, A, Zero, 0, N, 0}, {OP_GROUP52, 108, D, 33194, A, Zero, 0, X, -1},
    {OP_GROUP52, 113, D, 33211, A, Zero, 0, X, -1}, {OP_GROUP52, 115, D, 33212, A, Zero, 0, N, 0},
    {OP_GROUP52, 125, D, 33239, A, Zero, 0, X, 0}, {OP_GROUP52, 126, O, 33085, A, Zero, 0, N, 0},
    {OP_GROUP52, 129, S, 33206, A, Zero, 0, X, 0}, {OP_GROUP52, 130, D, 33246, A, Zero, 0, N, 0},
    {OP_GROUP52, 131, D, 33247, A, Zero, 0, N, 0}, {OP_GROUP52, 132, D, 33251, A, Zero, 0, X, 0},
    {OP_GROUP52, 134, D, 33252, A, Zero, 0, N, 0}, {OP_GROUP52, 135, D, 33253, A, Zero, 0, N, 0},
    {OP_GROUP52, 136, D, 33255, A, Zero, 0, N, 0}, {OP_GROUP52, 137, D, 33259, A, Zero, 0, N, 0},
    {OP_GROUP52, 138, D, 33262, A, Zero, 0, N, 0}, {OP_GROUP52, 139, D, 33263, A, Zero, 0, N, 0},
    {OP_GROUP52, 140, D, 33264, A, Zero, 0, N, 0}, {OP_GROUP52, 141, D, 33265, A, Zero, 0, N, 0},
    {OP_GROUP52, 142, D, 33266, A, Zero, 0, X, 0}, {OP_GROUP52, 143, D, 33267, A, Zero, 0, X, 0},
    {OP_GROUP52, 144, D, 33268, A, Zero, 0, X, 0},

    {OP_GROUP53, 2, D, 33035, Zero, Zero, 0, X, 0},  {OP_GROUP53, 3, D, 33036, Zero, Zero, 0, N, 0},
    {OP_GROUP53, 4, D, 33037, Zero, Zero, 0, N, 0},  {OP_GROUP53, 5, D, 33038, Zero, Zero, 0, N, 0},
    {OP_GROUP53, 6, D, 33039, Zero, Zero, 0, X, 0},  {OP_GROUP53, 7, D, 33040, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 8, D, 33041, Zero, Zero, 0, X, 0},  {OP_GROUP53, 9, D, 33042, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 10, D, 33043, Zero, Zero, 0, X, 0}, {OP_GROUP53, 13, D, 33051, Zero, Zero, 0, XK, 0},
    {OP_GROUP53, 14, D, 33053, Zero, Zero, 0, XK, 0}, {OP_GROUP53, 19, D, 33072, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 20, D, 33080, Zero, Zero, 0, N, 0}, {OP_GROUP53, 21, D, 33081, Zero, Zero, 0, N, 0},
    {OP_GROUP53, 22, D, 33085, Zero, Zero, 0, XK, 0}, {OP_GROUP53, 23, D, 33088, Zero, Zero, 0, XK, 0},
    {OP_GROUP53, 24, E, 33100, Zero, Zero, 0, N, 0}, {OP_GROUP53, 26, E, 33108, Zero, Zero, 0, N, 0},
    {OP_GROUP53, 27, D, 33111, Zero, Zero, 0, N, 0}, {OP_GROUP53, 28, D, 33112, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 43, S, 33098, Zero, Zero, 0, X, 0}, {OP_GROUP53, 44, E, 33123, Zero, Zero, 0, X, -1},
    {OP_GROUP53, 45, D, 33134, Zero, Zero, 0, X, 0}, {OP_GROUP53, 46, D, 33135, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 47, D, 33138, Zero, Zero, 0, N, 0}, {OP_GROUP53, 48, E, 33141, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 49, S, 33105, Zero, Zero, 0, X, 0}, {OP_GROUP53, 60, D, 33164, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 61, D, 33165, K, Zero, 0, X, -1},   {OP_GROUP53, 62, D, 33165, K, Zero, 1, X, -1},
    {OP_GROUP53, 63, D, 33165, K, Zero, 2, X, -1},   {OP_GROUP53, 64, S, 33144, Zero, Zero, 0, N, 0},
    {OP_GROUP53, 65, O, 33052, Zero, Zero, 0, X, 0}, {OP_GROUP53, 66, S, 33146, Zero, Zero, 0, N, 0},
    {OP_GROUP53, 72, S, 33179, Zero, Zero, 0, N, 0}, {OP_GROUP53, 73, E, 33208, Zero, Zero, 0, X, -1},
    {OP_GROUP53, 78, S, 33204, Zero, Zero, 0, N, 0}, {OP_GROUP53, 79, D, 33240, Zero, Zero, 0, X, -1},
    {OP_GROUP53, 80, D, 33250, Zero, Zero, 0, N, 0}, {OP_GROUP53, 83, D, 33258, Zero, Zero, 0, X, 0},
    {OP_GROUP53, 84, D, 33243, Zero, Zero, 0, N, 0},

    {OP_GROUP54, 2, D, 33060, Zero, P, 0, N, 0},     {OP_GROUP54, 3, D, 33107, Zero, P, 0, N, 0},
    {OP_GROUP54, 4, D, 33145, Zero, P, 0, N, 0},     {OP_GROUP54, 5, E, 33175, Zero, P, 0, N, 0},
    {OP_GROUP54, 6, S, 33216, Zero, P, 0, N, 0},

    {OP_GROUP55, 0, D, 33063, Zero, P, 0, N, 0},     {OP_GROUP55, 1, D, 33066, Zero, P, 0, N, 0},
    {OP_GROUP55, 2, D, 33067, Zero, P, 0, N, 0},     {OP_GROUP55, 5, D, 33073, A, B, 0, X, -1},
    {OP_GROUP55, 6, D, 33074, A, B, 0, N, 0},        {OP_GROUP55, 7, D, 33089, A, B, 0, N, 0},
    {OP_GROUP55, 8, D, 33090, A, B, 0, X, 0},        {OP_GROUP55, 9, D, 33097, A, B, 0, X, -1},
    {OP_GROUP55, 10, D, 33098, A, B, 0, X, 0},       {OP_GROUP55, 13, D, 33117, K, P, 0, N, 0},
    {OP_GROUP55, 14, D, 33117, K, P, 1, N, 0},       {OP_GROUP55, 15, D, 33117, K, P, 2, N, 0},
    {OP_GROUP55, 17, D, 33119, A, B, 0, N, 0},       {OP_GROUP55, 18, D, 33121, A, B, 0, X, 0},
    {OP_GROUP55, 19, D, 33124, A, B, 0, N, 0},       {OP_GROUP55, 20, D, 33132, A, B, 0, N, 0},
    {OP_GROUP55, 21, D, 33137, A, B, 0, X, 0},       {OP_GROUP55, 22, D, 33139, A, B, 0, N, 0},
    {OP_GROUP55, 23, D, 33140, A, B, 0, N, 0},       {OP_GROUP55, 24, D, 33147, A, B, 0, N, 0},
    {OP_GROUP55, 25, D, 33148, A, B, 0, N, 0},       {OP_GROUP55, 27, S, 33115, A, B, 0, N, 0},
    {OP_GROUP55, 28, S, 33116, A, B, 0, N, 0},       {OP_GROUP55, 29, S, 33117, A, B, 0, X, -1},
    {OP_GROUP55, 30, D, 33155, A, B, 0, N, 0},       {OP_GROUP55, 31, D, 33156, A, B, 0, N, 0},
    {OP_GROUP55, 32, D, 33157, A, B, 0, N, 0},       {OP_GROUP55, 35, S, 33126, A, B, 0, N, 0},
    {OP_GROUP55, 37, S, 33127, A, B, 0, N, 0},       {OP_GROUP55, 39, D, 33172, A, B, 0, N, 0},
    {OP_GROUP55, 40, O, 33054, A, B, 0, N, 0},       {OP_GROUP55, 41, O, 33051, A, B, 0, X, -1},
    {OP_GROUP55, 42, S, 33148, A, B, 0, X, -1},      {OP_GROUP55, 43, S, 33161, A, B, 0, N, 0},
    {OP_GROUP55, 46, D, 33127, A, B, 0, N, 0},       {OP_GROUP55, 47, D, 33189, A, B, 0, N, 0},
    {OP_GROUP55, 48, S, 33171, A, B, 0, N, 0},       {OP_GROUP55, 49, S, 33174, K, P, 0, X, 0},
    {OP_GROUP55, 50, S, 33174, K, P, 1, X, 0},       {OP_GROUP55, 51, S, 33174, K, P, 2, X, 0},
    {OP_GROUP55, 53, D, 33204, A, B, 0, N, 0},       {OP_GROUP55, 55, D, 33207, A, B, 0, N, 0},
    {OP_GROUP55, 56, D, 33210, A, B, 0, N, 0},       {OP_GROUP55, 58, D, 33238, A, B, 0, N, 0},
    {OP_GROUP55, 60, D, 33247, A, B, 0, N, 0},       {OP_GROUP55, 61, D, 33249, A, B, 0, N, 0},
    {OP_GROUP55, 63, D, 33269, A, B, 0, N, 0},       {OP_GROUP55, 64, D, 33270, A, B, 0, N, 0},
    {OP_GROUP55, 65, D, 33271, A, B, 0, N, 0},       {OP_GROUP55, 66, D, 33272, A, B, 0, N, 0},
    {OP_GROUP55, 67, D, 33273, A, B, 0, X, 0},       {OP_GROUP55, 68, D, 33274, A, B, 0, X, 0},
    {OP_GROUP55, 69, D, 33275, A, B, 0, X, 0},       {OP_GROUP55, 70, D, 33277, A, B, 0, N, 0},
    {OP_GROUP55, 71, D, 33279, A, B, 0, N, 0},

    {OP_GROUP56, 0, D, 33082, Zero, P, 0, N, 0},     {OP_GROUP56, 1, D, 33146, Zero, P, 0, N, 0},
    {OP_GROUP56, 2, S, 33122, Zero, P, 0, N, 0},     {OP_GROUP56, 3, D, 33278, Zero, P, 0, N, 0},

    {OP_GROUP57, 0, D, 33083, K, P, 1, N, 0},        {OP_GROUP57, 2, D, 33083, K, P, 1, N, 0},
};

// The argument columns set the order in the record, which need not be the operand order. Row 47/18
// with a = 7 and b = 3 sends code 118 with the arguments 12, 3 and 7, and puts the answer in X.
// Dispatch looks here before it calls the group functions, so a row added for a pair that Group47
// to Group55 handle would take that member away from them.
constexpr RecordOp kRecordOps[] = {
    {OP_GROUP18, 9, D, 39, A, Zero, Zero, 0, N},    {OP_GROUP18, 10, E, 38, K, Zero, Zero, 0, N},
    {OP_GROUP18, 11, D, 37, A, Zero, Zero, 0, N},   {OP_GROUP18, 12, D, 65, A, Zero, Zero, 0, N},
    {OP_GROUP18, 13, D, 66, A, Zero, Zero, 0, N},   {OP_GROUP18, 14, D, 67, A, B, C, 0, N},
    {OP_GROUP18, 15, D, 73, A, B, K, 1, N},         {OP_GROUP18, 16, D, 73, A, B, K, 0, N},
    {OP_GROUP18, 17, D, 74, A, Zero, Zero, 0, N},   {OP_GROUP18, 18, D, 82, A, Zero, Zero, 0, N},
    {OP_GROUP18, 19, D, 83, A, Zero, Zero, 0, N},   {OP_GROUP18, 20, D, 89, A, Zero, Zero, 0, N},
    {OP_GROUP18, 21, E, 38, K, Zero, Zero, 1, N},   {OP_GROUP18, 22, E, 38, K, Zero, Zero, 2, N},
    {OP_GROUP18, 23, D, 90, A, Zero, Zero, 0, N},   {OP_GROUP18, 24, D, 91, A, Zero, Zero, 0, N},
    {OP_GROUP18, 25, D, 92, A, Zero, Zero, 0, N},   {OP_GROUP18, 26, D, 93, A, Zero, Zero, 0, N},
    {OP_GROUP18, 27, D, 94, A, Zero, Zero, 0, N},   {OP_GROUP18, 28, D, 95, A, Zero, Zero, 0, N},
    {OP_GROUP18, 29, E, 96, Zero, Zero, Zero, 0, XK}, {OP_GROUP18, 30, D, 97, Zero, Zero, Zero, 0, XK},
    {OP_GROUP18, 31, D, 99, A, Zero, Zero, 0, N},   {OP_GROUP18, 32, D, 100, A, Zero, Zero, 0, XK},
    {OP_GROUP18, 33, D, 101, A, Zero, Zero, 0, N},

    {OP_GROUP40, 24, D, 104, Zero, Zero, A, 0, N},

    {OP_GROUP47, 0, D, 88, A, Sub, B, 0, N},   {OP_GROUP47, 1, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 2, D, 88, A, Sub, B, 0, N},   {OP_GROUP47, 3, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 5, D, 88, A, Sub, B, 0, N},   {OP_GROUP47, 6, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 7, D, 88, A, Sub, B, 0, N},   {OP_GROUP47, 8, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 9, D, 88, A, Sub, B, 0, N},   {OP_GROUP47, 10, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 11, D, 88, A, Sub, B, 0, N},  {OP_GROUP47, 13, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 14, D, 88, A, Sub, B, 0, N},
    {OP_GROUP47, 16, S, 118, K, B, A, 10, N},  {OP_GROUP47, 17, S, 118, K, B, A, 11, N},
    {OP_GROUP47, 18, S, 118, K, B, A, 12, XK}, {OP_GROUP47, 19, S, 118, K, B, A, 14, XK},
    {OP_GROUP47, 20, S, 118, K, B, A, 15, N},  {OP_GROUP47, 21, S, 118, K, B, A, 16, N},
    {OP_GROUP47, 22, S, 118, K, B, A, 17, N},  {OP_GROUP47, 23, S, 118, K, B, A, 18, N},

    {OP_GROUP48, 0, D, 98, Sub, Zero, A, 0, N}, {OP_GROUP48, 1, D, 98, Sub, Zero, A, 0, N},

    {OP_GROUP51, 2, D, 110, A, B, C, 0, XK},   {OP_GROUP51, 3, D, 112, A, B, C, 0, N},
    {OP_GROUP51, 4, T::SetWindow, 118, K, BCSigned, A, 5, N},
    {OP_GROUP51, 5, T::SetWindow, 118, K, BCSigned, A, 6, N},
    {OP_GROUP51, 6, S, 118, K, BCSigned, A, 13, N},
    {OP_GROUP51, 14, S, 136, A, B, C, 0, N},

    {OP_GROUP52, 4, D, 108, Zero, Zero, A, 0, N},   {OP_GROUP52, 5, D, 109, Zero, Zero, A, 0, N},
    {OP_GROUP52, 9, E, 111, Zero, Zero, A, 0, N},   {OP_GROUP52, 10, D, 113, Zero, Zero, A, 0, XK},
    {OP_GROUP52, 11, D, 114, Zero, Zero, A, 0, N},
    {OP_GROUP52, 13, D, 118, K, Zero, A, 0, N},     {OP_GROUP52, 14, D, 118, K, Zero, A, 1, N},
    {OP_GROUP52, 15, D, 118, K, Zero, A, 2, N},     {OP_GROUP52, 16, D, 118, K, Zero, A, 3, N},
    {OP_GROUP52, 17, D, 118, K, Zero, A, 4, N},     {OP_GROUP52, 18, D, 118, K, Zero, A, 7, N},
    {OP_GROUP52, 19, D, 118, K, Zero, A, 8, N},     {OP_GROUP52, 20, D, 118, K, Zero, A, 9, N},
    {OP_GROUP52, 39, D, 118, K, Zero, A, 21, N},    {OP_GROUP52, 40, D, 118, K, Zero, A, 22, N},
    {OP_GROUP52, 41, D, 118, K, Zero, A, 23, N},

    {OP_GROUP54, 0, D, 115, Zero, Zero, P, 0, N},   {OP_GROUP54, 1, D, 116, Zero, Zero, P, 0, N},

    {OP_GROUP55, 3, D, 118, K, A, B, 19, N},        {OP_GROUP55, 4, D, 118, K, A, B, 20, N},
};
// clang-format on

int64_t Value(Arg arg, int sub, int k, int* v)
{
    // All three operands are read whichever source is asked for, so v needs at least three
    // entries. The packed forms are put together unsigned and then made signed: a high half of
    // 0x8000 or more gives a negative message value.
    const uint32_t a = uint32_t(v[0]);
    const uint32_t b = uint32_t(v[1]);
    const uint32_t c = uint32_t(v[2]);
    switch (arg) {
    case Arg::Zero: return 0;
    case Arg::A: return v[0];
    case Arg::B: return v[1];
    case Arg::C: return v[2];
    case Arg::P: return static_cast<int64_t>(reinterpret_cast<intptr_t>(v));
    case Arg::K: return k;
    case Arg::Sub: return sub;
    // With c = 2 and b = -1 this is 0x2FFFF: the mask keeps the sign bits of b out of the high
    // half.
    case Arg::BC: return static_cast<int32_t>(c << 16 | (b & 0xFFFF));
    case Arg::AB: return static_cast<int32_t>(b << 16 | (a & 0xFFFF));
    // Here b is sign-extended before it is merged. With c = 2 and b = 5 the result is 0x20005, as
    // for BC, but with b = -1 all high bits are set and the result is -1 whatever c is.
    case Arg::BCSigned: return static_cast<int32_t>(c << 16 | uint32_t(int16_t(b)));
    }
    return 0;
}

// Operand values are 32-bit and reach the messages sign-extended.
WPARAM W64(int64_t value) { return static_cast<WPARAM>(value); }

LRESULT Send(MacroHost& host, T target, UINT message, int64_t w, int64_t l)
{
    return host.SendTo(target, message, W64(w), W64(l));
}

// The receiver gets the address of the caller's record and may write its reply there. Callers
// therefore keep the record alive across the send and read Arg or Value only afterwards.
LRESULT SendRecord(MacroHost& host, T target, MacroRecord& record)
{
    return host.SendTo(target, kMsgRecord, 0, reinterpret_cast<LPARAM>(record.Record()));
}

LPARAM Pointer(const void* p) { return reinterpret_cast<LPARAM>(p); }

// Pairs with the new int[5] in PostMacro. The array form of delete has to match that allocation,
// so change the two together.
void ReleaseMacroBlock(WPARAM, LPARAM block) { delete[] reinterpret_cast<int*>(block); }

// Packed(3, 2) is 0x20003. A negative low part fills just its own half: Packed(-1, 2) is 0x2FFFF.
int Packed(int low, int high) { return int32_t(uint32_t(high) << 16 | (uint32_t(low) & 0xFFFF)); }

int LowestBit(uint32_t mask)
{
    // For 0x70 the result is 4. A mask of 0 stops at 31, which says nothing about the mask, so the
    // callers deal with 0 before they ask. Testing bit < 31 first also keeps the shift count below
    // 32.
    int bit = 0;
    while (bit < 31 && (mask & (1u << bit)) == 0)
        ++bit;
    return bit;
}

// The window or document of set component id (the set document names it), else 0.
LRESULT Component(MacroHost& host, int id, bool document)
{
    // Without a set the answer is 0, the same as for an id the set does not know, so callers need
    // just one test.
    if (!host.HasTarget(T::SetDocument))
        return 0;
    return host.SendTo(T::SetDocument, document ? kMsgComponentDocument : kMsgComponentWindow,
                       W64(id), 0);
}

LRESULT SendToComponent(MacroHost& host, int id, bool document, UINT message, int64_t w,
                        int64_t l)
{
    // Takes two sends: one to the set document for the window or document, one to that object. A
    // result of 0 may mean no such component or a real answer of 0; a caller that must tell them
    // apart asks Component itself, as "GetCustomOffsetEx" does.
    const LRESULT object = Component(host, id, document);
    if (object == 0)
        return 0;
    return host.SendToObject(object, document, message, W64(w), W64(l));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Only text is folded, so prefix must be given in lower case. The cast matters because tolower
    // is undefined for negative char values.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool HasControl(std::string_view text)
{
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, are not taken for negative
    // values below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

}  // namespace

// ---- Record -----------------------------------------------------------------------------------

MacroRecord::MacroRecord(int code, int64_t a, int64_t b, int64_t c)
{
    // Each argument is a pointer-sized slot that holds either a sign-extended number or an
    // address, such as the operand array of an Arg::P row.
    m_record.m_code = static_cast<BYTE>(code);
    m_record.m_args[0] = reinterpret_cast<void*>(a);
    m_record.m_args[1] = reinterpret_cast<void*>(b);
    m_record.m_args[2] = reinterpret_cast<void*>(c);
}

// After a send this gives what the receiver left in the slot, which is the original argument if it
// wrote nothing.
int64_t MacroRecord::Arg(int i) const { return reinterpret_cast<int64_t>(m_record.m_args[i]); }

// ---- Texts from macros ------------------------------------------------------------------------

bool MacroUrlAllowed(const char* url)
{
    if (url == nullptr)
        return false;
    const std::string_view text(url);
    size_t scheme = 0;
    if (StartsWithNoCase(text, "http://"))
        scheme = 7;
    else if (StartsWithNoCase(text, "https://"))
        scheme = 8;
    else
        return false;
    if (text.size() == scheme || text[scheme] == '/' || text[scheme] == '\\')
        return false;
    // Spaces and control characters are refused anywhere in the URL, while bytes from 0x80 up
    // pass.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

bool MacroPathAllowed(const char* path)
{
    if (path == nullptr)
        return false;
    const std::string_view text(path);
    // An empty text names nothing outside the folder and is accepted. It must leave here, since
    // the next test reads the first character.
    if (text.empty())
        return true;
    // These beginnings name a root or a home folder, so the path would not stay below the folder
    // it is joined to.
    if (text[0] == '/' || text[0] == '\\' || text[0] == '~')
        return false;
    // A colon makes a drive or an HFS path, which the platform turns into an absolute one.
    if (text.find(':') != std::string_view::npos || HasControl(text))
        return false;
    // Both slash kinds separate parts on every platform. In "a/../b" the second part is ".." and
    // the path is refused; "a/..b" passes, because a whole part has to match.
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find_first_of("/\\", start);
        // The last part has no separator behind it and runs to the end of the text. start then
        // becomes size + 1, which ends the loop.
        if (stop == std::string_view::npos)
            stop = text.size();
        if (text.substr(start, stop - start) == "..")
            return false;
        start = stop + 1;
    }
    return true;
}

// ---- Dispatch ---------------------------------------------------------------------------------

int MacroHostOps::Dispatch(VTMacro& m, BYTE op, int sub, int* v)
{
    MacroHost& host = m.m_host;
    // Most members of 51 act only for a document; these few reach the set or compute.
    if (op == OP_GROUP51 && !host.HasTarget(T::Document) && sub != 17 && sub != 18 &&
        (sub < 21 || sub > 24) && sub != 30 && sub != 32)
        return 0;
    // True means that the pair has a row, even when the target was missing and nothing was sent.
    // Results of these members go to X, so the return value is 0 either way. The order matters:
    // the switch below sees only what neither table holds.
    if (Simple(m, op, sub, v) || Record(m, op, sub, v))
        return 0;
    switch (op) {
    case OP_GROUP40:
        // "VTSETCOMMCH"
        if (sub == 25 && host.HasTarget(T::Document) && host.HasTarget(T::EditWindow))
            host.PostTo(T::EditWindow, 33032, W64(v[0]), 0);
        return 0;
    case OP_GETPARM: {
        // Argument 0 goes out as operand a and comes back as the value. Unless the document
        // answers nonzero it may still be a, so X then becomes 0 and not the argument.
        MacroRecord record(79, v[0], v[1], 0);
        int x = 0;
        if (host.HasTarget(T::Document) && SendRecord(host, T::Document, record) != 0)
            x = static_cast<int>(record.Arg(0));
        m.m_regs[kRegX] = x;
        return 0;
    }
    case OP_GROUP47:
        return Group47(m, sub, v);
    case OP_GROUP51:
        return Group51(m, sub, v);
    case OP_GROUP52:
        return Group52(m, sub, v[0]);
    case OP_GROUP53:
        return Group53(m, sub);
    case OP_GROUP55:
        return Group55(m, sub, v);
    case OP_GROUP57:
        if (sub == 1 && host.HasTarget(T::SetDocument)) {  // "MACROEX"
            // The receiver gets the address of all operands. The seventh, v[6], decides whether
            // the answer replaces X, so the caller has to supply at least seven entries for this
            // member.
            const LRESULT answer = host.SendTo(T::SetDocument, 33092, 0, Pointer(v));
            if (v[6] != 0)
                m.m_regs[kRegX] = static_cast<int>(answer);
        }
        return 0;
    // An operation without a case is ignored: the registers stay as they are and the result is 0.
    default:
        return 0;
    }
}

bool MacroHostOps::Simple(VTMacro& m, BYTE op, int sub, int* v)
{
    for (const SimpleOp& entry : kSimpleOps) {
        if (entry.op != op || entry.sub != sub)
            continue;
        MacroHost& host = m.m_host;
        // A missing target still counts as handled. Returning false here would send the pair on to
        // the record table and the group functions.
        if (!host.HasTarget(entry.target)) {
            if (entry.keep == Keep::X)
                m.m_regs[kRegX] = entry.fallback;
            return true;
        }
        // Both values are worked out from the operands and the row before X is written. The answer
        // may be wider than a register and is cut to 32 bits.
        const LRESULT answer = Send(host, entry.target, entry.message,
                                    Value(entry.w, sub, entry.k, v),
                                    Value(entry.l, sub, entry.k, v));
        if (entry.keep != Keep::Nothing)
            m.m_regs[kRegX] = static_cast<int>(answer);
        return true;
    }
    return false;
}

bool MacroHostOps::Record(VTMacro& m, BYTE op, int sub, int* v)
{
    for (const RecordOp& entry : kRecordOps) {
        if (entry.op != op || entry.sub != sub)
            continue;
        MacroHost& host = m.m_host;
        if (!host.HasTarget(entry.target))
            return true;
        // Lives on the stack for the length of one send, so a receiver must not keep its address.
        MacroRecord record(entry.code, Value(entry.a, sub, entry.k, v),
                           Value(entry.b, sub, entry.k, v), Value(entry.c, sub, entry.k, v));
        const LRESULT answer = SendRecord(host, entry.target, record);
        if (entry.keep != Keep::Nothing)
            m.m_regs[kRegX] = static_cast<int>(answer);
        return true;
    }
    return false;
}

// ---- Group 47 ---------------------------------------------------------------------------------

int MacroHostOps::Group47(VTMacro& m, int sub, int* v)
{
    MacroHost& host = m.m_host;
    const int a = v[0];
    const int b = v[1];
    // Unlike the table rows for code 88, this member hands the answer back as the run's result and
    // leaves X alone. Without a document m_endRun is not set and the run goes on.
    if (sub == 12) {  // "GETMAPVAL": the document's answer ends the run
        if (!host.HasTarget(T::Document))
            return 0;
        MacroRecord record(88, a, sub, b);
        m.m_endRun = true;
        return static_cast<int>(SendRecord(host, T::Document, record));
    }
    if (sub == 15) {  // "MESSAGEBOX"
        // From 100 up the editor window shows the message and its answer goes to X, or 0 when
        // there is no editor. For 0 and 1 a fixed text goes to the status window and X is
        // untouched. Other values do nothing.
        if (b > 99) {
            m.m_regs[kRegX] = host.HasTarget(T::EditWindow)
                                  ? static_cast<int>(Send(host, T::EditWindow, 33087, a, b))
                                  : 0;
        } else if (b == 0 || b == 1) {
            const std::string make = host.GetSynthText(m.m_synth, SynthText::Make);
            const std::string model = host.GetSynthText(m.m_synth, SynthText::Model);
            char text[512];
            // Long names can't overrun the buffer: snprintf cuts the text at 511 characters and
            // ends it with a zero.
            std::snprintf(text, sizeof text,
                          "If necessary, go to your %s\nand manually dump the %s SysEx.\n\n"
                          "For more information on transferring SysEx, see the Fast Tips.",
                          make.c_str(), model.c_str());
            host.DisplayMessage(text);
        }
    }
    return 0;
}

// ---- Group 51 ---------------------------------------------------------------------------------

int MacroHostOps::Group51(VTMacro& m, int sub, int* v)
{
    MacroHost& host = m.m_host;
    const int a = v[0];
    const int b = v[1];
    const int c = v[2];
    const bool hasSet = host.HasTarget(T::SetDocument);
    switch (sub) {
    case 0:    // "FRX"
    case 1: {  // "FSX"
        // An open set takes precedence over the single document, even for the instrument being
        // edited.
        const T target = hasSet ? T::SetDocument : T::Document;
        if (!host.HasTarget(target)) {
            if (sub == 1)
                m.m_regs[kRegY] = -1;
            return 0;
        }
        // For "FSX" the value travels in the record from X; for "FRX" it comes back in the record
        // and is copied to X after the send. In both cases Y gets the receiver's answer.
        MacroRecord record(sub == 0 ? 102 : 103, a, b, c);
        if (sub == 1)
            record.SetValue(m.m_regs[kRegX]);
        m.m_regs[kRegY] = static_cast<int>(SendRecord(host, target, record));
        if (sub == 0)
            m.m_regs[kRegX] = static_cast<int32_t>(record.Value());
        return 0;
    }
    case 13: {  // "MaskStor"
        // Puts a into the bits of c that the mask selects. With a = 5, b = 0x70 and c = 0xFF,
        // clearing the field leaves 0x8F, 5 shifted by 4 is 0x50, and X becomes 0xDF. Bits of a
        // that do not fit the field are cut off. A mask of 0 means no field, and X is a itself.
        const uint32_t mask = uint32_t(b);
        m.m_regs[kRegX] = mask == 0 ? a
                                    : static_cast<int>((uint32_t(c) & ~mask) |
                                                       ((uint32_t(a) << LowestBit(mask)) & mask));
        return 0;
    }
    case 15:
    case 16:
        Bundle(m, sub == 15, v);
        return 0;
    case 17: {  // "ExecuteEx"
        // The receiver relies on this order: three operands, then W, X, Y and Z. X is copied into
        // the block before the answer overwrites it.
        int block[7] = {a, b, c, m.m_regs[kRegW], m.m_regs[kRegX], m.m_regs[kRegY],
                        m.m_regs[kRegZ]};
        m.m_regs[kRegX] =
            hasSet ? static_cast<int>(host.SendTo(T::SetDocument, 33152, 0, Pointer(block))) : 0;
        return 0;
    }
    case 21:  // "SetNotDefined"
        // An id of 0 means the instrument being edited. Another id goes to the set in WPARAM,
        // which leaves one parameter for two values: b = 4 and c = 9 travel as 0x90004.
        if (host.HasTarget(T::Document) && (a == 0 || a == host.DocumentInstrumentId()))
            Send(host, T::Document, 33154, b, c);
        else if (hasSet)
            Send(host, T::SetDocument, 33166, a, Packed(b, c));
        return 0;
    case 25:  // "SetCustomOffsetEx"
        // No check for the document is needed, because Dispatch has already returned for this
        // member when there is none. For another instrument the component's window gets the
        // message, not its document.
        if (a == m.SynthGet(SynthField::InstrumentId))
            Send(host, T::Document, 33139, b, c);
        else
            SendToComponent(host, a, false, 33139, b, c);
        return 0;
    case 29:  // "SetValForcedEx"
        // With a set open even the edited instrument is reached through the set. Without one, any
        // id but the document's own is ignored.
        if (hasSet)
            SendToComponent(host, a, true, 33210, b, c);
        else if (a == host.DocumentInstrumentId())
            Send(host, T::Document, 33210, b, c);
        return 0;
    case 30:  // "Within"
        // Both limits belong to the range: a = 5 with b = 5 and c = 9 gives 1. If b is above c, no
        // value fits and X is 0.
        m.m_regs[kRegX] = b <= a && a <= c ? 1 : 0;
        return 0;
    case 32:  // "isVTVersion"
        m.m_regs[kRegW] = 0;
        if (a > 12 || (a == 12 && b > 0) || (a == 12 && b == 0 && c <= 1))
            m.m_regs[kRegX] = 1;
        return 0;
    default:
        return 0;
    }
}

void MacroHostOps::Bundle(VTMacro& m, bool open, int* v)
{
    MacroHost& host = m.m_host;
    // Both are needed: the document supplies the two texts and the set document does the file
    // work. X = 0 reports that one is missing; a refused text gives -1.
    if (!host.HasTarget(T::Document) || !host.HasTarget(T::SetDocument)) {
        m.m_regs[kRegX] = 0;
        return;
    }
    // The message carries no size, so the handler of 33176 must keep to kTextSize bytes. Because
    // the buffers start zeroed, a handler that writes nothing leaves an empty text.
    char first[kTextSize] = {};
    char second[kTextSize] = {};
    host.SendTo(T::Document, 33176, W64(Packed(v[0], v[1])), Pointer(first));
    host.SendTo(T::Document, 33176, W64(Packed(v[0], v[2])), Pointer(second));
    // A handler may fill the buffer to its last byte. The path check below reads up to a zero, so
    // one is put there first.
    first[kTextSize - 1] = 0;
    second[kTextSize - 1] = 0;
    // The texts come from the instrument's module: they may only name a place below the folder
    // the set document joins them to.
    if (!MacroPathAllowed(first) || !MacroPathAllowed(second)) {
        OutputDebugString("VTMacro bundle file: refused a text that leaves the data folder");
        m.m_regs[kRegX] = -1;
        return;
    }
    m.m_regs[kRegX] = static_cast<int>(
        host.SendTo(T::SetDocument, open ? 33150 : 33149, Pointer(first), Pointer(second)));
}

// ---- Group 52 ---------------------------------------------------------------------------------

int MacroHostOps::Group52(VTMacro& m, int sub, int v)
{
    MacroHost& host = m.m_host;
    // A reference to the register itself: writing x takes effect at once, and a case that does not
    // write it leaves the macro's X as it was.
    int& x = m.m_regs[kRegX];
    const int outPort = m.SynthGet(SynthField::PortOut);
    // Leaves the old value in X so that a macro can put it back later. Since -1 is the reading
    // form of Setting, a swap with -1 changes nothing and just reports the present value.
    auto swap = [&](MacroSetting setting, int value) {
        const int old = host.Setting(setting, -1);
        host.Setting(setting, value);
        x = old;
    };
    switch (sub) {
    case 12:  // "RBR"
        // The index comes from the macro, so it is checked before the shared buffer is touched; a
        // bad one gives kMacroOutOfBounds and leaves X alone.
        if (v < 0 || v >= int(kMacroScratchSize))
            return kMacroOutOfBounds;
        x = MacroScratchBuffer()[v];
        return 0;
    case 23: {  // "SLEEP"
        // The delay setting is added to each sleep: 100 with a setting of 20 waits 120 ms. A
        // negative operand shortens it, and a sum of 0 or less does not sleep at all. The sum is
        // 64 bits wide so that two large values can't overflow.
        const int64_t total = int64_t(v) + host.Setting(MacroSetting::Delay, -1);
        if (total > 0)
            host.Sleep(static_cast<unsigned>(std::min<int64_t>(total, UINT32_MAX)));
        return 0;
    }
    case 27: host.Setting(MacroSetting::BankRespondToPatchChange, v); return 0;
    case 32:  // "TestCtl"
        if (host.HasTarget(T::Document) && host.HasTarget(T::EditWindow) && host.HasWaitEvent()) {
            // Has to come before the send. An editor that finishes while still handling the
            // message signals the event at once, and a later reset would erase that and make the
            // wait run to its limit.
            host.ResetWaitEvent();
            Send(host, T::EditWindow, 33101, v, 0);
            // Bounded: an editor that never ends the test must not hold the run for ever.
            if (!host.WaitForWaitEvent(kMacroTestWaitMs))
                OutputDebugString("VTMacro TestCtl: the editor did not end the test in time");
        }
        return 0;
    case 44: swap(MacroSetting::PortOut, v); return 0;
    case 45: swap(MacroSetting::PortIn, v); return 0;
    // Masked to 0 to 15, so here -1 selects channel 15 and is not taken for a read.
    case 46: swap(MacroSetting::MidiChannel, v & 15); return 0;
    // Keeps bits 0 and 2 alone: 7 becomes 5, and 2 becomes 0.
    case 47: swap(MacroSetting::EchoMode, v & 5); return 0;
    case 48: swap(MacroSetting::IncludeRealTimeEvents, v != 0 ? 1 : 0); return 0;
    case 49: host.Setting(MacroSetting::DeleteKL9OnExit, v); return 0;
    case 50: x = host.PortCall(MacroPortCall::InOpenAll, v); return 0;
    case 51: x = host.PortCall(MacroPortCall::OutOpenAll, v); return 0;
    case 52: host.PortCall(MacroPortCall::OutForceExit, v); return 0;
    case 61: m.m_manageErrors = v; return 0;
    case 64:  // "SetSyncMode"
        // Stored before the set is told, so that a handler which reads the setting finds the new
        // value.
        host.Setting(MacroSetting::SynchronizedEditing, v);
        if (host.HasTarget(T::SetDocument))
            Send(host, T::SetDocument, 33170, 0, 0);
        return 0;
    case 65: host.Setting(MacroSetting::UpdatePatch, v); return 0;
    case 69:  // "PatchInit"
        // A nonzero operand is passed to the set document, and 0 means the document being edited,
        // which needs no set.
        if (v != 0) {
            if (host.HasTarget(T::SetDocument))
                Send(host, T::SetDocument, 33112, v, 0);
        } else if (host.HasTarget(T::Document)) {
            Send(host, T::Document, 33149, 0, 0);
        }
        return 0;
    // An index outside the table reads as -1 and the run goes on, while "setBasicsVar" in Group55
    // answers one with kMacroOutOfBounds.
    case 81: x = v >= 0 && v <= 255 ? host.GetBasicsVar(v) : -1; return 0;
    case 89:  // "getVoiceSize"
    case 90:  // "getFileSize"
        // 0 asks for the instrument of this run, whose sizes are in its own record. For another id
        // the set document is asked, and -1 tells that there is no set.
        if (v == 0)
            x = m.SynthGet(sub == 89 ? SynthField::PatchSize : SynthField::DataLength);
        else
            x = host.HasTarget(T::SetDocument)
                    ? static_cast<int>(Send(host, T::SetDocument, sub == 89 ? 33118 : 33119, v, 0))
                    : -1;
        return 0;
    case 94:
    case 95:
    case 96:
    case 97:  // "PutLocalVarInW" ... "PutLocalVarInZ"
        // Locals sit behind the registers in the same array, so an unchecked index could reach a
        // register or leave the array.
        if (v < 0 || v >= kLocalCount)
            return kMacroOutOfBounds;
        // Numbers 94 to 97 become register indexes 0 to 3. This works only while W, X, Y and Z are
        // stored in that order from index 0.
        m.m_regs[sub - 94] = m.m_regs[kRegisterCount + v];
        return 0;
    case 98:  // "OneShot"
        if (v < 0 || v >= kOneShotCount) {
            x = 0;
        } else {
            // Reads the flag and clears it in one step, so a flag that starts set answers 1 the
            // first time and 0 from then on, for later runs as well. Number 35 is bit 3 of word 1.
            const uint32_t bit = 1u << (v & 31);
            x = (g_oneShots[v / 32] & bit) != 0 ? 1 : 0;
            g_oneShots[v / 32] &= ~bit;
        }
        return 0;
    case 102: m.m_acceptedLengths.push_back(uint32_t(v)); return 0;
    case 104:  // "SetWaitForACK"
        // The string is handed over before DropString, which must not come first because the call
        // still needs its bytes. Without a string, null and length 0 are passed.
        host.WaitForAck(outPort, m.SynthGet(SynthField::PortIn), m.m_str, m.m_str ? m.m_strRem : 0,
                        v);
        m.DropString();
        m.m_waitingForAck = true;
        return 0;
    case 107:  // "GetLocalSync"
        // X is also 0 when there is no set or no such component.
        x = static_cast<int>(SendToComponent(host, v, false, 33192, 0, 0));
        return 0;
    case 109: host.Setting(MacroSetting::ShowTransmitWindow, v); return 0;
    case 110: host.PortCall(MacroPortCall::InCloseExcept, v); return 0;
    case 111: host.PortCall(MacroPortCall::OutCloseExcept, v); return 0;
    case 112: host.SetValue(MacroValue::RetryOnTimeout, v); return 0;
    case 114:  // "SetPluginMIDIRealTime"
        // Environment 0 is the stand-alone program, so this reaches the window only inside a
        // plug-in host.
        if (host.Setting(MacroSetting::Environment, -1) != 0 && host.HasTarget(T::OwnWindow))
            Send(host, T::OwnWindow, 33060, v, 0);
        return 0;
    case 116: host.Setting(MacroSetting::AutoSense, v); return 0;
    case 117:
    case 118:
        // The present ShowPortErrors value is fetched first and passed along, so opening the ports
        // follows the user's choice about error messages.
        host.PortCall(sub == 117 ? MacroPortCall::InOpenFromMap : MacroPortCall::OutOpenFromMap,
                      v != 0 ? 1 : 0, host.PortCall(MacroPortCall::ShowPortErrors));
        return 0;
    case 119: host.PortCall(MacroPortCall::InPortMap, v); return 0;
    case 120: host.PortCall(MacroPortCall::OutPortMap, v); return 0;
    case 122:  // "GrpIDExists"
        // Reduced to 0 or 1, so a macro can compare X with 1 whatever nonzero answer the set
        // gives.
        x = host.HasTarget(T::SetDocument) && Send(host, T::SetDocument, 33165, v, 0) != 0 ? 1 : 0;
        return 0;
    case 123: {  // "LoadTemplate"
        // The id may belong to a document of another type, so the type is checked before an editor
        // message goes to it.
        const LRESULT document = Component(host, v, true);
        if (document != 0 && host.DocumentType(document) == kEditorDocumentType)
            host.SendToObject(document, true, 33223, 0, 0);
        return 0;
    }
    case 124: {  // "StripF7"
        uint32_t available = 0;
        BYTE* source = m.Source(&available);
        // The test on v must come before the cast below, which would turn a negative count into a
        // very large one.
        if (source == nullptr || v <= 0)
            return 0;
        // Three limits apply: the operand, what is left of the chosen source, and what Source says
        // may be touched. With 10, 6 and 8 the loop covers 6 bytes. End bytes are overwritten with
        // 0 in place, so the length and the positions of the other bytes do not change.
        const uint32_t remaining = m.StringIsSource() ? m.m_strRem : m.m_cur.m_rem;
        const uint32_t count = std::min({uint32_t(v), remaining, available});
        for (uint32_t i = 0; i < count; ++i)
            if (source[i] == 0xF7)
                source[i] = 0;
        return 0;
    }
    case 127:  // "PressCancel"
        if (host.HasTarget(T::StatusWindow)) {
            // The status window comes first and gets the operand plus 2, added in 64 bits so that
            // a large operand can't overflow. The transmit window is tried only when there is no
            // status window, and then gets plain 2.
            if (!host.PostTo(T::StatusWindow, kMsgCommand, W64(int64_t(v) + 2), 0))
                OutputDebugString(
                    "VTMacro 127 (press cancel): error! VTIOWin exists with no m_hWnd");
        } else if (host.HasTarget(T::TransmitWindow)) {
            host.PostTo(T::TransmitWindow, kMsgCommand, 2, 0);
        }
        return 0;
    case 128: host.SetValue(MacroValue::NoData, v != 0 ? 1 : 0); return 0;
    case 133: m.SynthSet(SynthField::ChildId, v); return 0;
    case 145: host.PortCall(MacroPortCall::SetMaxSysExSpeed, outPort, v); return 0;
    case 146: {  // "GetSysExBytes"
        uint32_t available = 0;
        const BYTE* source = m.Source(&available);
        // 0xF0 starts a MIDI System Exclusive message. Data that begins with anything else counts
        // as 0 bytes.
        if (source == nullptr || available == 0 || source[0] != 0xF0) {
            x = 0;
            return 0;
        }
        // Finds the end of a row of messages that follow each other without a gap. In F0 41 F7 F0
        // 42 F7 00 with v = 7, the end at index 2 sets X to 3; the next byte is F0, so the scan
        // goes on; the end at index 5 sets X to 6, and the 00 behind it stops the loop.
        const uint32_t limit = v > 0 ? std::min(uint32_t(v), available) : 0;
        for (uint32_t i = 1; i < limit; ++i) {
            if (source[i] != 0xF7)
                continue;
            x = static_cast<int>(i + 1);
            // The bound is tested before the byte behind the end is read, since the end may be the
            // last one available.
            if (i + 1 >= available || source[i + 1] != 0xF0)
                break;
        }
        return 0;
    }
    case 147: host.PortCall(MacroPortCall::SetUSBPortSpeed, outPort, v); return 0;
    case 148: host.SetValue(MacroValue::MidiDelay, v); return 0;
    case 149: host.SetValue(MacroValue::VerifyReceiving, v); return 0;
    default:  // 33 to 35 and the unnamed members do nothing
        return 0;
    }
}

// ---- Group 53 ---------------------------------------------------------------------------------

int MacroHostOps::Group53(VTMacro& m, int sub)
{
    MacroHost& host = m.m_host;
    int& x = m.m_regs[kRegX];
    const int outPort = m.SynthGet(SynthField::PortOut);
    switch (sub) {
    case 0:  // "GetEnvironment"
        // Reports 0 without a document, the same value as for the stand-alone program.
        x = host.HasTarget(T::Document) ? host.Setting(MacroSetting::Environment, -1) : 0;
        return 0;
    case 1:  // "EDITCOMPARE"
        // Posted and not sent, so the run goes on before the editor handles the command.
        if (host.HasTarget(T::EditWindow))
            host.PostTo(T::EditWindow, kMsgCommand, kCommandCompare, 0);
        return 0;
    case 11:
    case 12:
    case 29:
    case 30:
    case 86:
    case 87:
    case 88:
    case 89:
        // Grouped because all eight set one of the four incoming message patterns for the output
        // port of this run.
        ReceiveFilter(m, sub);
        return 0;
    case 15: x = m.SynthGet(SynthField::InstrumentId); return 0;
    case 16:
    case 32: x = host.Setting(MacroSetting::ProgramType, -1); return 0;
    case 25:  // "TestAll"
        if (host.HasTarget(T::EditWindow) && host.HasWaitEvent()) {
            // The same order as in "TestCtl": reset, send, then wait, so that a signal given
            // during the send is kept.
            host.ResetWaitEvent();
            Send(host, T::EditWindow, 33104, 0, 0);
            if (!host.WaitForWaitEvent(kMacroTestWaitMs))
                OutputDebugString("VTMacro TestAll: the editor did not end the test in time");
        }
        return 0;
    case 33: x = 1; return 0;
    case 34: {  // "getOS"
        int major = 0;
        int minor = 0;
        int build = 0;
        host.OsVersion(&major, &minor, &build);
        // Major goes into the high half, minor into bits 8 to 15 and build into the low byte: 10,
        // 15 and 7 give 0xA0F07. Higher bits of minor and build are lost, so build 19045 shows up
        // as 101.
        x = static_cast<int>(uint32_t(major) << 16 | ((uint32_t(minor) << 8) & 0xFFFF) |
                             (uint32_t(build) & 0xFF));
        return 0;
    }
    case 35:  // "QuitApp"
        // A module's macro may end the stand-alone program, through its usual close (which asks
        // about unsaved work), but never the host program that a plug-in runs in.
        if (host.Setting(MacroSetting::Environment, -1) == 0)
            host.RequestQuit();
        else
            OutputDebugString("VTMacro QuitApp: refused inside a plug-in host");
        return 0;
    case 36: host.PortCall(MacroPortCall::InPortsDialog); return 0;
    case 37: host.PortCall(MacroPortCall::OutPortsDialog); return 0;
    case 38: host.PortCall(MacroPortCall::InCloseAll); return 0;
    case 39: host.PortCall(MacroPortCall::OutCloseAll); return 0;
    case 40:
    case 41:
        host.PortCall(sub == 40 ? MacroPortCall::InOpenPorts : MacroPortCall::OutOpenPorts, 1,
                      host.PortCall(MacroPortCall::ShowPortErrors));
        return 0;
    case 42: x = host.Setting(MacroSetting::SynchronizedEditing, -1); return 0;
    case 50: x = host.Setting(MacroSetting::UpdatePatch, -1); return 0;
    case 51: x = host.GetValue(MacroValue::RecvMode); return 0;
    case 52: x = host.GetValue(MacroValue::RecvBankLoop); return 0;
    case 53: x = host.GetValue(MacroValue::RecvTotal); return 0;
    case 54: x = host.GetValue(MacroValue::RecvCurrent); return 0;
    case 55: x = host.GetValue(MacroValue::RecvFirst); return 0;
    case 56: x = host.GetValue(MacroValue::RecvLast); return 0;
    case 57: x = host.GetValue(MacroValue::RecvCount); return 0;
    case 58: {  // "ZDOpenUpdateURL"
        // Cut to 255 characters before the check, so that the text checked is exactly the text
        // opened. An empty preference ends the member without a message.
        std::string url = host.PreferencesString("Version", "UpdateURL");
        if (url.size() > 255)
            url.resize(255);
        if (url.empty())
            return 0;
        if (MacroUrlAllowed(url.c_str()))
            host.OpenUrl(url.c_str());
        else
            OutputDebugString("VTMacro ZDOpenUpdateURL: refused a URL that is not http or https");
        return 0;
    }
    case 59:  // "ZDOpenUpdateDlg"
        if (host.Setting(MacroSetting::Environment, -1) == 0 && host.HasTarget(T::OwnWindow))
            host.PostTo(T::OwnWindow, 33049, 0, 0);
        return 0;
    case 67: host.PortCall(MacroPortCall::ClearWaitForAck, outPort); return 0;
    case 71: host.SetValue(MacroValue::StopBankLoop, 1); return 0;
    case 74: x = host.PortCall(MacroPortCall::InCount); return 0;
    case 75: x = host.PortCall(MacroPortCall::OutCount); return 0;
    case 76: x = host.Setting(MacroSetting::AutoSense, -1); return 0;
    case 81: x = m.SynthGet(SynthField::ChildId); return 0;
    case 82: host.Setting(MacroSetting::ReceiveManualBulkDumps, 0); return 0;
    case 85: x = 0; return 0;
    case 90:  // "SetWriteToQueue"
        // Notes whether the port was queuing already and switches queuing on only if it was not.
        // "OutputQueue" relies on this note. For a port that does not exist, neither the note nor
        // the port is changed.
        if (host.PortCall(MacroPortCall::OutExists, outPort) != 0) {
            const int queuing = host.PortCall(MacroPortCall::OutGetWriteToQueue, outPort);
            host.SetValue(MacroValue::QueueWasOn, queuing != 0 ? 1 : 0);
            if (queuing == 0)
                host.PortCall(MacroPortCall::OutSetWriteToQueue, outPort);
        }
        return 0;
    case 91:  // "OutputQueue"
        // Closes what "SetWriteToQueue" began. If the port was queuing before, the note is cleared
        // and the queue is left to whoever started it; otherwise it is put out here. There is a
        // single note for all ports, so two such pairs must not overlap.
        if (host.GetValue(MacroValue::QueueWasOn) != 0)
            host.SetValue(MacroValue::QueueWasOn, 0);
        else
            host.PortCall(MacroPortCall::OutOutputQueue, outPort);
        return 0;
    case 92: x = host.Setting(MacroSetting::ActivateOnMouseOver, -1); return 0;
    default:  // "ASSERT" and the unnamed members do nothing
        return 0;
    }
}

void MacroHostOps::ReceiveFilter(VTMacro& m, int sub)
{
    MacroHost& host = m.m_host;
    const int outPort = m.SynthGet(SynthField::PortOut);
    switch (sub) {
    case 11: {  // "SETERRORMSG"
        uint32_t available = 0;
        BYTE* source = m.Source(&available);
        if (source == nullptr)
            return;
        // Must be asked before DropString, because afterwards the string is no longer the source
        // and the answer would change.
        const bool fromString = m.StringIsSource();
        const uint32_t length = std::min(fromString ? m.m_strRem : m.m_cur.m_rem, available);
        // An 0xFF at the channel position is a wildcard of the pattern and stays.
        const uint32_t position = m.m_channelPos;
        // Position 0 means that no channel byte is known. The comparison with length comes before
        // the read, so a pattern shorter than the position is never read past its end.
        const bool wildcard = length > 0 && source[0] == 0xF0 && position != 0 &&
                              position < length && source[position] == 0xFF;
        // Changes the source in place, so it has to run before the pattern is handed over below.
        if (!wildcard)
            m.FillChannel(source, length);
        host.SetSysExPattern(SysExPattern::Cancel, source, length, outPort);
        // Only a string is used up by this member; the run's data buffer stays the source for
        // later instructions.
        if (fromString)
            m.DropString();
        return;
    }
    case 12: host.SetSysExPattern(SysExPattern::Cancel, nullptr, 0, outPort); return;
    case 30: host.SetSysExPattern(SysExPattern::Accept, nullptr, 0, outPort); return;
    case 87: host.SetSysExPattern(SysExPattern::Decline, nullptr, 0, outPort); return;
    case 89: host.SetSysExPattern(SysExPattern::End, nullptr, 0, outPort); return;
    default: {  // 29 "SetSysXAccept", 86 "SetSysXDecline", 88 "SetSysXEnd"
        // These members take their pattern from a string alone. Without one the present pattern
        // stays, and clearing it is left to 30, 87 and 89.
        if (m.m_str == nullptr)
            return;
        const SysExPattern which = sub == 29   ? SysExPattern::Accept
                                   : sub == 86 ? SysExPattern::Decline
                                               : SysExPattern::End;
        // A longer string is cut to its first 100 bytes and then dropped whole, so the rest does
        // not reach a later instruction.
        host.SetSysExPattern(which, m.m_str, std::min(m.m_strRem, kPatternMax), outPort);
        m.DropString();
        return;
    }
    }
}

// ---- Group 55 ---------------------------------------------------------------------------------

int MacroHostOps::Group55(VTMacro& m, int sub, int* v)
{
    MacroHost& host = m.m_host;
    int& x = m.m_regs[kRegX];
    const int a = v[0];
    const int b = v[1];
    const int instrument = m.SynthGet(SynthField::InstrumentId);
    switch (sub) {
    case 11: {  // "MaskRetr"
        // The reverse of "MaskStor": a = 0xDF with b = 0x70 leaves 0x50, and shifting by 4 gives
        // 5. For a mask of 0 X is a unchanged, which also keeps 0 away from LowestBit.
        const uint32_t mask = uint32_t(b);
        x = mask == 0 ? a : (a & b) >> LowestBit(mask);
        return 0;
    }
    case 12: {  // "Execute"
        // Like the block of "ExecuteEx" but with two operands, so W is at index 2 here and at
        // index 3 there. A receiver can't use one layout for both.
        int block[6] = {a, b, m.m_regs[kRegW], m.m_regs[kRegX], m.m_regs[kRegY], m.m_regs[kRegZ]};
        x = host.HasTarget(T::Document)
                ? static_cast<int>(host.SendTo(T::Document, 33109, 0, Pointer(block)))
                : 0;
        return 0;
    }
    case 16: {  // "maxParm"
        // The document writes the limit into the third argument, which starts as 0. It counts only
        // with a nonzero answer; otherwise X is 0.
        MacroRecord record(137, a, b, 0);
        int result = 0;
        if (host.HasTarget(T::Document) && SendRecord(host, T::Document, record) != 0)
            result = static_cast<int32_t>(record.Arg(2));
        x = result;
        return 0;
    }
    case 26:  // "setBasicsVar"
        if (a < 0 || a > 255)
            return kMacroOutOfBounds;
        host.SetBasicsVar(a, b);
        return 0;
    case 33:  // "SetVoiceSize"
        // 0 stands for the instrument of this run, whose record is changed directly; another id
        // needs the set document and is ignored without one.
        if (a != 0) {
            if (host.HasTarget(T::SetDocument))
                Send(host, T::SetDocument, 33120, a, b);
        } else {
            m.SynthSet(SynthField::PatchSize, b);
        }
        return 0;
    case 34:  // "SetFileSize"
        // Differs from "SetVoiceSize" for 0: the new size goes to the document as a message, and
        // the run's record is not written here.
        if (a != 0) {
            if (host.HasTarget(T::SetDocument))
                Send(host, T::SetDocument, 33121, a, b);
        } else if (host.HasTarget(T::Document)) {
            Send(host, T::Document, 33159, b, 0);
        }
        return 0;
    case 36: {  // "ZDGetVersionInfo"
        static const char* const kKeys[] = {"Major", "Minor", "Year", "Month",
                                            "Day", "Hour", "DayOverRev", "IsBeta"};
        // Checked first because b indexes kKeys. The source then depends on a: 0 reads the stored
        // preferences, and another value asks the program's own window, which is possible in the
        // stand-alone program alone. X is -1 when neither applies.
        if (b < 0 || b > 7)
            x = -1;
        else if (a == 0)
            x = host.PreferencesInt("Version", kKeys[b], -1);
        else if (host.Setting(MacroSetting::Environment, -1) == 0 && host.HasTarget(T::OwnWindow))
            x = static_cast<int>(Send(host, T::OwnWindow, 33050, b, 0));
        else
            x = -1;
        return 0;
    }
    case 38:  // "SetlocalVar"
        // The same limit as for "PutLocalVarInW" and its neighbours. Without it a negative index
        // could write into the registers, which lie in front of the locals.
        if (a < 0 || a >= kLocalCount)
            return kMacroOutOfBounds;
        m.m_regs[kRegisterCount + a] = b;
        return 0;
    case 44:
    case 45:  // "BankTransmitElement", "BankReceiveElement"
        SendToComponent(host, a, false, sub == 44 ? 33151 : 33153, b, 0);
        return 0;
    case 52: {  // "GetCustomOffsetEx"
        // Asks for the component's window itself and does not go through SendToComponent, whose 0
        // could be an offset as well; -1 then marks an instrument that can't be reached.
        if (a == instrument)
            x = host.HasTarget(T::Document) ? static_cast<int>(Send(host, T::Document, 33194, b, 0))
                                            : -1;
        else if (const LRESULT window = Component(host, a, false); window != 0)
            x = static_cast<int>(host.SendToObject(window, false, 33194, W64(b), 0));
        else
            x = -1;
        return 0;
    }
    case 54:
        PostMacro(m, a, b);
        return 0;
    case 57: {  // "InvalidateCtlEx"
        // For the run's own instrument the member ends here even without a document, so the set is
        // not asked for it.
        if (a == instrument) {
            if (host.HasTarget(T::Document))
                Send(host, T::Document, 33093, b, 0);
            return 0;
        }
        // Another instrument's document gets the message only if it is an editor document, as for
        // "LoadTemplate".
        const LRESULT document = Component(host, a, true);
        if (document != 0 && host.DocumentType(document) == kEditorDocumentType)
            host.SendToObject(document, true, 33093, W64(b), 0);
        return 0;
    }
    case 59:  // "BlockMIDIFlow"
        // The edited instrument is handled by its own document; other ids go to the set, which
        // needs the id as well and so gets both operands.
        if (host.HasTarget(T::Document) && a == host.DocumentInstrumentId())
            Send(host, T::Document, 33188, b, 0);
        else if (host.HasTarget(T::SetDocument))
            Send(host, T::SetDocument, 33205, a, b);
        return 0;
    case 62:  // "SetVar": integer values and their floats
        // A run without a variable block ignores the member instead of failing, so a macro may set
        // variables whether or not its caller supplied any.
        if (m.m_vars.m_values == nullptr)
            return 0;
        // Two limits apply: the fixed one keeps the macro to values and floats, and m_count guards
        // callers whose block is shorter.
        if (a < 0 || a >= kVarSetEntries || size_t(a) >= m.m_vars.m_count)
            return kMacroOutOfBounds;
        // Writes straight into the caller's block, so the new value is still there when the run
        // has ended.
        m.m_vars.m_values[a] = b;
        return 0;
    default:  // 72 "SetDefaultY", 73 "SetDefaultZ" and the unnamed members do nothing
        return 0;
    }
}

void MacroHostOps::PostMacro(VTMacro& m, int instrument, int macro)
{
    MacroHost& host = m.m_host;
    T target;
    UINT message;
    int first;
    // For 0 or the run's own instrument the editor window runs the macro, and the block's first
    // entry is 0. For others that entry is the instrument id, by which the set can find the
    // component.
    if (instrument == 0 || instrument == m.SynthGet(SynthField::InstrumentId)) {
        if (!host.HasTarget(T::EditWindow))
            return;
        target = T::EditWindow;
        message = kMsgPostEditorMacro;
        first = 0;
    } else {
        // Whether a set exists is judged by its document, though the post goes to the set's
        // window.
        if (!host.HasTarget(T::SetDocument))
            return;
        target = T::SetWindow;
        message = kMsgPostSetMacro;
        first = instrument;
    }
    // The release frees a block that is not taken, or whose window is gone before it arrives;
    // each attempt therefore posts a block of its own.
    for (int attempt = 0; attempt < kPostMacroAttempts; ++attempt) {
        // A copy on the heap, because the message is handled after this function has returned. It
        // fixes W, X, Y and Z as they are now, so later changes by the run do not reach the posted
        // macro.
        int* block = new (std::nothrow)
            int[5]{first, m.m_regs[kRegW], m.m_regs[kRegX], m.m_regs[kRegY], m.m_regs[kRegZ]};
        // A failed allocation gives up at once and does not use the remaining attempts.
        if (block == nullptr)
            return;
        // Once the post is taken the block belongs to the receiving side and must not be touched
        // here again.
        if (host.PostTo(target, message, W64(macro), Pointer(block), &ReleaseMacroBlock))
            return;
    }
}
