// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the viewer and of its full-screen slide show in one record: order and timing,
// what to skip, mouse behaviour, the captions above and below the image, colours, sounds, the
// screen saver, the monitor and the transition effects. They live in the registry below a key
// of the application's root, each value named after its field.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/font.h"
#include "platform/win/types.h"

// The number of transition effects that can be switched on one by one.
constexpr int kSlideShowEffectCount = 27;

// The default caption templates: the position, the count and the file name on top; the title,
// the time taken and the exposure below.
extern const wchar_t* const kDefaultSlideShowHeader;
extern const wchar_t* const kDefaultSlideShowFooter;

// A list of texts, each terminated and the list ended by a second terminator, owned and copied
// whole; null when there is none.
class DoubleZeroList {
 public:
  DoubleZeroList() = default;
  DoubleZeroList(const DoubleZeroList& other) { *this = other; }
  DoubleZeroList& operator=(const DoubleZeroList& other);
  DoubleZeroList(DoubleZeroList&&) = default;
  DoubleZeroList& operator=(DoubleZeroList&&) = default;

  const wchar_t* get() const { return list_.get(); }
  explicit operator bool() const { return list_ != nullptr; }
  // Takes a new[] list (or null).
  void reset(wchar_t* list) { list_.reset(list); }
  // The characters of the list with both final terminators; 0 for none.
  size_t size() const;

 private:
  std::unique_ptr<wchar_t[]> list_;
};

struct SlideShowSettings {
  int Type = 0;  // kind of show: 0, 1 or 2
  BOOL Loop = TRUE;
  BOOL ManualMode11 = FALSE;
  BOOL RandomOrder = FALSE;
  int Interval11 = 3000;  // milliseconds an image stays
  int CursorDelay = 1000;  // idle milliseconds before the playing show hides the cursor; 0 never
  BOOL Header = TRUE;
  BOOL Footer = TRUE;
  BOOL SkipAudio = FALSE;
  BOOL SkipVideo = FALSE;
  BOOL SkipAGifFlic = FALSE;
  BOOL SkipVector = FALSE;
  BOOL SkipBitmap = FALSE;
  BOOL RightButton = FALSE;
  BOOL PlayImageAudio = TRUE;
  BOOL ShowPreviewPane = FALSE;
  HWND ProgressWindow = nullptr;  // run time only
  int StartIndex = 0;  // run time only: zero-based position of the first image
  std::wstring szHeader = kDefaultSlideShowHeader;
  std::wstring szFooter = kDefaultSlideShowFooter;
  uint16_t HeaderWndAlign = 1;  // 0 left, 1 centre, 2 right
  uint16_t HeaderTxtAlign = 1;
  uint16_t FooterWndAlign = 1;
  uint16_t FooterTxtAlign = 1;
  LOGFONTW HeaderFont{};
  LOGFONTW FooterFont{};
  COLORREF HeaderBgColor = 0xE6E6E6;
  COLORREF FooterBgColor = 0xE6E6E6;
  COLORREF HeaderFgColor = 0;
  COLORREF FooterFgColor = 0;
  COLORREF BgColor = 0;
  BOOL ShowHistogram = FALSE;
  BOOL NoScreenSaver = TRUE;
  BOOL RotateByFlag = TRUE;
  int Monitor = 0;
  BOOL UseEffects = TRUE;
  BOOL Effect[kSlideShowEffectCount] = {TRUE};
  BOOL MouseZoom = FALSE;
  BOOL InformationInputPanel = FALSE;
  BOOL DoNotShowMediaBar = FALSE;
  DoubleZeroList MusicFiles;
  BOOL PlayMusic = FALSE;

  // A new record with every field copied and its own music list (null stays null).
  std::unique_ptr<SlideShowSettings> Clone() const;
};

// Sets every field but ProgressWindow and StartIndex to its default (the fonts from the theme's
// dialog font), then, unless defaultsOnly, reads the stored values below the key. With
// skipCaptions the caption values keep their defaults.
void LoadSlideShowSettings(const wchar_t* key, SlideShowSettings& settings, BOOL defaultsOnly, BOOL skipCaptions);
// Writes the caption values below the key and, unless captionsOnly, every other value too.
void SaveSlideShowSettings(const wchar_t* key, const SlideShowSettings& settings, BOOL captionsOnly);
