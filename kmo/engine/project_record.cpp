// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/project_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <fstream>
#include <iterator>

#include <kba/cache_manager.h>
#include <kba/file_previews.h>
#include <kba/kim_formats.h>
#include <kba/media_context.h>
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/clock.h"
#include "platform/win/file_replace.h"
#include "platform/win/format.h"
#include "kmo/engine/pan_zoom_rect_factory.h"
#include "platform/win/text.h"

namespace {

// The file's last-write time (of a link's target), or false when the file cannot be described.
// One stat: the attribute bits that a full description would read as well are not needed.
bool LastWriteTime(const std::wstring& path, DWORD* low, DWORD* high) {
  struct stat status {};
  // On false neither output is written, so callers must not use the values then. An empty path is
  // answered without asking the file system.
  if (path.empty() || stat(kp::WideToUtf8(path).c_str(), &status) != 0) return false;
  const FILETIME written = kp::FileTimeFromUnix(status.st_mtim);
  *low = written.dwLowDateTime;
  *high = written.dwHighDateTime;
  return true;
}

SKmoImageFile DefaultImageFile() {
  SKmoImageFile image;
  image.cImageTitle = KmoLoadText(IDS_KMO_DEFAULT_TITLE);
  image.cImageSubtitle = KmoLoadText(IDS_KMO_DEFAULT_SUBTITLE);
  return image;
}

SKmoSlideshow DefaultSlideshow(int slot) {
  SKmoSlideshow slideshow;
  // Titles and subtitles are both centred; the bottom flag keeps the smaller subtitle at the lower
  // edge.
  slideshow.titleParams = KmoTahoma(48, kKmoAlignCentre);
  slideshow.subtitleParams = KmoTahoma(32, kKmoAlignCentre | kKmoAlignBottom);
  if (slot == kKmoMenuSlot) {
    slideshow.dEncodeSeconds = 0.987654321;
    slideshow.cName = KmoLoadText(IDS_KMO_MENU_ENTRY_NAME);
  } else {
    // The slot counts from 0 and the name from 1, so slot 0 is shown as number 1. The loaded text
    // serves as the format and must have a place for exactly one int.
    slideshow.cName = FormatString(KmoLoadText(IDS_KMO_SLIDESHOW_NAME).c_str(), slot + 1);
  }
  return slideshow;
}

}  // namespace

SKmoProject::SKmoProject() { ResetToDefaults(); }

SKmoProject::~SKmoProject() { ClosePreviewContext(); }

// Can be called again at any time: a second call finds no context and just sets the sizes to 0
// once more.
void SKmoProject::ClosePreviewContext() {
  if (previewContext != nullptr) KdaContextClose(previewContext);
  previewContext = nullptr;
  iPreviewWidth = iPreviewHeight = 0;
}

// Previews are cached as JPEG of quality 75 in a cache of 1,024 entries.
bool SKmoProject::OpenPreviewContext(const std::wstring& cachePath, int width, int height) {
  // A context makes previews of one size, so another size needs a new context. With the same size
  // the open one is kept, and cachePath has no effect then.
  if (previewContext != nullptr && (iPreviewWidth != width || iPreviewHeight != height)) ClosePreviewContext();
  if (previewContext != nullptr) return true;
  previewContext = KdaContextCreate_V6W(0, 0);
  // Still true although there is no context, so the result does not tell whether previews can be
  // made; GetPreview tests the pointer itself.
  if (previewContext == nullptr) return true;
  iPreviewWidth = width;
  iPreviewHeight = height;
  KdaContextSetThumbnailSizes(previewContext, width, height);
  IKluCacheManager* manager = nullptr;
  // The cache is optional: if no manager is given, the context stays open and is used without
  // these settings. The manager comes with a reference, which is released once it is set up.
  if (SUCCEEDED(KdaContextGetCacheManager(previewContext, &manager)) && manager != nullptr) {
    manager->Open(cachePath.c_str(), FALSE, 1024);
    manager->SetThumbnailFormat(90, 75);
    manager->Release();
  }
  return true;
}

HIMAGE SKmoProject::GetPreview(const std::wstring& path) {
  // The context is opened on the first request and follows the frame size: after a change of norm
  // or aspect, the next preview closes the old context and opens one of the new size.
  OpenPreviewContext(cCacheFolder, iFrameWidth, iFrameHeight);
  return previewContext != nullptr ? KdaGetFilePreviewW(previewContext, path.c_str()) : 0;
}

