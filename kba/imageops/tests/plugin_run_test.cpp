// SPDX-License-Identifier: GPL-3.0-or-later
// The host runs the tests' own native filter plug-in (plugins/test_filters.cpp), loaded from a
// folder of the plug-in folder list.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kpi_plugin.h"
#include "kba/registry.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::StoredSample;

// The plug-in copied into a folder, and that folder (or none) as the plug-in folder list.
std::filesystem::path PlaceFilters(const std::string& folder, bool listed) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir(folder), path = dir / "test_filters.8bf";
  std::filesystem::copy_file(KELVO_TEST_FILTERS, path, std::filesystem::copy_options::overwrite_existing);
  KbaSetRegRoot("Software\\KelvoPlugInTest");
  const std::wstring list = listed ? kp::Utf8ToWide(dir.string()) + L'\0' + L'\0' : std::wstring(2, L'\0');
  KbaSaveRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", listed ? list.c_str() : nullptr, 0);
  return path;
}

std::string Pascal(const uint8_t* data) { return data ? std::string(reinterpret_cast<const char*>(data + 1), data[0]) : ""; }

// A state standing on the filter of that name; null when there is none.
KPIPlugInState* OpenFilter(const std::filesystem::path& path, const std::string& name) {
  KPIPlugInState* state = nullptr;
  if (KPIOpenPlugIn(&state, path.c_str()) != S_OK) return nullptr;
  while (KPIEnumFilter(state) == S_OK) {
    if (Pascal(state->name) == name) return state;
  }
  KPIClosePlugIn(state);
  return nullptr;
}

struct Closer {
  void operator()(KPIPlugInState* state) const { KPIClosePlugIn(state); }
};
using State = std::unique_ptr<KPIPlugInState, Closer>;

HRESULT Apply(KPIPlugInState* state, HIMAGE source, HIMAGE mask, KimImageRef& result,
              const KPIHostCallbacks* callbacks = nullptr) {
  const RECT whole{0, 0, KIMWidth(source), KIMHeight(source)};
  HIMAGE out = 1;
  const HRESULT answer = KPIApplyFilter(state, nullptr, source, &whole, mask, &out, callbacks);
  if (answer != S_OK) EXPECT_EQ(out, 0u);
  result.Reset(answer == S_OK ? out : 0);
  return answer;
}

// Listing reads the filters from the module's section and loads nothing: every filter with its
// category, the first with 48-bit support, the last without an entry point.
TEST(NativePlugIn, FiltersAreListedFromTheSectionWithoutLoading) {
  const auto path = PlaceFilters("native_list", true);
  KPIPlugInState* state = nullptr;
  ASSERT_EQ(KPIOpenPlugIn(&state, path.c_str()), S_OK);
  std::vector<std::string> names;
  std::vector<int> deep;
  while (KPIEnumFilter(state) == S_OK) {
    EXPECT_EQ(Pascal(state->category), "Kelvo tests");
    names.push_back(Pascal(state->name));
    deep.push_back(state->sixteenBit);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Invert", "Tiles", "Cancel", "Refuse", "Throws", "Escape", "Unnamed",
                                             "Services", "Sampled", "Mask", "Display"}));
  EXPECT_EQ(deep, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(KPIClosePlugIn(state), S_OK);
}

void RecordProgress(void* user, int32_t done, int32_t total) {
  static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
}

// A filter inverting the whole picture in one go gets rows of width x 3 values and replaces
// every pixel; at 48 bits it sees values halved (65535 as 32768, 1 as 1) and its results come
// back doubled (32768 as 65535). Its progress reaches the caller; the source stays as it was.
TEST(NativePlugIn, InvertsThePictureAtBothDepths) {
  const auto path = PlaceFilters("native_invert", true);
  const State state(OpenFilter(path, "Invert"));
  ASSERT_TRUE(state);
  std::vector<std::pair<int, int>> heard;
  const KPIHostCallbacks callbacks{16, &heard, RecordProgress, nullptr};
  for (const int bits : {24, 48}) {
    SCOPED_TRACE(bits);
    const KimImageRef source(RandomPicture(29, 17, bits, 5));
    if (bits == 48) {
      const uint16_t edges[] = {65535, 1, 0, 32768, 32767, 2};
      std::memcpy(KIMGetBits(source.Get()), edges, sizeof(edges));
    }
    const std::vector<BYTE> before = imageops_test::PixelBytes(source.Get());
    KimImageRef result;
    heard.clear();
    ASSERT_EQ(Apply(state.get(), source.Get(), 0, result, &callbacks), S_OK);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(imageops_test::PixelBytes(source.Get()), before);
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 29; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int v = StoredSample(source.Get(), x, y, c);
          int expected = 255 - v;
          if (bits == 48) {
            const int seen = 32768 - (v + 1) / 2;
            expected = seen == 32768 ? 65535 : 2 * seen;
          }
          ASSERT_EQ(StoredSample(result.Get(), x, y, c), expected) << x << " " << y << " " << c;
        }
      }
    }
  }
}

