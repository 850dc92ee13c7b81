// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's numbered actions and its walk through the viewer's list.
#include "klu/viewer/slide_show_wnd.h"

#include "klu/utils/path_helpers.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Request flags of the shown image: a quick item, and a hit cancels the running upgrades.
constexpr int kShowFlags = CKluPreviewImageCache::kQuickItem | CKluPreviewImageCache::kCancelUpgrades;
constexpr int kPrefetchFlags = CKluPreviewImageCache::kQuickItem;
// Request kinds: the screen-size image, or the delivered size while the zoom lock holds.
constexpr int kScreenRequest = 3;
// Both kinds end up in requestKind, which the zoom lock action switches and ShowCurrent hands to
// SetRequestKind.
constexpr int kLockedRequest = 1;

}  // namespace

// A list bound without settings is only stored (see Attach): the show then does nothing either.
BOOL CKluSlideShow::DoAction(unsigned action) {
  if (!imageList || !settings) return FALSE;
  switch (action) {
    case kFirst:
    case kLast:
    case kNext:
    case kPrevious:
      Step(action);
      return TRUE;
    case kToggleHeader:
      ToggleCaptionBar(headerBar, settings->Header);
      return TRUE;
    case kToggleFooter:
      ToggleCaptionBar(footerBar, settings->Footer);
      return TRUE;
    case kToggleCaptions:
      ToggleBothCaptionBars();
      return TRUE;
    case kToggleImageSound:
      ToggleImageSound();
      return TRUE;
    case kToggleStrip:
      ToggleStrip();
      return TRUE;
    case kToggleMusic:
      ToggleMusic();
      return TRUE;
    case kTurnLeft:
    case kTurnRight:
      Turn(action == kTurnLeft);
      return TRUE;
    case kZoomIn:
    case kZoomOut:
    case kFit:
    case kRealSize:
      Zoom(action);
      return TRUE;
    case kScrollLeft:
    case kScrollRight:
    case kScrollUp:
    case kScrollDown: {
      // The table is indexed by the distance from kScrollLeft, so the scroll actions must keep
      // consecutive values in the order left, right, up, down: the action two above kScrollLeft
      // reads VK_UP.
      static constexpr UINT kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
      if (GetCurrentEntry()) previewCtrl.ScrollByKey(kKeys[action - kScrollLeft]);
      return TRUE;
    }
    case kToggleZoomLock: {
      // The old state is read before the switch, because the request kind follows from it. The new
      // kind takes effect with the next ShowCurrent; the picture on screen is not requested again
      // here.
      const BOOL wasLocked = IsZoomLocked();
      previewCtrl.SetZoomLock(!wasLocked);
      requestKind = wasLocked ? kScreenRequest : kLockedRequest;
      return TRUE;
    }
    case kToggleFit:
      // A zoom of 0 stands for fit to window, so any other factor goes back to fit and 0 goes to
      // real size.
      if (GetCurrentEntry()) Zoom(previewCtrl.GetZoom() != 0 ? kFit : kRealSize);
      return TRUE;
    default:
      // The file commands: delete, copy, move, rename and the lossless turns.
      return DoFileAction(action);
  }
}

