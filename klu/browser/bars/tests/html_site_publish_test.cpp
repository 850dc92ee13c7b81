// SPDX-License-Identifier: GPL-3.0-or-later
// The web site bar's buttons that hand the site to the gallery wizard, in the browser window
// on a real site with links among its folders: what the wizard is given to publish (the
// galleries, their pictures, output folders and settings files) and to configure (the
// gallery marked selected and its items), the questions about names that are not web-safe,
// the notice of a site whose settings were never made, and the album data and file marks
// left on the site afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/bars/tests/album_bars_test.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "klu/publish/publish_wizards.h"
#include "platform/ui/host_null.h"
#include "platform/win/files.h"

// Galleries print as their relative paths, "*" after the selected one.
void PrintTo(const CHtmlPublishWizard::Run::Gallery& gallery, std::ostream* out) {
  *out << '"' << kp::WideToUtf8(gallery.relativePath) << '"' << (gallery.selected ? "*" : "");
}

namespace {

namespace fs = std::filesystem;
using Bar = CKluBrowserHtmlSiteBar;
using Wizard = CHtmlPublishWizard;

std::wstring Folder(const fs::path& path) { return Wide(path) + L'/'; }


std::string Label(const std::wstring& text) { return kp::WideToUtf8(text); }

// Answers every question and notice shown while the site bar works, and keeps what each
// showed: the name of a question about a name (with "folder:" or "file:" before it), the text
// of a notice. A question is answered by its continue button (after its do-not-ask box when
// asked) or closed.
class Questions {
 public:
  struct Script {
    bool goOn = true;
    bool dontAskAgain = false;
  };
  explicit Questions(Script script) : state_(std::make_shared<State>(State{script, {}, nullptr, true})) {
    Listen(state_);
  }
  ~Questions() { state_->listening = false; }
  const std::vector<std::wstring>& Asked() const { return state_->asked; }

