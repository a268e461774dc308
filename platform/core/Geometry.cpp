// Points and rectangles. Intersection and union follow the origin-and-size arithmetic of
// floating-point rectangles: edges that only touch do not intersect, and an empty rectangle
// takes no part in a union.
#include "hostshim/Geometry.h"

#include <algorithm>
#include <cmath>

// Holds the arithmetic of integer points and rectangles. The simple edits work straight on the
// four edges, while intersection and union copy both inputs into origin-and-size doubles with ToF,
// compute there, and let FromF round the answer back into this rectangle's edges. Because the
// inputs are copied before anything is written, the result may overwrite one of its own operands.
void CPoint::GetPoint(Point* p) const
{
    p->h = static_cast<int16_t>(x);
    p->v = static_cast<int16_t>(y);
}

int CPoint::SetPoint(const Point* p)
{
    x = p->h;
    y = p->v;
    return y;
}

bool CRect::PtInRect(tagPOINT p) const
{
    // All four edges count as inside: with left 0 and right 10, x = 10 is a hit. A rectangle whose
    // edges are reversed contains no point, so normalize first where that can happen.
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

void CRect::SetRect(int l, int t, int r, int b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CRect::NormalizeRect()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

void CRect::InflateRect(int l, int t, int r, int b)
{
    // Positive amounts push each edge outwards: 10..20 with l = 2 and r = 3 becomes 8..23.
    // Negative amounts shrink, and can leave the edges reversed.
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::OffsetRect(int dx, int dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

namespace {

HsRectF ToF(const tagRECT* r)
{
    // The subtraction is done in double, so edges far apart cannot overflow an integer. Reversed
    // edges give a negative size, which IsEmptyF counts as empty.
    return {static_cast<double>(r->left), static_cast<double>(r->top),
            static_cast<double>(r->right) - r->left, static_cast<double>(r->bottom) - r->top};
}

bool IsEmptyF(const HsRectF& r) { return !(r.width > 0) || !(r.height > 0); }

void FromF(const HsRectF& f, tagRECT* r)
{
    r->left = static_cast<LONG>(std::lround(f.x));
    r->top = static_cast<LONG>(std::lround(f.y));
    // The far edge is rounded from the sum, not built from a rounded width, so it does not pick up
    // the rounding of the origin.
    r->right = static_cast<LONG>(std::lround(f.x + f.width));
    r->bottom = static_cast<LONG>(std::lround(f.y + f.height));
}

}  // namespace

bool CRect::IntersectRect(const tagRECT* a, const tagRECT* b)
{
    HsRectF fa = ToF(a), fb = ToF(b);
    double x0 = std::max(fa.x, fb.x), y0 = std::max(fa.y, fb.y);
    double x1 = std::min(fa.x + fa.width, fb.x + fb.width);
    double y1 = std::min(fa.y + fa.height, fb.y + fb.height);
    // Spans 0..10 and 5..20 give x0 = 5 and x1 = 10 and go on; 0..10 and 10..20 give 10 and 10 and
    // are refused. The emptiness tests come on top, since an empty operand must fail wherever it
    // lies.
    if (IsEmptyF(fa) || IsEmptyF(fb) || !(x1 > x0) || !(y1 > y0)) {
        SetRectEmpty();
        return false;
    }
    FromF({x0, y0, x1 - x0, y1 - y0}, this);
    return true;
}

bool CRect::UnionRect(const tagRECT* a, const tagRECT* b)
{
    HsRectF fa = ToF(a), fb = ToF(b);
    if (IsEmptyF(fa) && IsEmptyF(fb)) {
        SetRectEmpty();
    } else if (IsEmptyF(fa)) {
        FromF(fb, this);
    } else if (IsEmptyF(fb)) {
        FromF(fa, this);
    } else {
        double x0 = std::min(fa.x, fb.x), y0 = std::min(fa.y, fb.y);
        double x1 = std::max(fa.x + fa.width, fb.x + fb.width);
        double y1 = std::max(fa.y + fa.height, fb.y + fb.height);
        FromF({x0, y0, x1 - x0, y1 - y0}, this);
    }
    return true;
}

bool CRect::SubtractRect(const tagRECT* a, const tagRECT* b)
{
    CRect overlap;
    if (!overlap.IntersectRect(a, b))
        *static_cast<tagRECT*>(this) = *a;
    return true;
}

void CRect::GetRect(HsRectF* out) const { *out = GetCGRect(); }

HsRectF CRect::GetCGRect() const
{
    // Single precision, as the drawing layer uses; exact for every screen coordinate.
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(Width()),
            static_cast<float>(Height())};
}
