// SPDX-License-Identifier: GPL-3.0-or-later
// The film strip: the photos handed to the converter as thumbnails in a 3:2 box, with multiple
// selection. Each thumbnail carries small marks: queued, developed, failed, a progress bar while
// it develops, a mark for a photo with stored settings of its own, and a fading mark on a photo
// whose settings were just changed. Its context menu (menu 2048) queues, cancels, reorders and
// removes photos, and spreads settings (the clipboard, the open photo's, the defaults) over the
// photo under the pointer or over the whole selection.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/lists/ext_list_ctrl.h"

namespace kdrk {

class CArchitect;
class CParamLib;
class CDevelopHistory;

// The film strip's commands, from its context menu and from the main window.
enum FilmStripCommand : UINT {
  kStripDevelopAll = 10568,
  kStripRemove = 10580,
  kStripDevelop = 10729,
  kStripDevelopFirst = 10730,
  kStripPasteSettings = 10731,
  kStripCopyCurrentSettings = 10732,
  kStripCancelDevelop = 10733,
  kStripResetToDefaults = 10734,
  kStripSelectAll = 10735,
};

constexpr UINT kFilmStripMenu = 2048;
constexpr UINT_PTR kHighlightTimer = 347;
constexpr UINT kHighlightTickMs = 50;

// Progress values of an item besides 1 to 100 percent.
constexpr int kProgressNone = 0, kProgressDone = 200, kProgressFailed = -200;
// Settings marks.
constexpr int kMarkUnsettled = 0, kMarkNoOwnSettings = 1, kMarkOwnSettings = 2;

// What the film strip keeps per photo, as the item's data.
struct RawListItemInfo {
  int job = 0;       // the develop job in the queue, 0 for none
  int progress = 0;  // kProgressNone, 1 to 100 percent, kProgressDone or kProgressFailed
  int settings_mark = kMarkUnsettled;
  int highlight = 0;  // 0 to 255, the strength of the just-changed mark
  bool Waiting() const { return job != 0 && progress == kProgressNone; }
};

// What the film strip asks of the main window.
class CRawListOwner {
 public:
  virtual ~CRawListOwner() = default;
  // Stores the open photo's settings in it, before develops are queued with them.
  virtual void SaveSettingsToPhoto() = 0;
  // The open photo's path, empty when none is open.
  virtual std::wstring OpenPhotoPath() const = 0;
  // The open photo's settings were reset to the defaults in the photo: the window does it too.
  virtual void ResetToDefaults() = 0;
};

// The thumbnail box in an item cell for thumbnails `size` wide: 3:2 with room for the progress
// bar, centred.
RECT FilmStripThumbnailRect(const RECT& cell, int size);
// The bar two pixels high below the thumbnail, and the part of it `progress` percent fills.
RECT FilmStripProgressBar(const RECT& thumbnail);
RECT FilmStripProgressFill(const RECT& bar, int progress);
// One step of the just-changed mark's fade: 5 above 200, then 10, never below 0.
int FadeHighlight(int highlight);

class CRawListCtrl : public CExtListCtrl {
 public:
  CRawListCtrl();
  ~CRawListCtrl() override;

  // Over the placeholder: cells of 124 x 93, multiple selection, keyboard focus, the window's
  // colour scheme, no current item.
  void CreateFilmStrip(CWnd* parent, UINT id);
  // The four owners; without all of them the commands and the menu do nothing.
  virtual void SetOwners(CArchitect* architect, CParamLib* params, CDevelopHistory* history, CRawListOwner* owner);
  // The item's develop job after it was queued: progress and settings mark start again.
  virtual void SetJob(int index, int job);
  // The progress of the first item of the path; done or failed also end its job.
  virtual void SetProgress(const wchar_t* path, int progress);
  // The photo's stored settings changed: its mark is settled again at the next paint.
  virtual void ResetSettingsMark(const wchar_t* path);
  virtual RECT GetProgressBarRect(int index) const;

  // Appends the photos (not made current).
  void AddPhotos(const std::vector<std::wstring>& paths);
  // Removes the item with its data, cancelling its job when it still waits.
  void RemovePhoto(int index);
  // The item's marks, made at first need; null out of range.
  RawListItemInfo* Info(int index);

  // One command on the item, or on every selected item with index -1.
  void OnMenuCommand(UINT command, int index);
  // The menu's target for a press at the point: -1 the selection, an item alone, or -2 for none.
  int MenuTarget(POINT point) const;
  // Greys what cannot apply to the target in the menu.
  void PrepareMenu(HMENU menu, int target);
  // A tick of the fade; FALSE when nothing changed (the timer then stops).
  BOOL FadeHighlights();

  RECT GetImageRect(int index) const override;
  void PaintItem(HDC dc, int index, BOOL selected, BOOL erase) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool HasOwners() const { return architect_ && params_ && history_ && owner_; }
  // The items a command works on, in list order.
  std::vector<int> Targets(int index) const;
  bool AnyWaiting(const std::vector<int>& targets);
  void Queue(const std::vector<int>& targets);
  // FALSE when the item's job was not waiting.
  BOOL CancelJob(int index);
  void Cancel(const std::vector<int>& targets);
  void DevelopFirst(const std::vector<int>& targets);
  void Remove(int index);
  void Paste(const std::vector<int>& targets);
  void Spread(UINT command, const std::vector<int>& targets);
  // The output preferences of the main record and the photo as its source.
  void ForPhoto(CParamLib& record, const wchar_t* path) const;
  void MarkChanged(int index);
  void StartFade();
  void DrawMarks(HDC dc, int index);
  void SettleMark(int index);
  void OnContextMenu(POINT point);

  CArchitect* architect_ = nullptr;
  CParamLib* params_ = nullptr;
  CDevelopHistory* history_ = nullptr;
  CRawListOwner* owner_ = nullptr;
  UINT_PTR fade_timer_ = 0;
};

}  // namespace kdrk
