// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF output settings dialog on the headless host: the defaults of an empty key and of
// image-only mode, every control stored on OK and shown again, damaged settings kept within
// their choices, the defaults button, the quality arrows, the disabled vector controls and the writer's record.
#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/pdf_config_dialog.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CPDFConfigDlg;

constexpr wchar_t kKey[] = L"Dialogs\\PDFConfig";

// The writer's record, field for field.
struct Record {
  // No expected record holds -1, so a field that ToCompressionTypes leaves unwritten fails the
  // comparison.
  int content = -1, true_colour = -1, other_images = -1, fonts = -1, level = -1, jpeg_quality = -1,
      resampling = -1, resolution_limit = -1;
  bool operator==(const Record&) const = default;
};

std::wstring ItemText(HWND window, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(window, id, text, 256);
  return text;
}

// Gives CB_ERR, which is -1, when nothing is selected, so an empty box cannot pass for the first
// choice.
int Selected(HWND window, int id) { return static_cast<int>(::SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0)); }

bool Checked(HWND window, int id) { return ::IsDlgButtonChecked(window, id) == BST_CHECKED; }

// CB_SETCURSEL sends the dialog no CBN_SELCHANGE. The choice therefore reaches the settings only
// if the dialog reads the box itself, as the OK test expects.
void Select(HWND window, int id, int index) { ::SendDlgItemMessageW(window, id, CB_SETCURSEL, index, 0); }

void Check(HWND window, int id, bool on) { ::CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The quality field lies in its placeholder.
HWND QualityField(HWND window) { return ::GetWindow(::GetDlgItem(window, D::kJpegQualityId), GW_CHILD); }

// Selecting the whole text first makes the typed characters replace the old value instead of
// joining it.
void TypeQuality(HWND window, const wchar_t* text) {
  const HWND field = QualityField(window);
  ::SetFocus(field);
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  null_host::TypeText(text);
}

// What the controls show, in the order of the settings.
struct Shown {
  // Filled by position in ShownIn, kDefaultShown and the tests, so a change of the member order
  // has to be made in all of them. Combo boxes are held as the index of the choice, not as the
  // value it stands for.
  int textExport, trueColour, other;
  bool view, smooth, pageData, fonts;
  int zip, transparency, resampleDpi, method;
  std::wstring quality;
  bool operator==(const Shown&) const = default;
};

// One button of the radio pair is enough to tell the text export: 1 when text goes out as curves,
// otherwise 0. The quality is read from the child field, because the placeholder itself does not
// hold the text.
Shown ShownIn(HWND w) {
  return {Checked(w, D::kTextAsCurvesId) ? 1 : 0, Selected(w, D::kTrueColourId), Selected(w, D::kOtherImagesId),
          Checked(w, D::kViewResultId), Checked(w, D::kSmoothId), Checked(w, D::kCompressPageDataId),
          Checked(w, D::kCompressFontsId), Selected(w, D::kZipLevelId), Selected(w, D::kTransparencyDpiId),
          Selected(w, D::kResampleDpiId), Selected(w, D::kResampleMethodId),
          [&] {
            wchar_t text[32] = {};
            ::GetWindowTextW(QualityField(w), text, 32);
            return std::wstring(text);
          }()};
}

// In image-only mode the tests change one member of this, resampleDpi, from 2 to 0.
const Shown kDefaultShown{0, 0, 0, true, true, true, true, 1, 1, 2, 3, L"90%"};

class PDFConfigDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root has to be set before the delete: with a null key the delete empties the current
    // root, which must be the test's own. It also clears what an earlier test stored.
    KbaSetRegRoot("Software\\KelvoPDFConfigTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // Runs the dialog; once it is open, `act` looks at it and closes it.
  static INT_PTR Run(CPDFConfigDlg& dialog, const std::function<void(HWND)>& act) {
    // Capturing `act` by reference is sound because it outlives DoModal, during which the idle
    // action runs. `act` has to close the dialog, or DoModal does not return.
    null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static void Click(HWND window, int id) { ::SendDlgItemMessageW(window, id, BM_CLICK, 0, 0); }

  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(PDFConfigDialog, AnEmptyKeyGivesTheDefaultsAndImageOnlyModeNoResampling) {
  for (const BOOL imageOnly : {FALSE, TRUE}) {
    SCOPED_TRACE(imageOnly);
    CPDFConfigDlg dialog(nullptr, kKey, imageOnly);
    Shown shown{};
    Run(dialog, [&](HWND w) {
      shown = ShownIn(w);
      Click(w, IDCANCEL);
    });
    Shown expected = kDefaultShown;
    if (imageOnly) expected.resampleDpi = 0;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dialog.Title(), L"");
    // The default of -1 comes back only when the value is absent, so this proves that nothing was
    // written, not merely that a default was kept.
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"ResampleDPI", -1, 0, 0, 0), -1) << "Cancel stores nothing";
  }
}

