// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/alpha_composite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

struct HeaderDeleter {
  void operator()(IplImage* image) const { iplDeallocate(image, IPL_IMAGE_ALL); }
};
using Header = std::unique_ptr<IplImage, HeaderDeleter>;

constexpr int kWidth = 16;
constexpr int kHeight = 8;

Header Make(int channels, int depth, int alpha, int order = 0, int alignment = 4) {
  Header h(ownCreateImageHeader(channels, alpha, depth, "RGB", "BGR", order, 0, alignment, kWidth, kHeight, nullptr,
                                nullptr, nullptr, nullptr));
  iplAllocateImage(h.get(), 1, 0);
  return h;
}

// Sample c of pixel (x, y): interleaved in pixel order, plane c in plane order.
uint8_t& At8(const IplImage& image, int x, int y, int c) {
  auto* base = reinterpret_cast<uint8_t*>(image.imageData);
  const size_t row = static_cast<size_t>(y) * image.widthStep;
  if (image.dataOrder == 1) return base[static_cast<size_t>(c) * image.height * image.widthStep + row + x];
  return base[row + static_cast<size_t>(x) * image.nChannels + c];
}
uint16_t& At16(const IplImage& image, int x, int y, int c) {
  auto* row = reinterpret_cast<uint16_t*>(image.imageData + static_cast<size_t>(y) * image.widthStep);
  return row[x * image.nChannels + c];
}

// Colours and alphas that cover the range; alphas from a second pattern than the colours.
void FillPattern(const IplImage& image, int seed) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < image.nChannels; ++c) {
        const bool alpha = image.alphaChannel && c == image.alphaChannel - 1;
        At8(image, x, y, c) = static_cast<uint8_t>(alpha ? (x * 17 + y * 5 + seed * 40) % 256
                                                         : (x * 13 + y * 29 + c * 71 + seed * 97) % 256);
      }
    }
  }
}

// Every sample of an 8-bit image set to the value.
void Fill(const IplImage& image, int value) {
  std::memset(image.imageData, value, static_cast<size_t>(image.dataSize));
}

std::string Pixels(const IplImage& image) { return std::string(image.imageData, static_cast<size_t>(image.dataSize)); }

// RGBA PAM files for the reference tool, the IPL rows in their order.
void WritePam(const IplImage& image, const std::filesystem::path& path) {
  std::string bytes = "P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " + std::to_string(image.height) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 4; ++c) bytes += static_cast<char>(At8(image, x, y, c));
    }
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

std::string ReadPamPixels(const std::filesystem::path& path) {
  const std::string bytes = kelvo::test::ReadFileBytes(path);
  const size_t size = static_cast<size_t>(kWidth) * kHeight * 4;
  return bytes.size() >= size ? bytes.substr(bytes.size() - size) : std::string();
}

