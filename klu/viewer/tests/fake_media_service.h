// SPDX-License-Identifier: GPL-3.0-or-later
// A media service for tests of what asks the media layer for images: locations and items of
// made-up photos whose loads take a scripted time on the headless host's virtual clock. Each
// request is logged ("name:kind"); a load that is due is handed, with the notification object
// it was asked for, to the listener the test names, which calls that object's owner as the
// media layer would (code 101, a loaded-image record of a blank 24-bit picture at the photo's
// size), unless it was cancelled. Operations stay allocated until the service goes, so that a
// cancelled handle is never reused while a test runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/media_events.h"
#include "kba/media_loader.h"
#include "platform/com/object.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_null.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/stub_item.h"

class FakeMediaService {
 public:
  struct Photo {
    int width;
    int height;
    uint32_t loadMs;  // how long each load takes on the virtual clock
  };

  // Calls the owner of the notification object as the media layer would with the code, the
  // operation and the data.
  using Listener = std::function<void(KdaNotify* notify, int32_t code, KdaOperation* operation, void* data)>;

  explicit FakeMediaService(Listener listener) : listener_(std::move(listener)) {}

  void Add(const std::string& name, Photo photo) { photos_[name] = photo; }
  // A new location of the photo; the caller owns the reference.
  kp::ComPtr<IKluPath> Path(const std::string& name) {
    return kp::ComPtr<IKluPath>(new FakePath(this, name));
  }
  // Moves the virtual clock on and delivers every load due by then, oldest first.
  void Advance(uint32_t ms) {
    kp::ui::null_host::AdvanceClock(ms);
    const uint64_t now = kp::ui::null_host::Now();
    for (Load& load : loads_) {
      if (load.delivered || load.due > now) continue;
      load.delivered = true;
      if (load.operation->flags & KDA_OPERATION_CANCELLED) continue;
      const Photo& photo = photos_.at(load.name);
      KdaLoadedImage record{KDA_LOADED_IMAGE, reinterpret_cast<void*>(KIMCreateImage(photo.width, photo.height, 24)),
                            GetCurrentThreadId()};
      listener_(load.operation->notify, KDA_EVENT_LOADED, load.operation.get(), &record);
      KdaFreeLoadedImage(&record);
    }
  }
  // The requests since the last call, as "name:kind".
  std::vector<std::string> TakeAsked() { return std::exchange(asked_, {}); }
  // Loads neither delivered nor cancelled yet.
  int Running() const {
    int running = 0;
    for (const Load& load : loads_) running += !load.delivered && !(load.operation->flags & KDA_OPERATION_CANCELLED);
    return running;
  }

 private:
  struct Load {
    std::string name;
    std::unique_ptr<KdaOperation> operation;
    uint64_t due;
    bool delivered;
  };

  // A made-up photo's item: its path, times, picture size and loads; the code under test asks
  // nothing else of it.
  class FakeItem final : public StubItem {
   public:
    FakeItem(FakeMediaService* service, std::string name) : service_(service), name_(std::move(name)) {}
    HRESULT GetFilePath(wchar_t* buffer, size_t length) override {
      const std::wstring path = kp::Utf8ToWide("/photos/" + name_ + ".jpg");
      if (!buffer || length <= path.size()) return E_INVALIDARG;
      path.copy(buffer, path.size());
      buffer[path.size()] = L'\0';
      return S_OK;
    }
    HRESULT GetFileTimes(FILETIME* date, FILETIME* modified) override {
      if (date) *date = FILETIME{1, 0};
      if (modified) *modified = FILETIME{1, 0};
      return S_OK;
    }
    HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                         uint32_t* previewFlags) override {
      const Photo& photo = service_->photos_.at(name_);
      if (imageType) *imageType = 1;
      if (width) *width = photo.width;
      if (height) *height = photo.height;
      if (bitsPerPixel) *bitsPerPixel = 24;
      if (previewFlags) *previewFlags = 0;
      return S_OK;
    }
    HRESULT RequestImage(tagKdaContext*, int32_t loadKind, KdaNotify* notify, KdaOperation** operation) override {
      service_->asked_.push_back(name_ + ":" + std::to_string(loadKind));
      auto made = std::make_unique<KdaOperation>(KdaOperation{notify, 0});
      *operation = made.get();
      service_->loads_.push_back(Load{name_, std::move(made),
                                      kp::ui::null_host::Now() + service_->photos_.at(name_).loadMs, false});
      return S_OK;
    }
    HRESULT Rebind(IKdaItem** out) override {
      AddRef();
      *out = this;
      return S_FALSE;
    }

   private:
    FakeMediaService* service_;
    const std::string name_;
  };

  class FakePath final : public kp::ComObject<IKluPath, IID_IKluPath> {
   public:
    FakePath(FakeMediaService* service, std::string name) : service_(service), name_(std::move(name)) {}
    HRESULT IsEqual(IKluPath* other) override {
      const auto* fake = dynamic_cast<FakePath*>(other);
      return fake && fake->name_ == name_ ? S_OK : S_FALSE;
    }
    HRESULT CreateItem(tagKdaContext*, IKdaItem** item, int32_t, IKdaItem*) override {
      *item = new FakeItem(service_, name_);
      (*item)->AddRef();
      return S_OK;
    }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT GetHash(uint64_t*) override { return E_NOTIMPL; }
    HRESULT GetParent(IKluPath**) override { return E_NOTIMPL; }
    HRESULT BindToObject(tagKdaContext*, REFIID, void**) override { return E_NOTIMPL; }

   private:
    FakeMediaService* service_;
    const std::string name_;
  };

  Listener listener_;
  std::map<std::string, Photo> photos_;
  std::vector<Load> loads_;
  std::vector<std::string> asked_;
};
