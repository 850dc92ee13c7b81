// SPDX-License-Identifier: GPL-3.0-or-later
// The information template made on the thumbnail page, partly typed and partly picked in the
// token dialog of its token button, is what the browser's thumbnails show: each corpus photo's
// cell, drawn by the browser's thumbnail view over the committed record, holds the text
// exiftool prints for the same photo with the same template.
#include <filesystem>
#include <string>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/media_context.h"
#include "klu/browser/items/thumbnail_view.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"
#include "klu/dialogs/preferences/thumbnail_pages.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tree_view.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using T = CSetupThumbnailsPage;
using klu::browser::BrowserCellDrawing;
using klu::browser::BrowserItemPart;
using klu::browser::CKluBrowserItem_Thumbnail;

// The token dialog's tree item of the named token; null when the tree has none.
HTREEITEM TokenNamed(HWND tree, const std::string& name) {
  // Wraps the tree's step message: the code picks root, first child or next sibling, and null
  // comes back when there is none.
  const auto next = [tree](HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  };
  // Just two levels are walked. Roots are passed through without being compared, and only their
  // direct children can match.
  for (HTREEITEM root = next(nullptr, TVGN_ROOT); root; root = next(root, TVGN_NEXT)) {
    for (HTREEITEM item = next(root, TVGN_CHILD); item; item = next(item, TVGN_NEXT)) {
      TVITEMW tv{};
      tv.mask = TVIF_PARAM;
      tv.hItem = item;
      ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
      // The item's parameter carries the token record; items without one are skipped.
      const auto* token = reinterpret_cast<const TokenItemData*>(tv.lParam);
      if (token && token->name == name) return item;
    }
  }
  return nullptr;
}

class ThumbnailTemplateTest : public PreferencePageTest {
 protected:
  void SetUp() override {
    PreferencePageTest::SetUp();
    // The library is started before the context is made, and TearDown undoes this in reverse
    // order.
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so the context may still be null.
    if (context_) KdaContextClose(context_);
    KdaDone();
    PreferencePageTest::TearDown();
  }
  // The text the thumbnail view shows in the entry's cell after one drawing.
  std::wstring ShownText(CKluBrowserItem_Thumbnail& view, IKdaFolder* folder, KDAITEM entry) {
    kp::ComPtr<IKdaItem> item;
    if (FAILED(folder->GetItem(entry, item.Put(), 0))) return L"<no item>";
    // The image is exactly one cell in size, and the cell is drawn at its origin.
    const HIMAGE image = KIMCreateImage(view.GetItemWidth(), view.GetItemHeight(), 24);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(image));
    view.DrawItem(BrowserCellDrawing{dc, image, 0, 0, entry, item.Get(), 0, true, false});
    // The bitmap must be out of the device context before the image that owns it is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    KIMDeleteImage(image);
    // The parts are read after the drawing, and the first text part decides. Each way of having no
    // text returns its own marker, so a failed comparison tells which step was missing.
    for (const BrowserItemPart& part : view.parts()) {
      if (part.kind != klu::browser::kPartInfoText) continue;
      const auto* text = view.InfoTextOf(part, entry);
      return text ? text->text() : L"<not formatted>";
    }
    return L"<no text part>";
  }
  tagKdaContext* context_ = nullptr;
};

TEST_F(ThumbnailTemplateTest, TheTypedTemplateShowsWhatExiftoolPrintsForEachPhoto) {
  KELVO_NEED_CORPORA();
  const auto folder_path = kelvo::test::MakeTempDir("thumbnails");
  for (const char* name : {"Canon.jpg", "Nikon.jpg", "Pentax.jpg"})
    std::filesystem::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / name, folder_path / name);

  Open<T>();
  // A click toggles the switch, so it is made only when information is off; the template field is
  // enabled by it.
  if (!Checked(T::kShowInfoId)) Click(T::kShowInfoId);
  Type(T::kInfoTemplateId, L"{W}x{H} ISO ");
  // The token button's dialog: the ISO token, without its prompt, goes in after the text.
  bool imageNumberOffered = true;
  // Queued before the click that opens the dialog, because that click returns only once the dialog
  // has closed. The steps run inside the dialog's own loop.
  null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    ::CheckDlgButton(dialog, CExifReplaceDlg::kPromptId, BST_UNCHECKED);
    const HWND tree = ::GetDlgItem(dialog, CExifReplaceDlg::kTreeId);
    imageNumberOffered = TokenNamed(tree, "II") != nullptr;
    const HTREEITEM iso = TokenNamed(tree, "ISO");
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(iso));
    ::SendDlgItemMessageW(dialog, CExifReplaceDlg::kInsertId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  Click(T::kInfoTokenId);
  // The flag starts as true, so this also fails when the dialog steps never ran.
  EXPECT_FALSE(imageNumberOffered) << "thumbnails have no number within a show";
  // The token goes in with a space after it: "{W}x{H} ISO " followed by "{ISO} ". That last space
  // is part of the text compared below.
  ASSERT_EQ(Text(T::kInfoTemplateId), L"{W}x{H} ISO {ISO} ");
  Apply();
  ASSERT_EQ(std::wstring(coordinator_->GetInfoString()), L"{W}x{H} ISO {ISO} ");

  IUnknown* handle = KdaFolderOpenFromPathW(context_, folder_path.wstring().c_str());
  ASSERT_NE(handle, nullptr);
  KdaFolderForceRescan(handle);
  kp::ComPtr<IKdaFolder> folder;
  handle->QueryInterface(IID_IKdaFolder, folder.PutVoid());
  ASSERT_TRUE(folder);
  folder->CheckForEvents();
  CKluBrowserItem_Thumbnail view;
  // The view gets the same record the page committed to, which is how the template travels from
  // the page to the cell.
  view.coordinator = coordinator_.get();
  ASSERT_EQ(view.Initialize(), S_OK);
  ASSERT_EQ(view.AttachFolder(folder.Get()), S_OK);
  KDAITEM entry = nullptr;
  KDAPOSITION position = nullptr;
  int shown = 0;
  while (folder->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) {
    wchar_t path[1024]{};
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(folder->GetItem(entry, item.Put(), 0), S_OK);
    item->GetFilePath(path, 1024);
    // The format mirrors the template token by token, with the trailing space. Naming the ExifIFD
    // group keeps exiftool from taking an ISO value out of the maker notes.
    const auto tool = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-p", "${ImageWidth}x${ImageHeight} ISO ${ExifIFD:ISO} ", kp::WideToUtf8(path)});
    // Only the line ends that exiftool adds are stripped, so the trailing space still has to
    // match.
    std::string expected = tool.out;
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(kp::WideToUtf8(ShownText(view, folder.Get(), entry)), expected) << kp::WideToUtf8(path);
    ++shown;
  }
  // Without this count, a folder that listed no photos would pass with nothing compared.
  EXPECT_EQ(shown, 3);
  // The view lets go of the folder first, then the interface reference is dropped, and the handle
  // is closed last. Left to its destructor, the reference would be released after the close.
  view.DetachFolder(folder.Get());
  folder.Reset();
  KdaFolderClose(handle);
}

}  // namespace
