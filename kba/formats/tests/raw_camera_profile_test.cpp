// SPDX-License-Identifier: GPL-3.0-or-later
// Camera profile files written here byte by byte: their tags read in both byte orders, files
// that are not profiles refused; and a DNG of the library's writer developed through a profile
// file: the photo's own matrix changes nothing, another matrix changes the linear render as
// numpy says it must, and a file that is no profile leaves the default and answers FALSE; the
// calibrations' weights by temperature; a profile of two calibrations with forward matrices,
// hue/saturation maps and a look table against a numpy model of its render.
#include "kba/formats/raw_camera_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tests/raw_test_support.h"
#include "kba/formats/tests/synthetic_negative.h"
#include "kba/kim_raw.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace raw_test;  // NOLINT: test-local helpers

// One directory entry before it is laid out. The value must already be in the byte order later
// given to ProfileFile, which copies it untouched; the tag builders below therefore take the same
// big flag as the file.
struct Tag {
  uint16_t tag, type;
  uint32_t count;
  std::string value;  // the value's bytes in the file's order
};

// A TIFF-structured file: header with the given number, one directory, values after it.
std::string ProfileFile(const std::vector<Tag>& tags, bool big = false, uint16_t magic = 0x4352) {
  // put16 and put32 pick bytes by shifting, so the output does not depend on the machine's own
  // order. 0x4352 goes out as 43 52 in a big file and as 52 43 in a little one.
  auto put16 = [big](std::string& out, uint32_t v) {
    const char b[2] = {static_cast<char>(big ? v >> 8 : v), static_cast<char>(big ? v : v >> 8)};
    out.append(b, 2);
  };
  auto put32 = [big](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (big ? 24 - 8 * i : 8 * i)));
  };
  std::string file = big ? "MM" : "II";
  put16(file, magic);
  put32(file, 8);
  put16(file, static_cast<uint32_t>(tags.size()));
  // Offsets count from the start of the file: 8 bytes of header, 2 for the entry count, 12 an
  // entry and 4 for the closing link. With one tag the values begin at 26, with ten at 134.
  uint32_t value_at = 8 + 2 + 12 * static_cast<uint32_t>(tags.size()) + 4;
  std::string values;
  for (const Tag& t : tags) {
    put16(file, t.tag);
    put16(file, t.type);
    put32(file, t.count);
    // TIFF keeps a value of up to four bytes in the entry itself, at its left end, with an offset
    // only for longer ones. Entries stay in the order given, unsorted, and the zero written after
    // them says that no further directory follows.
    if (t.value.size() <= 4) {
      file += t.value + std::string(4 - t.value.size(), '\0');
    } else {
      put32(file, value_at + static_cast<uint32_t>(values.size()));
      values += t.value;
    }
  }
  put32(file, 0);
  return file + values;
}

std::string Bytes32(const std::vector<uint32_t>& words, bool big = false) {
  std::string out;
  for (const uint32_t v : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (big ? 24 - 8 * i : 8 * i)));
  }
  return out;
}

// Nine signed rationals in millionths, 72 bytes: -0.1164 becomes -116400 over 1000000. Rounding
// matters because a product such as 0.6461 times a million may fall just below the whole number,
// and the step through int32_t gives negative numerators their two's complement bits. Entries
// finer than six decimals are rounded here.
Tag MatrixTag(uint16_t tag, const RawMatrix& m, bool big = false) {
  std::vector<uint32_t> words;
  for (const auto& row : m) {
    for (const double v : row) {
      words.push_back(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 1000000))));
      words.push_back(1000000);
    }
  }
  return Tag{tag, 10, 9, Bytes32(words, big)};
}

// Two bytes, so ProfileFile keeps them inline with two zeros behind: 17 is 00 11 00 00 in a big
// file and 11 00 00 00 in a little one.
Tag ShortTag(uint16_t tag, uint16_t value, bool big = false) {
  const std::string b = big ? std::string{static_cast<char>(value >> 8), static_cast<char>(value)}
                            : std::string{static_cast<char>(value), static_cast<char>(value >> 8)};
  return Tag{tag, 3, 1, b};
}

