// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/ui_manager.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "kba/components.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_unknown.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/win/process.h"

namespace {

constexpr uint32_t kInitialState = kUIStateEnabled | kUIStateShown;

// A plain record whose copies share the same arrays, since it has no destructor. Whoever takes a
// copy out of the table must empty the table's record, or the arrays would be freed twice.
struct Group {
  uint32_t count = 0;
  GUID id{};
  bool owns_states = false;
  uint32_t* states = nullptr;  // null: the record is free
  IOrvUICtrlObject** controls = nullptr;
};

// Holds a queried interface without keeping its reference.
template <typename T>
T* Borrowed(IUnknown* object, REFIID iid) {
  // The pointer outlives the reference released here, so it stays valid only while somebody else
  // keeps the object alive.
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &found)) || !found) return nullptr;
  static_cast<IUnknown*>(found)->Release();
  return static_cast<T*>(found);
}

// Frees a group's arrays and the references it held on its controls.
void Free(Group& group) {
  for (uint32_t item = 0; item < group.count; ++item) {
    if (group.controls[item]) group.controls[item]->Release();
  }
  delete[] group.controls;
  // An array supplied by the registering caller stays the caller's; only one allocated in
  // RegisterGroup is deleted.
  if (group.owns_states) delete[] group.states;
  group = Group{};
}

// The group table is read and written by the owner's thread and by the views' drawing threads
// (text drawing finds the document's command group and reads its states), so every access
// holds the table's lock. Controls are called only on the owner's thread and never under the
// lock: a control may call the manager again or wait for a view's thread.
class CUIManager final : public COrvUnknown<IOrvUIManager, IID_IOrvUIManager> {
 public:
  ~CUIManager() override {
    for (Group& group : groups_) {
      if (group.states) Free(group);
    }
  }

  // A view or tool host that is null or lacks the interface is stored as null and the call still
  // succeeds. Without a tool host, FireCommand answers S_FALSE.
  HRESULT SetContext(void* context, IUnknown* view, IUnknown* tool_host) override {
    context_ = context;
    view_ = Borrowed<IUnknown>(view, IID_IOrvView);
    tool_host_ = Borrowed<IOrvToolHost>(tool_host, IID_IOrvToolHost);
    return S_OK;
  }

  // Takes the first free record, so an index given up by UnregisterGroup can come back for another
  // group. A caller's `states` array is used in place, not copied: it must hold `count` entries
  // and live until the group is unregistered.
  HRESULT RegisterGroup(const GUID* id, uint32_t count, uint32_t* states, int clear, uint32_t* index) override {
    const std::lock_guard held(lock_);
    const auto free = std::find_if(groups_.begin(), groups_.end(), [](const Group& g) { return !g.states; });
    if (free == groups_.end()) return E_FAIL;
    Group group;
    group.count = count;
    group.id = id ? *id : GUID{};
    group.owns_states = !states;
    // At least one entry is allocated even for a count of 0, because a null `states` would mark
    // the record as free.
    group.states = states ? states : new (std::nothrow) uint32_t[std::max(count, 1u)];
    // The trailing parentheses set every slot to null, which Free, Refresh and the lookups read as
    // "no control".
    group.controls = new (std::nothrow) IOrvUICtrlObject*[std::max(count, 1u)]();
    if (!group.states || !group.controls) {
      if (group.owns_states) delete[] group.states;
      delete[] group.controls;
      return E_OUTOFMEMORY;
    }
    // Only a caller's own array with `clear` at 0 starts enabled and shown; an array allocated
    // here starts at 0 whatever `clear` says.
    const uint32_t initial = clear || group.owns_states ? 0 : kInitialState;
    std::fill(group.states, group.states + count, initial);
    *free = group;
    if (index) *index = static_cast<uint32_t>(free - groups_.begin());
    return S_OK;
  }

  HRESULT UnregisterGroup(uint32_t index) override {
    if (index == kUINoGroup) return E_FAIL;
    // The record is moved out under the lock and freed after it, because releasing a control can
    // run the control's own code, which may call back into the manager.
    Group taken;
    {
      const std::lock_guard held(lock_);
      Group* group = Registered(index);
      if (!group) return E_INVALIDARG;
      taken = std::exchange(*group, Group{});
    }
    Free(taken);
    return S_OK;
  }

  HRESULT FindGroup(const GUID* id, int32_t* index) override {
    if (!id || !index) return E_INVALIDARG;
    const std::lock_guard held(lock_);
    // With duplicate ids the lowest index wins. A free record is skipped before its id is
    // compared.
    for (uint32_t i = 0; i < kUIMostGroups; ++i) {
      if (groups_[i].states && IsEqualGUID(groups_[i].id, *id)) {
        *index = static_cast<int32_t>(i);
        return S_OK;
      }
    }
    *index = -1;
    return E_FAIL;
  }

