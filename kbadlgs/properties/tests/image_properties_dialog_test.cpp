// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog on photos that ImageMagick makes and exiftool tags, worked while
// its modal loop waits: the strip and the widened window of several photos, OK moving on to the
// next photo, the remembered size and page, the read-only rule, and the save question when the
// photo changes with unsaved edits (what Yes writes, exiftool reads back).
#include "kbadlgs/properties/image_properties_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "kbadlgs/image_properties.h"
#include "kbadlgs/library/library_object.h"
#include "kbadlgs/properties/tests/custom_fields_fixture.h"
#include "kbadlgs/properties/tests/page_fixtures.h"
#include "kbadlgs/properties/tests/photo_page_fixture.h"
#include "kbadlgs/res/image_properties_dialog_ids.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/monitor.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// The field id that TitlePage loads and saves. What is saved through it is read back from the file
// as XMP-dc:Title.
constexpr uint32_t kTitle = 4;
constexpr int kTitleEdit = 1001;
// The number of pages SetUp makes and Show uses by default; a start page of 5 or more is therefore
// out of range.
constexpr int kPages = 5;
// The key under which the dialog remembers cx, cy and Page. The tests write these values before a
// run and read them back after it.
const wchar_t* const kKey = L"Dialogs\\Properties";

// Builds a child dialog with a single edit. The caption matters: it is the text the page selector
// lists for the page.
std::vector<std::byte> PageTemplate(const wchar_t* caption) {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD | DS_SETFONT;
  spec.cx = 200;
  spec.cy = 80;
  spec.title = caption;
  spec.items.push_back(kp::ui::DialogItem(L"EDIT", L"", kTitleEdit, WS_BORDER | ES_AUTOHSCROLL, 4, 4, 120, 12));
  return kp::ui::DialogTemplateBytes(spec);
}

// A null item gives an empty name, so a dialog without a current photo shows up as a failed
// comparison and not as a crash.
std::wstring NameOf(IKdaItem* item) {
  wchar_t name[260] = {};
  if (item) item->GetDisplayName(name, 260);
  return name;
}

// The buffer starts zeroed, so a missing window gives an empty string; text beyond 255 characters
// is cut off.
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// A page that shows the photo's title and writes it when changed, and that the test can mark changed or busy.
class TitlePage : public IndirectPage<CPropertiesPP> {
 public:
  using IndirectPage::IndirectPage;
  // Counts each call, also one that finds nothing changed, so a test can tell whether the dialog
  // asked for a save at all. An unmodified page leaves the item alone and reports 1, the value it
  // would also give for success.
  int SaveData(IKdaItem* item) override {
    ++saves;
    wchar_t text[256] = {};
    ::GetDlgItemTextW(m_hWnd, kTitleEdit, text, 256);
    return modified ? SaveTextField(this, item, kTitle, text) : 1;
  }
  int IsModified() override { return modified; }
  int IsBusy() override { return busy; }
  // A newly loaded photo starts unmodified. Filling the edit through LoadTextField does not raise
  // the flag, since in this class it is SetTitle that does.
  void LoadData(IKdaItem* item) override {
    loaded.push_back(NameOf(item));
    modified = 0;
    LoadTextField(this, item, kTitle, kTitleEdit);
  }
  // Takes the place of the user's typing. The flag is set by hand because the page does not watch
  // its edit for changes.
  void SetTitle(const wchar_t* title) {
    ::SetDlgItemTextW(m_hWnd, kTitleEdit, title);
    modified = 1;
  }

  int modified = 0;
  int busy = 0;
  int saves = 0;
  std::vector<std::wstring> loaded;
};

// The real dialog with the test's pages in place of its own. It holds plain pointers, so the
// fixture that owns the pages must outlive it.
class TestDialog : public CImagePropertiesDlg {
 public:
  TestDialog(tagKdaContext* context, std::vector<IKdaItem*>& items, int startPage, int readOnly,
             std::vector<TitlePage*> testPages)
      : CImagePropertiesDlg(nullptr, context, items.data(), static_cast<int>(items.size()), L"", L"", L"",
                            startPage, readOnly),
        testPages(std::move(testPages)) {}

