// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded browser window's own logic on the headless host, over a scripted page: the
// link protocol and its order of tests, the stored page texts, and the bridge object's calls
// to its window. The real engine is driven by the window programs of klu/tests.
#include "klu/publish/simple_browser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

// A page that loads every navigation its window does not cancel at once and answers scripts
// through the test's function.
class ScriptedPage final : public kp::ui::WebPage {
 public:
  ScriptedPage(kp::ui::WebPageEvents& events, std::function<std::wstring(const std::wstring&)>& answer)
      : events_(events), answer_(answer) {}
  void LoadHtml(std::string_view, const std::wstring& base) override { Load(base); }
  void Navigate(const std::wstring& url) override {
    if (!events_.BeforeNavigate(url, L"", true, {}, L"")) Load(url);
  }
  bool HasDocument() const override { return !url_.empty(); }
  std::wstring Url() const override { return url_; }
  std::wstring Title() const override { return L""; }
  bool Busy() const override { return false; }
  void RunScript(const std::wstring& script, std::function<void(kp::ui::ScriptAnswer)> answer) override {
    scripts.push_back(script);
    answer(answer_(script));
  }
  bool ExposeBridge(const std::wstring&) override { return HasDocument(); }

  // The page's script calls the bridge object with these JSON arguments.
  void CallBridge(const std::vector<std::wstring>& arguments) {
    inBridgeCall = true;
    events_.BridgeCall(arguments);
    inBridgeCall = false;
  }
  std::vector<std::wstring> scripts;
  bool inBridgeCall = false;  // while the engine waits for the host's return from a call

 private:
  void Load(const std::wstring& url) {
    url_ = url;
    events_.DocumentComplete(url);
  }
  kp::ui::WebPageEvents& events_;
  std::function<std::wstring(const std::wstring&)>& answer_;
  std::wstring url_;
};

class ScriptedPages final : public kp::ui::WebPageHost {
 public:
  std::unique_ptr<kp::ui::WebPage> CreatePage(HWND, kp::ui::WebPageEvents& events,
                                              const kp::ui::WebPageOptions&) override {
    auto page = std::make_unique<ScriptedPage>(events, answer);
    last = page.get();
    return page;
  }
  std::function<std::wstring(const std::wstring&)> answer = [](const std::wstring&) { return L"true"; };
  ScriptedPage* last = nullptr;
};

// The browser's parent: records the notifications and the bridge object's messages.
class Owner : public CWnd {
 public:
  std::vector<SimpleBrowser::Notification> notes;
  std::vector<std::wstring> noteTexts;  // the action text of each notification 12
  LRESULT answer = 0;                   // what the owner answers to notifications 1, 10 and 12
  std::vector<std::wstring> texts;
  std::vector<std::pair<double, double>> positions;
  const bool* pageInCall = nullptr;  // the page's flag of a bridge call in progress
  bool handledInsideCall = false;    // a host object message came while the page's call ran

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto& note = *reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
      notes.push_back(note);
      noteTexts.push_back(note.action ? note.action : L"");
      const UINT code = note.hdr.code;
      return code == SimpleBrowser::BeforeNavigate2 && answer == 2   ? 1
             : code == SimpleBrowser::MenuCommand || code == SimpleBrowser::Action ? answer
                                                                                   : 0;
    }
    if (message == SimpleBrowser::kHostObjectMessage) {
      handledInsideCall = handledInsideCall || (pageInCall && *pageInCall);
      if (lParam == 0xFF) texts.push_back(reinterpret_cast<const wchar_t*>(wParam));
      if (lParam == 0) {
        const auto* const pair = reinterpret_cast<const double*>(wParam);
        positions.emplace_back(pair[0], pair[1]);
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class BrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSimpleBrowserTest");
    KbaDeleteRegKeyRecursiveW(L"", 0);
    before_ = kp::ui::SetWebPageHost(&pages_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(browser_.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &owner_, 7));
    owner_.notes.clear();
    owner_.noteTexts.clear();
  }
  void TearDown() override {
    owner_.DestroyWindow();
    kp::ui::SetWebPageHost(before_);
  }
  // The codes of the notifications sent since the last look.
  std::vector<UINT> Codes() {
    std::vector<UINT> codes;
    for (const auto& note : owner_.notes) codes.push_back(note.hdr.code);
    owner_.notes.clear();
    owner_.noteTexts.clear();
    return codes;
  }

  kp::ui::null_host::Scope host_;
  ScriptedPages pages_;
  kp::ui::WebPageHost* before_ = nullptr;
  Owner owner_;
  SimpleBrowser browser_;
};

