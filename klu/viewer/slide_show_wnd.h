// SPDX-License-Identifier: GPL-3.0-or-later
// The window in which the viewer shows its images one at a time, in both of the viewer's faces:
// the viewer proper and the full-screen slide show, which adds timed advance, transitions,
// music and hiding the idle cursor. It walks the viewer's image list, loads through its own
// preview cache, and places the thumbnail strip at the top, the header and footer caption bars
// over the image, the information input panel at the bottom and the media bar below the
// image. Every user command arrives as a numbered action.
//
// The files: slide_show_wnd.cpp (binding, settings, entry events, keyboard and mouse),
// slide_show_actions.cpp (the actions and navigation), slide_show_timer.cpp (the play state,
// timed advance and cursor hiding), slide_show_layout.cpp (strip, bars and image area).
#pragma once

#include <string>

#include "klu/controls/sound_player/sound_player.h"
#include "klu/dialogs/info_input/info_input_panel.h"
#include "klu/viewer/preview_wnd.h"
#include "klu/viewer/slide_show_bar.h"
#include "klu/viewer/slide_show_settings.h"
#include "klu/viewer/slide_show_thumb_list.h"
#include "klu/viewer/viewer_image_list.h"

class CKluSlideShowTransition;
class CKluViewer;

class CKluSlideShow : public CKluIndependentPreview {
 public:
  static constexpr const wchar_t* kClassName = L"WND_KLUSLIDESHOW";
  static constexpr UINT_PTR kPlayTimer = 1;
  static constexpr UINT kPlayTimerInterval = 100;
  static constexpr int kStripHeight = 100;
  // Media entries stay this much longer than the interval.
  static constexpr DWORD kMediaExtraWait = 2000;
  // An image with its own sound is held at most this far past the interval while it plays.
  static constexpr DWORD kSoundHold = 500;
  // A press that moves this far (Euclidean) turns into panning.
  static constexpr int kPanDistance = 2;
  // The cursor counts as moved past this many pixels in x or y.
  static constexpr int kCursorSlack = 3;
  static constexpr BYTE kCaptionAlpha = 200;

  // The actions of DoAction.
  enum Action : unsigned {
    kFirst = 1,
    kLast = 2,
    kNext = 3,
    kPrevious = 4,
    kRecycle = 5,
    kDelete = 6,
    kCopyTo = 7,
    kMoveTo = 8,
    kRename = 9,
    kToggleHeader = 11,
    kToggleFooter = 12,
    kToggleCaptions = 13,
    kToggleImageSound = 14,
    kToggleStrip = 15,
    kTurnLeft = 16,
    kTurnRight = 17,
    kTurnFileLeft = 18,
    kTurnFileRight = 19,
    kToggleMusic = 20,
    kZoomIn = 21,
    kZoomOut = 22,
    kFit = 23,
    kRealSize = 24,
    kScrollLeft = 25,
    kScrollRight = 26,
    kScrollUp = 27,
    kScrollDown = 28,
    kToggleZoomLock = 29,
    kToggleFit = 30,
  };

  // `slideShowFace`: the full-screen show rather than the viewer proper.
  explicit CKluSlideShow(BOOL slideShowFace = TRUE);
  ~CKluSlideShow() override;

  using CKluPreviewRenderingBase::Create;
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  void Attach(ViewerImageList* list, SlideShowSettings* settings, CKluViewer* viewer);
  void ApplySettings(SlideShowSettings* settings, BOOL refresh);
  // The strip calls these two; a stand-in show of a test may answer them itself.
  virtual void GoTo(int index, BOOL selectInStrip);
  // FALSE for the actions this window does not carry out (the file and metadata commands).
  BOOL DoAction(unsigned action);
  void Play(BOOL startMusic);
  void StopPlaying(BOOL tearDown);
  void EndShow();
  Entry* UpdateCaptions();
  void CreateThumbStrip();
  void DestroyThumbStrip();
  void PositionCaptionBars();
  void UpdateCaptionWindows();
  void RefreshDisplay();
  void ShowInfoPanel(BOOL show);
  void ToggleInfoPanel() { ShowInfoPanel(!infoPanelShown); }
  BOOL HasImage();
  BOOL IsZoomLocked() const { return previewCtrl.IsZoomLocked(); }
  void ApplyImageQuality();
  virtual void CloseFromStrip();
  void ToggleBlowOuts() { previewCtrl.ToggleExposureWarning(); }
  void ToggleHistogram() { previewCtrl.ToggleHistogram(); }
  // The viewer's update handlers: the two toggles are enabled on a still image and checked
  // while they show; the file commands are enabled while the current entry has a path.
  void OnUpdateBlowOuts(CCmdUI* cmdUI);
  void OnUpdateHistogram(CCmdUI* cmdUI);
  void OnUpdateHasImageFile(CCmdUI* cmdUI);

