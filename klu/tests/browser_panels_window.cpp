// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's panels end to end on a real desktop: photos made by ImageMagick and tagged by
// exiftool (titles, ratings, labels, cities, dates, positions, some undated) are indexed into
// the application's own catalogue, and the browser opens the catalogue query of their folder.
// Through the X server the text panel is shown and a word typed, the attribute panel is shown
// and "at most" three stars and a label picked, and the GPS panel takes the focused photo's
// position; after each step the browser lists exactly the files that `exiftool -if` selects.
// The information panel shows the values exiftool reads of the focused photo; a city retyped
// in it reaches the file when another photo is focused, and one retyped on a file that has
// become read-only is not reported as written. The information panel is then dragged by its
// caption to the first dock spot, the application closed and started again on the same
// settings: the panel is in the column where it was dropped, and a query with a "not equal"
// rating shows the attribute panel with its rating controls off. Exits 0 only when every check
// passes.
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/catalog.h"
#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/bars/filter_bar_attr.h"
#include "klu/browser/bars/filter_bar_gps.h"
#include "klu/browser/bars/filter_bar_text.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/information_panel_steps.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
namespace info = information_panel;
using Attr = CKluBrowserFilterBar_Attr;
using Gps = CKluBrowserFilterBar_GPS;
using Text = CKluBrowserFilterBar_Text;
using Names = std::set<std::string>;

constexpr int kTextToggle = 0;
constexpr int kAttrToggle = 1;
constexpr int kGpsToggle = 2;
constexpr unsigned kReturnKey = 0xFF0D;
constexpr int kRedSquare = 1;  // the first named label of the picker, after the no-label square

struct Place {
  const char* latitude;
  const char* longitude;
};
constexpr Place kQuay{"60.3913", "5.3221"};
constexpr Place kCranes{"60.3925", "5.3240"};  // under 200 m from the quay
constexpr Place kFjord{"60.6000", "5.5000"};   // some 25 km from the quay
constexpr Place kCapital{"59.9139", "10.7522"};

struct Photo {
  const char* name;
  const char* title;
  const char* rating;  // empty: none
  const char* label;
  const char* city;
  const char* taken;  // empty: undated
  const Place* place;
};
const Photo kPhotos[] = {
    {"p01.jpg", "Harbour at dawn", "2", "Red", "Bergen", "2021:05:01 06:10:00", &kQuay},
    {"p02.jpg", "Harbour cranes", "3", "Red", "Bergen", "2021:05:02 09:00:00", &kCranes},
    {"p03.jpg", "Harbour lights", "5", "Red", "Bergen", "2021:05:03 22:00:00", &kQuay},
    {"p04.jpg", "Harbour wall", "1", "Blue", "Oslo", "", &kCapital},
    {"p05.jpg", "Market square", "2", "Red", "Bergen", "2021:06:01 12:00:00", &kQuay},
    {"p06.jpg", "Harbour ferry", "", "Red", "Oslo", "2021:06:02 08:30:00", nullptr},
    {"p07.jpg", "Mountain road", "4", "Green", "Tromso", "", &kFjord},
    {"p08.jpg", "Harbour fog", "3", "Red", "Bergen", "2021:07:01 05:00:00", &kFjord},
    {"p09.jpg", "Old harbour boats", "2", "", "Oslo", "2021:07:02 18:00:00", &kQuay},
};

// Rows of the information panel and the tags whose values they show.
const std::pair<const wchar_t*, const char*> kShownRows[] = {
    {L"NAMEEXT", "FileName"}, {L"T", "XMP-dc:Title"}, {L"IMG_CITY", "City"}, {L"CAM_CAMHWMAKER", "Make"}};

// exiftool's arguments that give the photo its facts.
std::vector<std::string> TagsOf(const Photo& photo) {
  std::vector<std::string> tags{"exiftool", "-q", "-overwrite_original", std::string("-XMP-dc:Title=") + photo.title,
                                std::string("-XMP-photoshop:City=") + photo.city,
                                std::string("-IPTC:City=") + photo.city, "-Make=Kelvo Optics", "-Model=Field 7"};
  if (*photo.rating) tags.push_back(std::string("-XMP-xmp:Rating=") + photo.rating);
  if (*photo.label) tags.push_back(std::string("-XMP-xmp:Label=") + photo.label);
  if (*photo.taken) tags.push_back(std::string("-DateTimeOriginal=") + photo.taken);
  if (photo.place) {
    tags.insert(tags.end(), {std::string("-GPSLatitude=") + photo.place->latitude, "-GPSLatitudeRef=N",
                             std::string("-GPSLongitude=") + photo.place->longitude, "-GPSLongitudeRef=E"});
  }
  return tags;
}

