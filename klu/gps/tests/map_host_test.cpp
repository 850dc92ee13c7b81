// SPDX-License-Identifier: GPL-3.0-or-later
// The position picker over the map host on the headless host, its browser on a scripted page
// that records the page calls and answers them: the position given comes back after OK; a
// "LOC:" navigation is cancelled and read; the suite's page waits on its timer before the
// marker is placed, and a position at 0, 0 removes it; the second web map's page gets its mark
// placed once and moved after, and its bridge calls set the position; the map server's page
// gets its fourteen arguments; a title with "|" counts only on the map server; tracks are drawn.
// The show-on-map dialog marks the current photo's position, removes the marker for a photo
// without one, shows the map server without a centre near 0, 0 and keeps a changed link on Cancel.
// The GPS import dialog draws its loaded track on the suite's page and writes a position
// clicked on the map into the photo, as exiftool reads it.
#include "klu/gps/gps_from_map_dialog.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/gps/map_options_panel.h"
#include "klu/gps/map_pages.h"
#include "klu/gps/show_gps_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/shell/options/registry_values.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// One call the page got: the object path, the function or value name, the argument list.
struct PageCall {
  // The arguments stay as raw script text, so a string argument keeps its quotes and the numbers
  // read as the browser wrote them.
  std::wstring path, name, arguments;
};

// Gives the text strictly between the first from and the next to behind it: a title tag pair
// around "Map" gives "Map". A missing mark gives the same empty result as nothing between the
// marks, so callers can't tell the two apart.
std::wstring Between(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
  const size_t start = text.find(from);
  if (start == std::wstring::npos) return {};
  const size_t end = text.find(to, start + from.size());
  return end == std::wstring::npos ? std::wstring() : text.substr(start + from.size(), end - start - from.size());
}

// A page that loads what its window does not cancel, takes its title from the written HTML,
// and answers the browser's calls through the test's function.
class ScriptedPage final : public kp::ui::WebPage {
 public:
  using Answer = std::function<std::optional<std::wstring>(const PageCall&)>;
  // The page keeps references to the host's answer and call list. A test can therefore change the
  // answer or clear the list while the dialog is open, and the host must outlive the page.
  ScriptedPage(kp::ui::WebPageEvents& events, Answer& answer, std::vector<PageCall>& calls)
      : events_(events), answer_(answer), calls_(calls) {}
  void LoadHtml(std::string_view html, const std::wstring& base) override {
    const std::wstring text = kp::Utf8ToWide(std::string(html));
    // The title has to be set before Load, which reports the document complete at once; a handler
    // asking for the title then would otherwise get the previous one.
    title_ = Between(text, L"<title>", L"</title>");
    Load(base);
  }
  void Navigate(const std::wstring& url) override {
    // True from the window means the navigation is cancelled. Returning here leaves address and
    // title as they were, which is what the "LOC:" test compares.
    if (events_.BeforeNavigate(url, L"", true, {}, L"")) return;
    title_.clear();
    Load(url);
  }
  bool HasDocument() const override { return !url_.empty(); }
  std::wstring Url() const override { return url_; }
  std::wstring Title() const override { return title_; }
  bool Busy() const override { return false; }
  // Works on the text of the browser's script instead of running it, so the marks searched for
  // here must match the script the browser writes, character for character. The answer is
  // delivered before this returns.
  void RunScript(const std::wstring& script, std::function<void(kp::ui::ScriptAnswer)> answer) override {
    PageCall call;
    // The object path stands in the script as the word null or as a JSON string; both null and an
    // unreadable string end as an empty path.
    const std::wstring path = Between(script, L"p=", L";if(p!==null)");
    call.path = path == L"null" ? L"" : kp::ui::ParseJsonString(path).value_or(L"");
    const std::wstring name = Between(script, L"return null;return [o[", L"]");
    // A script without the member access calls nothing. It is answered with true and left out of
    // the record, so the tests' counts hold function and value accesses only.
    if (name.empty()) {
      answer(L"true");
      return;
    }
    call.name = kp::ui::ParseJsonString(name).value_or(L"");
    // The list ends at the first closing mark, so an argument that itself contained that sequence
    // would be cut short.
    call.arguments = Between(script, L".apply(o,[", L"])];");
    // Recorded before the answer is asked for, so a call the test gives no value for still counts.
    calls_.push_back(call);
    const auto value = answer_(call);
    // The browser expects its result inside a one-element array: a test's 12 goes back as [12],
    // and no value as [null].
    answer(L"[" + value.value_or(L"null") + L"]");
  }
  // As the engine: the bridge goes into the suite's own pages, or a remote page of the named origin.
  bool ExposeBridge(const std::wstring&) override { return HasDocument() && kp::ui::IsOwnContent(url_); }
  bool ExposeBridgeToOrigin(const std::wstring&, const std::wstring& origin) override {
    return HasDocument() && SameOrigin(url_, origin);
  }
  // Plays the page's side of the bridge. The argument is JSON text, so a plain string must bring
  // its own quotes.
  void CallBridge(const std::wstring& argument) { events_.BridgeCall({argument}); }

