// SPDX-License-Identifier: GPL-3.0-or-later
// Each pattern is a function of the pixel's place that grows with the time at which the wipe
// reaches it; the mask gives every pixel the share of the frame reached before it, in 256
// steps, so that pixels reached together share a level.
#include "kmo/engine/wipe_masks.h"

#include <kba/image_crop.h>
#include <kba/kim_depth.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// A pixel's place: u and v run from 0 to 1 across and down the frame; x and y from its centre,
// both in units of the frame's height, so that circles stay round.
struct Place {
  double u, v, x, y, aspect;
};

Place At(double u, double v, double aspect) { return {u, v, (u - 0.5) * aspect, v - 0.5, aspect}; }
Place MirroredAcross(const Place& p) { return At(1 - p.u, p.v, p.aspect); }
Place MirroredDown(const Place& p) { return At(p.u, 1 - p.v, p.aspect); }
Place HalfTurned(const Place& p) { return At(1 - p.u, 1 - p.v, p.aspect); }

using Pattern = double (*)(const Place&);

double Fraction(double t) { return t - std::floor(t); }
// A triangle wave from 0 to 1 and back over each unit of t.
double Zigzag(double t) { return std::abs(Fraction(t) - 0.5) * 2; }

// The angle from the pivot to the place, turned clockwise on the screen from `start` (0 points
// right), from 0 to 2 pi.
double Turn(const Place& p, double pivotX, double pivotY, double start) {
  const double angle = std::atan2(p.y - pivotY, p.x - pivotX) - start;
  return std::fmod(angle + 4 * kPi, 2 * kPi);
}
// How far, from 0 to 1, the direction from the pivot lies from `axis`, on either side.
double AwayFrom(const Place& p, double pivotX, double pivotY, double axis) {
  const double turn = Turn(p, pivotX, pivotY, axis);
  return std::min(turn, 2 * kPi - turn) / kPi;
}

// The regular polygon of n sides with an edge facing `facing`, grown from the centre.
double Polygon(const Place& p, int sides, double facing) {
  double reach = -1e9;
  for (int k = 0; k < sides; ++k) {
    const double normal = facing + 2 * kPi * k / sides;
    reach = std::max(reach, p.x * std::cos(normal) + p.y * std::sin(normal));
  }
  return reach;
}

// The smallest scale of a shape around the centre that holds the place.
template <typename Inside>
double Scale(const Place& p, Inside inside) {
  double low = 0, high = 4;
  for (int step = 0; step < 24; ++step) {
    const double middle = (low + high) / 2;
    (inside(p.x / middle, p.y / middle) ? high : low) = middle;
  }
  return high;
}

// Strips followed alternately forwards and backwards: `along` is the place within the strips'
// direction, `across` selects the strip.
double Snake(double along, double across, int strips) {
  const int strip = std::min(static_cast<int>(across * strips), strips - 1);
  return (strip + (strip % 2 == 0 ? along : 1 - along)) / strips;
}

// Diagonal strips from the top left corner, followed alternately.
double DiagonalSnake(double u, double v, int strips) { return Snake((u - v + 1) / 2, (u + v) / 2, strips); }

// The cells of a grid visited clockwise from the top left, ring by ring towards the middle.
double Spiral(double u, double v, int columns, int rows) {
  const int col = std::min(static_cast<int>(u * columns), columns - 1);
  const int row = std::min(static_cast<int>(v * rows), rows - 1);
  const double cu = u * columns - col, cv = v * rows - row;
  const int ring = std::min({col, row, columns - 1 - col, rows - 1 - row});
  const int width = columns - 2 * ring, height = rows - 2 * ring;
  const int before = columns * rows - width * height;
  double at = 0;
  if (row == ring) {
    at = col - ring + cu;
  } else if (col == columns - 1 - ring) {
    at = (width - 1) + (row - ring) + cv;
  } else if (row == rows - 1 - ring) {
    at = (width - 1) + (height - 1) + (columns - 1 - ring - col) + (1 - cu);
  } else {
    at = 2 * (width - 1) + (height - 1) + (rows - 1 - ring - row) + (1 - cv);
  }
  return (before + at) / (columns * rows);
}

