// SPDX-License-Identifier: GPL-3.0-or-later
// White balance by temperature and by a grey pick: a diagonal gain matrix in CIE XYZ, applied to
// linearised pixels with the correction faded out towards the reference white and the linear
// luma of each pixel kept; and the colour enhancement over the automatic enhancement's analysis.
#include "kba/imageops/adjust/colour_temperature.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_colour_temperature.h"

namespace {

// CIE 1931 2-degree colour-matching functions x, y, z from 380 to 780 nm in 5 nm steps.
constexpr double kMatching[81][3] = {
    {0.0014, 0.0000, 0.0065}, {0.0022, 0.0001, 0.0105}, {0.0042, 0.0001, 0.0201}, {0.0076, 0.0002, 0.0362},
    {0.0143, 0.0004, 0.0679}, {0.0232, 0.0006, 0.1102}, {0.0435, 0.0012, 0.2074}, {0.0776, 0.0022, 0.3713},
    {0.1344, 0.0040, 0.6456}, {0.2148, 0.0073, 1.0391}, {0.2839, 0.0116, 1.3856}, {0.3285, 0.0168, 1.6230},
    {0.3483, 0.0230, 1.7471}, {0.3481, 0.0298, 1.7826}, {0.3362, 0.0380, 1.7721}, {0.3187, 0.0480, 1.7441},
    {0.2908, 0.0600, 1.6692}, {0.2511, 0.0739, 1.5281}, {0.1954, 0.0910, 1.2876}, {0.1421, 0.1126, 1.0419},
    {0.0956, 0.1390, 0.8130}, {0.0580, 0.1693, 0.6162}, {0.0320, 0.2080, 0.4652}, {0.0147, 0.2586, 0.3533},
    {0.0049, 0.3230, 0.2720}, {0.0024, 0.4073, 0.2123}, {0.0093, 0.5030, 0.1582}, {0.0291, 0.6082, 0.1117},
    {0.0633, 0.7100, 0.0782}, {0.1096, 0.7932, 0.0573}, {0.1655, 0.8620, 0.0422}, {0.2257, 0.9149, 0.0298},
    {0.2904, 0.9540, 0.0203}, {0.3597, 0.9803, 0.0134}, {0.4334, 0.9950, 0.0087}, {0.5121, 1.0000, 0.0057},
    {0.5945, 0.9950, 0.0039}, {0.6784, 0.9786, 0.0027}, {0.7621, 0.9520, 0.0021}, {0.8425, 0.9154, 0.0018},
    {0.9163, 0.8700, 0.0017}, {0.9786, 0.8163, 0.0014}, {1.0263, 0.7570, 0.0011}, {1.0567, 0.6949, 0.0010},
    {1.0622, 0.6310, 0.0008}, {1.0456, 0.5668, 0.0006}, {1.0026, 0.5030, 0.0003}, {0.9384, 0.4412, 0.0002},
    {0.8544, 0.3810, 0.0002}, {0.7514, 0.3210, 0.0001}, {0.6424, 0.2650, 0.0000}, {0.5419, 0.2170, 0.0000},
    {0.4479, 0.1750, 0.0000}, {0.3608, 0.1382, 0.0000}, {0.2835, 0.1070, 0.0000}, {0.2187, 0.0816, 0.0000},
    {0.1649, 0.0610, 0.0000}, {0.1212, 0.0446, 0.0000}, {0.0874, 0.0320, 0.0000}, {0.0636, 0.0232, 0.0000},
    {0.0468, 0.0170, 0.0000}, {0.0329, 0.0119, 0.0000}, {0.0227, 0.0082, 0.0000}, {0.0158, 0.0057, 0.0000},
    {0.0114, 0.0041, 0.0000}, {0.0081, 0.0029, 0.0000}, {0.0058, 0.0021, 0.0000}, {0.0041, 0.0015, 0.0000},
    {0.0029, 0.0010, 0.0000}, {0.0020, 0.0007, 0.0000}, {0.0014, 0.0005, 0.0000}, {0.0010, 0.0004, 0.0000},
    {0.0007, 0.0002, 0.0000}, {0.0005, 0.0002, 0.0000}, {0.0003, 0.0001, 0.0000}, {0.0002, 0.0001, 0.0000},
    {0.0002, 0.0001, 0.0000}, {0.0001, 0.0000, 0.0000}, {0.0001, 0.0000, 0.0000}, {0.0001, 0.0000, 0.0000},
    {0.0000, 0.0000, 0.0000}};

// Linear sRGB primaries (D65) to XYZ, its reference white, and the listed way back.
struct Xyz {
  double x, y, z;
};
// Each row of coefficients adds up to the matching component of kWhite, so linear (1, 1, 1) lands
// on the reference white that Distance measures from.
Xyz ToXyz(double r, double g, double b) {
  return {0.412453 * r + 0.35758 * g + 0.180423 * b, 0.212671 * r + 0.71516 * g + 0.072169 * b,
          0.019334 * r + 0.119193 * g + 0.950227 * b};
}
constexpr Xyz kWhite{0.950456, 1.0, 1.088754};
// Row by row the weights of X, Y and Z for red, green and blue.
constexpr double kBack[9] = {3.0651f, -1.3942f, -0.4761f, -0.969f, 1.8755f, 0.0415f, 0.0679f, -0.229f, 1.0698f};

// Meant for linear values here. These weights differ from the Y row of ToXyz, so keeping this luma
// is not the same as keeping Y.
double Luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }
constexpr double kInverseGamma = 1 / 2.2;

