// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog on the headless host with the application's texts: its modes (one filter
// over an editor's image, live beside a view, a chain over files, the save with format
// options), the preview the worker computes and the newest settings winning, and runs over
// many files where a damaged one is retried, skipped or stops the run, always telling the
// coordinator that the batch ended.
#include "klu/filters/filter_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "klu/acquire/preset_save_dialog.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/image_preview.h"
#include "klu/filters/filter_add_dialog.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/mass_file_wnd2.h"
#include "klu/filters/pages/format_pages.h"
#include "klu/shell/help_request.h"
#include "platform/ui/layered.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using element_test::At;
using element_test::Image;
using filters_test::FileNames;
using filters_test::MakePhoto;
using filters_test::SamePixels;
using filters_test::Wide;
using filters_test::WhenReady;

// Page ids handed to the dialog's constructor to open it on one filter; the tests of the chain
// mode pass 0 instead. The blur's id is also the one TestBlurPage builds itself with, and both ids
// give the expected help topics through GetNameIdByPageId.
constexpr int kNegativePage = 3145, kBlurPage = 3108;

// While a question, a name prompt or the add-filter dialog stands over the filter dialog, this
// gives that window and not the filter dialog. The steps below rely on this to press the buttons
// of whatever is open on top.
HWND ActiveDialog() { return ::GetActiveWindow(); }

// The key below the settings root and everything under it as text: each key's path, then its
// values sorted by name ("name" = type value), then its subkeys sorted by name.
void DumpKey(HKEY root, const std::wstring& path, std::ostringstream& out) {
  HKEY key = nullptr;
  // A key that does not exist adds nothing to the dump, not even its header line, so a caller may
  // name a key that was never written.
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  out << "[" << kp::WideToUtf8(path) << "]\n";
  // The registry promises no order for the values it enumerates, so the finished lines are
  // gathered and sorted first. Without that the comparison with a stored text could fail although
  // the contents are equal.
  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256]{};
    // RegEnumValueW overwrites both lengths with the sizes it found, so they are set back to the
    // full buffer sizes on each turn. Kept outside the loop, a short name would shrink the room
    // for the next one.
    DWORD nameLength = 256, type = 0, size = 1024;
    BYTE data[1024]{};
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::string line = "\"" + kp::WideToUtf8(name) + "\" = ";
    // A DWORD of 3 under the name Blur becomes "Blur" = dword 3. A value that is neither a number
    // nor a plain string shows its type number and none of its data, so a change in such data does
    // not alter the dump.
    if (type == REG_DWORD) line += "dword " + std::to_string(*reinterpret_cast<DWORD*>(data));
    if (type == REG_SZ) line += "sz " + kp::WideToUtf8(reinterpret_cast<wchar_t*>(data));
    if (type != REG_DWORD && type != REG_SZ) line += "type " + std::to_string(type);
    values.push_back(line);
  }
  std::sort(values.begin(), values.end());
  for (const auto& v : values) out << v << "\n";
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256]{};
    DWORD length = 256;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.push_back(name);
  }
  // The subkey names are copied by now, so the handle can go before the descent; each level opens
  // its key again from the root by its full path and one handle at most is open at a time.
  RegCloseKey(key);
  std::sort(subkeys.begin(), subkeys.end());
  for (const auto& sub : subkeys) DumpKey(root, path + L"\\" + sub, out);
}

// A view of the editor for the live dialog: it counts what the dialog asks of it and keeps
// the messages posted to it.
class TestView : public CWnd, public CFilterDialogView {
 public:
  // The view is a real window because the live dialog takes it as its parent and sends it
  // messages. The test creates it on the stack, so its window lives exactly as long as the object.
  TestView() { CreateEx(0, L"Static", L"view", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
  ~TestView() override { DestroyWindow(); }
  void UpdateFilterPreview() override { ++updates; }
  void SetFilterPreview(BOOL on) override { previewOn = on; }
  BOOL IsHistogramShown() const override { return histogram; }
  void ShowHistogram(BOOL on) override { histogram = on; }
  BOOL IsBlowoutShown() const override { return blowout; }
  void ShowBlowout(BOOL on) override { blowout = on; }

  // Raised on each request to show a new result. The test sets it back to 0 before opening the
  // next dialog, otherwise the count left by the previous one would end the wait at once.
  int updates = 0;
  // The dialog reads and changes the two display states through the interface above, so histogram
  // shows both what it switched on while open and what it put back on closing.
  BOOL previewOn = TRUE, histogram = FALSE, blowout = FALSE;
  std::vector<WPARAM> closed;
  std::vector<UINT> commands;

 protected:
  // The closing message ends here and its wParam is kept: the test expects 0 after Apply and 1
  // after Cancel. Commands are noted by their id and still go on to the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CFilterDialog2::kClosedMessage) {
      closed.push_back(wParam);
      return 0;
    }
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The blur's page of these tests: one strength, and what the dialog told it.
class TestBlurPage : public CFilterPage2 {
 public:
  // The template is empty, so the page has no controls; a test changes strength directly and then
  // calls CommitChange, as a control's handler would.
  TestBlurPage() : CFilterPage2(kBlurPage) { Construct(kEmptyTemplate); }
  // Writes under the same parameter name that LoadFromElement reads, so a strength saved to the
  // element comes back unchanged on the next load.
  void SaveToElement(CFilterQueue* queue, int index) override { queue->SetIntParam(index, L"Blur", strength); }
  void LoadFromElement(CFilterQueue* queue, int index, int useDefaults, int) override {
    // The strength is passed by address and filled from the element; on the first load of a fresh
    // blur the test expects the element's default of 3 here.
    queue->GetIntParam(index, L"Blur", &strength, useDefaults);
    ++loads;
  }
  void OnPickedColor(COLORREF colour) override { colours.push_back(colour); }
  void OnPreviewPoint(int x, int y) override { points.push_back(POINT{x, y}); }
  // The images are ignored and the call is merely counted. Comparing the count with an earlier
  // reading tells a test that a further result has arrived.
  void OnPreviewResult(HIMAGE, HIMAGE, HIMAGE) override { ++results; }

  // This pointer does not own the page. The page belongs to the dialog that asked for it, so it
  // may be followed only while that dialog is open.
  static inline TestBlurPage* made = nullptr;  // the last page made
  // The page id asked for is ignored: with this maker installed a blur page comes back whatever
  // the dialog requests, which suits a dialog opened on the blur alone.
  static CFilterPage2* Make(UINT) { return made = new TestBlurPage; }

  int strength = 0, loads = 0, results = 0;
  std::vector<COLORREF> colours;
  std::vector<POINT> points;
};

// The coordinator's listener: the batch operations it heard begin and end.
struct BatchListener : CKluCoordinator::Events {
  // Keeps true for a begin and false for an end, in the order heard, so one complete run leaves
  // exactly {true, false} and a missing or doubled end shows up in the comparison.
  void OnBatchOperation(bool begin) override { heard.push_back(begin); }
  std::vector<bool> heard;
};

// Adds to the shared fixture a coordinator that the dialog reaches through the shell objects, with
// a listener on it, so a test can set the editor's save depth and hear what the batch run
// announces.
class FilterDialogTest : public filters_test::FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    // The listener is attached before the coordinator is published, so no announcement can be made
    // to a coordinator that nobody listens to yet.
    coordinator_.AddListener(&listener_);
    SetShellObjects(KluShellObjects{nullptr, &coordinator_, nullptr, nullptr});
  }
  void TearDown() override {
    // The shell objects hold a pointer to coordinator_, a member of this fixture. They are emptied
    // here, before the fixture is destroyed, so that the next test does not start with a pointer
    // to a dead object.
    SetShellObjects(KluShellObjects{});
    FilterDialogFixture::TearDown();
  }
  // The stored chain the dialog opens with in chain mode.
  void StoreLastUsed(const std::wstring& text) { StoreChain(L"Dialogs\\Filter2\\LastUsed", text); }