// The floats' bits are copied into integers so that Bytes32 can order their bytes; a float comes
// back bit for bit, which lets the tests compare tables with plain equality.
Tag FloatsTag(uint16_t tag, const std::vector<float>& values, bool big = false) {
  std::vector<uint32_t> words;
  for (const float f : values) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    words.push_back(bits);
  }
  return Tag{tag, 11, static_cast<uint32_t>(values.size()), Bytes32(words, big)};
}

// The count of a TIFF string includes its closing zero, so "Vivid" counts 6 and lies outside the
// entry.
Tag NameTag(const std::string& name) { return Tag{50936, 2, static_cast<uint32_t>(name.size() + 1), name + '\0'}; }

// Must equal the matrix that WholeMosaic puts into its negative, since the tests treat a profile
// holding kOwn as no change; ColourfulPhoto checks the first entry as a guard.
constexpr RawMatrix kOwn = {{{0.6461, -0.1164, -0.0857}, {-0.3825, 1.1597, 0.2534}, {-0.0416, 0.154, 0.6039}}};
constexpr RawMatrix kTungsten = {{{0.9, -0.2, -0.1}, {-0.3, 1.2, 0.1}, {0.0, 0.1, 0.8}}};

// An empty result means the bytes were refused. The source is declared before the stream, so it is
// destroyed after it.
std::optional<RawCameraProfile> Read(const std::string& bytes) {
  MemoryStream source(bytes);
  CodecStream stream(*source.stream());
  return ReadRawCameraProfile(stream);
}

TEST(RawCameraProfile, ReadsItsTagsInBothByteOrders) {
  for (const bool big : {false, true}) {
    // The float count is the product of the three divisions times three parts an entry: 12 for 2 x
    // 2 x 1 here, 9 for the look table's 3 x 1 x 1.
    const std::vector<float> map(2 * 2 * 1 * 3, 0.5f);
    const std::vector<float> look(3 * 1 * 1 * 3, 1.25f);
    const std::string file =
        ProfileFile({MatrixTag(50721, kTungsten, big), MatrixTag(50722, kOwn, big), ShortTag(50778, 17, big),
                     ShortTag(50779, 21, big), NameTag("Vivid"), Tag{50937, 4, 3, Bytes32({2, 2, 1}, big)},
                     FloatsTag(50938, map, big), MatrixTag(50964, kOwn, big), Tag{50981, 4, 3, Bytes32({3, 1, 1}, big)},
                     FloatsTag(50982, look, big)},
                    big);
    const std::optional<RawCameraProfile> profile = Read(file);
    ASSERT_TRUE(profile) << big;
    EXPECT_EQ(profile->name, L"Vivid");
    EXPECT_EQ(profile->matrix_count, 2);
    EXPECT_EQ(profile->illuminant[0], 17);
    EXPECT_EQ(profile->illuminant[1], 21);
    EXPECT_NEAR(profile->colour[0][1][1], 1.2, 1e-9);
    // The weight is the first calibration's share, so 0 leaves the second, illuminant 21, by
    // itself.
    EXPECT_EQ(RawProfileWeight(*profile, 6504), 0) << "the D65 matrix alone at its temperature, though second";
    EXPECT_EQ(profile->forward_count, 1);
    EXPECT_NEAR(profile->forward[0][2][2], 0.6039, 1e-9);
    EXPECT_EQ(profile->hue_sat[0].dims, (std::array<uint32_t, 3>{2, 2, 1}));
    EXPECT_EQ(profile->hue_sat[0].data, map);
    EXPECT_TRUE(profile->hue_sat[1].data.empty());
    EXPECT_EQ(profile->look.data, look);
  }
}