// Bands that reach 10 pixels past the right edge get zeros there and write nothing outside; an
// 8-bit mask of 0 on the left half, or a 1-bit mask set there, keeps that half as it was.
TEST(NativePlugIn, TilesPastTheEdgeAndUnderAMask) {
  const auto path = PlaceFilters("native_tiles", true);
  const State state(OpenFilter(path, "Tiles"));
  ASSERT_TRUE(state);
  const int width = 37, height = 50;
  const KimImageRef source(RandomPicture(width, height, 24, 8));
  const KimImageRef grey(KIMCreateImage(width, height, 8)), bits(KIMCreateImage(width, height, 1));
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(grey.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(grey.Get());
    BYTE* bitRow = KIMGetBits(bits.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(bits.Get());
    for (int x = 0; x < width; ++x) {
      row[x] = x < width / 2 ? 0 : 200;
      if (x < width / 2) bitRow[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  for (const HIMAGE mask : {HIMAGE{0}, grey.Get(), bits.Get()}) {
    SCOPED_TRACE(mask ? KIMbpp(mask) : 0);
    KimImageRef result;
    ASSERT_EQ(Apply(state.get(), source.Get(), mask, result), S_OK);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int v = StoredSample(source.Get(), x, y, c);
          ASSERT_EQ(StoredSample(result.Get(), x, y, c), mask && x < width / 2 ? v : 255 - v) << x << " " << y;
        }
      }
    }
  }
}

// Cancelling at start gives S_FALSE, at the parameters E_FAIL; an exception or an error in the
// filter gives E_FAIL, as does a filter without an entry point; the abort test answers the
// Escape key waiting in the thread's queue. The about box: S_OK, or E_FAIL for an exception.
TEST(NativePlugIn, CancelsFailsAndHearsEscape) {
  const auto path = PlaceFilters("native_cancel", true);
  const KimImageRef source(RandomPicture(9, 7, 24, 11));
  const struct {
    const char* filter;
    bool escape;
    HRESULT answer;
  } cases[] = {
      {"Cancel", false, S_FALSE}, {"Refuse", false, E_FAIL}, {"Throws", false, E_FAIL},
      {"Escape", false, E_FAIL},  {"Escape", true, S_FALSE}, {"Unnamed", false, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.filter << (c.escape ? " with Escape" : ""));
    const State state(OpenFilter(path, c.filter));
    ASSERT_TRUE(state);
    if (c.escape) ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0));
    KimImageRef result;
    EXPECT_EQ(Apply(state.get(), source.Get(), 0, result), c.answer);
  }
  const State invert(OpenFilter(path, "Invert")), throws(OpenFilter(path, "Throws"));
  EXPECT_EQ(KPIAboutFilter(invert.get(), nullptr), S_OK);
  EXPECT_EQ(KPIAboutFilter(throws.get(), nullptr), E_FAIL);
}

