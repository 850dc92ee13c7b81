// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the image properties dialog on a real desktop: the photo strip over three photos
// that ImageMagick makes and exiftool titles, the image button showing the current photo and a
// sizeable sheet whose text page shows the current photo's title. Through the X server (XTEST)
// the second photo is clicked, Down moves to the third, the screen is photographed, the strip's
// button drops the third photo and Enter closes the dialog. Exits 0 only when every step showed
// its effect.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "kbadlgs/properties/image_button.h"
#include "kbadlgs/properties/properties_page.h"
#include "kbadlgs/properties/strip_window.h"
#include "kbadlgs/properties/tests/page_fixtures.h"
#include "kbadlgs/tests/window_script.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

namespace qt = kp::ui::qt_host;

// A dialog made of a strip, an image button and a property sheet is driven by scripted steps, each
// pairing an action with a condition that has to become true. Run prepares the libraries, the
// resources and the photos, starts the script's timer and hands the dialog to RunScriptedDialog.
// Selection changes reach FrameDialog as kBitmapViewMessage, and it passes them on to the page and
// the button, whose state the conditions read. The steps hold references to Run's locals and use
// g_dialog, so they may run only while that dialog exists.
constexpr int kMaxTicks = 200;
constexpr int kTitleEdit = 1001;
constexpr uint32_t kTitle = 4;

// WS_CHILD lets the sheet hold the page as a child window. The edit's id is the one LoadData fills
// and TitleShown reads.
std::vector<std::byte> PageTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD | DS_SETFONT;
  spec.cx = 180;
  spec.cy = 60;
  spec.title = L"Text";
  spec.items.push_back(kp::ui::DialogItem(L"STATIC", L"Title:", 1000, 0, 6, 8, 40, 10));
  spec.items.push_back(kp::ui::DialogItem(L"EDIT", L"", kTitleEdit, WS_BORDER | ES_AUTOHSCROLL, 6, 20, 160, 12));
  return kp::ui::DialogTemplateBytes(spec);
}

class TextPage : public IndirectPage<CPropertiesPP> {
 public:
  using IndirectPage::IndirectPage;
  // Reports success without writing, so this page can show a title but not change it.
  int SaveData(IKdaItem*) override { return 1; }
  void LoadData(IKdaItem* item) override {
    // Before the page has a window there is no edit to fill; such a call is dropped and not
    // remembered.
    if (m_hWnd) LoadTextField(this, item, kTitle, kTitleEdit);
  }
};

class FrameDialog : public CDialog {
 public:
  // The item list is kept by reference and the view gets raw pointers from it, so the caller's
  // vector must outlive the dialog.
  FrameDialog(tagKdaContext* context, std::vector<kp::ComPtr<IKdaItem>>& items)
      : context_(context), items_(items), page_(pageTemplate_) {}

  CKbaDlgsMassFileWnd strip;
  CBmpButton button;
  TextPage& Page() { return page_; }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    strip.Create(this, RECT{0, 0, 130, client.bottom});
    std::vector<IKdaItem*> pointers;
    for (auto& item : items_) pointers.push_back(item.Get());
    strip.GetView().SetItems(context_, pointers.data(), static_cast<int>(pointers.size()));
    strip.GetView().SetOwnerWnd(this);
    strip.GetView().SetAskBeforeChange(TRUE);
    button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{140, 8, 300, 128}, this, 40);
    sheet_.AddPage(&page_);
    CreatePropertySheetEx(&sheet_, this, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT);
    // The strip ends at 130 and the button at 300, so the sheet starts at 310. Its width leaves a
    // margin of 8 on the right: 310 + (right - 318) = right - 8.
    sheet_.SetWindowPos(nullptr, 310, 8, client.right - 318, client.bottom - 16, SWP_NOZORDER);
    // Selecting comes last, because a notification it leads to needs the owner set above and a
    // page window that LoadData can fill.
    strip.GetView().SelectItem(0, FALSE);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBitmapViewMessage) {
      const auto* entry = reinterpret_cast<const CExtBitmapView::MediaItem*>(lParam);
      // With SetAskBeforeChange on, the view asks before it moves to another photo. The page has
      // no edits to save, so the answer is 1 without a look at the entry.
      if (wParam == kBitmapViewMayChange) return 1;
      if (wParam == kBitmapViewMediaCurrent && entry) page_.LoadData(entry->item);
      // The title depends only on which photo is current, but a preview can arrive later, so the
      // button is refreshed on both notifications.
      if ((wParam == kBitmapViewMediaCurrent || wParam == kBitmapViewPreviewArrived) && entry) button.SetImage(entry->preview);
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  tagKdaContext* context_;
  std::vector<kp::ComPtr<IKdaItem>>& items_;
  // Must stay declared before page_: members are initialised in declaration order, and page_ is
  // constructed from this template.
  std::vector<std::byte> pageTemplate_ = PageTemplate();
  TextPage page_;
  CKbaDlgsSizeablePropertySheet sheet_;
};

// Set only while Run's dialog is in scope; TitleShown depends on it.
FrameDialog* g_dialog = nullptr;
bool g_photographed = false;

