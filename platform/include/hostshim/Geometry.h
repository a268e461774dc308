// Integer points and rectangles. The origin is the top-left corner and y grows downwards.
#pragma once

#include "hostshim/Types.h"

// Integer geometry built from plain coordinate records and two classes, CPoint and CRect, that
// derive from them and add behaviour but no fields. The short overloads unpack a point, size or
// rectangle and forward to one form taking separate numbers. Rectangles are stored as four edges,
// with width and height worked out on demand.
struct tagPOINT {
    LONG x;
    LONG y;
};
struct tagSIZE {
    LONG cx;
    LONG cy;
};
struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using POINT = tagPOINT;
using SIZE = tagSIZE;
using RECT = tagRECT;

// The classic two-short point record, vertical first.
struct Point {
    int16_t v;
    int16_t h;
};

// A floating-point rectangle in the same downward axis (origin and size).
struct HsRectF {
    double x;
    double y;
    double width;
    double height;
};

class HS_API CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int px, int py) : tagPOINT{px, py} {}
    // Crosses the field order: a Point holding v 5 and h 9 becomes x 9, y 5.
    explicit CPoint(const Point& p) : tagPOINT{p.h, p.v} {}
    CPoint(const tagPOINT& p) : tagPOINT(p) {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(tagPOINT p) { Offset(p.x, p.y); }
    void Offset(tagSIZE s) { Offset(s.cx, s.cy); }
    bool operator==(tagPOINT p) const { return x == p.x && y == p.y; }
    bool operator==(const CPoint& p) const { return x == p.x && y == p.y; }
    void GetPoint(Point* p) const;
    int SetPoint(const Point* p);
};

// It has no fields or virtual functions of its own, so it can be passed wherever a tagRECT is
// expected.
class HS_API CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    // Dereferences r unchecked, so it must not be null.
    CRect(const tagRECT* r) : tagRECT(*r) {}
    CRect(const tagRECT& r) : tagRECT(r) {}
    // The corners are stored unsorted: (10, 10) and (2, 3) give a Width of -8.
    CRect(const tagPOINT& topLeft, const tagPOINT& bottomRight)
        : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }

    // The pointer refers to this object itself, so a write through it changes this rectangle.
    operator tagRECT*() { return this; }
    operator const tagRECT*() const { return this; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    tagSIZE Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Reversed edges count as empty too: left 10 with right 4 is empty whatever the height.
    bool IsRectEmpty() const { return !(left < right) || !(top < bottom); }
    bool PtInRect(tagPOINT p) const;
    void SetRect(int l, int t, int r, int b);
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void NormalizeRect();

    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(tagSIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b);
    // The four fields of r are read as margins per side, not as a position.
    void InflateRect(const tagRECT* r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(tagSIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(const tagRECT* r) { InflateRect(-r->left, -r->top, -r->right, -r->bottom); }

    void OffsetRect(int dx, int dy);
    void OffsetRect(tagPOINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(tagSIZE s) { OffsetRect(s.cx, s.cy); }
    CRect& operator-=(tagPOINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    // Compares edges, not area: empty rectangles at (0, 0) and (5, 5) differ.
    bool operator==(const tagRECT& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    // The cast picks the tagRECT overload; without it this operator would call itself endlessly.
    bool operator==(const CRect& r) const { return *this == static_cast<const tagRECT&>(r); }

    bool IntersectRect(const tagRECT* a, const tagRECT* b);
    bool UnionRect(const tagRECT* a, const tagRECT* b);
    // Copies a when a and b do not meet, else leaves this rectangle as it is; returns true.
    bool SubtractRect(const tagRECT* a, const tagRECT* b);

    void GetRect(HsRectF* out) const;
    HsRectF GetCGRect() const;
    HsRectF GetRect() const { return GetCGRect(); }
};
