// Rectangles: inclusive hit testing, intersection of touching edges, union with empties.
#include <gtest/gtest.h>

#include "hostshim/Geometry.h"

namespace {
// Compares edge by edge, so a failure names the edge that is wrong.
void ExpectRect(const CRect& r, int l, int t, int rt, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}
}  // namespace

TEST(Geometry, IntersectAndUnion)
{
    // Rectangles that only share the edge x = 10 do not intersect, although PtInRect counts points
    // on that edge as inside. An empty rectangle adds nothing to a union.
    struct Case {
        const char* name;
        CRect a, b;
        bool intersects;
        CRect overlap, both;
    } cases[] = {
        {"touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}, {0, 0, 20, 10}},
        {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {"empty takes no part", {0, 0, 0, 10}, {5, 5, 8, 8}, false, {0, 0, 0, 0}, {5, 5, 8, 8}},
        {"both empty", {3, 3, 3, 3}, {9, 0, 5, 3}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with sevens, so the zeros expected without an overlap must really be written.
        CRect r(7, 7, 7, 7);
        EXPECT_EQ(r.IntersectRect(&c.a, &c.b), c.intersects);
        EXPECT_TRUE(r == c.overlap);
        CRect u;
        // The answer is true even when both are empty and the result is all zeros.
        EXPECT_TRUE(u.UnionRect(&c.a, &c.b));
        EXPECT_TRUE(u == c.both);
    }
}

TEST(Geometry, EdgesAndAdjustments)
{
    CRect square(0, 0, 10, 10);
    EXPECT_TRUE(square.PtInRect({10, 10}));
    EXPECT_FALSE(square.PtInRect({11, 10}));
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    // A right edge left of the left edge counts as empty too.
    EXPECT_TRUE(CRect(9, 0, 5, 3).IsRectEmpty());
    EXPECT_FALSE(square.IsRectEmpty());

    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    ExpectRect(r, 8, 7, 22, 23);
    r.DeflateRect(2, 3);
    ExpectRect(r, 10, 10, 20, 20);
    // Each side has its own amount: 10 - 1, 10 - 2, 20 + 3 and 20 + 4.
    r.InflateRect(1, 2, 3, 4);
    ExpectRect(r, 9, 8, 23, 24);
    r.OffsetRect(-9, -8);
    ExpectRect(r, 0, 0, 14, 16);
    r -= CPoint(1, 1);
    ExpectRect(r, -1, -1, 13, 15);

    CRect flipped(20, 5, 10, 1);
    flipped.NormalizeRect();
    ExpectRect(flipped, 10, 1, 20, 5);

    HsRectF f = CRect(3, 4, 13, 24).GetCGRect();
    EXPECT_EQ(f.x, 3);
    EXPECT_EQ(f.y, 4);
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.height, 20);

    CRect sub;
    CRect a(0, 0, 5, 5), b(6, 6, 9, 9);
    // The two do not meet, so the first comes back whole.
    EXPECT_TRUE(sub.SubtractRect(&a, &b));
    ExpectRect(sub, 0, 0, 5, 5);
}

TEST(Geometry, ClassicPointsSwapAxes)
{
    // The vertical value comes first in this type, so the braces read in the opposite order to
    // CPoint.
    Point classic{-3, 7};  // v, h
    CPoint p(classic);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, -3);
    p.Offset(1, 1);
    Point out{};
    p.GetPoint(&out);
    EXPECT_EQ(out.h, 8);
    EXPECT_EQ(out.v, -2);
    CPoint q;
    // The answer is the vertical value.
    EXPECT_EQ(q.SetPoint(&classic), -3);
    EXPECT_TRUE(q == CPoint(7, -3));
}
