// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the pictures page that shows how one picture will look: a still of the picture
// framed as in the video while idle, and on request the last half second of the previous
// picture, the transition into the picture and, when asked, the picture itself, played by the
// slideshow engine's preview graph over a private two-picture project at the preview's size.
// The pictures reach the engine as lent memory pictures, named by the table's tokens.
#pragma once

#include <string>

#include "kmo/engine/kmo_video_graph.h"
#include "kmo/engine/project_record.h"
#include "platform/ui/afx/afxwnd.h"

class CKmoSlideshowTransitionPreviewWnd : public CWnd {
 public:
  static constexpr UINT kGraphMessage = 33169;

  CKmoSlideshowTransitionPreviewWnd();
  ~CKmoSlideshowTransitionPreviewWnd() override;
  CKmoSlideshowTransitionPreviewWnd(const CKmoSlideshowTransitionPreviewWnd&) = delete;
  CKmoSlideshowTransitionPreviewWnd& operator=(const CKmoSlideshowTransitionPreviewWnd&) = delete;

  // Builds the private project, the still and the range to play; any entry may be none.
  void Prepare(SKmoProject& project, const SKmoImageFile* previous, const SKmoImageFile* image,
               const SKmoImageFile* next, BOOL withPrevious, BOOL withWholePicture);
  // Plays the prepared range (nothing without a picture).
  void Play();
  // Asks the graph to stop without pumping messages.
  void StopPreview();

  double PlayFrom() const { return m_dPlayFrom; }
  double PlayTo() const { return m_dPlayTo; }
  const RECT& PictureRect() const { return m_rcPicture; }
  const SKmoProject& PrivateProject() const { return m_project; }
  BOOL ShowsStill() const { return m_showStill; }
  const CKmoVideoGraph& Graph() const { return m_graph; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DeletePictures();
  void UpdatePictureRect();
  void Erase(HDC dc);
  // A copy of the entry that names the picture lent to the engine, with its size.
  SKmoImageFile LentCopy(const SKmoImageFile& entry, HIMAGE picture, std::wstring& name);

  CKmoVideoGraph m_graph;
  SKmoProject m_project;
  RECT m_rcPicture{};
  HIMAGE m_still = 0;
  HIMAGE m_scaledStill = 0;
  HIMAGE m_first = 0;
  HIMAGE m_second = 0;
  std::wstring m_firstName, m_secondName;
  double m_dPlayFrom = 0, m_dPlayTo = 0;
  BOOL m_showStill = 1;
};