  // The file and metadata commands (slide_show_file_actions.cpp).
  // Turns the file losslessly with a transform code after the user's questions; TRUE when done.
  BOOL TransformFile(const wchar_t* path, int code);
  // The current item's rating, 0 without one; *readOnly is 1 when it cannot be changed.
  int GetRating(BOOL* readOnly);
  BOOL SetRating(int rating);
  // Checked when the item's rating is `rating`; enabled on a still image whose rating can change.
  void OnUpdateRating(CCmdUI* cmdUI, int rating);
  // The rating passed out; answers whether the rating command is enabled.
  BOOL OnUpdateRatingIndicator(int* rating);
  // An empty name takes the label away.
  BOOL SetLabel(const wchar_t* name);
  // For the label commands: the first stands for no label, the next ten for the labels of the
  // application's table.
  void OnUpdateLabel(CCmdUI* cmdUI);
  // The item's label name (empty without one); answers whether the label can be changed.
  BOOL GetLabelText(std::wstring* text);
  // Enabled when the item has a GPS position.
  void OnUpdateShowGps(CCmdUI* cmdUI);
  // The metadata dialog of the displayed entry's item over this window; the captions follow
  // what it wrote. Nothing without an item.
  void ShowImageProperties();
  // The viewer sets it when a click activated it: the next left press is ignored.
  void SwallowNextClick() { swallowNextClick = TRUE; }

  void OnEntrySelected(Entry* entry) override;
  void RecalcLayout(BOOL redraw) override;
  void AdjustRect(RECT* rect) override;
  void OnImageReady(Entry* entry) override;
  void OnClear(BOOL redraw) override;
  BOOL ShowLoadingText() override { return FALSE; }
  COLORREF GetBackgroundColor(int kind, BOOL themed) override;