// Modules outside the plug-in folders, or reached through a link from inside one, are listed
// but never loaded: their filters and about boxes fail, and so does everything with no list.
TEST(NativePlugIn, LoadsOnlyFromThePlugInFolders) {
  const auto outside = PlaceFilters("native_outside", false);
  const auto inside = PlaceFilters("native_inside", true);
  const auto link = inside.parent_path() / "linked.8bf";
  std::filesystem::create_symlink(outside, link);
  const KimImageRef source(RandomPicture(9, 7, 24, 12));
  for (const auto& path : {outside, link}) {
    SCOPED_TRACE(path);
    const State state(OpenFilter(path, "Invert"));
    ASSERT_TRUE(state);
    KimImageRef result;
    EXPECT_EQ(Apply(state.get(), source.Get(), 0, result), E_FAIL);
    EXPECT_EQ(KPIAboutFilter(state.get(), nullptr), E_FAIL);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  const State listed(OpenFilter(inside, "Invert"));
  KbaSaveRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", nullptr, 0);
  KimImageRef result;
  EXPECT_EQ(Apply(listed.get(), source.Get(), 0, result), E_FAIL);
}

// A link in a plug-in folder switched again and again between the plug-in beside it and a module
// outside the folders that exports the same entry point: every run through it either inverts
// or is refused, and the module outside never runs, whatever the link named when it was checked.
TEST(NativePlugIn, ALinkSwitchedWhileRunningNeverLoadsAModuleOutsideTheFolders) {
  const auto inside = PlaceFilters("native_switch", true);
  const auto impostor = kelvo::test::MakeTempDir("native_impostor") / "impostor_filters.8bf";
  std::filesystem::copy_file(KELVO_TEST_IMPOSTOR_FILTERS, impostor);
  const auto link = inside.parent_path() / "switched.8bf", next = inside.parent_path() / "switched.next";
  std::filesystem::create_symlink(inside, link);
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    for (bool outside = true; !stop; outside = !outside) {
      std::error_code ignored;
      std::filesystem::remove(next, ignored);
      std::filesystem::create_symlink(outside ? impostor : inside, next, ignored);
      std::filesystem::rename(next, link, ignored);
    }
  });
  const KimImageRef source(RandomPicture(6, 4, 24, 3));
  int inverted = 0, foreign = 0;
  for (int i = 0; i < 400; ++i) {
    const State state(OpenFilter(link, "Invert"));
    if (!state) continue;  // the link named the module outside while its filters were read
    KimImageRef result;
    if (Apply(state.get(), source.Get(), 0, result) != S_OK) continue;
    (StoredSample(result.Get(), 0, 0, 0) == 255 - StoredSample(source.Get(), 0, 0, 0) ? inverted : foreign)++;
  }
  stop = true;
  switcher.join();
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(inverted, 0);
}

// The display service draws an interleaved and a planar map of the picture at the asked place of
// the filter's device context, in their colours, and refuses a 48-bit map.
TEST(NativePlugIn, DisplaysPixelMapsIntoTheDeviceContext) {
  const auto path = PlaceFilters("native_display", true);
  // The plug-in as the host will load it, to hand it the device context.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module);
  auto** target = static_cast<void**>(dlsym(module, "KelvoTestDisplayTarget"));
  auto* answers = static_cast<int16_t*>(dlsym(module, "KelvoTestDisplayAnswers"));
  ASSERT_TRUE(target && answers);
  const HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 10, 6, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) SetPixelV(dc, x, y, RGB(1, 2, 3));
  }
  *target = dc;

  const State state(OpenFilter(path, "Display"));
  ASSERT_TRUE(state);
  const KimImageRef source(RandomPicture(7, 5, 24, 21));
  KimImageRef result;
  ASSERT_EQ(Apply(state.get(), source.Get(), 0, result), S_OK);
  EXPECT_EQ(answers[0], 0);
  EXPECT_EQ(answers[1], 0);
  EXPECT_EQ(answers[2], -1);
  const auto colour = [&](int x, int y) {
    using imageops_test::Sample;
    return RGB(Sample(source.Get(), x, y, 0), Sample(source.Get(), x, y, 1), Sample(source.Get(), x, y, 2));
  };
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      COLORREF expected = RGB(1, 2, 3);
      if (y >= 1 && y < 3 && x >= 1 && x < 4) expected = colour(x - 1, y - 1);
      if (y >= 1 && y < 3 && x >= 5 && x < 8) expected = colour(x - 5, y - 1);
      EXPECT_EQ(GetPixel(dc, x, y), expected) << x << " " << y;
    }
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  dlclose(module);
}

struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool inside = false, release = false;
};

void WaitAtGate(void* user, int32_t, int32_t) {
  Gate& gate = *static_cast<Gate*>(user);
  std::unique_lock<std::mutex> hold(gate.lock);
  gate.inside = true;
  gate.changed.notify_all();
  gate.changed.wait(hold, [&gate] { return gate.release; });
}