 private:
  void Load(const std::wstring& url) {
    // The address is set first, because the window's handler runs inside DocumentComplete and may
    // ask for it.
    url_ = url;
    events_.DocumentComplete(url);
  }
  kp::ui::WebPageEvents& events_;
  Answer& answer_;
  std::vector<PageCall>& calls_;
  std::wstring url_, title_;
};

class ScriptedPages final : public kp::ui::WebPageHost {
 public:
  std::unique_ptr<kp::ui::WebPage> CreatePage(HWND, kp::ui::WebPageEvents& events,
                                              const kp::ui::WebPageOptions&) override {
    auto page = std::make_unique<ScriptedPage>(events, answer, calls);
    // A borrowed pointer to the newest page; the caller gets the ownership. Use it only inside a
    // dialog's steps, since it dangles once the page is destroyed.
    last = page.get();
    return page;
  }
  // With no value for any call the browser sees null, so a page counts as not ready until a test
  // supplies its own answer.
  ScriptedPage::Answer answer = [](const PageCall&) { return std::nullopt; };
  std::vector<PageCall> calls;
  ScriptedPage* last = nullptr;
};

constexpr wchar_t kDialogKey[] = L"Dialogs\\Filters\\GPSMap";
constexpr wchar_t kMapyUrl[] = L"http://mapy.example.org/";

class MapHostTest : public OwnedDialogTest {
 protected:
  MapHostTest() : OwnedDialogTest("Software\\KelvoMapHostTest", L"MapHostOwner") {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    // The former host is kept and put back in TearDown, because pages_ dies with the fixture and
    // must not stay installed.
    before_ = kp::ui::SetWebPageHost(&pages_);
    KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", L"key", 0);
    KbaSaveRegStringW(L"Preferences\\General", L"MapyCZURL", kMapyUrl, 0);
  }
  void TearDown() override {
    kp::ui::SetWebPageHost(before_);
    OwnedDialogTest::TearDown();
  }
  // The calls of the function since the last look, their argument lists.
  std::vector<std::wstring> Calls(const std::wstring& name) {
    // Looking doesn't empty the record. It holds the calls of the whole test up to now, so a test
    // that wants just the later ones clears pages_.calls itself.
    std::vector<std::wstring> found;
    for (const PageCall& call : pages_.calls) {
      if (call.name == name) found.push_back(call.arguments);
    }
    return found;
  }
  std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    for (const PageCall& call : pages_.calls) names.push_back(call.name);
    return names;
  }
  // Runs the dialog of the kind with the steps in its window; its result.
  INT_PTR Run(CGPSGetFromMapDlg& dialog, int kind, std::vector<std::function<void()>> steps) {
    // The map kind is passed through the registry, so it must be written before DoModal opens the
    // dialog.
    KbaSaveRegIntW(kDialogKey, L"MapIndex", kind, 0);
    // OK is posted as the last step, not sent, so that the step has returned before the dialog
    // starts to close.
    steps.push_back([&dialog] { ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0); });
    Steps(std::move(steps));
    return dialog.DoModal();
  }
  // Moves the headless host's clock, so a timer comes due without real waiting. Its effects are
  // usually looked at in the following step.
  void Tick(UINT ms) { kp::ui::null_host::AdvanceClock(ms); }
  // Holds only inside a step, while the modal dialog is the active window.
  HWND Dialog() { return ::GetActiveWindow(); }

  ScriptedPages pages_;
  kp::ui::WebPageHost* before_ = nullptr;
};