  CKluCoordinator coordinator_;
  BatchListener listener_;
};

TEST_F(FilterDialogTest, OneFilterOverAnEditorsImageGivesTheEnginesResultAndNamesTheStep) {
  const fs::path photo = MakePhoto(dir_ / "a.png", "64x48");
  const fs::path negated = dir_ / "negated.png";
  // The expected picture comes from another program and not from the engine under test, so an
  // error in the engine cannot appear on both sides of the comparison.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {photo.string(), "-negate", negated.string()}).exit_code, 0);
  Image source(Load(photo)), expected(Load(negated));
  ASSERT_NE(source.Get(), 0u);

  CFilterDialog2 dialog(Owner(), kNegativePage);
  const HIMAGE images[] = {source.Get()};
  const wchar_t* names[] = {L"/photos/a.png"};
  dialog.AddImages(images, nullptr, names, 1, 0, CFilterDialog2::kKeepPaletteOut);
  // Each flag starts as the opposite of what is expected further down, so the test fails if the
  // callback never ran.
  bool chainShown = true, applyAllShown = true, switchShown = false;
  std::wstring caption;
  // The callback is registered before DoModal, which returns only when the dialog has ended; it
  // runs from inside the dialog's message loop. Waiting for a current result makes sure that Apply
  // is pressed on a finished preview.
  WhenReady([&] { return Image(dialog.GetCurrentResult()).Get() != 0; },
            [&] {
              const HWND d = ActiveDialog();
              chainShown = ::IsWindowVisible(::GetDlgItem(d, 20855)) != 0;
              applyAllShown = ::IsWindowVisible(::GetDlgItem(d, CFilterDialog2::kApplyAllId)) != 0;
              switchShown = ::IsWindowVisible(::GetDlgItem(d, CFilterDialog2::kSwitchId)) != 0;
              wchar_t text[256]{};
              ::GetWindowTextW(d, text, 256);
              caption = text;
              Press(d, CFilterDialog2::kApplyId);
            });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetEndCode(), CFilterDialog2::kEndOk);
  EXPECT_TRUE(dialog.IsSingleMode());
  EXPECT_FALSE(chainShown) << "one filter shows no chain column";
  EXPECT_FALSE(applyAllShown) << "one image has nothing to apply to all";
  EXPECT_TRUE(switchShown) << "an editor's image may switch to the live dialog";
  // The name was given as /photos/a.png. Looking for the separator directly before a.png makes the
  // check fail if the folder is still there, as " - /photos/a.png" does not contain " - a.png".
  EXPECT_NE(caption.find(L" - a.png"), std::wstring::npos) << "the caption names the image without its folder";
  tagKbaFormatInfo format{};
  Image result(dialog.GetFirstResult(&format));
  EXPECT_TRUE(SamePixels(result.Get(), expected.Get())) << "the dialog's result is ImageMagick's negative";
  EXPECT_FALSE(dialog.GetTitle().IsEmpty());
  EXPECT_TRUE(SamePixels(source.Get(), Image(Load(photo)).Get())) << "the editor's image stays as it was";
}

TEST_F(FilterDialogTest, ThePagesNewestSettingsWinAndPicksReachIt) {
  // The plasma picture is random, so its seed is fixed to give the same picture on each run. A
  // varied picture is needed here because a blur leaves an evenly coloured one as it was, and the
  // strengths could not be told apart.
  const fs::path photo = MakePhoto(dir_ / "a.png", "80x60", "plasma:", {"-seed", "3"});
  Image source(Load(photo));
  // The maker has to be in place before the dialog creates its page. It is shared by all dialogs,
  // which is why it is taken back right after DoModal; later tests would otherwise get this page
  // too.
  CFilterDialog2::SetPageMaker(TestBlurPage::Make);
  CFilterDialog2 dialog(Owner(), kBlurPage);
  const HIMAGE images[] = {source.Get()};
  dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
  TestBlurPage* page = nullptr;  // the dialog's until it ends
  std::vector<COLORREF> colours;
  std::vector<POINT> points;
  int resultsBefore = 0;
  WhenReady([&] { return TestBlurPage::made != nullptr && TestBlurPage::made->results > 0; },
            [&] {
              page = TestBlurPage::made;
              EXPECT_EQ(page->GetHost(), &dialog) << "the page found its dialog";
              EXPECT_GE(page->loads, 1) << "the page was loaded from its element";
              EXPECT_EQ(page->strength, 3) << "with the element's default";
              // Read before the first change, so that the inner wait below is satisfied only by a
              // result that arrived after it.
              resultsBefore = page->results;
              // The four changes follow each other without any message being handled in between,
              // so they can overtake a computation already running. The last value, 9, is neither
              // the largest nor the next in order, so keeping the first, the largest or any
              // earlier strength gives a different picture.
              for (const int strength : {1, 12, 5, 9}) {
                page->strength = strength;
                page->CommitChange(0);
              }
              EXPECT_EQ(::SendMessageW(dialog.m_hWnd, WM_USER, 0, 0), CFilterDialog2::kIdentification);
              // The first result to arrive after the changes is enough, and it need not belong to
              // the strength 9. Applying then has to end with the newest settings whatever the
              // preview showed at that moment.
              WhenReady([&] { return page->results > resultsBefore; },
                        [&] {
                          ::SendMessageW(dialog.m_hWnd, CFilterDialog2::kPickedColourMessage, RGB(1, 2, 3), 0);
                          ::SendMessageW(dialog.m_hWnd, CFilterDialog2::kPickedPointMessage, 7, 8);
                          // Copied out before Apply, because the page goes with the dialog and
                          // cannot be asked after DoModal returns.
                          colours = page->colours;
                          points = page->points;
                          Press(dialog.m_hWnd, CFilterDialog2::kApplyId);
                        });
            });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  CFilterDialog2::SetPageMaker(nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(colours, std::vector<COLORREF>{RGB(1, 2, 3)});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 7);
  // The same element run directly on the same source with strength 9 gives the picture to compare
  // with, without any of the dialog's preview or timing involved.
  auto blur = element_test::Element(L"Blur", {{L"Blur", 9}});
  Image expected(RunElement(*blur, source.Get()));
  Image result(dialog.GetFirstResult(nullptr));
  EXPECT_TRUE(SamePixels(result.Get(), expected.Get())) << "the last of the settings made the result";
  // The default of -1 comes back when nothing is stored, so 9 shows that applying has written the
  // settings as the last used ones.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Filters\\Blur\\LastUsed", L"Blur", -1, -1, 1000, 0), 9);
}

