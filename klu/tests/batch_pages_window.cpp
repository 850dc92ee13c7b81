// SPDX-License-Identifier: GPL-3.0-or-later
// The batch filter dialog's setting pages end to end on a real desktop: five photos made by
// ImageMagick (a plasma above a flat green band, each with its own date taken written by
// exiftool) opened in the dialog as the browser opens it, over the stored chain Curves and
// Levels (switched off), Size2, Text, Format, Path (renaming by the date taken into a new
// folder). Through the X server the chain list names its elements and its rows show each page;
// on the Size page a width is typed into its spin edit and the sharpen slider's thumb is
// dragged; on the Text page the text colour's picker part is clicked and the colour picked from
// the green band of the preview; on the Format page TIFF and, in its option panel, LZW are
// chosen; Apply to all runs the chain. The five results are checked with outside tools:
// identify (the typed width, the height in proportion), tiffinfo (LZW), exiftool (each name
// equals exiftool's dry run of the same renaming), and the picked green drawn as text above the
// band of ImageMagick's decoding. The Curves, Levels, Text and Rename pages are photographed
// ("<name>-curves.png" and so on), the Format page as "<name>.png". Exits 0 only when every
// check passes.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/format_options_dialog.h"
#include "klu/filters/pages/format_pages.h"
#include "klu/filters/pages/picking_buttons_page.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/tests/folder_entries.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kPhotos = 5, kWidth = 480, kHeight = 360, kBandTop = 300;
// The band's colour, and how far a JPEG's decoding of it may stray.
constexpr int kBandRed = 30, kBandGreen = 190, kBandBlue = 70, kBandSlack = 6;
constexpr int kTypedWidth = 320, kExpectedHeight = 240;
// The chain's rows, in the dialog's order, and their pages. The Format element keeps its file
// format under "PFPalette".
// The curves and levels rows lead the chain switched off, so that their pages are seen and
// photographed without changing the results.
constexpr int kCurvesRow = 0, kLevelsRow = 1, kSizeRow = 2, kTextRow = 3, kFormatRow = 4, kPathRow = 5;
constexpr int kCurvesPage = 3118, kLevelsPage = 3143, kSizePage = 3059, kTextPage = 3060, kFormatPage = 3053,
              kPathPage = 3057;
constexpr int kChainList = 21120, kTiff = 30, kLzw = 4;
constexpr UINT kTab = 0xFF09, kControl = 0xFFE3;

RECT ScreenRect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

std::string Beside(const std::string& screenshot, const std::string& suffix) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "-" + suffix + path.extension().string())).string();
}

// What a command prints, empty when it fails.
std::string Output(const std::vector<std::string>& argv) {
  std::string out;
  return ::OutputOf(argv, out) ? out : std::string();
}

// The window of `id` anywhere below `root`, or null.
HWND Descendant(HWND root, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  ::EnumChildWindows(
      root,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The combo box's row whose item data is `data`, -1 when none.
int RowOfData(HWND combo, int data) {
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, row, 0)) == data) return row;
  return -1;
}