// The axis (latitude or longitude) of the dialog is the given one.
void ExpectAxis(const CGPSGetFromMapDlg& dialog, bool latitude, double degrees, double minutes, double seconds,
                int hemisphere) {
  // Values no axis can have, so a getter that leaves one unwritten fails the checks below.
  double d = -1, m = -1, s = -1;
  int h = -1;
  if (latitude) {
    dialog.GetLatitude(&d, &m, &s, &h);
  } else {
    dialog.GetLongitude(&d, &m, &s, &h);
  }
  EXPECT_NEAR(d, degrees, 1e-4);
  EXPECT_NEAR(m, minutes, 1e-4);
  // Seconds get the wider tolerance because an error in the decimal degrees grows by 3600 on its
  // way there. The hemisphere is 0 for north or east and 1 for south or west.
  EXPECT_NEAR(s, seconds, 2e-3);
  EXPECT_EQ(h, hemisphere);
}

TEST_F(MapHostTest, TheGivenPositionComesBackAfterOk) {
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  dialog.SetLatitude(33, 52, 7.5, 1);
  dialog.SetLongitude(70, 30, 0.5, 1);
  EXPECT_EQ(Run(dialog, 1, {}), IDOK);
  ExpectAxis(dialog, true, 33, 52, 7.5, 1);
  ExpectAxis(dialog, false, 70, 30, 0.5, 1);
  EXPECT_EQ(KbaLoadRegIntW(kDialogKey, L"MapIndex", 0, 0, 99999, 0), 1);
}

TEST_F(MapHostTest, ALocNavigationIsCancelledAndReadWithItsSpaces) {
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  std::wstring before, after;
  EXPECT_EQ(Run(dialog, 1,
                {[&] {
                  before = pages_.last->Url();
                  // The %20 must be decoded before the two numbers can be split. -12.5 then
                  // becomes 12 degrees 30 minutes with hemisphere 1, and 130.75 becomes 130
                  // degrees 45 minutes with hemisphere 0.
                  pages_.last->Navigate(L"LOC:-12.5%20130.75");
                  after = pages_.last->Url();
                }}),
            IDOK);
  EXPECT_EQ(after, before);
  ExpectAxis(dialog, true, 12, 30, 0, 1);
  ExpectAxis(dialog, false, 130, 45, 0, 0);
}

TEST_F(MapHostTest, OtherAddressesLoad) {
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  std::wstring after;
  Run(dialog, 1, {[&] {
        pages_.last->Navigate(L"http://elsewhere.example.org/");
        after = pages_.last->Url();
      }});
  EXPECT_EQ(after, L"http://elsewhere.example.org/");
}

TEST_F(MapHostTest, TheSuitesPageGetsItsMarkerOnceItsTimerFindsItReady) {
  KbaSaveRegIntW(kDialogKey, L"GoogleScale", 11, 0);
  // Captured by reference, so a step can turn the open page ready between two ticks.
  bool ready = false;
  pages_.answer = [&](const PageCall& call) -> std::optional<std::wstring> {
    if (call.name == L"initialized") return ready ? L"true" : L"false";
    return std::nullopt;
  };
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  dialog.SetLatitude(50, 30, 0, 0);
  dialog.SetLongitude(14, 15, 0, 1);
  std::vector<std::wstring> early, late;
  // Three periods: the page isn't ready in the first, gets its marker in the second, and must not
  // be asked again in the third. Each step looks at what the tick before it caused.
  Run(dialog, 1,
      {[&] { Tick(CGPSExtDialog::kGooglePeriod); },
       [&] {
         early = Calls(L"replaceMarkers");
         ready = true;
         Tick(CGPSExtDialog::kGooglePeriod);
       },
       [&] {
         late = Calls(L"replaceMarkers");
         // Cleared so that the count of "initialized" after the run covers the third period alone.
         pages_.calls.clear();
         Tick(CGPSExtDialog::kGooglePeriod);
       }});
  EXPECT_TRUE(early.empty());
  // 50 degrees 30 minutes north is 50.5; 14 degrees 15 minutes with hemisphere 1 is west, hence
  // -14.25.
  EXPECT_EQ(late, std::vector<std::wstring>{L"50.5,-14.25"});
  EXPECT_EQ(Calls(L"initialized").size(), 0u);  // the timer ended
}