// Moves current and the one-based currentIndex together, then shows the photo. At an end of the
// list the walk wraps when looping; otherwise a step forward ends a playing show, and other steps
// leave the picture as it is. With five photos and looping on, kNext from position 5 leads to
// position 1.
void CKluSlideShow::Step(unsigned action) {
  const BOOL loop = settings && settings->Loop;
  // Relative steps need a photo to start from; first and last do not.
  if ((action == kNext || action == kPrevious) && !current) return;
  previous = current;
  ViewerImageNode* neighbour = nullptr;
  switch (action) {
    case kFirst:
      current = imageList->GetAt(0);
      currentIndex = 1;
      break;
    case kLast:
      current = imageList->Last();
      currentIndex = imageCount;
      break;
    case kNext:
      if (ViewerImageNode* next = ViewerImageList::NextOf(current)) {
        current = next;
        ++currentIndex;
      } else if (loop) {
        current = imageList->GetAt(0);
        currentIndex = 1;
      } else if (playing) {
        // Running past the last photo ends a playing show. The early return keeps ShowCurrent from
        // loading anything for a show that has ended.
        EndShow();
        return;
      } else {
        current = previous;
        return;
      }
      // The neighbour lies one further in the direction of travel, so that the likely next step
      // finds its image prepared. First and last leave it null and prefetch nothing.
      neighbour = ViewerImageList::NextOf(current);
      break;
    default:
      if (ViewerImageNode* before = ViewerImageList::PreviousOf(current)) {
        current = before;
        --currentIndex;
      } else if (loop) {
        current = imageList->Last();
        currentIndex = imageCount;
      } else {
        current = previous;
        return;
      }
      neighbour = ViewerImageList::PreviousOf(current);
      break;
  }
  // An empty list gives no first or last photo, which ends the show before ShowCurrent would
  // dereference current.
  if (!current) {
    EndShow();
    return;
  }
  ShowCurrent(TRUE);
  // The prefetch follows the request for the shown photo and leaves out kCancelUpgrades, so
  // preparing a neighbour does not ask for running upgrades to be cancelled.
  if (neighbour) PrefetchPath(neighbour->entry.pathObject, kPrefetchFlags);
}

// Takes a zero-based index while currentIndex counts from one: GoTo(4) shows position 5. An index
// without a node falls back to the first photo when looping and ends the show otherwise. Going to
// the position already shown is allowed and loads it again, which RenameCurrentFile uses.
void CKluSlideShow::GoTo(int index, BOOL selectInStrip) {
  if (!imageList) return;
  previous = current;
  imageReadyTick = 0;
  current = imageList->GetAt(index);
  currentIndex = index + 1;
  if (!current && settings && settings->Loop) {
    current = imageList->GetAt(0);
    currentIndex = 1;
  }
  if (!current) {
    EndShow();
    return;
  }
  ShowCurrent(selectInStrip);
  if (ViewerImageNode* neighbour = ViewerImageList::NextOf(current)) {
    PrefetchPath(neighbour->entry.pathObject, kPrefetchFlags);
  }
}

// The common tail of every navigation: the strip, the request kind, the load, the captions.
void CKluSlideShow::ShowCurrent(BOOL selectInStrip) {
  // The strip counts from zero, hence the minus one. The message is posted, so the strip handles
  // it after this navigation step has returned to the message loop.
  if (selectInStrip && thumbStrip.m_hWnd) {
    ::PostMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kSelectMessage, currentIndex - 1, 0);
  }
  // A zoomed picture on screen becomes the old picture of the next transition.
  previewCtrl.RefreshTransitionBuffer();
  SetRequestKind(requestKind);
  RequestPath(current->entry.pathObject, kShowFlags);
  UpdateCaptions();
  if (viewer) viewer->OnCurrentFileChanged(current->entry.path);
}

// The setting is read back from the window instead of being flipped, so it matches the screen even
// when the two disagreed before. The caller has checked settings, since the reference points into
// it.
void CKluSlideShow::ToggleCaptionBar(CKluSlideShowBar& bar, BOOL& setting) {
  if (::IsWindowVisible(bar.m_hWnd)) {
    ::ShowWindow(bar.m_hWnd, SW_HIDE);
  } else {
    ShowBarOnTop(bar);
  }
  setting = ::IsWindowVisible(bar.m_hWnd);
}

// One visible bar is enough to make this a hide. Hiding stores FALSE in both settings, so the next
// call finds neither set and shows both bars, even if just one was visible before.
void CKluSlideShow::ToggleBothCaptionBars() {
  if (::IsWindowVisible(headerBar.m_hWnd) || ::IsWindowVisible(footerBar.m_hWnd)) {
    ::ShowWindow(headerBar.m_hWnd, SW_HIDE);
    ::ShowWindow(footerBar.m_hWnd, SW_HIDE);
  } else {
    const BOOL neither = !settings->Header && !settings->Footer;
    if (settings->Header || neither) ShowBarOnTop(headerBar);
    if (settings->Footer || neither) ShowBarOnTop(footerBar);
  }
  settings->Header = ::IsWindowVisible(headerBar.m_hWnd);
  settings->Footer = ::IsWindowVisible(footerBar.m_hWnd);
}

