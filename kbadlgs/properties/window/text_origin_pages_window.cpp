// SPDX-License-Identifier: GPL-3.0-or-later
// The text and origin pages on a real desktop, in a dialog that holds them in a sizeable sheet
// over a photo that ImageMagick makes, placed on the map and credited by exiftool. A stand-in
// place-name service answers on loopback. Through the X server (XTEST) a title is typed into
// the text page and the screen photographed (<screenshot>_text.png), the origin tab is clicked
// and then the lookup button, the screen is photographed once the place fields show the
// service's names, and Enter applies both pages.
// exiftool then reads the title and the place from the photo. Exits 0 only when every step
// showed its effect.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kbadlgs/properties/origin_page.h"
#include "kbadlgs/properties/text_page.h"
#include "kbadlgs/tests/window_script.h"
#include "kbadlgs/res/text_origin_ids.h"
#include "klu/tests/window_program.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxtab.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

namespace qt = kp::ui::qt_host;

// An edit is followed all the way round: typed keys and a looked-up place go into the page
// controls, from there through SaveData and CommitChanges into the photo, and back out through
// exiftool. Run first prepares the settings, a tagged photo and a local server, because the pages
// and the lookup depend on them. PagesDialog loads both pages from one item and writes both back
// in OnOK, collecting its failures in a list that is merged with the script's. The tags are
// compared only after the dialog and the item are gone, and a mismatch there fails the run even if
// the script succeeded.
constexpr int kMaxTicks = 240;
constexpr wchar_t kTitle[] = L"Old Town";

// The dialog of the pages: both pages in a sizeable sheet, loaded with the photo, and OK
// writing what they hold to it.
class PagesDialog : public CDialog, public CPropertiesPageHost {
 public:
  explicit PagesDialog(IKdaItem* photo) : photo_(photo) {}

  // Lets a page reach the photo when no item is passed to it, as between LoadData and SaveData.
  IKdaItem* CurrentItem() const override { return photo_.Get(); }
  CTextPP text;
  COriginPP origin;
  CKbaDlgsSizeablePropertySheet sheet;
  // Filled in OnOK and read once the window has closed, which is why it belongs to the dialog
  // object and not to its window.
  std::vector<std::string> saveFailures;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    sheet.AddPage(&text);
    sheet.AddPage(&origin);
    CreatePropertySheetEx(&sheet, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
    // The sheet keeps the size it took from the pages, which its tabs have too.
    sheet.SetWindowPos(nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // By the order of AddPage, 1 is the origin page and 0 the text page. Both have been active
    // once before the photo is loaded, and the text page is left in front for the first steps.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    text.LoadData(photo_.Get());
    origin.LoadData(photo_.Get());
    return TRUE;
  }
  // A failure is noted but stops neither the remaining saves nor the closing, so the script still
  // reaches its last step and one run can report several failures.
  void OnOK() override {
    if (!text.SaveData(photo_.Get())) saveFailures.push_back("the text page did not save");
    if (!origin.SaveData(photo_.Get())) saveFailures.push_back("the origin page did not save");
    // The commit has to follow both SaveData calls, which put their values into the item; a value
    // set after it would not be part of it.
    if (photo_->CommitChanges() != S_OK) saveFailures.push_back("the photo did not take the changes");
    CDialog::OnOK();
  }

 private:
  kp::ComPtr<IKdaItem> photo_;
};

// The buffer takes 255 characters and a terminator, enough for the short fields compared here. It
// starts zeroed, so a control that yields nothing reads as empty.
std::wstring TextOf(CWnd& page, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page.m_hWnd, id, text, 256);
  return text;
}