TEST_F(BrowserTest, CreateShowsABlankDocumentAndFailsWithoutAHostOfPagesOrOnceMade) {
  EXPECT_EQ(browser_.GetLocationURL(), L"about:blank");
  EXPECT_TRUE(browser_.GetDocument());
  browser_.Navigate(L"https://example.org/");
  ScriptedPage* const page = pages_.last;
  EXPECT_FALSE(browser_.Create(WS_CHILD, RECT{0, 0, 10, 10}, &owner_, 9)) << "made once, a browser is not made again";
  EXPECT_EQ(pages_.last, page) << "no second page";
  EXPECT_EQ(browser_.GetLocationURL(), L"https://example.org/") << "the page it had stays";
  kp::ui::SetWebPageHost(nullptr);
  SimpleBrowser other;
  EXPECT_FALSE(other.Create(WS_CHILD, RECT{0, 0, 10, 10}, &owner_, 8));
  EXPECT_FALSE(other.GetDocument());
  other.Navigate(L"https://example.org/");  // nothing happens without a page
}

TEST_F(BrowserTest, TheLinkProtocolCancelsWhatItHandlesAndHandsTheRestToTheOwner) {
  const struct {
    const wchar_t* url;
    LRESULT answer;
    bool loads;
    std::vector<UINT> codes;  // after BeforeNavigate2
    int command;
    const wchar_t* action;
  } cases[] = {
      {L"about:blank", 1, true, {SimpleBrowser::DocumentComplete}, 0, L""},
      {L"menu://", 1, true, {SimpleBrowser::DocumentComplete}, 0, L""},
      {L"menu://12x", 1, false, {SimpleBrowser::MenuCommand}, 12, L""},
      {L"MENU://abc", 1, false, {SimpleBrowser::MenuCommand}, 0, L""},
      {L"menu://5", 0, true, {SimpleBrowser::MenuCommand, SimpleBrowser::DocumentComplete}, 5, L""},
      {L"action://", 1, true, {SimpleBrowser::DocumentComplete}, 0, L""},
      {L"action://Zoom/in", 1, false, {SimpleBrowser::Action}, 0, L"Zoom/in"},
      {L"action://Zoom", 0, true, {SimpleBrowser::Action, SimpleBrowser::DocumentComplete}, 0, L"Zoom"},
      {L"action://NavigateExternal", 0, false, {}, 0, L""},
      {L"action://navigateexternal/ftp://example.org/", 0, false, {}, 0, L""},
      {L"action://LoadPDS", 0, false, {}, 0, L""},
      {L"https://example.org/", 1, true, {SimpleBrowser::DocumentComplete}, 0, L""},
      // An owner that cancels notification 1 keeps the link protocol from running at all.
      {L"menu://3", 2, false, {}, 0, L""},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(kp::WideToUtf8(one.url));
    browser_.Navigate(L"https://start.example/");
    Codes();
    owner_.answer = one.answer;
    browser_.Navigate(one.url);
    std::vector<UINT> expected{SimpleBrowser::BeforeNavigate2};
    expected.insert(expected.end(), one.codes.begin(), one.codes.end());
    const std::vector<SimpleBrowser::Notification> notes = owner_.notes;
    const std::vector<std::wstring> actions = owner_.noteTexts;
    EXPECT_EQ(Codes(), expected);
    EXPECT_EQ(browser_.GetLocationURL(), one.loads ? std::wstring(one.url) : L"https://start.example/");
    for (size_t i = 0; i < notes.size(); ++i) {
      if (notes[i].hdr.code == SimpleBrowser::MenuCommand) EXPECT_EQ(notes[i].command, one.command);
      if (notes[i].hdr.code == SimpleBrowser::Action) EXPECT_EQ(actions[i], one.action);
    }
  }
}

