// SPDX-License-Identifier: GPL-3.0-or-later
// The KML export dialog on the headless host: the KMZ box turning the file name's extension,
// Ctrl+Cancel bringing the defaults back without closing, a relative name stored as typed but
// handed over resolved against the browser's folder, and the temporary file in its own folder.
#include "klu/gps/kml_export_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "klu/gps/kml_export.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Dlg = CGPSExportToKMLDlg;

// Both tests read this key back through the KbaLoadReg functions to see what a closed dialog left
// in the settings.
constexpr wchar_t kKey[] = L"Dialogs\\ExportToKML";

bool Checked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The base's window and settings come first, then the media library, then a context in it;
// TearDown undoes them in reverse, so the context is closed before KdaDone.
class KmlExportDialogTest : public OwnedDialogTest {
 protected:
  KmlExportDialogTest() : OwnedDialogTest("Software\\KelvoKmlExportDialogTest", L"KmlExportOwner") {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    OwnedDialogTest::TearDown();
  }

  // Runs the dialog over the folder with the steps on its window in turn; its result.
  INT_PTR Run(Dlg& dialog, std::vector<std::function<void(HWND)>> steps) {
    // The steps are queued before DoModal because that call blocks until the dialog ends. Each
    // queued callback holds its own copy of the step.
    for (auto& step : steps) {
      // GetActiveWindow runs when the step does, not when it is queued; the dialog has no window
      // yet at this point.
      null_host::WhenIdle([step] { step(GetActiveWindow()); });
    }
    // The last step has to close the dialog with OK or Cancel, or this call does not return.
    return dialog.DoModal();
  }

  tagKdaContext* context_ = nullptr;
};