// A 1-bit mask over the whole image with the given pixels set.
Header MaskOf(bool (*set)(int x, int y)) {
  Header mask(ownCreateImageHeader(1, 0, IPL_DEPTH_1U, "Gray", "GRAY", 0, 0, 4, kWidth, kHeight, nullptr, nullptr,
                                   nullptr, nullptr));
  iplAllocateImage(mask.get(), 1, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (set(x, y)) mask->imageData[y * mask->widthStep + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  return mask;
}

}  // namespace

// The five operators the reference tools have, composited per pixel and divided by the
// resulting alpha, give the tools' straight colours and alphas (ImageMagick's compose
// operators and libvips' composite2, the tools' rows read back in the IPL rows' order).
// libvips' atop gives colours that neither the compositing formulas nor ImageMagick give, so
// ImageMagick alone checks atop.
TEST(IplAlphaComposite, PorterDuffOperatorsMatchTheReferenceTools) {
  const auto dir = kelvo::test::MakeTempDir("porter-duff");
  Header a = Make(4, 8, 4), b = Make(4, 8, 4);
  FillPattern(*a, 1);
  FillPattern(*b, 2);
  WritePam(*a, dir / "a.pam");
  WritePam(*b, dir / "b.pam");
  const char* names[] = {"Over", "In", "Out", "Atop", "Xor"};
  // Each tool's composite of A over B by an operator, as the bytes of a file whose last
  // width x height x 4 bytes are the pixels.
  const auto magick = [&](const std::string& name) {
    const auto out = dir / (name + ".pam");
    imageops_test::RunTool({"convert", (dir / "b.pam").string(), (dir / "a.pam").string(), "-compose", name,
                            "-composite", "-depth", "8", out.string()});
    return ReadPamPixels(out);
  };
  const auto vips = [&](const std::string& name) {
    std::string mode = name;
    std::transform(mode.begin(), mode.end(), mode.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    const auto image = dir / (mode + ".v"), raw = dir / (mode + ".raw");
    imageops_test::RunTool({"vips", "composite2", (dir / "b.pam").string(), (dir / "a.pam").string(), image.string(), mode});
    imageops_test::RunTool({"vips", "rawsave", image.string(), raw.string()});
    return ReadPamPixels(raw);
  };
  for (int type = 0; type < 5; ++type) {
    Header d = Make(4, 8, 4);
    iplAlphaComposite(a.get(), b.get(), d.get(), type, nullptr, nullptr, nullptr, 0, 1);
    ASSERT_EQ(ownGetErrStatus(), 0);
    std::vector<std::string> references = {magick(names[type])};
    if (type != 3) references.push_back(vips(names[type]));
    for (const std::string& expected : references) {
      ASSERT_FALSE(expected.empty());
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const auto want = [&](int c) { return static_cast<uint8_t>(expected[(y * kWidth + x) * 4 + c]); };
          EXPECT_NEAR(At8(*d, x, y, 3), want(3), 1) << names[type] << " alpha at " << x << "," << y;
          if (want(3) < 16) continue;
          // The composite is rounded to eight bits before the divide, which magnifies that
          // rounding by 255 / alpha: two levels from an alpha of one half up.
          const double tolerance = std::max(2.0, 1.5 + 127.5 / want(3));
          for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(At8(*d, x, y, c), want(c), tolerance) << names[type] << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// The constant-alpha operation on the cases its callers rely on, and a resulting alpha below one
// half, which an eight-bit multiplier could not divide by.
TEST(IplAlphaCompositeC, ConstantAlphas) {
  struct Case {
    int type, aA, aB, divide, a, b, expected;
  };
  const double kLow = 64 / 255.0, kLowResult = kLow + (1 - kLow) * kLow;
  const int low = static_cast<int>(std::lround(
      std::lround((64.0 * 200 * 255 + 191.0 * 64 * 100) / (255.0 * 255)) / kLowResult));
  for (const Case& c : {Case{0, 255, 0, 0, 200, 100, 200},  // over: srcA unchanged
                        Case{1, 255, 0, 1, 200, 100, 0},    // in with a zero resulting alpha
                        Case{0, 255, 0, 1, 200, 100, 200},  // resulting alpha 1: no change
                        Case{0, 0, 0, 1, 200, 100, 0},      // both zero: the divide changes nothing
                        Case{5, 100, 100, 0, 200, 200, 157}, Case{0, 64, 64, 1, 200, 100, low}}) {
    Header a = Make(3, 8, 0), b = Make(3, 8, 0), d = Make(3, 8, 0);
    Fill(*a, c.a);
    Fill(*b, c.b);
    iplAlphaCompositeC(a.get(), b.get(), d.get(), c.type, c.aA, c.aB, 0, c.divide);
    EXPECT_EQ(At8(*d, 3, 2, 1), c.expected) << c.type << " " << c.aA << " " << c.aB << " " << c.divide;
  }
  // 16-bit images take the constant 255 as 65535: over passes srcA through exactly.
  Header a = Make(3, 16, 0), b = Make(3, 16, 0);
  At16(*a, 1, 1, 2) = 54321;
  iplAlphaCompositeC(a.get(), b.get(), b.get(), 0, 255, 0, 0, 0);
  EXPECT_EQ(At16(*b, 1, 1, 2), 54321);
  EXPECT_EQ(ownGetErrStatus(), 0);
}

// Refusals leave the destination as it was.
TEST(IplAlphaCompositeC, RefusesBadArguments) {
  Header a = Make(4, 8, 4), b = Make(4, 8, 4), d = Make(4, 8, 4), grey = Make(1, 16, 0);
  FillPattern(*a, 1);
  FillPattern(*d, 3);
  const std::string before = Pixels(*d);
  IplROI alpha_roi{4, 0, 0, kWidth, kHeight};
  IplTileDesc tile{reinterpret_cast<void*>(&FillPattern), nullptr, nullptr, 8, 8};
  struct Case {
    const char* what;
    IplImage *a, *b, *d;
    int type, premul, divide;
    IplROI* roi;  // given to dst
    IplTileDesc* tiles;
    int status;
  };
  for (const Case& c : {Case{"dst names its alpha channel", a.get(), b.get(), d.get(), 0, 0, 0, &alpha_roi, nullptr, -5},
                        Case{"depths differ", grey.get(), b.get(), d.get(), 0, 0, 0, nullptr, nullptr, -5},
                        Case{"operator 6", a.get(), b.get(), d.get(), 6, 0, 0, nullptr, nullptr, -5},
                        Case{"premultiplication 2", a.get(), b.get(), d.get(), 0, 2, 0, nullptr, nullptr, -5},
                        Case{"divide mode 2", a.get(), b.get(), d.get(), 0, 0, 2, nullptr, nullptr, -5},
                        Case{"tiled", a.get(), b.get(), d.get(), 0, 0, 0, nullptr, &tile, -50},
                        Case{"null source", nullptr, b.get(), d.get(), 0, 0, 0, nullptr, nullptr, -9}}) {
    iplSetErrStatus(0);
    d->roi = c.roi;
    if (c.tiles) d->tileInfo = c.tiles, d->imageData = nullptr;
    iplAlphaCompositeC(c.a, c.b, c.d, c.type, 255, 0, c.premul, c.divide);
    d->roi = nullptr;
    if (c.tiles) d->tileInfo = nullptr, d->imageData = d->allocatedData;
    EXPECT_EQ(ownGetErrStatus(), c.status) << c.what;
    EXPECT_EQ(Pixels(*d), before) << c.what;
  }
  // A four-channel source with alpha and a three-channel destination: three colour channels
  // each pass the checks, but nothing is composited and nothing reported.
  Header three = Make(3, 8, 0);
  const std::string three_before = Pixels(*three);
  iplSetErrStatus(0);
  iplAlphaCompositeC(a.get(), a.get(), three.get(), 0, 255, 0, 0, 0);
  EXPECT_EQ(ownGetErrStatus(), 0);
  EXPECT_EQ(Pixels(*three), three_before);
}

// Layouts and masks: a four-plane destination changes planes 1 to 3 only, a pixel-order
// destination keeps its alpha channel, and only pixels whose mask bits are set change.
TEST(IplAlphaCompositeC, LayoutsAndMasks) {
  for (const int order : {0, 1}) {
    for (const bool masked : {false, true}) {
      Header a = Make(4, 8, 4, order), d = Make(4, 8, 4, order);
      FillPattern(*a, 1);
      FillPattern(*d, 2);
      const Header copy_of_d = Make(4, 8, 4, order);
      std::memcpy(copy_of_d->imageData, d->imageData, static_cast<size_t>(d->dataSize));
      Header mask = MaskOf([](int x, int y) { return (x + y) % 3 == 0; });
      if (masked) d->maskROI = mask.get();
      iplAlphaCompositeC(a.get(), d.get(), d.get(), 0, 255, 0, 0, 0);
      d->maskROI = nullptr;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const bool written = !masked || (x + y) % 3 == 0;
          for (int c = 0; c < 4; ++c) {
            const int expected = c < 3 && written ? At8(*a, x, y, c) : At8(*copy_of_d, x, y, c);
            ASSERT_EQ(At8(*d, x, y, c), expected) << order << masked << " at " << x << "," << y << " channel " << c;
          }
        }
      }
    }
  }
}

// A region on both pictures and a mask over the whole destination: the mask is read at the
// region, not from its corner.
TEST(IplAlphaCompositeC, MaskLinesUpWithTheRegion) {
  Header a = Make(3, 8, 0), d = Make(3, 8, 0);
  Fill(*a, 200);
  Header mask = MaskOf([](int x, int) { return x >= 8; });
  IplROI region_a{0, 0, 0, 4, 4}, region_d{0, 8, 2, 4, 4};
  a->roi = &region_a;
  d->roi = &region_d;
  d->maskROI = mask.get();
  mask->roi = &region_d;
  iplAlphaCompositeC(a.get(), d.get(), d.get(), 0, 255, 0, 0, 0);
  mask->roi = nullptr;
  d->maskROI = nullptr;
  a->roi = d->roi = nullptr;
  EXPECT_EQ(At8(*d, 8, 2, 0), 200);
  EXPECT_EQ(At8(*d, 11, 5, 2), 200);
  EXPECT_EQ(At8(*d, 7, 2, 0), 0);
  EXPECT_EQ(At8(*d, 12, 2, 0), 0);
}

// Alpha sources: B's alpha is 1 minus A's when srcB has none (srcA's alpha stays), and also
// when an alpha image is given for A even though srcB has an alpha channel; the resulting
// alpha goes into dst's own alpha channel.
TEST(IplAlphaComposite, AlphaSources) {
  Header a = Make(4, 8, 4), b = Make(3, 8, 0), d = Make(4, 8, 4);
  FillPattern(*a, 1);
  FillPattern(*b, 2);
  const std::string a_before = Pixels(*a);
  iplAlphaComposite(a.get(), b.get(), d.get(), 0, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_EQ(Pixels(*a), a_before);
  for (int x = 0; x < kWidth; ++x) {
    const int alpha = At8(*a, x, 3, 3);
    const int expected = static_cast<int>(
        std::lround((alpha * At8(*a, x, 3, 0) + (255 - alpha) * (255.0 - alpha) / 255.0 * At8(*b, x, 3, 0)) / 255.0));
    EXPECT_NEAR(At8(*d, x, 3, 0), expected, 1) << x;
    EXPECT_NEAR(At8(*d, x, 3, 3), alpha + (255 - alpha) * (255 - alpha) / 255.0, 1) << x;
  }
  // alphaSrcA given: srcB's own alpha channel is not used.
  Header alpha_image = Make(1, 8, 0), with_alpha = Make(4, 8, 4), result = Make(3, 8, 0), reference = Make(3, 8, 0);
  FillPattern(*with_alpha, 4);
  Fill(*alpha_image, 0);  // A transparent: B's alpha is 1
  iplAlphaComposite(a.get(), with_alpha.get(), result.get(), 0, alpha_image.get(), nullptr, nullptr, 0, 0);
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At8(*result, x, 2, 1), At8(*with_alpha, x, 2, 1)) << x;
  // An alpha destination with alphaChannel 0 is refused.
  Header plain_alpha = Make(1, 8, 0);
  iplAlphaComposite(a.get(), b.get(), result.get(), 0, nullptr, nullptr, plain_alpha.get(), 0, 1);
  EXPECT_EQ(ownGetErrStatus(), -5);
  iplSetErrStatus(0);
}

// Both alphas 0 with the divide mode: the divisor becomes 1 and the composite stays as it is;
// over with an opaque A gives A's colours and a full alpha in the alpha destination.
TEST(IplAlphaComposite, DivideAndAlphaDestination) {
  Header a = Make(3, 8, 0), b = Make(3, 8, 0), d = Make(3, 8, 0);
  Header alpha_a = Make(1, 8, 0), alpha_b = Make(1, 8, 0), alpha_d = Make(1, 8, 1);
  Fill(*a, 90);
  Fill(*b, 30);
  iplAlphaComposite(a.get(), b.get(), d.get(), 0, alpha_a.get(), alpha_b.get(), alpha_d.get(), 0, 1);
  EXPECT_EQ(At8(*d, 5, 5, 0), 0);
  EXPECT_EQ(At8(*alpha_d, 5, 5, 0), 0);
  Fill(*alpha_a, 255);
  iplAlphaComposite(a.get(), b.get(), d.get(), 0, alpha_a.get(), alpha_b.get(), alpha_d.get(), 0, 1);
  EXPECT_EQ(At8(*d, 5, 5, 2), 90);
  EXPECT_EQ(At8(*alpha_d, 5, 5, 0), 255);
  EXPECT_EQ(ownGetErrStatus(), 0);
}

// Plane order gives the pixel-order results, also with alpha planes of another row step; a mask
// with every bit clear leaves dst and the alpha destination alone.
TEST(IplAlphaComposite, PlaneOrderAndClearMask) {
  Header pa = Make(3, 8, 0, 1), pb = Make(3, 8, 0, 1), pd = Make(3, 8, 0, 1);
  Header xa = Make(3, 8, 0), xb = Make(3, 8, 0), xd = Make(3, 8, 0);
  Header alpha = Make(1, 8, 0, 0, 32), alpha_d = Make(1, 8, 1, 0, 32), x_alpha_d = Make(1, 8, 1);
  FillPattern(*pa, 1);
  FillPattern(*pb, 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) At8(*xa, x, y, c) = At8(*pa, x, y, c), At8(*xb, x, y, c) = At8(*pb, x, y, c);
      At8(*alpha, x, y, 0) = static_cast<uint8_t>(x * 16 + y);
    }
  }
  ASSERT_NE(alpha->widthStep, pa->widthStep);
  for (int type = 0; type < 6; ++type) {
    iplAlphaComposite(pa.get(), pb.get(), pd.get(), type, alpha.get(), nullptr, alpha_d.get(), 0, 1);
    iplAlphaComposite(xa.get(), xb.get(), xd.get(), type, alpha.get(), nullptr, x_alpha_d.get(), 0, 1);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < 3; ++c) ASSERT_EQ(At8(*pd, x, y, c), At8(*xd, x, y, c)) << type << " " << x << "," << y;
        ASSERT_EQ(At8(*alpha_d, x, y, 0), At8(*x_alpha_d, x, y, 0));
      }
    }
  }
  Header mask = MaskOf([](int, int) { return false; });
  const std::string before = Pixels(*xd), alpha_before = Pixels(*x_alpha_d);
  xd->maskROI = mask.get();
  iplAlphaComposite(xa.get(), xb.get(), xd.get(), 0, alpha.get(), nullptr, x_alpha_d.get(), 0, 1);
  xd->maskROI = nullptr;
  EXPECT_EQ(Pixels(*xd), before);
  EXPECT_EQ(Pixels(*x_alpha_d), alpha_before);
}