// The squared distance; CorrectPixel takes the root once, of the ratio of two of them.
double Distance(const Xyz& a) {
  return (a.x - kWhite.x) * (a.x - kWhite.x) + (a.y - kWhite.y) * (a.y - kWhite.y) + (a.z - kWhite.z) * (a.z - kWhite.z);
}

// Entries 0, 5 and 10 are the diagonal of the first three rows. Entry 15 stays 0, and IsIdentity
// relies on that.
AIPMatrix Diagonal(double a, double b, double c) {
  AIPMatrix m{};
  m[0] = a;
  m[5] = b;
  m[10] = c;
  return m;
}

// One pixel (blue, green, red) through the matrix in linear XYZ, each channel gamma encoded by
// `encode`.
template <typename Sample, typename Encode>
void CorrectPixel(Sample* pixel, const AIPMatrix& m, const double* linear, Encode encode) {
  // The samples index the table directly, so it needs an entry for every code of the depth.
  const double r = linear[pixel[2]], g = linear[pixel[1]], b = linear[pixel[0]];
  const Xyz in = ToXyz(r, g, b);
  // A row vector times the matrix: each output component reads down a column, with entries 12 to
  // 14 as offsets. With a matrix from Diagonal only the three gains count.
  Xyz out{in.x * m[0] + in.y * m[4] + in.z * m[8] + m[12], in.x * m[1] + in.y * m[5] + in.z * m[9] + m[13],
          in.x * m[2] + in.y * m[6] + in.z * m[10] + m[14]};
  // The correction fades out as far as the colour moved away from the white.
  const double moved = Distance(out);
  // Zero means the result is exactly the white; it is kept, and the division is avoided.
  if (moved != 0) {
    // If the colour was 0.1 from the white and the matrix puts it 0.2 away, k is 0.5 and half of
    // the correction is applied. A colour on the white gets k = 0 and does not move; one brought
    // nearer to the white gets the full correction, as k stops at 1.
    const double k = std::min(1.0, std::sqrt(Distance(in) / moved));
    out = {(1 - k) * in.x + k * out.x, (1 - k) * in.y + k * out.y, (1 - k) * in.z + k * out.z};
  }
  double rgb[3];
  for (int c = 0; c < 3; ++c) {
    // Cut to the displayable range before the luma is measured, so that the scaling below makes up
    // for what the cut changed.
    rgb[c] = std::clamp(kBack[3 * c] * out.x + kBack[3 * c + 1] * out.y + kBack[3 * c + 2] * out.z, 0.0, 1.0);
  }
  const double p = Luma(rgb[0], rgb[1], rgb[2]);
  if (p > 0) {
    // Scales the pixel back to the linear luma it came with: from 0.25 to 0.2 is a factor of 0.8.
    // A factor above 1 can push a channel past 1, which the encoding then holds at the top code.
    const double keep = Luma(r, g, b) / p;
    for (double& v : rgb) v *= keep;
  }
  // The result is in red, green, blue order and the pixel in blue, green, red.
  for (int c = 0; c < 3; ++c) pixel[2 - c] = encode(rgb[c]);
}

