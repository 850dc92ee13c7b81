// SPDX-License-Identifier: GPL-3.0-or-later
// The frames under the cells of the thumbnail view. A skin turns the thumbnail size and the
// text lines shown below the picture into the cell size, tells where the picture and the file
// name lie inside a cell and how far apart cells are, and paints the frame that is copied
// under every cell. All rectangles are inclusive: right and bottom are the last pixels.
#pragma once

#include <memory>

#include "platform/win/types.h"

class CKluBrowserThumbnailSkin {
 public:
  virtual ~CKluBrowserThumbnailSkin() = default;

  // The skin of the `ThumbSkin` option: 1 frames, 2 simple, any other value the default skin.
  // The thumbnail size is the coordinator's at this moment.
  static std::unique_ptr<CKluBrowserThumbnailSkin> Create(int skinOption, BOOL showLabel, BOOL showInfo,
                                                          const wchar_t* infoTemplate, BOOL useThemeColours);

  virtual void GetMetrics(int* cellWidth, int* cellHeight, int* gap, BOOL* showLabel) const = 0;
  // The file name's place in the cell; an empty rectangle and FALSE when no label is shown.
  virtual BOOL GetLabelRect(const RECT& cell, RECT* rect) const = 0;
  virtual void GetPictureRect(const RECT& cell, RECT* rect) const = 0;
  virtual void DrawFrame(HDC hdc, const RECT& rect) const = 0;

 protected:
  CKluBrowserThumbnailSkin() = default;
};

// What the three skins share: the fields and the geometry; only the frame width, the gap and
// the painting differ.
class CKdaThumbnailSkinBase : public CKluBrowserThumbnailSkin {
 public:
  void GetMetrics(int* cellWidth, int* cellHeight, int* gap, BOOL* showLabel) const override;
  BOOL GetLabelRect(const RECT& cell, RECT* rect) const override;
  void GetPictureRect(const RECT& cell, RECT* rect) const override;

 protected:
  CKdaThumbnailSkinBase(int frameWidth, int gap, BOOL showLabel, BOOL showInfo, const wchar_t* infoTemplate,
                        BOOL useThemeColours);
  // The room of the text below the picture: the label and the information lines shown.
  int TextHeight() const;

  int m_thumbWidth;
  int m_thumbHeight;
  int m_lineHeight;
  int m_labelHeight;
  int m_infoLines;
  BOOL m_useThemeColours;
  int m_margin = 3;
  int m_frameWidth;
  int m_cellWidth;
  int m_cellHeight;
  int m_gap;
  BOOL m_showLabel;
  BOOL m_showInfo;
};

// No frame: the cell is filled with the window colour; cells 1 pixel apart.
class CKdaThumbnailSkin_Simple : public CKdaThumbnailSkinBase {
 public:
  CKdaThumbnailSkin_Simple(BOOL showLabel, BOOL showInfo, const wchar_t* infoTemplate, BOOL useThemeColours)
      : CKdaThumbnailSkinBase(0, 1, showLabel, showInfo, infoTemplate, useThemeColours) {}
  void DrawFrame(HDC hdc, const RECT& rect) const override;
};

// A raised button-face tile; neighbouring cells touch.
class CKdaThumbnailSkin_Frames : public CKdaThumbnailSkinBase {
 public:
  CKdaThumbnailSkin_Frames(BOOL showLabel, BOOL showInfo, const wchar_t* infoTemplate, BOOL useThemeColours)
      : CKdaThumbnailSkinBase(1, 0, showLabel, showInfo, infoTemplate, useThemeColours) {}
  void DrawFrame(HDC hdc, const RECT& rect) const override;
};

// A shaded button-face tile with an outline and a raised inner edge; cells 2 pixels apart.
class CKdaThumbnailSkin_Default : public CKdaThumbnailSkinBase {
 public:
  CKdaThumbnailSkin_Default(BOOL showLabel, BOOL showInfo, const wchar_t* infoTemplate, BOOL useThemeColours)
      : CKdaThumbnailSkinBase(1, 2, showLabel, showInfo, infoTemplate, useThemeColours) {}
  void DrawFrame(HDC hdc, const RECT& rect) const override;
};
