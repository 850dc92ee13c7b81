// SPDX-License-Identifier: GPL-3.0-or-later
// The album kinds and their bars on a real desktop. The program runs again from a folder of
// its own that holds the album icons the build makes beside the application, since new albums
// take their icon from the program's folder. The application starts in that process with a home
// of its own and one browser on a folder of photos. The new-disc-album command makes the album
// in the options' disc album folder, which opens in a second browser with the new album's name
// open for editing and the navigator on the disc albums; with a photo linked into the album it
// opens there, its bar at the bottom above the status bar, the application's idle pass enables
// its burn button (the browser answers the data disc command), and a click on the bar's size
// button through the X server stores the photo's size in the album data. From the second browser the
// new-web-site command shows the web sites folder in the first one; the new site opens there
// with its bar, whose new-gallery button, clicked through the X server, makes a gallery in the
// site. A click on the bar's own-settings box through the X server gives the selected gallery
// settings of its own; the site's home page then shows its title, its picture and the address
// of the stored FTP connection the site names as a link. The screen is photographed with both
// bars showing. Exits 0 only when every check passes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/album.h"
#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/navigator_window.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr char kInOwnFolder[] = "KELVO_ALBUM_BARS_OWN_FOLDER";
constexpr unsigned kKeyReturn = 0xFF0D;
constexpr UINT kNewDiscAlbumCommand = 10064;
constexpr UINT kNewWebSiteCommand = 10065;