TEST_F(FilterDialogTest, SizingDrawsThePreviewFastUntilASecondAfterItEnds) {
  Image source(Load(MakePhoto(dir_ / "a.png", "1200x900")));
  CFilterDialog2 dialog(Owner(), kNegativePage);
  const HIMAGE images[] = {source.Get()};
  dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
  // The starting values are again the opposite of the expected ones, and -1 stands for a quality
  // that was never read.
  BOOL fastWhileSizing = FALSE, fastAfter = TRUE;
  int rendersBefore = 0, rendersAfter = 0, quality = -1;
  // The sizing starts once the first result is shown: a result arriving later marks the source
  // half for drawing anew (its size texts change), a rendering that is not the sizing's.
  WhenReady([&] { return dialog.m_hWnd != nullptr && dialog.GetPreview()->Second().HasImage(); },
            [&] {
              CImagePreview2& half = dialog.GetPreview()->First();
              RECT r{};
              ::GetWindowRect(dialog.m_hWnd, &r);
              ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 30,
                             SWP_NOMOVE | SWP_NOZORDER);
              // Read directly after SetWindowPos, with no messages pumped: the size change is sent
              // and not posted, so the half must already be in its fast state when the call
              // returns.
              fastWhileSizing = half.IsFastDraw();
              half.InvalidateImage(TRUE);
              // Taken after the image is marked for drawing anew and before the clock moves, so
              // the difference measured later covers just the drawing that follows the end of the
              // sizing.
              rendersBefore = half.GetRenderCount();
              // The host's own clock is moved on by the delay, so the test does not wait for it in
              // real time. The pump after it is what lets the expired timer and the repaint be
              // handled.
              null_host::AdvanceClock(CFilterDialog2::kSizingDelay);
              PumpMessages(nullptr, 0, 0);
              fastAfter = half.IsFastDraw();
              rendersAfter = half.GetRenderCount();
              quality = half.GetLastQuality();
              Press(dialog.m_hWnd, IDCANCEL);
            });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(fastWhileSizing);
  EXPECT_FALSE(fastAfter);
  EXPECT_EQ(rendersAfter, rendersBefore + 1) << "one good rendering once the sizing ended";
  EXPECT_EQ(quality, 3);
}

// What the help requests of these tests asked for.
struct HelpRequest {
  UINT topic;
  HWND owner;
};
// A global because the opener is installed as a plain function pointer, which can capture nothing.
// Each case clears it before its dialog opens, so exactly one entry means one key press made one
// request.
std::vector<HelpRequest> g_helpRequests;
void RecordHelpRequest(CWnd*, UINT topic, HWND owner) { g_helpRequests.push_back({topic, owner}); }

// F1 pressed on a window of the dialog (one of its buttons, or the page) asks the application
// for the topic of the filter it shows: the one filter's, in a chain the active page's, the
// contents for a chain without elements; the page's own request is owned by the page.
TEST_F(FilterDialogTest, F1OpensTheHelpOfTheFilterShown) {
  const fs::path photo = MakePhoto(dir_ / "a.png", "32x24");
  Image source(Load(photo));
  const HIMAGE images[] = {source.Get()};
  const UINT blur = static_cast<UINT>(GetNameIdByPageId(kBlurPage));
  const UINT negative = static_cast<UINT>(GetNameIdByPageId(kNegativePage));
  // If both filters had the same topic, the chain cases could not tell the active page's topic
  // from the other element's.
  ASSERT_NE(blur, negative);
  // A page id of 0 together with a stored chain opens the chain mode. There the first element is
  // active on opening, so "Negative | Blur" is expected to ask for the topic of the negative and
  // not for that of the blur.
  const struct {
    const char* what;
    int pageId;
    const wchar_t* chain;  // chain mode: the stored chain
    bool onPage;           // F1 on the page instead of the Preview button
    UINT topic;
  } cases[] = {
      {"one filter, button", kBlurPage, nullptr, false, blur},
      {"one filter, page", kBlurPage, nullptr, true, blur},
      {"chain, button", 0, L"Negative | Blur", false, negative},
      {"chain, page", 0, L"Negative | Blur", true, negative},
  };
  SetHelpTopicOpener(RecordHelpRequest);
  for (const auto& c : cases) {
    // Stored before the dialog is built, since the dialog takes its chain from there when it
    // opens.
    if (c.chain != nullptr) StoreLastUsed(c.chain);
    CFilterDialog2 dialog(Owner(), c.pageId);
    dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
    g_helpRequests.clear();
    HWND pressedOn = nullptr, owner = nullptr;
    WhenReady([&] { return dialog.m_hWnd != nullptr && dialog.GetActivePage() != nullptr; },
              [&] {
                const HWND page = dialog.GetActivePage()->m_hWnd;
                pressedOn = c.onPage ? page : ::GetDlgItem(dialog.m_hWnd, CFilterDialog2::kPreviewId);
                owner = c.onPage ? page : dialog.m_hWnd;
                ::SetFocus(pressedOn);
                kp::ui::InjectKey(VK_F1, true);
                kp::ui::InjectKey(VK_F1, false);
                // Cancel waits until the injected keys have been handled. Pressed at once, it
                // could close the dialog before F1 reaches the focused window, and no request
                // would be recorded.
                null_host::WhenIdle([&] { Press(dialog.m_hWnd, IDCANCEL); });
              });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
    ASSERT_EQ(g_helpRequests.size(), 1u) << c.what;
    EXPECT_EQ(g_helpRequests[0].topic, c.topic) << c.what;
    EXPECT_EQ(g_helpRequests[0].owner, owner) << c.what;
  }
  SetHelpTopicOpener(nullptr);
}