// A click on the combo box's field, which opens its list, and a click on `row` of the open list,
// as a user chooses. The combo box's window may reach down over its list: the clicks go by the
// field's and the items' heights.
void OpenList(HWND combo) {
  const RECT box = ScreenRect(combo);
  const int field = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  qt::FakeClick(POINT{(box.left + box.right) / 2, box.top + field / 2 + 2});
}
bool ListOpen(HWND combo) { return combo != nullptr && ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
void ClickRow(HWND combo, int row) {
  const RECT box = ScreenRect(combo);
  const int field = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  const int item = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  qt::FakeClick(POINT{(box.left + box.right) / 2, box.top + field + 4 + row * item + item / 2});
}

bool NearBand(int r, int g, int b) {
  return std::abs(r - kBandRed) <= kBandSlack && std::abs(g - kBandGreen) <= kBandSlack &&
         std::abs(b - kBandBlue) <= kBandSlack;
}

// The photos: plasma above the band, each taken on its own day.
std::vector<std::wstring> MakePhotos(const fs::path& folder) {
  std::vector<std::wstring> paths;
  const std::string band = "rgb(" + std::to_string(kBandRed) + "," + std::to_string(kBandGreen) + "," +
                           std::to_string(kBandBlue) + ")";
  for (int i = 0; i < kPhotos; ++i) {
    std::vector<std::string> source =
        window_program::PlasmaPhoto(std::to_string(kWidth) + "x" + std::to_string(kHeight), 40 + i);
    source.insert(source.end(), {"-fill", band, "-draw",
                                 "rectangle 0," + std::to_string(kBandTop) + " " + std::to_string(kWidth - 1) + "," +
                                     std::to_string(kHeight - 1),
                                 "-quality", "95"});
    const fs::path photo = folder / ("shot" + std::to_string(i + 1) + ".jpg");
    paths.push_back(window_program::ConvertPicture(source, photo));
    const std::string taken =
        "-DateTimeOriginal=2026:07:0" + std::to_string(i + 1) + " 1" + std::to_string(i) + ":30:00";
    if (!RunQuietly({"exiftool", "-q", "-overwrite_original", taken, photo.string()}))
      throw std::runtime_error("exiftool could not date " + photo.string());
  }
  return paths;
}

// The names exiftool's dry run gives the photos for the renaming the chain stores.
std::set<std::string> ExiftoolNames(const fs::path& photos) {
  std::set<std::string> names;
  const std::string run =
      Output({"exiftool", "-d", "%Y-%m-%d",
              "-testname<trip_${DateTimeOriginal}_${FileName;s/\\.[^.]*$//}.tif", photos.string()});
  for (size_t at = run.find("--> '"); at != std::string::npos; at = run.find("--> '", at + 1)) {
    const size_t start = at + 5, end = run.find('\'', start);
    names.insert(fs::path(run.substr(start, end - start)).filename().string());
  }
  return names;
}

// The names in the folder of the results, none while it does not exist.
std::set<std::string> FileNames(const fs::path& folder) {
  return fs::exists(folder) ? folder_entries::EntryNames(folder) : std::set<std::string>{};
}

// Pixels of the band's colour above the band in ImageMagick's decoding of the picture.
int GreenAboveBand(const fs::path& picture, const fs::path& scratch) {
  const fs::path png = scratch / (picture.stem().string() + "-decoded.png");
  if (!RunQuietly({"convert", picture.string(), png.string()})) return -1;
  const QImage image(QString::fromStdString(png.string()));
  int count = 0;
  const int bandTop = kBandTop * image.height() / kHeight - 4;
  for (int y = 0; y < bandTop; ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (NearBand(qRed(p), qGreen(p), qBlue(p))) ++count;
    }
  return count;
}

// The dark pixels of the screen inside the rectangle: a caption in the list's text colour.
int DarkPixels(const RECT& r, const fs::path& scratch) {
  const std::string png = (scratch / "screen.png").string();
  if (!qt::GrabScreenPng(png)) return -1;
  const QImage screen(QString::fromStdString(png));
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) dark += qGray(screen.pixel(x, y)) < 96 ? 1 : 0;
  return dark;
}

