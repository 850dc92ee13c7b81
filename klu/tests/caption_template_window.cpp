// SPDX-License-Identifier: GPL-3.0-or-later
// The token template dialog over the slide show's caption page on a real desktop, with a
// sample JPEG. Through the X server the header's template button is clicked, which opens the
// dialog on the header text; a token chosen in the tree is inserted with a click on Insert and
// the preview shows the text filled for the photo. The screen is photographed with the dialog
// open, then a click on OK writes the text back into the page's header edit. Exits 0 only
// when every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/registry.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/slide_show_pages.h"
#include "klu/viewer/slide_show_sheet.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

using Page = CSlideshowHeaderPage;
using Editor = CExifReplaceDlg;

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

class SheetWindow : public ScriptedModal<CSlideshowSheet> {
 public:
  SheetWindow(IKdaItem* sample, SlideShowSettings* settings, std::string screenshot)
      : ScriptedModal(std::move(screenshot), IDOK, nullptr, sample, settings, FALSE, TRUE) {}

 private:
  HWND Control(int id) { return ::GetDlgItem(PropertySheet().GetPage(0)->m_hWnd, id); }
  // The template dialog once it is open.
  HWND Dialog() {
    const HWND active = ::GetActiveWindow();
    return ::GetDlgItem(active, Editor::kTreeId) ? active : nullptr;
  }
  HWND EditorItem(int id) { return ::GetDlgItem(Dialog(), id); }
  // The first token under the General category.
  HTREEITEM FirstGeneralToken() {
    const HWND tree = EditorItem(Editor::kTreeId);
    auto next = [tree](HTREEITEM item, UINT code) {
      return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    };
    HTREEITEM root = next(nullptr, TVGN_ROOT);
    for (int i = 0; root && i < 2; ++i) root = next(root, TVGN_NEXT);  // Basic Exif, Text, General
    return root ? next(root, TVGN_CHILD) : nullptr;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the caption page shows", [] {}, [this] { return ::IsWindowVisible(Control(Page::kHeaderTokenId)) != FALSE; }},
        {"a click on the header's button opens the dialog on the header text",
         [this] {
           header_ = TextOf(Control(Page::kHeaderTemplateId));
           qt::FakeClick(CentreOf(Control(Page::kHeaderTokenId)));
         },
         [this] { return Dialog() && TextOf(EditorItem(Editor::kTextId)) == header_; }},
        {"a chosen token is inserted with a click on Insert",
         [this] {
           ::SendMessageW(EditorItem(Editor::kTreeId), TVM_SELECTITEM, TVGN_CARET,
                          reinterpret_cast<LPARAM>(FirstGeneralToken()));
           qt::FakeClick(CentreOf(EditorItem(Editor::kInsertId)));
         },
         [this] {
           inserted_ = TextOf(EditorItem(Editor::kTextId));
           return Dialog() && inserted_.size() > header_.size() && !::GetCapture();
         }},
        {"the preview shows the photo's name", [] {},
         [this] { return TextOf(EditorItem(Editor::kPreviewId)).find(L"lighthouse") != std::wstring::npos; }},
        PhotographStep(),
        {"a click on OK writes the text into the header edit",
         [this] { qt::FakeClick(CentreOf(EditorItem(IDOK))); },
         [this] { return !Dialog() && TextOf(Control(Page::kHeaderTemplateId)) == inserted_; }},
    };
  }

  std::wstring header_, inserted_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoCaptionTemplateWindow", .media = true, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  const fs::path dir = fs::temp_directory_path() / "kelvo_caption_template_window";
  fs::create_directories(dir);
  std::vector<std::string> failures;
  {
    const std::wstring photo = (dir / "lighthouse.jpg").wstring();
    const HIMAGE image = KIMCreateImage(320, 240, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    if (!KimSaveImageToFileW(photo.c_str(), image, &jpeg, nullptr, nullptr, nullptr)) failures.push_back("no photo");
    KIMDeleteImage(image);
    kp::ComPtr<IKdaItem> sample;
    sample.Attach(KdaCreateShellItem(session.media(), photo.c_str(), 0));
    SlideShowSettings settings;
    SheetWindow window(sample.Get(), &settings, screenshot);
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  }
  fs::remove_all(dir);
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_caption_template_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_caption_template_window", Run); }
