// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/thumbnail_skins.h"

#include <algorithm>
#include <cwchar>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

// Computes the cell geometry of a thumbnail view and paints the frame in one of three styles. The
// factory picks the style; the shared base constructor then fixes the sizes from the thumbnail
// options and the theme font, and the metric and rectangle methods work from those stored numbers.
// A cell stacks picture, label and info lines from top to bottom, and one text height serves both
// the cell size and the picture rectangle, so the two agree. The styles differ in how DrawFrame
// paints.
constexpr int kMinThumbSide = 48;
constexpr int kMaxThumbSide = 320;

// The height of one text line: the theme font's character height with a tenth more room.
int MeasureLineHeight() { return static_cast<int>(theThemeManager.GetMessageFontCharHeight() * 1.1); }

// Counts line breaks in the template, not in an item's finished text, so the reserved height is
// the same for each cell of a skin. Null or empty gives 1, and "a\nb" gives 2.
int CountInfoLines(const wchar_t* infoTemplate) {
  if (!infoTemplate) return 1;
  return 1 + static_cast<int>(std::count(infoTemplate, infoTemplate + std::wcslen(infoTemplate), L'\n'));
}

// Every pixel of the rectangle, its right and bottom edges included.
void FillInclusive(HDC hdc, const RECT& rect, COLORREF colour) {
  // FillRect leaves out the right and bottom edges, hence the added one: 0 to 9 becomes 0 to 10
  // and fills ten pixels.
  const RECT area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(hdc, &area, brush);
  DeleteObject(brush);
}

}  // namespace

std::unique_ptr<CKluBrowserThumbnailSkin> CKluBrowserThumbnailSkin::Create(int skinOption, BOOL showLabel,
                                                                            BOOL showInfo, const wchar_t* infoTemplate,
                                                                            BOOL useThemeColours) {
  // An unknown option value falls back to the default skin, so the result is never null.
  switch (skinOption) {
    case 1:
      return std::make_unique<CKdaThumbnailSkin_Frames>(showLabel, showInfo, infoTemplate, useThemeColours);
    case 2:
      return std::make_unique<CKdaThumbnailSkin_Simple>(showLabel, showInfo, infoTemplate, useThemeColours);
    default:
      return std::make_unique<CKdaThumbnailSkin_Default>(showLabel, showInfo, infoTemplate, useThemeColours);
  }
}

CKdaThumbnailSkinBase::CKdaThumbnailSkinBase(int frameWidth, int gap, BOOL showLabel, BOOL showInfo,
                                             const wchar_t* infoTemplate, BOOL useThemeColours)
    : m_useThemeColours(useThemeColours),
      m_frameWidth(frameWidth),
      m_gap(gap),
      m_showLabel(showLabel),
      m_showInfo(showInfo) {
  const CKluCoordinator* coordinator = GetCoordinator();
  // Without a coordinator the size is 160 by 120. Out-of-range options are pulled in: 20 becomes
  // 48, 500 becomes 320.
  m_thumbWidth = std::clamp(coordinator ? coordinator->GetThumbSizeX() : 160, kMinThumbSide, kMaxThumbSide);
  m_thumbHeight = std::clamp(coordinator ? coordinator->GetThumbSizeY() : 120, kMinThumbSide, kMaxThumbSide);
  m_lineHeight = MeasureLineHeight();
  m_labelHeight = m_lineHeight + 2;
  m_infoLines = showInfo ? CountInfoLines(infoTemplate) : 0;
  const int border = 2 * (m_margin + m_frameWidth);
  m_cellWidth = border + m_thumbWidth;
  // TextHeight() reads the line height, label height and info line count, so these must be set
  // before this point. With a character height of 13, a line is 14 and the label 16; two info
  // lines then make the text 44 high.
  m_cellHeight = border + m_thumbHeight + TextHeight();
}

int CKdaThumbnailSkinBase::TextHeight() const {
  return (m_showLabel ? m_labelHeight : 0) + (m_showInfo ? m_infoLines * m_lineHeight : 0);
}

void CKdaThumbnailSkinBase::GetMetrics(int* cellWidth, int* cellHeight, int* gap, BOOL* showLabel) const {
  *cellWidth = m_cellWidth;
  *cellHeight = m_cellHeight;
  *gap = m_gap;
  *showLabel = m_showLabel;
}

BOOL CKdaThumbnailSkinBase::GetLabelRect(const RECT& cell, RECT* rect) const {
  if (!m_showLabel) {
    *rect = RECT{};
    return FALSE;
  }
  // The info lines lie below the label, so the label moves up by their height.
  const int up = m_showInfo ? m_infoLines * m_lineHeight : 0;
  *rect = RECT{cell.left + m_margin + 1, cell.bottom - m_labelHeight - m_margin + 1 - up, cell.right - m_margin,
               cell.bottom - m_margin - up};
  return TRUE;
}

void CKdaThumbnailSkinBase::GetPictureRect(const RECT& cell, RECT* rect) const {
  *rect = RECT{cell.left + m_margin, cell.top + m_margin, cell.right - m_margin, cell.bottom - m_margin - TextHeight()};
}

void CKdaThumbnailSkin_Simple::DrawFrame(HDC hdc, const RECT& rect) const {
  FillInclusive(hdc, rect, theThemeManager.GetColorScheme(m_useThemeColours)->clrWindow);
}

void CKdaThumbnailSkin_Frames::DrawFrame(HDC hdc, const RECT& rect) const {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(m_useThemeColours);
  const COLORREF border = theThemeManager.GetBorderColor(nullptr, m_useThemeColours);
  FillRect3DInclusive(hdc, rect, scheme->clrLight, border, scheme->clrFace);
}

void CKdaThumbnailSkin_Default::DrawFrame(HDC hdc, const RECT& rect) const {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(m_useThemeColours);
  const COLORREF border = theThemeManager.GetBorderColor(nullptr, m_useThemeColours);
  GradientFillVFromColor(hdc, rect, scheme->clrFace, 10);
  Draw3DFrameInclusive(hdc, rect, scheme->clrShadow, scheme->clrShadow);
  // Starts one pixel further in at the left and top but shares the right and bottom edges, so it
  // must follow the first frame, which it paints over there.
  Draw3DFrameInclusive(hdc, RECT{rect.left + 1, rect.top + 1, rect.right, rect.bottom}, scheme->clrLight, border);
}
