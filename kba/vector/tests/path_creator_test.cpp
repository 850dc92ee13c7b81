// SPDX-License-Identifier: GPL-3.0-or-later
// The path creator: pen moves become figures with the kinds of the points that follow, figures
// become poly-polylines, and the finished ones come out raw, as a path or freed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kba/vector/render/path_creator.h"

namespace {

// One polyline as its points and kinds, for comparing.
struct Figure {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  uint32_t flags = 0;
};
bool operator==(const Figure& a, const Figure& b) {
  if (a.points.size() != b.points.size() || a.kinds != b.kinds || a.flags != b.flags) return false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  }
  return true;
}
void PrintTo(const Figure& f, std::ostream* out) {
  for (size_t i = 0; i < f.points.size(); ++i) *out << "(" << f.points[i].x << "," << f.points[i].y << ")" << f.kinds[i] << " ";
  *out << "flags " << f.flags;
}
std::vector<Figure> Figures(const tagMEGAPPLINE_RT* mppl) {
  std::vector<Figure> out;
  for (int32_t i = 0; i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& l = mppl->lines[i];
    out.push_back({{l.points, l.points + l.count}, {l.kinds, l.kinds + l.count}, l.flags});
  }
  return out;
}

class PathCreator : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreatePathCreator(&creator_), S_OK); }
  void TearDown() override { creator_->Release(); }
  // The one poly-polyline the creator finished.
  std::vector<Figure> Only() {
    tagMEGAPPLINE_RT* mppl = nullptr;
    EXPECT_EQ(creator_->Detach(&mppl, 1), S_OK);
    if (!mppl) return {};
    std::vector<Figure> figures = Figures(mppl);
    mtFreeMegaline(mppl);
    return figures;
  }
  IOrvPathCreator* creator_ = nullptr;
};

TEST_F(PathCreator, PenMovesBecomeFiguresWithTheKindsOfThePointsThatFollow) {
  const POINT four[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  const POINT seven[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  struct Case {
    const char* name;
    std::function<void(IOrvPathCreator*)> moves;
    std::vector<Figure> expected;
  };
  const Case cases[] = {
      {"a line on a fresh creator starts at the origin",
       [](IOrvPathCreator* c) { c->LineTo(10, 10); },
       {{{{0, 0}, {10, 10}}, {1, 100}}}},
      {"a move ends the open figure, even a single point",
       [](IOrvPathCreator* c) {
         c->MoveTo(0, 0);
         c->MoveTo(5, 5);
         c->LineTo(6, 6);
       },
       {{{{0, 0}}, {100}}, {{{5, 5}, {6, 6}}, {1, 100}}}},
      {"a line then a curve",
       [](IOrvPathCreator* c) {
         c->MoveTo(1, 2);
         c->LineTo(3, 4);
         c->BezierTo(5, 6, 7, 8, 9, 10);
       },
       {{{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, {1, 2, 3, 4, 100}}}},
      {"a closed figure keeps its flags word",
       [&](IOrvPathCreator* c) {
         c->PolylineTo(four, 4);
         c->CloseFigure(7);
         c->LineTo(1, 0);
       },
       {{{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, {1, 1, 1, 1, 100}, 7}, {{{0, 0}, {1, 0}}, {1, 100}}}},
      {"a polyline is a figure of its own",
       [&](IOrvPathCreator* c) {
         c->LineTo(9, 9);
         c->Polyline(four, 3);
       },
       {{{{0, 0}, {9, 9}}, {1, 100}}, {{{1, 1}, {2, 2}, {3, 3}}, {1, 1, 100}}}},
      {"seven points of a poly-Bezier",
       [&](IOrvPathCreator* c) { c->PolyBezier(seven, 7); },
       {{{seven, seven + 7}, {2, 3, 4, 2, 3, 4, 100}}}},
      {"a poly-Bezier continuing the figure",
       [&](IOrvPathCreator* c) {
         c->MoveTo(-1, -1);
         c->PolyBezierTo(seven, 6);
       },
       {{{{-1, -1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {2, 3, 4, 2, 3, 4, 100}}}},
  };
  for (const Case& c : cases) {
    c.moves(creator_);
    EXPECT_EQ(creator_->EndPath(), S_OK) << c.name;
    EXPECT_EQ(Only(), c.expected) << c.name;
  }
}

TEST_F(PathCreator, BadCountsAreRefusedAfterWhatTheCallDoesFirst) {
  const POINT points[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  int count = -1;
  EXPECT_EQ(creator_->Polyline(points, 1), E_INVALIDARG);
  EXPECT_EQ(creator_->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(creator_->PolyBezier(points, 3), E_INVALIDARG);
  EXPECT_EQ(creator_->GetCount(&count), S_OK);

  // A poly-Bezier to with a bad count has still opened a figure at the origin.
  EXPECT_EQ(creator_->PolyBezierTo(points, 2), E_INVALIDARG);
  EXPECT_EQ(creator_->GetCount(&count), E_UNEXPECTED);
  // A poly-Bezier with a bad count has still finished that figure.
  EXPECT_EQ(creator_->PolyBezier(points, 5), E_INVALIDARG);
  EXPECT_EQ(creator_->GetCount(&count), E_UNEXPECTED);
  EXPECT_EQ(creator_->EndPath(), S_OK);
  EXPECT_EQ(creator_->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Only(), (std::vector<Figure>{{{{0, 0}}, {100}}}));
  EXPECT_EQ(creator_->EndPath(), S_FALSE);
  EXPECT_EQ(creator_->CloseFigure(0), S_FALSE);
}

TEST_F(PathCreator, FinishedPolyPolylinesLeaveOldestFirstAsTheCallerAsks) {
  IOrvPath* path = reinterpret_cast<IOrvPath*>(1);
  EXPECT_EQ(creator_->CreatePath(&path), S_FALSE);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(creator_->CreatePath(nullptr), E_INVALIDARG);
  EXPECT_EQ(creator_->Clear(), S_FALSE);

  // Detach of one of two hands out the older; the newer is freed (the leak check sees it).
  creator_->LineTo(1, 1);
  creator_->EndPath();
  creator_->LineTo(2, 2);
  EXPECT_EQ(Only(), (std::vector<Figure>{{{{0, 0}, {1, 1}}, {1, 100}}}));
  tagMEGAPPLINE_RT* none = nullptr;
  EXPECT_EQ(creator_->Detach(&none, 1), S_FALSE);

  // A path receives all of them in order; the creator is empty afterwards.
  for (int i = 1; i <= 3; ++i) {
    creator_->LineTo(i, i);
    creator_->EndPath();
  }
  creator_->LineTo(4, 4);  // ended by CreatePath
  ASSERT_EQ(creator_->CreatePath(&path), S_OK);
  int count = 0;
  path->GetCount(&count);
  EXPECT_EQ(count, 4);
  ORVPATHPOS at = nullptr;
  path->GetFirst(&at);
  tagMEGAPPLINE_RT* mppl = nullptr;
  for (int i = 1; i <= 4; ++i) {
    ASSERT_EQ(path->GetNext(&at, &mppl), S_OK);
    EXPECT_EQ(mppl->lines[0].points[1].x, i);
  }
  path->Release();
  EXPECT_EQ(creator_->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  // Clear frees a finished one and the one being built.
  creator_->LineTo(5, 5);
  creator_->EndPath();
  creator_->LineTo(6, 6);
  EXPECT_EQ(creator_->Clear(), S_OK);
  EXPECT_EQ(creator_->Clear(), S_FALSE);
}

}  // namespace