 protected:
  // Works only when called after construction: during the base constructor neither this override
  // nor testPages exists yet. A page's place in the vector becomes its index in the selector, the
  // jump buttons and the start page.
  void FillPageTable() override {
    for (size_t i = 0; i < testPages.size(); ++i) AddPage(testPages[i], static_cast<int>(i));
  }

 private:
  std::vector<TitlePage*> testPages;
};

// Measures the whole window with its frame, which is what the remembered cx and cy are compared
// with, not the client area.
SIZE SizeOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The rectangle is in the window's client coordinates, while the null host's mouse works in screen
// coordinates. A rectangle from 10 to 30 across gives x = 20 before the shift to the screen.
POINT ScreenCentre(HWND window, const RECT& r) {
  POINT point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(window, &point);
  return point;
}

// Acts on the dialog on the first idle turn that finds it shown. Its modal loop shows it on the
// loop's first idle turn; a wait in its set-up may run idle turns before that, which are passed
// over up to a bound: a dialog still hidden then fails the test and is ended, so that a hidden
// dialog cannot hold the test for ever.
class WhenShown {
 public:
  // A count of idle turns, not a time, so the limit does not depend on how fast the machine is.
  static constexpr int kHiddenTurns = 1000;

  // Starts watching at once, so the object has to be made before DoModal, which does not return
  // until the dialog has ended.
  WhenShown(CDialog& dialog, std::function<void()> act)
      : state_(std::make_shared<State>(State{&dialog, std::move(act)})) {
    Queue(state_);
  }
  // A callback may still be queued when this object goes. Clearing the pointer in the shared state
  // makes that callback return at its first check and keeps it from a dialog that may be gone.
  ~WhenShown() { state_->dialog = nullptr; }
  // A copy would share the state, and the first of the two to be destroyed would switch off the
  // other.
  WhenShown(const WhenShown&) = delete;
  WhenShown& operator=(const WhenShown&) = delete;

 private:
  // Owned jointly by the object and the queued callback, so the callback finds valid memory even
  // after the object has been destroyed.
  struct State {
    CDialog* dialog;
    std::function<void()> act;
    int turns = 0;
  };
  // The lambda captures the shared pointer by value, which is what keeps the state alive until the
  // idle turn comes.
  static void Queue(const std::shared_ptr<State>& state) {
    null_host::WhenIdle([state] { Look(state); });
  }
  // One look per idle turn. It ends in one of four ways: the watcher is gone, the dialog is shown
  // and act runs, another look is queued, or the limit is reached.
  static void Look(const std::shared_ptr<State>& state) {
    CDialog* const dialog = state->dialog;
    if (!dialog) return;
    // Nothing is queued again on this path, so act runs once at most. It has to end the dialog
    // itself, since nobody watches after this.
    if (dialog->m_hWnd && ::IsWindowVisible(dialog->m_hWnd)) return state->act();
    // With a limit of 1000, the first 999 hidden looks queue another one; the thousandth makes the
    // comparison false and goes on to the failure.
    if (++state->turns < kHiddenTurns) return Queue(state);
    ADD_FAILURE() << "the dialog was still hidden after " << kHiddenTurns << " idle turns";
    if (dialog->m_hWnd) ::EndDialog(dialog->m_hWnd, IDCANCEL);
  }

  std::shared_ptr<State> state_;
};

// Has to be called before the step that opens the message box, because that step does not return
// until the box is answered. When the box's own loop goes idle, the box is the active window and
// receives the button's command.
void Answer(int button) {
  null_host::WhenIdle([button] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, static_cast<WPARAM>(button), 0); });
}