// Without the application's help the request ends in the notice that no help can be shown.
TEST_F(FilterDialogTest, HelpWithoutTheApplicationShowsThatNoHelpIsAvailable) {
  Image source(Load(MakePhoto(dir_ / "a.png", "32x24")));
  const HIMAGE images[] = {source.Get()};
  CFilterDialog2 dialog(Owner(), kBlurPage);
  dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
  std::string printed;
  WhenReady([&] { return dialog.m_hWnd != nullptr; },
            [&] {
              // The notice is modal, so the WM_HELP sent below does not return until it is
              // dismissed. The Return key that dismisses it must therefore be queued beforehand;
              // queued afterwards, it would never be reached.
              null_host::WhenIdle([] {
                kp::ui::InjectKey(VK_RETURN, true);
                kp::ui::InjectKey(VK_RETURN, false);
              });
              // The headless host writes the text of the notice to the error stream, so the
              // capture has to enclose the whole call that shows it.
              testing::internal::CaptureStderr();
              HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 0, dialog.m_hWnd, 0, {}};
              ::SendMessageW(dialog.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
              printed = testing::internal::GetCapturedStderr();
              Press(dialog.m_hWnd, IDCANCEL);
            });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_NE(printed.find(kp::WideToUtf8(Text(30694))), std::string::npos) << printed;
}

TEST_F(FilterDialogTest, TheSwitchKeyEndsTheModalDialogForTheLiveOneWithItsSettings) {
  const fs::path photo = MakePhoto(dir_ / "a.png", "32x24");
  Image source(Load(photo));
  CFilterDialog2 dialog(Owner(), kBlurPage);
  const HIMAGE images[] = {source.Get()};
  dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
  WhenReady([&] { return dialog.m_hWnd != nullptr; },
            [&] {
              // The strength is set in the queue directly, without the page, so the value found
              // after the switch must come from the dialog's own queue.
              dialog.Queue().SetIntParam(0, L"Blur", 7);
              Press(dialog.m_hWnd, CFilterDialog2::kSwitchId);
            });
  EXPECT_EQ(dialog.DoModal(), CFilterDialog2::kSwitchResult);
  EXPECT_EQ(dialog.GetEndCode(), CFilterDialog2::kEndSwitch);
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Filters\\Blur\\ModalChange", L"Blur", -1, -1, 1000, 0), 7)
      << "the switch keeps the settings for the other mode";
  // Switching stores the settings under a key of its own and leaves the last used ones alone: the
  // -1 is the default, meaning that nothing was written there.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Filters\\Blur\\LastUsed", L"Blur", -1, -1, 1000, 0), -1);
}

TEST(FilterDialogPlace, TheLiveDialogReopensAtTheCornerNearestToWhereItWas) {
  const RECT monitor{0, 0, 1920, 1080};
  const SIZE size{300, 200};
  // Each case goes both ways. The window {1500, 100, 1800, 300} lies at the upper right of the
  // monitor, so it is quadrant 2 with the corner (1800, 100); from that corner a size of 300 by
  // 200 leads back to left 1500 and bottom 300, the window it started from.
  const struct {
    RECT window;
    int quadrant;
    POINT corner;
  } cases[] = {
      {{100, 100, 400, 300}, 1, {100, 100}},
      {{1500, 100, 1800, 300}, 2, {1800, 100}},
      {{100, 800, 400, 1000}, 3, {100, 1000}},
      {{1500, 800, 1800, 1000}, 4, {1800, 1000}},
  };
  for (const auto& c : cases) {
    POINT corner{};
    EXPECT_EQ(CFilterDialog2::QuadrantOf(c.window, monitor, &corner), c.quadrant);
    EXPECT_TRUE(corner.x == c.corner.x && corner.y == c.corner.y) << c.quadrant;
    const RECT again = CFilterDialog2::RectFromCorner(corner, c.quadrant, size);
    EXPECT_TRUE(again.left == c.window.left && again.top == c.window.top && again.right == c.window.right &&
                again.bottom == c.window.bottom)
        << c.quadrant;
  }
  // Quadrants run from 1 to 4 in the cases above; 7 stands for a damaged stored value and gives a
  // rectangle without width.
  const RECT none = CFilterDialog2::RectFromCorner(POINT{5, 5}, 7, size);
  EXPECT_EQ(none.right - none.left, 0) << "an unknown quadrant places nothing";
}

TEST_F(FilterDialogTest, F10ReleasedInTheDialogSwitchesModesUnlessTheMouseIsCaptured) {
  Image source(Load(MakePhoto(dir_ / "a.png", "32x24")));
  // With the mouse captured F10 must do nothing, so that round is ended by Cancel; in the other
  // round the key itself ends the dialog with the switch result.
  for (const bool captured : {true, false}) {
    SCOPED_TRACE(captured);
    CFilterDialog2 dialog(Owner(), kNegativePage);
    const HIMAGE images[] = {source.Get()};
    dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
    WhenReady([&] { return dialog.m_hWnd != nullptr; },
              [&, captured] {
                ::SetFocus(::GetDlgItem(dialog.m_hWnd, CFilterDialog2::kApplyId));
                if (captured) ::SetCapture(owner_);
                null_host::PressKey(0x79);
                if (captured) {
                  ::ReleaseCapture();
                  // Nothing else would end the dialog in this round. Had F10 switched modes in
                  // spite of the capture, DoModal would return kSwitchResult and the comparison
                  // below would fail.
                  null_host::WhenIdle([&] { Press(dialog.m_hWnd, IDCANCEL); });
                }
              });
    EXPECT_EQ(dialog.DoModal(), captured ? IDCANCEL : CFilterDialog2::kSwitchResult);
  }
}