TEST_F(PDFConfigDialog, OkStoresEveryControlAndTheNextDialogShowsIt) {
  // Each member differs from kDefaultShown, so a control that is not stored or not loaded again
  // shows up as its default.
  const Shown chosen{1, 2, 1, false, false, false, false, 2, 3, 4, 1, L"37%"};
  {
    CPDFConfigDlg dialog(nullptr, kKey, FALSE);
    ASSERT_EQ(Run(dialog, [&](HWND w) {
                ::SetDlgItemTextW(w, D::kTitleId, L"Holiday");
                ::SetDlgItemTextW(w, D::kSubjectId, L"Lakes");
                ::SetDlgItemTextW(w, D::kKeywordsId, L"water, hills");
                ::SetDlgItemTextW(w, D::kAuthorId, L"Me");
                ::CheckRadioButton(w, D::kTextExportId, D::kTextAsCurvesId, D::kTextAsCurvesId);
                Select(w, D::kTrueColourId, 2);
                Select(w, D::kOtherImagesId, 1);
                for (const int id : {D::kViewResultId, D::kSmoothId, D::kCompressPageDataId, D::kCompressFontsId})
                  Check(w, id, false);
                Select(w, D::kZipLevelId, 2);
                Select(w, D::kTransparencyDpiId, 3);
                Select(w, D::kResampleDpiId, 4);
                Select(w, D::kResampleMethodId, 1);
                // The field takes a fraction, but the setting is whole: 37.4 is stored as 37 and
                // shown again as 37%.
                TypeQuality(w, L"37.4");
                Click(w, IDOK);
              }),
              IDOK);
  }
  const struct {
    const wchar_t* name;
    int value;
  } stored[] = {{L"TextExportMethod", 1}, {L"BMPCompress24b", 2},       {L"BMPCompressOther", 1},
                {L"ViewResultInReader", 0}, {L"SmoothBitmapsInReader", 0}, {L"CompressPageData", 0},
                {L"CompressFonts", 0},     {L"CompressionLevelZIP", 2},  {L"VectorTranspDPI", 3},
                {L"ResampleDPI", 4},       {L"ResampleMethod", 1},       {L"CompressionLevelJPG", 37}};
  for (const auto& s : stored) EXPECT_EQ(KbaLoadRegIntW(kKey, s.name, -1, 0, 0, 0), s.value) << s.name;
  // The loaded string belongs to the caller and goes back through KbaFreeLoadedStringW. The
  // assertion comes first because building a std::wstring from null is undefined.
  wchar_t* title = KbaLoadRegStringW(kKey, L"Title", nullptr, 0);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::wstring(title), L"Holiday");
  KbaFreeLoadedStringW(title);

  // The constructor loads the settings, so the getters answer before the dialog is run.
  // TransparencyDpi() returns the resolution behind the choice: the stored index 3 gives 600.
  CPDFConfigDlg again(nullptr, kKey, FALSE);
  EXPECT_EQ(again.Keywords(), L"water, hills");
  EXPECT_EQ(again.TransparencyDpi(), 600);
  Shown shown{};
  std::wstring texts;
  Run(again, [&](HWND w) {
    shown = ShownIn(w);
    for (const int id : {D::kTitleId, D::kSubjectId, D::kKeywordsId, D::kAuthorId}) texts += ItemText(w, id) + L"|";
    Click(w, IDCANCEL);
  });
  EXPECT_EQ(shown, chosen);
  EXPECT_EQ(texts, L"Holiday|Lakes|water, hills|Me|");
}

