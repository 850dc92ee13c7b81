// SPDX-License-Identifier: GPL-3.0-or-later
// A parsed catalogue query: the conditions of an "index://" text, read and changed through
// IKluIndexQuery. Every change is followed by a check, so the counts and the order of the
// conditions always describe the current ones.
#pragma once

#include <string>
#include <vector>

#include "kba/catalog.h"
#include "kba/catalog/catalogue_query_language.h"
#include "kba/orv_unknown.h"
#include "platform/com/unknown.h"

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
