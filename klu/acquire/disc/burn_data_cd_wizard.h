// SPDX-License-Identifier: GPL-3.0-or-later
// The data disc wizard: the disc viewer's options, then the summary with its three outputs (a
// disc burnt by the disc burning program, a disc image written by it, or a copy into a folder).
// It keeps its working folder and the viewer's staging folder until it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "klu/acquire/disc/burn_data_cd_pages.h"
#include "klu/acquire/disc/data_disc_list.h"
#include "klu/acquire/disc/disc_viewer_files.h"
#include "klu/acquire/disc/temporary_folder.h"
#include "platform/ui/afx/afxsheet.h"

class CBurnDataCDWizard : public CPropertySheet {
 public:
  static constexpr UINT kBurnFailedText = 39700;

  // The list is the browser's and must outlive the wizard.
  CBurnDataCDWizard(UINT captionId, const CDataDiscList& discFiles, const wchar_t* browserFolder,
                    const wchar_t* volumeLabel, CWnd* parent, UINT firstPage, int sortOrder);
  // Restores the current directory and removes every temporary folder.
  ~CBurnDataCDWizard() override;

  const CDataDiscList& DiscFiles() const { return m_discFiles; }
  const CDataDiscList& ViewerFiles() const { return m_viewerFiles; }
  const std::wstring& WorkingFolder() const { return m_workingFolder.Path(); }
  const std::wstring& VolumeLabel() const { return m_strVolumeLabel; }
  BOOL GetAddViewer() const { return m_bAddViewer; }
  void SetAddViewer(BOOL addViewer) { m_bAddViewer = addViewer; }

  // The viewer's files staged once into a folder of their own; FALSE (nothing listed) when no
  // staging folder could be made. The staging folder is given with its trailing separator.
  BOOL StageDiscViewer(const DiscViewerOptions& options);
  const std::wstring& StagingFolder() const { return m_strStagingFolder; }
  void AddViewerFile(const std::wstring& source, const std::wstring& target);
  void AddViewerCache(const std::wstring& cacheFolder);

  // The disc's list followed by the viewer's when the viewer is added.
  std::vector<SCDFile> OutputList() const;
  // The list handed to the disc burning program; FALSE (said to the user, no project left
  // behind) when it cannot be started.
  BOOL Burn(BOOL saveImage);

 private:
  const CDataDiscList& m_discFiles;
  CDataDiscList m_viewerFiles;
  CTemporaryFolder m_workingFolder;
  std::unique_ptr<CTemporaryFolder> m_stagingFolder;
  std::wstring m_strStagingFolder;
  std::wstring m_strCurrentDirectory;
  std::wstring m_strBrowserFolder;
  std::wstring m_strVolumeLabel;
  int m_nSortOrder;
  BOOL m_bAddViewer = FALSE;
  CBurnDataCDCDViewer m_pageViewer;
  CBurnDataCDSummary m_pageSummary;
};