TEST_F(PDFConfigDialog, TheQualityArrowsStepByFiveWithinOneToHundred) {
  // Starting at 6, Up gives 11, the first Down returns to 6 and the second reaches 1, the lowest
  // quality allowed. OK then stores the bare number without the percent sign.
  KbaSaveRegIntW(kKey, L"CompressionLevelJPG", 6, 0);
  CPDFConfigDlg dialog(nullptr, kKey, FALSE);
  std::vector<std::wstring> seen;
  Run(dialog, [&](HWND w) {
    ::SetFocus(QualityField(w));
    for (const UINT key : {VK_UP, VK_DOWN, VK_DOWN}) {
      null_host::PressKey(key);
      seen.push_back(ShownIn(w).quality);
    }
    Click(w, IDOK);
  });
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"11%", L"6%", L"1%"}));
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"CompressionLevelJPG", -1, 0, 0, 0), 1);
}

TEST_F(PDFConfigDialog, DamagedSettingsStayWithinTheirChoices) {
  // A value out of range moves to the nearest end of its range rather than back to the default: a
  // ZIP level of 3 becomes 2 although the default is 1, and a resampling choice of 5 becomes 4
  // although the default is 2. The JPEG quality starts at 1, so a stored 0 becomes 1.
  const struct {
    const wchar_t* name;
    int stored;
  } damaged[] = {{L"BMPCompress24b", 7},      {L"BMPCompressOther", -2}, {L"CompressionLevelZIP", 3},
                 {L"VectorTranspDPI", 9},     {L"ResampleDPI", 5},       {L"ResampleMethod", 12},
                 {L"CompressionLevelJPG", 0}, {L"TextExportMethod", 4}};
  for (const auto& d : damaged) KbaSaveRegIntW(kKey, d.name, d.stored, 0);
  // The dialog is never opened here: the limits are applied while the constructor loads the
  // settings, so code that only reads Settings() gets values within range too.
  CPDFConfigDlg dialog(nullptr, kKey, FALSE);
  const D::Values& v = dialog.Settings();
  EXPECT_EQ(v.trueColourCompression, 2);
  EXPECT_EQ(v.otherCompression, 0);
  EXPECT_EQ(v.zipLevel, 2);
  EXPECT_EQ(v.transparencyDpi, 3);
  EXPECT_EQ(v.resampleDpi, 4);
  EXPECT_EQ(v.resampleMethod, 3);
  EXPECT_EQ(v.jpegQuality, 1);
  EXPECT_EQ(v.textExportMethod, 1);
}

TEST_F(PDFConfigDialog, TheDefaultsButtonResetsTheChoicesButNotTheTexts) {
  for (const BOOL imageOnly : {FALSE, TRUE}) {
    SCOPED_TRACE(imageOnly);
    KbaSaveRegStringW(kKey, L"Author", L"Stored", 0);
    // Stored values that differ from the defaults make the reset visible. BMPCompress24b is stored
    // as 0, its default, so that control is moved to 1 in the open dialog before the button is
    // clicked.
    for (const wchar_t* name : {L"BMPCompress24b", L"CompressionLevelZIP", L"ResampleMethod"})
      KbaSaveRegIntW(kKey, name, 0, 0);
    KbaSaveRegIntW(kKey, L"CompressionLevelJPG", 55, 0);
    KbaSaveRegBOOLW(kKey, L"CompressFonts", FALSE, 0);
    CPDFConfigDlg dialog(nullptr, kKey, imageOnly);
    Shown shown{};
    std::wstring title, author;
    Run(dialog, [&](HWND w) {
      ::SetDlgItemTextW(w, D::kTitleId, L"Typed");
      Select(w, D::kTrueColourId, 1);
      Click(w, D::kDefaultsId);
      shown = ShownIn(w);
      // The two texts cover both sources: the title was typed in this dialog and the author was
      // loaded from the key, and neither may be cleared by the button.
      title = ItemText(w, D::kTitleId);
      author = ItemText(w, D::kAuthorId);
      Click(w, IDCANCEL);
    });
    Shown expected = kDefaultShown;
    if (imageOnly) expected.resampleDpi = 0;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(title, L"Typed");
    EXPECT_EQ(author, L"Stored");
  }
}

TEST_F(PDFConfigDialog, ImageOnlyModeDisablesTheVectorControls) {
  // The labels are listed with their controls, because a label is a window of its own and has to
  // be disabled separately.
  const int vector[] = {D::kCompressFontsId,  D::kTextExportId,     D::kTextAsCurvesId,     D::kCompressPageDataId,
                        D::kTransparencyDpiId, D::kFontsLabelId, D::kTextExportLabelId, D::kTransparencyLabelId};
  for (const BOOL imageOnly : {FALSE, TRUE}) {
    CPDFConfigDlg dialog(nullptr, kKey, imageOnly);
    Run(dialog, [&](HWND w) {
      for (const int id : vector) EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(w, id)) != 0, !imageOnly) << id;
      for (const int id : {D::kTrueColourId, D::kResampleDpiId, D::kJpegQualityId, D::kSmoothId})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w, id))) << id;
      Click(w, IDCANCEL);
    });
  }
}