TEST_F(MapHostTest, APositionAtZeroRemovesTheMarker) {
  pages_.answer = [](const PageCall& call) -> std::optional<std::wstring> {
    if (call.name == L"initialized") return L"true";
    return std::nullopt;
  };
  // No position is set, so the dialog starts at 0, 0. The page is ready from the first tick, which
  // must lead to one removal and no marker.
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  std::wstring address;
  Run(dialog, 1, {[&] {
        address = pages_.last->Url();
        Tick(CGPSExtDialog::kGooglePeriod);
      }});
  // The page stands at the service's address, a remote page.
  EXPECT_EQ(address, L"https://maps.googleapis.com/");
  EXPECT_EQ(Calls(L"deleteOverlays").size(), 1u);
  EXPECT_TRUE(Calls(L"replaceMarkers").empty());
}

TEST_F(MapHostTest, TheSecondMapsMarkIsPlacedOnceWithTheZoomThenMoved) {
  // The stored zoom goes into the first placing and must differ from the 12 that zoomGet answers;
  // otherwise the test couldn't tell the stored zoom from the one read back at the end.
  KbaSaveRegIntW(kDialogKey, L"MapyCZScale", 13, 0);
  pages_.answer = [](const PageCall& call) -> std::optional<std::wstring> {
    if (call.name == L"inited") return L"true";
    // The page converts degrees into its own plane coordinates. The x and y answered here must
    // turn up unchanged in the placing and mark calls.
    if (call.name == L"wgsToPP") return L"{\"x\":1330,\"y\":4021}";
    if (call.name == L"zoomGet") return L"12";
    // Only the script that makes the mark is answered with true; other eval calls get null.
    if (call.name == L"eval" && call.arguments.find(L"makeMark") != std::wstring::npos) return L"true";
    return std::nullopt;
  };
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  dialog.SetLatitude(49, 45, 0, 0);
  dialog.SetLongitude(16, 30, 0, 0);
  std::wstring address;
  std::vector<std::wstring> firstPlace, firstMarks;
  Run(dialog, 3,
      {[&] {
         address = pages_.last->Url();
         Tick(CGPSExtDialog::kMapyPeriod);
       },
       [&] {
         firstPlace = Calls(L"setMapPosition");
         firstMarks = Calls(L"addMark");
         // From here the record holds what the show-position button causes, apart from the first
         // placing.
         pages_.calls.clear();
         ::PostMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(CGPSExtDialog::kShowPositionId, BN_CLICKED), 0);
       }});
  EXPECT_EQ(address, kMapyUrl);
  EXPECT_EQ(firstPlace, std::vector<std::wstring>{L"1330,4021,13"});
  EXPECT_EQ(firstMarks, std::vector<std::wstring>{L"1330,4021,window.kluMark"});
  // The second placing passes no zoom, so the zoom the page stands at is kept, and the existing
  // mark is moved instead of a second one being added.
  EXPECT_EQ(Calls(L"setMapPosition"), std::vector<std::wstring>{L"1330,4021"});
  EXPECT_EQ(Calls(L"moveMark"), std::vector<std::wstring>{L"1330,4021,window.kluMark"});
  EXPECT_TRUE(Calls(L"addMark").empty());
  // The zoom the page reported replaces the 13 stored at the start.
  EXPECT_EQ(KbaLoadRegIntW(kDialogKey, L"MapyCZScale", 0, 0, 99, 0), 12);
}

