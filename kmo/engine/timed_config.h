// SPDX-License-Identifier: GPL-3.0-or-later
// What a slideshow item shows and how it comes in, as time spans in seconds on the
// slideshow's timeline, and the animated parameters that move during them: a default value
// and keys evaluated by linear interpolation.
#pragma once

#include <string>
#include <vector>

#include "kmo/engine/slideshow_rect.h"
#include "kmo/engine/text_params.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

template <typename T>
class CSlideshowDynamicParam {
 public:
  struct SValue {
    double time;
    int kind;  // the builders mark the first key 0 and the last 1; evaluation ignores it
    T value;
  };

  explicit CSlideshowDynamicParam(const T& default_value = T()) : m_Default(default_value) {}
  virtual ~CSlideshowDynamicParam() = default;

  // Keys go in ascending order of time; none is sorted. S_OK.
  HRESULT AddKey(const T& value, double time, int kind) {
    m_Keys.push_back({time, kind, value});
    return S_OK;
  }
  // The value at t: from the default at time 0 towards the first key, between neighbouring
  // keys linearly, the last key's value after it; the default without keys. A key at the
  // previous point's time gives its own value.
  T Evaluate(double t) const {
    double previous_time = 0;
    T previous = m_Default;
    for (const SValue& key : m_Keys) {
      if (!(t > key.time)) {
        if (key.time == previous_time) return key.value;
        return Interpolate(previous, key.value, (t - previous_time) / (key.time - previous_time));
      }
      previous_time = key.time;
      previous = key.value;
    }
    return previous;
  }
  const T& GetDefault() const { return m_Default; }
  void SetDefault(const T& value) { m_Default = value; }
  const std::vector<SValue>& GetKeys() const { return m_Keys; }

 private:
  static double Interpolate(double from, double to, double share) { return from + share * (to - from); }
  static CSlideshowRect<double> Interpolate(const CSlideshowRect<double>& from, const CSlideshowRect<double>& to,
                                            double share) {
    return {Interpolate(from.left, to.left, share), Interpolate(from.top, to.top, share),
            Interpolate(from.right, to.right, share), Interpolate(from.bottom, to.bottom, share)};
  }

  T m_Default;
  std::vector<SValue> m_Keys;
};

using RelativeRectParam = CSlideshowDynamicParam<CSlideshowRect<double>>;

// A span of the timeline; start and end are set by the builder before use.
struct SSlideshowItem_Timed {
  virtual ~SSlideshowItem_Timed() = default;
  virtual HRESULT SetTime(double start, double end);
  virtual HRESULT GetTime(double* start, double* end) const;
  // (t - start) / (end - start); 1 for a span of no length.
  virtual double GetRelativeTime(double t) const;

  double m_dStart = 0;
  double m_dEnd = 0;
};

// The burned-in texts of a picture.
struct SImageCaptions {
  std::wstring cInfoFileName;
  std::wstring cTitle;
  std::wstring cSubtitle;
  SKmoTextParams titleParams;
  SKmoTextParams subtitleParams;
  double dBorder = 0;
};

// The picture an item shows (a file, or a picture in memory), its pan-and-zoom motion and its
// burned-in texts.
struct SSlideshowItem_SourceConfig : SSlideshowItem_Timed {
  HRESULT SetFileName(const std::wstring& name);
  // Copies the texts, marks the item as captioned and keeps the scale. S_OK.
  HRESULT SetCaptions(const SImageCaptions& captions, double text_scale);

  std::wstring m_cFileName;
  RelativeRectParam m_PanAndZoom{CSlideshowRect<double>{0, 0, 1, 1}};  // of the item's working image
  int m_bFullFrame = 0;
  int m_bCaptions = 0;
  SImageCaptions m_Captions;
  double m_dTextScale = 1.0;
};

// Transition kinds of an item: 0 none, 3 to 5 the fades, 6 the flash, slides and wipes; any
// other draws no transition.
constexpr int TK_SLIDE = 0xFFF0;
constexpr int TK_WIPE = 0xFFF1;

struct SSlideshowItem_TransitionConfig : SSlideshowItem_Timed {
  int m_eKind = 0;
  CSlideshowDynamicParam<double> m_OutgoingOpacity{0.0};
  CSlideshowDynamicParam<double> m_IncomingOpacity{0.0};
  int m_bOutgoingMoves = 0;  // for slides: the previous picture moves
  RelativeRectParam m_SlideRect{CSlideshowRect<double>{0, 0, 1, 1}};
  int m_nWipeCode = 0;  // SMPTE wipe number
};
