// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard's last page: it builds the disc once per visit and hands it on. Burn and
// disc image give the built DVD folder to the disc burner through a burn project; save folder
// copies its VIDEO_TS folder into a folder the user picks (never over one already there). A
// build makes a fresh private work folder in the temporary folder, fills the project's build
// paths, sends this process's output and that of the tools into the folder's log and runs the
// render window. A cancelled build leaves nothing behind; a failed one opens its log. The work
// folder goes when the page is left, once no burner started from it runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "klu/utils/burn_project.h"
#include "klu/utils/process.h"
#include "kmo/app/wizard_page.h"
#include "kmo/engine/project_record.h"

class CKmoPFinish : public CKmoWizardPage {
 public:
  static constexpr int kBurnId = 20220, kImageId = 20226, kFolderId = 20222, kBuildId = 20223;

  CKmoPFinish();
  ~CKmoPFinish() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The command's work: a build when the disc is not built, then its hand-over.
  void BuildOnly();
  void Burn(BOOL saveImage);
  void SaveFolder();

  // How a burner starts: the burn project handed to the disc burner (a test hook).
  BOOL (*m_pfnStartBurner)(const BurnDataJob* data, const BurnVideoJob& video, CProcess& process);

  BOOL IsBuilt() const { return m_bBuilt; }
  const std::wstring& WorkFolder() const { return m_strWorkFolder; }

 private:
  // S_OK when the disc is built (now or before), else the render window's result.
  HRESULT EnsureBuilt();
  HRESULT Build();
  void ShowLog(const std::wstring& log);
  // Deletes the work folder, or keeps it for a burner that still reads it.
  void LeaveWorkFolder();

  BOOL m_bBuilt = FALSE;
  std::wstring m_strWorkFolder;
  std::wstring m_strDvdFolder;
  // Started burners with the work folder each reads; the folder goes when its burner has ended.
  struct SBurner {
    std::unique_ptr<CProcess> process;
    std::wstring folder;
  };
  std::vector<SBurner> m_Burners;
  std::vector<std::wstring> m_KeptFolders;
};

// The volume label of a video disc: the menu's title in the characters a disc label allows
// (capitals, digits and the underscore; others become an underscore), at most 32, or "DVD".
std::wstring MakeVolumeLabel(const std::wstring& title);
// Copies slideshow 0 into slots 1 to 7, gives slots 0 to 7 the eight interlace and antiflicker
// settings with their labels and the menu's entry its own, and selects menu template 7.
void PrepareComparisonTitles(SKmoProject& project);