void MakePhotos(const fs::path& folder) {
  int seed = 61;
  for (const Photo& photo : kPhotos) {
    const fs::path file = folder / photo.name;
    window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", seed++), file);
    std::vector<std::string> tags = TagsOf(photo);
    tags.push_back(file.string());
    if (!RunQuietly(tags)) throw std::runtime_error("exiftool could not tag " + file.string());
  }
}

// Every photo of the folder into the running application's catalogue.
void IndexPhotos(const fs::path& folder) {
  kp::ComPtr<IKluIndex> index;
  if (KdaContextGetIndex(GetAppMediaContext(), index.Put()) != S_OK) throw std::runtime_error("no catalogue");
  for (const Photo& photo : kPhotos) {
    if (index->RefreshFile(GetAppMediaContext(), (folder / photo.name).wstring().c_str()) != S_OK) {
      throw std::runtime_error(std::string("the catalogue did not take ") + photo.name);
    }
  }
}

// The names of the folder's files that pass exiftool's condition (numbers read as numbers).
Names ExiftoolSelects(const fs::path& folder, const std::string& condition) {
  std::string out;
  OutputOf({"exiftool", "-q", "-q", "-n", "-if", condition, "-p", "$FileName", folder.string()}, out);
  Names names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) names.insert(line);
  return names;
}

// exiftool's condition of a position within `metres` of the place, by the haversine distance.
std::string Within(const Place& place, int metres) {
  const std::string lat = std::string(place.latitude) + "*0.0174532925199433";
  const std::string lon = std::string(place.longitude) + "*0.0174532925199433";
  const std::string a = "sin(($GPSLatitude*0.0174532925199433-" + lat + ")/2)**2+cos(" + lat +
                        ")*cos($GPSLatitude*0.0174532925199433)*sin(($GPSLongitude*0.0174532925199433-" + lon +
                        ")/2)**2";
  return "defined $GPSLatitude and 12742000*atan2(sqrt(" + a + "),sqrt(1-(" + a + "))) < " + std::to_string(metres);
}

// The names of the files the browser lists.
Names Listed(CKluBrowser* browser) {
  Names names;
  if (browser == nullptr || !browser->Folder().HasFolder()) return names;
  for (KDAITEM node : browser->Folder().GetItemArray(KDA_LIST_ITEMS)) {
    kp::ComPtr<IKdaItem> item;
    wchar_t name[MAX_PATH] = {};
    if (SUCCEEDED(browser->Folder().GetFolder()->GetItem(node, item.Put(), 5))) item->GetDisplayName(name, MAX_PATH);
    names.insert(kp::WideToUtf8(name));
  }
  return names;
}

// The column of the Manager's panels that holds the information view; -1 for none.
int InformationColumn() {
  CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  if (bar == nullptr) return -1;
  CTabPanel& root = bar->Root();
  for (int i = 0; i < root.ChildCount(); ++i) {
    for (int j = 0; j < root.Child(i)->ChildCount(); ++j) {
      const CPanelView* view = root.Child(i)->GetChildView(j);
      if (view != nullptr && view->GetPanelType() == kPanelInformation) return i;
    }
  }
  return -1;
}