// One pattern in each half or quarter of the frame, the others mirrored from the first.
double InHalvesAcross(const Place& p, double (*part)(double u, double v)) {
  return p.u < 0.5 ? part(p.u * 2, p.v) : part((1 - p.u) * 2, p.v);
}
double InHalvesDown(const Place& p, double (*part)(double u, double v)) {
  return p.v < 0.5 ? part(p.u, p.v * 2) : part(p.u, (1 - p.v) * 2);
}
double InQuarters(const Place& p, double (*part)(double u, double v)) {
  const double u = p.u < 0.5 ? p.u * 2 : (1 - p.u) * 2;
  const double v = p.v < 0.5 ? p.v * 2 : (1 - p.v) * 2;
  return part(u, v);
}

// Sweeps of a line about a pivot.
double SweepFromTop(const Place& p) { return Turn(p, 0, -0.5, 0) / kPi; }
double SweepFromRight(const Place& p) { return Turn(p, p.aspect / 2, 0, kPi / 2) / kPi; }
double SweepFromCorner(const Place& p) { return Turn(p, -p.aspect / 2, -0.5, 0) / (kPi / 2); }
double FanFromTop(const Place& p) { return AwayFrom(p, 0, -0.5, kPi / 2) * 2; }
double FanFromRight(const Place& p) { return AwayFrom(p, p.aspect / 2, 0, kPi) * 2; }
double WiperFromBottom(const Place& p) { return Turn(p, 0, 0.5, kPi) / kPi; }
double WiperFromLeft(const Place& p) { return 1 - Turn(p, -p.aspect / 2, 0, 3 * kPi / 2) / kPi; }

double ArrowUp(const Place& p) {
  return std::max(0.866 * std::abs(p.x) - 0.5 * p.y, 1.5 * p.y - 0.4 * std::abs(p.x));
}
double Star(const Place& p, int points) {
  return std::hypot(p.x, p.y) * (1 - 0.45 * std::cos(points * (std::atan2(p.y, p.x) + kPi / 2)));
}
double Eye(const Place& p, bool across) {
  const double x = across ? p.x : p.y, y = across ? p.y : p.x;
  return Scale(Place{0, 0, x, y, 0}, [](double sx, double sy) {
    return std::hypot(sx, sy - 0.6) <= 1 && std::hypot(sx, sy + 0.6) <= 1;
  });
}
double Heart(const Place& p) {
  return Scale(p, [](double x, double y) {
    const double hx = x * 1.2, hy = -(y * 1.2) + 0.2;
    const double ring = hx * hx + hy * hy - 1;
    return ring * ring * ring - hx * hx * hy * hy * hy <= 0;
  });
}
double Keyhole(const Place& p) {
  return Scale(p, [](double x, double y) {
    const bool head = std::hypot(x, y + 0.2) <= 0.35;
    const bool foot = y >= -0.2 && y <= 0.5 && std::abs(x) <= 0.08 + 0.3 * (y + 0.2);
    return head || foot;
  });
}
double Rounded(const Place& p, double wide, double high) {
  return std::pow(std::pow(std::abs(p.x) / wide, 4) + std::pow(std::abs(p.y) / high, 4), 0.25);
}

double BoxSpiral(double u, double v) { return Spiral(u, v, 4, 6); }
double TurnedSpiral(double u, double v) { return Spiral(v, u, 6, 4); }
double ColumnSnake(double u, double v) { return Snake(v, u, 4); }
double RowSnake(double u, double v) { return Snake(u, v, 4); }

struct Entry {
  int mask;
  Pattern pattern;
};