// Each test gets a fresh set of title pages and empty remembered settings. A test makes its photos
// with Photos and hands them to Show together with the work to do while the dialog is up.
class ImagePropertiesDialog : public PhotoPageTest {
 protected:
  void SetUp() override {
    PhotoPageTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    // Clears what an earlier test's dialog may have stored. A zero cx and cy stand for no
    // remembered size, which also makes the dialog ignore a remembered page.
    for (const wchar_t* name : {L"cx", L"cy", L"Page"}) KbaSaveRegIntW(kKey, name, 0, 0);
    for (int i = 0; i < kPages; ++i) {
      templates_.push_back(PageTemplate((L"Page " + std::to_wstring(i)).c_str()));
    }
    // A loop of its own, run once templates_ has stopped growing: a push_back can move the
    // vector's elements and would invalidate any reference to one that a page had been given.
    for (int i = 0; i < kPages; ++i) pages_.push_back(std::make_unique<TitlePage>(templates_[i]));
  }
  void TearDown() override {
    theThemeManager.Release();
    PhotoPageTest::TearDown();
  }
  // The pointers are borrowed from pages_. A smaller count leaves out pages at the end, so the
  // remaining ones keep their indexes.
  std::vector<TitlePage*> Pages(int count = kPages) {
    std::vector<TitlePage*> pages;
    for (int i = 0; i < count; ++i) pages.push_back(pages_[i].get());
    return pages;
  }
  // Makes harbour1.jpg, harbour2.jpg and so on, numbered from 1, with the titles Harbour 1,
  // Harbour 2. The item at index i is therefore the photo numbered i + 1.
  std::vector<kp::ComPtr<IKdaItem>> Photos(int count) {
    std::vector<kp::ComPtr<IKdaItem>> items;
    for (int i = 1; i <= count; ++i) {
      const std::string n = std::to_string(i);
      items.push_back(Item(Photo("harbour" + n + ".jpg", {"-XMP-dc:Title=Harbour " + n})));
      EXPECT_TRUE(items.back());
    }
    return items;
  }
  // Runs the dialog over the items; `inside` acts while it shows and must end it.
  INT_PTR Show(std::vector<kp::ComPtr<IKdaItem>>& photos, int startPage, int readOnly,
               const std::function<void(TestDialog&)>& inside, std::vector<TitlePage*> pages = {}) {
    // The dialog is given plain pointers; the caller's vector of ComPtr holds the references and
    // stays alive throughout the modal loop.
    std::vector<IKdaItem*> items;
    for (auto& photo : photos) items.push_back(photo.Get());
    // Declared before the dialog and so destroyed after it, which keeps the entry in place for the
    // dialog's whole life.
    CKbaDlgsEntry entry;
    TestDialog dialog(context_, items, startPage, readOnly, pages.empty() ? Pages() : pages);
    // Queued first, because DoModal blocks. Capturing by reference is sound here, as the dialog
    // and `inside` both live until DoModal returns.
    null_host::WhenIdle([&] { inside(dialog); });
    return dialog.DoModal();
  }

  // Declared before pages_ and so destroyed after it: the template bytes outlast the pages made
  // from them.
  std::vector<std::vector<std::byte>> templates_;
  std::vector<std::unique_ptr<TitlePage>> pages_;
};