// Also run by the constructor. The project's path and the preview context are not touched here;
// OpenKmoProjectFile sets the path itself after the load.
void SKmoProject::ResetToDefaults() {
  bComparisonMode = 0;
  // Norm, aspect, size and rate have to agree with UpdateVideoFormat: norm 3 gives 576 lines at 25
  // frames, and aspect 2 gives 576 * 4 / 3 = 768 columns.
  eNorm = 3;
  eAspect = 2;
  bInterlaced = 0;
  iAntiflickering = 0;
  iFrameWidth = 768;
  iFrameHeight = 576;
  dFrameRate = 25.0;
  dOverscan = 1.0;
  dSubtitlesBorder = 0.05;
  bSubtitlesInVideo = 0;
  dTextScale = 1.0;
  bMenuShadow = 1;
  shadow = SKmoShadowParams();
  // The menu slot's picture survives the reset: it is put aside before all slots are replaced and
  // put back after the loop.
  const std::wstring menuEntryPicture = slideshows[kKmoMenuSlot].cMenuImageFileName;
  for (int slot = 0; slot <= kKmoMenuSlot; ++slot) slideshows[slot] = DefaultSlideshow(slot);
  slideshows[kKmoMenuSlot].cMenuImageFileName = menuEntryPicture;
  workPaths = {};
  iCurrentMenuTemplate = 0;
  cMenuTitle = KmoLoadText(IDS_KMO_MENU_TITLE);
  menuTitleParams = SKmoTextParams();
  bUseMenuBGFile = 0;
  cMenuBGFileName.clear();
  eMenuBGFitMode = 1;
  clMenuBGColor = 0;
  clMenuSelColor = 128;
  rcMenuTitle = RECT{};
  bModified = 0;
  // Comes after the plain menu values above, so that whatever the template sets is what remains.
  SelectMenuTemplate(*this, 0);
  iSlideshowCount = 1;
  iCurrentSlideshow = 0;
}

void SKmoProject::UpdateVideoFormat() {
  if (eNorm == 3) {
    iFrameHeight = 576;
    dFrameRate = 25.0;
  } else if (eNorm == 4) {
    iFrameHeight = 480;
    dFrameRate = 29.97;
  }
  if (eAspect == 2) iFrameWidth = iFrameHeight * 4 / 3;
  if (eAspect == 3) iFrameWidth = iFrameHeight * 16 / 9;
}

void SKmoProject::UpdateTiming(int index, bool apply) {
  SKmoSlideshow& slideshow = slideshows[index];
  // Sound mode 2 fits the pictures to the sounds. With `apply` this happens in every mode and
  // becomes permanent; without sounds there is nothing to fit to, and the pictures keep the user's
  // lengths.
  const bool fitToSounds = !slideshow.sounds.empty() && (apply || slideshow.eSoundMode == 2);
  if (!fitToSounds) {
    // Reached with sounds present only in a mode other than 2; an unknown mode leaves all lengths
    // alone.
    if (!slideshow.sounds.empty() && slideshow.eSoundMode != 0 && slideshow.eSoundMode != 1) return;
    double remaining = 0;
    for (SKmoImageFile& image : slideshow.images) {
      image.dLength = image.dImageUserLength;
      remaining += image.dLength + image.TransitionLength();
    }
    // Mode 1 cuts the sounds to the pictures; mode 0 plays every sound whole.
    for (SKmoSoundFile& sound : slideshow.sounds) {
      if (slideshow.eSoundMode == 0) {
        sound.dEffectiveLength = sound.dSoundLength;
        continue;
      }
      // `remaining` is the picture time not yet covered by sound. With 10 s of pictures and sounds
      // of 6, 6 and 5 s it goes to 4, so the first plays whole; then to -2, so the second plays 6
      // - 2 = 4 s; from 0 it goes to -5, so the third plays 0 s.
      remaining -= sound.dSoundLength;
      sound.dEffectiveLength = remaining >= 0 ? sound.dSoundLength : sound.dSoundLength + remaining;
      // Without this the shortfall of one sound would be taken from the next one as well and make
      // its length negative.
      remaining = std::max(remaining, 0.0);
    }
    return;
  }
  double transitions = 0;
  for (const SKmoImageFile& image : slideshow.images) transitions += image.TransitionLength();
  double sounds = 0;
  for (SKmoSoundFile& sound : slideshow.sounds) {
    sound.dEffectiveLength = sound.dSoundLength;
    sounds += sound.dSoundLength;
  }
  const double count = static_cast<double>(slideshow.images.size());
  // Transitions keep their length and the rest is shared equally: 60 s of sound and ten pictures
  // with 1 s transitions give (60 - 10) / 10 = 5 s each. Transitions longer than the sounds give
  // 0, and an empty list is kept from dividing by zero.
  const double length = count > 0 ? std::max((sounds - transitions) / count, 0.0) : 0.0;
  for (SKmoImageFile& image : slideshow.images) {
    image.dLength = length;
    if (apply) image.dImageUserLength = length;
  }
  // The fitted lengths are now the user's own, so the mode changes to 1 and later updates keep
  // them instead of fitting again.
  if (apply && slideshow.eSoundMode == 2) slideshow.eSoundMode = 1;
}

