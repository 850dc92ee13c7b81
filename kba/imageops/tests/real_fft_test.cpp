// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Compares iplRealFft2D with numpy and then checks which calls it refuses. The test fills an
// interleaved source image and keeps a float plane of each channel; a Python process transforms
// each plane into the packed order, and the float target is compared with it coefficient by
// coefficient. The IPL error status outlives a call and blocks later ones, so the tests reset it
// between cases. Images are held by a unique_ptr whose deleter frees the header together with its
// samples.
struct HeaderDeleter {
  void operator()(IplImage* image) const { iplDeallocate(image, IPL_IMAGE_ALL); }
};
using Header = std::unique_ptr<IplImage, HeaderDeleter>;

// Samples start at zero, which the refusal test relies on to recognise an untouched target. Float
// images ask for 8-byte row alignment and the others for 4, so rows must be stepped by widthStep,
// not by width.
Header Make(int channels, int depth, int width, int height) {
  Header h(ownCreateImageHeader(channels, 0, depth, "RGB", "BGR", 0, 0, depth == IPL_DEPTH_32F ? 8 : 4, width,
                                height, nullptr, nullptr, nullptr, nullptr));
  if (depth == IPL_DEPTH_32F) {
    iplAllocateImageFP(h.get(), 1, 0);
  } else {
    iplAllocateImage(h.get(), 1, 0);
  }
  return h;
}

// Valid only for IPL_DEPTH_32F images. The reference is writable even though the header is const,
// and the 64-bit product keeps large row offsets from overflowing.
float& At(const IplImage& image, int x, int y, int c) {
  return reinterpret_cast<float*>(image.imageData + static_cast<int64_t>(y) * image.widthStep)[x * image.nChannels + c];
}

// numpy's rfft2 of a float32 plane (rows of `width`), rearranged into the packed layout.
std::vector<double> NumpyPacked(const std::vector<float>& plane, int width, int height) {
  const auto dir = kelvo::test::MakeTempDir("fft");
  // The file is bare float32 samples in row order, so the script needs width and height as
  // arguments to shape them.
  kelvo::test::WriteFileBytes(dir / "in.raw",
                              std::string(reinterpret_cast<const char*>(plane.data()), plane.size() * sizeof(float)));
  // A real input has a symmetric spectrum, so width * height reals hold all of it. For width 16,
  // columns 1 to 14 carry the real and imaginary parts of k = 1 to 7 in every row. Columns 0 and
  // 15 carry k = 0 and 8, which are symmetric themselves and are packed downwards in the same
  // real, imaginary pattern.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import numpy as np,sys\n"
       "w,h=int(sys.argv[2]),int(sys.argv[3])\n"
       "a=np.fromfile(sys.argv[1],dtype=np.float32).reshape(h,w).astype(np.float64)\n"
       "f=np.fft.rfft2(a)\n"
       "p=np.zeros((h,w))\n"
       "for k in range(1,(w-1)//2+1):\n"
       "  p[:,2*k-1]=f[:,k].real; p[:,2*k]=f[:,k].imag\n"
       "def col(k,c):\n"
       "  p[0,c]=f[0,k].real\n"
       "  for j in range(1,(h-1)//2+1): p[2*j-1,c]=f[j,k].real; p[2*j,c]=f[j,k].imag\n"
       "  if h%2==0 and h>1: p[h-1,c]=f[h//2,k].real\n"
       "col(0,0)\n"
       "if w%2==0 and w>1: col(w//2,w-1)\n"
       "print(' '.join(repr(v) for v in p.ravel()))\n",
       (dir / "in.raw").string(), std::to_string(width), std::to_string(height)});
  // A failure here does not end the function. The caller's check on the number of values stops the
  // test if the output is short.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<double> values;
  std::istringstream in(run.out);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// Every channel against numpy, relative to the largest coefficient, for power-of-two and other