// The value exiftool prints alone for the tag.
std::string ExifValue(const fs::path& photo, const std::string& tag) {
  const std::string command = "exiftool -s3 -" + tag + " '" + photo.string() + "'";
  // The deleter closes the pipe on every way out. If the tool cannot be started the result is an
  // empty string, which the comparison in Run reports as a mismatch.
  std::unique_ptr<FILE, int (*)(FILE*)> tool(popen(command.c_str(), "r"), pclose);
  std::string out;
  char chunk[256];
  while (tool && std::fgets(chunk, sizeof chunk, tool.get())) out += chunk;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void Put(const fs::path& file, const std::string& text) {
  FILE* out = std::fopen(file.c_str(), "wb");
  // The result of fclose counts too, because buffered bytes may be written only at that point.
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
    throw std::runtime_error("the canned reply could not be written");
}

bool g_photographed = false;

// One step per character of the title, each waiting until the box shows the title so far.
std::vector<ScriptStep> TypingSteps(PagesDialog& dialog) {
  // Static because the steps keep pointers into it after this function has returned. All prefixes
  // are added before the first address is taken, since growth could move the strings. A second
  // call would append to the same list, so call this once.
  static std::vector<std::wstring> prefixes;
  std::vector<ScriptStep> steps;
  // Starting at 1 and including the full length gives "O", "Ol", "Old" and so on up to "Old Town",
  // eight steps in all.
  for (size_t i = 1; i <= std::wcslen(kTitle); ++i) prefixes.emplace_back(kTitle, i);
  for (size_t i = 0; i < prefixes.size(); ++i) {
    const std::wstring* typed = &prefixes[i];
    // Each letter goes again only while the box shows no more than the letters before it.
    steps.push_back({"a letter of the title typed",
                     [&dialog, typed] {
                       const std::wstring before = typed->substr(0, typed->size() - 1);
                       // For the prefix "Old" the box must show "Ol" before "d" is sent. If the
                       // letter has already arrived, a repeated action sends nothing, so no letter
                       // is doubled.
                       if (TextOf(dialog.text, IDC_TP_TITLE) == before) qt::FakeTyping(typed->substr(before.size()));
                     },
                     [&dialog, typed] { return TextOf(dialog.text, IDC_TP_TITLE) == *typed; }});
  }
  return steps;
}

int Run(const std::string& screenshot) {
  window_program::Session session({.registryRoot = "Software\\Kelvo\\TextOriginPagesWindow", .media = true,
                                   .scheme = 0});
  // Stored settings are cleared before the run saves its own GeonamesHost; in the other order that
  // value could be lost.
  KbaDeleteRegKeyRecursiveW(L"", 0);
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const HMODULE resources = LoadLibraryW((bin / "KBARes.res").wstring().c_str());
  if (!resources) throw std::runtime_error("the resource module is missing");
  AfxSetResourceHandle(resources);
  window_program::ScratchFolder folder("text_origin_pages_window");
  const fs::path photo = folder.path() / "square.jpg";
  window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 7), photo);
  // The position gives the lookup something to ask about, the creator is what the first step
  // expects as author, and the credit has to survive the save, as the last comparison checks.
  if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-GPSLatitude=50.0875", "-GPSLatitudeRef=N",
                   "-GPSLongitude=14.4213", "-GPSLongitudeRef=E", "-IPTC:Credit=Jana Nováková",
                   "-XMP-photoshop:Credit=Jana Nováková", "-XMP-dc:Creator=Jana Nováková", photo.string()}))
    throw std::runtime_error("exiftool could not tag the photo");

  const fs::path replies = folder.path() / "replies";
  fs::create_directories(replies);
  // This reply supplies three fields: name becomes the city, countryName the country and
  // adminName1 the state. The second reply supplies the location.
  Put(replies / "findNearbyPlaceName.reply",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><geonames style=\"FULL\"><geoname><name>Praha</name>"
      "<countryName>Czechia</countryName><adminName1>Hlavní město Praha</adminName1><distance>0.31</distance>"
      "</geoname></geonames>");
  Put(replies / "findNearby.reply",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><geonames><geoname><name>Staroměstské náměstí</name>"
      "</geoname></geonames>");
  klu::test::LoopbackServer server;
  if (!server.Start({"python3", KELVO_PLACE_NAME_SERVER, replies.string()}, "PORT"))
    throw std::runtime_error("the stand-in place-name service did not start");
  // The port is known only after the server has started. Without this setting in place before the
  // lookup is clicked, the request would not go to the local server.
  KbaSaveRegStringW(L"", L"GeonamesHost", (L"127.0.0.1:" + std::to_wstring(server.port())).c_str(), 0);

  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(session.media(), photo.wstring().c_str(), 0));
  if (!item) throw std::runtime_error("no item for the photo");
  std::vector<std::string> failures;
  int result = 0;
  {
    PagesDialog dialog(item.Get());
    StepScript script(kMaxTicks, kPatience);
    std::vector<ScriptStep> steps{
        {"the text page shows the photo's author", [] {},
         [&] {
           return TextOf(dialog.text, IDC_TP_AUTHOR) == L"Jana Nováková" && TextOf(dialog.text, IDC_TP_TITLE).empty();
         }},
        {"a click into the title box gives it the keyboard",
         [&] { ClickThroughServer(CentreOf(::GetDlgItem(dialog.text.m_hWnd, IDC_TP_TITLE))); },
         [&] {
           // The focus sits in a child window of the title box, so it is the parent of the focused
           // window that is compared.
           return ::GetParent(::GetFocus()) == ::GetDlgItem(dialog.text.m_hWnd, IDC_TP_TITLE) &&
                  ::GetCapture() == nullptr;
         }},
    };
    for (ScriptStep& step : TypingSteps(dialog)) steps.push_back(step);
    bool textPhotographed = false;
    // "shot.png" gives "shot_text.png"; a name without a dot is kept whole and gets the same
    // ending.
    const std::string textScreenshot = screenshot.substr(0, screenshot.rfind('.')) + "_text.png";
    steps.insert(steps.end(), {
        {"the text page is photographed",
         [&] {
           PhotographScreen(textScreenshot, kMinColours, failures);
           textPhotographed = true;
         },
         [&] { return textPhotographed; }},
        {"a click on the origin tab shows the origin page",
         [&] {
           RECT tab{};
           // The tab's rectangle comes back in the tab control's own coordinates, so its middle is
           // converted to a screen point before the click.
           const HWND tabs = dialog.sheet.GetTabControl()->m_hWnd;
           ::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
           ClickThroughServer(ScreenPoint(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
         },
         [&] {
           return dialog.sheet.GetActiveIndex() == 1 && ::IsWindowVisible(dialog.origin.m_hWnd) &&
                  ::IsWindowEnabled(::GetDlgItem(dialog.origin.m_hWnd, IDC_OP_LOOKUP)) && ::GetCapture() == nullptr;
         }},
        {"the lookup button fills the place fields",
         [&] { ClickThroughServer(CentreOf(::GetDlgItem(dialog.origin.m_hWnd, IDC_OP_LOOKUP))); },
         [&] {
           // The fields are filled from two replies, so the step waits for all four and not just
           // for the first to appear.
           return TextOf(dialog.origin, IDC_OP_CITY) == L"Praha" &&
                  TextOf(dialog.origin, IDC_OP_COUNTRY) == L"Czechia" &&
                  TextOf(dialog.origin, IDC_OP_STATE) == L"Hlavní město Praha" &&
                  TextOf(dialog.origin, IDC_OP_LOCATION) == L"Staroměstské náměstí" && ::GetCapture() == nullptr;
         }},
        {"the dialog is photographed",
         [&] {
           PhotographScreen(screenshot, kMinColours, failures);
           g_photographed = true;
         },
         [] { return g_photographed; }},
        {"a click into the credit box moves the keyboard off the button",
         [&] { ClickThroughServer(CentreOf(::GetDlgItem(dialog.origin.m_hWnd, IDC_OP_CREDIT))); },
         [&] {
           // With the focus still on the lookup button, Enter would press that button instead of
           // the default OK.
           return ::GetParent(::GetFocus()) == ::GetDlgItem(dialog.origin.m_hWnd, IDC_OP_CREDIT) &&
                  ::GetCapture() == nullptr;
         }},
        {"Enter applies the pages and closes the dialog", [] { qt::FakeKey(kReturnKeysym); },
         [&] { return !dialog.m_hWnd; }},
    });
    script.SetSteps(steps);
    DialogScriptTimer::Start(script, dialog, failures, kTickMs);
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_CENTER;
    spec.cx = 290;
    spec.cy = 250;
    spec.title = L"Image Properties";
    // BS_DEFPUSHBUTTON makes Enter in an edit field act as OK, which is how the last step reaches
    // OnOK.
    spec.items.push_back(kp::ui::DialogItem(L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 176, 230, 50, 14));
    spec.items.push_back(kp::ui::DialogItem(L"BUTTON", L"Cancel", IDCANCEL, WS_TABSTOP, 232, 230, 50, 14));
    // The save failures are fetched when the lambda is called, because the list is still empty
    // when it is created.
    result = RunScriptedDialog("text_origin_pages_window", dialog, spec, [&] {
      failures.insert(failures.end(), dialog.saveFailures.begin(), dialog.saveFailures.end());
      return failures;
    });
    DialogScriptTimer::Forget();
  }
  // The dialog's own reference went with its scope; this lets go of the last one held here before
  // exiftool opens the photo.
  item = nullptr;
  // The title was typed, the place came from the lookup, and the credit was there from the start.
  // The city is checked in both XMP and IPTC.
  const struct {
    const char* tag;
    std::string expected;
  } written[] = {{"XMP-dc:Title", "Old Town"},          {"XMP-photoshop:City", "Praha"},
                 {"IPTC:City", "Praha"},                {"XMP-photoshop:Country", "Czechia"},
                 {"XMP-iptcCore:Location", "Staroměstské náměstí"}, {"IPTC:Credit", "Jana Nováková"}};
  for (const auto& w : written) {
    const std::string value = ExifValue(photo, w.tag);
    if (value != w.expected) {
      std::fprintf(stderr, "text_origin_pages_window: %s is \"%s\", not \"%s\"\n", w.tag, value.c_str(),
                   w.expected.c_str());
      // Each tag is compared even after a mismatch, and a result that has become 1 is not set
      // back.
      result = 1;
    }
  }
  server.Stop();
  // The handle is taken back before the library it refers to is freed.
  AfxSetResourceHandle(nullptr);
  FreeLibrary(resources);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "text_origin_pages_window", Run); }
