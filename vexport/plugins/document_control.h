// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's control face: it opens the document from a file or a storage, saves
// it, inserts clipboard and drop data into a page, installs the process-wide progress and status
// sinks and makes progress and status objects. The document is always edited in a working
// compound file "~KO..." in the temporary folder; a save writes the working file and puts a copy
// in the target's place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/storage.h"
#include "platform/ui/ole.h"
#include "vexport/model/face_link.h"
#include "vexport/model/face_records.h"
#include "vexport/model/progress.h"

DEFINE_GUID(IID_IOrvaneControl, 0x99CB2615, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneControl2, 0x99CB2623, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

namespace vexport {

class CDoc_IPersistStorage;
class CDoc_IUnknown;
class CKWDoc;
class TemporaryFile;
namespace view {
class CScrMapper;
struct IOrvaneView2;
}

// OpenDocument's operations and modifiers.
enum OpenDocumentFlag : uint32_t {
  kOpenExisting = 0x1,
  kOpenNew = 0x2,
  kOpenTest = 0x4,
  kOpenRefuseNative = 0x10,
  kOpenRefuseForeign = 0x20,
  kOpenAllowProtected = 0x40000000,
};
// SaveDocument's operations and modifiers.
enum SaveDocumentFlag : uint32_t {
  kSaveRemembered = 0x1,
  kSaveAs = 0x2,
  kSaveWorkingCopy = 0x4,
  kSaveSelectionOnly = 0x100,
  kSaveNeutralLayerName = 0x10000,
};

// SaveDocument without a remembered name; PasteDataEx when an embedded object cannot be made.
constexpr HRESULT kNoRememberedName = static_cast<HRESULT>(0xE0000200);
constexpr HRESULT kEmbeddedObjectNotMade = static_cast<HRESULT>(0xE0000300);

struct IOrvaneControl : IUnknown {
  virtual HRESULT SetStatusCtrl(IOrvaneStatusCtrl* control) = 0;
  virtual HRESULT ClearStatusCtrl() = 0;
  virtual HRESULT CreateStatus(IOrvaneStatusCtrl** status) = 0;
  virtual HRESULT SetProgressCtrl(IOrvaneProgressCtrl* control) = 0;
  virtual HRESULT TakeProgressCtrl(IOrvaneProgressCtrl** control) = 0;
  virtual HRESULT CreateProgress(IOrvaneProgress** progress) = 0;
  virtual HRESULT CreateView(view::IOrvaneView2** view, HWND window, int32_t reserved) = 0;
  virtual HRESULT OpenDocument(const char* name, uint32_t flags, IStorage** storage, HANDLE cancel,
                               view::CScrMapper* mapper) = 0;
  virtual HRESULT SaveDocument(const char* name, uint32_t flags, IStorage** storage) = 0;
  virtual HRESULT FindImportFilter(void* record, void* filter, const char* name, intptr_t value,
                                   view::CScrMapper* mapper) = 0;
  virtual HRESULT PasteData(IDataObject* data, int32_t page, const char* layer, view::CScrMapper* mapper,
                            const tagORVRECTD* destination, const double* anchor, FORMATETC* filter) = 0;
};

struct IOrvaneControl2 : IOrvaneControl {
  virtual HRESULT PasteDataEx(IDataObject* data, int32_t page, const char* layer, view::CScrMapper* mapper,
                              const tagORVRECTD* destination, const double* anchor, FORMATETC* filter,
                              view::IOrvaneView2* view) = 0;
  virtual HRESULT OpenFromStorage(IStorage* storage, HANDLE cancel) = 0;
  virtual HRESULT CopyToStorage(IStorage* storage) = 0;
};

// Whether the name ends in "kvd", "kwg" or "~kv", case ignored.
bool IsNativeDocumentName(const char* name);

class CDoc_IOrvaneControl final : public IOrvaneControl2 {
 public:
  CDoc_IOrvaneControl(IUnknown* outer, CDoc_IUnknown* owner) : link_(outer, owner) {}
  // Deletes the working file.
  ~CDoc_IOrvaneControl();
  CDoc_IOrvaneControl(const CDoc_IOrvaneControl&) = delete;
  CDoc_IOrvaneControl& operator=(const CDoc_IOrvaneControl&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override { return link_.QueryInterface(iid, object); }
  ULONG AddRef() override { return link_.AddRef(); }
  ULONG Release() override { return link_.Release(); }

  HRESULT SetStatusCtrl(IOrvaneStatusCtrl* control) override;
  HRESULT ClearStatusCtrl() override;
  HRESULT CreateStatus(IOrvaneStatusCtrl** status) override;
  HRESULT SetProgressCtrl(IOrvaneProgressCtrl* control) override;
  // E_FAIL when no sink is installed.
  HRESULT TakeProgressCtrl(IOrvaneProgressCtrl** control) override;
  HRESULT CreateProgress(IOrvaneProgress** progress) override;
  HRESULT CreateView(view::IOrvaneView2** view, HWND window, int32_t reserved) override;
  // Only an empty native file opens as a new document; any other that does not load is a
  // failure, so a damaged document is never overwritten by an empty one.
  HRESULT OpenDocument(const char* name, uint32_t flags, IStorage** storage, HANDLE cancel,
                       view::CScrMapper* mapper) override;
  // The copy of the working file is written beside the target and renamed over it, so a failed
  // copy leaves the old document whole.
  HRESULT SaveDocument(const char* name, uint32_t flags, IStorage** storage) override;
  // This pack has no import filters for foreign files: E_FAIL.
  HRESULT FindImportFilter(void*, void*, const char*, intptr_t, view::CScrMapper*) override { return E_FAIL; }
  HRESULT PasteData(IDataObject* data, int32_t page, const char* layer, view::CScrMapper* mapper,
                    const tagORVRECTD* destination, const double* anchor, FORMATETC* filter) override;
  HRESULT PasteDataEx(IDataObject* data, int32_t page, const char* layer, view::CScrMapper* mapper,
                      const tagORVRECTD* destination, const double* anchor, FORMATETC* filter,
                      view::IOrvaneView2* view) override;
  HRESULT OpenFromStorage(IStorage* storage, HANDLE cancel) override;
  HRESULT CopyToStorage(IStorage* storage) override;

  bool IsOpen() const { return open_ != 0; }
  const std::string& WorkingName() const { return working_; }

 private:
  HRESULT Open(const char* name, uint32_t flags, IStorage** storage);
  HRESULT OpenNative(const char* name, uint32_t flags, IStorage** storage);
  // A new document in a fresh working file; the working storage goes to `storage` when asked.
  HRESULT BeginNew(IStorage** storage);
  // The document starts on `opened`, the storage of the working file, through `begin` (the
  // storage face's loading or new start, the face handed off its old storage first): the
  // working file becomes the document's, and `opened` goes to `handed` when asked. `opened` is
  // released when the start fails or it is not asked for.
  template <typename Begin>
  HRESULT StartOn(TemporaryFile& working, IStorage* opened, IStorage** handed, Begin begin);
  // Saves the document into its working storage with the flags as the save flags.
  HRESULT SaveIntoWorking(CKWDoc* document, uint32_t flags);
  void Remember(const char* name);

  CFaceLink link_;
  int32_t open_ = 0;
  std::string working_;
  std::string remembered_;
  bool has_remembered_ = false;
};

}  // namespace vexport