void CheckResults(const fs::path& scratch, const fs::path& photos, const fs::path& out,
                  std::vector<std::string>& failures) {
  const std::set<std::string> names = FileNames(out), expected = ExiftoolNames(photos);
  if (expected.size() != kPhotos) {
    failures.push_back("exiftool's dry run named " + std::to_string(expected.size()) + " files");
  }
  if (names != expected) {
    std::string listed;
    for (const std::string& name : names) listed += " " + name;
    failures.push_back("the new folder holds" + listed + ", not exiftool's names");
  }
  for (const std::string& name : names) {
    const fs::path result = out / name;
    const std::string size = Output({"identify", "-format", "%w %h %m", result.string()});
    if (size != std::to_string(kTypedWidth) + " " + std::to_string(kExpectedHeight) + " TIFF")
      failures.push_back(name + ": identify says '" + size + "'");
    const std::string info = Output({"tiffinfo", result.string()});
    if (info.find("Compression Scheme: LZW") == std::string::npos) failures.push_back(name + " is not LZW-compressed");
    const int green = GreenAboveBand(result, scratch);
    std::fprintf(stderr, "batch_pages_window: %s has %d pixels of the band's green above the band\n", name.c_str(),
                 green);
    if (green < 150) failures.push_back(name + " holds no text in the picked green");
  }
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path photo = photos / ("shot" + std::to_string(i + 1) + ".jpg");
    if (const int green = GreenAboveBand(photo, scratch); green > 50)
      failures.push_back(photo.filename().string() + " itself holds the green above its band");
  }
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("batch-pages-window");
  const window_program::Session session({.registryRoot = "Software\\KelvoBatchPagesWindow", .media = true,
                                         .scheme = 0, .language = true});
  SetAppMediaContext(session.media());
  KbaDeleteRegKeyW(nullptr, L"Dialogs\\Filter2");
  const fs::path photos = scratch.path() / "photos", out = scratch.path() / "results";
  fs::create_directories(photos);
  const std::vector<std::wstring> files = MakePhotos(photos);
  {
    // The chain waits as the dialog's last used one: the photos' defaults where the pages set
    // nothing, the text large and bold.
    CFilterQueue stored;
    if (!LoadChainText(stored, L"Curves | Levels | Size2 | Text OverlayText=KELVO PTSize=40.0 PTBold=1 | Format | "
                               L"Path PPRename=1 PPName=trip_{Y}-{M}-{D}_{N} PPExt=tif PPFolderR=1 PPFolder=" +
                                   out.wstring())) {
      throw std::runtime_error("the chain could not be made");
    }
    stored.SetElementEnabled(kCurvesRow, 0);
    stored.SetElementEnabled(kLevelsRow, 0);
    stored.SaveChain(L"Dialogs\\Filter2\\LastUsed");
  }
  std::vector<std::string> failures, photographs;
  {
    // The dialog ends once the run has taken every photo, so the last photograph, of the screen
    // after the run, shows the bare desktop; the Format page is the program's own photograph.
    ScriptedFrame frame(Beside(screenshot, "after-run"), 1);
    frame.Create(L"Batch pages");
    CFilterDialog2 dialog(&frame, 0);
    std::vector<const wchar_t*> names;
    for (const std::wstring& file : files) names.push_back(file.c_str());
    dialog.AddFiles(names.data(), names.data(), kPhotos);
    if (!dialog.CDialog::Create(CFilterDialog2::kTemplate, &frame)) throw std::runtime_error("no filter dialog");
    dialog.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    CDoublePreview2& preview = *dialog.GetPreview();
    CFilterQueue& queue = dialog.Queue();
    auto* chain = dynamic_cast<CExtListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog.m_hWnd, kChainList)));
    if (chain == nullptr) throw std::runtime_error("the dialog has no chain list");
    const auto showRow = [&](int row) {
      const RECT item = chain->GetItemRect(row);
      POINT at = Middle(item);
      ::ClientToScreen(chain->m_hWnd, &at);
      qt::FakeClick(at);
    };
    const auto shown = [&](int pageId) {
      const CFilterPage2* page = dialog.GetActivePage();
      return page != nullptr && page->GetPageId() == pageId && ::IsWindowVisible(page->m_hWnd);
    };
    const auto page = [&] { return dynamic_cast<CSimpleFilterPage*>(dialog.GetActivePage()); };
    const auto intParam = [&](int row, const wchar_t* key) {
      int value = -1;
      queue.GetIntParam(row, key, &value, 0);
      return value;
    };
    const auto formatList = [&] {
      return ::GetDlgItem(dialog.GetActivePage()->m_hWnd, CFormatFilterPage::kFormatList);
    };
    const auto compressionList = [&] {
      return Descendant(dialog.GetActivePage()->m_hWnd, CFormatOptionsDlg::kTiffCompression);
    };
    int sharpenBefore = -1;
    bool renamePhotographed = false;
    COLORREF picked = 0;
    frame.SetSteps({
        {"the first photo's result arrived", [] {}, [&] { return preview.GetTargetImage() != 0; }},
        {"the chain list names the rename element",
         [] {},
         [&] {
           // The row's caption stands right of its check box and icon.
           RECT row = chain->GetItemRect(kPathRow);
           ::MapWindowPoints(chain->m_hWnd, nullptr, reinterpret_cast<POINT*>(&row), 2);
           row.left += 44;
           return DarkPixels(row, scratch.path()) > 20;
         }},
        {"a click on the first row shows the Curves page", [&] { showRow(kCurvesRow); },
         [&] { return shown(kCurvesPage); }},
        {"a click on the second row shows the Levels page",
         [&] {
           PhotographScreen(Beside(screenshot, "curves"), 200, photographs);
           showRow(kLevelsRow);
         },
         [&] { return shown(kLevelsPage); }},
        {"a click on the third row shows the Size page",
         [&] {
           PhotographScreen(Beside(screenshot, "levels"), 200, photographs);
           showRow(kSizeRow);
         },
         [&] { return shown(kSizePage); }},
        {"a width typed into the spin edit sets the element's width",
         [&] {
           CExtSpinEdit* width = page()->Spin(L"Width");
           qt::FakeClick(Middle(ScreenRect(width->m_hWnd)));
           qt::FakeKeyChord('a', {kControl});
           qt::FakeTyping(std::to_wstring(kTypedWidth));
           qt::FakeKey(kTab);
         },
         [&] { return intParam(kSizeRow, L"Width") == kTypedWidth; }},
        {"the sharpen slider's thumb dragged to the right raises the sharpening",
         [&] {
           CExtSliderCtrl* slider = page()->Slider(L"Sharpen");
           if (sharpenBefore < 0) sharpenBefore = intParam(kSizeRow, L"Sharpen");
           RECT thumb{};
           slider->GetThumbRect(&thumb);
           POINT from = Middle(thumb);
           ::ClientToScreen(slider->m_hWnd, &from);
           qt::FakeMouse(from, 1, true);
           for (int step = 1; step <= 4; ++step) qt::FakeMouse(POINT{from.x + step * 15, from.y}, 0, false);
           qt::FakeMouse(POINT{from.x + 60, from.y}, 1, false);
         },
         [&] { return intParam(kSizeRow, L"Sharpen") > sharpenBefore; }},
        {"a click on the fourth row shows the Text page", [&] { showRow(kTextRow); }, [&] { return shown(kTextPage); }},
        {"the text colour's picker part starts picking from the preview",
         [&] {
           const RECT button = ScreenRect(page()->ColourButton(L"PTColorText")->m_hWnd);
           const int side = button.bottom - button.top;
           qt::FakeClick(POINT{button.right - side / 2, (button.top + button.bottom) / 2});
         },
         [&] {
           auto* text = dynamic_cast<CPickingButtonsPage*>(dialog.GetActivePage());
           return text != nullptr && text->PickingId() == 20438;
         }},
        {"a click on the band of the photo picks its green as the text colour",
         [&] {
           // Clicked again only while the page still picks: the preview takes other clicks too.
           auto* text = dynamic_cast<CPickingButtonsPage*>(dialog.GetActivePage());
           if (text == nullptr || text->PickingId() != 20438) return;
           PhotographScreen(Beside(screenshot, "text"), 200, photographs);
           const RECT image = preview.First().GetImageRect();
           POINT at{(image.left + image.right) / 2,
                    image.top + (image.bottom - image.top) * (kBandTop + (kHeight - kBandTop) / 2) / kHeight};
           ::ClientToScreen(preview.First().m_hWnd, &at);
           qt::FakeClick(at);
         },
         [&] {
           picked = static_cast<COLORREF>(intParam(kTextRow, L"PTColorText"));
           return NearBand(GetRValue(picked), GetGValue(picked), GetBValue(picked));
         }},
        {"a click on the fifth row shows the Format page", [&] { showRow(kFormatRow); },
         [&] { return shown(kFormatPage); }},
        {"a click on the format list opens it", [&] { OpenList(formatList()); },
         [&] { return ListOpen(formatList()); }},
        // A row is clicked only on the open list: closed, the click would land on the page below.
        {"TIFF chosen in the format list",
         [&] {
           if (ListOpen(formatList())) ClickRow(formatList(), RowOfData(formatList(), kTiff));
         },
         [&] { return intParam(kFormatRow, L"PFPalette") == kTiff; }},
        {"a click on the TIFF compressions opens them", [&] { OpenList(compressionList()); },
         [&] { return ListOpen(compressionList()); }},
        {"LZW chosen in the TIFF options",
         [&] {
           if (ListOpen(compressionList())) ClickRow(compressionList(), RowOfData(compressionList(), kLzw));
         },
         [&] { return intParam(kFormatRow, L"PFTIFCompression") == kLzw; }},
        {"a click on the sixth row shows the Rename page",
         [&] {
           PhotographScreen(screenshot, 200, photographs);
           showRow(kPathRow);
         },
         [&] { return shown(kPathPage); }},
        {"Apply to all writes the five results",
         [&] {
           // The run keeps the dialog disabled under its progress window and ends the dialog when
           // done: the page is photographed once, and clicked again only while no run has begun.
           if (!::IsWindow(dialog.m_hWnd) || !::IsWindowEnabled(dialog.m_hWnd)) return;
           if (!std::exchange(renamePhotographed, true)) {
             PhotographScreen(Beside(screenshot, "rename"), 200, photographs);
           }
           qt::FakeClick(Middle(ScreenRect(::GetDlgItem(dialog.m_hWnd, CFilterDialog2::kApplyAllId))));
         },
         [&] { return FileNames(out).size() == kPhotos; }},
    });
    failures = frame.Run();
    failures.insert(failures.end(), photographs.begin(), photographs.end());
    if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();
  }
  CheckResults(scratch.path(), photos, out, failures);
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_batch_pages_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_batch_pages_window", Run); }