// Mask numbers with their patterns; a mirrored wipe number has none of its own.
const Entry kPatterns[] = {
    // Bars and boxes.
    {1, [](const Place& p) { return p.u; }},
    {2, [](const Place& p) { return p.v; }},
    {3, [](const Place& p) { return std::max(p.u, p.v); }},
    {7, [](const Place& p) { return std::max(std::min(p.u, 1 - p.u), std::min(p.v, 1 - p.v)); }},
    {8, [](const Place& p) { return 1 - std::max(std::min(p.u, 1 - p.u), std::min(p.v, 1 - p.v)); }},
    {21, [](const Place& p) { return std::abs(p.u - 0.5); }},
    {22, [](const Place& p) { return std::abs(p.v - 0.5); }},
    {23, [](const Place& p) { return std::max(2 * std::abs(p.u - 0.5), p.v); }},
    {24, [](const Place& p) { return std::max(1 - p.u, 2 * std::abs(p.v - 0.5)); }},
    // Diagonals, bow ties and diagonal barn doors.
    {41, [](const Place& p) { return (p.u + p.v) / 2; }},
    {43, [](const Place& p) { return std::abs(p.u - 0.5) + 0.5 - std::abs(p.v - 0.5); }},
    {44, [](const Place& p) { return std::abs(p.v - 0.5) + 0.5 - std::abs(p.u - 0.5); }},
    {45, [](const Place& p) { return std::abs(p.u + p.v - 1); }},
    {47, [](const Place& p) { return std::min(std::abs(p.u + p.v - 1), std::abs(p.u - p.v)); }},
    {48, [](const Place& p) { return std::abs(std::abs(p.u - 0.5) + std::abs(p.v - 0.5) - 0.5); }},
    // Vees and zig-zags.
    {61, [](const Place& p) { return p.v + std::abs(p.u - 0.5); }},
    {62, [](const Place& p) { return 1 - p.u + std::abs(p.v - 0.5); }},
    {65, [](const Place& p) { return std::abs(p.u - 0.5) + 0.5 * (1 - p.v); }},
    {66, [](const Place& p) { return std::abs(p.v - 0.5) + 0.5 * p.u; }},
    {71, [](const Place& p) { return p.u + 0.08 * Zigzag(p.v * 6); }},
    {72, [](const Place& p) { return p.v + 0.08 * Zigzag(p.u * 6); }},
    {73, [](const Place& p) { return std::abs(p.u - 0.5) + 0.08 * Zigzag(p.v * 6); }},
    {74, [](const Place& p) { return std::abs(p.v - 0.5) + 0.08 * Zigzag(p.u * 6); }},
    // Irises, polygons, ellipses, eyes, rounded rectangles, stars and shapes.
    {101, [](const Place& p) { return std::max(std::abs(p.u - 0.5), std::abs(p.v - 0.5)); }},
    {102, [](const Place& p) { return std::abs(p.u - 0.5) + std::abs(p.v - 0.5); }},
    {103, [](const Place& p) { return Polygon(p, 3, kPi / 2); }},
    {104, [](const Place& p) { return Polygon(p, 3, kPi); }},
    {107, [](const Place& p) { return ArrowUp(p); }},
    {108, [](const Place& p) { return ArrowUp(Place{0, 0, p.y, -p.x, 0}); }},
    {111, [](const Place& p) { return Polygon(p, 5, kPi / 2); }},
    {113, [](const Place& p) { return Polygon(p, 6, kPi / 2); }},
    {114, [](const Place& p) { return Polygon(p, 6, 0); }},
    {119, [](const Place& p) { return std::hypot(p.x, p.y); }},
    {120, [](const Place& p) { return std::hypot(p.x / 1.6, p.y); }},
    {121, [](const Place& p) { return std::hypot(p.x, p.y / 1.6); }},
    {122, [](const Place& p) { return Eye(p, true); }},
    {123, [](const Place& p) { return Eye(p, false); }},
    {124, [](const Place& p) { return Rounded(p, 1.6, 1); }},
    {125, [](const Place& p) { return Rounded(p, 1, 1.6); }},
    {127, [](const Place& p) { return Star(p, 4); }},
    {128, [](const Place& p) { return Star(p, 5); }},
    {129, [](const Place& p) { return Star(p, 6); }},
    {130, [](const Place& p) { return Heart(p); }},
    {131, [](const Place& p) { return Keyhole(p); }},
    // Clocks, pin wheels and fans from the centre.
    {201, [](const Place& p) { return Turn(p, 0, 0, -kPi / 2) / (2 * kPi); }},
    {202, [](const Place& p) { return Turn(p, 0, 0, 0) / (2 * kPi); }},
    {205, [](const Place& p) { return std::fmod(Turn(p, 0, 0, -kPi / 2), kPi) / kPi; }},
    {206, [](const Place& p) { return std::fmod(Turn(p, 0, 0, 0), kPi) / kPi; }},
    {207, [](const Place& p) { return std::fmod(Turn(p, 0, 0, -kPi / 2), kPi / 2) / (kPi / 2); }},
    {211, [](const Place& p) { return AwayFrom(p, 0, 0, -kPi / 2); }},
    {212, [](const Place& p) { return AwayFrom(p, 0, 0, 0); }},
    {213, [](const Place& p) { return std::min(AwayFrom(p, 0, 0, -kPi / 2), AwayFrom(p, 0, 0, kPi / 2)); }},
    {214, [](const Place& p) { return std::min(AwayFrom(p, 0, 0, 0), AwayFrom(p, 0, 0, kPi)); }},
    // Sweeps and fans about an edge or a corner, single and double.
    {221, [](const Place& p) { return SweepFromTop(p); }},
    {222, [](const Place& p) { return SweepFromRight(p); }},
    {225, [](const Place& p) { return std::min(SweepFromTop(p), SweepFromTop(HalfTurned(p))); }},
    {226, [](const Place& p) { return std::min(SweepFromRight(p), SweepFromRight(HalfTurned(p))); }},
    {227, [](const Place& p) { return std::min(SweepFromTop(p), SweepFromTop(MirroredDown(p))); }},
    {228, [](const Place& p) { return std::min(SweepFromRight(p), SweepFromRight(MirroredAcross(p))); }},
    {231, [](const Place& p) { return FanFromTop(p); }},
    {232, [](const Place& p) { return FanFromRight(p); }},
    {235, [](const Place& p) { return std::min(FanFromTop(p), FanFromTop(MirroredDown(p))); }},
    {236, [](const Place& p) { return std::min(FanFromRight(p), FanFromRight(MirroredAcross(p))); }},
    {241, [](const Place& p) { return SweepFromCorner(p); }},
    {245, [](const Place& p) { return std::min(SweepFromCorner(p), SweepFromCorner(HalfTurned(p))); }},
    {246, [](const Place& p) { return std::min(SweepFromCorner(MirroredAcross(p)), SweepFromCorner(MirroredDown(p))); }},
    {251, [](const Place& p) { return SweepFromCorner(p.u < 0.5 ? p : MirroredAcross(p)); }},
    {252, [](const Place& p) { return 1 - SweepFromCorner(p.v < 0.5 ? p : MirroredDown(p)); }},
    {261, [](const Place& p) { return WiperFromBottom(p); }},
    {262, [](const Place& p) { return WiperFromLeft(p); }},
    {263, [](const Place& p) { return std::min(WiperFromBottom(p), WiperFromBottom(HalfTurned(p))); }},
    {264, [](const Place& p) { return std::min(WiperFromLeft(p), WiperFromLeft(HalfTurned(p))); }},
    // Snakes, spirals, parallel snakes, box snakes and waterfalls.
    {301, [](const Place& p) { return RowSnake(p.u, p.v); }},
    {302, [](const Place& p) { return ColumnSnake(p.u, p.v); }},
    {303, [](const Place& p) { return DiagonalSnake(p.u, p.v, 6); }},
    {310, [](const Place& p) { return Spiral(p.u, p.v, 8, 6); }},
    {311, [](const Place& p) { return Spiral(p.v, 1 - p.u, 6, 8); }},
    {320, [](const Place& p) { return ColumnSnake(p.u < 0.5 ? p.u * 2 : p.u * 2 - 1, p.v); }},
    {322, [](const Place& p) { return p.u < 0.5 ? ColumnSnake(p.u * 2, p.v) : ColumnSnake((1 - p.u) * 2, 1 - p.v); }},
    {324, [](const Place& p) { return RowSnake(p.u, p.v < 0.5 ? p.v * 2 : p.v * 2 - 1); }},
    {326, [](const Place& p) { return p.v < 0.5 ? RowSnake(p.u, p.v * 2) : RowSnake(1 - p.u, (1 - p.v) * 2); }},
    {328, [](const Place& p) {
       return p.u >= p.v ? DiagonalSnake(1 - p.u, p.v, 3) * 2 : DiagonalSnake(p.u, 1 - p.v, 3) * 2;
     }},
    {340, [](const Place& p) { return InHalvesAcross(p, BoxSpiral); }},
    {342, [](const Place& p) { return InHalvesDown(p, TurnedSpiral); }},
    {344, [](const Place& p) { return InQuarters(p, BoxSpiral); }},
    {345, [](const Place& p) { return InQuarters(p, TurnedSpiral); }},
    {350, [](const Place& p) { return p.v + 0.5 * std::floor(p.u * 8) / 8; }},
    {352, [](const Place& p) { return p.u + 0.5 * std::floor(p.v * 8) / 8; }},
};

