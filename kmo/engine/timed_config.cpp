// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/timed_config.h"

HRESULT SSlideshowItem_Timed::SetTime(double start, double end) {
  m_dStart = start;
  m_dEnd = end;
  return S_OK;
}

HRESULT SSlideshowItem_Timed::GetTime(double* start, double* end) const {
  // Either pointer may be null when only one bound is wanted.
  if (start != nullptr) *start = m_dStart;
  if (end != nullptr) *end = m_dEnd;
  return S_OK;
}

double SSlideshowItem_Timed::GetRelativeTime(double t) const {
  // Avoids dividing by zero; every t gives 1 here, even one before the start.
  if (m_dStart == m_dEnd) return 1;
  // The result is not clamped: for a span from 2 to 6, t = 4 gives 0.5 and t = 8 gives 1.5.
  return (t - m_dStart) / (m_dEnd - m_dStart);
}

HRESULT SSlideshowItem_SourceConfig::SetFileName(const std::wstring& name) {
  m_cFileName = name;
  return S_OK;
}

HRESULT SSlideshowItem_SourceConfig::SetCaptions(const SImageCaptions& captions, double text_scale) {
  m_Captions = captions;
  m_bCaptions = 1;
  m_dTextScale = text_scale;
  return S_OK;
}
