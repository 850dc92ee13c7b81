// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog: edits a chain of filter elements (or one element alone), shows the setting
// page of the selected element, previews the current file before and after, and applies the
// chain to one image of the editor or to many files of the browser. Its mode is fixed when it
// is made:
//   chain         page id 0: the chain column (list, add, remove, up, down, chain presets);
//   one filter    a page id of the filter registry: one element of that filter, no chain column;
//   live          the parent is the editor view, the dialog is modeless and shows no preview of
//                 its own: the view shows the result (see CFilterDialogView);
//   format save   a format record is given: the Format page, told the target format, or the
//                 FormatWeb page when that page id is given.
// Callers hand it files (AddFiles) or images (AddImages, AddImageForSave) before it opens.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/filters/filter_queue.h"

class CDoublePreview2;
class CFilterPage2;

// What an editor view does for a live filter dialog whose parent it is. The view learns of the
// dialog's end by CFilterDialog2::kClosedMessage, posted to its window.
class CFilterDialogView {
 public:
  virtual ~CFilterDialogView() = default;
  // Shows the dialog's current result (CFilterDialog2::GetCurrentResult) in the view.
  virtual void UpdateFilterPreview() = 0;
  // Shows the result (on) or the original image (off).
  virtual void SetFilterPreview(BOOL on) = 0;
  // The view's histogram and blown-out-area displays.
  virtual BOOL IsHistogramShown() const = 0;
  virtual void ShowHistogram(BOOL on) = 0;
  virtual BOOL IsBlowoutShown() const = 0;
  virtual void ShowBlowout(BOOL on) = 0;
};