  HRESULT GetStateArray(uint32_t index, uint32_t** states) override {
    if (index == kUINoGroup) return E_FAIL;
    const std::lock_guard held(lock_);
    Group* group = Registered(index);
    if (!group || !states) return E_INVALIDARG;
    *states = group->states;
    return S_OK;
  }

  HRESULT SetControl(uint32_t index, uint32_t item, IOrvUICtrlObject* control) override {
    if (index == kUINoGroup) return E_FAIL;
    // Declared before the lock guard so that it is destroyed after it: locals go in reverse order,
    // so the old control's release happens with the mutex already free.
    COrvSmartPtr<IOrvUICtrlObject> previous;
    const std::lock_guard held(lock_);
    IOrvUICtrlObject** slot = ControlSlot(index, item);
    if (!slot) return E_INVALIDARG;
    // The slot owns one reference. A null `control` simply empties the slot.
    if (control) control->AddRef();
    previous.Attach(std::exchange(*slot, control));  // released after the lock
    return S_OK;
  }

  // An enabled command goes to the tool host's tools as event 26, on the host document's thread.
  HRESULT FireCommand(uint32_t index, uint32_t item) override {
    if (index == kUINoGroup) return E_FAIL;
    uint32_t state = 0;
    // GetState takes and drops the lock itself, so the event below is sent unlocked and its
    // receivers can call the manager.
    if (GetState(index, item, &state) != S_OK) return E_INVALIDARG;
    if (!(state & kUIStateEnabled) || !tool_host_) return S_FALSE;
    tagORVTOOLPROPERTY command{};
    command.size = sizeof command;
    command.version = 2;
    command.first = context_;
    command.second = view_;
    command.manager = this;
    command.group = static_cast<int32_t>(index);
    command.control = static_cast<int32_t>(item);
    return KvdToolSendEvent(tool_host_, nullptr, kToolPropertyChanged, &command);
  }

  HRESULT SetState(uint32_t index, uint32_t item, uint32_t value, int notify) override {
    return Change(index, item, notify, value, [value](uint32_t) { return value; });
  }
  HRESULT SetStateBits(uint32_t index, uint32_t item, uint32_t bits, int notify) override {
    return Change(index, item, notify, bits, [bits](uint32_t s) { return s | bits; });
  }
  // Clearing 0b0010 from 0b0111 leaves 0b0101 and gives S_OK; the same call again changes nothing
  // and gives S_FALSE.
  HRESULT ClearStateBits(uint32_t index, uint32_t item, uint32_t bits, int notify) override {
    return Change(index, item, notify, bits, [bits](uint32_t s) { return s & ~bits; });
  }
  HRESULT GetState(uint32_t index, uint32_t item, uint32_t* value) override {
    if (index == kUINoGroup) return E_FAIL;
    const std::lock_guard held(lock_);
    uint32_t* state = State(index, item);
    if (!state || !value) return E_INVALIDARG;
    *value = *state;
    return S_OK;
  }

  HRESULT Invoke(uint32_t index, uint32_t item, intptr_t value, int refresh) override {
    COrvSmartPtr<IOrvUICtrlObject> control;
    // Compared with S_OK rather than tested with FAILED, because S_FALSE, the answer off the
    // owner's thread, counts as a success code and comes with no control.
    if (const HRESULT usable = Control(index, item, control); usable != S_OK) return usable;
    const HRESULT result = control->Invoke(index, item, value);
    // The control may have withdrawn its group meanwhile: then there is no state to show.
    uint32_t state = 0;
    // The state is read afresh, as the control may have changed it during Invoke. The local
    // reference keeps the control alive even if its slot was emptied meanwhile.
    if (result == S_OK && refresh && GetState(index, item, &state) == S_OK) control->StateChanged(index, item, state);
    return result;
  }
  HRESULT Query(uint32_t index, uint32_t item, intptr_t value) override {
    COrvSmartPtr<IOrvUICtrlObject> control;
    if (const HRESULT usable = Control(index, item, control); usable != S_OK) return usable;
    return control->Query(index, item, value);
  }
  HRESULT Refresh(uint32_t index) override {
    if (index == kUINoGroup) return E_INVALIDARG;
    struct Shown {
      uint32_t item;
      uint32_t state;
      COrvSmartPtr<IOrvUICtrlObject> control;
    };
    // Controls and states are copied under the lock and called after it. A state changed by one
    // control's handler therefore doesn't alter what later controls in this pass are told.
    std::vector<Shown> shown;
    {
      const std::lock_guard held(lock_);
      Group* group = Registered(index);
      if (!group) return E_INVALIDARG;
      if (!OnOwnerThread()) return S_FALSE;
      for (uint32_t item = 0; item < group->count; ++item) {
        if (group->controls[item]) shown.push_back({item, group->states[item], COrvSmartPtr(group->controls[item])});
      }
    }
    // Stays S_FALSE when the group has no controls; otherwise the last answer is returned, and the
    // first failure ends the pass.
    HRESULT last = S_FALSE;
    for (const Shown& each : shown) {
      last = each.control->StateChanged(index, each.item, each.state);
      if (last < 0) break;
    }
    return last;
  }