TEST(RawCameraProfile, RefusesFilesThatAreNotThreeColourProfiles) {
  const Tag matrix = MatrixTag(50721, kOwn);
  // With a single tag the values start at byte 26, so the first numerator takes bytes 26 to 29 and
  // its denominator 30 to 33. The cut at 30 bytes further down ends just between the two.
  std::string zero = ProfileFile({matrix});
  // The first denominator, right after the directory, made 0.
  std::memset(&zero[8 + 2 + 12 + 4 + 4], 0, 4);
  // The cases start from a matrix that reads well, apart from the one without any and the empty
  // one. Divisions of 4 x 4 x 1 call for 48 floats where 12 are given. The wrapping divisions
  // multiply to 2 to the power 62, which is 0 in 32 bits, so a check on the wrapped product would
  // see a tiny table.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a TIFF", ProfileFile({matrix}, false, 42)},
      {"no colour matrix", ProfileFile({NameTag("Empty")})},
      {"six matrix values", ProfileFile({Tag{50721, 10, 6, matrix.value.substr(0, 48)}})},
      {"a map of the wrong size",
       ProfileFile({matrix, Tag{50937, 4, 3, Bytes32({4, 4, 1})}, FloatsTag(50938, std::vector<float>(12, 1))})},
      {"a map without its divisions", ProfileFile({matrix, FloatsTag(50938, std::vector<float>(12, 1))})},
      {"divisions whose product wraps round", ProfileFile({matrix, Tag{50937, 4, 3, Bytes32({0x40000000, 0x40000000, 4})},
                                                          FloatsTag(50938, std::vector<float>(12, 1))})},
      {"a zero denominator", zero},
      {"cut short", ProfileFile({matrix}).substr(0, 30)},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(Read(c.bytes)) << c.what;
  // The control: a colour matrix by itself is enough for a profile, so the refusals above come
  // from what was altered and not from tags left out.
  EXPECT_TRUE(Read(ProfileFile({matrix})));
}

struct DecoderFree {
  void operator()(KimDNGSDKDecoder* decoder) const { KimDNGSDKEndDecode(decoder); }
};
using Decoder = std::unique_ptr<KimDNGSDKDecoder, DecoderFree>;

// Callers read the result as 16-bit samples, three a pixel with blue first. A failed render is
// only recorded here, because gtest's ASSERT macros need a function that returns void.
KimImageRef Render(KimDNGSDKDecoder* decoder) {
  HIMAGE image = 0;
  EXPECT_TRUE(KimDNGSDKGetImage(decoder, nullptr, 3, nullptr, nullptr, 1, nullptr, &image, nullptr, 1, 0));
  return KimImageRef(image);
}

// The change of the linear ProPhoto render that a camera matrix M R gives in place of M when
// the render's white is D50, which R leaves: ProPhoto from XYZ, R's inverse, and back.
std::vector<double> NumpyChange(const RawMatrix& r) {
  // The camera matrix takes XYZ to camera values, so for the same camera values the inverse of M R
  // gives R's inverse times the XYZ that M gave. The nine numbers come back row by row in red,
  // green, blue order: t[3 * c + k] is what input channel k adds to output channel c.
  std::ostringstream rows;
  for (const auto& row : r) rows << "[" << row[0] << "," << row[1] << "," << row[2] << "],";
  const std::string script = R"(import numpy as np
pp = np.array([[1.3459433, -0.2556075, -0.0511118], [-0.5445989, 1.5081673, 0.0205351], [0, 0, 1.2118128]])
r = np.array([)" + rows.str() +
                             R"(])
t = pp @ np.linalg.inv(r) @ np.linalg.inv(pp)
print(' '.join('%.12f' % v for v in t.flatten()))
)";
  const std::filesystem::path dir = kelvo::test::MakeTempDir("profile-change");
  kelvo::test::WriteFileBytes(dir / "change.py", script);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "change.py").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream values(run.out);
  std::vector<double> t;
  // Reading stops at the first thing that is not a number, so a failed script gives a short list;
  // the caller checks for nine before indexing.
  for (double v; values >> v;) t.push_back(v);
  return t;
}