// A named channel: only that channel of the destination changes, with and without a mask, in
// both composites; 16-bit images give the 8-bit results scaled by 257 (within the 8-bit
// composite's rounding, which the divide magnifies by 255 / alpha).
TEST(IplAlphaComposite, NamedChannelAndSixteenBits) {
  for (const bool masked : {false, true}) {
    for (const bool per_pixel : {false, true}) {
      Header a = Make(3, 8, 0), b = Make(3, 8, 0), alpha = Make(1, 8, 0);
      FillPattern(*a, 1);
      FillPattern(*b, 2);
      Fill(*alpha, 255);
      const std::string before = Pixels(*b);
      IplROI green{2, 0, 0, kWidth, kHeight};
      a->roi = b->roi = &green;
      Header mask = MaskOf([](int x, int) { return x % 2 == 0; });
      if (masked) b->maskROI = mask.get();
      if (per_pixel) {
        iplAlphaComposite(a.get(), b.get(), b.get(), 0, alpha.get(), nullptr, nullptr, 0, 1);
      } else {
        iplAlphaCompositeC(a.get(), b.get(), b.get(), 0, 255, 0, 0, 0);
      }
      a->roi = b->roi = nullptr;
      b->maskROI = nullptr;
      ASSERT_EQ(ownGetErrStatus(), 0);
      for (int x = 0; x < kWidth; ++x) {
        const bool written = !masked || x % 2 == 0;
        for (int c = 0; c < 3; ++c) {
          const int old = static_cast<uint8_t>(before[static_cast<size_t>(3 * b->widthStep + x * 3 + c)]);
          EXPECT_EQ(At8(*b, x, 3, c), c == 1 && written ? At8(*a, x, 3, c) : old) << masked << per_pixel << x << c;
        }
      }
    }
  }
  Header a8 = Make(4, 8, 4), b8 = Make(4, 8, 4), d8 = Make(4, 8, 4);
  Header a16 = Make(4, 16, 4), b16 = Make(4, 16, 4), d16 = Make(4, 16, 4);
  FillPattern(*a8, 1);
  FillPattern(*b8, 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 4; ++c) At16(*a16, x, y, c) = At8(*a8, x, y, c) * 257, At16(*b16, x, y, c) = At8(*b8, x, y, c) * 257;
    }
  }
  iplAlphaComposite(a8.get(), b8.get(), d8.get(), 3, nullptr, nullptr, nullptr, 0, 1);
  iplAlphaComposite(a16.get(), b16.get(), d16.get(), 3, nullptr, nullptr, nullptr, 0, 1);
  for (int x = 0; x < kWidth; ++x) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(At16(*d16, x, 5, c) / 257.0, At8(*d8, x, 5, c), 1.0 + 128.0 / std::max(1, static_cast<int>(At8(*d8, x, 5, 3))));
  }
}