TEST_F(MapHostTest, TheSecondMapsBridgeCallsSetThePositionWhenTheyAreOne) {
  pages_.answer = [](const PageCall& call) -> std::optional<std::wstring> {
    if (call.name == L"inited") return L"true";
    return std::nullopt;
  };
  // The start position is 1.5, 2.5 for each row, so a row expecting these values says that its
  // argument was ignored.
  const struct {
    const wchar_t* argument;
    double latitude, longitude;
  } rows[] = {
      {L"\"Loc:10.5 20.25\"", 10.5, 20.25},
      {L"{\"latNum\":-45.5,\"lonNum\":-170.75}", -45.5, -170.75},
      {L"{\"latNum\":95.5,\"lonNum\":10.5}", 1.5, 2.5},   // off the earth: ignored
      {L"{\"latNum\":49,\"lonNum\":10.5}", 1.5, 2.5},     // a whole number is no coordinate: ignored
      {L"{\"lonNum\":10.5}", 1.5, 2.5},                  // no latitude: ignored
      {L"\"no position\"", 1.5, 2.5},
  };
  for (const auto& row : rows) {
    // A new dialog for each row keeps an accepted position from passing into the next one.
    CGPSGetFromMapDlg dialog(&ownerWnd_);
    dialog.SetLatitude(1, 30, 0, 0);
    dialog.SetLongitude(2, 30, 0, 0);
    // The tick comes first so that the page is found ready and the callback registered before the
    // bridge is called.
    Run(dialog, 3, {[&] { Tick(CGPSExtDialog::kMapyPeriod); }, [&] { pages_.last->CallBridge(row.argument); }});
    double d, m, s;
    int h;
    dialog.GetLatitude(&d, &m, &s, &h);
    // Puts the parts together again: 45 degrees 30 minutes with hemisphere 1 gives -45.5.
    EXPECT_NEAR((d + m / 60 + s / 3600) * (h ? -1 : 1), row.latitude, 1e-5) << kp::WideToUtf8(row.argument);
    dialog.GetLongitude(&d, &m, &s, &h);
    EXPECT_NEAR((d + m / 60 + s / 3600) * (h ? -1 : 1), row.longitude, 1e-5) << kp::WideToUtf8(row.argument);
  }
  EXPECT_FALSE(Calls(L"addCallback").empty());
  // The calls of all rows pile up, so the front one is from the first dialog. The window object is
  // passed bare, the two names as quoted strings.
  EXPECT_EQ(Calls(L"addCallback").front(), L"window,\"KLUTest\",\"start\"");
}

TEST_F(MapHostTest, TheMapServerPageGetsItsFourteenArguments) {
  KbaSaveRegStringW(L"Preferences\\General", L"MisysLink", L"misys.example.org/", 0);
  pages_.answer = [](const PageCall& call) -> std::optional<std::wstring> {
    // A fraction that rounding would take to 25001. The 25000 expected below shows that it is cut
    // off.
    if (call.name == L"GetScale") return L"25000.7";
    if (call.name == L"SetPntColorEx") return L"true";
    return std::nullopt;
  };
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  dialog.SetLatitude(50, 6, 0, 0);
  dialog.SetLongitude(14, 24, 0, 0);
  std::wstring address;
  Run(dialog, 5,
      {[&] {
        address = pages_.last->Url();
        ::PostMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(CGPSExtDialog::kShowPositionId, BN_CLICKED), 0);
      }});
  // Searching backwards from position 0 is a test for the beginning; the centre's own digits after
  // "CENS=" are left open.
  EXPECT_EQ(address.rfind(L"http://misys.example.org/MACRO/PICT?TYP=2&CENS=", 0), 0u) << kp::WideToUtf8(address);
  EXPECT_EQ(Calls(L"GetScale"), std::vector<std::wstring>{L"0"});
  // Must stop the test on failure, since front() on an empty list is undefined.
  ASSERT_EQ(Calls(L"SetPntColorEx").size(), 1u);
  const std::wstring arguments = Calls(L"SetPntColorEx").front();
  // Cuts from the closing quote of the first argument, leaving the other thirteen to compare.
  EXPECT_EQ(arguments.substr(arguments.find(L"\",")),
            L"\",false,true,false,0,\"red\",0,1,25000,0,0,\"\",\"\",0");
  // The thirteen compared above contain no bar, so the one found here belongs to the first
  // argument.
  EXPECT_NE(arguments.find(L"|"), std::wstring::npos);
}