// The gamma encoding of a linear value at `top`.
template <typename Sample>
Sample EncodeGamma(double linear, double top) {
  return static_cast<Sample>(std::clamp(std::nearbyint(std::pow(linear, kInverseGamma) * top), 0.0, top));
}

// The table of the eight-bit codes, made once.
const AIPGammaEncoding8& Encoding8() {
  // The first call comes from inside the parallel loop. A static local is initialised by one
  // thread while the others wait, so no row sees a half-built table.
  static const AIPGammaEncoding8 encoding;
  return encoding;
}

template <typename Sample>
int ApplyXyzMatrix(HIMAGE image, const AIPMatrix& matrix, KimProgressCallback progress, void* user) {
  if (!image || KIMbpp(image) != static_cast<int>(24 * sizeof(Sample)) || !KIMGetBits(image)) return 0;
  constexpr int kLevels = sizeof(Sample) == 1 ? 256 : 65536;
  constexpr double kTop = kLevels - 1;
  // A failed allocation gives a null pointer rather than an exception, and the call returns 0
  // before any pixel changes.
  std::unique_ptr<double[]> linear(new (std::nothrow) double[kLevels]);
  if (!linear) return 0;
  // One power per code instead of three per pixel. Code 128 of 255 becomes about 0.22.
  for (int i = 0; i < kLevels; ++i) linear[i] = std::pow(i / kTop, 2.2);
  const auto encode = [](double v) {
    // Eight-bit samples go through the table of code limits; sixteen-bit ones call pow for each
    // channel.
    if constexpr (sizeof(Sample) == 1) return Encoding8()(v);
    else return EncodeGamma<Sample>(v, kTop);
  };
  const int height = KIMHeight(image), width = KIMWidth(image);
  BYTE* bits = KIMGetBits(image);
  const int64_t stride = KIMGetScanBytes(image);
  ParallelRowProgress rows(progress, user, height);
#pragma omp parallel for schedule(dynamic, 1)
  for (int y = 0; y < height; ++y) {
    if (!rows.BeginRow()) continue;
    auto* row = reinterpret_cast<Sample*>(bits + y * stride);
    for (int x = 0; x < width; ++x) CorrectPixel(row + 3 * x, matrix, linear.get(), encode);
  }
  // The image is changed in place, so after a stop the rows already done keep their new colours
  // although the result is 0.
  return rows.Stopped() ? 0 : 1;
}

// Gains of 1 (a neutral grey picked, or the same temperature without tint) leave every pixel as
// it is: the listed way back from XYZ is not the inverse of ToXyz and would move saturated
// colours by up to 20 levels under a correction that corrects nothing.
bool IsIdentity(const AIPMatrix& m) {
  for (int i = 0; i < 16; ++i) {
    // Multiples of 5 are the diagonal, except that entry 15 is expected to be 0, as Diagonal
    // leaves it.
    const double expected = i % 5 == 0 && i < 15 ? 1.0 : 0.0;
    // Gains that come out of divisions can miss 1 by rounding, hence a tolerance rather than an
    // exact comparison.
    if (std::fabs(m[i] - expected) > 1e-9) return false;
  }
  return true;
}

int ApplyToDepth(HIMAGE image, const AIPMatrix& matrix, KimProgressCallback progress, void* user) {
  // Counts as success without touching a pixel or reporting progress.
  if (IsIdentity(matrix)) return 1;
  if (KIMbpp(image) == 48) return AIPApplyXYZMatrix48(image, matrix, progress, user);
  return AIPApplyXYZMatrix24(image, matrix, progress, user);
}

