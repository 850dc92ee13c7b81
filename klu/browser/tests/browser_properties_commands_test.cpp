// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's image properties commands on a real folder, on the headless host: each opens
// the dialogs library's pages at its own page for the selected photos (several in turn), or
// for every photo when nothing is selected; folders and other files stay out, and a choice
// without a photo says so instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The page selector of the dialogs library's image properties dialog.
constexpr int kPageSelectorId = 42400;
constexpr UINT kNoImageText = 30082;

// What a command opened: the properties pages (their page, whether they step through several
// photos) or a message.
struct Opened {
  std::string what;  // "pages", "message" or "" for nothing
  int page = -1;
  bool severalPhotos = false;
  std::wstring message;
  bool operator==(const Opened&) const = default;
};

void PrintTo(const Opened& o, std::ostream* out) {
  *out << "{" << o.what << " page " << o.page << (o.severalPhotos ? " several" : " one") << " \""
       << kp::WideToUtf8(o.message) << "\"}";
}

std::wstring ItemText(HWND window, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(window, id, text, 512);
  return text;
}

class BrowserPropertiesCommands : public BrowserWindowTest {
 protected:
  BrowserPropertiesCommands()
      : BrowserWindowTest("Software\\KelvoBrowserPropertiesTest", L"BrowserPropertiesTestMain", "properties") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_ / "sub");
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(photos_ / name, "64x48");
    std::ofstream(photos_ / "note.txt") << "not a photo";
    browser_.BrowseToPath(photos_.wstring().c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 4; }, true));
  }
  // Sends the command and reads what it opened, then closes it.
  Opened Run(UINT command) {
    // The look outlives the command when nothing opens: it then finds the command over.
    struct Look {
      Opened opened;
      bool over = false;
    };
    auto state = std::make_shared<Look>();
    std::function<void()> look = [this, state, &look] {
      if (state->over) return;
      const HWND active = ::GetActiveWindow();
      if (active == nullptr || active == main_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return null_host::WhenIdle(look);
      }
      Opened& opened = state->opened;
      if (const HWND selector = ::GetDlgItem(active, kPageSelectorId)) {
        opened.what = "pages";
        opened.page = static_cast<int>(::SendMessageW(selector, CB_GETCURSEL, 0, 0));
        opened.severalPhotos = ItemText(active, IDOK) != L"OK";
      } else {
        opened.what = "message";
        opened.message = ItemText(active, 0xFFFF);
      }
      ::PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
    };
    null_host::WhenIdle(look);
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    state->over = true;
    null_host::PumpMessages();
    return state->opened;
  }

  fs::path photos_;
};

Opened Pages(int page, bool several) { return Opened{"pages", page, several, L""}; }

}  // namespace

TEST_F(BrowserPropertiesCommands, EachCommandOpensThePagesAtItsPageForTheChosenPhotos) {
  wchar_t noImage[256] = {};
  LoadStringW(module_, kNoImageText, noImage, 256);
  struct Case {
    const char* what;
    UINT command;
    std::vector<std::string> selected;
    Opened opened;
  } const cases[] = {
      {"the text page of one photo", 10027, {"a.jpg"}, Pages(0, false)},
      {"the camera data of two photos", 10041, {"a.jpg", "b.jpg"}, Pages(1, true)},
      {"the keywords page", 10025, {"b.jpg"}, Pages(2, false)},
      {"the place page", 10026, {"b.jpg"}, Pages(3, false)},
      {"the voice note page", 10096, {"a.jpg"}, Pages(4, false)},
      {"folders and other files stay out", 10027, {"sub", "note.txt", "a.jpg"}, Pages(0, false)},
      {"without a selection every photo", 10027, {}, Pages(0, true)},
      {"a choice without a photo says so", 10024, {"note.txt", "sub"}, Opened{"message", -1, false, noImage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.selected);
    EXPECT_EQ(Run(c.command), c.opened);
  }
}

TEST_F(BrowserPropertiesCommands, ThePropertiesCommandOpensTheRememberedPage) {
  KbaSaveRegIntW(L"Dialogs\\Properties", L"Page", 3, 0);
  KbaSaveRegIntW(L"Dialogs\\Properties", L"cx", 600, 0);
  KbaSaveRegIntW(L"Dialogs\\Properties", L"cy", 500, 0);
  Select({"a.jpg"});
  EXPECT_EQ(Run(10024), Pages(3, false));
}