TEST_F(ImagePropertiesDialog, SeveralPhotosWidenTheWindowForTheStripAndOkGoesToTheNextUntilTheLast) {
  auto one = Photos(1);
  SIZE single{};
  // Starts as the opposite of what is expected, so the check below also fails if the callback did
  // not run.
  bool stripShownAlone = true;
  Show(one, 0, 0, [&](TestDialog& dialog) {
    single = SizeOf(dialog.m_hWnd);
    stripShownAlone = ::IsWindowVisible(dialog.Strip().m_hWnd);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog.m_hWnd, IDOK)), L"OK");
    EXPECT_EQ(NameOf(dialog.CurrentItem()), L"harbour1.jpg");
    // Ends the modal loop; without a call like this in each callback, Show would not return.
    dialog.OnCancel();
  });
  EXPECT_FALSE(stripShownAlone);

  auto three = Photos(3);
  std::vector<std::wstring> current;
  SIZE multi{};
  RECT strip{};
  std::wstring okText;
  int itemsLeft = -1;
  const INT_PTR result = Show(three, 0, 0, [&](TestDialog& dialog) {
    // Measured before any photo is dropped, while the strip still holds all three.
    multi = SizeOf(dialog.m_hWnd);
    strip = InParent(dialog.Strip().m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(dialog.Strip().m_hWnd));
    okText = TextOf(::GetDlgItem(dialog.m_hWnd, IDOK));
    current.push_back(NameOf(dialog.CurrentItem()));
    // OK on the second photo drops it and shows the one that takes its place, then the last
    // one left before it; OK on the last remaining photo closes the dialog.
    dialog.Strip().GetView().SelectItem(1, FALSE);
    current.push_back(NameOf(dialog.CurrentItem()));
    dialog.OnOK();
    current.push_back(NameOf(dialog.CurrentItem()));
    dialog.OnOK();
    current.push_back(NameOf(dialog.CurrentItem()));
    itemsLeft = dialog.Strip().GetView().GetItemCount();
    dialog.OnOK();
  });
  EXPECT_EQ(result, IDOK);
  // The strip's width is added to the window and not taken from the pages; the height stays the
  // same.
  EXPECT_EQ(multi.cx, single.cx + CImagePropertiesDlg::kStripWidth);
  EXPECT_EQ(multi.cy, single.cy);
  EXPECT_EQ(strip.left, 0);
  EXPECT_EQ(strip.right - strip.left, CImagePropertiesDlg::kStripWidth);
  // The ampersand is the marker for the button's access key, which the window text includes.
  EXPECT_EQ(okText, L"OK, &next photo");
  // Traced: harbour1 at the start and harbour2 once selected. OK drops harbour2, and harbour3
  // moves into index 1. OK drops harbour3, nothing follows it, and the selection falls back to
  // harbour1, the one photo left.
  EXPECT_EQ(current, (std::vector<std::wstring>{L"harbour1.jpg", L"harbour2.jpg", L"harbour3.jpg", L"harbour1.jpg"}));
  EXPECT_EQ(itemsLeft, 1);
  EXPECT_EQ(pages_[0]->saves, 0) << "nothing was changed, nothing was written";
}

TEST_F(ImagePropertiesDialog, TheBigIconIsTheModulesPropertiesIcon) {
  HICON big = nullptr;
  auto one = Photos(1);
  Show(one, 0, 0, [&](TestDialog& dialog) {
    // The window has to be asked while it exists, so the handle is fetched in the callback and
    // examined after the dialog has closed.
    big = reinterpret_cast<HICON>(::SendMessageW(dialog.m_hWnd, WM_GETICON, ICON_BIG, 0));
    dialog.OnCancel();
  });
  kp::ui::CursorImage image;
  ASSERT_TRUE(kp::ui::GetCursorImage(big, &image));
  ASSERT_EQ(image.width, 32);
  ASSERT_EQ(image.height, 32);
  // The icon's 32-pixel picture is Tango's, as ImageMagick reads it.
  const auto raw = kelvo::test::RunProgram(
      "/usr/bin/env", {"convert", "/usr/share/icons/Tango/32x32/actions/document-properties.png", "-depth", "8", "bgra:-"});
  // The raw output has 4 bytes to a pixel, so 32 x 32 pixels make 4096 bytes. The sizes must agree
  // before memcmp, which would otherwise read past the shorter buffer.
  ASSERT_EQ(raw.out.size(), image.pixels.size() * 4);
  EXPECT_EQ(std::memcmp(raw.out.data(), image.pixels.data(), raw.out.size()), 0);
}

