// SPDX-License-Identifier: GPL-3.0-or-later
// The standard item filter (`CKdaFilterStd`): the state of its sixteen condition
// groups and the named extra properties. Derived filters (a folder's own filter,
// the archive's) start from it. Its state lives in filter_std.cpp, its stored
// text in filter_text.cpp.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kba/folder_filter.h"
#include "kba/media/extension_set.h"
#include "kba/orv_unknown.h"

class CEDOMW;

class CKdaFilterStd : public COrvUnknown<IKdaFilter, IID_IKdaFilter> {
 public:
  // Every group at its defaults, holding one reference on the context (may be null).
  explicit CKdaFilterStd(tagKdaContext* context);
  ~CKdaFilterStd() override;

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  // The search-condition text.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT Prepare() override;
  HRESULT MatchItem(uint32_t mask, IKdaItem* item) override;

  HRESULT AttachContext(tagKdaContext* context) override;

  HRESULT Reset(uint32_t mask) override;
  int HasConditions(uint32_t mask) override;
  HRESULT GetCapabilities(uint32_t* capabilities) override;
  HRESULT CopyTo(uint32_t mask, IKdaFilter* target) override;

  HRESULT SetImageTypeMask(uint32_t mask) override;
  HRESULT GetImageTypeMask(uint32_t* mask) override;
  HRESULT SetExtFilter(const KdaExtFilter* filter) override;
  HRESULT GetExtFilter(KdaExtFilter** filter) override;
  HRESULT SetWildcards(const wchar_t* pattern) override;
  HRESULT GetWildcards(wchar_t** pattern) override;
  HRESULT SetFileSize(int32_t mode, uint32_t low, uint32_t high) override;
  HRESULT GetFileSize(int32_t* mode, uint32_t* low, uint32_t* high) override;
  HRESULT SetDateRange(int32_t mode, const FILETIME* from, const FILETIME* to) override;
  HRESULT GetDateRange(int32_t* mode, FILETIME* from, FILETIME* to) override;
  HRESULT SetName(const wchar_t* text) override;
  HRESULT GetName(wchar_t** text) override;
  HRESULT SetAuthor(const wchar_t* text) override;
  HRESULT GetAuthor(wchar_t** text) override;
  HRESULT SetDescription(const wchar_t* text) override;
  HRESULT GetDescription(wchar_t** text) override;

  HRESULT SetKeywordMode(int32_t mode) override;
  HRESULT SetKeywords(const wchar_t* list) override;
  HRESULT SetKeywordsText(const wchar_t* text) override;
  HRESULT GetKeywords(int32_t* mode, wchar_t** list) override;

  HRESULT SetMediumIds(const int32_t* ids, int count) override;
  HRESULT GetMediumIds(int32_t** ids, int* count) override;

  HRESULT SetRating(int32_t mode, int32_t value) override;
  HRESULT GetRating(int32_t* mode, int32_t* value) override;

  HRESULT SetInfoValueConditions(const InfoItemDetails* records, const int32_t* modes, int count) override;
  HRESULT GetInfoValueConditionCount(int* count) override;
  HRESULT GetInfoValueConditions(InfoItemDetails* records, int32_t* modes, int count) override;

  // A path past the limit is refused rather than cut: a cut path names another file.
  HRESULT SetSimilarity(const wchar_t* path, float threshold) override;
  HRESULT GetSimilarity(wchar_t** path, float* threshold) override;

  HRESULT SetGpsArea(double latitude, double longitude, double radiusKm) override;
  HRESULT GetGpsArea(double* latitude, double* longitude, double* radiusKm) override;

  HRESULT SetInfoTextConditions(const KdaInfoTextCondition* records, int count, int32_t groupMode) override;
  HRESULT GetInfoTextConditionCount(int* count) override;
  HRESULT GetInfoTextConditions(KdaInfoTextCondition* records, int count, int32_t* groupMode) override;

  HRESULT SetColorLabels(const wchar_t* const* names, int count) override;
  HRESULT GetColorLabels(const wchar_t** names, int* count) override;

