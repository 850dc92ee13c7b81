// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the status bar while a tool works: the pointer position, the size of what is
// dragged and one line of information (an angle, a value or the selection), in the document's
// unit with its decimals, sent to the three panes of the process's status-bar group.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_view.h"
#include "kba/vector/engine/ui_manager.h"

class CToolStatusText {
 public:
  CToolStatusText();
  ~CToolStatusText();
  CToolStatusText(const CToolStatusText&) = delete;
  CToolStatusText& operator=(const CToolStatusText&) = delete;

  // Every event the tool manager receives: 421 keeps the view, 13 the document.
  void OnEvent(uint32_t code, void* record);

  void ShowPosition(int32_t x, int32_t y);
  void ShowNoPosition();
  void ShowSize(int32_t dx, int32_t dy);
  void ShowNoSize();
  void ShowAngle(float degrees);
  void ShowValue(int32_t value);
  void ShowSelection();
  void ShowSelectionSummary(const tagSELECTIONINFO* info);

 private:
  enum Text { kAngleLabel, kAngleUnit, kValueLabel, kBlends, kGroups, kComposites, kKind0, kRectangles, kEllipses,
              kCurves, kStars, kTexts, kBitmaps, kTables, kObjects, kLayerLabel, kTextCount };
  static constexpr int kTextLength = 50;

  void Send(uint32_t pane, const char* text, int notify = 1);
  // The user unit's name and decimals; false without a unit.
  bool UnitOf(const char** name, int* decimals, IOrvUnit** unit) const;
  void ShowDashes(uint32_t pane, const char* label_x, const char* label_y);
  void ShowPair(uint32_t pane, const char* label_x, const char* label_y, int32_t x, int32_t y, bool from_origin);

  IOrvView* view_ = nullptr;          // not counted
  IOrvDocument* document_ = nullptr;  // not counted
  IOrvUIManager* manager_ = nullptr;  // counted
  int32_t status_row_ = -1;
  char texts_[kTextCount][kTextLength] = {};
};