TEST_F(ImagePropertiesDialog, ARememberedSizeBeyondTheWorkAreaIsClampedAndNotStoredBackAndTheGripGivesANewOne) {
  auto photos = Photos(2);
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless cbSize has been filled in beforehand.
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const SIZE work{monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
  // cx and cy are stored without the strip, while shown is the window as it appears. 900x640 comes
  // up as 900 plus the strip's width by 640; a size 300 wider and 50 higher than the work area
  // comes up as the work area itself.
  struct Case {
    int cx, cy;
    SIZE shown;
    int storedCx, storedCy;
  } cases[] = {
      {900, 640, {900 + CImagePropertiesDlg::kStripWidth, 640}, 900, 640},
      {work.cx + 300, work.cy + 50, work, work.cx + 300, work.cy + 50},
  };
  for (const Case& c : cases) {
    KbaSaveRegIntW(kKey, L"cx", c.cx, 0);
    KbaSaveRegIntW(kKey, L"cy", c.cy, 0);
    SIZE shown{};
    Show(photos, 0, 0, [&](TestDialog& dialog) {
      shown = SizeOf(dialog.m_hWnd);
      dialog.OnCancel();
    });
    EXPECT_EQ(shown.cx, c.shown.cx) << c.cx;
    EXPECT_EQ(shown.cy, c.shown.cy) << c.cy;
    // For the oversized case the registry still has to hold the large value. Storing the clamped
    // size would lose the user's choice once a larger screen is there.
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"cx", 0, 0, 1 << 20, 0), c.storedCx);
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"cy", 0, 0, 1 << 20, 0), c.storedCy);
  }
  // A size the user gives with the size grip is remembered, without the strip.
  SIZE dragged{};
  HCURSOR overGrip = nullptr;
  Show(photos, 0, 0, [&](TestDialog& dialog) {
    ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER);
    ::UpdateWindow(dialog.m_hWnd);
    RECT client{};
    ::GetClientRect(dialog.m_hWnd, &client);
    // Three pixels in from the client area's lower right corner is a point on the size grip. It is
    // turned into screen coordinates because the mouse calls need them.
    POINT grip{client.right - 3, client.bottom - 3};
    ::ClientToScreen(dialog.m_hWnd, &grip);
    // The pointer is moved onto the grip before the button goes down, so that the shape read next
    // is the one for hovering.
    null_host::MoveMouse(grip);
    overGrip = null_host::CursorShape();
    // Press, move and release with an offset of 100 by 60 from the same point, which takes the
    // 900x640 window to 1000x700.
    null_host::MouseDown(grip);
    null_host::MoveMouse(POINT{grip.x + 100, grip.y + 60});
    null_host::MouseUp(POINT{grip.x + 100, grip.y + 60});
    dragged = SizeOf(dialog.m_hWnd);
    dialog.OnCancel();
  });
  EXPECT_EQ(overGrip, ::LoadCursorW(nullptr, IDC_SIZENWSE));
  EXPECT_EQ(dragged.cx, 1000);
  EXPECT_EQ(dragged.cy, 700);
  // The strip's width is taken off before storing, so that the size also fits a later run with a
  // single photo. The dialog was cancelled, which shows that cancelling does not discard the size.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"cx", 0, 0, 1 << 20, 0), 1000 - CImagePropertiesDlg::kStripWidth);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"cy", 0, 0, 1 << 20, 0), 700);
}

TEST_F(ImagePropertiesDialog, TheStartPageIsTheCallersOrTheRememberedOneAndAnyOtherValueOpensTheFirst) {
  auto photos = Photos(1);
  // A start of 3 beats the remembered page 1. A start of -1 asks for the remembered page: with a
  // remembered size page 2 opens, without one the first does. A start of 0 means the first page,
  // even with page 4 remembered, and 9 is beyond the five pages and falls back to the first.
  struct Case {
    int start;
    bool rememberedSize;
    int rememberedPage;
    int opened;
  } cases[] = {
      {3, false, 1, 3}, {-1, true, 2, 2}, {-1, false, 2, 0}, {0, true, 4, 0}, {9, false, 0, 0}, {4, true, 1, 4},
  };
  for (const Case& c : cases) {
    // Any nonzero size will do here; zero in both values is how the table expresses that nothing
    // is remembered.
    KbaSaveRegIntW(kKey, L"cx", c.rememberedSize ? 700 : 0, 0);
    KbaSaveRegIntW(kKey, L"cy", c.rememberedSize ? 500 : 0, 0);
    KbaSaveRegIntW(kKey, L"Page", c.rememberedPage, 0);
    int selected = -1, active = -1;
    std::wstring caption;
    Show(photos, c.start, 0, [&](TestDialog& dialog) {
      selected = static_cast<int>(::SendDlgItemMessageW(dialog.m_hWnd, IDC_IP_PAGE_SELECTOR, CB_GETCURSEL, 0, 0));
      active = dialog.Sheet().GetActiveIndex();
      // The page selector has the keyboard focus when the dialog opens, whichever page it opens
      // on.
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, IDC_IP_PAGE_SELECTOR));
      dialog.OnCancel();
    });
    EXPECT_EQ(selected, c.opened) << c.start << " " << c.rememberedSize;
    EXPECT_EQ(active, c.opened) << c.start << " " << c.rememberedSize;
    // The stored value is replaced also when the caller chose the page: the first case starts with
    // 1 stored and ends with 3.
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"Page", -1, 0, 100, 0), c.opened) << "the page shown at the end is remembered";
  }
}

