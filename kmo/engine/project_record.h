// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow project: video and disc-menu settings, the menu templates, sixteen slideshows
// with their pictures and sounds and the disc menu's own slot, and the operations that keep the
// derived values (frame size, lengths, times) up to date. The main wizard owns one for its whole
// life; every page edits its fields directly.
#pragma once

#include <array>
#include <list>
#include <string>
#include <vector>

#include <kba/kim.h>

#include "kmo/engine/menu_templates.h"
#include "kmo/engine/text_params.h"
#include "platform/win/types.h"

struct tagKdaContext;

// The numbered texts a new project takes its default wording from.
constexpr UINT IDS_KMO_DEFAULT_SUBTITLE = 31844;
constexpr UINT IDS_KMO_DEFAULT_TITLE = 31845;
constexpr UINT IDS_KMO_MENU_ENTRY_NAME = 31846;
constexpr UINT IDS_KMO_SLIDESHOW_NAME = 31847;  // takes the slot number 1..16
constexpr UINT IDS_KMO_MENU_TITLE = 31848;

constexpr int kKmoSlideshowSlots = 16;     // slideshows that become titles of the disc
constexpr int kKmoMenuSlot = 16;           // the disc menu's own entry
constexpr int kKmoWorkPaths = 6;
constexpr int kKmoCustomPanAndZoom = 255;  // ePanAndZoomMode of user-drawn rectangles

struct SKmoImageFile {
  std::wstring cImageTitle;
  std::wstring cImageSubtitle;
  std::wstring cImageFileName;
  std::wstring cInfoFileName;
  DWORD dwLastWriteTime_Low = 0;
  DWORD dwLastWriteTime_High = 0;
  double dImageUserLength = 5.0;
  double dLength = 5.0;
  int eImageFitMode = 1;
  int eTransition = 5;
  double dTransitionDuration = 1.0;
  double dSpanStart = 0, dSpanEnd = 0;
  double dTransitionStart = 0, dTransitionEnd = 0;
  double dTextStart = 0, dTextEnd = 0;
  BOOL bFullFrame = 0;
  int iImageWidth = 0;
  int iImageHeight = 0;
  int ePanAndZoomMode = 1;
  double drcBegin[4] = {0, 0, 1, 1};  // left, top, right, bottom as fractions of the picture
  double drcEnd[4] = {0, 0, 1, 1};

  // The entry's transition length when it has a transition, else 0.
  double TransitionLength() const { return eTransition != 0 ? dTransitionDuration : 0.0; }
  // The begin and end rectangles of the entry's ready-made motion for its size, fit mode and
  // the frame; a custom motion, or a picture of unknown size, keeps its rectangles.
  void ApplyPanAndZoomPreset(int frameWidth, int frameHeight);
};

struct SKmoSoundFile {
  std::wstring cSoundFileName;
  DWORD dwLastWriteTime_Low = 0;
  DWORD dwLastWriteTime_High = 0;
  double dSoundLength = 0;
  double dEffectiveLength = 0;
  double dStart = 0, dEnd = 0;
};

struct SKmoSlideshow {
  int iInterlaced = 0;  // this title's own video settings, used only in the comparison mode
  int iAntiflickering = 0;
  double dEncodeSeconds = 0.123456798;
  std::wstring cName;
  std::list<SKmoImageFile> images;
  std::list<SKmoSoundFile> sounds;
  int eSoundMode = 1;
  std::wstring cMenuImageFileName;
  RECT rcMenuImage{};
  RECT rcMenuText{};
  SKmoTextParams menuTextParams;
  RECT rcMenuHighlight{};  // in pixels of the 720-pixel-wide subpicture
  SKmoTextParams titleParams;
  SKmoTextParams subtitleParams;
  COLORREF clImageBGColor = 0;
  std::array<std::wstring, kKmoWorkPaths> workPaths;
};

struct SKmoProject {
  SKmoProject();
  ~SKmoProject();
  SKmoProject(const SKmoProject&) = delete;
  SKmoProject& operator=(const SKmoProject&) = delete;