class CFilterDialog2 : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3098;
  // Posted to the editor view when a live dialog ends: wParam 0 applied, 1 cancelled, 2 switch
  // to the modal dialog.
  static constexpr UINT kClosedMessage = 0x8084;
  // A picked colour (wParam the colour) and a picked image point (wParam x, lParam y), from the
  // preview or the editor view, for the active page.
  static constexpr UINT kPickedColourMessage = 0x8079;
  static constexpr UINT kPickedPointMessage = 0x807A;
  // WM_USER is answered with this value wherever the dialog is recognised by it.
  static constexpr LRESULT kIdentification = 0x4B464432;  // "KFD2"
  // End codes.
  enum EndCode { kEndOk = 0, kEndCancel = 1, kEndSwitch = 2 };
  // A modal dialog ended by the switch to live mode answers this from DoModal.
  static constexpr INT_PTR kSwitchResult = -1;
  // Buttons.
  static constexpr int kApplyId = 20859, kApplyAllId = 20860, kSwitchId = 21099, kPreviewId = 21121,
                       kAutoPreviewId = 20861, kProgressId = 21145;
  // Pages of the modes and of the selection rules.
  // While the window is being sized the previews draw fast; this long after the last size
  // change they draw well again.
  static constexpr UINT_PTR kSizingTimer = 1;
  static constexpr UINT kSizingDelay = 1000;
  static constexpr int kFormatPage = 3053, kFormatWebPage = 3140, kPathPage = 3057;
  // Flags of in-memory images (as CFilterFileObject has them).
  static constexpr int kKeepGreyOr16Bit = CFilterFileObject::kKeepGreyOr16Bit;
  static constexpr int kKeepPaletteOut = CFilterFileObject::kKeepPaletteOut;

  // The parent is the browser, the editor's frame, or the editor view (live mode). pageId 0 is
  // chain mode; format (may be null) starts format-save mode on the Format page (the FormatWeb
  // page when pageId names it) with pageOption (-1 none) for the Format page; modalChange reads the settings saved by a switch between modes.
  CFilterDialog2(CWnd* parent, int pageId, const tagKbaFormatInfo* format = nullptr, int pageOption = -1,
                 BOOL live = FALSE, BOOL modalChange = FALSE);
  ~CFilterDialog2() override;

  // ---- Input, before the window exists ----
  // Files by name, each with a second text the item keeps (the browser passes display names).
  void AddFiles(const wchar_t* const* names, const wchar_t* const* notes, int count);
  // Images of the editor (borrowed), each with its selection mask (masks may be null) and name;
  // maskOwned hands the masks over; imageFlags are kKeepGreyOr16Bit or kKeepPaletteOut.
  void AddImages(const HIMAGE* images, const HIMAGE* masks, const wchar_t* const* names, int count, int maskOwned,
                 int imageFlags);
  // Format-save mode: the image to save under target.
  void AddImageForSave(HIMAGE image, const wchar_t* name, const wchar_t* target);
  // A selection saved as an image: the Format page keeps its settings apart.
  void SetSelectionSave(BOOL on) { selectionSave_ = on; }
  // Format-save mode in which the user chooses the format on the Format page, which starts from
  // the one given: its list stays open. Otherwise the page takes the given format and locks it.
  void LetChooseFormat() { formatChoice_ = TRUE; }
  // The stored settings to open with: "LastUsed" by default, a preset's key name instead.
  void SetSettingsSubkey(const wchar_t* subkey) { settingsSubkey_ = subkey; }

  // ---- Live mode ----
  // Makes the modeless window over the editor view and shows it.
  BOOL Create(CWnd* view);
  // The view's selection changed: a new mask (or none), owned by the dialog when owned is set.
  void ChangeSelectionMask(HIMAGE mask, int owned);
  // The live dialog's options: 10441 histogram and 10373 blown-out areas (handed to the view),
  // 10362 translucent on or off, 10363 the transparency dialog.
  static constexpr UINT kOptionsMenu = 2022;
  enum OptionsCommand : UINT { kHistogramCommand = 10441, kBlowoutCommand = 10373, kTransparentCommand = 10362,
                               kTransparencyCommand = 10363 };
  void OnOptionsCommand(UINT command);
  BOOL IsTransparent() const;
  // The view's histogram or blown-out-area display changed.
  void SetHistogram(BOOL on);
  void SetBlowout(BOOL on);

  // ---- Results, after the dialog ended and before it is destroyed ----
  // A new reference to the current item's result with its mask as transparency; 0 when none.
  HIMAGE GetCurrentResult();
  // A new reference to the first item's result with its mask as transparency, and that item's
  // output format (format may be null); 0 when none.
  HIMAGE GetFirstResult(tagKbaFormatInfo* format);
  // The dialog's title: the name of the editor's undo step.
  const CString& GetTitle() const { return title_; }
  // Whether the result depends on the editor's selection.
  BOOL FollowsSelection();
  int GetEndCode() const { return endCode_; }

  // ---- For the setting pages ----
  // The page's position in the chain, -1 when it is not one of this dialog's pages.
  int GetPageIndex(const CFilterPage2* page) const;
  // A page changed its element's settings: quick reruns the preview at once.
  void OnElementChanged(BOOL quick);
  // A page wrote its controls into its element; immediate only reworks the output names while
  // a result is shown.
  void OnPageChanged(int immediate);
  // The previews report picked colours and points to the active page.
  void BeginPreviewPick();
  void EndPreviewPick();
  void SetPreviewPickAveraging(int on);
  void SetPreviewPickRawPoint(int on);
  CFilterPage2* GetActivePage() const;
  int GetPageCount() const;

  // After a change of settings: the preview is computed again, or marked as out of date.
  void RefreshPreview();
  void StartPreview();
  void UpdateFileInfo();
  // The chain from the stored key (or the defaults), its pages made anew.
  void ReloadChain(const CString& key, BOOL defaults);
  // The chain and its current element under the key.
  void SaveChainTo(const CString& key);
  // The active page's element from the stored key (an empty key with defaults set resets it),
  // completed by the page; exception tells the page the last used settings are only a start.
  void ApplyPagePreset(const CString& key, BOOL defaults, BOOL exception);
  // Where an element of the chosen command goes in a chain of those commands with the row
  // `current` selected (-1 none): -1 appends. Output elements stay at the end, Format or
  // FormatWeb before Path.
  static int InsertPosition(const std::vector<int>& commands, int current, int chosen);
  // The live dialog's place: the quadrant of the monitor its centre lies in (1 upper left, 2
  // upper right, 3 lower left, 4 lower right) and that quadrant's corner of the window; and the
  // window of that size built from the corner again (empty for a quadrant outside 1 to 4).
  static int QuadrantOf(const RECT& window, const RECT& monitor, POINT* corner);
  static RECT RectFromCorner(POINT corner, int quadrant, SIZE size);
  // "12.3 KB (12 345 bytes)"; empty for no size.
  static std::wstring SizeText(int64_t bytes);

  // The setting page an element gets: the filter registry's, unless a maker is set (null gives
  // the registry's back).
  using PageMaker = CFilterPage2* (*)(UINT pageId);
  static void SetPageMaker(PageMaker maker);

  // ---- Facts ----
  int GetPageId() const { return pageId_; }
  BOOL IsSingleMode() const { return pageId_ != 0; }
  BOOL IsLiveMode() const { return live_; }
  BOOL IsFormatSaveMode() const { return formatSave_; }
  BOOL HasInMemoryImages() const { return inMemory_; }
  BOOL HasSeveralFiles() const { return severalFiles_; }
  CFilterQueue& Queue() { return queue_; }
  // The dialog's own before-and-after preview; null in live mode.
  CDoublePreview2* GetPreview();

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  struct Impl;
  CFilterPage2* MakePage(int index);
  void BuildPages();
  void CreateSheet();
  // Anchors the children to the window's edges for sizing (own preview only).
  void AnchorChildren();
  void LoadPages();
  void NotifyPagesSource();
  void InitSingleMode();
  void HandFormatToPage(CFilterPage2* page);
  void RemovePages();
  void FillChainPresets();
  void FillPagePresets(BOOL selectFirst);
  BOOL OnPresetCommand(int id, int code);
  std::vector<int> ChainCommands();
  void CreateChainList();
  void FillChainList(int current);
  void UpdateChainButtons();
  void RebuildChain(int current);
  void AddChainElement();
  void RemoveChainElement();
  void MoveChainElement(int from, int to);
  void ShowChainPage(int index);
  LRESULT OnChainListNotify(int code, LPARAM lParam);
  BOOL OnChainCommand(int id);
  void CreateFileList();
  LRESULT OnFileListNotify(int code, LPARAM lParam);
  // Takes the current file out of the list of several files (and so out of the queue).
  void RemoveCurrentListedFile(BOOL notify);
  // The row of the file the run goes on with, without telling the dialog.
  void ShowListedFile(int index);
  static void InstallKeyboardHook();
  static void RemoveKeyboardHook();
  void SaveLivePlace();
  void ShowOptionsMenu();
  void ApplyTransparency();
  void RestoreLivePlace();
  void InitChainMode();
  void SetCaption(const std::wstring& file);
  void AdaptLayout();
  // How many pixels the lowest page of the chain reaches below the sheet: 0 when all fit.
  int PageOverflow();
  void UpdatePreviewButton();
  void OnPreviewResult(sFilterResult* result);
  BOOL OnCommand(int id, int code);
  void OpenHelp();
  void End(int code);
  void SaveLastUsed();
  void OnDestroy();
  BOOL IsPathOnlyChain();
  BOOL ValidatePages();
  void ReloadPagesAfterRun();
  BOOL CheckImageFormat();
  BOOL PrepareRun();
  int CurrentIndex() const;
  void WaitForCompletion();
  void ApplyToCurrent();
  void ApplyToAll();

  std::unique_ptr<Impl> impl_;
  CFilterQueue queue_;
  FilterFileList files_;
  CFilterDialogView* view_ = nullptr;
  CString title_, settingsKey_, settingsSubkey_;
  std::wstring firstFile_;
  tagKbaFormatInfo format_{};
  int pageId_ = 0, pageOption_ = -1, endCode_ = kEndOk;
  // Bits per pixel of the image a format save writes.
  int saveSourceBits_ = 0;
  BOOL live_ = FALSE, modalChange_ = FALSE, formatSave_ = FALSE, inMemory_ = FALSE, severalFiles_ = FALSE,
       selectionSave_ = FALSE, formatChoice_ = FALSE;
};