 private:
  struct State {
    Script script;
    std::vector<std::wstring> asked;
    HWND answered;
    bool listening;
  };
  static std::wstring ItemText(HWND window, int id) {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(window, id, text, 512);
    return text;
  }
  static void Listen(std::shared_ptr<State> state) {
    kp::ui::null_host::WhenIdle([state] {
      if (!state->listening) return;
      const HWND open = ::GetActiveWindow();
      if (open != state->answered && ::GetDlgItem(open, CHtmlSiteBadNameDlg2::kNameId) != nullptr) {
        state->answered = open;
        const bool folder = ItemText(open, CHtmlSiteBadNameDlg2::kExplanationId) == LoadText(30725);
        state->asked.push_back((folder ? L"folder:" : L"file:") + ItemText(open, CHtmlSiteBadNameDlg2::kNameId));
        if (state->script.dontAskAgain) ::SendDlgItemMessageW(open, CHtmlSiteBadNameDlg2::kDontAskId, BM_CLICK, 0, 0);
        if (state->script.goOn) {
          ::SendDlgItemMessageW(open, CHtmlSiteBadNameDlg2::kContinueId, BM_CLICK, 0, 0);
        } else {
          ::PostMessageW(open, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
      } else if (open != state->answered && ::GetDlgItem(open, 0xFFFF) != nullptr) {
        state->answered = open;
        state->asked.push_back(ItemText(open, 0xFFFF));
        ::PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      Listen(state);
    });
  }
  std::shared_ptr<State> state_;
};

// A site of three galleries (one with its own settings), folders of its own that are never
// galleries, a text file, and links: back to the root, to a sibling gallery, and twice to a
// folder outside the site that links back to itself.
class HtmlSitePublishTest : public AlbumBarsTest {
 protected:
  void SetUp() override {
    AlbumBarsTest::SetUp();
    site_ = root_ / "site";
    elsewhere_ = root_ / "elsewhere";
    MakeAlbum(site_, false, true);
    for (const fs::path& folder : {site_ / "Harbour" / "Night", site_ / "Harbour" / "_!_old", site_ / "_!_drafts",
                                   site_ / "Hills", elsewhere_}) {
      fs::create_directories(folder);
    }
    for (const fs::path& photo : {site_ / "pier.jpg", site_ / "Harbour" / "boat.jpg", site_ / "Harbour" / "Night" / "moon.jpg",
                                  site_ / "Harbour" / "_!_old" / "old.jpg", site_ / "_!_drafts" / "draft.jpg",
                                  site_ / "Hills" / "hill.jpg", elsewhere_ / "far.jpg"}) {
      browser_test::MakePhoto(photo, "24x16");
    }
    kelvo::test::WriteFileBytes(site_ / "notes.txt", "not a picture");
    fs::create_directory_symlink(site_, site_ / "Harbour" / "Back");
    fs::create_directory_symlink(site_ / "Hills", site_ / "Harbour" / "ToHills");
    fs::create_directory_symlink(elsewhere_, site_ / "Harbour" / "Away");
    fs::create_directory_symlink(elsewhere_, site_ / "Outside");
    fs::create_directory_symlink(elsewhere_, elsewhere_ / "Again");
    SetValue(site_, L"HtmlSite", L"ConfigVer", L"1");
    SetValue(site_ / "Hills", L"HtmlSite", L"LocalConfig", L"true");
    SetValue(site_ / "Hills", L"HtmlSite", L"ConfigVer", L"2");
    Wizard::AnswerWith(nullptr);
  }
  void TearDown() override {
    Wizard::AnswerWith(nullptr);
    Open(root_, false, false);
    AlbumBarsTest::TearDown();
  }

  HWND BarWindow() { return browser_.HtmlSiteBar().GetSafeHwnd(); }
  // The album data file of the folder (ending in '/').
  static std::wstring Settings(const std::wstring& folder) { return folder + L"_@KdaAlbumData.kda"; }
  // Publishes through the bar's button; true when the wizard ran.
  bool Publish() {
    bool ran = false;
    Wizard::AnswerWith([&] {
      ran = true;
      return IDOK;
    });
    ClickControl(BarWindow(), Bar::kPublishId);
    return ran;
  }
  bool OutputHidden() {
    const DWORD attributes = ::GetFileAttributesW(Wide(site_ / "_!_Output").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
  }

  fs::path site_;
  fs::path elsewhere_;
};

TEST_F(HtmlSitePublishTest, PublishingHandsOverEveryGalleryOnceWithItsPicturesAndSettings) {
  const std::wstring output = Folder(site_ / "_!_Output");
  const std::vector<Wizard::Run::Gallery> tree = {
      {L"", 0}, {L"Harbour/", 0}, {L"Harbour/Away/", 0}, {L"Harbour/Night/", 0}, {L"Hills/", 0}};
  const struct {
    int root;
    std::wstring relative;
    std::vector<std::wstring> items;
    fs::path settings;
  } expected[] = {
      {1, L"", {L"Harbour", L"Hills", Wide(site_ / "pier.jpg")}, site_},
      {0, L"Harbour/", {L"Away", L"Night", Wide(site_ / "Harbour" / "boat.jpg")}, site_},
      // The folder model gives a linked folder's pictures their own paths.
      {0, L"Harbour/Away/", {Wide(elsewhere_ / "far.jpg")}, site_},
      {0, L"Harbour/Night/", {Wide(site_ / "Harbour" / "Night" / "moon.jpg")}, site_},
      {0, L"Hills/", {Wide(site_ / "Hills" / "hill.jpg")}, site_ / "Hills"},
  };
  // The site is left the same way whatever the wizard answers.
  for (const INT_PTR answer : {IDOK, IDCANCEL}) {
    OpenAndSelect(site_ / "Harbour", {L"boat.jpg"});
    std::wstring rescanWhileOpen;
    Wizard::AnswerWith([&] {
      rescanWhileOpen = Value(site_, L"Attributes", L"DisabledRescan");
      return answer;
    });
    ClickControl(BarWindow(), Bar::kPublishId);

    const Wizard::Run& run = Wizard::LastRun();
    EXPECT_EQ(run.request.registryKey, L"Dialogs\\HTMLPublish");
    EXPECT_EQ(run.request.pageSet, 3);
    EXPECT_EQ(run.request.folder, nullptr);
    EXPECT_EQ(run.request.parent, BarWindow());
    EXPECT_EQ(run.siteSettings, 0);
    EXPECT_EQ(run.sitePublish, 1);
    EXPECT_EQ(run.siteMode, 1);
    EXPECT_EQ(run.root, Folder(site_));
    EXPECT_EQ(run.outputFolder, output);
    EXPECT_EQ(run.albumSettingsPath, Settings(Folder(site_)));
    EXPECT_EQ(run.galleries, tree);
    ASSERT_EQ(run.siteGalleries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      const SHtmlPublishSitePublishItem& item = run.siteGalleries[i];
      const std::string label = Label(expected[i].relative);
      EXPECT_EQ(item.root, expected[i].root) << label;
      EXPECT_EQ(item.relativePath, expected[i].relative) << label;
      EXPECT_EQ(item.outputFolder, output + expected[i].relative) << label;
      EXPECT_EQ(item.items, expected[i].items) << label;
      EXPECT_EQ(item.effectiveSettingsFile, Settings(Folder(expected[i].settings))) << label;
      EXPECT_EQ(item.ownSettingsFile, Settings(Folder(site_) + expected[i].relative)) << label;
      EXPECT_TRUE(fs::is_directory(kp::WideToUtf8(item.outputFolder))) << label;
    }
    EXPECT_EQ(rescanWhileOpen, L"1");
    EXPECT_EQ(Value(site_, L"Attributes", L"DisabledRescan"), kUnset);
    EXPECT_EQ(Value(site_ / "_!_Output", L"Attributes", L"ForceHide"), L"1");
    EXPECT_TRUE(OutputHidden()) << answer;
  }
}

TEST_F(HtmlSitePublishTest, ASiteWhoseSettingsWereNeverMadeIsNotPublished) {
  const struct {
    fs::path gallery;
    const wchar_t* version;
  } cases[] = {
      {site_, L"0"},
      {site_, nullptr},
      {site_ / "Hills", L"0"},
  };
  for (const auto& c : cases) {
    const std::string label = c.gallery.filename().string() + (c.version ? "" : " (none)");
    SetValue(c.gallery, L"HtmlSite", L"ConfigVer", c.version);
    OpenAndSelect(site_, {});
    const Questions questions({});
    EXPECT_FALSE(Publish()) << label;
    EXPECT_EQ(questions.Asked(), std::vector<std::wstring>{LoadText(30728)}) << label;
    EXPECT_TRUE(OutputHidden()) << label;
    EXPECT_EQ(Value(site_, L"Attributes", L"DisabledRescan"), kUnset) << label;
    SetValue(c.gallery, L"HtmlSite", L"ConfigVer", L"1");
  }
}

TEST_F(HtmlSitePublishTest, NamesThatAreNotWebSafeAreAskedAboutAndStopWhenNotContinued) {
  browser_test::MakePhoto(site_ / "Harbour" / "Café.jpg", "24x16");
  fs::create_directories(site_ / "Old Town");
  const std::wstring cafe = Wide(site_ / "Harbour" / "Café.jpg");
  const struct {
    Questions::Script script;
    std::vector<std::wstring> asked, askedAgain;
    bool published;
  } cases[] = {
      {{true, false}, {L"file:Café.jpg", L"folder:Old Town"}, {L"file:Café.jpg", L"folder:Old Town"}, true},
      {{true, true}, {L"file:Café.jpg"}, {}, true},
      {{false, false}, {L"file:Café.jpg"}, {L"file:Café.jpg"}, false},
  };
  for (const auto& c : cases) {
    const std::string label = Label(c.asked.front()) + (c.script.dontAskAgain ? " once" : "") + (c.script.goOn ? "" : " closed");
    KbaDeleteRegKeyW(nullptr, L"Dialogs\\ShowOnce");
    OpenAndSelect(site_, {});
    for (const auto* asked : {&c.asked, &c.askedAgain}) {
      const Questions questions(c.script);
      EXPECT_EQ(Publish(), c.published) << label;
      EXPECT_EQ(questions.Asked(), *asked) << label;
    }
    if (!c.published) continue;
    const std::vector<SHtmlPublishSitePublishItem>& galleries = Wizard::LastRun().siteGalleries;
    ASSERT_GE(galleries.size(), 2u) << label;
    EXPECT_EQ(galleries[1].relativePath, L"Harbour/") << label;
    EXPECT_NE(std::find(galleries[1].items.begin(), galleries[1].items.end(), cafe), galleries[1].items.end()) << label;
    EXPECT_EQ(galleries.back().relativePath, L"Old Town/") << label;
  }
}

TEST_F(HtmlSitePublishTest, TheSettingsWizardIsGivenTheGalleryOfTheBarSelectedInTheTree) {
  const fs::path harbour = site_ / "Harbour";
  const struct {
    fs::path open;
    std::vector<std::wstring> selected;
    int button;
    std::wstring relative;
    fs::path settings;
    std::vector<std::wstring> chosen;
  } cases[] = {
      {site_, {}, Bar::kSiteSettingsId, L"", site_, {Wide(site_ / "Harbour"), Wide(site_ / "Hills"),
                                                    Wide(site_ / "Outside"), Wide(site_ / "pier.jpg")}},
      {site_, {L"Harbour"}, Bar::kSiteSettingsId, L"Harbour/", site_,
       {Wide(harbour / "Away"), Wide(harbour / "Back"), Wide(harbour / "Night"), Wide(harbour / "ToHills"),
        Wide(harbour / "boat.jpg")}},
      {harbour / "Night", {}, Bar::kSiteSettingsId, L"Harbour/Night/", site_, {Wide(harbour / "Night" / "moon.jpg")}},
      {site_, {L"Hills"}, Bar::kGallerySettingsId, L"Hills/", site_ / "Hills", {Wide(site_ / "Hills" / "hill.jpg")}},
  };
  // The wizard keeps what it was given and is cancelled in the user's place.
  Wizard::AnswerWith([] { return static_cast<INT_PTR>(IDCANCEL); });
  for (const auto& c : cases) {
    const std::string label = Label(c.relative) + (c.button == Bar::kGallerySettingsId ? " own" : "");
    OpenAndSelect(c.open, c.selected);
    ClickControl(BarWindow(), c.button);
    const Wizard::Run& run = Wizard::LastRun();
    EXPECT_EQ(run.siteSettings, 1) << label;
    EXPECT_EQ(run.sitePublish, 0) << label;
    EXPECT_EQ(run.siteMode, 1) << label;
    EXPECT_EQ(run.root, Folder(site_)) << label;
    EXPECT_EQ(run.relativePath, c.relative) << label;
    EXPECT_EQ(run.isRoot, c.relative.empty() ? 1 : 0) << label;
    std::vector<std::wstring> selected;
    for (const Wizard::Run::Gallery& gallery : run.galleries) {
      if (gallery.selected) selected.push_back(gallery.relativePath);
    }
    EXPECT_EQ(selected, std::vector<std::wstring>{c.relative}) << label;
    EXPECT_EQ(run.siteSettingsPath, Settings(Folder(c.settings))) << label;
    EXPECT_EQ(run.albumSettingsPath, Settings(Folder(site_))) << label;
    EXPECT_EQ(run.chosenPaths, c.chosen) << label;
  }
}

}  // namespace
