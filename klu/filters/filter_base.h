// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every filter element: one step of a filter chain. An element keeps its settings
// as named, typed parameters over static tables of defaults, stores them in the registry, and
// applies its one image operation (`Process`) to every page of a file image, in a depth it
// accepts, in the working colour space, with the page's transparency mask carried alongside.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_formats.h"
#include "kba/kim_hue_saturation_map.h"
#include "platform/win/types.h"

class CFilterFileObject;

// The progress and cancel callback the queue gives an element: a negative (or, for the
// element, any non-zero) answer asks the running operation to stop.
using FilterProgressFn = int (*)(int done, int total, void* data);

// Static default tables of a subclass; each table ends with an entry whose name is empty.
struct sFilterIntDefault {
  wchar_t name[32];
  int32_t value;
};
struct sFilterFloatDefault {
  wchar_t name[32];
  float value;
};
struct sFilterStringDefault {
  wchar_t name[32];
  wchar_t value[1024];
};

// One parameter: the value as text (the string itself, "%d" of an integer, "%16.6f" of a
// float, empty for a byte block), its type and its number (the integer, the float bits, or a
// block's length).
struct sFilterParam {
  enum Type : uint8_t { kString = 0, kInt = 1, kFloat = 2, kBinary = 3 };
  std::wstring name;
  std::wstring text;
  uint8_t type = kString;
  uint32_t number = 0;
  std::vector<uint8_t> block;
};

// The page being processed, as the page loop hands it to `Process`.
struct sFilterProcessInfo {
  HIMAGE sourceImage = 0;      // the file's source image as loaded, all pages
  HIMAGE selectionMask = 0;    // the file's selection mask, or 0
  int32_t previewFlag = 0;     // 1 when the chain runs for the preview
  const wchar_t* sourcePath = nullptr;
  void* mediaContext = nullptr;
  RECT rect{};                 // the job's rectangle; zeros when none
  int32_t sourceBorrowed = 0;  // 1 when the source was handed over in memory
  int32_t pageIndex = 0;       // from 0
  // The page's transparency mask, or 0. `Process` may replace it with a new mask (which then
  // belongs to the page loop) or clear it; it never frees the mask it was given.
  HIMAGE alphaMask = 0;
};

// Progress in stages (see MakeProgressAdapter and FilterProgressAdapterCallback).
struct sFilterProgressAdapter {
  FilterProgressFn progressFn = nullptr;
  void* progressData = nullptr;
  int32_t total = 1;
  int32_t done = 0;
};

// The callback form (KimProgressCallbackEx) that hands an operation's progress to an adapter:
// (adapter, position, x, y).
int FilterProgressAdapterCallback(void* adapter, int position, int x, int y);

class CFilterBaseClass {
 public:
  CFilterBaseClass(const sFilterIntDefault* intDefaults, const sFilterFloatDefault* floatDefaults,
                   const sFilterStringDefault* stringDefaults);
  virtual ~CFilterBaseClass();
  CFilterBaseClass(const CFilterBaseClass&) = delete;
  CFilterBaseClass& operator=(const CFilterBaseClass&) = delete;