bool TakesImage(HIMAGE image) { return image && (KIMbpp(image) == 24 || KIMbpp(image) == 48) && KIMGetBits(image); }

}  // namespace

uint8_t AIPGammaEncoding8::Direct(double linear) { return EncodeGamma<uint8_t>(linear, 255); }

AIPGammaEncoding8::AIPGammaEncoding8() {
  // The least value of each code by halving between the bit patterns of 0 and 1, which order
  // non-negative doubles as their values.
  const auto bitsOf = [](double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  const auto valueOf = [](uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  };
  least_[0] = 0;
  for (int code = 1; code <= 255; ++code) {
    uint64_t below = bitsOf(0.0), at = bitsOf(1.0);
    // Throughout, the value at `below` encodes to less than `code` and the one at `at` to `code`
    // or more; 0 and 1 satisfy this for codes 1 to 255. When the patterns are neighbours, no
    // double lies between them and `at` is the least value. That takes about 62 halvings per code.
    while (at - below > 1) {
      const uint64_t middle = below + (at - below) / 2;
      (Direct(valueOf(middle)) >= code ? at : below) = middle;
    }
    least_[code] = valueOf(at);
  }
  least_[256] = std::numeric_limits<double>::infinity();
  for (int bucket = 0; bucket <= kBuckets; ++bucket) {
    // Exact, since the bucket count is a power of two. The last bucket starts at 1.0 and serves
    // every value from there up.
    const double start = static_cast<double>(bucket) / kBuckets;
    int code = 0;
    while (code < 255 && least_[code + 1] <= start) ++code;
    // Stores the code at the lower end only. A bucket near black can span several codes, so the
    // lookup still steps upwards from this one.
    first_[bucket] = static_cast<uint8_t>(code);
  }
}

uint8_t AIPGammaEncoding8::operator()(double linear) const {
  // Only positive values go on, so the bucket index below cannot be negative.
  if (!(linear > 0)) return Direct(linear);
  // linear x kBuckets is exact, so the bucket's lower end is at or below the value.
  int code = first_[linear >= 1 ? kBuckets : static_cast<int>(linear * kBuckets)];
  while (code < 255 && linear >= least_[code + 1]) ++code;
  constexpr double kHair = 1e-12;
  // The margin is relative to the limit itself, because the limits near black are very small. Code
  // 0 has no limit below it to check and code 255 none above.
  const bool nearLeast = code > 0 && std::fabs(linear - least_[code]) <= kHair * least_[code];
  const bool nearNext = code < 255 && std::fabs(least_[code + 1] - linear) <= kHair * least_[code + 1];
  return nearLeast || nearNext ? Direct(linear) : static_cast<uint8_t>(code);
}

// Integrates Planck's black-body spectrum against the matching functions. Constant factors such as
// c1 and the 5 nm step cancel when the result is divided by its largest component, so only the
// ratios of x, y and z matter.
std::array<double, 3> AIPTemperatureToXYZ(double kelvin) {
  constexpr double c1 = 3.74183e-16, c2 = 14390158.988046885;
  double x = 0, y = 0, z = 0;
  for (int i = 0; i <= 80; ++i) {
    // In nanometres, the unit c2 has to match so that the exponent is a pure number; i = 80 gives
    // 780.
    const double lambda = 380 + 5 * i;
    const double l2 = lambda * lambda, l4 = l2 * l2;
    // The trapezoidal rule counts the two end points half.
    const double weight = i == 0 || i == 80 ? 0.5 : 1.0;
    const double power = weight * (1 / (l4 * lambda)) * c1 / (std::exp(c2 / (lambda * kelvin)) - 1);
    x += power * kMatching[i][0];
    y += power * kMatching[i][1];
    z += power * kMatching[i][2];
  }
  const double largest = std::max({x, y, z});
  return {x / largest, y / largest, z / largest};
}

// On a return of 0 the matrix is left as it was.
int AIPTemperatureGains(int source, int target, int tint, AIPMatrix& matrix) {
  if (source < 1 || target < 1) return 0;
  const std::array<double, 3> s = AIPTemperatureToXYZ(source), t = AIPTemperatureToXYZ(target);
  // The tint counts in thousandths: 100 takes 0.1 off the Y gain and adds 0.1 to the Z gain. A
  // strong tint of either sign could make one of them negative, so both stop at 0.
  matrix = Diagonal(t[0] / s[0], std::max(0.0, t[1] / s[1] - tint / 1000.0), std::max(0.0, t[2] / s[2] + tint / 1000.0));
  return 1;
}

// Both colours are divided by their largest component, so the gains depend on the tone of the pick
// and not on its brightness: (100, 50, 50) and (200, 100, 100) give the same matrix up to
// rounding. A neutral pick gives gains of 1, which IsIdentity catches later.
int AIPGreyPickGains(int red, int green, int blue, AIPMatrix& matrix) {
  const double r = std::pow(red / 255.0, 2.2), g = std::pow(green / 255.0, 2.2), b = std::pow(blue / 255.0, 2.2);
  const Xyz pick = ToXyz(r, g, b);
  const double pickLargest = std::max({pick.x, pick.y, pick.z});
  // Only black fails this. All coefficients of ToXyz are positive, so once one component is above
  // 0 the other two are as well, and the divisions below have non-zero divisors.
  if (!(pickLargest > 0)) return 0;
  const double l = Luma(r, g, b);
  const Xyz neutral = ToXyz(l, l, l);
  const double neutralLargest = std::max({neutral.x, neutral.y, neutral.z});
  matrix = Diagonal(neutral.x / neutralLargest / (pick.x / pickLargest), neutral.y / neutralLargest / (pick.y / pickLargest),
                    neutral.z / neutralLargest / (pick.z / pickLargest));
  return 1;
}

int AIPApplyXYZMatrix24(HIMAGE image, const AIPMatrix& matrix, KimProgressCallback progress, void* user) {
  return ApplyXyzMatrix<uint8_t>(image, matrix, progress, user);
}

int AIPApplyXYZMatrix48(HIMAGE image, const AIPMatrix& matrix, KimProgressCallback progress, void* user) {
  return ApplyXyzMatrix<uint16_t>(image, matrix, progress, user);
}

int KimAIPConvertTemperature(HIMAGE image, int source, int target, int tint, KimProgressCallback progress, void* user) {
  // Both ends belong to the range. AIPTemperatureGains itself only asks for 1 or more, so the
  // narrower limit is kept here.
  const auto inRange = [](int kelvin) { return kelvin >= 2500 && kelvin <= 9300; };
  if (!TakesImage(image) || !inRange(target) || (source != 0 && !inRange(source))) return 0;
  // Equal temperatures without tint correct nothing, so this succeeds before any matrix is built.
  if (source == target && tint == 0) return 1;
  AIPMatrix matrix{};
  if (!AIPTemperatureGains(source, target, tint, matrix)) return 0;
  return ApplyToDepth(image, matrix, progress, user);
}

int KimAIPConvertTemperatureRGB(HIMAGE image, int red, int green, int blue, int, int, int, KimProgressCallback progress,
                                void* user) {
  const auto isByte = [](int v) { return v >= 0 && v <= 255; };
  // TakesImage has to come before ApplyToDepth, which reads the depth without a null test of its
  // own. The picked colour is given in 8-bit values even for a 48-bit image.
  if (!TakesImage(image) || !isByte(red) || !isByte(green) || !isByte(blue)) return 0;
  AIPMatrix matrix{};
  if (!AIPGreyPickGains(red, green, blue, matrix)) return 0;
  return ApplyToDepth(image, matrix, progress, user);
}

int KimAIPEnhanceColors(HIMAGE image, int, int, int strength, KimProgressCallback progress, void* user) {
  try {
    CAIPWorkImage work;
    // The order matters: the image is checked, then attached, then analysed, and each step runs
    // only if the one before succeeded. EnhanceColours works from that analysis.
    if (!TakesImage(image) || !work.Attach(image, 1) || !work.Analyze()) return 0;
    return work.EnhanceColours(strength, progress, user);
  } catch (...) {
    // Anything thrown while attaching, analysing or enhancing is turned into the ordinary failure
    // result.
    return 0;
  }
}
