// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog on a real desktop, over a photo that ImageMagick makes and
// exiftool tags, with a keywords.xml the program writes. Through the X server (XTEST) more is
// typed into the title, Ctrl+Tab twice goes on to the keywords page, a keyword of the tree is
// clicked and assigned with the assign button, the pointer rests on a keyword too long for its
// row until the tip shows it whole, the screen is photographed, Ctrl+Tab goes on to the origin
// page, a city is typed and the highest urgency chosen, the voice-note page shows the note beside
// the photo and is photographed, a custom field is typed on the custom information page and
// Enter closes the dialog; exiftool then reads the title, the keywords, the city, the
// urgency and the custom XMP field from the photo. A copy of the photo without write permission
// opens with the pages' fields disabled, and is photographed too. Exits 0 only when every step
// showed its effect.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kbadlgs/library/library_object.h"
#include "kbadlgs/properties/image_properties_dialog.h"
#include "kbadlgs/properties/tests/custom_fields_fixture.h"
#include "kbadlgs/tests/window_script.h"
#include "kbadlgs/res/file_information_ids.h"
#include "kbadlgs/res/image_properties_dialog_ids.h"
#include "kbadlgs/res/keyword_page_ids.h"
#include "kbadlgs/res/text_origin_ids.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kMaxTicks = 240;
const wchar_t kTyped[] = L", boats";
const wchar_t kCity[] = L"bergen";
const wchar_t kProject[] = L"dune";
const wchar_t kLongKeyword[] = L"Fishing boats moored along the old harbour wall at dusk";