TEST_F(ImagePropertiesDialog, TheSelectorAndTheJumpButtonsShowTheirPages) {
  auto photos = Photos(1);
  std::vector<std::wstring> captions;
  std::vector<int> shown;
  bool lastJumpEnabled = true;
  Show(
      photos, 0, 0,
      [&](TestDialog& dialog) {
        // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE
        // that a user's choice would cause is sent separately.
        const HWND selector = ::GetDlgItem(dialog.m_hWnd, IDC_IP_PAGE_SELECTOR);
        for (int i = 0; i < 4; ++i) {
          wchar_t text[64] = {};
          ::SendMessageW(selector, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          captions.push_back(text);
        }
        ::SendMessageW(selector, CB_SETCURSEL, 2, 0);
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_IP_PAGE_SELECTOR, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(selector));
        shown.push_back(dialog.Sheet().GetActiveIndex());
        ::SendDlgItemMessageW(dialog.m_hWnd, IDC_IP_JUMP_FIRST + 3, BM_CLICK, 0, 0);
        // The jump buttons have consecutive ids, so the first id + 3 belongs to the page with
        // index 3.
        shown.push_back(dialog.Sheet().GetActiveIndex());
        shown.push_back(static_cast<int>(::SendMessageW(selector, CB_GETCURSEL, 0, 0)));
        // Now the other direction: the page is changed through the sheet, and the selector has to
        // follow.
        dialog.Sheet().SetActivePage(1);  // as Ctrl+Tab or a click on a tab does
        shown.push_back(static_cast<int>(::SendMessageW(selector, CB_GETCURSEL, 0, 0)));
        lastJumpEnabled = ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_IP_JUMP_LAST));
        dialog.OnCancel();
      },
      Pages(4));
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Page 0", L"Page 1", L"Page 2", L"Page 3"}));
  // In order: page 2 from the selector, page 3 from the jump button, the selector following to 3,
  // and the selector following the sheet to 1.
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 3, 1}));
  EXPECT_FALSE(lastJumpEnabled) << "no page for the last jump button";
}