// Runs this program again from a folder beside it that links everything of its folder and the
// album icons; the copy's exit status.
int RunFromOwnFolder(const std::string& screenshot) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path folder = program.parent_path() / ("album-bars-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
    if (entry.path() != program && entry.path() != folder) fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  for (const char* icon : {"_@KdaAlbum.ico", "_@KdaCDBurn.ico", "_@KdaHtmlSite.ico"}) {
    fs::create_symlink(fs::path(KELVO_BIN_DIR) / icon, folder / icon);
  }
  const fs::path copy = folder / program.filename();
  fs::create_hard_link(program, copy);
  ::setenv(kInOwnFolder, "1", 1);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(copy.c_str(), copy.c_str(), screenshot.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  fs::remove_all(folder);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

class AlbumSteps : public ManagerSteps {
 public:
  using ManagerSteps::ManagerSteps;

  static const std::vector<CKluBrowser*>* Browsers() {
    const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
    return bar != nullptr ? &bar->Browsers() : nullptr;
  }
  static CKluBrowser* Other(const CKluBrowser* browser) {
    const auto* browsers = Browsers();
    if (browsers == nullptr || browsers->size() != 2) return nullptr;
    return browsers->front() == browser ? browsers->back() : browsers->front();
  }
  static bool Shows(const CKluBrowser* browser, const fs::path& folder) {
    return browser != nullptr && fs::path(kp::WideToUtf8(FolderOf(browser))) == folder;
  }
  static bool Shown(const CWnd& bar) { return bar.GetSafeHwnd() != nullptr && ::IsWindowVisible(bar.GetSafeHwnd()); }
  static POINT CentreOf(HWND window) {
    RECT place{};
    ::GetWindowRect(window, &place);
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  }
  // The bar lies right above the browser's status bar.
  static bool AboveStatusBar(CKluBrowser* browser, HWND bar) {
    RECT own{};
    RECT status{};
    ::GetWindowRect(bar, &own);
    ::GetWindowRect(::GetDlgItem(browser->GetSafeHwnd(), CKluBrowser::kStatusBarId), &status);
    return own.bottom == status.top && own.bottom > own.top;
  }
  static int NavigatorMode() {
    const auto* navigator = dynamic_cast<const CKluNavigator*>(GetCoordinator()->GetNavigator());
    return navigator != nullptr ? navigator->GetMode() : 0;
  }
};

std::string Text(const fs::path& file) {
  std::string text;
  if (FILE* in = std::fopen(file.c_str(), "rb")) {
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, got);
    std::fclose(in);
  }
  return text;
}

int Run(const std::string& screenshot) {
  if (std::getenv(kInOwnFolder) == nullptr) return RunFromOwnFolder(screenshot);
  const fs::path root = window_program::TakeOwnUserFolders("klu-album-bars-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos");
  const std::vector<std::wstring> photos = window_program::MakePhotoSeries(root / "photos", 2, 7, 2);
  const std::wstring photoFolder = kp::Utf8ToWide((root / "photos").string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    AlbumSteps steps(screenshot);
    steps.Create(L"Album steps");
    CKluBrowser* first = nullptr;
    CKluBrowser* second = nullptr;
    fs::path discs;
    fs::path sites;
    const fs::path photo = kp::WideToUtf8(photos.front());
    // The direct calls run once: sent again, a command makes a second album or site, a link or copy throws.
    bool discAlbumMade = false, albumLinked = false, webSiteMade = false, homePageSet = false;
    const auto galleryData = [&] { return sites / "New Web Site" / "New Folder" / "_@KdaAlbumData.kda"; };
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows one browser on the photos",
         [&] {
           first = OnlyBrowserOn(main, photoFolder);
           discs = fs::path(kp::WideToUtf8(GetCoordinator()->GetCDBurnFolder(true))).parent_path();
           sites = fs::path(kp::WideToUtf8(GetCoordinator()->GetHtmlSitesFolder(true))).parent_path();
         },
         [&] {
           const auto* browsers = AlbumSteps::Browsers();
           return ::IsWindowVisible(main) && browsers != nullptr && browsers->size() == 1 &&
                  AlbumSteps::Shows(first, root / "photos") && first->Folder().GetCounts().items == 2;
         }},
        {"a new disc album: the disc albums open in a second browser, the album's name in its edit, the "
         "navigator on the disc albums",
         [&] {
           if (!std::exchange(discAlbumMade, true)) first->SendMessage(WM_COMMAND, kNewDiscAlbumCommand, 0);
         },
         [&] {
           second = AlbumSteps::Other(first);
           return second != nullptr && AlbumSteps::Shows(second, discs) && second->IsRenaming() &&
                  fs::path(kp::WideToUtf8(second->GetFocusedFilePath())) == discs / "New Disc Album" &&
                  AlbumSteps::Shows(first, root / "photos") && AlbumSteps::NavigatorMode() == 4;
         }},
        {"Return keeps the name; the album holds its marks and icon",
         // Sent again only while the name is still open: a later Return would open the focused album.
         [&] {
           if (second->IsRenaming()) qt::FakeKey(kKeyReturn);
         },
         [&] {
           const fs::path album = discs / "New Disc Album";
           return !second->IsRenaming() && fs::exists(album / "_@KdaCDBurn.ico") && fs::exists(album / "desktop.ini") &&
                  Text(album / "_@KdaAlbumData.kda").find("CDBurnAlbum=1") != std::string::npos &&
                  KdaAlbumIsAlbumPathW(kp::Utf8ToWide(album.string()).c_str());
         }},
        {"with a photo linked into it the album opens with its bar above the status bar",
         [&] {
           if (std::exchange(albumLinked, true)) return;
           fs::create_symlink(photo, discs / "New Disc Album" / photo.filename());
           second->BrowseToPath(kp::Utf8ToWide((discs / "New Disc Album").string()).c_str());
         },
         [&] {
           return AlbumSteps::Shows(second, discs / "New Disc Album") && AlbumSteps::Shown(second->BurnBar()) &&
                  !AlbumSteps::Shown(second->HtmlSiteBar()) &&
                  AlbumSteps::AboveStatusBar(second, second->BurnBar().GetSafeHwnd());
         }},
        {"the application's idle pass enables the burn button, whose command the browser answers, and "
         "leaves the size button as it is",
         [&] { app.OnIdle(0); },
         [&] {
           return ::IsWindowEnabled(second->BurnBar().Button(0).GetSafeHwnd()) &&
                  ::IsWindowEnabled(second->BurnBar().Button(1).GetSafeHwnd());
         }},
        {"a click on the size button stores the photo's size in the album data",
         [&] { qt::FakeClick(AlbumSteps::CentreOf(second->BurnBar().Button(1).GetSafeHwnd())); },
         [&] {
           tagKdaAlbumAttr attributes{};
           attributes.mask = KDA_ALBUM_CD_BURN_SIZE;
           return KdaAlbumGetAlbumAttrW(kp::Utf8ToWide((discs / "New Disc Album").string()).c_str(), &attributes) &&
                  attributes.cdBurnSize == fs::file_size(photo) &&
                  second->BurnBar().GetText().Find(L"bytes") >= 0;
         }},
        {"a new web site from the second browser: the web sites open in the first one",
         [&] {
           if (std::exchange(webSiteMade, true)) return;
           second->SetFocus();
           second->SendMessage(WM_COMMAND, kNewWebSiteCommand, 0);
         },
         [&] {
           return AlbumSteps::Shows(first, sites) && first->IsRenaming() && AlbumSteps::NavigatorMode() == 7 &&
                  Text(sites / "New Web Site" / "_@KdaAlbumData.kda").find("HtmlSiteAlbum=1") != std::string::npos;
         }},
        {"Return keeps the site's name",
         [&] {
           if (first->IsRenaming()) qt::FakeKey(kKeyReturn);
         },
         [&] { return !first->IsRenaming(); }},
        {"the site opens with its bar naming the home page",
         [&] { first->BrowseToPath(kp::Utf8ToWide((sites / "New Web Site").string()).c_str()); },
         [&] {
           wchar_t name[MAX_PATH] = {};
           ::GetDlgItemTextW(first->HtmlSiteBar().GetSafeHwnd(), CKluBrowserHtmlSiteBar::kNameId, name, MAX_PATH);
           return AlbumSteps::Shows(first, sites / "New Web Site") && AlbumSteps::Shown(first->HtmlSiteBar()) &&
                  !AlbumSteps::Shown(first->BurnBar()) &&
                  AlbumSteps::AboveStatusBar(first, first->HtmlSiteBar().GetSafeHwnd()) && name == LoadText(30732);
         }},
        {"a click on the new-gallery button makes a gallery in the site, its name in the edit",
         // Clicked again only while the gallery is missing: a second click would make a second one.
         [&] {
           if (fs::exists(sites / "New Web Site" / "New Folder")) return;
           qt::FakeClick(AlbumSteps::CentreOf(
               ::GetDlgItem(first->HtmlSiteBar().GetSafeHwnd(), CKluBrowserHtmlSiteBar::kNewGalleryId)));
         },
         [&] { return fs::is_directory(sites / "New Web Site" / "New Folder") && first->IsRenaming(); }},
        {"Return keeps the gallery's name",
         [&] {
           if (first->IsRenaming()) qt::FakeKey(kKeyReturn);
         },
         [&] { return !first->IsRenaming(); }},
        {"a click on the own-settings box gives the selected gallery settings of its own",
         // The box switches the settings: clicked again only while the gallery has none of its own.
         [&] {
           if (Text(galleryData()).find("LocalConfig=true") != std::string::npos) return;
           first->Folder().FocusItemByName(L"New Folder");
           first->HtmlSiteBar().Refresh(1);
           qt::FakeClick(AlbumSteps::CentreOf(
               ::GetDlgItem(first->HtmlSiteBar().GetSafeHwnd(), CKluBrowserHtmlSiteBar::kOwnSettingsId)));
         },
         [&] {
           const HWND bar = first->HtmlSiteBar().GetSafeHwnd();
           return Text(galleryData()).find("LocalConfig=true") != std::string::npos &&
                  ::IsWindowEnabled(::GetDlgItem(bar, CKluBrowserHtmlSiteBar::kGallerySettingsId));
         }},
        {"the home page shows its title, its picture and the link to the site's address",
         [&] {
           if (std::exchange(homePageSet, true)) return;
           const fs::path site = sites / "New Web Site";
           fs::copy_file(photo, site / photo.filename());
           const std::wstring folder = kp::Utf8ToWide(site.string());
           KdaAlbumSetAttrW(folder.c_str(), L"HtmlSite", L"Title", L"Harbour walks");
           KdaAlbumSetAttrW(folder.c_str(), L"HtmlSite", L"FtpConnID", L"3");
           KdaAlbumSetFolderPreviewW(folder.c_str(), kp::Utf8ToWide(photo.filename().string()).c_str());
           KbaSaveRegIntW(L"Dialogs\\FtpConnMan", L"CountOfConnections", 1, 0);
           KbaSaveRegIntW(L"Dialogs\\FtpConnMan\\0", L"ID", 3, 0);
           KbaSaveRegStringW(L"Dialogs\\FtpConnMan\\0", L"URL", L"https://photos.example.org/walks/", 0);
           first->Folder().DeselectAll();
           first->HtmlSiteBar().Refresh(1);
         },
         [&] {
           const CKluBrowserHtmlSiteBar& bar = first->HtmlSiteBar();
           wchar_t title[64] = {};
           ::GetDlgItemTextW(bar.GetSafeHwnd(), CKluBrowserHtmlSiteBar::kTitleId, title, 64);
           return std::wstring(title) == L"Harbour walks" && bar.Preview().GetImage() != 0 &&
                  ::IsWindowVisible(bar.SiteLink().GetSafeHwnd()) &&
                  bar.SiteLink().GetURL() == L"https://photos.example.org/walks/";
         }},
        // The thumbnails arrive from the media worker; two seconds let them be drawn.
    }, 20);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_album_bars_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_album_bars_window", Run); }