// Lays pictures and sounds out from 0, using dLength and dEffectiveLength, so UpdateTiming has to
// run first. Two pictures of 5 s with 1 s transitions: the first has its transition at 0 to 1 and
// its text at 1 to 6, the second 6 to 7 and 7 to 12, and the first stays visible until 7.
void SKmoProject::UpdateTimeline(int index) {
  SKmoSlideshow& slideshow = slideshows[index];
  double t = 0;
  SKmoImageFile* previous = nullptr;
  for (SKmoImageFile& image : slideshow.images) {
    const double e = image.TransitionLength();
    image.dSpanStart = image.dTransitionStart = t;
    image.dTransitionEnd = image.dTextStart = t + e;
    image.dTextEnd = image.dSpanEnd = t + e + image.dLength;
    // The previous picture stays visible under the transition into this one.
    if (previous) previous->dSpanEnd += e;
    previous = &image;
    t += e + image.dLength;
  }
  // Sounds follow one another without gaps, independent of the pictures; one cut to nothing starts
  // and ends at the same time.
  double start = 0;
  for (SKmoSoundFile& sound : slideshow.sounds) {
    sound.dStart = start;
    sound.dEnd = start + sound.dEffectiveLength;
    start = sound.dEnd;
  }
}

double SKmoProject::GetTotalLength(int index) const {
  double total = 0;
  // The same sum that UpdateTimeline reaches after its last picture, but without needing the
  // timeline to be up to date. Sounds do not count, even if they run longer.
  for (const SKmoImageFile& image : slideshows[index].images) total += image.dLength + image.TransitionLength();
  return total;
}

SKmoImageFile& SKmoProject::AddImageFile(int index, const std::wstring& path, int frameWidth, int frameHeight) {
  SKmoImageFile image = DefaultImageFile();
  image.cImageFileName = image.cInfoFileName = path;
  RefreshImageInfo(image);
  image.ApplyPanAndZoomPreset(frameWidth, frameHeight);
  // The pictures are in a std::list, so the returned reference stays valid while others are added
  // or removed, until this entry itself goes.
  return slideshows[index].images.emplace_back(std::move(image));
}

void SKmoImageFile::ApplyPanAndZoomPreset(int frameWidth, int frameHeight) {
  // A custom motion belongs to the user and is never recomputed. Without a positive picture and
  // frame size no fit can be made, so the rectangles stay as they are.
  if (ePanAndZoomMode == kKmoCustomPanAndZoom || iImageWidth <= 0 || iImageHeight <= 0 || frameWidth <= 0 ||
      frameHeight <= 0) {
    return;
  }
  CSlideshowPanAndZoomRectFactory factory;
  factory.Fit(iImageWidth, iImageHeight, frameWidth, frameHeight, FALSE, 1.0, 1.0, 1.0);
  const PanAndZoomMotion motion = factory.GetMotion(eImageFitMode, ePanAndZoomMode);
  const auto store = [](const RelativeRect& rect, double* out) {
    out[0] = rect.left;
    out[1] = rect.top;
    out[2] = rect.right;
    out[3] = rect.bottom;
  };
  store(motion.begin, drcBegin);
  store(motion.end, drcEnd);
}