TEST_F(KmlExportDialogTest, TheKmzBoxTurnsTheExtensionAndCtrlCancelBringsTheDefaultsBack) {
  Dlg dialog(nullptr, &ownerWnd_, nullptr);
  // The starting values are the opposite of what is expected below, so a step that did not run
  // fails the checks instead of passing them by default.
  struct Seen {
    bool fileEnabled = true, fileEnabledAfter = false;
    std::wstring kmz, kml, upper, bare, name, description, restored;
    bool restoredKmz = true, restoredTemporary = false, openAfterCtrlCancel = false;
  } seen;
  // The steps write to seen by reference, which holds because Run returns only after the modal
  // loop has ended. The first step makes the changes, the second looks at what Ctrl+Cancel left.
  const INT_PTR result = Run(dialog, {[&](HWND d) {
                                        seen.fileEnabled = IsWindowEnabled(GetDlgItem(d, Dlg::kFileNameId));
                                        // BM_CLICK also sends the parent its click notification,
                                        // which setting the check state directly would not do; the
                                        // dialog enables the name box in answer to it.
                                        SendDlgItemMessageW(d, Dlg::kFileId, BM_CLICK, 0, 0);
                                        seen.fileEnabledAfter = IsWindowEnabled(GetDlgItem(d, Dlg::kFileNameId));
                                        // The box starts unticked, so the first click ticks it and
                                        // GPSList.kml becomes GPSList.kmz; the next click turns it
                                        // back.
                                        SendDlgItemMessageW(d, Dlg::kKmzId, BM_CLICK, 0, 0);
                                        seen.kmz = ItemText(d, Dlg::kFileNameId);
                                        SendDlgItemMessageW(d, Dlg::kKmzId, BM_CLICK, 0, 0);
                                        seen.kml = ItemText(d, Dlg::kFileNameId);
                                        // The box is unticked again here. Ticking it must keep the
                                        // case of the typed extension: Trip.KML becomes Trip.KMZ,
                                        // not Trip.kmz.
                                        SetDlgItemTextW(d, Dlg::kFileNameId, L"Trip.KML");
                                        SendDlgItemMessageW(d, Dlg::kKmzId, BM_CLICK, 0, 0);
                                        seen.upper = ItemText(d, Dlg::kFileNameId);
                                        SetDlgItemTextW(d, Dlg::kFileNameId, L"Trip");
                                        SendDlgItemMessageW(d, Dlg::kKmzId, BM_CLICK, 0, 0);
                                        seen.bare = ItemText(d, Dlg::kFileNameId);
                                        SetDlgItemTextW(d, Dlg::kNameId, L"{NAME}");
                                        SetDlgItemTextW(d, Dlg::kDescriptionId, L"{CAM_DATE}");
                                        // Control goes down before Cancel is pressed and is
                                        // released only in the next step, so it is still held
                                        // whenever the dialog handles the button.
                                        null_host::KeyDown(VK_CONTROL);
                                        Press(d, IDCANCEL);
                                      },
                                      [&](HWND d) {
                                        // With Control still down, the Cancel at the end of this
                                        // step would restore the defaults again and leave the
                                        // dialog open.
                                        null_host::KeyUp(VK_CONTROL);
                                        seen.openAfterCtrlCancel = IsWindow(d) && IsWindowVisible(d);
                                        seen.restored = ItemText(d, Dlg::kFileNameId);
                                        seen.name = ItemText(d, Dlg::kNameId);
                                        seen.description = ItemText(d, Dlg::kDescriptionId);
                                        seen.restoredKmz = Checked(d, Dlg::kKmzId);
                                        seen.restoredTemporary = Checked(d, Dlg::kTemporaryId);
                                        Press(d, IDCANCEL);
                                      }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(seen.fileEnabled) << "the file name waits for its radio button";
  EXPECT_TRUE(seen.fileEnabledAfter);
  EXPECT_EQ(seen.kmz, L"GPSList.kmz");
  EXPECT_EQ(seen.kml, L"GPSList.kml");
  EXPECT_EQ(seen.upper, L"Trip.KMZ");
  EXPECT_EQ(seen.bare, L"Trip") << "a name without an extension is left alone";
  EXPECT_TRUE(seen.openAfterCtrlCancel);
  EXPECT_EQ(seen.restored, L"GPSList.kml");
  EXPECT_EQ(seen.name, L"{T}");
  EXPECT_EQ(seen.description, L"{D}");
  EXPECT_FALSE(seen.restoredKmz);
  EXPECT_TRUE(seen.restoredTemporary);
  // "none" is the fallback for a missing value, so getting it back shows that no FileName was
  // stored, not even an empty one.
  wchar_t* stored = KbaLoadRegStringW(kKey, L"FileName", L"none", 0);
  EXPECT_STREQ(stored, L"none") << "Cancel saves nothing";
  delete[] stored;
}

// Two dialogs run one after the other over the same folder. Only the stored settings link them:
// the first writes them with OK, the second must show them.
TEST_F(KmlExportDialogTest, ARelativeNameIsStoredAsTypedAndHandedOverResolved) {
  const fs::path folderPath = kelvo::test::MakeTempDir("kml-folder");
  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(folderPath.string()).c_str(), path.Put()), S_OK);
  const kp::ComPtr<IKdaFolder> folder = FinishedFolder(context_, path.Get());
  ASSERT_TRUE(folder);
  Dlg dialog(folder.Get(), &ownerWnd_, nullptr);
  ASSERT_EQ(Run(dialog, {[](HWND d) {
              // Choosing the file mode is what makes the typed name count; it is also the choice
              // read back as UseFile below.
              SendDlgItemMessageW(d, Dlg::kFileId, BM_CLICK, 0, 0);
              SetDlgItemTextW(d, Dlg::kFileNameId, L"trips/alps.kml");
              SetDlgItemTextW(d, Dlg::kNameId, L"{NAME}");
              Press(d, IDOK);
            }}),
            IDOK);
  // For a folder X the result is X/trips/alps.kml. The test creates neither the trips folder nor
  // the file, so resolving the name cannot depend on either existing.
  EXPECT_EQ(kp::WideToUtf8(dialog.m_strFileName.GetString()), (folderPath / "trips" / "alps.kml").string());
  EXPECT_EQ(dialog.m_strNameTemplate, L"{NAME}");
  wchar_t* stored = KbaLoadRegStringW(kKey, L"FileName", L"", 0);
  // The value keeps the relative form, so the stored name is not tied to this browser folder.
  EXPECT_STREQ(stored, L"trips/alps.kml");
  delete[] stored;
  // The fallback is FALSE, so TRUE can only come from the stored value.
  EXPECT_EQ(KbaLoadRegBOOLW(kKey, L"UseFile", FALSE, 0), TRUE);

  Dlg again(folder.Get(), &ownerWnd_, nullptr);
  std::wstring shown;
  ASSERT_EQ(Run(again, {[&](HWND d) {
              shown = ItemText(d, Dlg::kFileNameId);
              // Going back to the temporary mode must win over the stored trips/alps.kml, although
              // that name is still in the box when OK is pressed.
              SendDlgItemMessageW(d, Dlg::kTemporaryId, BM_CLICK, 0, 0);
              SendDlgItemMessageW(d, Dlg::kKmzId, BM_CLICK, 0, 0);
              Press(d, IDOK);
            }}),
            IDOK);
  EXPECT_EQ(shown, L"trips/alps.kml") << "the stored settings come back";
  // The click on the KMZ box ticked it, hence the true that asks for the KMZ form of the temporary
  // path.
  EXPECT_EQ(again.m_strFileName, GpsListTemporaryPath(true).c_str()) << "the temporary mode ignores the chosen name";
}

}  // namespace