const char kKeywords[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Harbour\" category=\"no\"/><keyword name=\"Lighthouse\" category=\"no\"/>"
    "<keyword name=\"Pier\" category=\"no\"/><keyword name=\"Sunset\" category=\"no\"/>"
    "<keyword name=\"Fishing boats\" category=\"no\"/>"
    "<keyword name=\"Fishing boats moored along the old harbour wall at dusk\" category=\"no\"/>"
    "</hierarchy></keywords>";

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// A folder with the keyword file, the custom information file, a tagged photo with a voice note
// beside it that sox makes, and a copy of the photo without write permission.
fs::path MakeFolder() {
  const fs::path dir = fs::temp_directory_path() / ("image_properties_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "keywords.xml", std::ios::binary) << kKeywords;
  const std::string photo = (dir / "harbour.jpg").string();
  const std::string make = "convert -size 320x200 gradient:steelblue-orange " + photo;
  const std::string tag =
      "exiftool -q -overwrite_original -XMP-dc:Title='Harbour at dusk' -XMP-dc:Subject=Harbour " + photo;
  if (std::system(make.c_str()) != 0 || std::system(tag.c_str()) != 0)
    throw std::runtime_error("the photo could not be made");
  std::ofstream(dir / "custominfo.xml", std::ios::binary) << kCustomFields;
  const std::string note =
      "sox -n -r 22050 -c 1 -b 16 " + (dir / "harbour.wav").string() + " synth 2 sine 330 fade 0 2 0.5 tremolo 3 80";
  if (std::system(note.c_str()) != 0) throw std::runtime_error("the voice note could not be made");
  fs::copy_file(photo, dir / "locked.jpg");
  fs::permissions(dir / "locked.jpg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  return dir;
}

bool ListHolds(CKeywordPP& page, const std::vector<std::wstring>& rows) {
  if (!page.List().m_hWnd || page.List().GetItemCount() != static_cast<int>(rows.size())) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (page.List().GetItemText(static_cast<int>(i), 0).GetString() != rows[i]) return false;
  }
  return true;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// The custom page's editor's text; a character no editor shows when none is open.
std::wstring ProjectTyped(CImagePropertiesDlg& dialog) {
  CMetadataListCtrl& list = dialog.CustomInfoPage().list;
  return list.GetTextEditor() ? TextOf(list.GetTextEditor()->m_hWnd) : std::wstring(L"\x1");
}

POINT RowPoint(CKwgKeywords& tree, const wchar_t* name) {
  RECT row{};
  TreeOf(tree).RowRect(tree.FindKeyword(name), &row);
  return ScreenPoint(tree.m_hWnd, 60, (row.top + row.bottom) / 2);
}

// Runs the dialog over the photo with the steps; the failures of steps that showed no effect.
INT_PTR RunDialog(tagKdaContext* context, const fs::path& dir, const fs::path& photo,
                  const std::function<std::vector<ScriptStep>(CImagePropertiesDlg&)>& steps,
                  std::vector<std::string>& failures) {
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, kp::Utf8ToWide(photo.string()).c_str(), 0));
  if (!item) throw std::runtime_error("no item for the photo");
  IKdaItem* items[] = {item.Get()};
  CKbaDlgsEntry entry;
  CImagePropertiesDlg dialog(nullptr, context, items, 1, L"", dir.wstring().c_str(), L"", 0, 0);
  StepScript script(kMaxTicks, kPatience);
  script.SetSteps(steps(dialog));
  DialogScriptTimer::Start(script, dialog, failures, kTickMs);
  const INT_PTR result = dialog.DoModal();
  DialogScriptTimer::Forget();
  return result;
}

int Run(const std::string& screenshot) {
  qt::Scope host;
  KbaInit();
  KdaInit();
  KbaSetRegRoot("Software\\Kelvo\\ImagePropertiesWindow");
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  theThemeManager.Initialize(0, 0, 100, 0);
  const fs::path dir = MakeFolder();
  KimSetCustomInfoXMLPath((dir / "custominfo.xml").wstring().c_str(), 1);
  std::vector<std::string> failures;
  bool photographed = false, voicePhotographed = false;
  const std::string voiceShot = screenshot.substr(0, screenshot.rfind('.')) + "_voice_note.png";

  const INT_PTR edited = RunDialog(
      context, dir, dir / "harbour.jpg",
      [&](CImagePropertiesDlg& dialog) {
        // The steps outlive this function: they hold the dialog and its page by pointer.
        CImagePropertiesDlg* const d = &dialog;
        CKeywordPP* const page = &dialog.KeywordPage();
        const auto title = [d] { return ::GetDlgItem(d->TextPage().m_hWnd, IDC_TP_TITLE); };
        std::vector<ScriptStep> steps{
            {"the text page shows the photo's title and the block its name", [] {},
             [&, d, page, title] {
               return d->m_hWnd && ::IsWindowVisible(d->TextPage().m_hWnd) && TextOf(title()) == L"Harbour at dusk" &&
                      TextOf(::GetDlgItem(d->m_hWnd, IDC_FI_NAME)) == L"harbour.jpg";
             }},
            {"a click in the title gives it the focus",
             [title] {
               RECT box{};
               ::GetWindowRect(title(), &box);
               const POINT at{box.left + 20, (box.top + box.bottom) / 2};
               ClickThroughServer(at);
             },
             [title] {
               const HWND focus = ::GetFocus();
               return focus && (focus == title() || ::IsChild(title(), focus)) && !::GetCapture();
             }},
            {"End puts the caret after the title", [] { qt::FakeKey(kEndKeysym); },
             [title] {
               DWORD start = 0, end = 0;
               ::SendMessageW(title(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
               return start == 15 && end == 15;
             }},
            // Typed only while the title is still the photo's: a second typing would append.
            {"the typed text ends the title",
             [title] {
               if (TextOf(title()) != L"Harbour at dusk") return;
               for (const wchar_t* c = kTyped; *c; ++c) qt::FakeKey(static_cast<unsigned>(*c));
             },
             [title] { return TextOf(title()) == L"Harbour at dusk, boats"; }},
            // Ctrl+Tab goes on from the page shown: each goes again only while that page is still shown.
            {"Ctrl+Tab goes on to the information page",
             [d] {
               if (d->Sheet().GetActiveIndex() == 0) qt::FakeKey(kTabKeysym, kControlKeysym);
             },
             [&, d, page, title] { return d->Sheet().GetActiveIndex() == 1; }},
            {"Ctrl+Tab again goes on to the keywords page",
             [d] {
               if (d->Sheet().GetActiveIndex() == 1) qt::FakeKey(kTabKeysym, kControlKeysym);
             },
             [&, d, page, title] {
               return d->Sheet().GetActivePage() == page && ::IsWindowVisible(page->m_hWnd) &&
                      ListHolds(*page, {L"Harbour"}) &&
                      page->Tree()->IsKeywordGrayed(page->Tree()->FindKeyword(L"Harbour"));
             }},
            {"a click on Lighthouse selects it in the tree",
             [&, d, page, title] { ClickThroughServer(RowPoint(*page->Tree(), L"Lighthouse")); },
             [&, d, page, title] {
               return page->Tree()->IsKeywordSelected(page->Tree()->FindKeyword(L"Lighthouse")) && !::GetCapture();
             }},
            {"the assign button assigns it",
             [&, d, page, title] { ClickThroughServer(CentreOf(::GetDlgItem(page->m_hWnd, IDC_KP_ASSIGN))); },
             [&, d, page, title] {
               return ListHolds(*page, {L"Harbour", L"Lighthouse"}) && !::GetCapture();
             }},
            {"the pointer resting on a keyword too long for its row shows the whole name in the tip",
             [&, d, page, title] { qt::FakeMouse(RowPoint(*page->Tree(), kLongKeyword), 0, false); },
             [&, d, page, title] {
               CKwgMultiLineToolTip* tip = TreeOf(*page->Tree()).RowTip();
               return tip && ::IsWindowVisible(tip->m_hWnd);
             }},
            {"the dialog is photographed",
             [&] {
               PhotographScreen(screenshot, kMinColours, failures);
               photographed = true;
             },
             [&] { return photographed; }},
            {"Ctrl+Tab goes on to the origin page",
             [d, page] {
               if (d->Sheet().GetActivePage() == page) qt::FakeKey(kTabKeysym, kControlKeysym);
             },
             [&, d, page, title] { return d->Sheet().GetActivePage() == &d->OriginPage(); }},
            {"a click in the city gives it the focus",
             [d] {
               RECT box{};
               ::GetWindowRect(::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_CITY), &box);
               ClickThroughServer(POINT{box.left + 20, (box.top + box.bottom) / 2});
             },
             [d] {
               const HWND city = ::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_CITY), focus = ::GetFocus();
               return focus && (focus == city || ::IsChild(city, focus)) && !::GetCapture();
             }},
            {"the typed city shows",
             [d] {
               if (!TextOf(::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_CITY)).empty()) return;
               for (const wchar_t* c = kCity; *c; ++c) qt::FakeKey(static_cast<unsigned>(*c));
             },
             [d] { return TextOf(::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_CITY)) == kCity; }},
            // The click drops and closes the list: sent again only while it is closed.
            {"a click on the urgency drops its list",
             [d] {
               const HWND urgency = ::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_URGENCY);
               if (!::SendMessageW(urgency, CB_GETDROPPEDSTATE, 0, 0)) ClickThroughServer(CentreOf(urgency));
             },
             [d] {
               return ::SendDlgItemMessageW(d->OriginPage().m_hWnd, IDC_OP_URGENCY, CB_GETDROPPEDSTATE, 0, 0) != 0;
             }},
            // Only while the list is open, and Down only while the first entry is still chosen: on the
            // closed list Down would choose on and Enter close the dialog.
            {"Down and Enter choose the highest urgency",
             [d] {
               const HWND urgency = ::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_URGENCY);
               if (!::SendMessageW(urgency, CB_GETDROPPEDSTATE, 0, 0)) return;
               if (::SendMessageW(urgency, CB_GETCURSEL, 0, 0) == 0) qt::FakeKey(kDownKeysym);
               qt::FakeKey(kReturnKeysym);
             },
             [d] {
               const HWND urgency = ::GetDlgItem(d->OriginPage().m_hWnd, IDC_OP_URGENCY);
               return !::SendMessageW(urgency, CB_GETDROPPEDSTATE, 0, 0) &&
                      ::SendMessageW(urgency, CB_GETCURSEL, 0, 0) == 1;
             }},
            {"Ctrl+Tab goes on to the voice-note page, which shows the photo's note",
             [d] {
               if (d->Sheet().GetActivePage() == &d->OriginPage()) qt::FakeKey(kTabKeysym, kControlKeysym);
             },
             [d] {
               return d->Sheet().GetActivePage() == &d->AudioPage() && ::IsWindowVisible(d->AudioPage().m_hWnd) &&
                      d->AudioPage().CurrentSource() == CAudioPP::kSeparate && d->AudioPage().Panel().Sound();
             }},
            {"the voice-note page is photographed",
             [&] {
               PhotographScreen(voiceShot, kMinColours, failures);
               voicePhotographed = true;
             },
             [&] { return voicePhotographed; }},
            {"Ctrl+Tab again goes on to the custom information page",
             [d] {
               if (d->Sheet().GetActivePage() == &d->AudioPage()) qt::FakeKey(kTabKeysym, kControlKeysym);
             },
             [d] {
               return d->Sheet().GetActivePage() == &d->CustomInfoPage() &&
                      d->CustomInfoPage().list.GetItemCount() == 3;
             }},
            {"a double click on the project's value opens its editor",
             [d] {
               CMetadataListCtrl& list = d->CustomInfoPage().list;
               const RECT cell = list.ValueRect(0);
               const POINT at = ScreenPoint(list.m_hWnd, cell.left + 12, (cell.top + cell.bottom) / 2);
               qt::FakeMouse(at, 0, false);
               for (int i = 0; i < 2; ++i) {
                 qt::FakeMouse(at, 1, true);
                 qt::FakeMouse(at, 1, false);
               }
             },
             [d] { return d->CustomInfoPage().list.GetTextEditor() != nullptr && !::GetCapture(); }},
        };
        // One character at a time, each only once the editor shows the ones before.
        for (size_t i = 0; kProject[i]; ++i) {
          steps.push_back({"a character of the project is typed",
                           [d, i] {
                             if (ProjectTyped(*d).size() == i) qt::FakeKey(static_cast<unsigned>(kProject[i]));
                           },
                           [d, i] { return ProjectTyped(*d) == std::wstring(kProject, i + 1); }});
        }
        // Enter once the editor has closed would reach the dialog's default button.
        steps.push_back({"Enter takes the project",
                         [d] {
                           if (d->CustomInfoPage().list.GetTextEditor()) qt::FakeKey(kReturnKeysym);
                         },
                         [d] {
                           return !d->CustomInfoPage().list.GetTextEditor() &&
                                  d->CustomInfoPage().list.GetItemText(0, 1) == kProject;
                         }});
        steps.push_back({"Enter closes the dialog",
                         [&, d, page, title] {
                           ::SetFocus(::GetDlgItem(d->m_hWnd, IDC_IP_PAGE_SELECTOR));
                           qt::FakeKey(kReturnKeysym);
                         },
                         [&, d, page, title] { return !d->m_hWnd; }});
        return steps;
      },
      failures);
  if (edited != IDOK) failures.push_back("the dialog ended with " + std::to_string(edited));
  const fs::path photo = dir / "harbour.jpg";
  const std::string written = Output("exiftool -s3 -XMP-dc:Title " + photo.string()) + " | " +
                              Output("exiftool -s3 -XMP-dc:Subject " + photo.string()) + " | " +
                              Output("exiftool -s3 -XMP-photoshop:City " + photo.string()) + " | " +
                              Output("exiftool -s3 -XMP-photoshop:Urgency " + photo.string()) + " | " +
                              Output("exiftool -s3 -XMP:Project " + photo.string());
  if (written != "Harbour at dusk, boats | Harbour, Lighthouse | bergen | 1 (most urgent) | dune")
    failures.push_back("exiftool reads the title, keywords, city, urgency and project \"" + written + "\"");

  const std::string lockedShot = screenshot.substr(0, screenshot.rfind('.')) + "_read_only.png";
  bool lockedPhotographed = false;
  const INT_PTR locked = RunDialog(
      context, dir, dir / "locked.jpg",
      [&](CImagePropertiesDlg& dialog) {
        // The steps outlive this function: they hold the dialog and its page by pointer.
        CImagePropertiesDlg* const d = &dialog;
        CKeywordPP* const page = &dialog.KeywordPage();
        return std::vector<ScriptStep>{
            {"a file without write permission disables the pages' fields", [] {},
             [&, d, page] {
               return d->m_hWnd && d->IsReadOnly() && ListHolds(*page, {L"Harbour"}) &&
                      TextOf(::GetDlgItem(d->TextPage().m_hWnd, IDC_TP_TITLE)) == L"Harbour at dusk" &&
                      !::IsWindowEnabled(::GetDlgItem(d->TextPage().m_hWnd, IDC_TP_TITLE)) &&
                      !::IsWindowEnabled(::GetDlgItem(d->TextPage().m_hWnd, IDC_TP_COPYRIGHT)) &&
                      !::IsWindowEnabled(::GetDlgItem(d->TextPage().m_hWnd, IDC_TP_DESCRIPTION)) &&
                      !::IsWindowEnabled(::GetDlgItem(page->m_hWnd, IDC_KP_ASSIGN)) &&
                      !::IsWindowEnabled(page->List().m_hWnd) && !::IsWindowEnabled(page->Tree()->m_hWnd);
             }},
            {"the read-only dialog is photographed",
             [&] {
               PhotographScreen(lockedShot, kMinColours, failures);
               lockedPhotographed = true;
             },
             [&] { return lockedPhotographed; }},
            {"Escape closes the dialog", [] { qt::FakeKey(kEscapeKeysym); }, [&, d, page] { return !d->m_hWnd; }},
        };
      },
      failures);
  if (locked != IDCANCEL) failures.push_back("the read-only dialog ended with " + std::to_string(locked));

  KimSetCustomInfoXMLPath(nullptr, 1);
  theThemeManager.Release();
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  fs::permissions(dir / "locked.jpg", fs::perms::owner_all, fs::perm_options::add);
  fs::remove_all(dir);
  for (const std::string& failure : failures) std::fprintf(stderr, "image_properties_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "image_properties_window", Run); }