TEST_F(FilterDialogTest, TheLiveDialogShowsItsResultInTheViewAndTellsItHowItEnded) {
  const fs::path photo = MakePhoto(dir_ / "a.png", "32x24");
  Image source(Load(photo));
  TestView view;
  view.histogram = FALSE;
  // The stored option says the histogram is on while the view has it off. The two must differ,
  // otherwise neither showing it on opening nor restoring it on closing could be seen.
  KbaSaveRegBOOLW(L"Dialogs\\Filters\\Negative", L"histogram", 1, 0);
  for (const int button : {CFilterDialog2::kApplyId, IDCANCEL}) {
    SCOPED_TRACE(button);
    view.closed.clear();
    // Each dialog's own result is waited for, not the one before it showed.
    view.updates = 0;
    // The live dialog is modeless: Create returns while it stays open, so the object is kept on
    // the heap and the test itself destroys the window and then deletes it at the end of each
    // round.
    auto* dialog = new CFilterDialog2(&view, kNegativePage, nullptr, -1, TRUE);
    const HIMAGE images[] = {source.Get()};
    dialog->AddImages(images, nullptr, nullptr, 1, 1, CFilterDialog2::kKeepPaletteOut);
    ASSERT_TRUE(dialog->Create(&view));
    EXPECT_TRUE(view.histogram) << "the stored histogram shows while the dialog is open";
    // There is no modal loop here to run callbacks, so the test pumps the messages itself and
    // sleeps between turns to let the worker compute. 6000 turns of 10 ms allow about a minute,
    // and the loop ends with the first update.
    for (int i = 0; i < 6000 && view.updates == 0; ++i) {
      PumpMessages(nullptr, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(view.updates, 0) << "the view shows the result";
    Image live(dialog->GetCurrentResult());
    ASSERT_NE(live.Get(), 0u);
    // A negative turns each sample v into 255 - v, so 200 becomes 55; one sample is enough to tell
    // the result from the source.
    EXPECT_EQ(At(live.Get(), 0, 0, 0), 255 - At(source.Get(), 0, 0, 0));
    EXPECT_EQ(::GetDlgItem(dialog->m_hWnd, 21144) != nullptr && ::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, 21144)),
              false);
    // The buttons of the settings row and the ending buttons lie under no other shown child.
    for (const int id : {20958, 21142, 21141, IDCANCEL}) {
      RECT button{};
      ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, id), &button);
      for (HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT other{}, common{};
        ::GetWindowRect(child, &other);
        // The button itself and hidden children are left out. IntersectRect reports only an
        // overlap with an area, so neighbours that merely share an edge pass.
        if (::GetDlgCtrlID(child) == id || !::IsWindowVisible(child)) continue;
        EXPECT_FALSE(::IntersectRect(&common, &button, &other)) << id << " lies under " << ::GetDlgCtrlID(child);
      }
    }
    // Without a preview of its own the page moves up into the preview's place.
    RECT previewPlace{}, sheet{};
    ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, 21144), &previewPlace);
    ::GetWindowRect(::GetParent(dialog->GetActivePage()->m_hWnd), &sheet);
    // The preview's item is hidden in this mode but keeps its rectangle, which serves as the mark
    // the page has to reach.
    EXPECT_EQ(sheet.top, previewPlace.top);
    // The options: translucency on the dialog itself, the displays handed to the view.
    dialog->OnOptionsCommand(CFilterDialog2::kTransparentCommand);
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    ::GetLayeredWindowAttributes(dialog->m_hWnd, &key, &alpha, &flags);
    EXPECT_TRUE(dialog->IsTransparent());
    // 85 per cent of 255 is 216.75, rounded to 217.
    EXPECT_EQ(alpha, 217) << "85 per cent";
    dialog->OnOptionsCommand(CFilterDialog2::kTransparentCommand);
    EXPECT_FALSE(dialog->IsTransparent());
    view.commands.clear();
    dialog->OnOptionsCommand(CFilterDialog2::kBlowoutCommand);
    // No messages are pumped between the command and this check, so the dialog has to hand it to
    // the view directly, under the same id.
    EXPECT_EQ(view.commands, std::vector<UINT>{CFilterDialog2::kBlowoutCommand});
    Press(dialog->m_hWnd, button);
    // The closing message is posted to the view, so it arrives only when the queue is pumped;
    // without this the list would still be empty.
    PumpMessages(nullptr, 0, 0);
    EXPECT_EQ(view.closed, std::vector<WPARAM>{button == IDCANCEL ? 1u : 0u});
    dialog->DestroyWindow();
    delete dialog;
    EXPECT_FALSE(view.histogram) << "closing without touching the option gives the view its own state back";
  }
}

// The Format page is told the target's format, whose list it locks, and the depth the save
// keeps: 24 bits while the editor saves in 24 bits, the stored choice otherwise.
TEST_F(FilterDialogTest, SavingWithFormatOptionsOpensTheFormatPageAndGivesTheFormatChosen) {
  const fs::path photo = MakePhoto(dir_ / "a.png", "32x24");
  Image source(Load(photo));
  const struct {
    // In the first case the stored 8 bits must give way to the editor's 24; in the second, with
    // the editor's setting off, the stored 8 stays. Storing 8 both times leaves the editor's
    // setting as the sole cause of the difference.
    BOOL save24;
    int storedMode, mode;
  } cases[] = {{TRUE, 8, 24}, {FALSE, 8, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save24);
    coordinator_.SetEditorSave24(c.save24);
    {
      // The queue serves just to write the settings where the Format page looks for its last used
      // ones, so it must be saved before the dialog is built.
      CFilterQueue stored;
      ASSERT_TRUE(LoadChainText(stored, L"Format PFFormat=" + std::to_wstring(c.storedMode)));
      stored.SaveElement(0, L"Dialogs\\Convert\\Format\\LastUsed");
    }
    tagKbaFormatInfo format{};
    format.format_id = KIMGetFormatFileNDAW(L"out.png");
    ASSERT_NE(format.format_id, 0u);
    CFilterDialog2 dialog(Owner(), 0, &format);
    EXPECT_TRUE(dialog.IsFormatSaveMode());
    EXPECT_EQ(dialog.GetPageId(), CFilterDialog2::kFormatPage) << "a format record opens the Format page";
    const fs::path target = dir_ / "out.png";
    dialog.AddImageForSave(source.Get(), L"a.png", Wide(target).c_str());
    BOOL listEnabled = TRUE;
    int mode = -1;
    WhenReady([&] { return dialog.m_hWnd != nullptr && dialog.GetActivePage() != nullptr; },
              [&] {
                const HWND list = ::GetDlgItem(dialog.GetActivePage()->m_hWnd, CFormatFilterPage::kFormatList);
                listEnabled = ::IsWindowEnabled(list);
                // Read from the queue before Apply is pressed, so it shows the depth the page
                // opened with.
                dialog.Queue().GetIntParam(0, L"PFFormat", &mode, 0);
                Press(dialog.m_hWnd, CFilterDialog2::kApplyId);
              });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(listEnabled) << "the save chose the format";
    EXPECT_EQ(mode, c.mode);
    tagKbaFormatInfo chosen{};
    Image result(dialog.GetFirstResult(&chosen));
    EXPECT_EQ(chosen.format_id, format.format_id);
    // Reducing the picture to 8 bits may change its colours, so its pixels are compared with the
    // source only when 24 bits are kept.
    if (c.mode == 24) EXPECT_TRUE(SamePixels(result.Get(), source.Get()));
  }
}

TEST(FilterChainEditing, OutputElementsStayAtTheEnd) {
  constexpr int kCurves = 10389, kBorder = 10375, kFormat = 10020, kFormatWeb = 10384, kPath = 10058;
  // current is the index of the selected element, -1 for none; expected is the index to insert at,
  // where -1 means append. With {kCurves, kFormat, kPath} and the path selected at 2, a border
  // goes to 1, in front of both outputs and not just in front of the selected one.
  const struct {
    const char* what;
    std::vector<int> chain;
    int current, chosen, expected;
  } cases[] = {
      {"after the current element", {kCurves, kFormat, kPath}, 0, kBorder, 1},
      {"before the outputs when one is current", {kCurves, kFormat, kPath}, 2, kBorder, 1},
      {"a format before the rename", {kCurves, kPath}, 0, kFormat, 1},
      {"an element before the rename", {kCurves, kPath}, 1, kBorder, 1},
      {"at the front of an empty chain", {}, -1, kBorder, 0},
      {"at the front with nothing current", {kCurves}, -1, kBorder, 0},
      {"appended to an empty chain once one is current", {}, 0, kBorder, -1},
      {"a rename always last", {kCurves, kFormat}, 0, kPath, -1},
      {"a format appended without a rename", {kCurves}, 0, kFormatWeb, -1},
      {"before a format at the end", {kCurves, kFormat}, 1, kBorder, 1},
      {"after the last ordinary element", {kCurves, kBorder}, 1, kCurves, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFilterDialog2::InsertPosition(c.chain, c.current, c.chosen), c.expected) << c.what;
  }
}