Pattern PatternOf(int mask) {
  for (const Entry& entry : kPatterns) {
    if (entry.mask == mask) return entry.pattern;
  }
  return nullptr;
}

// The wipe numbers that draw another number's mask mirrored.
const struct {
  int wipe;
  SKmoWipeMaskChoice choice;
} kMirrored[] = {
    {4, {3, 1}},     {5, {3, 3}},     {6, {3, 2}},     {25, {23, 2}},   {26, {24, 1}},   {42, {41, 1}},
    {46, {45, 1}},   {63, {61, 2}},   {64, {62, 1}},   {67, {65, 2}},   {68, {66, 1}},   {105, {103, 2}},
    {106, {104, 1}}, {109, {107, 2}}, {110, {108, 1}}, {112, {111, 2}}, {203, {201, 3}}, {204, {202, 3}},
    {223, {221, 3}}, {224, {222, 3}}, {233, {231, 2}}, {234, {232, 1}}, {242, {241, 2}}, {243, {241, 3}},
    {244, {241, 1}}, {253, {251, 2}}, {254, {252, 1}}, {304, {303, 1}}, {305, {303, 3}}, {306, {303, 2}},
    {312, {310, 3}}, {313, {311, 3}}, {314, {311, 1}}, {315, {310, 1}}, {316, {311, 2}}, {317, {310, 2}},
    {321, {320, 2}}, {323, {322, 2}}, {325, {324, 1}}, {327, {326, 1}}, {329, {328, 1}}, {341, {340, 2}},
    {343, {342, 1}}, {351, {350, 1}}, {353, {352, 1}},
};