// Starts the application in this process, runs the steps over its main window and closes it.
template <typename MakeSteps>
std::vector<std::string> RunApplication(const std::string& screenshot, MakeSteps makeSteps) {
  CKluApp app;
  const HWND main = StartedMainWindow(app);
  ManagerSteps steps(screenshot);
  steps.Create(L"Browser panel steps");
  return RunAndClose(app, main, steps, makeSteps(main, steps), 10);
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-browser-panels-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  MakePhotos(photos);
  const std::string text = "$XMP:Title =~ /\\bharbour\\b/i";
  const std::string stars = text + " and defined $XMP:Rating and $XMP:Rating <= 3";
  const std::string label = stars + " and $XMP:Label eq 'Red'";
  const Names all = ExiftoolSelects(photos, "1");
  const Names worded = ExiftoolSelects(photos, text);
  const Names rated = ExiftoolSelects(photos, stars);
  const Names labelled = ExiftoolSelects(photos, label);
  const Names placed = ExiftoolSelects(photos, label + " and " + Within(kQuay, 1000));
  const std::wstring folderQuery = L"index://folder: " + photos.wstring();
  const std::string base = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  int startColumn = -1;
  int droppedColumn = -1;
  {
    const qt::Scope desktop;
    CKluBrowser* browser = nullptr;
    const auto bar = [&]() -> CKluBrowserFilterBar& { return browser->FilterBar(); };
    const auto toggle = [&](int index) { return bar().MainPanel().Button(index).GetSafeHwnd(); };
    const auto shows = [&](const Names& names) { return !bar().IsRefilterPending() && Listed(browser) == names; };
    const auto open = [&](const std::wstring& text) {
      kp::ComPtr<IKluPath> query;
      if (SUCCEEDED(KluCreateIndexQueryPath(text.c_str(), query.Put()))) browser->BrowseToFolder(query.Get());
    };
    const auto focus = [&](const wchar_t* name) { browser->Folder().FocusItemByName(name); };
    const auto textField = [&] { return ::GetDlgItem(bar().TextPanel().GetSafeHwnd(), Text::kEditId); };
    const auto gpsItem = [&](int id) { return ::GetDlgItem(bar().GpsPanel().GetSafeHwnd(), id); };
    failures = RunApplication(screenshot, [&](HWND main, ManagerSteps& steps) {
      std::vector<ScriptStep> script{
          {"the photos are indexed and the browser opens the catalogue query of their folder",
           [&] {
             browser = OnlyBrowser(main);
             if (browser == nullptr) return;
             IndexPhotos(photos);
             open(folderQuery);
           },
           [&] {
             return browser != nullptr && browser->Folder().IsCatalogueLocation() && bar().IsWindowVisible() &&
                    shows(all);
           }},
          // The toggles are clicked again only while unchecked: a second click would hide the panel.
          {"a click on the text toggle shows the text panel",
           [&] {
             if (!bar().MainPanel().Button(kTextToggle).GetCheck()) qt::FakeClick(CentreOf(toggle(kTextToggle)));
           },
           [&] { return bar().TextPanel().IsWindowVisible() && bar().MainPanel().Button(kTextToggle).GetCheck(); }},
          {"a click in the text field gives it the keyboard", [&] { qt::FakeClick(CentreOf(textField())); },
           [&] { return ::GetFocus() == textField(); }},
          {"a word typed and Enter list the photos whose title has the word",
           [&] {
             // Sent again when the refilter is slow: only the letters the field lacks, and Enter only
             // while the field has the keyboard (Enter gives it to the browser).
             if (::GetFocus() != textField()) return;
             window_program::TypeMissing(L"harbour", WindowTextOf(textField()));
             qt::FakeKey(kReturnKey);
           },
           [&] { return shows(worded); }},
          {"a click on the attribute toggle shows the attribute panel",
           [&] {
             if (!bar().MainPanel().Button(kAttrToggle).GetCheck()) qt::FakeClick(CentreOf(toggle(kAttrToggle)));
           },
           [&] { return bar().AttrPanel().IsWindowVisible() && bar().MainPanel().Button(kAttrToggle).GetCheck(); }},
          {"a click on \"at most\" enables the stars",
           [&] { qt::FakeClick(CentreOf(bar().AttrPanel().ComparisonButton(Attr::kAtMost).GetSafeHwnd())); },
           [&] { return bar().AttrPanel().RatingControl().IsWindowEnabled(); }},
          {"a click on the third star lists the photos of at most three stars with the word",
           [&] {
             CExtRatingCtrl& rating = bar().AttrPanel().RatingControl();
             const RECT cell = rating.CellRect(3);
             qt::FakeClick(ScreenPoint(rating.GetSafeHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
           },
           [&] { return bar().AttrPanel().RatingValue() == 3 && shows(rated); }},
          {"a click on the red label lists only the red ones of them",
           [&] {
             // Clicked again only while unchecked: a second click would take the label off.
             CExtColorLabelCtrl& picker = bar().AttrPanel().LabelPicker();
             if (picker.IsChecked(kRedSquare)) return;
             const RECT square = picker.SquareRect(kRedSquare);
             qt::FakeClick(ScreenPoint(picker.GetSafeHwnd(), square.left + 6, square.top + 6));
           },
           [&] { return bar().AttrPanel().LabelPicker().IsChecked(kRedSquare) && shows(labelled); }},
          {"a click on the GPS toggle shows the GPS panel",
           [&] {
             if (!bar().MainPanel().Button(kGpsToggle).GetCheck()) qt::FakeClick(CentreOf(toggle(kGpsToggle)));
           },
           [&] { return bar().GpsPanel().IsWindowVisible(); }},
          {"the photo at the quay is focused and the panel offers its position", [&] { focus(L"p01.jpg"); },
           [&] { return ::IsWindowEnabled(gpsItem(Gps::kFocusedPhotoId)) != FALSE; }},
          {"a click on the focused photo's button lists the red ones within a kilometre of it",
           [&] { qt::FakeClick(CentreOf(gpsItem(Gps::kFocusedPhotoId))); },
           [&] { return bar().GpsPanel().HasPosition() && shows(placed); }},
          {"the Manager photographed with the filter bar's panels and the information panel",
           [&] { steps.Photograph(base + "_filters.png"); }, [] { return true; }},
      };
      script.push_back({"the information panel shows what exiftool reads of the focused photo", [&] { focus(L"p01.jpg"); },
                        [&] {
                          if (info::Panel() == nullptr) return false;
                          for (const auto& [row, tag] : kShownRows) {
                            const std::wstring value = kp::Utf8ToWide(info::ExiftoolValue(photos / "p01.jpg", tag));
                            if (value.empty() || info::Text(row).find(value) == std::wstring::npos) return false;
                          }
                          return true;
                        }});
      for (ScriptStep& step : info::RetypeSteps(L"IMG_CITY", L"Bergen", L"Trondheim")) script.push_back(step);
      script.push_back({"focusing another photo writes the city into the first", [&] { focus(L"p02.jpg"); },
                        [&] {
                          return info::Text(L"IMG_CITY") == L"Bergen" &&
                                 info::ExiftoolValue(photos / "p01.jpg", "City") == "Trondheim" &&
                                 info::Panel()->GetLastCommitResult() == S_OK;
                        }});
      for (ScriptStep& step : info::RetypeSteps(L"IMG_CITY", L"Bergen", L"Narvik")) script.push_back(step);
      script.insert(script.end(), {
          {"a city typed for a photo that has become read-only is not reported as written",
           [&] {
             ::chmod((photos / "p02.jpg").c_str(), 0444);
             focus(L"p01.jpg");
           },
           [&] {
             return info::Text(L"IMG_CITY") == L"Trondheim" && FAILED(info::Panel()->GetLastCommitResult()) &&
                    info::ExiftoolValue(photos / "p02.jpg", "City") == "Bergen";
           }},
          {"a press on the information panel's caption arms the drag",
           [&] {
             startColumn = InformationColumn();
             CPanelView* view = theModuleTabSet.GetActiveManagerBar()->FindPanelViewOfType(kPanelInformation);
             qt::FakeMouse(ScreenPoint(view->GetSafeHwnd(), 60, CPanelView::CaptionHeight() / 2), 1, true);
           },
           [] { return true; }},
          {"moving the pointer makes the panel float with the dock spots",
           [&] {
             CPanelView* view = theModuleTabSet.GetActiveManagerBar()->FindPanelViewOfType(kPanelInformation);
             qt::FakeMouse(ScreenPoint(view->GetSafeHwnd(), 200, 80), 0, false);
           },
           [] {
             const CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
             return manager->IsDragging() && !manager->DockSpots().empty();
           }},
          {"the pointer over the first dock spot lights it",
           [] { qt::FakeMouse(CentreOf(theModuleTabSet.GetActiveManagerBar()->DockSpots().front()->GetSafeHwnd()), 0, false); },
           [] { return theModuleTabSet.GetActiveManagerBar()->DockSpots().front()->IsHovered(); }},
          {"releasing the button docks the information panel in another column",
           [] { qt::FakeMouse(CentreOf(theModuleTabSet.GetActiveManagerBar()->DockSpots().front()->GetSafeHwnd()), 1, false); },
           [&] {
             droppedColumn = InformationColumn();
             return !theModuleTabSet.GetActiveManagerBar()->IsDragging() && droppedColumn >= 0 &&
                    droppedColumn != startColumn;
           }},
      });
      return script;
    });
    std::vector<std::string> again = RunApplication(base + "_again.png", [&](HWND, ManagerSteps&) {
      browser = theModuleTabSet.GetActiveBrowser();
      return std::vector<ScriptStep>{
          {"started again on the same settings, the information panel is where it was dropped", [] {},
           [&] { return droppedColumn >= 0 && InformationColumn() == droppedColumn; }},
          {"a query of ratings other than three shows the attribute panel with its rating controls off",
           [&] { open(L"index://rating: <>3;folder: " + photos.wstring()); },
           [&] {
             return browser->Folder().IsCatalogueLocation() && bar().AttrPanel().IsWindowVisible() &&
                    !bar().AttrPanel().RatingControl().IsWindowEnabled();
           }},
      };
    });
    failures.insert(failures.end(), again.begin(), again.end());
  }
  ::chmod((photos / "p02.jpg").c_str(), 0644);
  fs::remove_all(root);
  return window_program::ReportFailures("klu_browser_panels_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_panels_window", Run); }
