// SPDX-License-Identifier: GPL-3.0-or-later
// The document's shared text-style store: a data manager whose items are text-style links, so
// equal styles are kept once and counted, reached by 1-based index. Its stream face keeps the
// item list in one stream ("TextStyles.kvd" of the document's compound file).
#pragma once

#include <cstdint>

#include "platform/com/persist.h"
#include "vexport/model/data_manager.h"

namespace vexport {

class CTextStyle;
class CTextStyleManager;

// The store's persistence; its IUnknown is the controlling object's.
class CTextStyleManager_IPStr : public IPersistStream {
 public:
  CTextStyleManager_IPStr(IUnknown* controller, CTextStyleManager* manager)
      : controller_(controller), manager_(manager) {}
  CTextStyleManager_IPStr(const CTextStyleManager_IPStr&) = delete;
  CTextStyleManager_IPStr& operator=(const CTextStyleManager_IPStr&) = delete;
  virtual ~CTextStyleManager_IPStr() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override { return controller_->QueryInterface(iid, object); }
  ULONG AddRef() override { return controller_->AddRef(); }
  ULONG Release() override { return controller_->Release(); }
  // E_NOTIMPL: the store has no class and no dirty state of its own.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  // The links with their styles in stream order, into the store's list; E_FAIL for a list
  // that cannot be read (the items read so far stay), STG_E_INVALIDPOINTER for no stream.
  HRESULT Load(IStream* stream) override;
  // The stream cut to length 0 and the whole item list written, compressed; E_FAIL when it
  // cannot be written. The clear-dirty switch is not used.
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

 private:
  IUnknown* controller_;
  CTextStyleManager* manager_;
};

class CTextStyleManager : public CDataManager {
 public:
  ~CTextStyleManager() override;

  // IUnknown as the data manager; IPersistStream gives the stream face.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  // The item server, the stream face and the link type; E_OUTOFMEMORY when one cannot be made.
  HRESULT Init() override;
  void Done() override;

  // Find-or-add: the style's face is settled against the installed TrueType families, then an
  // equal stored style gains a use (the passed one is released unless it is that very style)
  // or the style is stored in a free or new item. The store takes the style over in every
  // case. 1 with the 1-based index, or 0 with index 0.
  int32_t AddStyle(CTextStyle* style, uint32_t* index);
  // The stored style of the index (no reference added), null for none.
  CTextStyle* GetStyle(uint32_t index);

 private:
  CTextStyleManager_IPStr* face_ = nullptr;
};

}  // namespace vexport