TEST_F(ImagePropertiesDialog, ACameraRawPhotoWithoutSideFilesAndAFileWithoutWritePermissionAreReadOnly) {
  KELVO_NEED_CORPORA();
  const fs::path raw = dir_ / "chart.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples/colorchart.dng", raw);
  // The copy may take over a write-protected mode from the corpus. With write permission added, a
  // read-only result for the RAW photo must come from its type and not from its permissions.
  fs::permissions(raw, fs::perms::owner_write, fs::perm_options::add);
  // The values are indexes into the photos array below, so the order here and the order there must
  // agree.
  enum Kind { kJpeg, kRaw, kLocked };
  struct Case {
    const char* what;
    Kind photo;
    int sideFiles;
    int callerReadOnly;
    BOOL readOnly;
  } cases[] = {
      {"a JPEG photo", kJpeg, 0, 0, FALSE},
      {"a JPEG photo the caller shows read-only", kJpeg, 0, 1, TRUE},
      {"a JPEG file without write permission", kLocked, 1, 0, TRUE},
      {"a RAW photo without side files", kRaw, 0, 0, TRUE},
      {"a RAW photo whose values go to a side file", kRaw, 1, 0, FALSE},
  };
  // The slot for the locked file starts empty, as that file first has to be made and then stripped
  // of its write permission.
  std::vector<kp::ComPtr<IKdaItem>> photos[3] = {Photos(1), {Item(raw)}, {}};
  const fs::path locked = Photo("locked.jpg", {});
  // Comes after Photo, which still has to write the file. No write bit is left for owner, group or
  // others.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  photos[kLocked].push_back(Item(locked));
  ASSERT_TRUE(photos[kRaw][0] && photos[kLocked][0]);
  for (const Case& c : cases) {
    // Set anew for each case before the dialog opens, as the same RAW photo is read-only with 0
    // and writable with 1. For the locked JPEG a 1 makes no difference.
    KimSetReadFromAdobeXMP(c.sideFiles);
    // -1 is neither TRUE nor FALSE, so a value the callback did not set fails its comparison.
    BOOL photo = -1, page = -1, edit = -1;
    Show(photos[c.photo], 0, c.callerReadOnly, [&](TestDialog& dialog) {
      photo = dialog.IsReadOnly() || c.callerReadOnly;
      // Page 1 has not been opened at this point, so the flag must reach the pages that are not
      // showing as well; page 0 is checked below through its edit.
      page = dialog.Page(1)->bReadOnly;
      edit = ::IsWindowEnabled(::GetDlgItem(dialog.Page(0)->m_hWnd, kTitleEdit));
      dialog.OnCancel();
    });
    EXPECT_EQ(photo, c.readOnly) << c.what;
    EXPECT_EQ(page, c.readOnly) << c.what;
    EXPECT_EQ(edit, !c.readOnly) << c.what;
  }
  // The setting belongs to the library and not to a dialog, so it would otherwise stay in force
  // for the tests that follow.
  KimSetReadFromAdobeXMP(1);
}

TEST_F(ImagePropertiesDialog, ChangingThePhotoAsksAboutUnsavedEdits) {
  auto photos = Photos(2);
  const fs::path first = dir_ / "harbour1.jpg";
  // The order counts: the cases share one file, and Yes changes its title. Cancel and No both
  // expect to read the original Harbour 1, so they have to run first.
  struct Case {
    int answer;
    const wchar_t* currentAfter;
    int selectedAfter;
    const char* titleAfter;
  } cases[] = {
      {IDCANCEL, L"harbour1.jpg", 0, "Harbour 1"},
      {IDNO, L"harbour2.jpg", 1, "Harbour 1"},
      {IDYES, L"harbour2.jpg", 1, "Boats at dawn"},
  };
  for (const Case& c : cases) {
    // The page objects are shared by the three runs, so the counter and the flag must be reset or
    // one case would leak into the next.
    pages_[0]->saves = 0;
    pages_[0]->modified = 0;
    std::wstring current;
    int selected = -1;
    Show(photos, 0, 0, [&](TestDialog& dialog) {
      pages_[0]->SetTitle(L"Boats at dawn");
      CExtBitmapView& view = dialog.Strip().GetView();
      // Queued before the click, which opens the question and does not return until it has been
      // answered.
      Answer(c.answer);
      null_host::Click(ScreenCentre(view.m_hWnd, view.GetItemRect(1)));
      current = NameOf(dialog.CurrentItem());
      // On Cancel the strip has to go back to index 0 together with the current photo, so the
      // selection is checked apart from the item.
      selected = view.GetCurSel();
      dialog.OnCancel();
    });
    EXPECT_EQ(current, c.currentAfter) << c.answer;
    EXPECT_EQ(selected, c.selectedAfter) << c.answer;
    EXPECT_EQ(pages_[0]->saves, c.answer == IDYES ? 1 : 0) << c.answer;
    EXPECT_EQ(Exif(first, "XMP-dc:Title"), c.titleAfter) << c.answer;
  }
}