TEST_F(FilterDialogTest, TheChainListAddsRemovesMovesAndSwitchesElements) {
  StoreLastUsed(L"Negative | Path PPFolderR=1 PPFolder=out");
  const std::wstring photo = Wide(MakePhoto(dir_ / "a.jpg"));
  const wchar_t* names[] = {photo.c_str()};
  CFilterDialog2 dialog(Owner(), 0);
  dialog.AddFiles(names, nullptr, 1);
  // Four of the five entries are the chain's command ids; the fourth, chains[3], holds a single 0
  // or 1, whether element 0 is switched on. upEnabled gets its own fourth entry in the same step,
  // from the selected rename.
  std::vector<std::vector<int>> chains;
  std::vector<BOOL> upEnabled;
  // Reads the queue and not the rows of the list, so it proves that a button changed the chain
  // that will be run and not merely its display.
  const auto record = [&] {
    std::vector<int> commands;
    for (int i = 0; i < dialog.Queue().GetCount(); ++i) commands.push_back(dialog.Queue().GetCommandId(i));
    chains.push_back(commands);
    upEnabled.push_back(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, 21175)));
  };
  const auto list = [&] { return ::GetDlgItem(dialog.m_hWnd, 21120); };
  // Each step runs in a turn of its own, since a press may open another dialog or rebuild the
  // pages, and the next step has to find that finished.
  std::vector<std::function<void()>> steps = {
      [&] {
        record();                                   // [Negative, Path], Negative current
        Press(dialog.m_hWnd, 20855);                // add: the add-filter dialog opens
      },
      [&] {
        const HWND open = ActiveDialog();
        CWnd* wnd = CWnd::FromHandlePermanent(::GetDlgItem(open, CFilterAddDialog::kListId));
        auto* addList = dynamic_cast<CFilterListCtrl*>(wnd);
        for (int i = 0; addList != nullptr && i < addList->GetItemCount(); ++i) {
          // The row is found by its icon number, which for the blur equals the command id expected
          // in the queue below, so the order of the rows in the add dialog does not matter.
          if (addList->GetItem(i)->icon == 10374) addList->SetCurrent(i, TRUE, TRUE, TRUE);  // Blur
        }
        Press(open, IDOK);
      },
      [&] { record(); },                            // [Negative, Blur, Path], Blur current
      [&] {
        Press(dialog.m_hWnd, 21175);                // up: [Blur, Negative, Path]
      },
      [&] {
        record();
        auto* chainList = dynamic_cast<CFilterListCtrl*>(CWnd::FromHandlePermanent(list()));
        // Setting the check from code changes the row alone, so the notification a click would
        // cause is sent by hand after it. It is what makes the dialog switch the element off in
        // its queue.
        chainList->SetItemCheck(0, 0);  // as a click on its check box leaves it
        ::SendMessageW(dialog.m_hWnd, WM_EXTLIST_NOTIFY, MAKEWPARAM(21120, kExtListCheckToggled), 0);
        chains.push_back({dialog.Queue().IsElementEnabled(0)});
        // Row 2 is the Path element. Moving it up would leave an ordinary element behind the
        // rename, so the button has to be disabled while it is selected.
        chainList->SetCurrent(2, TRUE, TRUE, TRUE);   // the rename cannot move up
        upEnabled.push_back(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, 21175)));
        chainList->SetCurrent(0, TRUE, TRUE, TRUE);
        Press(dialog.m_hWnd, 21147);                // remove the blur, switched off
      },
      [&] {
        record();
        Press(dialog.m_hWnd, IDCANCEL);
      },
  };
  // Each step waits for the preview of the one before.
  size_t next = 0;
  // Ready when another dialog has come to the front, or when the result half of the preview has
  // finished its work. The first condition lets the step for the add dialog run while the filter
  // dialog waits beneath it.
  const std::function<bool()> settled = [&] {
    const HWND active = ActiveDialog();
    return dialog.m_hWnd != nullptr && (active != dialog.m_hWnd || !dialog.GetPreview()->Second().IsBusy());
  };
  // Runs one step and then queues itself for the next as long as one remains. It is captured by
  // reference, so it must outlive DoModal; the last step presses Cancel and nothing is queued
  // after it.
  std::function<void()> run = [&] {
    if (next < steps.size()) steps[next++]();
    if (next < steps.size()) WhenReady(settled, run);
  };
  WhenReady(settled, run);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  constexpr int kNegative = 10414, kBlur = 10374, kPath = 10058;
  ASSERT_EQ(chains.size(), 5u);
  EXPECT_EQ(chains[0], (std::vector<int>{kNegative, kPath}));
  EXPECT_EQ(chains[1], (std::vector<int>{kNegative, kBlur, kPath})) << "added after the current element";
  EXPECT_EQ(chains[2], (std::vector<int>{kBlur, kNegative, kPath}));
  EXPECT_EQ(chains[3], (std::vector<int>{0})) << "the unchecked element is off";
  EXPECT_EQ(chains[4], (std::vector<int>{kNegative, kPath}));
  ASSERT_EQ(upEnabled.size(), 5u);
  EXPECT_FALSE(upEnabled[3]) << "the rename stays last";
}

TEST_F(FilterDialogTest, SeveralFilesShowTheirColumnWhoseRemoveButtonTakesThemOut) {
  StoreLastUsed(L"Negative");
  const std::wstring a = Wide(MakePhoto(dir_ / "a.jpg", "64x48")), b = Wide(MakePhoto(dir_ / "b.jpg", "80x40"));
  const wchar_t* names[] = {a.c_str(), b.c_str()};
  CFilterDialog2 dialog(Owner(), 0);
  dialog.AddFiles(names, nullptr, 2);
  std::wstring caption, second;
  BOOL applyAllShown = FALSE;
  int rows = 0;
  std::vector<std::function<void()>> steps = {
      [&] {
        caption = ItemText(dialog.m_hWnd, CFilterDialog2::kApplyId);
        applyAllShown = ::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, CFilterDialog2::kApplyAllId));
        // The file column is found by its window class, and its list is then looked up inside it.
        // If the list is missing, rows becomes -1 and the test fails below without following a
        // null pointer.
        const HWND strip = ::FindWindowExW(dialog.m_hWnd, nullptr, L"KDA_WND_MASSFILE", nullptr);
        auto* list = dynamic_cast<CExtListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(strip, 387)));
        rows = list != nullptr ? list->GetItemCount() : -1;
        if (list != nullptr) list->SetCurrent(1, TRUE, TRUE, TRUE);  // the second file
        second = dialog.Queue().GetCurrentFile() != nullptr ? dialog.Queue().GetCurrentFile()->GetSourcePath() : L"";
        // Takes out the file just selected, the second; the next step presses the same button for
        // the one that remains. No step presses Cancel, so the IDCANCEL below can come only from
        // the file list running empty.
        Press(strip, CMassFileWnd2::kRemoveId);
      },
      [&] { Press(::FindWindowExW(dialog.m_hWnd, nullptr, L"KDA_WND_MASSFILE", nullptr), CMassFileWnd2::kRemoveId); },
  };
  size_t next = 0;
  std::function<void()> run = [&] {
    if (next < steps.size()) steps[next++]();
    if (next < steps.size()) null_host::WhenIdle(run);
  };
  WhenReady([&] { return dialog.m_hWnd != nullptr; }, run);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "taking out the last file cancels the dialog";
  EXPECT_EQ(caption, Text(30553));
  EXPECT_TRUE(applyAllShown);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(second, b) << "the file chosen in the column becomes the current one";
  EXPECT_TRUE(dialog.Queue().GetFileList()->empty());
}