// sizes, from 8-bit, 16-bit and float samples.
TEST(IplRealFft2D, AgreesWithNumpy) {
  struct Case {
    int width, height, depth, channels;
  };
  std::mt19937 random(3);
  for (const Case& c : {Case{16, 8, IPL_DEPTH_8U, 1}, Case{12, 10, IPL_DEPTH_8U, 3}, Case{7, 5, IPL_DEPTH_16U, 3},
                        Case{256, 1, IPL_DEPTH_32F, 3}, Case{300, 1, IPL_DEPTH_32F, 1}, Case{9, 6, IPL_DEPTH_8U, 4}}) {
    Header source = Make(c.channels, c.depth, c.width, c.height);
    Header target = Make(c.channels, IPL_DEPTH_32F, c.width, c.height);
    std::vector<std::vector<float>> planes(c.channels, std::vector<float>(c.width * c.height));
    for (int y = 0; y < c.height; ++y) {
      char* row = source->imageData + static_cast<int64_t>(y) * source->widthStep;
      for (int x = 0; x < c.width; ++x) {
        for (int ch = 0; ch < c.channels; ++ch) {
          const int i = x * c.channels + ch;
          float v = 0;
          // The inner assignment yields the value as stored, so the plane receives the truncated
          // sample that the source holds, not the full random number.
          if (c.depth == IPL_DEPTH_8U) v = reinterpret_cast<uint8_t*>(row)[i] = static_cast<uint8_t>(random());
          if (c.depth == IPL_DEPTH_16U) v = reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(random());
          if (c.depth == IPL_DEPTH_32F) v = reinterpret_cast<float*>(row)[i] = static_cast<float>(random() % 1000) / 7;
          planes[ch][y * c.width + x] = v;
        }
      }
    }
    iplSetErrStatus(0);
    iplRealFft2D(source.get(), target.get(), 1, nullptr);
    ASSERT_EQ(ownGetErrStatus(), 0) << c.width << "x" << c.height;
    for (int ch = 0; ch < c.channels; ++ch) {
      const std::vector<double> expected = NumpyPacked(planes[ch], c.width, c.height);
      ASSERT_EQ(expected.size(), planes[ch].size());
      // Float rounding grows with the size of the sums, so the tolerance follows the largest
      // coefficient. A 16 x 8 byte plane sums to at most 128 * 255 = 32640, which allows an error
      // of about 0.33.
      double largest = 0;
      for (const double v : expected) largest = std::max(largest, std::fabs(v));
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          EXPECT_NEAR(At(*target, x, y, ch), expected[y * c.width + x], 1e-5 * largest)
              << c.width << "x" << c.height << " channel " << ch << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(IplRealFft2D, RefusesAsItShould) {
  struct Case {
    int flags, status;
  };
  Header source = Make(1, IPL_DEPTH_32F, 8, 8), target = Make(1, IPL_DEPTH_32F, 8, 8);
  // A single sample of 5 makes the zero-frequency coefficient 5, so a target that was really
  // transformed cannot keep 0 in its first place.
  At(*source, 1, 1, 0) = 5;
  // The last two cases expect status 0 and still an untouched target: with 128 set the call
  // succeeds without transforming.
  for (const Case& c : {Case{2, -50}, Case{3, -5}, Case{0, -5}, Case{48 | 1, -5}, Case{128, 0}, Case{128 | 3, 0}}) {
    iplSetErrStatus(0);
    iplRealFft2D(source.get(), target.get(), c.flags, nullptr);
    EXPECT_EQ(ownGetErrStatus(), c.status) << c.flags;
    EXPECT_EQ(At(*target, 0, 0, 0), 0) << c.flags;
  }
  iplSetErrStatus(0);
  // With flag 128 alone, even null images raise no error.
  iplRealFft2D(nullptr, nullptr, 128, nullptr);
  EXPECT_EQ(ownGetErrStatus(), 0);
  // Using one image as source and target is refused, and the status this leaves is needed by the
  // next call.
  iplRealFft2D(source.get(), source.get(), 1, nullptr);
  EXPECT_EQ(ownGetErrStatus(), -5);
  // A status left by an earlier failure stops the next call before it transforms.
  iplRealFft2D(source.get(), target.get(), 1, nullptr);
  EXPECT_EQ(At(*target, 0, 0, 0), 0);
  iplSetErrStatus(0);
  // The numpy test shows that 8-bit sources work with a float target, so it is the 8-bit target
  // that brings -50.
  Header bytes = Make(1, IPL_DEPTH_8U, 8, 8), byte_target = Make(1, IPL_DEPTH_8U, 8, 8);
  iplRealFft2D(bytes.get(), byte_target.get(), 1, nullptr);
  EXPECT_EQ(ownGetErrStatus(), -50);
  iplSetErrStatus(0);
  // The pair left untouched above transforms once the status is clear, which confirms that the
  // earlier zeros came from calls that did no work.
  iplRealFft2D(source.get(), target.get(), 1, nullptr);
  EXPECT_EQ(At(*target, 0, 0, 0), 5);
  // Leaves a clear status for whichever test runs next in this process.
  iplSetErrStatus(0);
}

}  // namespace
