// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's batch filter commands on a real folder, on the headless host: what each command
// hands to the filter dialog (the selected raster photos, else all of them, each with its shown
// name; any file for the rename filter when the preferences allow it, a side file chosen with its
// photo only once), the filter presets through the small filter dialog and its hand-over to the
// full one, and a stored chain of two filters run from the browser over five photos and a
// damaged one into a new folder, checked against the engine's own driver and ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_file_object.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/small_filter_dialog.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/shell/presets/preset_list.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr UINT kNegativeCommand = 10414, kMultiFilterCommand = 10413, kRenameCommand = 10058;
constexpr int kNegativePage = 3145, kRenamePage = 3057;
constexpr int kSmallDescription = 20846, kSmallCount = 20845;

std::wstring Wide(const fs::path& path) { return path.wstring(); }

// What a filter command opened, read while its dialog ran.
struct Opened {
  std::string dialog;  // "full", "small" or "" for none
  int page = -2;
  std::vector<std::string> files, names;  // the full dialog's files and their shown names
  std::string description, count;         // the small dialog's texts
  bool operator==(const Opened&) const = default;
};

void PrintTo(const Opened& o, std::ostream* out) {
  *out << "{" << o.dialog << " page " << o.page << ", files";
  for (const std::string& f : o.files) *out << " " << f;
  *out << ", names";
  for (const std::string& n : o.names) *out << " " << n;
  *out << ", \"" << o.description << "\" \"" << o.count << "\"}";
}

std::string DialogText(HWND dialog, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(dialog, id, text, 512);
  return kp::WideToUtf8(text);
}

void ReadFullDialog(CFilterDialog2& dialog, Opened& opened) {
  opened.dialog = "full";
  opened.page = dialog.GetPageId();
  for (const auto& file : *dialog.Queue().GetFileList()) {
    opened.files.push_back(fs::path(file->GetSourcePath()).filename().string());
    opened.names.push_back(kp::WideToUtf8(file->GetNote()));
  }
}

class BrowserFilterCommands : public BrowserWindowTest {
 protected:
  BrowserFilterCommands() : BrowserWindowTest("Software\\KelvoBrowserFilterTest", L"BrowserFilterTestMain", "filters") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_ / "sub");
    for (const char* name : {"a.jpg", "b.jpg", "c.png"}) browser_test::MakePhoto(photos_ / name, "64x48");
    std::ofstream(photos_ / "note.txt") << "not a photo";
    // The voice note of a.jpg, its side file.
    std::ofstream(photos_ / "a.wav") << "RIFF";
    browser_.BrowseToPath(Wide(photos_).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 6; }, true));
  }
  // Sends the command and reads the dialog it opens; `act` then ends that dialog (Cancel when
  // not given). Nothing opened when no dialog came within the command.
  Opened Run(UINT command, std::function<void(HWND)> act = nullptr) {
    // The look outlives the command when no dialog opens: it then finds the command over.
    struct Look {
      Opened opened;
      bool over = false;
      std::function<void(HWND)> act;
    };
    auto state = std::make_shared<Look>();
    state->act = std::move(act);
    std::function<void()> look = [state, &look] {
      if (state->over) return;
      const HWND active = ::GetActiveWindow();
      CWnd* window = active != nullptr ? CWnd::FromHandlePermanent(active) : nullptr;
      auto* full = dynamic_cast<CFilterDialog2*>(window);
      auto* small = dynamic_cast<CSmallFilterDialog2*>(window);
      if ((full == nullptr || full->GetPageCount() == 0) && small == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return null_host::WhenIdle(look);
      }
      Opened& opened = state->opened;
      if (full != nullptr) ReadFullDialog(*full, opened);
      if (small != nullptr) {
        opened.dialog = "small";
        opened.description = DialogText(active, kSmallDescription);
        opened.count = DialogText(active, kSmallCount);
      }
      if (state->act) return state->act(active);
      Press(active, IDCANCEL);
    };
    null_host::WhenIdle(look);
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    state->over = true;
    null_host::PumpMessages();
    return state->opened;
  }

  fs::path photos_;
};

Opened Full(int page, std::vector<std::string> files) {
  Opened opened{"full", page, files, files, "", ""};
  return opened;
}

}  // namespace