TEST_F(ImagePropertiesDialog, OkWritesTheChangesAndABusyPageRefusesToClose) {
  auto photos = Photos(1);
  const fs::path photo = dir_ / "harbour1.jpg";
  std::vector<kp::ComPtr<IKdaItem>> none;
  std::wstring warning;
  bool openWhileBusy = false;
  const INT_PTR result = Show(photos, 0, 0, [&](TestDialog& dialog) {
    pages_[2]->busy = 1;
    // Queued ahead of OnCancel, because the busy page makes OnCancel put up a message box that
    // waits for an answer.
    null_host::WhenIdle([&] {
      warning = TextOf(::GetDlgItem(::GetActiveWindow(), 0xFFFF));
      ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
    dialog.OnCancel();
    openWhileBusy = dialog.m_hWnd && ::IsWindowVisible(dialog.m_hWnd);
    // Cleared so that the second attempt to close meets no busy page; the edit to save is made
    // after that.
    pages_[2]->busy = 0;
    pages_[0]->SetTitle(L"Hafen, Abend");
    // With a single photo there is no next one to move on to, so this saves page 0 and ends the
    // dialog with IDOK.
    dialog.OnOK();
  });
  EXPECT_TRUE(openWhileBusy);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Exif(photo, "XMP-dc:Title"), "Hafen, Abend");
}

TEST_F(ImagePropertiesDialog, TheCustomInformationPageComesOnlyWithItsFile) {
  auto photos = Photos(1);
  const fs::path fields = dir_ / "custominfo.xml";
  kelvo::test::WriteFileBytes(fields, kCustomFields);
  // The name ends in .xml and the path exists, yet it is a folder, so a mere check for existence
  // would wrongly add the page.
  fs::create_directory(dir_ / "folder.xml");
  struct Case {
    fs::path file;
    bool page;
  } cases[] = {{fields, true}, {dir_ / "missing.xml", false}, {dir_ / "folder.xml", false}};
  for (const Case& c : cases) {
    KimSetCustomInfoXMLPath(c.file.wstring().c_str(), 1);
    // Starts as the opposite of the expected answer, so that a callback that did not run fails the
    // case.
    bool jumpEnabled = !c.page;
    std::wstring lastCaption;
    std::vector<IKdaItem*> items{photos[0].Get()};
    CKbaDlgsEntry entry;
    // The real dialog and not TestDialog, since the test is about which pages the dialog's own
    // table gets.
    CImagePropertiesDlg dialog(nullptr, context_, items.data(), 1, L"", L"", L"", 0, 0);
    // Setting up the real pages may run idle turns before the window is shown, so a single
    // WhenIdle could come too early. Being declared after the dialog, the watcher is destroyed
    // first and lets go of it in time.
    const WhenShown readAndCancel(dialog, [&] {
      jumpEnabled = ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_IP_JUMP_LAST));
      const HWND selector = ::GetDlgItem(dialog.m_hWnd, IDC_IP_PAGE_SELECTOR);
      const int count = static_cast<int>(::SendMessageW(selector, CB_GETCOUNT, 0, 0));
      wchar_t text[64] = {};
      ::SendMessageW(selector, CB_GETLBTEXT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(text));
      lastCaption = text;
      dialog.OnCancel();
    });
    dialog.DoModal();
    EXPECT_EQ(jumpEnabled, c.page) << c.file;
    EXPECT_EQ(lastCaption == L"Custom Information", c.page) << c.file;
  }
  // Clears the path, which outlives this test, since the file it names is a temporary one.
  KimSetCustomInfoXMLPath(nullptr, 1);
}

TEST_F(ImagePropertiesDialog, TheEntryPointShowsNothingWithoutItemsAndAnswersTwoWhenNothingWasWritten) {
  // No answer is queued for this call: were a dialog to open here, nothing would close it and the
  // test would hang.
  EXPECT_EQ(KbaDlgsImageProperties(nullptr, context_, nullptr, 0, L"", L"", L"", 0, 0), 0);
  auto photos = Photos(1);
  IKdaItem* items[] = {photos[0].Get()};
  // Queued before the call because the entry point runs the modal loop itself; OK with no edits
  // closes it.
  null_host::WhenIdle([] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(KbaDlgsImageProperties(nullptr, context_, items, 1, L"", L"", L"", -1, 0), 2);
  // The array is valid this time and the count is 0, so it is the count that decides.
  EXPECT_EQ(KbaDlgsImageProperties(nullptr, context_, items, 0, L"", L"", L"", -1, 0), 0);
}

}  // namespace
