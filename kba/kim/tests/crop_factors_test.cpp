// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kba/kim/crop_factors.h"

namespace {

// One lookup and its expected answer; a factor of 0 stands for a camera that is not found, or for
// a missing maker or model.
struct Camera {
  const wchar_t* maker;
  const wchar_t* model;
  float factor;
};

}  // namespace

// The rows show that matching differs by maker: case is ignored for Canon, Olympus accepts a model
// with text after the known name, and Sony refuses even a trailing space. Factors are compared
// exactly, so each must be the same float as the library's.
TEST(CropFactor, LooksUpCamerasByMakerAndModel) {
  const Camera cases[] = {
      {L"Canon", L"canon eos 5d", 1.0f},
      {L"Canon", L"Canon EOS 5D Mark II", 1.0f},
      {L"Canon", L"Canon EOS 5D Mark", 0.0f},  // whole texts only
      {L"CANON INC.", L"Canon EOS 7D", 1.6f},
      {L"Canon", L"Canon PowerShot A50", 7.2f},
      {L"NIKON CORPORATION", L"NIKON D3S", 1.0f},
      {L"Nikon", L"E950", 5.41f},
      {L"PENTAX Corporation", L"PENTAX *ist DS", 1.5f},
      {L"KONICA MINOLTA", L"DYNAX 7D", 1.5f},
      {L"Minolta Co., Ltd.", L"DiMAGE 7Hi", 3.93f},
      {L"OLYMPUS IMAGING CORP.", L"E-10 extra", 3.93f},  // "E-10" comes before "E-1"
      {L"OLYMPUS IMAGING CORP.", L"E-1", 2.0f},
      {L"OLYMPUS IMAGING CORP.", L"E-500 ", 2.0f},
      {L"Olympus", L"SP590UZ", 5.64979f},
      {L"FUJIFILM", L"FinePix S5Pro", 1.5f},
      {L"FUJIFILM", L"FinePix E900 ", 4.44f},
      {L"SONY", L"DSC-R1", 1.7f},
      {L"SONY", L"DSC-R1 ", 0.0f},
      {L"EASTMAN KODAK COMPANY", L"KODAK Z740 ZOOM DIGITAL CAMERA", 6.03f},
      {L"Kodak", L"DCS Pro 14n", 1.0f},
      {L"CASIO COMPUTER CO.,LTD.", L"EX-Z750", 4.84f},
      {L"CASIO COMPUTER CO.,LTD.", L"EX-Z40", 6.03f},
      {L"KYOCERA", L"FINECAM SL300R", 6.56f},
      {L"Leica", L"M9", 0.0f},
      {L"Canon", L"", 0.0f},
      {L"", L"E-10", 0.0f},
      {nullptr, L"Canon EOS 5D", 0.0f},
      {L"Canon", nullptr, 0.0f},
  };
  // Twice: the second round answers from the cache where the same camera repeats.
  for (int round = 0; round < 2; ++round) {
    for (const Camera& c : cases) {
      // A null text is replaced in the failure message alone; the lookup itself still receives the
      // null pointer.
      EXPECT_EQ(KimGetCropFactor(c.maker, c.model), c.factor)
          << (c.maker ? c.maker : L"(null)") << " / " << (c.model ? c.model : L"(null)");
    }
  }
}

TEST(CropFactor, CachedCameraStillNeedsAMaker) {
  // The first call brings the camera into the cache and the second repeats it, so the two lookups
  // below meet a cached model of the same name. Neither a null maker nor another maker may be
  // answered from it.
  EXPECT_EQ(KimGetCropFactor(L"Canon", L"Canon EOS 40D"), 1.6f);
  EXPECT_EQ(KimGetCropFactor(L"Canon", L"Canon EOS 40D"), 1.6f);
  EXPECT_EQ(KimGetCropFactor(nullptr, L"Canon EOS 40D"), 0.0f);
  EXPECT_EQ(KimGetCropFactor(L"Nikon", L"Canon EOS 40D"), 0.0f);
}

// Four threads switch between two cameras with different factors. If a cache entry could be read
// half written, one camera's name would be paired with the other's factor and counted as wrong.
TEST(CropFactor, ConcurrentLookupsAlwaysSeeWholeRows) {
  const Camera cameras[] = {{L"Canon", L"Canon EOS 5D", 1.0f}, {L"Sony", L"DSC-F828", 3.93f}};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the rest is
    // captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Adding the thread number makes odd and even threads start on different cameras, so they
        // compete for the cache with different rows.
        const Camera& c = cameras[(i + t) % 2];
        if (KimGetCropFactor(c.maker, c.model) != c.factor) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