TEST_F(BrowserFilterCommands, EachCommandHandsItsFilterTheSelectedPhotosWithTheirNames) {
  struct Case {
    const char* what;
    UINT command;
    std::vector<std::string> selected;
    bool renameAll;
    Opened opened;
  } const cases[] = {
      {"folders and other files stay behind", kNegativeCommand, {"note.txt", "sub", "c.png", "a.jpg"}, false,
       Full(kNegativePage, {"a.jpg", "c.png"})},
      {"a selection without a photo opens nothing", kNegativeCommand, {"note.txt", "sub"}, false, Opened{}},
      {"without a selection every photo goes", kMultiFilterCommand, {}, false, Full(0, {"a.jpg", "b.jpg", "c.png"})},
      {"renaming takes only photos by default", kRenameCommand, {"a.jpg", "a.wav", "note.txt", "sub"}, false,
       Full(kRenamePage, {"a.jpg"})},
      {"renaming any file hands a side file over with its photo", kRenameCommand, {"a.wav", "a.jpg", "note.txt", "sub"},
       true, Full(kRenamePage, {"a.jpg", "note.txt"})},
      {"a side file alone is renamed itself", kRenameCommand, {"a.wav", "b.jpg"}, true,
       Full(kRenamePage, {"a.wav", "b.jpg"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    coordinator_.SetAllowMassRenameAll(c.renameAll);
    Select(c.selected);
    EXPECT_EQ(Run(c.command), c.opened);
  }
}

TEST_F(BrowserFilterCommands, PresetsRunInTheSmallDialogWhichHandsOverToTheFullOne) {
  SavePresetEntry(L"Dialogs\\Filter2", 0, {L"Soft look", L"Preset1"});
  SavePresetCount(L"Dialogs\\Filter2", 1);
  Select({"b.jpg", "a.jpg"});
  wchar_t lastUsed[256] = {};
  LoadStringW(module_, 31107, lastUsed, 256);
  struct Case {
    const char* what;
    UINT command;
    std::string description;
  } const cases[] = {
      {"the last used chain", 3224, kp::WideToUtf8(lastUsed)},
      {"a stored preset by its entry", 3225, "Soft look"},
      {"an entry deleted meanwhile starts from the defaults", 3230, kp::WideToUtf8(lastUsed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Opened opened = Run(c.command);
    EXPECT_EQ(opened.dialog, "small");
    EXPECT_EQ(opened.description, c.description);
    EXPECT_NE(opened.count.find('2'), std::string::npos) << opened.count;
  }
  // The small dialog's button for the full dialog ends it, and the full dialog opens without a
  // chosen filter on the same photos.
  Opened full;
  std::function<void()> look;
  const Opened small = Run(3225, [&](HWND dialog) {
    look = [&] {
      auto* next = dynamic_cast<CFilterDialog2*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
      if (next == nullptr || next->GetPageCount() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return null_host::WhenIdle(look);
      }
      ReadFullDialog(*next, full);
      Press(next->m_hWnd, IDCANCEL);
    };
    null_host::WhenIdle(look);
    Press(dialog, CSmallFilterDialog2::kFullDialogId);
  });
  EXPECT_EQ(small.dialog, "small");
  EXPECT_EQ(full, Full(0, {"a.jpg", "b.jpg"}));
}

namespace {

// Reads a picture; 0 when it cannot.
HIMAGE Load(const fs::path& path) { return KIMLoadImageW(nullptr, Wide(path).c_str(), nullptr, 0, 0); }

// The largest and the mean difference of the red, green and blue samples of two pictures of
// one size; a negative largest difference when the sizes differ or one cannot be read.
struct Difference {
  int largest = -1;
  double mean = 0;
};
Difference Compare(const fs::path& a, const fs::path& b) {
  const element_test::Image one{Load(a)}, two{Load(b)};
  Difference d;
  const HIMAGE p = one.Get(), q = two.Get();
  if (p == 0 || q == 0 || KIMWidth(p) != KIMWidth(q) || KIMHeight(p) != KIMHeight(q)) return d;
  d.largest = 0;
  double sum = 0;
  for (int y = 0; y < KIMHeight(p); ++y) {
    for (int x = 0; x < KIMWidth(p); ++x) {
      for (int c = 0; c < 3; ++c) {
        const int diff = std::abs(element_test::At(p, x, y, c) - element_test::At(q, x, y, c));
        d.largest = std::max(d.largest, diff);
        sum += diff;
      }
    }
  }
  d.mean = sum / (3.0 * KIMWidth(p) * KIMHeight(p));
  return d;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The stored chain (a negative, half the size, PNG into a new folder) runs from the browser over
// the five selected photos and a damaged one: the question on the damaged file is answered with
// skip, the five results stand in the new folder as PNGs named after their photos, each equal
// byte for byte to the engine's own driver's result on the same photo and close to ImageMagick's
// negate and Lanczos resize; the photos themselves are untouched.
TEST_F(BrowserFilterCommands, AStoredChainRunsOverTheSelectedPhotosIntoANewFolder) {
  const fs::path shoot = root_ / "shoot", out = root_ / "developed", driven = root_ / "driven";
  fs::create_directories(shoot);
  const std::vector<std::string> photos = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
  // Plasma photos of fixed seeds: the comparison with ImageMagick's resize below holds a
  // tolerance, which random photos would now and then exceed by their content alone.
  for (size_t i = 0; i < photos.size(); ++i) browser_test::MakePhoto(shoot / photos[i], "96x64", static_cast<int>(i + 1));
  std::ofstream(shoot / "p3x.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0 damaged", 12);
  const std::wstring chain = L"Negative | Size PSRadio=2 PSPercent=50 | Format PFPalette=100 | Path PPFolderR=1 PPFolder=";
  {
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, chain + Wide(out)));
    queue.SaveChain(L"Dialogs\\Filter2\\LastUsed");
  }
  std::vector<std::string> sources;
  for (const std::string& name : photos) sources.push_back((shoot / name).string());
  browser_.BrowseToPath(Wide(shoot).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 6; }, true));
  browser_.Folder().SelectAll();

  int questions = 0;
  std::vector<std::string> left;
  std::function<void()> answer;
  const Opened opened = Run(kMultiFilterCommand, [&](HWND dialog) {
    auto* filter = dynamic_cast<CFilterDialog2*>(CWnd::FromHandlePermanent(dialog));
    answer = [&, filter, dialog] {
      const HWND active = ::GetActiveWindow();
      if (active != dialog && ::GetDlgItem(active, IDIGNORE) != nullptr) {
        ++questions;
        Press(active, IDIGNORE);
      }
      if (::FindWindowW(L"WND_KDAPUBLISHPROGRESS", nullptr) != nullptr || questions == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return null_host::WhenIdle(answer);
      }
      for (const auto& file : *filter->Queue().GetFileList()) {
        left.push_back(fs::path(file->GetSourcePath()).filename().string());
      }
      Press(dialog, IDCANCEL);
    };
    Press(dialog, CFilterDialog2::kApplyAllId);
    null_host::WhenIdle(answer);
  });
  EXPECT_EQ(opened.page, 0);
  EXPECT_EQ(opened.files, (std::vector<std::string>{"p1.jpg", "p2.jpg", "p3.jpg", "p3x.jpg", "p4.jpg", "p5.jpg"}));
  EXPECT_EQ(questions, 1) << "the damaged photo was asked about once";
  EXPECT_EQ(left, std::vector<std::string>{"p3x.jpg"}) << "the skipped photo stays listed";
  EXPECT_EQ(FileNames(out), (std::vector<std::string>{"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}));

  // The engine's driver runs the same chain over the same photos into a folder of its own.
  std::vector<std::string> args = {"--chain", kp::WideToUtf8(chain + Wide(driven)), "--root",
                                   "Software\\KelvoBrowserFilterDriver"};
  args.insert(args.end(), sources.begin(), sources.end());
  const auto run = kelvo::test::RunProgram(kelvo::test::TestBinDir() / "filter_chain_driver", args);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const std::string& name : photos) {
    SCOPED_TRACE(name);
    const fs::path result = out / fs::path(name).replace_extension(".png");
    const fs::path reference = root_ / (fs::path(name).stem().string() + "-magick.png");
    EXPECT_TRUE(Bytes(result) == Bytes(driven / fs::path(name).replace_extension(".png")))
        << "the result differs from the driver's";
    const auto magick = kelvo::test::RunProgram(
        "/usr/bin/env", {"convert", (shoot / name).string(), "-negate", "-filter", "Lanczos", "-resize", "48x32",
                         "PNG24:" + reference.string()});
    ASSERT_EQ(magick.exit_code, 0) << magick.err;
    const auto identify = kelvo::test::RunProgram("/usr/bin/env", {"identify", "-format", "%m %wx%h", result.string()});
    EXPECT_EQ(identify.out, "PNG 48x32");
    const Difference d = Compare(result, reference);
    EXPECT_GE(d.largest, 0);
    EXPECT_LE(d.largest, 12);
    EXPECT_LE(d.mean, 2.0);
  }
  EXPECT_EQ(FileNames(shoot), (std::vector<std::string>{"p1.jpg", "p2.jpg", "p3.jpg", "p3x.jpg", "p4.jpg", "p5.jpg"}));
}

// A run that does every photo ends the dialog by itself, as OK does, and leaves nothing of its
// preset lists behind.
TEST_F(BrowserFilterCommands, ARunThatDoesEveryPhotoEndsTheDialog) {
  const fs::path out = root_ / "negatives";
  {
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Negative | Path PPFolderR=1 PPFolder=" + Wide(out)));
    queue.SaveChain(L"Dialogs\\Filter2\\LastUsed");
  }
  Select({"a.jpg", "b.jpg"});
  bool cancelled = false;
  std::function<void()> watch;
  Run(kMultiFilterCommand, [&](HWND dialog) {
    // Should the dialog stay once the run is over, it is cancelled, so that the test ends.
    watch = [&, dialog] {
      if (!::IsWindow(dialog)) return;
      if (::FindWindowW(L"WND_KDAPUBLISHPROGRESS", nullptr) == nullptr && FileNames(out).size() == 2) {
        cancelled = true;
        return Press(dialog, IDCANCEL);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      null_host::WhenIdle(watch);
    };
    Press(dialog, CFilterDialog2::kApplyAllId);
    null_host::WhenIdle(watch);
  });
  EXPECT_FALSE(cancelled) << "the dialog stayed after its last photo";
  EXPECT_EQ(FileNames(out), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}