// The record does not use the dialog's indices. Taken from the rows, true colour 0, 1, 2 becomes
// 2, 1, 0; other images 0, 1 becomes 1, 0; ZIP level 0, 1, 2 becomes 1, 6, 9; the resampling
// choice 0 to 4 becomes a limit of 0, 96, 150, 300, 600. Method and quality pass through
// unchanged, and the page data and fonts flags become 0 or 1.
TEST_F(PDFConfigDialog, TheChoicesBecomeTheWritersCompressionRecord) {
  const struct {
    int trueColour, other, zip, resampleDpi, method, quality;
    BOOL pageData, fonts;
    Record expected;
  } cases[] = {
      {0, 0, 0, 0, 0, 1, TRUE, FALSE, {1, 2, 1, 0, 1, 1, 0, 0}},
      {1, 1, 1, 1, 1, 50, FALSE, TRUE, {0, 1, 0, 1, 6, 50, 1, 96}},
      {2, 0, 2, 2, 2, 100, TRUE, TRUE, {1, 0, 1, 1, 9, 100, 2, 150}},
      {0, 1, 1, 3, 3, 90, FALSE, FALSE, {0, 2, 0, 0, 6, 90, 3, 300}},
      {0, 0, 1, 4, 3, 90, TRUE, TRUE, {1, 2, 1, 1, 6, 90, 3, 600}},
  };
  for (const auto& c : cases) {
    // The resolution limit differs in each row, so it is enough to name the failing case.
    SCOPED_TRACE(c.expected.resolution_limit);
    KbaSaveRegIntW(kKey, L"BMPCompress24b", c.trueColour, 0);
    KbaSaveRegIntW(kKey, L"BMPCompressOther", c.other, 0);
    KbaSaveRegIntW(kKey, L"CompressionLevelZIP", c.zip, 0);
    KbaSaveRegIntW(kKey, L"ResampleDPI", c.resampleDpi, 0);
    KbaSaveRegIntW(kKey, L"ResampleMethod", c.method, 0);
    KbaSaveRegIntW(kKey, L"CompressionLevelJPG", c.quality, 0);
    KbaSaveRegBOOLW(kKey, L"CompressPageData", c.pageData, 0);
    KbaSaveRegBOOLW(kKey, L"CompressFonts", c.fonts, 0);
    const CPDFConfigDlg dialog(nullptr, kKey, FALSE);
    Record record;
    dialog.ToCompressionTypes(record);
    EXPECT_EQ(record, c.expected);
  }
}

// Alt and a letter reach one control only: no two of the dialog's texts share their mnemonic.
TEST_F(PDFConfigDialog, EachMnemonicBelongsToOneText) {
  CPDFConfigDlg dialog(nullptr, kKey, FALSE);
  std::map<wchar_t, std::wstring> owners;
  Run(dialog, [&](HWND w) {
    // Walks the direct children only; a field nested in a placeholder is not visited.
    for (HWND child = ::GetWindow(w, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t text[256] = {};
      ::GetWindowTextW(child, text, 256);
      const std::wstring shown = text;
      // A doubled ampersand is a literal one, not a mnemonic, and stepping by two passes over both
      // halves. In "A && &B" the pair at 2 is skipped, the search goes on from 4 and finds B. An
      // ampersand at the very end has no letter and ends the loop.
      for (size_t at = shown.find(L'&'); at != std::wstring::npos && at + 1 < shown.size(); at = shown.find(L'&', at + 2)) {
        if (shown[at + 1] == L'&') continue;
        // Letters are compared in lower case, since Alt ignores case. emplace leaves an existing
        // entry alone, so `owner` then points to the text that took the letter first, and the
        // message can name both.
        const auto [owner, added] = owners.emplace(static_cast<wchar_t>(std::towlower(shown[at + 1])), shown);
        EXPECT_TRUE(added) << kp::WideToUtf8(shown) << " and " << kp::WideToUtf8(owner->second);
      }
    }
    Click(w, IDCANCEL);
  });
  // Without this the test would also pass if no child text had been read at all.
  EXPECT_FALSE(owners.empty());
}

}  // namespace
