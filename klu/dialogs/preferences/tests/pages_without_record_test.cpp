// SPDX-License-Identifier: GPL-3.0-or-later
// The RAW, metadata and second thumbnail pages opened while no options record is set: each
// shows its defaults rather than the record's values, counts a change as modified, and Apply
// commits nothing to the record.
#include <functional>

#include "klu/dialogs/preferences/metadata_page.h"
#include "klu/dialogs/preferences/raw_page.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"
#include "klu/dialogs/preferences/thumbnail_pages.h"

namespace {

class PagesWithoutRecordTest : public PreferencePageTest {
 protected:
  // `shown` is a box the record holds away from its default: the page shows the default.
  // `clicked` is a box whose record value `stored` reads: it stays as it was.
  template <typename Page>
  void ShowsDefaultsAndCommitsNothing(int shown, bool shownByDefault, int clicked, const std::function<BOOL()>& stored) {
    const BOOL before = stored();
    SetShellObjects({});
    OpenOnRecord<Page>();
    EXPECT_EQ(Checked(shown), shownByDefault) << "the page's default, not the record's value";
    EXPECT_FALSE(Modified());
    Click(clicked);
    EXPECT_TRUE(Modified());
    ::SendMessageW(sheet_->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(coordinator_->ChangeMask, 0u);
    CloseSheet();
    SetShellObjects({.coordinator = coordinator_.get()});
  }
};

TEST_F(PagesWithoutRecordTest, EachPageShowsItsDefaultsAndCommitsNothing) {
  CKluCoordinator& record = *coordinator_;
  record.SetUseAutoWB(TRUE);
  record.SetExifKeepMakerNote(FALSE);
  record.SetVideoPreviews(TRUE);
  {
    SCOPED_TRACE("RAW");
    ShowsDefaultsAndCommitsNothing<CSetupRawPage>(CSetupRawPage::kAutoWBId, false, CSetupRawPage::kLargeThumbId,
                                                  [&] { return record.GetUseLargeThumb(); });
  }
  {
    SCOPED_TRACE("metadata");
    ShowsDefaultsAndCommitsNothing<CSetupInfoPage>(CSetupInfoPage::kKeepMakerNoteId, true,
                                                   CSetupInfoPage::kDngSidecarId,
                                                   [&] { return record.GetDNGSidecarXMP(); });
  }
  {
    SCOPED_TRACE("thumbnails");
    ShowsDefaultsAndCommitsNothing<CSetupThumbnails2Page>(CSetupThumbnails2Page::kVideoPreviewsId, false,
                                                          CSetupThumbnails2Page::kFileIconId,
                                                          [&] { return record.GetBrowseFileIconVisible(); });
  }
}

}  // namespace
