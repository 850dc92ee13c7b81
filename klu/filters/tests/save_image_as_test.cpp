// SPDX-License-Identifier: GPL-3.0-or-later
// The one save routine under its three names: a format that cannot hold the image converts it
// or goes to the format choice by the run's remembered answer, a format that cannot be written
// is named in a warning before the choice, the choice on the filter dialog's Format page is
// written under its own extension (a cancelled choice writes nothing), the extension follows
// the format, and a read-only target is written only when the run's answer allows it.
#include "klu/filters/save_image_as.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "kba/kim_formats.h"
#include "kba/kim_transparency.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/tests/dialog_items.h"
#include "tests/support/picture_files.h"

namespace {

using filters_test::FilterDialogFixture;
using filters_test::FilterTest;
using filters_test::HowToSaveAnswers;
using filters_test::FileNames;
using filters_test::Identify;
using filters_test::Wide;
using filters_test::WhenReady;
namespace fs = std::filesystem;

// The image, given an 8-bit alpha image of one value and the save format.
HIMAGE Prepared(HIMAGE image, BYTE opacity, const tagKbaFormatInfo& format) {
  HIMAGE alpha = KimCreateImageEx(KIMWidth(image), KIMHeight(image), 8, 1, 1);
  KimInitAlphaPalette(alpha);
  std::memset(KIMGetBits(alpha), opacity, KIMSizeImage(alpha));
  KIMSetImageTransparentEx(image, alpha);
  KbaSetFormatInfo(image, format);
  return image;
}

// A 24-bit picture to be saved as JPEG, carrying an alpha image.
HIMAGE TransparentJpegImage() { return Prepared(imageops_test::SmoothPicture(40, 30), 128, {90, 16, 85.0, 4, 0, 0, 0}); }

TEST_F(FilterTest, AFormatThatCannotHoldTheImageConvertsOrStopsByTheRemembered) {
  HIMAGE image = TransparentJpegImage();
  const fs::path path = dir_ / "a.jpg";
  std::wstring saved;
  EXPECT_EQ(SaveImageAs(image, path.wstring().c_str(), nullptr, nullptr, nullptr, &saved), 1);  // no flags: convert
  EXPECT_EQ(saved, path.wstring());
  EXPECT_EQ(Identify(path), "JPEG 40x30");
  int flags = 1;
  EXPECT_EQ(SaveImageInPlace(image, (dir_ / "b.jpg").wstring().c_str(), nullptr, nullptr, &flags, nullptr), 1);
  EXPECT_NE(KIMGetImageTransparentImageEx(image), 0u);  // the caller's image is left as it was
  EXPECT_EQ(SaveImageAs(0, path.wstring().c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(SaveImageAs(image, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  KIMDeleteImage(image);
}

TEST_F(FilterTest, TheSavedNameTakesTheFormatsExtension) {
  HIMAGE image = imageops_test::SmoothPicture(20, 10);
  tagKbaFormatInfo info{100, 1, 6.0, 4, 0, 0, 0};
  KbaSetFormatInfo(image, info);
  std::wstring saved;
  EXPECT_EQ(SaveImageAsPath(image, (dir_ / "x.jpg").wstring().c_str()), (dir_ / "x.png").wstring());
  EXPECT_EQ(SaveImageAs(image, (dir_ / "x.jpg").wstring().c_str(), nullptr, nullptr, nullptr, &saved), 1);
  EXPECT_EQ(saved, (dir_ / "x.png").wstring());
  EXPECT_EQ(Identify(dir_ / "x.png"), "PNG 20x10");
  EXPECT_FALSE(fs::exists(dir_ / "x.jpg"));
  KIMDeleteImage(image);
}

TEST_F(FilterTest, DeepImagesAreWrittenWithADeepMask) {
  HIMAGE image = Prepared(imageops_test::RandomPicture(20, 10, 48, 2), 200, {100, 1, 6.0, 4, 0, 0, 0});
  const fs::path path = dir_ / "deep.png";
  ASSERT_EQ(SaveImageAs(image, path.wstring().c_str(), nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Identify(path, "%z %A"), "16 True");
  EXPECT_EQ(Identify(path, "%[fx:int(255*minima.a+0.5)]"), "200");
  KIMDeleteImage(image);
}

TEST_F(FilterTest, AReadOnlyTargetIsWrittenWhenTheRunSaysForAll) {
  HIMAGE image = imageops_test::SmoothPicture(20, 10);
  tagKbaFormatInfo info{90, 16, 85.0, 4, 0, 0, 0};
  KbaSetFormatInfo(image, info);
  const fs::path path = filters_test::MakePhoto(dir_ / "locked.jpg", "8x8");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  int flags = kSaveClearReadOnly;
  EXPECT_EQ(SaveImageAs(image, path.wstring().c_str(), nullptr, nullptr, &flags, nullptr), 1);
  EXPECT_EQ(Identify(path), "JPEG 20x10");
  EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
  KIMDeleteImage(image);
}

CFilterDialog2* OpenFilterDialog() { return dynamic_cast<CFilterDialog2*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }

// What the filter dialog showed when it came up: its page and the format its element started
// from.
struct ShownDialog {
  int page = 0;
  int format = -1;
};

// The user's part once the filter dialog is up: the format chosen on its element and Apply, or
// Cancel for format 0.
void ChooseInFilterDialog(UINT format, ShownDialog* shown) {
  WhenReady([] { return OpenFilterDialog() != nullptr; },
            [format, shown] {
              CFilterDialog2* dialog = OpenFilterDialog();
              if (dialog == nullptr) return;
              shown->page = dialog->GetPageId();
              dialog->Queue().GetIntParam(0, L"PFPalette", &shown->format, 0);
              if (format == 0) return Press(dialog->m_hWnd, IDCANCEL);
              // The page shows the element's new format, as the user's choice leaves it.
              dialog->Queue().SetIntParam(0, L"PFPalette", static_cast<int>(format));
              if (CFilterPage2* page = dialog->GetActivePage()) page->LoadFromElement(&dialog->Queue(), 0, 0, 0);
              Press(dialog->m_hWnd, CFilterDialog2::kApplyId);
            });
}

// OK on the message box once it is up, its text kept.
void AcknowledgeMessage(std::wstring* text) {
  WhenReady([] { return ActiveMessageBox() != nullptr; },
            [text] {
              const HWND box = ActiveMessageBox();
              if (box == nullptr) return;
              *text = ItemText(box, 0xFFFF);
              Press(box, IDOK);
            });
}

// A format that is read but cannot be written, with its description.
KimFormatEnumRecord ReadOnlyFormat() {
  KimFormatEnumRecord record{};
  for (int i = 0; KIMEnumerateImportFormatsW(i, &record) != 0; ++i) {
    KimFormatEnumRecord writer{};
    bool writable = false;
    for (int j = 0; KIMEnumerateExportFormatsW(j, &writer) != 0; ++j) writable |= writer.format_id == record.format_id;
    if (!writable) return record;
  }
  return KimFormatEnumRecord{};
}

std::wstring Filled(const std::wstring& text, const std::wstring& value) {
  const size_t at = text.find(L"%s");
  return at == std::wstring::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

TEST_F(FilterDialogFixture, AFormatThatCannotBeWrittenIsNamedAndAnotherIsChosenOnTheFormatPage) {
  const KimFormatEnumRecord readOnly = ReadOnlyFormat();
  ASSERT_NE(readOnly.format_id, 0u);
  const struct {
    const char* what;
    UINT format;      // the image's format
    UINT chosen;      // on the Format page; 0 cancels
    std::wstring named;
    int startsFrom;   // the format the page starts from
    const char* written;  // the file, or null when none
    const char* identified;
    int result;
  } cases[] = {
      {"no format starts from JPEG", 0, 100, Text(30606), 90, "a.png", "PNG 40x30", 1},
      {"a format only read is named", readOnly.format_id, 30, readOnly.name, static_cast<int>(readOnly.format_id),
       "a.tif", "TIFF 40x30", 1},
      {"a cancelled choice writes nothing", 0, 0, Text(30606), 90, nullptr, nullptr, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(&c - cases);
    fs::create_directory(folder);
    HIMAGE image = imageops_test::SmoothPicture(40, 30);
    KbaSetFormatInfo(image, tagKbaFormatInfo{c.format, 0, 0.0, 0, 0, 0, 0});
    std::wstring warning, saved;
    ShownDialog shown;
    AcknowledgeMessage(&warning);
    ChooseInFilterDialog(c.chosen, &shown);
    EXPECT_EQ(SaveImageAs(image, Wide(folder / "a.jpg").c_str(), owner_, nullptr, nullptr, &saved), c.result);
    EXPECT_EQ(warning, Filled(Text(30600), c.named));
    EXPECT_EQ(shown.page, CFilterDialog2::kFormatPage);
    EXPECT_EQ(shown.format, c.startsFrom);
    if (c.written != nullptr) {
      EXPECT_EQ(saved, Wide(folder / c.written));
      EXPECT_EQ(Identify(folder / c.written), c.identified);
    }
    EXPECT_EQ(FileNames(folder).size(), c.written != nullptr ? 1u : 0u);
    KIMDeleteImage(image);
  }
}

TEST_F(FilterDialogFixture, AskedHowToSaveTheUserConvertsOrChoosesAndARememberedAnswerKeepsTheOtherFlags) {
  const struct {
    const char* what;
    int choice;  // 0 convert, 1 another format, -1 cancel
    bool remember;
    const char* written;  // the file, or null when none
    const char* identified;
    int result, flags;
  } cases[] = {
      {"converted once", 0, false, "a.jpg", "JPEG 40x30 False", 1, kSaveClearReadOnly},
      {"converted, remembered", 0, true, "a.jpg", "JPEG 40x30 False", 1, kSaveClearReadOnly | 1},
      {"another format, remembered", 1, true, "a.png", "PNG 40x30 True", 1, kSaveClearReadOnly | 2},
      {"cancelled, nothing kept", -1, true, nullptr, nullptr, 3, kSaveClearReadOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(&c - cases);
    fs::create_directory(folder);
    HIMAGE image = TransparentJpegImage();
    std::wstring saved;
    ShownDialog shown;
    const auto answers = HowToSaveAnswers(c.choice, c.remember);
    if (c.choice == 1) ChooseInFilterDialog(100, &shown);
    int flags = kSaveClearReadOnly;
    EXPECT_EQ(SaveImageAs(image, Wide(folder / "a.jpg").c_str(), owner_, nullptr, &flags, &saved), c.result);
    EXPECT_EQ(answers.Asked(), 1);
    EXPECT_NE(answers.Message().find(L"\"" + Wide(folder / "a.jpg") + L"\""), std::wstring::npos) << "the question names the file";
    EXPECT_EQ(flags, c.flags);
    if (c.written != nullptr) EXPECT_EQ(Identify(folder / c.written, "%m %wx%h %A"), c.identified);
    EXPECT_EQ(FileNames(folder).size(), c.written != nullptr ? 1u : 0u);
    KIMDeleteImage(image);
  }
}

TEST_F(FilterDialogFixture, TheRememberedAnswerToChooseOpensTheFormatPageWithoutAWarning) {
  HIMAGE image = TransparentJpegImage();
  const fs::path path = dir_ / "c.jpg";
  ShownDialog shown;
  ChooseInFilterDialog(100, &shown);
  int flags = 2;
  std::wstring saved;
  EXPECT_EQ(SaveImageToOriginalFile(image, Wide(path).c_str(), owner_, nullptr, &flags, &saved), 1);
  EXPECT_EQ(shown.format, 90) << "the page starts from the image's own format";
  EXPECT_EQ(saved, Wide(dir_ / "c.png"));
  EXPECT_EQ(Identify(dir_ / "c.png", "%m %wx%h %A"), "PNG 40x30 True");
  tagKbaFormatInfo kept{};
  KbaGetFormatInfo(image, kept);
  EXPECT_EQ(kept.format_id, 100u) << "the caller's image takes the format it was saved in";
  EXPECT_FALSE(fs::exists(path));
  KIMDeleteImage(image);
}

}  // namespace