  HRESULT SetExtraProperty(const wchar_t* name, const wchar_t* value) override;
  HRESULT GetExtraProperty(const wchar_t* name, const wchar_t** value) override;
  HRESULT ClearExtraProperties() override;

 protected:
  // The keyword mode and list as the last preparation left them (the list a multi-string).
  int32_t preparedKeywordMode() const { return keywordMode_; }
  const std::wstring& preparedKeywords() const { return expandedKeywords_; }

 private:
  static HRESULT SetText(std::wstring& field, const wchar_t* text);
  static HRESULT GetText(std::wstring& field, wchar_t** text);

  tagKdaContext* context_ = nullptr;
  uint32_t kindMask_ = KDA_FILTER_ALL;
  KdaExtFilter* extFilter_ = nullptr;
  CKdaExtensionSet extensions_;  // the entries of extFilter_'s list
  std::wstring wildcards_;
  int32_t sizeMode_ = 1;
  uint32_t sizeLow_ = 0;
  uint32_t sizeHigh_ = 0;
  int32_t dateMode_ = 2;
  FILETIME dateFrom_{};
  FILETIME dateTo_{};
  std::wstring name_;
  std::wstring author_;
  std::wstring description_;
  int32_t keywordMode_ = 0;
  std::wstring keywords_;          // double-zero-terminated, as entered
  std::wstring expandedKeywords_;  // made by the filter's preparation
  std::vector<int32_t> mediumIds_;
  int32_t ratingMode_ = 1;
  int32_t rating_ = 0;
  std::vector<InfoItemDetails> infoValues_;
  std::vector<int32_t> infoValueModes_;
  std::wstring similarityPath_;
  float threshold_ = 0;
  double latitude_ = 0;
  double longitude_ = 0;
  double radiusKm_ = 0;
  std::vector<KdaInfoTextCondition> infoTexts_;
  int32_t infoTextMode_ = 0;
  std::vector<std::wstring> colorLabels_;
  std::vector<std::pair<std::wstring, std::wstring>> extras_;

  // The search-condition text: builds it from the groups, or applies a parsed one.
  HRESULT BuildDocument(CEDOMW& document);
  HRESULT ApplyDocument(CEDOMW& document);

  // The search box of the GPS circle, in radians, and sin^2 of half the angular radius.
  struct GpsBox {
    double latitude0 = 0, longitude0 = 0;
    double latitudeMin = 0, latitudeMax = 0, longitudeMin = 0, longitudeMax = 0;
    double haversine = 0;
  };
  static GpsBox MakeGpsBox(double latitude, double longitude, double radiusKm);

  // The steps of preparation and matching (filter_match.cpp); each test answers S_OK for
  // an item that passes it, S_FALSE for one it rejects, or an error.
  void DropReferenceImage();
  HRESULT ExpandKeywords();
  HRESULT MatchKindAndExtension(uint32_t mask, IKdaItem* item, bool isFolder);
  HRESULT MatchExtension(std::wstring_view path);
  HRESULT MatchPattern(IKdaItem* item);
  HRESULT MatchDate(uint32_t mask, IKdaItem* item);
  HRESULT MatchSize(uint32_t mask, IKdaItem* item);
  HRESULT MatchTexts(uint32_t mask, IKdaItem* item);
  HRESULT MatchKeywords(uint32_t mask, IKdaItem* item);
  HRESULT MatchRating(uint32_t mask, IKdaItem* item);
  HRESULT MatchLabel(uint32_t mask, IKdaItem* item);
  HRESULT MatchInfoValues(uint32_t mask, IKdaItem* item);
  HRESULT MatchSimilarity(uint32_t mask, IKdaItem* item);
  HRESULT MatchGps(uint32_t mask, IKdaItem* item);
  HRESULT MatchInfoTexts(uint32_t mask, IKdaItem* item);

  HIMAGE referenceImage_ = 0;  // made by Prepare, dropped with the similarity path
  GpsBox gpsBox_;
};

// A new standard filter without context for the component engine (no reference); null when
// memory runs out.
IUnknown* KdaConstructFilterStd(int unused);