TEST_F(BrowserTest, StoredTextsKeepAnElementsTextFromOneRunToTheNext) {
  std::wstring inner = L"  kept text \n";
  pages_.answer = [&](const std::wstring& script) -> std::wstring {
    if (script.find(L"!==null") != std::wstring::npos) return script.find(L"\"note\"") != std::wstring::npos ? L"true" : L"false";
    if (script.find(L"e.innerText:null") != std::wstring::npos) return kp::ui::JsonString(inner);
    return L"true";
  };
  const auto stored = [] {
    wchar_t* const text = KbaLoadRegStringW(L"Dialogs\\HtmlDialogs", L"note", nullptr, 0);
    const std::wstring value = text ? text : L"(none)";
    KbaFreeLoadedStringW(text);
    return value;
  };
  browser_.Navigate(L"ACTION://savepds/note/extra");
  EXPECT_EQ(stored(), L"kept text \n");  // leading white space goes, the rest stays
  inner = L" \t\n";
  browser_.Navigate(L"action://SavePDS/note");
  EXPECT_EQ(stored(), L"kept text \n");  // white space only leaves the stored text
  browser_.Navigate(L"action://SavePDS/");
  browser_.Navigate(L"action://SavePDS/missing");
  EXPECT_EQ(KbaLoadRegStringW(L"Dialogs\\HtmlDialogs", L"missing", nullptr, 0), nullptr);
  pages_.last->scripts.clear();
  browser_.Navigate(L"action://LoadPDS/note");
  ASSERT_FALSE(pages_.last->scripts.empty());
  EXPECT_NE(pages_.last->scripts.back().find(L"e.innerText=" + kp::ui::JsonString(L"kept text \n")), std::wstring::npos);
}

// The window gets each call after the page's call has returned, when its message comes: only
// then may it call the page's scripts and have their answers.
TEST_F(BrowserTest, TheHostObjectHandsTextsAndPositionsToItsWindowAfterThePagesCall) {
  const auto deliver = [] {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  };
  ASSERT_TRUE(browser_.ExposeHostObject(owner_.m_hWnd));
  owner_.pageInCall = &pages_.last->inBridgeCall;
  pages_.last->CallBridge({L"\"a text\""});
  pages_.last->CallBridge({L"{\"latNum\":49.5,\"lonNum\":17.25}"});
  pages_.last->CallBridge({L"{\"latNum\":49,\"lonNum\":17.25}"});  // a whole number is no coordinate
  pages_.last->CallBridge({});
  pages_.last->CallBridge({L"\"one\"", L"\"two\""});
  pages_.last->CallBridge({L"12"});
  deliver();
  EXPECT_FALSE(owner_.handledInsideCall);
  EXPECT_EQ(owner_.texts, std::vector<std::wstring>{L"a text"});
  ASSERT_EQ(owner_.positions.size(), 2u);
  EXPECT_EQ(owner_.positions[0], (std::pair<double, double>{49.5, 17.25}));
  EXPECT_TRUE(std::isnan(owner_.positions[1].first)) << "a whole number is handed on as no number";
  EXPECT_EQ(owner_.positions[1].second, 17.25);
  // A call still waiting when the object is unbound goes nowhere, as later ones do.
  pages_.last->CallBridge({L"\"waiting\""});
  ASSERT_TRUE(browser_.ExposeHostObject(nullptr));
  pages_.last->CallBridge({L"\"not sent\""});
  deliver();
  EXPECT_EQ(owner_.texts.size(), 1u);
}

}  // namespace