SKmoSoundFile& SKmoProject::AddSoundFile(int index, const std::wstring& path) {
  SKmoSoundFile sound;
  sound.cSoundFileName = path;
  // A sound that cannot be found is still added, just without a measured length. A negative answer
  // from GetSoundLength is stored as 0, so it cannot shorten the sums in UpdateTiming.
  if (LastWriteTime(path, &sound.dwLastWriteTime_Low, &sound.dwLastWriteTime_High)) {
    sound.dSoundLength = std::max(GetSoundLength(path, 0), 0.0);
  }
  return slideshows[index].sounds.emplace_back(std::move(sound));
}

std::wstring SKmoProject::MakeRelativePath(const std::wstring& path) const {
  const std::wstring& folder = workPaths[0];
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return path;
  size_t rest = folder.size();
  if (rest < path.size() && path[rest] == L'/') ++rest;
  return path.substr(rest);
}

void RefreshImageInfo(SKmoImageFile& image) {
  DWORD low = 0, high = 0;
  if (!LastWriteTime(image.cImageFileName, &low, &high)) return;
  // Any difference counts, not just a later time, so a picture replaced by an older file is read
  // again too.
  if (low == image.dwLastWriteTime_Low && high == image.dwLastWriteTime_High) return;
  tagKimFileInfo info{};
  // The new time is stored only after the picture has been read. If reading fails, the entry keeps
  // its old time and size, and the next refresh tries again.
  if (!KIMGetInfoFileW(image.cImageFileName.c_str(), &info)) return;
  image.dwLastWriteTime_Low = low;
  image.dwLastWriteTime_High = high;
  image.iImageWidth = info.width;
  image.iImageHeight = info.height;
}

void RefreshSoundInfo(SKmoSoundFile& sound) {
  DWORD low = 0, high = 0;
  // A file that is missing or unchanged keeps the length stored with the entry.
  if (LastWriteTime(sound.cSoundFileName, &low, &high) &&
      (low != sound.dwLastWriteTime_Low || high != sound.dwLastWriteTime_High)) {
    sound.dwLastWriteTime_Low = low;
    sound.dwLastWriteTime_High = high;
    sound.dSoundLength = std::max(GetSoundLength(sound.cSoundFileName, 0), 0.0);
  }
  sound.dEffectiveLength = 0;
}

std::wstring FormatTimecode(double seconds) {
  const int hours = static_cast<int>(seconds / 3600);
  const int minutes = static_cast<int>((seconds - hours * 3600.0) / 60);
  const double rest = seconds - hours * 3600.0 - minutes * 60.0;
  return kp::FormatW(L"%02d:%02d:%02.2f", hours, minutes, rest);
}

// The largest unit in use picks the form: 3725 s gives 1:02:05, 125 s gives 2:05 and 4.5 s gives
// 4.5 s.
std::wstring FormatLength(double seconds) {
  const int hours = static_cast<int>(seconds / 3600);
  const int minutes = static_cast<int>((seconds - hours * 3600.0) / 60);
  const double rest = seconds - hours * 3600.0 - minutes * 60.0;
  if (hours > 0) return kp::FormatW(L"%d:%02d:%02.0f", hours, minutes, rest);
  if (minutes > 0) return kp::FormatW(L"%d:%02.0f", minutes, rest);
  return kp::FormatW(L"%.1f s", seconds);
}

// The arguments are not checked against the format, so their types have to match its placeholders
// exactly.
std::wstring FormatString(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = kp::VFormatW(format, args);
  va_end(args);
  return text;
}

// A file that cannot be opened and an empty one both give an empty text; callers cannot tell them
// apart.
std::wstring LoadUtf8File(const std::wstring& path) {
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return {};
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return {};
  return kp::Utf8ToWide(bytes);
}

// The file is replaced whole through a new file beside it, so a failed write keeps the old one.
void SaveUtf8File(const std::wstring& path, const std::wstring& text) {
  kp::ReplaceFileContent(kp::WideToUtf8(path), kp::WideToUtf8(text));
}

std::wstring KmoLoadText(UINT id) {
  CString text;
  // The SKmoProject constructor already loads its default names through here, so the resource
  // module has to be set before the first project is created.
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}