TEST_F(FilterDialogTest, ChainPresetsKeepTheSuitesRegistryLayout) {
  StoreLastUsed(L"Negative");
  const std::wstring photo = Wide(MakePhoto(dir_ / "a.jpg"));
  const wchar_t* names[] = {photo.c_str()};
  CFilterDialog2 dialog(Owner(), 0);
  dialog.AddFiles(names, nullptr, 1);
  std::vector<std::function<void()>> steps;
  // Each save asks a name; the delete asks whether.
  for (const wchar_t* name : {L"Warm", L"Cool", L"Mono"}) {
    steps.push_back([&dialog] { Press(dialog.m_hWnd, 21065); });
    // The name is captured by value because the step runs long after the loop variable is gone;
    // the dialog is captured by reference and outlives all the steps.
    steps.push_back([name] {
      ::SetDlgItemTextW(ActiveDialog(), CPresetSaveDialog::kNameId, name);
      Press(ActiveDialog(), IDOK);
    });
  }
  std::vector<std::wstring> entries;
  steps.push_back([&dialog] {
    const HWND combo = ::GetDlgItem(dialog.m_hWnd, 21063);
    // The entry is looked up by its exact text, searching from the top, so the test does not
    // depend on how many fixed entries stand before the presets.
    const int cool = static_cast<int>(::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(L"Cool")));
    ::SendMessageW(combo, CB_SETCURSEL, cool, 0);
    Press(dialog.m_hWnd, 21064);
  });
  steps.push_back([] { Press(ActiveDialog(), IDYES); });
  steps.push_back([&] {
    const HWND combo = ::GetDlgItem(dialog.m_hWnd, 21063);
    for (int i = 0; i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[64]{};
      ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    Press(dialog.m_hWnd, IDCANCEL);
  });
  size_t next = 0;
  std::function<void()> run = [&] {
    if (next < steps.size()) steps[next++]();
    if (next < steps.size()) null_host::WhenIdle(run);
  };
  WhenReady([&] { return dialog.m_hWnd != nullptr; }, run);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The two fixed entries come first, then the presets in the order they were saved: sorted by
  // name, Mono would stand before Warm. Cool, saved between them, is gone without disturbing the
  // rest.
  EXPECT_EQ(entries, (std::vector<std::wstring>{Text(31107), Text(31103), L"Warm", L"Mono"}));

  std::ostringstream dump;
  // Taken after DoModal has returned, so whatever the dialog stores while closing is part of the
  // comparison too.
  DumpKey(KbaGetRegRootKey(0, 1), L"Dialogs\\Filter2", dump);
  const fs::path golden = kelvo::test::SourceDir() / "klu/filters/tests/data/chain_presets.txt";
  // With this variable set, the stored text is replaced by the dump of this run before it is read,
  // so the comparison then passes by itself. Use it after an intended change of the layout and
  // look at the difference in the file.
  if (std::getenv("KELVO_WRITE_GOLDENS") != nullptr) kelvo::test::WriteFileBytes(golden, dump.str());
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(dump.str(), expected.str());
}

