// SPDX-License-Identifier: GPL-3.0-or-later
// A parsed catalogue query: the conditions of an "index://" text, read and changed through
// IKluIndexQuery. Every change is followed by a check, so the counts and the order of the
// conditions always describe the current ones.
#pragma once

#include <string>
#include <vector>

#include "kba/catalog/catalogue_query_language.h"
#include "kba/orv_unknown.h"
#include "platform/com/unknown.h"

struct IKluPath;

inline constexpr IID IID_IKluIndexQuery = {0xF76D7389, 0xDF52, 0x47D1, {0xB8, 0x75, 0x9B, 0x75, 0xE3, 0x05, 0xB3, 0x36}};

// Texts come back in the caller's strings; label lists as names each ended by a zero, with
// one more zero at the end.
struct IKluIndexQuery : IUnknown {
  virtual HRESULT Parse(const wchar_t* text) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT HasAll() = 0;
  virtual HRESULT GetFullText(std::wstring* text, std::wstring* field) = 0;
  virtual HRESULT SetFullText(const wchar_t* text, const wchar_t* field) = 0;
  virtual HRESULT HasNoCaptureTime() = 0;
  virtual HRESULT HasAnyCaptureTime() = 0;
  virtual HRESULT GetCaptureTimeRangeCount(int32_t* count) = 0;
  virtual HRESULT GetCaptureTimeRange(int32_t index, int64_t* from, int64_t* to) = 0;
  virtual HRESULT GetLabels(BOOL* includeNone, BOOL* excludeNone, std::wstring* included, std::wstring* excluded) = 0;
  virtual HRESULT SetLabels(BOOL reset, BOOL includeNone, BOOL excludeNone, const wchar_t* included,
                            const wchar_t* excluded) = 0;
  virtual HRESULT GetRatingCount(int32_t* count) = 0;
  virtual HRESULT GetRating(int32_t index, int32_t* mode, int32_t* value) = 0;
  virtual HRESULT SetRating(BOOL reset, int32_t mode, int32_t value) = 0;
  virtual HRESULT HasNoGps() = 0;
  virtual HRESULT HasAnyGps() = 0;
  virtual HRESULT GetGpsPositionCount(int32_t* count) = 0;
  virtual HRESULT GetGpsPosition(int32_t index, double* latitude, double* longitude, double* radius) = 0;
  virtual HRESULT SetGpsPosition(BOOL remove, double latitude, double longitude, double radius) = 0;
  // The line that names the query in the browser; S_FALSE and an empty text for none.
  virtual HRESULT GetDisplayText(std::wstring* text) = 0;
  virtual HRESULT GetQueryText(std::wstring* text) = 0;
  // A catalogue-query location for the query text, with one reference.
  virtual HRESULT CreatePath(IKluPath** out) = 0;

 protected:
  ~IKluIndexQuery() = default;
};

// An empty query with one reference: E_INVALIDARG for a null out.
HRESULT KluCreateIndexQuery(IKluIndexQuery** query);

class CKluIndexQuery final : public COrvUnknown<IKluIndexQuery, IID_IKluIndexQuery> {
 public:
  HRESULT Parse(const wchar_t* text) override;
  HRESULT Clear() override;
  HRESULT HasAll() override { return Has(kKluConditionAll); }
  HRESULT GetFullText(std::wstring* text, std::wstring* field) override;
  HRESULT SetFullText(const wchar_t* text, const wchar_t* field) override;
  HRESULT HasNoCaptureTime() override { return Has(kKluConditionNoTime); }
  HRESULT HasAnyCaptureTime() override { return Has(kKluConditionAnyTime); }
  HRESULT GetCaptureTimeRangeCount(int32_t* count) override { return Count(kKluConditionTimeRange, count); }
  HRESULT GetCaptureTimeRange(int32_t index, int64_t* from, int64_t* to) override;
  HRESULT GetLabels(BOOL* includeNone, BOOL* excludeNone, std::wstring* included, std::wstring* excluded) override;
  HRESULT SetLabels(BOOL reset, BOOL includeNone, BOOL excludeNone, const wchar_t* included,
                    const wchar_t* excluded) override;
  HRESULT GetRatingCount(int32_t* count) override { return Count(kKluConditionRating, count); }
  HRESULT GetRating(int32_t index, int32_t* mode, int32_t* value) override;
  HRESULT SetRating(BOOL reset, int32_t mode, int32_t value) override;
  HRESULT HasNoGps() override { return Has(kKluConditionNoGps); }
  HRESULT HasAnyGps() override { return Has(kKluConditionAnyGps); }
  HRESULT GetGpsPositionCount(int32_t* count) override { return Count(kKluConditionGpsCircle, count); }
  HRESULT GetGpsPosition(int32_t index, double* latitude, double* longitude, double* radius) override;
  HRESULT SetGpsPosition(BOOL remove, double latitude, double longitude, double radius) override;
  HRESULT GetDisplayText(std::wstring* text) override;
  HRESULT GetQueryText(std::wstring* text) override;
  HRESULT CreatePath(IKluPath** out) override;

  const std::vector<KluQueryCondition>& conditions() const { return conditions_; }
  int32_t count(int32_t kind) const { return counts_[kind]; }

 private:
  HRESULT Has(int32_t kind) const { return counts_[kind] ? S_OK : S_FALSE; }
  HRESULT Count(int32_t kind, int32_t* count) const;
  // The index-th condition of a kind, or null.
  const KluQueryCondition* Find(int32_t kind, int32_t index) const;
  void RemoveKind(int32_t kind);
  HRESULT Check() { return KluValidateConditions(conditions_, counts_); }

  std::vector<KluQueryCondition> conditions_;
  KluConditionCounts counts_{};
};