TEST_F(MapHostTest, ATitleWithABarSetsThePositionOnlyOnTheMapServer) {
  KbaSaveRegStringW(L"Preferences\\General", L"MisysLink", L"misys.example.org", 0);
  // Kind 5 is the map server and kind 1 the suite's page; both get the same title.
  for (const int kind : {5, 1}) {
    CGPSGetFromMapDlg dialog(&ownerWnd_);
    Run(dialog, kind, {[&] {
          // Built by hand as the browser control would report it. It is sent, not posted, because
          // it lives on this step's stack.
          SimpleBrowser::Notification note{};
          note.hdr.hwndFrom = ::GetDlgItem(Dialog(), CGPSExtDialog::kMapId);
          note.hdr.idFrom = CGPSExtDialog::kMapId;
          note.hdr.code = SimpleBrowser::TitleChange;
          note.text = L"48.25|17.5";
          ::SendMessageW(Dialog(), WM_NOTIFY, CGPSExtDialog::kMapId, reinterpret_cast<LPARAM>(&note));
        }});
    double d, m, s;
    int h;
    dialog.GetLatitude(&d, &m, &s, &h);
    // 48.25 splits into 48 degrees and 15 minutes, and only the degrees are compared. On the
    // suite's page the latitude stays at its initial 0.
    EXPECT_EQ(d, kind == 5 ? 48 : 0) << kind;
  }
}

TEST_F(MapHostTest, ATrackIsDrawnThinnedOnTheSuitesPage) {
  CGPSTrackList track;
  for (int i = 0; i < 3; ++i) {
    GPSTrackPoint point{};
    point.latitude = DegreesToTrackCoordinate(10 + i * 0.5);
    // The reference is set after the conversion, whose assignment replaces the whole coordinate
    // and would overwrite it.
    point.latitude.reference = 'S';
    point.longitude = DegreesToTrackCoordinate(20);
    point.longitude.reference = 'E';
    track.Append(point);
  }
  CGPSGetFromMapDlg dialog(&ownerWnd_);
  std::vector<std::wstring> names;
  Run(dialog, 1, {[&] {
        // Drops the calls made while the page loaded, so the sequence below belongs to the track
        // alone.
        pages_.calls.clear();
        static_cast<CGPSExtDialog&>(dialog).WebShowTrack(&track);
        names = Names();
      }});
  // The old track is removed first, even though none was drawn, and showing comes last, once the
  // points are in.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"deleteTrack", L"addTrackPoint", L"addTrackPoint", L"addTrackPoint",
                                              L"showTrack"}));
}