// A 96 x 64 DNG of our writer with the matrix kOwn whose red, green and blue sites follow
// different ramps, so that its render is colourful; opened, or null.
Decoder ColourfulPhoto(const std::filesystem::path& dir) {
  DngNegative negative = WholeMosaic(96, 64, "Profiled");
  EXPECT_EQ(negative.colorMatrix[0], kOwn[0][0]) << "the profiles repeat the photo's matrix";
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      // Sites 0 to 3 number the 2 x 2 cell row by row. Pixel (2, 0) is site 0 and holds 430, pixel
      // (3, 1) is site 3 and holds 425. The ramps peak at 1975, well under the cap of 4000.
      const int site = (y % 2) * 2 + x % 2;
      const int value = site == 0 ? 400 + 15 * x : site == 3 ? 400 + 25 * y : 600 + 6 * (x + y);
      negative.data[static_cast<size_t>(y) * 96 + x] = static_cast<uint16_t>(std::min(value, 4000));
    }
  }
  // The negative gets only the handle, so the preview has to stay in scope until the file is
  // written.
  const KimImageRef preview(KimCreateImageEx(24, 16, 24, 1, 1));
  negative.preview = preview.Get();
  const std::filesystem::path photo = dir / "profiled.dng";
  if (!WriteNegativeFile(negative, kp::Utf8ToWide(photo.string()).c_str())) return nullptr;
  return Decoder(KimDNGSDKBeginDecode(kp::Utf8ToWide(photo.string()).c_str()));
}

TEST_F(RawTest, AProfileFileChangesTheRenderAsItsMatrixSays) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("camera-profile");
  Decoder decoder = ColourfulPhoto(dir);
  ASSERT_TRUE(decoder);
  // The white must be D50 before the first render: NumpyChange holds only for a white that R
  // leaves where it is.
  ASSERT_TRUE(KimDNGSDKSetWhiteBalanceAsXY(decoder.get(), 0.3457, 0.3585));
  const KimImageRef plain = Render(decoder.get());
  // Whole rows with any padding are compared by memcmp below, so "the same" means identical to the
  // byte.
  const size_t bytes = static_cast<size_t>(KIMGetScanBytes(plain.Get())) * KIMHeight(plain.Get());

  // The path returned is a temporary that lives to the end of the full expression, long enough for
  // the c_str() passed to KimDNGSDKSetProfile.
  const auto write = [&](const char* name, const std::string& content) {
    kelvo::test::WriteFileBytes(dir / name, content);
    return kp::Utf8ToWide((dir / name).string());
  };
  // The photo's own matrix changes nothing, nor does one whose camera channels differ only in
  // their gains, which the white balance takes up.
  RawMatrix gains = kOwn;
  // A row belongs to one camera channel, so scaling rows changes gains alone. Four-decimal entries
  // times 1.25, 0.75 or 1.5 still fit the six decimals that MatrixTag keeps (0.6461 becomes
  // 0.807625), so no rounding in the file disturbs the exact comparison.
  for (int j = 0; j < 3; ++j) {
    gains[0][j] *= 1.25;
    gains[1][j] *= 0.75;
    gains[2][j] *= 1.5;
  }
  for (const auto& [name, matrix] : {std::pair{"own.dcp", kOwn}, std::pair{"gains.dcp", gains}}) {
    EXPECT_TRUE(KimDNGSDKSetProfile(decoder.get(), write(name, ProfileFile({MatrixTag(50721, matrix)})).c_str()));
    const KimImageRef same = Render(decoder.get());
    EXPECT_EQ(std::memcmp(KIMGetBits(same.Get()), KIMGetBits(plain.Get()), bytes), 0) << name;
  }

  // M R with R leaving the D50 white (u v^T with v orthogonal to it): the render changes by the
  // inverse of R in ProPhoto's XYZ.
  const std::array<double, 3> d50{0.3457 / 0.3585, 1, (1 - 0.3457 - 0.3585) / 0.3585};
  // The last part of v is solved so that v times the white (0.9643, 1, 0.8251) is zero: 0.9643 -
  // 0.3 - 0.8051 * 0.8251. R then adds u times zero to the white and leaves it alone, while other
  // colours move.
  const std::array<double, 3> u{0.12, -0.05, 0.04}, v{1, -0.3, -(d50[0] - 0.3) / d50[2]};
  RawMatrix r{}, changed{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j) + u[i] * v[j];
  }
  // R stands on the right because it acts on XYZ before the camera matrix does; the other order
  // would mix camera channels instead. The sums build up in place, so changed has to start at
  // zero.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) changed[i][j] += kOwn[i][k] * r[k][j];
    }
  }
  EXPECT_TRUE(KimDNGSDKSetProfile(decoder.get(), write("other.dcp", ProfileFile({MatrixTag(50721, changed)})).c_str()));
  const KimImageRef other = Render(decoder.get());
  const std::vector<double> t = NumpyChange(r);
  ASSERT_EQ(t.size(), 9u);
  int compared = 0, worst = 0;
  for (int y = 0; y < KIMHeight(plain.Get()); ++y) {
    const auto* a = reinterpret_cast<const uint16_t*>(KIMGetBits(plain.Get()) + y * KIMGetScanBytes(plain.Get()));
    const auto* b = reinterpret_cast<const uint16_t*>(KIMGetBits(other.Get()) + y * KIMGetScanBytes(other.Get()));
    for (int x = 0; x < KIMWidth(plain.Get()); ++x) {
      // Samples lie blue, green, red, while t expects red first; hence the reversed indices here
      // and the 2 - c below.
      const double rgb[3] = {static_cast<double>(a[3 * x + 2]), static_cast<double>(a[3 * x + 1]),
                             static_cast<double>(a[3 * x])};
      bool inside = true;
      int diff = 0;
      for (int c = 0; c < 3; ++c) {
        const double want = t[3 * c] * rgb[0] + t[3 * c + 1] * rgb[1] + t[3 * c + 2] * rgb[2];
        // Pixels at the ends of the 16-bit range are left out: a clipped input has lost its true
        // value, and a wanted result outside the range would be clipped in the render, so neither
        // can follow the matrix.
        inside = inside && rgb[c] < 65000 && want > 0 && want < 65535;
        diff = std::max(diff, static_cast<int>(std::lround(std::fabs(want - b[3 * x + 2 - c]))));
      }
      if (!inside) continue;
      ++compared;
      worst = std::max(worst, diff);
    }
  }
  // Keeps the test from passing on a handful of pixels: more than 3072 of the 6144 photosites'
  // worth must have been compared. The byte comparison further down shows that the profile had an
  // effect at all.
  EXPECT_GT(compared, 96 * 64 / 2);
  EXPECT_LE(worst, 1);
  EXPECT_NE(std::memcmp(KIMGetBits(other.Get()), KIMGetBits(plain.Get()), bytes), 0);

  // A file that is not a profile leaves the default.
  EXPECT_FALSE(KimDNGSDKSetProfile(decoder.get(),
                                   write("photo.tif", ProfileFile({MatrixTag(50721, changed)}, false, 42)).c_str()));
  EXPECT_FALSE(KimDNGSDKSetProfile(decoder.get(), L"/nowhere/missing.dcp"));
  // The profile set before the two refusals was other.dcp, so equality with the plain render shows
  // that a refusal drops the earlier profile and does not keep it in force.
  const KimImageRef refused = Render(decoder.get());
  EXPECT_EQ(std::memcmp(KIMGetBits(refused.Get()), KIMGetBits(plain.Get()), bytes), 0);
  EXPECT_TRUE(KimDNGSDKSetProfile(decoder.get(), nullptr));
}

