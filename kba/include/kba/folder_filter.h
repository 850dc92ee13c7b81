// SPDX-License-Identifier: GPL-3.0-or-later
// The item filter of the folder model (`IKdaFilter`): sixteen condition groups,
// each named by one bit of a group mask, that a virtual folder, a search folder
// and the search pages fill in and test browser items against.
// `KdaCreateFilter` makes the standard filter.
//
// Getters hand out the filter's own storage (valid until the next change);
// setters copy.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim_info.h"
#include "kba/media_formats.h"
#include "platform/com/persist.h"
#include "platform/win/types.h"

struct tagKdaContext;
struct IKdaItem;

inline constexpr IID IID_IKdaFilter = {0x3CFD3015, 0xBBF6, 0x43AB, {0x8D, 0x54, 0x12, 0xB9, 0x3E, 0xC0, 0x56, 0x2D}};
inline constexpr CLSID CLSID_KdaFilterStd = {
    0x08018395, 0xE1DE, 0x4F9E, {0xA0, 0xD6, 0x46, 0x9B, 0x20, 0x71, 0x6E, 0xC1}};

// Condition groups (mask bits).
constexpr uint32_t KDA_FILTER_KINDS = 0x0001;
constexpr uint32_t KDA_FILTER_EXTENSIONS = 0x0002;
constexpr uint32_t KDA_FILTER_WILDCARDS = 0x0004;
constexpr uint32_t KDA_FILTER_FILE_SIZE = 0x0008;
constexpr uint32_t KDA_FILTER_DATE = 0x0010;
constexpr uint32_t KDA_FILTER_NAME = 0x0020;
constexpr uint32_t KDA_FILTER_AUTHOR = 0x0040;
constexpr uint32_t KDA_FILTER_DESCRIPTION = 0x0080;
constexpr uint32_t KDA_FILTER_KEYWORDS = 0x0100;
constexpr uint32_t KDA_FILTER_MEDIA = 0x0200;
constexpr uint32_t KDA_FILTER_RATING = 0x0400;
constexpr uint32_t KDA_FILTER_INFO_VALUES = 0x0800;
constexpr uint32_t KDA_FILTER_SIMILARITY = 0x1000;
constexpr uint32_t KDA_FILTER_GPS = 0x2000;
constexpr uint32_t KDA_FILTER_INFO_TEXTS = 0x4000;
constexpr uint32_t KDA_FILTER_COLOR_LABELS = 0x8000;
constexpr uint32_t KDA_FILTER_ALL = 0xFFFFFFFF;

// One condition on a metadata text (a plain record of 264 bytes).
struct KdaInfoTextCondition {
  int32_t infoId;
  int32_t mode;  // 1 greater, 2 lower, 3 not equal, 4 equal, 5 at least, 6 at most
  wchar_t text[128];
};
static_assert(sizeof(KdaInfoTextCondition) == 8 + 128 * sizeof(wchar_t));