// While one filter runs, a second run in the process is refused with E_FAIL and calls nothing;
// the first then ends as it would have.
TEST(NativePlugIn, RunsOneFilterAtATime) {
  const auto path = PlaceFilters("native_guard", true);
  const State first(OpenFilter(path, "Invert")), second(OpenFilter(path, "Invert"));
  ASSERT_TRUE(first && second);
  const KimImageRef source(RandomPicture(9, 7, 24, 13));
  Gate gate;
  const KPIHostCallbacks callbacks{16, &gate, WaitAtGate, nullptr};
  HRESULT firstAnswer = E_UNEXPECTED;
  KimImageRef firstResult;
  std::thread running([&] { firstAnswer = Apply(first.get(), source.Get(), 0, firstResult, &callbacks); });
  {
    std::unique_lock<std::mutex> hold(gate.lock);
    gate.changed.wait(hold, [&gate] { return gate.inside; });
  }
  KimImageRef secondResult;
  EXPECT_EQ(Apply(second.get(), source.Get(), 0, secondResult), E_FAIL);
  {
    const std::lock_guard<std::mutex> hold(gate.lock);
    gate.release = true;
  }
  gate.changed.notify_all();
  running.join();
  EXPECT_EQ(firstAnswer, S_OK);
  ASSERT_TRUE(firstResult);
  EXPECT_EQ(StoredSample(firstResult.Get(), 0, 0, 0), 255 - StoredSample(source.Get(), 0, 0, 0));
}

struct Chosen {
  std::vector<int> modes;
};

int32_t ChooseColour(void* user, int32_t mode, int32_t* red, int32_t* green, int32_t* blue) {
  static_cast<Chosen*>(user)->modes.push_back(mode);
  *red = 10, *green = 200, *blue = 30;
  return 1;
}

// The parameter block holds what the host promises, the handle and buffer suites work, and the
// colour services bring the caller's colour (mode 2 for the foreground colour, 0 for choosing).
TEST(NativePlugIn, OffersItsSuitesAndTheCallersColour) {
  const auto path = PlaceFilters("native_services", true);
  const State state(OpenFilter(path, "Services"));
  ASSERT_TRUE(state);
  Chosen chosen;
  const KPIHostCallbacks callbacks{16, &chosen, nullptr, ChooseColour};
  const KimImageRef source(RandomPicture(6, 5, 24, 14));
  KimImageRef result;
  ASSERT_EQ(Apply(state.get(), source.Get(), 0, result, &callbacks), S_OK);
  EXPECT_EQ(chosen.modes, (std::vector<int>{2, 0}));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(StoredSample(result.Get(), x, y, 2), 10);  // red: the byte after green and blue
      EXPECT_EQ(StoredSample(result.Get(), x, y, 1), 200);
      EXPECT_EQ(StoredSample(result.Get(), x, y, 0), 30);
    }
  }
  const KPIHostCallbacks noColour{16, nullptr, nullptr, nullptr};
  EXPECT_EQ(Apply(state.get(), source.Get(), 0, result, &noColour), E_FAIL);
}

// At a sampling rate of 2 the filter reads the whole picture at half size for a quarter's
// request; the mask comes top row first, and unselected pixels keep the source.
TEST(NativePlugIn, SamplesTheInputAndHandsTheMask) {
  const auto path = PlaceFilters("native_sampled", true);
  const State sampled(OpenFilter(path, "Sampled")), masked(OpenFilter(path, "Mask"));
  ASSERT_TRUE(sampled && masked);
  const int width = 40, height = 30;
  const KimImageRef halves(KIMCreateImage(width, height, 24));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) imageops_test::PixelAt(halves.Get(), x, y)[x < width / 2 ? 2 : 0] = 255;
  }
  KimImageRef result;
  ASSERT_EQ(Apply(sampled.get(), halves.Get(), 0, result), S_OK);
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      if (x == width / 4 - 1 || x == width / 4) continue;  // the blend between the halves
      const BYTE* pixel = imageops_test::PixelAt(result.Get(), x, y);
      EXPECT_EQ(pixel[2], x < width / 4 ? 255 : 0) << x << " " << y;
      EXPECT_EQ(pixel[0], x < width / 4 ? 0 : 255) << x << " " << y;
    }
  }
  EXPECT_EQ(imageops_test::PixelAt(result.Get(), width - 1, height - 1)[0], 255);

  const KimImageRef mask(KIMCreateImage(width, height, 8));
  for (int y = 0; y < height; ++y) {
    BYTE* row = imageops_test::Row(mask.Get(), y);
    for (int x = 1; x < width; ++x) row[x] = static_cast<BYTE>(3 * (y + 1));
  }
  ASSERT_EQ(Apply(masked.get(), halves.Get(), mask.Get(), result), S_OK);
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(imageops_test::PixelAt(result.Get(), 0, y)[2], 255);
    for (int x = 1; x < width; ++x) {
      const BYTE* pixel = imageops_test::PixelAt(result.Get(), x, y);
      ASSERT_EQ(pixel[0], 3 * (y + 1)) << x << " " << y;
      ASSERT_EQ(pixel[2], 3 * (y + 1)) << x << " " << y;
    }
  }
}

}  // namespace