class ShowMapTest : public MapHostTest {
 protected:
  void SetUp() override {
    MapHostTest::SetUp();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
  }
  void TearDown() override {
    // Items go before the context they were made in, and the library is closed last. The null
    // check matters because TearDown also runs when the assertion in SetUp has failed.
    for (IKdaItem* item : items_) item->Release();
    if (context_) KdaContextClose(context_);
    KdaDone();
    MapHostTest::TearDown();
  }
  // A photo with the exiftool tags, as the browser's item.
  IKdaItem* Photo(const std::string& name, const std::vector<std::string>& tags) {
    const std::filesystem::path photo = folder_ / name;
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:gray", photo.string()}).exit_code, 0);
    std::vector<std::string> arguments{"-q", "-overwrite_original"};
    arguments.insert(arguments.end(), tags.begin(), tags.end());
    arguments.push_back(photo.string());
    // Without tags there is nothing for exiftool to write, so the picture stays as it was made,
    // without a position.
    if (!tags.empty()) {
      EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", arguments).exit_code, 0);
    }
    items_.push_back(KdaCreateShellItem(context_, photo.wstring().c_str(), 0x80000008));
    return items_.back();
  }
  INT_PTR RunShow(CShowGPSDlg& dialog, int kind, std::vector<std::function<void()>> steps) {
    KbaSaveRegIntW(L"Dialogs\\Filters\\ShowGPS", L"MapIndex", kind, 0);
    // Passes the vector's own storage, so the photos must be made before this call; adding one
    // while the dialog runs could move the array.
    dialog.SetItems(context_, items_.data(), static_cast<int>(items_.size()));
    // This dialog ends with Cancel in each test, so whatever it stores must be stored without OK.
    steps.push_back([] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
    Steps(std::move(steps));
    return dialog.DoModal();
  }
  std::wstring Text(int id) {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(::GetActiveWindow(), id, text, 512);
    return text;
  }

  tagKdaContext* context_ = nullptr;
  std::vector<IKdaItem*> items_;
  const std::filesystem::path folder_ = kelvo::test::MakeTempDir("show_gps");
};

TEST_F(ShowMapTest, TheCurrentPhotoIsMarkedAndAPhotoWithoutPositionRemovesTheMarker) {
  pages_.answer = [](const PageCall& call) -> std::optional<std::wstring> {
    if (call.name == L"initialized") return L"true";
    return std::nullopt;
  };
  // The reference S makes the latitude negative: the marker is expected at -47.5.
  Photo("placed.jpg", {"-GPSLatitude=47.5", "-GPSLatitudeRef=S", "-GPSLongitude=12.25", "-GPSLongitudeRef=E"});
  Photo("bare.jpg", {});
  CShowGPSDlg dialog(&ownerWnd_);
  std::vector<std::wstring> first, second;
  std::wstring positionText;
  RunShow(dialog, 1,
          {[&] { Tick(CGPSExtDialog::kGooglePeriod); },
           [&] {
             first = Calls(L"replaceMarkers");
             positionText = Text(CShowGPSDlg::kPositionTextId);
             pages_.calls.clear();
             // Index 1 is the photo without a position. The calls are read right afterwards in the
             // same step, so the page must be updated before SelectPhoto returns.
             dialog.SelectPhoto(1);
             second = Names();
           }});
  EXPECT_EQ(first, std::vector<std::wstring>{L"-47.5,12.25"});
  EXPECT_NE(positionText.find(L"47"), std::wstring::npos) << kp::WideToUtf8(positionText);
  EXPECT_EQ(second, std::vector<std::wstring>{L"deleteOverlays"});
}

TEST_F(ShowMapTest, APhotoNearZeroShowsTheMapServerWithoutACentre) {
  KbaSaveRegStringW(L"Preferences\\General", L"MisysLink", L"misys.example.org", 0);
  // Close to zero but not zero. The complete address is compared, so a "CENS=" part for the centre
  // would fail the test.
  Photo("near.jpg", {"-GPSLatitude=0.00000005", "-GPSLatitudeRef=N", "-GPSLongitude=0.00000005",
                     "-GPSLongitudeRef=E"});
  CShowGPSDlg dialog(&ownerWnd_);
  std::wstring address;
  RunShow(dialog, 5, {[&] { address = pages_.last->Url(); }});
  EXPECT_EQ(address, L"http://misys.example.org/MACRO/PICT?TYP=2&LIGHT=1");
}

TEST_F(ShowMapTest, AChangedLinkIsKeptOnCancel) {
  Photo("placed.jpg", {"-GPSLatitude=10", "-GPSLatitudeRef=N", "-GPSLongitude=20", "-GPSLongitudeRef=E"});
  CShowGPSDlg dialog(&ownerWnd_);
  std::wstring address;
  RunShow(dialog, 2, {[&] {
            // Read before the link is edited, to show the address made from the link in force when
            // the dialog opened.
            address = pages_.last->Url();
            // The link box sits in a sub-dialog, not in the dialog itself. Each child window is
            // asked for it, and those without it answer null.
            for (HWND child = ::GetWindow(::GetActiveWindow(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
              if (const HWND link = ::GetDlgItem(child, CGPSSubDlg::kLinkId)) {
                // Typed over the chosen entry, as the user edits the link.
                ::SendMessageW(link, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                ::SetWindowTextW(::GetDlgItem(link, CHistoryComboBox::kEditId), L"https://maps.example.net/?at={CAM_LATITUDE#F:D}");
              }
            }
          }});
  EXPECT_EQ(address.rfind(L"https://maps.example.org/maps?q=10", 0), 0u) << kp::WideToUtf8(address);
  EXPECT_EQ(LoadRegString(L"Preferences\\General", L"GPSLink", L""), L"https://maps.example.net/?at={CAM_LATITUDE#F:D}");
}

TEST_F(ShowMapTest, TheImportDialogDrawsItsTrackAndWritesAPositionClickedOnTheMap) {
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  // The import dialog keeps its map choice under a key of its own, so kDialogKey has no part here.
  KbaSaveRegIntW(L"Dialogs\\Filters\\GPS", L"MapIndex", CGPSExtDialog::kGoogleMap, 0);
  pages_.answer = [](const PageCall& call) -> std::optional<std::wstring> {
    if (call.name == L"initialized") return L"true";
    return std::nullopt;
  };
  const std::filesystem::path photo = folder_ / "walk.jpg", track = folder_ / "walk.gpx";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:gray", photo.string()}).exit_code, 0);
  // 10:04:30 lies halfway between the second and third track points. A position from the track
  // would be near 47.65, 12.55, far from the clicked one, so the two can't be confused in the
  // result.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original",
                                                          "-DateTimeOriginal=2011:06:18 10:04:30", photo.string()})
                .exit_code,
            0);
  kelvo::test::WriteFileBytes(
      track, "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
             "<trk><trkseg><trkpt lat=\"47.5\" lon=\"12.25\"><time>2011-06-18T10:00:00Z</time></trkpt>"
             "<trkpt lat=\"47.6\" lon=\"12.45\"><time>2011-06-18T10:03:00Z</time></trkpt>"
             "<trkpt lat=\"47.7\" lon=\"12.65\"><time>2011-06-18T10:06:00Z</time></trkpt></trkseg></trk></gpx>");
  // The photo's time has no zone and the track's are in UTC; with UTC as the local zone they
  // compare without a shift. tzset makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  CImportGPSDlg dialog(&ownerWnd_);
  // Must stay alive until DoModal returns, since the array below holds just a pointer into it.
  const std::wstring path = photo.wstring();
  const wchar_t* paths[] = {path.c_str()};
  dialog.SetItems(nullptr, paths, 1);
  std::vector<std::wstring> drawn;
  Steps({[&] {
           dialog.LoadTrackFiles({track.wstring()});
           // Loading may already have talked to the page; after the clearing, the counts below
           // show one drawing caused by the timer.
           pages_.calls.clear();
           Tick(CGPSExtDialog::kGooglePeriod);
         },
         [&] {
           drawn = Names();
           // Mixed case and a bare space this time, where the picker's test has capitals and %20;
           // both forms must be read.
           pages_.last->Navigate(L"Loc:-12.5 130.75");
           ClickInActive(CImportGPSDlg::kApplyId);
         }});
  const INT_PTR result = dialog.DoModal();
  // Taken back before the checks, so the zone doesn't reach the tests that follow.
  unsetenv("TZ");
  tzset();
  EXPECT_EQ(result, IDOK);
  const auto count = [&](const wchar_t* name) { return std::count(drawn.begin(), drawn.end(), std::wstring(name)); };
  EXPECT_EQ(count(L"deleteTrack"), 1);
  EXPECT_EQ(count(L"addTrackPoint"), 3);
  EXPECT_EQ(count(L"showTrack"), 1);
  // Read from the file itself: -n gives plain signed decimals and -s3 the bare values, one to a
  // line in the order asked.
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", photo.string()})
                .out,
            "-12.5\n130.75\n");
}

