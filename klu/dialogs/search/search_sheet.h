// SPDX-License-Identifier: GPL-3.0-or-later
// The search sheet: the modal property sheet in which the user puts a search condition of the
// folder model together. It edits an `IKdaFilter` and, for a search, fills a list of the folders
// to search; it starts nothing itself. Its first page (folders and file name, or the archive's
// media and file name) is always in force; the date and size, information and keywords pages,
// and outside the archive the camera data, position and text pages, take part while their tab's
// box is checked.
// On OK every page writes its condition groups (cleared ones when unchecked) and remembers its
// values under "Dialogs\Search"; Cancel writes nothing. The page shown last is opened again.
#pragma once

#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "kba/archive.h"
#include "klu/dialogs/search/check_property_page.h"
#include "klu/dialogs/search/search_adv_exif_page.h"
#include "klu/dialogs/search/search_archive_page.h"
#include "klu/dialogs/search/search_date_page.h"
#include "klu/dialogs/search/search_exif_page.h"
#include "klu/dialogs/search/search_file_page.h"
#include "klu/dialogs/search/search_gps_page.h"
#include "klu/dialogs/search/search_keywords_page.h"
#include "klu/dialogs/search/search_text_page.h"
#include "platform/com/unknown.h"

class CSearchSheet : public CResizePropertySheet {
 public:
  static constexpr int kResetId = 30268;
  static constexpr UINT kSearchText = 30270;
  static constexpr wchar_t kRegistryKey[] = L"Dialogs\\Search";
  static constexpr wchar_t kActivePageValue[] = L"ActPage";

  // The caption text id, the parent, the filter to edit (one reference held), the list to fill
  // or null, the location shown first or null, and the filter mode (1: the browser's own
  // filter, the location controls hidden and OK keeping its own text). With an archive the
  // sheet searches it: its first page chooses the archive's media, and only the pages that the
  // archive's condition groups answer follow.
  CSearchSheet(UINT captionId, CWnd* parent, IKdaFilter* filter, KluSearchLocations* locations, IKluPath* current,
               int filterMode, IKdaArchive* archive = nullptr);

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceButtons();
  void Reset();

  CSearchFilePage m_pageFile;
  CSearchFileArchivePage m_pageArchive;
  CSearchDatePage m_pageDate;
  CSearchExifPage m_pageExif;
  CSearchKeywordsPage m_pageKeywords;
  CSearchAdvExifPg m_pageAdvExif;
  CSearchGPSPage m_pageGps;
  CSearchTextPage m_pageText;
  HWND m_hReset = nullptr;
  kp::ComPtr<IKdaFilter> m_spFilter;
  int m_nFilterMode;
  int m_nArchiveMode;
};
