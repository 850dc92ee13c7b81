// SPDX-License-Identifier: GPL-3.0-or-later
// The picture area of the image comparison: up to four image panes side by side under a tool
// band of eighteen buttons, in one of six layouts. The panes are kept in step: zooming or
// panning one zooms or pans the others at the matching place of their own image; the middle
// button held in a pane shows there the photo of the pane chosen by where it is held; the
// wheel can browse the comparison's file list instead of zooming. The active pane's file can
// be copied, moved or deleted through the file commands the photo browser lends; until it
// does, those buttons and menu items are shown disabled. Layout, switches, wheel mode and the
// information template live in the registry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/preview_windows.h"
#include "platform/ui/afx/afxstr.h"

class CExtListCtrl;

// What the photo browser lends the compare preview for its copy, move and delete commands.
class CompareFileCommands {
 public:
  virtual ~CompareFileCommands() = default;
  // The copy-or-move folder dialog: FALSE when cancelled, else the chosen folder.
  virtual BOOL ChooseTargetFolder(HWND owner, BOOL copy, const wchar_t* startFolder, std::wstring* folder) = 0;
  // One shell file operation on a double-terminated source: 0 copy and 1 move into `folder`,
  // 2 delete to the recycle bin, 4 delete permanently (`folder` null); non-zero on success.
  virtual BOOL RunFileOperation(HWND owner, const wchar_t* folder, const wchar_t* source, int operation) = 0;
};

// The default information line: size, bit depth and the exposure values of the file.
constexpr wchar_t kCompareDefaultInfoTemplate[] =
    L"{W#S:\" x \"}{H#S:\" x \"}{BPP#S}{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{FL#P:\"f=\"#S}";

constexpr int kCompareLayouts = 6;
constexpr int kComparePanes = 4;
constexpr int kCompareCommands = 18;

// Command indexes; a button's and a menu item's id is 100 plus the index.
enum CompareCommand : unsigned {
  kComparePrevious = 0,
  kCompareNext = 1,
  kCompareZoomIn = 2,
  kCompareZoomOut = 3,
  kCompareActualSize = 4,
  kCompareFit = 5,
  kCompareHistogram = 6,
  kCompareBlowout = 7,
  kCompareInfoBar = 8,
  kCompareCopy = 9,
  kCompareMove = 10,
  kCompareDelete = 11,
  kCompareLayoutFirst = 12,
};

// The panes a layout shows.
int ComparePaneCount(int layout);
// Pane `pane`'s rectangle in `layout` for the client rectangle; empty for a pane not shown.
RECT ComparePaneRect(int layout, int pane, const RECT& client);

class CComparePreview : public CPreviewHolder {
  DECLARE_DYNAMIC(CComparePreview)

 public:
  using PaneFactory = std::function<std::unique_ptr<CPreviewPane>()>;
  // The four panes come from the factory.
  explicit CComparePreview(const PaneFactory& makePane);
  ~CComparePreview() override;

  // The comparison's file list, not owned; each item's text is a full path.
  void SetFileList(CExtListCtrl* list) { fileList = list; }
  // Not owned; null (the default) shows the file commands disabled.
  void SetFileCommands(CompareFileCommands* commands);
  BOOL Create(CWnd* parent, const RECT& rect);
  void SetImages(const std::vector<std::wstring>& paths);
  // Null clears the active pane.
  void ShowInActivePane(const wchar_t* path);
  // The file left the list: the list loses its selection and the panes showing it are cleared.
  void ForgetFile(const wchar_t* path);
  CString GetInfoTemplate() const { return infoTemplate; }
  void SetInfoTemplate(const CString& text);
  int GetWheelMode() const { return wheelMode; }
  void SetWheelMode(int mode) { wheelMode = mode; }
  void SetFastDrawing(BOOL fast);
  // The list index of the item whose text is `path` without regard to case; -1 when none.
  int IndexOfPath(const wchar_t* path) const;

  CPreviewPane& Pane(int index) { return *panes[index]; }
  CKBitmapButton& Button(unsigned command) { return buttons[command]; }
  int GetActivePane() const { return activePane; }
  int GetHighlightedPane() const { return highlightedPane; }
  int GetVisiblePanes() const { return visiblePanes; }
  BOOL IsHistogramShown() const { return histogram; }
  BOOL IsInfoBarShown() const { return infoBar; }

  // ---- Holder operations ----
  void ZoomIn(POINT* anchor, CPreviewPane* pane) override { Zoom(anchor, pane, true); }
  void ZoomOut(POINT* anchor, CPreviewPane* pane) override { Zoom(anchor, pane, false); }
  void OnPaneScrolled(CPreviewPane* pane, int x, int y) override;
  void SetZoom(float zoom, POINT* anchor) override;
  CString GetCommandText(unsigned command) override;
  BOOL IsBlowoutShown() override { return blowout; }
  int GetLayout() override { return layout; }
  void OnCommand(unsigned command) override;
  HIMAGE GetCompareImage(CPreviewPane* pane, POINT point) override;
  void EndCompareImage() override;
  void OnHistogramSettingsChanged(CPreviewPane* pane, int displayType, int size, int dark, int warning) override;
  void OnHistogramToggle() override { OnCommand(kCompareHistogram); }
  void ActivatePane(CPreviewPane* pane) override;
  BOOL OnPaneContextMenu(CPreviewPane* pane, POINT point) override;
  BOOL OnPaneWheel(CPreviewPane* pane, short delta, POINT point) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int IndexOf(const CPreviewPane* pane) const;
  void ApplyLayout(int newLayout);
  void LoadPaneImage(int index);
  void CopyView(int from, int to);
  POINT MappedOffsets(int from, int to, int x, int y);
  void FollowPaneZero(int index);
  float LeadZoom() const;
  void Zoom(POINT* anchor, CPreviewPane* pane, bool in);
  void CopyViewToOthers(int lead);
  void ToggleSwitch(unsigned command);
  void Browse(int step);
  BOOL ShownInOtherPane(int listIndex) const;
  void CopyOrMove(bool copy);
  void DeleteActive();
  void DropActiveFile();
  void SelectInList(int index);
  void RepaintPane(int index);
  void SetFileButtonsEnabled();
  void SaveSettings();

  CExtListCtrl* fileList = nullptr;
  std::unique_ptr<CPreviewPane> panes[kComparePanes];
  CString registryKey = L"Dialogs\\CompareImages";
  int layout = 5;
  int activePane = 0;
  int highlightedPane = -1;
  int visiblePanes = 4;
  BOOL creating = TRUE;
  BOOL histogram = FALSE;
  BOOL blowout = FALSE;
  BOOL infoBar = FALSE;
  int wheelMode = 0;
  CString infoTemplate;
  CKBitmapButton buttons[kCompareCommands];
  CompareFileCommands* fileCommands = nullptr;
};