  BOOL bComparisonMode = 0;
  tagKdaContext* appContext = nullptr;
  std::wstring cCacheFolder;  // the preview cache file
  tagKdaContext* previewContext = nullptr;
  int iPreviewWidth = 0, iPreviewHeight = 0;
  int eNorm = 3;
  int eAspect = 2;
  BOOL bInterlaced = 0;
  int iAntiflickering = 0;
  int iFrameWidth = 768, iFrameHeight = 576;
  double dFrameRate = 25.0;
  double dOverscan = 1.0;
  double dSubtitlesBorder = 0.05;
  BOOL bSubtitlesInVideo = 0;
  double dTextScale = 1.0;
  BOOL bMenuShadow = 1;
  SKmoShadowParams shadow;
  std::array<SKmoSlideshow, kKmoSlideshowSlots + 1> slideshows;
  int iSlideshowCount = 1;
  int iCurrentSlideshow = 0;
  std::array<std::wstring, kKmoWorkPaths> workPaths;
  std::vector<SKmoMenuTemplate> menuTemplates;  // in the template file's order
  int iCurrentMenuTemplate = 0;
  std::wstring cMenuTitle;
  SKmoTextParams menuTitleParams;
  BOOL bUseMenuBGFile = 0;
  std::wstring cMenuBGFileName;
  int eMenuBGFitMode = 1;
  COLORREF clMenuBGColor = 0;
  COLORREF clMenuSelColor = 128;
  RECT rcMenuTitle{};
  BOOL bModified = 0;
  std::wstring cProjectFileName;  // kept by ResetToDefaults

  // Every default, empty lists, template 0 selected, then one slideshow, the first current.
  void ResetToDefaults();
  void UpdateVideoFormat();
  void SetModified() { bModified = 1; }
  void UpdateTiming(int slideshow, bool apply);
  void UpdateTimeline(int slideshow);
  double GetTotalLength(int slideshow) const;
  SKmoImageFile& AddImageFile(int slideshow, const std::wstring& path, int frameWidth, int frameHeight);
  SKmoSoundFile& AddSoundFile(int slideshow, const std::wstring& path);
  std::wstring MakeRelativePath(const std::wstring& path) const;
  // The project as the text of a project file; true. Changes nothing.
  BOOL SaveToXml(std::wstring& text) const;
  // Fills the project, set to its defaults by the caller, from the text of a project file: the
  // settings, the chosen template, and the slideshows of its count with their pictures (sizes
  // refreshed from changed files) and sounds. False, with the project untouched, when the text
  // holds no project (no XML, or no top-level `dstl`).
  BOOL LoadFromXml(const std::wstring& text);

  // The calling thread's media context for previews of that size over the cache file, opened
  // again when the size changes. True.
  bool OpenPreviewContext(const std::wstring& cachePath, int width, int height);
  // The cached preview of a picture at the frame size, made and cached when missing; 0 when it
  // cannot be made. The caller owns it.
  HIMAGE GetPreview(const std::wstring& path);
  void ClosePreviewContext();
};

// Reads the picture's last-write time; when it differs from the stored one and the picture's
// information can be read, stores the time, width and height.
void RefreshImageInfo(SKmoImageFile& image);
// Measures the sound again when its last-write time differs from the stored one; the effective
// length becomes 0 in every case.
void RefreshSoundInfo(SKmoSoundFile& sound);

// "01:02:5.50" style time codes and "1:01", "1:00:00", "59.5 s" style lengths.
std::wstring FormatTimecode(double seconds);
std::wstring FormatLength(double seconds);
std::wstring FormatString(const wchar_t* format, ...);

// The whole UTF-8 file as wide text (empty when it cannot be read), and a text written as UTF-8
// without a byte-order mark over a file (nothing when it cannot be created).
std::wstring LoadUtf8File(const std::wstring& path);
void SaveUtf8File(const std::wstring& path, const std::wstring& text);

// The length of a sound file in seconds as the sound program measures it ("-T" for flags 0, else
// "-t"); 0 when the program is missing, prints no number or has not ended within 5 seconds.
double GetSoundLength(const std::wstring& path, int flags);

// A numbered text of the language module the program loaded.
std::wstring KmoLoadText(UINT id);