  // Virtual operations, in their order.
  virtual void GetHSMap(const wchar_t* name, sHSMapEntry** data, int* count);
  virtual void GetDefaultFloat(const wchar_t* name, float* out);
  virtual void GetDefaultInt(const wchar_t* name, int* out);
  virtual void GetDefaultString(const wchar_t* name, const wchar_t** out);
  virtual void PrepareParameters() {}
  virtual int UpdateTarget(CFilterFileObject* file);
  virtual int ApplyToImage(CFilterFileObject* file, int previewFlag, void* mediaContext, const RECT* rect);
  // Puts the result of `source` into *target and answers non-zero when it made a new image
  // there; answers 0 when it drew into the blank target it was given (or copied into it).
  virtual int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info);
  virtual bool SkipsWorkingSpace() { return false; }
  virtual bool SkipsFormatData() { return false; }
  virtual bool SkipsMetadata() { return false; }
  virtual bool SkipsResolution() { return false; }
  virtual bool SkipsSpecialData() { return false; }
  // Bits: 1 24-bit colour, 2 48-bit colour, 4 8-bit grey, 8 16-bit grey.
  virtual int GetSupportedDepths() { return 1; }
  virtual bool ChangesPixels() { return true; }
  virtual bool NeedsPremultipliedAlpha() { return false; }
  virtual bool WantsBlankTarget() { return true; }
  virtual bool LeavesPixelsUnchanged() { return false; }
  virtual bool PreviewIsFinal() { return true; }
  virtual int GetOutputFormat(tagKbaFormatInfo* /*info*/) { return 0; }
  virtual int MakeOutputName(const wchar_t* /*sourcePath*/, std::wstring* /*name*/) { return 0; }
  virtual int AdvanceCounter() { return 0; }
  virtual void GetOverwriteMode(int* /*mode*/) {}
  virtual bool SelectionAffectsResult() { return false; }
  virtual bool UsesSelection() { return false; }

  // Parameters. The getters never fail: a missing or mistyped name answers the default (and
  // 0 where a result is given).
  int GetInt(const wchar_t* name, int* out, int useDefault = 0);
  int GetUInt(const wchar_t* name, unsigned* out, int useDefault = 0);
  int GetFloat(const wchar_t* name, float* out, int useDefault = 0);
  void GetString(const wchar_t* name, const wchar_t** out, int useDefault = 0);
  void GetBinary(const wchar_t* name, void** data, int* length, int useDefault = 0);
  void SetInt(const wchar_t* name, int value);
  void SetFloat(const wchar_t* name, float value);
  void SetString(const wchar_t* name, const wchar_t* text);
  void* SetBinary(const wchar_t* name, const void* data, int length);
  // Shorthands for elements: the value alone.
  int Int(const wchar_t* name);
  unsigned UInt(const wchar_t* name);
  float Float(const wchar_t* name);
  std::wstring String(const wchar_t* name);

  void SetUid(const wchar_t* text) { uid_ = text != nullptr ? text : L""; }
  const std::wstring& GetUid() const { return uid_; }
  void SetRegistryIndex(int row) { registryIndex_ = row; }
  int GetRegistryIndex() const { return registryIndex_; }
  void SetEnabled(int on) { enabled_ = on; }
  int IsEnabled() const { return enabled_; }
  void SetProgress(FilterProgressFn fn, void* data) {
    progressFn_ = fn;
    progressData_ = data;
  }
  FilterProgressFn GetProgressFn() const { return progressFn_; }
  void* GetProgressData() const { return progressData_; }
  // Calls the progress function (0, 1) once and fills the adapter.
  void MakeProgressAdapter(sFilterProgressAdapter* adapter);
  // Reports (done, total) to the progress function; its answer, 0 without one.
  int ReportProgress(int done, int total);

  // Registry storage; keys are relative to the application's root key.
  static int LoadFromRegistry(CFilterBaseClass* element, const wchar_t* key, int reset, int forceEnabled);
  void SaveToRegistry(const wchar_t* key, int position);
  void BackupParams();
  void RestoreParams(int move);

  const std::list<sFilterParam>& Params() const { return params_; }
  // The subclass's default tables (each ends with an empty name), or null.
  const sFilterIntDefault* IntDefaults() const { return intDefaults_; }
  const sFilterFloatDefault* FloatDefaults() const { return floatDefaults_; }
  const sFilterStringDefault* StringDefaults() const { return stringDefaults_; }

  // The page itself or a converted copy in a depth of `mask` (GetSupportedDepths); 0 when
  // nothing could be made.
  static HIMAGE ConvertToSupportedDepth(HIMAGE image, int mask);

  // The output-name builder of the rename and web output elements (rewrites outputPath).
  static int BuildOutputPath(const wchar_t* sourcePath, std::wstring* outputPath, const wchar_t* folder, int folderMode,
                             int rename, const wchar_t* nameTemplate, const wchar_t* extTemplate, int* counter,
                             int digits, int step, int dateSource, int letterCase, int webSafe);

 private:
  sFilterParam* Find(const wchar_t* name);
  sFilterParam& FindOrAdd(const wchar_t* name);
  int ApplyToPages(CFilterFileObject* file, int previewFlag, void* mediaContext, const RECT* rect);

  const sFilterIntDefault* intDefaults_;
  const sFilterFloatDefault* floatDefaults_;
  const sFilterStringDefault* stringDefaults_;
  std::list<sFilterParam> params_;
  std::list<sFilterParam> savedParams_;
  std::wstring uid_;
  int32_t registryIndex_ = -1;
  FilterProgressFn progressFn_ = nullptr;
  void* progressData_ = nullptr;
  int32_t enabled_ = 1;
};