struct IKdaFilter : IPersistStream {
  virtual HRESULT AttachContext(tagKdaContext* context) = 0;
  virtual HRESULT Prepare() = 0;
  virtual HRESULT Reset(uint32_t mask) = 0;
  virtual int HasConditions(uint32_t mask) = 0;
  virtual HRESULT GetCapabilities(uint32_t* capabilities) = 0;
  virtual HRESULT CopyTo(uint32_t mask, IKdaFilter* target) = 0;
  virtual HRESULT MatchItem(uint32_t mask, IKdaItem* item) = 0;
  virtual HRESULT SetImageTypeMask(uint32_t mask) = 0;
  virtual HRESULT GetImageTypeMask(uint32_t* mask) = 0;
  virtual HRESULT SetExtFilter(const KdaExtFilter* filter) = 0;
  virtual HRESULT GetExtFilter(KdaExtFilter** filter) = 0;
  virtual HRESULT SetWildcards(const wchar_t* pattern) = 0;
  virtual HRESULT GetWildcards(wchar_t** pattern) = 0;
  virtual HRESULT SetFileSize(int32_t mode, uint32_t low, uint32_t high) = 0;
  virtual HRESULT GetFileSize(int32_t* mode, uint32_t* low, uint32_t* high) = 0;
  virtual HRESULT SetDateRange(int32_t mode, const FILETIME* from, const FILETIME* to) = 0;
  virtual HRESULT GetDateRange(int32_t* mode, FILETIME* from, FILETIME* to) = 0;
  virtual HRESULT SetName(const wchar_t* text) = 0;
  virtual HRESULT GetName(wchar_t** text) = 0;
  virtual HRESULT SetAuthor(const wchar_t* text) = 0;
  virtual HRESULT GetAuthor(wchar_t** text) = 0;
  virtual HRESULT SetDescription(const wchar_t* text) = 0;
  virtual HRESULT GetDescription(wchar_t** text) = 0;
  virtual HRESULT SetKeywordMode(int32_t mode) = 0;
  // `list` is double-zero-terminated.
  virtual HRESULT SetKeywords(const wchar_t* list) = 0;
  virtual HRESULT SetKeywordsText(const wchar_t* text) = 0;
  virtual HRESULT GetKeywords(int32_t* mode, wchar_t** list) = 0;
  virtual HRESULT SetMediumIds(const int32_t* ids, int count) = 0;
  virtual HRESULT GetMediumIds(int32_t** ids, int* count) = 0;
  virtual HRESULT SetRating(int32_t mode, int32_t value) = 0;
  virtual HRESULT GetRating(int32_t* mode, int32_t* value) = 0;
  virtual HRESULT SetInfoValueConditions(const InfoItemDetails* records, const int32_t* modes, int count) = 0;
  virtual HRESULT GetInfoValueConditionCount(int* count) = 0;
  virtual HRESULT GetInfoValueConditions(InfoItemDetails* records, int32_t* modes, int count) = 0;
  virtual HRESULT SetSimilarity(const wchar_t* path, float threshold) = 0;
  virtual HRESULT GetSimilarity(wchar_t** path, float* threshold) = 0;
  virtual HRESULT SetGpsArea(double latitude, double longitude, double radiusKm) = 0;
  virtual HRESULT GetGpsArea(double* latitude, double* longitude, double* radiusKm) = 0;
  virtual HRESULT SetInfoTextConditions(const KdaInfoTextCondition* records, int count, int32_t groupMode) = 0;
  virtual HRESULT GetInfoTextConditionCount(int* count) = 0;
  virtual HRESULT GetInfoTextConditions(KdaInfoTextCondition* records, int count, int32_t* groupMode) = 0;
  virtual HRESULT SetColorLabels(const wchar_t* const* names, int count) = 0;
  virtual HRESULT GetColorLabels(const wchar_t** names, int* count) = 0;
  virtual HRESULT SetExtraProperty(const wchar_t* name, const wchar_t* value) = 0;
  virtual HRESULT GetExtraProperty(const wchar_t* name, const wchar_t** value) = 0;
  virtual HRESULT ClearExtraProperties() = 0;

 protected:
  ~IKdaFilter() = default;
};

// A standard filter with every group at its defaults, holding one reference on
// `context` (may be null); one reference handed out, null when memory runs out.
extern "C" KBA_API IKdaFilter* KdaCreateFilter(tagKdaContext* context);
// Writes `time` (UTC, unconverted) as "#yyyy-mm-dd hh:mm:ss#", cut to the
// buffer and always zero-terminated; its length, or 0 for no buffer, no room or
// a time that does not convert.
extern "C" KBA_API int KdaFilterFormatDateLiteral(wchar_t* buffer, int size, const FILETIME* time);
// Turns a file-name pattern into a database pattern in place ("*" to "%", "?"
// to "_"); 1 when something changed.
extern "C" KBA_API int KdaFilterWildcardsToLike(wchar_t* text);