// Every pixel's share of the frame that the wipe reaches before it, the half of those reached
// at the same time counted in, as a level from 0 to 255.
std::vector<BYTE> Levels(const std::vector<double>& reach) {
  std::vector<std::pair<double, size_t>> order(reach.size());
  for (size_t i = 0; i < reach.size(); ++i) order[i] = {reach[i], i};
  std::sort(order.begin(), order.end());
  std::vector<BYTE> levels(reach.size());
  const double count = static_cast<double>(reach.size());
  for (size_t first = 0; first < order.size();) {
    size_t last = first;
    while (last < order.size() && order[last].first == order[first].first) ++last;
    const double share = (static_cast<double>(first) + static_cast<double>(last - first) / 2) / count;
    const BYTE level = static_cast<BYTE>(std::min(255.0, std::floor(share * 256)));
    for (size_t i = first; i < last; ++i) levels[order[i].second] = level;
    first = last;
  }
  return levels;
}

}  // namespace

SKmoWipeMaskChoice GetWipeMaskChoice(int wipe) {
  for (const auto& mirrored : kMirrored) {
    if (mirrored.wipe == wipe) return mirrored.choice;
  }
  return {wipe, 0};
}

HIMAGE MakeWipeMask(int mask, int width, int height) {
  const Pattern pattern = PatternOf(mask);
  if (!pattern || width < 1 || height < 1) return 0;
  const HIMAGE image = KIMCreateImage(width, height, 8);
  if (image == 0) return 0;
  for (int i = 0; i < 256; ++i) KIMSetColorToPalette(image, static_cast<WORD>(i), RGB(i, i, i));
  const double aspect = static_cast<double>(width) / height;
  std::vector<double> reach(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      reach[static_cast<size_t>(y) * width + x] = pattern(At((x + 0.5) / width, (y + 0.5) / height, aspect));
    }
  }
  const std::vector<BYTE> levels = Levels(reach);
  const int stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    std::copy_n(levels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                bits + static_cast<size_t>(height - 1 - y) * stride);
  }
  return image;
}

HIMAGE LoadWipeMaskImage(int wipe, int frameWidth, int frameHeight) {
  const SKmoWipeMaskChoice choice = GetWipeMaskChoice(wipe);
  const HIMAGE mask = MakeWipeMask(choice.mask, frameWidth, frameHeight);
  if (mask != 0 && choice.flip != 0) KIMFlipImage(mask, choice.flip);
  return mask;
}