std::wstring TitleShown() {
  wchar_t text[128] = {};
  ::GetWindowTextW(::GetDlgItem(g_dialog->Page().m_hWnd, kTitleEdit), text, 128);
  return text;
}

// Three photos, each titled, in a folder of their own.
fs::path MakePhotos() {
  // The process id keeps the folders of simultaneous runs apart.
  const fs::path dir = fs::temp_directory_path() / ("properties_frame_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const char* gradients[] = {"navy-orange", "darkgreen-khaki", "purple-pink"};
  for (int i = 0; i < 3; ++i) {
    const std::string path = (dir / ("harbour" + std::to_string(i + 1) + ".jpg")).string();
    const std::string size = i == 1 ? "90x120" : "160x100";
    const std::string make = "convert -size " + size + " gradient:" + gradients[i] + " " + path;
    // The quotes keep the title one shell argument in spite of its spaces. The steps compare with
    // these titles: i = 1 gives "Harbour, morning 2".
    const std::string tag = "exiftool -q -overwrite_original '-XMP-dc:Title=Harbour, morning " +
                            std::to_string(i + 1) + "' " + path;
    if (std::system(make.c_str()) != 0 || std::system(tag.c_str()) != 0)
      throw std::runtime_error("the photos could not be made");
  }
  return dir;
}

int Run(const std::string& screenshot) {
  qt::Scope host;
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  theThemeManager.Initialize(0, 0, 100, 0);
  // The resource file is looked for beside the program, so the working directory does not matter.
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const HMODULE resources = LoadLibraryW((bin / "KBARes.res").wstring().c_str());
  if (!resources) throw std::runtime_error("the resource module is missing");
  AfxSetResourceHandle(resources);
  const fs::path dir = MakePhotos();
  std::vector<kp::ComPtr<IKdaItem>> items;
  for (int i = 1; i <= 3; ++i) {
    kp::ComPtr<IKdaItem> item;
    const fs::path path = dir / ("harbour" + std::to_string(i) + ".jpg");
    item.Attach(KdaCreateShellItem(context, kp::Utf8ToWide(path.string()).c_str(), 0));
    if (!item) throw std::runtime_error("no item for a photo");
    items.push_back(item);
  }
  std::vector<std::string> failures;
  int result = 0;
  {
    // The inner scope destroys the dialog before the items are released and the context is closed
    // below, since it refers to both.
    FrameDialog dialog(context, items);
    g_dialog = &dialog;
    CExtBitmapView& view = dialog.strip.GetView();
    StepScript script(kMaxTicks, kPatience);
    // An action can run again while its condition is still false, so an action that would
    // overshoot when repeated checks the state first.
    script.SetSteps({
        {"the first photo is current and shown", [] {},
         [&] { return view.GetCurSel() == 0 && dialog.button.GetPicture() && TitleShown() == L"Harbour, morning 1"; }},
        {"a click on the second photo makes it current",
         [&] {
           // The click goes to the middle of the item. The condition also waits until the mouse
           // capture is gone, so the next step does not begin in the middle of this click.
           const RECT r = view.GetItemRect(1);
           ClickThroughServer(ScreenPoint(view.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
         },
         [&] { return view.GetCurSel() == 1 && TitleShown() == L"Harbour, morning 2" && ::GetCapture() == nullptr; }},
        // Down moves on from the current photo: sent again only while the second is still current.
        {"Down moves to the third photo",
         [&] {
           if (view.GetCurSel() == 1) qt::FakeKey(kDownKeysym);
         },
         [&] { return view.GetCurSel() == 2 && TitleShown() == L"Harbour, morning 3"; }},
        {"the dialog is photographed",
         [&] {
           PhotographScreen(screenshot, kMinColours, failures);
           g_photographed = true;
         },
         [] { return g_photographed; }},
        // Each click drops one more: sent again only while all three are there.
        {"the strip's button drops the third photo",
         [&] {
           // Dropping index 2 leaves 0 and 1, and the selection is expected to fall back to 1.
           if (view.GetItemCount() == 3) ClickThroughServer(CentreOf(dialog.strip.GetRemoveButton().m_hWnd));
         },
         [&] { return view.GetItemCount() == 2 && view.GetCurSel() == 1 && ::GetCapture() == nullptr; }},
        {"Enter on the strip closes the dialog",
         [&] {
           view.SetFocus();
           qt::FakeKey(kReturnKeysym);
         },
         [&] { return !dialog.m_hWnd; }},
    });
    // At 250 ms a tick, the 200 of kMaxTicks come to about 50 seconds.
    DialogScriptTimer::Start(script, dialog, failures, kTickMs);
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_CENTER;
    spec.cx = 360;
    spec.cy = 200;
    spec.title = L"Image Properties";
    result = RunScriptedDialog("properties_frame_window", dialog, spec, [&] { return failures; });
    // The timer's pointer to the dialog has to go before the dialog does, or a late tick could try
    // to end it.
    DialogScriptTimer::Forget();
    g_dialog = nullptr;
  }
  // The items go before the context they were created with, and the libraries close in the reverse
  // order of their start.
  items.clear();
  theThemeManager.Release();
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  fs::remove_all(dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "properties_frame_window", Run); }