void CKluSlideShow::ToggleStrip() {
  if (!thumbStrip.m_hWnd) return;
  if (::IsWindowVisible(thumbStrip.m_hWnd)) {
    ::ShowWindow(thumbStrip.m_hWnd, SW_HIDE);
  } else {
    // The strip is filled again on each showing, and its selection is posted afterwards, because
    // the list may have changed while it was hidden.
    thumbStrip.Fill();
    ::PostMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kSelectMessage, currentIndex - 1, 0);
    ShowBarOnTop(thumbStrip);
  }
  settings->ShowPreviewPane = ::IsWindowVisible(thumbStrip.m_hWnd);
  RecalcLayout(TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The full image width over the width of the image held, or 1 when either is not known.
float CKluSlideShow::RealSizeScale(Entry* entry) {
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t flags = 0;
  // An entry without an image counts as width 0, which the test below turns into the answer 1 and
  // so keeps the division from a zero divisor.
  const int held = entry->image ? KIMWidth(entry->image) : 0;
  if (!entry->item || !FileExists(entry->filePath) ||
      FAILED(entry->item->GetImageInfo(&type, &width, &height, &bits, &flags)) || width <= 0 || held <= 0) {
    return 1;
  }
  // A photo 6000 pixels wide held as a 1500 pixel image gives 4. The casts keep the fraction that
  // an integer division would drop.
  return static_cast<float>(width) / static_cast<float>(held);
}

void CKluSlideShow::Zoom(unsigned action) {
  Entry* entry = GetCurrentEntry();
  if (!entry) return;
  // Zooming redraws the same photo, so the next transition effect is skipped.
  if (transition) transition->SkipNextEffect();
  switch (action) {
    case kZoomIn:
      previewCtrl.ZoomIn();
      entry->EnsureFullResolution(0, 1);
      break;
    case kZoomOut:
      previewCtrl.ZoomOut();
      break;
    case kFit:
      previewCtrl.SetZoom(0);
      break;
    default:
      // The scale is taken from the image held at this moment, before the full resolution is asked
      // for, because the request may replace that image.
      previewCtrl.SetZoom(RealSizeScale(entry));
      if (!entry->replaced) entry->EnsureFullResolution(0, 1);
      break;
  }
}

// A quarter turn of the shown still image in memory; the list entry keeps the angle.
void CKluSlideShow::Turn(BOOL left) {
  Entry* entry = DisplayedStillImage();
  if (!entry || !current) return;
  // A failed turn leaves the angle in the list entry untouched.
  if (!(left ? entry->RotateLeft() : entry->RotateRight())) return;
  current->entry.rotation = entry->rotation;
  if (transition) {
    transition->SkipNextEffect();
    // With a transition the turned picture goes through the same path as a newly loaded one, its
    // effect skipped; without one a redraw is enough.
    OnImageReady(entry);
  } else {
    previewCtrl.InvalidateDisplayImage();
  }
}

void CKluSlideShow::ToggleImageSound() {
  playImageSound = !playImageSound;
  if (!playImageSound) {
    // Switching the sound off gives the player up, so switching it on again starts afresh from the
    // current entry. Music differs: its player is kept.
    ReleaseMediaPlayer(&imageSoundPlayer);
  } else if (!imageSoundPlayer) {
    if (Entry* entry = GetCurrentEntry()) StartImageSound(entry);
  }
  settings->PlayImageAudio = playImageSound;
}

void CKluSlideShow::ToggleMusic() {
  playMusic = !playMusic;
  if (playMusic) {
    StartMusic();
  } else if (musicPlayer) {
    // The player is paused and not released, so musicPlayer still holds it when the music is
    // switched on again.
    PauseMediaPlayer(&musicPlayer, TRUE);
  }
  settings->PlayMusic = playMusic;
}