// Sized larger, the dialog keeps its children where their edges hold them: the preview grows
// both ways, the chain column follows the right edge and grows down, the file column grows
// down, the page follows the bottom and keeps the middle, the rows below follow the bottom.
TEST_F(FilterDialogTest, SizingKeepsTheChildrenAnchoredToTheirEdges) {
  StoreLastUsed(L"Negative | Blur");
  const fs::path a = MakePhoto(dir_ / "a.jpg"), b = MakePhoto(dir_ / "b.jpg");
  CFilterDialog2 dialog(Owner(), 0);
  const std::wstring paths[] = {Wide(a), Wide(b)};
  const wchar_t* names[] = {paths[0].c_str(), paths[1].c_str()};
  dialog.AddFiles(names, nullptr, 2);
  // The width grows by an even number, so the half of it by which the centred page moves is a
  // whole 60 pixels.
  constexpr int kWider = 120, kTaller = 90;
  struct Moved {
    const char* what;
    HWND window;
    RECT before;
    int left, top, right, bottom;  // how far each edge is to move
  };
  std::vector<Moved> moved;
  // Gives screen coordinates. The sizing below keeps the window's upper left corner in place, so
  // each difference comes from the layout and not from the dialog having moved.
  const auto rectOf = [&](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
  };
  const auto item = [&](int id) { return ::GetDlgItem(dialog.m_hWnd, id); };
  // Both pages must exist before anything is measured, since the page sheet is reached through the
  // active page.
  WhenReady([&] { return dialog.m_hWnd != nullptr && dialog.GetPageCount() == 2; },
            [&] {
              const HWND sheet = ::GetParent(dialog.GetActivePage()->m_hWnd);
              const HWND files = ::FindWindowExW(dialog.m_hWnd, nullptr, L"KDA_WND_MASSFILE", nullptr);
              // Equal offsets on opposite edges mean that the child moves, an offset on the right
              // or bottom edge alone means that it grows. The checks below address rows 0, 1, 7
              // and 8 by index, so a new row belongs at the end.
              moved = {
                  {"preview", dialog.GetPreview()->m_hWnd, {}, 0, 0, kWider, kTaller},
                  {"chain list", item(21120), {}, kWider, 0, kWider, kTaller},
                  {"add button", item(20855), {}, kWider, 0, kWider, 0},
                  {"chain presets", item(21063), {}, kWider, kTaller, kWider, kTaller},
                  {"page presets", item(21140), {}, 0, kTaller, 0, kTaller},
                  {"progress", item(CFilterDialog2::kProgressId), {}, 0, kTaller, kWider, kTaller},
                  {"cancel", item(IDCANCEL), {}, kWider, kTaller, kWider, kTaller},
                  {"page", sheet, {}, kWider / 2, kTaller, kWider / 2, kTaller},
                  {"file column", files, {}, 0, 0, 0, kTaller},
              };
              // All rectangles are read before the dialog is sized; the measuring loop further
              // down compares against them.
              for (Moved& m : moved) m.before = rectOf(m.window);
              // The file column stands at the left edge, the preview and the page between it
              // and the chain column.
              RECT client{};
              ::GetClientRect(dialog.m_hWnd, &client);
              ::MapWindowPoints(dialog.m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
              EXPECT_EQ(moved[8].before.left, client.left) << "file column";
              for (const int row : {0, 7}) {
                EXPECT_GE(moved[row].before.left, moved[8].before.right) << moved[row].what;
                EXPECT_LE(moved[row].before.right, moved[1].before.left) << moved[row].what;
              }
              RECT window = rectOf(dialog.m_hWnd);
              dialog.SetWindowPos(nullptr, 0, 0, window.right - window.left + kWider,
                                  window.bottom - window.top + kTaller, SWP_NOMOVE | SWP_NOZORDER);
              for (const Moved& m : moved) {
                const RECT now = rectOf(m.window);
                EXPECT_EQ(now.left - m.before.left, m.left) << m.what;
                EXPECT_EQ(now.top - m.before.top, m.top) << m.what;
                EXPECT_EQ(now.right - m.before.right, m.right) << m.what;
                EXPECT_EQ(now.bottom - m.before.bottom, m.bottom) << m.what;
              }
              // A chain made anew makes a new page sheet, in the sized window's place, which
              // follows the next sizing too.
              const RECT sized = rectOf(sheet);
              ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(21147, BN_CLICKED), 0);
              // The remove command was sent and not posted, so the chain is already rebuilt here.
              // The old sheet may be gone with it, which is why its place was read beforehand and
              // the new sheet is looked up through the active page.
              ASSERT_EQ(dialog.GetPageCount(), 1);
              const HWND again = ::GetParent(dialog.GetActivePage()->m_hWnd);
              const RECT made = rectOf(again);
              EXPECT_EQ(made.left, sized.left);
              EXPECT_EQ(made.top, sized.top);
              window = rectOf(dialog.m_hWnd);
              dialog.SetWindowPos(nullptr, 0, 0, window.right - window.left + 40, window.bottom - window.top + 40,
                                  SWP_NOMOVE | SWP_NOZORDER);
              // The same anchoring with other numbers: 40 wider moves the centred page by 20, 40
              // taller moves it down by the full 40.
              EXPECT_EQ(rectOf(again).left - made.left, 20);
              EXPECT_EQ(rectOf(again).top - made.top, 40);
              Press(dialog.m_hWnd, IDCANCEL);
            });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The table is filled inside the callback, so an empty one would mean that none of the
  // measurements took place.
  EXPECT_FALSE(moved.empty());
}

TEST_F(FilterDialogTest, AChainOverFilesWritesEachAndLeavesTheOnesNotDone) {
  const fs::path out = dir_ / "out";
  // The Path element sends the results into a folder apart from the sources, so the names found
  // there are exactly the files that were written.
  StoreLastUsed(L"Negative | Path PPFolderR=1 PPFolder=" + Wide(out));
  // Each case gives the answers to the question and what must follow: the files written and the
  // ones still listed. The damaged file stands in the middle, so a.jpg shows what happened before
  // the question and c.jpg whether the run went on after it.
  struct Case {
    const char* what;
    std::vector<int> answers;  // to the question on the damaged file, in order
    std::vector<std::string> written;
    INT_PTR ended;  // IDOK when every file was done, 0 while the dialog is still open
    std::vector<std::string> left;
  } const cases[] = {
      {"skip writes the rest", {IDIGNORE}, {"a.jpg", "c.jpg"}, 0, {"b.jpg"}},
      {"stop keeps the rest listed", {IDCANCEL}, {"a.jpg"}, 0, {"b.jpg", "c.jpg"}},
      {"retry asks again", {IDRETRY, IDIGNORE}, {"a.jpg", "c.jpg"}, 0, {"b.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, since files written by the case before would otherwise count as
    // results of this one.
    fs::remove_all(out);
    const fs::path in = dir_ / "in";
    fs::create_directories(in);
    MakePhoto(in / "a.jpg");
    // Text under a photo's name is found like the other files but cannot be decoded, which brings
    // up the question on each attempt.
    kelvo::test::WriteFileBytes(in / "b.jpg", "not a photo");
    MakePhoto(in / "c.jpg");
    listener_.heard.clear();
    CFilterDialog2 dialog(Owner(), 0);
    const std::wstring paths[] = {Wide(in / "a.jpg"), Wide(in / "b.jpg"), Wide(in / "c.jpg")};
    const wchar_t* names[] = {paths[0].c_str(), paths[1].c_str(), paths[2].c_str()};
    dialog.AddFiles(names, nullptr, 3);
    EXPECT_TRUE(dialog.HasSeveralFiles());
    size_t answered = 0;
    std::vector<std::string> left;
    // Answers the question on the damaged file as often as it comes, then, once the run is
    // over, reads what stays listed and closes the dialog.
    std::function<void()> answer = [&] {
      const HWND active = ActiveDialog();
      // The question is recognised by its Retry button. In the last case the first answer is
      // Retry, the file fails again, and the second question gets Ignore, so answered ends at 2.
      if (answered < c.answers.size() && ::GetDlgItem(active, IDRETRY) != nullptr) Press(active, c.answers[answered++]);
      // Comes back later as long as an answer is still owed or the progress window exists. The
      // short sleep gives the worker time instead of spinning, and going through the idle callback
      // keeps the messages flowing.
      if (answered < c.answers.size() || ::FindWindowW(L"WND_KDAPUBLISHPROGRESS", nullptr) != nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        null_host::WhenIdle(answer);
        return;
      }
      // Files that were done have left the list, so what remains are the ones skipped or never
      // reached: after stopping at b.jpg these are b.jpg and c.jpg.
      for (const auto& file : *dialog.Queue().GetFileList()) {
        left.push_back(fs::path(file->GetSourcePath()).filename().string());
      }
      Press(dialog.m_hWnd, IDCANCEL);
    };
    WhenReady([&] { return dialog.m_hWnd != nullptr; },
              [&] {
                Press(dialog.m_hWnd, CFilterDialog2::kApplyAllId);
                null_host::WhenIdle(answer);
              });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answered, c.answers.size());
    // The folder may not exist if nothing was written, so its absence is read as an empty list and
    // compared like any other.
    EXPECT_EQ(fs::exists(out) ? FileNames(out) : std::vector<std::string>{}, c.written);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(listener_.heard, (std::vector<bool>{true, false})) << "the batch began and ended once";
    fs::remove_all(in);
  }
}

}  // namespace