 private:
  bool OnOwnerThread() const { return GetCurrentThreadId() == owner_; }
  // Registered, State and ControlSlot take no lock themselves. The caller must hold it for as long
  // as it uses the returned pointer.
  Group* Registered(uint32_t index) {
    return index < kUIMostGroups && groups_[index].states ? &groups_[index] : nullptr;
  }
  uint32_t* State(uint32_t index, uint32_t item) {
    Group* group = Registered(index);
    return group && item < group->count ? &group->states[item] : nullptr;
  }
  IOrvUICtrlObject** ControlSlot(uint32_t index, uint32_t item) {
    Group* group = Registered(index);
    return group && item < group->count ? &group->controls[item] : nullptr;
  }
  // The item's control, with a reference, when it may be called now: S_OK; E_FAIL without one;
  // 1 off the owner's thread.
  HRESULT Control(uint32_t index, uint32_t item, COrvSmartPtr<IOrvUICtrlObject>& control) {
    if (index == kUINoGroup) return E_FAIL;
    const std::lock_guard held(lock_);
    IOrvUICtrlObject** slot = ControlSlot(index, item);
    if (!slot || !*slot) return E_FAIL;
    if (!OnOwnerThread()) return S_FALSE;
    control = COrvSmartPtr(*slot);
    return S_OK;
  }
  // Shared body of the three state setters. `rule` computes the new state from the old under one
  // lock, so concurrent changes made through the manager aren't lost. `told` is what the control
  // receives: the caller's own argument, not the resulting state.
  template <typename Rule>
  HRESULT Change(uint32_t index, uint32_t item, int notify, uint32_t told, Rule rule) {
    if (index == kUINoGroup) return E_FAIL;
    COrvSmartPtr<IOrvUICtrlObject> control;
    {
      const std::lock_guard held(lock_);
      uint32_t* state = State(index, item);
      if (!state) return E_INVALIDARG;
      const uint32_t changed = rule(*state);
      if (changed == *state) return S_FALSE;
      *state = changed;
      // Off the owner's thread the state still changes and S_OK is returned, but the control isn't
      // told. The index needs no second check, since State has already accepted it.
      if (notify && OnOwnerThread()) control = COrvSmartPtr(groups_[index].controls[item]);
    }
    if (control) control->StateChanged(index, item, told);
    return S_OK;
  }

  std::mutex lock_;  // guards groups_
  std::array<Group, kUIMostGroups> groups_{};
  void* context_ = nullptr;
  IUnknown* view_ = nullptr;       // not counted
  IOrvToolHost* tool_host_ = nullptr;  // not counted
  // The thread that constructs the manager becomes the owner for its whole life; controls are
  // called on no other.
  const DWORD owner_ = GetCurrentThreadId();
};

}  // namespace

IUnknown* KvdConstructUIManager(int) { return new (std::nothrow) CUIManager; }

// The engine's global keeps the reference from creation, and each caller gets one more that it
// must release. If creation fails the global stays null, so a later call with `create` tries
// again.
IOrvUIManager* KvdGetGlobalUIManager(int create) {
  IUnknown*& global = g_kvd_engine.ui_manager;
  if (!global && create) {
    void* made = nullptr;
    if (SUCCEEDED(KgiCreateInstance(CLSID_UIManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvUIManager, &made))) {
      global = static_cast<IUnknown*>(made);
    }
  }
  if (!global) return nullptr;
  global->AddRef();
  return static_cast<IOrvUIManager*>(static_cast<IUnknown*>(global));
}

int64_t KvdGetDialogData(uint32_t item) {
  IOrvUIManager* manager = KvdGetGlobalUIManager(0);
  if (!manager) return 0;
  // Stays 0 when no group is found or the control writes nothing, since the result of Query isn't
  // looked at.
  int64_t value = 0;
  int32_t group = -1;
  if (manager->FindGroup(&GUID_UIDialogData, &group) == S_OK) {
    manager->Query(static_cast<uint32_t>(group), item, reinterpret_cast<intptr_t>(&value));
  }
  manager->Release();
  return value;
}

// Callers should test for S_OK: this manager's Query answers S_FALSE off the owner's thread and
// leaves `value` unwritten.
HRESULT KvdGetControlValue(IOrvUIManager* manager, uint32_t group, uint32_t item, void* value) {
  if (!manager || !value) return E_INVALIDARG;
  return manager->Query(group, item, reinterpret_cast<intptr_t>(value));
}