  // For the viewer and tests.
  BOOL IsPlaying() const { return playing; }
  ViewerImageNode* GetCurrent() const { return current; }
  int GetCurrentIndex() const { return currentIndex; }
  int GetImageCount() const { return imageCount; }
  int GetRequestKind() const { return requestKind; }
  BOOL IsCursorHidden() const { return !cursorVisible; }
  // Brings back the cursor the playing show hid, for a dialog over a paused show; once it plays
  // again the idle cursor hides after the usual delay.
  void ShowHiddenCursor() { SetCursorShown(TRUE); }
  BOOL IsImageSoundOn() const { return playImageSound; }
  BOOL IsMusicOn() const { return playMusic; }
  const std::wstring& GetMusicFiles() const { return musicFiles; }
  CKluSlideShowThumbList& GetThumbStrip() { return thumbStrip; }
  CKluSlideShowBar& GetHeaderBar() { return headerBar; }
  CKluSlideShowBar& GetFooterBar() { return footerBar; }
  CInformationInputPanel& GetInfoPanel() { return infoPanel; }
  BOOL IsInfoPanelShown() const { return infoPanelShown; }
  CKluSlideShowTransition* GetTransition() const { return transition; }
  int GetBarsToggleAction() const { return barsToggleAction; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCreate() override;
  void OnDestroy() override;

 private:
  // Stops the timer and shows the cursor around a modal step; the end puts both back.
  class PauseGuard {
   public:
    explicit PauseGuard(CKluSlideShow& show);
    ~PauseGuard();
    PauseGuard(const PauseGuard&) = delete;
    PauseGuard& operator=(const PauseGuard&) = delete;

   private:
    CKluSlideShow& show_;
    BOOL wasPlaying_;
    BOOL hadHiddenCursor_;
  };

  // Milliseconds on the window layer's clock, the one the show's timer runs on.
  static DWORD Tick();

  // Navigation (slide_show_actions.cpp).
  void Step(unsigned action);
  void ShowCurrent(BOOL selectInStrip);
  void ToggleCaptionBar(CKluSlideShowBar& bar, BOOL& setting);
  void ToggleBothCaptionBars();
  void ToggleStrip();
  void Zoom(unsigned action);
  void Turn(BOOL left);
  // The angle the list keeps for the entry's file: the current node's, else the first node's
  // of the same path object.
  int StoredAngle(const Entry* entry) const;
  void ToggleImageSound();
  void ToggleMusic();
  float RealSizeScale(Entry* entry);

  // Play state and the timer (slide_show_timer.cpp).
  void OnPlayTimer();
  void HideIdleCursor(DWORD now);
  void AdvanceWhenDue(DWORD now);
  BOOL VideoStillPlaying(Entry* entry);
  void SetCursorShown(BOOL shown);
  void RevealCursor();
  void StartMusic();
  void StartImageSound(Entry* entry);
  void CloseViewer();

  // Layout (slide_show_layout.cpp).
  void ShowBarOnTop(CWnd& bar);
  RECT ImageArea();

  // File actions (slide_show_file_actions.cpp).
  BOOL DoFileAction(unsigned action);
  // The file of the current list entry, from its item; empty without one.
  std::wstring CurrentFilePath();
  // Takes the current entry out after its file left the list, showing its neighbour.
  void RemoveCurrentEntry();
  // Takes out the other entries of the folder whose files went with the deleted one.
  void RemoveVanishedEntries(const std::wstring& deletedPath);
  void DeleteCurrentFile(BOOL permanently);
  void CopyOrMoveCurrentFile(BOOL move);
  void RenameCurrentFile();
  void TurnCurrentFile(int code);
  // The displayed entry's item when it is a still image, else null.
  IKdaItem* StillImageItem();
  BOOL CommitDetail(IKdaItem* item, const void* value, InfoItemDetails* details);

  // The screen saver off while the settings ask for it, the user's state back afterwards
  // (slide_show_wnd.cpp).
  void KeepScreenSaverOff(BOOL off);

  // Input (slide_show_wnd.cpp).
  void OnKeyDown(UINT key);
  void OnKeyUp(UINT key);
  void OnLeftButtonDown(WPARAM flags, POINT point);
  void OnMouseMove(WPARAM flags, POINT point);
  void OnLeftButtonUp(WPARAM flags, POINT point);
  void OnRightButtonDown(WPARAM flags, POINT point);
  void OnMiddleButtonDown(WPARAM flags, LPARAM lParam);
  void OnMiddleButtonUp(WPARAM flags, LPARAM lParam);
  // Hands a mouse message to the preview control's active tool, the point (in this window's
  // client coordinates) moved into the control's.
  void ForwardToTool(UINT message, WPARAM flags, POINT point);
  // Makes `kind` the control's tool and lets it set its cursor; the arrow when no tool is left.
  void UseTool(int kind);
  void ShowContextMenu(int x, int y);
  LRESULT OnPanelNotify(const NMHDR& header);
  // The panel shows the entry's file, or forgets its own.
  void ShowInPanel(Entry* entry);
  Entry* DisplayedStillImage();
  void KeepFullResolution();

  BOOL slideShowFace;
  BOOL playing = 0;
  BOOL savedScreenSaverActive = 0;
  BOOL screenSaverOff = 0;  // the show switched the screen saver off
  ViewerImageList* imageList = nullptr;
  ViewerImageNode* current = nullptr;
  ViewerImageNode* previous = nullptr;
  int imageCount = 0;
  int currentIndex = 0;
  SlideShowSettings* settings = nullptr;
  CKluViewer* viewer = nullptr;
  DWORD imageReadyTick = 0;
  POINT lastCursorPos{};
  DWORD lastCursorMoveTick = 0;
  BOOL cursorVisible = 1;
  int requestKind = 3;
  BOOL leftButtonDown = 0;
  CKluSlideShowThumbList thumbStrip;
  CKluSlideShowBar headerBar;
  CKluSlideShowBar footerBar;
  int barsToggleAction = kToggleCaptions;
  CDlgPlayer* imageSoundPlayer = nullptr;
  CDlgPlayer* musicPlayer = nullptr;
  BOOL playImageSound = 0;
  int musicLoop = 1;
  BOOL playMusic = 0;
  std::wstring musicFiles;
  CInformationInputPanel infoPanel;
  BOOL infoPanelShown = 0;
  BOOL swallowNextClick = 0;
  POINT buttonDownPoint{};
  BOOL panning = 0;
  CKluSlideShowTransition* transition = nullptr;
};