TEST_F(ShowMapTest, TheImportDialogReadsOnlyTheMapServersBarTitles) {
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  KbaSaveRegStringW(L"Preferences\\General", L"MisysLink", L"misys.example.org", 0);
  const std::filesystem::path photo = folder_ / "titled.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:gray", photo.string()}).exit_code, 0);
  const struct {
    int kind;
    const wchar_t* title;
    float degrees;
  } rows[] = {{5, L"48.25|17.5", 48}, {1, L"48.25|17.5", 0}, {5, L"Loc:10 20", 0}};
  for (const auto& row : rows) {
    KbaSaveRegIntW(L"Dialogs\\Filters\\GPS", L"MapIndex", row.kind, 0);
    CImportGPSDlg dialog(&ownerWnd_);
    const std::wstring path = photo.wstring();
    const wchar_t* paths[] = {path.c_str()};
    dialog.SetItems(nullptr, paths, 1);
    // One step does both: the title is handled before SendMessage returns, and the posted Cancel
    // follows.
    Steps({[&] {
      SimpleBrowser::Notification note{};
      note.hdr.hwndFrom = ::GetDlgItem(Dialog(), CGPSExtDialog::kMapId);
      note.hdr.idFrom = CGPSExtDialog::kMapId;
      note.hdr.code = SimpleBrowser::TitleChange;
      note.text = row.title;
      ::SendMessageW(Dialog(), WM_NOTIFY, CGPSExtDialog::kMapId, reinterpret_cast<LPARAM>(&note));
      ::PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
    }});
    dialog.DoModal();
    // Cancel doesn't take the position back, so the dialog object still holds what the title set.
    EXPECT_EQ(dialog.m_position.latitude_degrees, row.degrees) << row.kind << " " << kp::WideToUtf8(row.title);
  }
}

}  // namespace