TEST(RawCameraProfile, CalibrationsWeighByInverseTemperature) {
  // The weight is linear in 1/T between the two calibrations and held at 0 and 1 beyond them. At
  // 4000 K the first gets 0.4901, where a weight linear in T would give 0.6864; with the
  // illuminants turned round it gets 0.5099, the rest of 1. A single matrix, or an illuminant
  // without a known temperature, leaves the first at full weight.
  RawCameraProfile two;
  two.matrix_count = 2;
  two.illuminant = {17, 21};
  RawCameraProfile one = two;
  one.matrix_count = 1;
  RawCameraProfile unknown = two;
  unknown.illuminant[1] = 255;
  RawCameraProfile turned = two;
  turned.illuminant = {21, 17};
  // The profiles are held by reference, so they must stay in scope as long as the cases.
  const struct {
    const RawCameraProfile& profile;
    double temperature, weight;
  } cases[] = {
      {two, 2856, 1},
      {two, 6504, 0},
      {two, 2000, 1},
      {two, 12000, 0},
      {two, 4000, (1 / 4000.0 - 1 / 6504.0) / (1 / 2856.0 - 1 / 6504.0)},
      {turned, 4000, (1 / 4000.0 - 1 / 2856.0) / (1 / 6504.0 - 1 / 2856.0)},
      {one, 4000, 1},
      {unknown, 4000, 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(RawProfileWeight(c.profile, c.temperature), c.weight, 1e-12) << c.temperature;
  EXPECT_EQ(RawLightSourceTemperature(23), 5003);
  EXPECT_EQ(RawLightSourceTemperature(0), 0);
}

// The raw words of a 48-bit picture, rows packed, in a file.
std::string WritePicture(const std::filesystem::path& path, HIMAGE image) {
  std::string bytes;
  // Six bytes a pixel, without the padding a scan line may have, so the reader needs only the
  // width and height to find a pixel.
  const size_t row = 6 * static_cast<size_t>(KIMWidth(image));
  for (int y = 0; y < KIMHeight(image); ++y) {
    bytes.append(reinterpret_cast<const char*>(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image)),
                 row);
  }
  kelvo::test::WriteFileBytes(path, bytes);
  return path.string();
}

std::string JsonNumbers(const std::vector<double>& values) {
  std::ostringstream out;
  // Seventeen significant digits bring a double back exactly, so the model works with the very
  // numbers used here.
  out.precision(17);
  out << "[";
  for (size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
  return out.str() + "]";
}

std::vector<double> Flat(const RawMatrix& m) {
  std::vector<double> values;
  for (const auto& row : m) values.insert(values.end(), row.begin(), row.end());
  return values;
}

// A table of the given divisions whose entries follow `entry`(value, hue, saturation, part).
template <typename Entry>
std::vector<float> TableOf(uint32_t hues, uint32_t saturations, uint32_t values, Entry entry) {
  // The nesting is the file's layout: value outermost, then hue, saturation and the three parts,
  // although the divisions are listed as hues, saturations, values. In a 6 x 3 x 1 table, hue 2
  // with saturation 1 is entry 7 and starts at float 21. Part 0 shifts the hue in degrees, parts 1
  // and 2 scale saturation and value.
  std::vector<float> data;
  for (uint32_t v = 0; v < values; ++v) {
    for (uint32_t h = 0; h < hues; ++h) {
      for (uint32_t s = 0; s < saturations; ++s) {
        for (int part = 0; part < 3; ++part) data.push_back(entry(v, h, s, part));
      }
    }
  }
  return data;
}

TEST_F(RawTest, AProfileRendersThroughItsBlendedMatricesMapsAndLookTableAsNumpySays) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("profile-render");
  Decoder decoder = ColourfulPhoto(dir);
  ASSERT_TRUE(decoder);
  // Between the calibrations of standard light A and D65, nearer the first by inverse
  // temperature.
  constexpr double kTemperature = 4000;
  ASSERT_TRUE(KimDNGSDKSetWhiteBalanceTemperature(decoder.get(), kTemperature, 0));
  // Rendered before a profile is set, so it carries the photo's own matrix; the model receives
  // this picture and that matrix as its starting point.
  const KimImageRef plain = Render(decoder.get());
  // The model is given the decoder's own chromaticity for this temperature, so a different
  // conversion from kelvin cannot show up as an error of the profile.
  double white_x = 0, white_y = 0;
  ASSERT_TRUE(KimDNGSDKGetWhiteBalanceAsXY(decoder.get(), &white_x, &white_y));

  // Forward matrices taking the balanced white to D50's XYZ.
  constexpr RawMatrix kForwardA = {{{0.6, 0.3, 0.0642}, {0.25, 0.8, -0.05}, {0.0, 0.05, 0.7749}}};
  // The rows of both matrices add up to 0.9642, 1 and 0.8249, so a weighted mean of the two still
  // takes balanced white to D50.
  constexpr RawMatrix kForwardD65 = {{{0.7, 0.15, 0.1142}, {0.28, 0.7, 0.02}, {0.02, 0.1, 0.7049}}};
  // The two maps pull apart: at hue 5 this one shifts by +15 degrees and map2 by -15, and one
  // raises saturation where the other lowers it. Swapping them or using just one would show.
  const std::vector<float> map1 = TableOf(6, 3, 1, [](uint32_t, uint32_t h, uint32_t s, int part) {
    return part == 0 ? 5.0f * h - 10 : part == 1 ? 1 + 0.1f * s : s == 0 ? 1 : 0.95f + 0.02f * h;
  });
  const std::vector<float> map2 = TableOf(6, 3, 1, [](uint32_t, uint32_t h, uint32_t s, int part) {
    return part == 0 ? -3.0f * h : part == 1 ? 1 - 0.15f * s : 1 + 0.01f * s;
  });
  // Three value divisions make the table vary with brightness too. The 1.0f turns v - 1 into a
  // float; in unsigned arithmetic value 0 would wrap round instead of giving -1 and a factor of
  // 0.95 at saturation 1.
  const std::vector<float> look = TableOf(4, 2, 3, [](uint32_t v, uint32_t h, uint32_t s, int part) {
    return part == 0   ? 8.0f * (h % 2) - 4 + 2.0f * v
           : part == 1 ? 0.9f + 0.1f * s + 0.05f * v
                       : 1 + 0.05f * s * (v - 1.0f);
  });
  // The same decoder takes both files in turn, the second replacing the first: once with forward
  // matrices, once with colour matrices only.
  for (const bool forward : {true, false}) {
    std::vector<Tag> tags = {MatrixTag(50721, kTungsten),
                             MatrixTag(50722, kOwn),
                             ShortTag(50778, 17),
                             ShortTag(50779, 21),
                             Tag{50937, 4, 3, Bytes32({6, 3, 1})},
                             FloatsTag(50938, map1),
                             FloatsTag(50939, map2),
                             Tag{50981, 4, 3, Bytes32({4, 2, 3})},
                             FloatsTag(50982, look),
                             Tag{51108, 4, 1, Bytes32({1})}};
    // Appended behind tag 51108, so these entries are out of numerical order and the reader has to
    // find them all the same.
    if (forward) tags.insert(tags.end(), {MatrixTag(50964, kForwardA), MatrixTag(50965, kForwardD65)});
    const std::filesystem::path file = dir / (forward ? "forward.dcp" : "colour.dcp");
    kelvo::test::WriteFileBytes(file, ProfileFile(tags));
    ASSERT_TRUE(KimDNGSDKSetProfile(decoder.get(), kp::Utf8ToWide(file.string()).c_str()));
    const KimImageRef profiled = Render(decoder.get());

    std::ostringstream json;
    json << "{\"width\":" << KIMWidth(plain.Get()) << ",\"height\":" << KIMHeight(plain.Get()) << ",\"plain\":\""
         << WritePicture(dir / "plain.raw", plain.Get()) << "\",\"profiled\":\""
         << WritePicture(dir / "profiled.raw", profiled.Get()) << "\",\"forward\":" << (forward ? "true" : "false")
         << ",\"own\":" << JsonNumbers(Flat(kOwn)) << ",\"cm1\":" << JsonNumbers(Flat(kTungsten))
         << ",\"cm2\":" << JsonNumbers(Flat(kOwn)) << ",\"fm1\":" << JsonNumbers(Flat(kForwardA))
         << ",\"fm2\":" << JsonNumbers(Flat(kForwardD65)) << ",\"white\":" << JsonNumbers({white_x, white_y})
         << ",\"temperature\":" << kTemperature
         << ",\"hue_sat_dims\":[6,3,1],\"map1\":" << JsonNumbers(std::vector<double>(map1.begin(), map1.end()))
         << ",\"map2\":" << JsonNumbers(std::vector<double>(map2.begin(), map2.end()))
         << ",\"look_dims\":[4,2,3],\"look\":" << JsonNumbers(std::vector<double>(look.begin(), look.end()))
         << ",\"look_srgb\":true}";
    kelvo::test::WriteFileBytes(dir / "model.json", json.str());
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/python3", {(kelvo::test::SourceDir() / "kba/formats/tests/camera_profile_model.py").string(),
                             (dir / "model.json").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream figures(run.out);
    // The script prints the number of pixels compared and the worst difference. If the second
    // figure is missing, worst stays at -1 and the check for at least 0 fails, so silence cannot
    // pass for a perfect match.
    int compared = 0, worst = -1;
    figures >> compared >> worst;
    // Unlike the matrix test, no pixel may be skipped here.
    EXPECT_EQ(compared, KIMWidth(plain.Get()) * KIMHeight(plain.Get())) << forward;
    EXPECT_GE(worst, 0) << forward;
    EXPECT_LE(worst, 2) << forward;
  }
}

}  // namespace
