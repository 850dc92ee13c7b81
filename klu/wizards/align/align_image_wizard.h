// SPDX-License-Identifier: GPL-3.0-or-later
// The image alignment wizard of the photo browser: the user picks at least two photos of one
// size, the points page aligns every photo to the first one, and the finish page saves every
// photo as a new file with a name suffix, moved onto the first and optionally cropped to the
// area all of them cover.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/wizards/align/align_set_points.h"
#include "klu/wizards/align/wizard_image_set.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_selection/image_select_page.h"

struct IKdaFolder;
struct tagKdaContext;

// "Choose at least two photos." and "The photos differ in size."
constexpr UINT kAlignTooFewText = 30208, kAlignSizesDifferText = 30793;

// What to do with a target file that exists.
constexpr int kAlignAskExisting = 0, kAlignSkipExisting = 1, kAlignOverwriteExisting = 2;

// The save format the finish page proposes: TIFF for a set deeper than 24 bits, the sources'
// format when it is PCX, GIF, TIFF, BMP, JPEG or PNG (with its settings), else JPEG.
tagKbaFormatInfo ProposedAlignFormat(const CWizardImageSet& set);

// The file a photo is saved as: the folder, the source's name without its extension, the suffix
// and the extension (with its dot) of the format.
std::wstring AlignedTargetPath(const std::wstring& folder, const wchar_t* source, const std::wstring& suffix,
                               const std::wstring& extension);

struct AlignSaveRequest {
  std::wstring folder, suffix;
  int existingMode = kAlignAskExisting;
  tagKbaFormatInfo format{};
};

// Every photo of the set loaded from its file (16 bits per channel kept), moved onto the
// reference while the set's alignment is on (everything it carries besides pixels carried over),
// cropped while the set's crop is on, and written through a temporary file that replaces the
// target only once it is whole. A photo that does not load is skipped; so is an existing target
// in skip mode or when the owner's question is declined (without an owner the target is kept).
// Answers how many files were written; 0 when the folder neither exists nor can be made.
int SaveAlignedImages(const CWizardImageSet& set, const AlignSaveRequest& request, HWND owner, CExtWizard* progress);

class CAlignImageSelect : public CExtImageSelectPage {
 public:
  CAlignImageSelect();
  // Brings the set to the ticked photos and loads it when the choice changed; fewer than two
  // photos (or more than the most), or photos of different sizes keep the page.
  LRESULT OnWizardNext() override;
  // The name under which the page remembers its last folders.
  void SetHistoryName(const wchar_t* name) { m_strHistoryName = name; }

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  // The most photos the wizard takes (0: no limit) and the text of a count outside its range.
  size_t m_maxCount = 0;
  UINT m_countText = kAlignTooFewText;
  // A wizard that loads the ticked photos itself instead of the set; false keeps the page.
  std::function<bool(const std::vector<std::wstring>&)> m_loadPhotos;
};

// Makes the set hold the paths in order: records from the first difference on are replaced by
// records without images; extra records removed (the highest depth then back to 24). True when
// anything changed.
bool SyncImageSet(CWizardImageSet* set, const std::vector<std::wstring>& paths);

class CAlignImageFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3011;
  static constexpr UINT kSameFolderId = 20081, kOtherFolderId = 20082, kExistingId = 20074, kSuffixId = 20088;
  static constexpr UINT kFolderId = 20076, kFormatNameId = 20078, kBrowseId = 20077, kFormatId = 20079;

  CAlignImageFinish();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  int m_destinationMode = 0;
  int m_existingMode = kAlignAskExisting;
  std::wstring m_suffix = L"_align";
  std::wstring m_folder;
  tagKbaFormatInfo m_format{};

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadData();
  void ShowFormatName();
  void EnableFolder();
  void ChooseFormat();
};

// What the wizards that align a set of photos share: the caller's media context and folder
// (never owned when started from the browser), the image selection and alignment points pages
// over the shared image set, and the title taken from the command's name.
class CAlignFamilySheet : public CExtWizard {
 public:
  CAlignFamilySheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);
  ~CAlignFamilySheet() override;

  CAlignImageSelect m_selectPage;
  CAlignSetPoints m_pointsPage;
  CWizardImageSet m_imageSet;
  CString m_registryKey;

 protected:
  // The set's crop kept on leaving the points page off, both pages connected, the stored skip
  // of the selection page read, the base initialisation, the header and the command's title.
  void InitFamily(int command);
};

class CAlignImageSheet : public CAlignFamilySheet {
 public:
  CAlignImageSheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);
  BOOL OnInitDialog() override;

  CAlignImageFinish m_finishPage;
};

INT_PTR RunAlignImageWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);

// Runs a wizard sheet of the alignment family modally over the browser's window.
template <class Sheet>
INT_PTR RunAlignFamilySheet(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder) {
  CWnd owner;
  owner.Attach(parent);
  Sheet sheet(parent != nullptr ? &owner : nullptr, key, options, context, folder);
  const INT_PTR result = sheet.DoModal();
  owner.Detach();
  return result;
}
