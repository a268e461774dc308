// Framed pictures: how a picture with a frame fills an area, stretched or copied unscaled.
#include <gtest/gtest.h>

#include <vector>

#include "core/SmallServices.h"

namespace {

struct Piece {
    CRect source;
    CRect target;
    bool operator==(const Piece& other) const
    {
        return source == other.source && target == other.target;
    }
};

std::vector<Piece> Pieces(int pw, int ph, int w, int h, int frame, bool stretch)
{
    std::vector<Piece> out;
    for (const FramePiece& piece : FramePieces(pw, ph, w, h, frame, stretch))
        out.push_back({piece.source, piece.target});
    return out;
}

void PrintTo(const Piece& p, std::ostream* os)
{
    *os << "(" << p.source.left << "," << p.source.top << "," << p.source.right << ","
        << p.source.bottom << ")->(" << p.target.left << "," << p.target.top << ","
        << p.target.right << "," << p.target.bottom << ")";
}

// A 30 x 30 picture with a frame of 10 in an area of 100 x 50: the corners first, unscaled.
const std::vector<Piece> kCorners = {
    {CRect(0, 0, 10, 10), CRect(0, 0, 10, 10)},
    {CRect(20, 0, 30, 10), CRect(90, 0, 100, 10)},
    {CRect(0, 20, 10, 30), CRect(0, 40, 10, 50)},
    {CRect(20, 20, 30, 30), CRect(90, 40, 100, 50)},
};

std::vector<Piece> With(std::vector<Piece> more)
{
    std::vector<Piece> all = kCorners;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

}  // namespace

TEST(FramedPictures, StretchFillsTheEdgesAndCentre)
{
    EXPECT_EQ(Pieces(30, 30, 100, 50, 10, true), With({
                  {CRect(10, 0, 20, 10), CRect(10, 0, 90, 10)},    // top
                  {CRect(10, 20, 20, 30), CRect(10, 40, 90, 50)},  // bottom
                  {CRect(0, 10, 10, 20), CRect(0, 10, 10, 40)},    // left
                  {CRect(20, 10, 30, 20), CRect(90, 10, 100, 40)},  // right
                  {CRect(10, 10, 20, 20), CRect(10, 10, 90, 40)},  // centre
              }));
}

TEST(FramedPictures, BlitCopiesOnlyWhatThePictureHolds)
{
    EXPECT_EQ(Pieces(30, 30, 100, 50, 10, false), With({
                  {CRect(10, 0, 30, 10), CRect(10, 0, 30, 10)},
                  {CRect(10, 20, 30, 30), CRect(10, 40, 30, 50)},
                  {CRect(0, 10, 10, 30), CRect(0, 10, 10, 30)},
                  {CRect(20, 10, 30, 30), CRect(90, 10, 100, 30)},
                  {CRect(10, 10, 30, 30), CRect(10, 10, 30, 30)},
              }));
}

TEST(FramedPictures, DegenerateSizesDrawLittleOrNothing)
{
    EXPECT_TRUE(Pieces(0, 30, 100, 50, 10, true).empty());
    EXPECT_TRUE(Pieces(30, 30, 0, 50, 10, false).empty());
    EXPECT_TRUE(Pieces(30, 30, 100, 50, -1, true).empty());
    // An area smaller than two frames has no edges or centre: only its corners.
    EXPECT_EQ(Pieces(30, 30, 15, 15, 10, true).size(), 4u);
    // No frame: the whole picture is the centre.
    EXPECT_EQ(Pieces(30, 30, 60, 60, 0, true),
              (std::vector<Piece>{{CRect(0, 0, 30, 30), CRect(0, 0, 60, 60)}}));
}
