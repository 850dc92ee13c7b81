// SPDX-License-Identifier: GPL-3.0-or-later
// The exported printer functions over the printer list.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/print/printers.h"
#include "platform/print/src/destinations.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/printer_properties.h"
#include "platform/win/errors.h"
#include "platform/win/src/kernel_handles.h"
#include "platform/win/text.h"

using kp::kernel::Guarded;
using kp::print::Destination;

namespace {

// What an open printer handle names: the printer as it was when it was opened.
class PrinterObject final : public kp::kernel::Object {
 public:
  // The copy is const, so calls through an open handle keep seeing the same printer even if the
  // list changes meanwhile.
  explicit PrinterObject(Destination destination) : destination(std::move(destination)) {}
  const Destination destination;
};

// The records of EnumPrintersW laid out as they go into the caller's buffer: the records
// first, then the strings and device modes they point to, kept as offsets until the copy.
class EnumLayout {
 public:
  // The buffer starts with zeroed room for the records, so the first string begins behind them and
  // offsets count from the start of the whole buffer.
  EnumLayout(size_t record_size, size_t count) : tail_(record_size * count) {}

  // Returns the string's offset, not a pointer, because adding more data may move the vector. The
  // terminating null is stored too: with a four-byte wchar_t, "RAW" takes 16 bytes.
  size_t AddString(const std::string& utf8) {
    const std::wstring text = kp::Utf8ToWide(utf8);
    const size_t at = Align(alignof(wchar_t));
    tail_.resize(at + (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(tail_.data() + at, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return at;
  }

  // Kept in the same buffer as the strings, so the caller has a single block to free.
  size_t AddDevMode(const DEVMODEW& devmode) {
    const size_t at = Align(alignof(DEVMODEW));
    tail_.resize(at + sizeof(DEVMODEW));
    std::memcpy(tail_.data() + at, &devmode, sizeof(DEVMODEW));
    return at;
  }

  size_t Size() const { return tail_.size(); }
  BYTE* Bytes() { return tail_.data(); }

 private:
  // Pads the buffer to the next multiple of `alignment`: a size of 53 with alignment 4 becomes 56,
  // and 56 stays 56. The alignment is relative to the buffer's start.
  size_t Align(size_t alignment) {
    const size_t at = (tail_.size() + alignment - 1) / alignment * alignment;
    tail_.resize(at);
    return at;
  }
  std::vector<BYTE> tail_;
};

// Offsets stand in the pointer fields until the layout is copied to its place.
template <class T>
T* Offset(size_t at) {
  // The result is a number in a pointer's type and must not be read through until Relocate has
  // run.
  return reinterpret_cast<T*>(at);
}
template <class T>
void Relocate(T*& field, BYTE* base) {
  // Adds the buffer's address to the stored offset: base 0x1000 and offset 0x40 give 0x1040. With
  // a real base, a null field stays null; the records come first, so no string or device mode has
  // offset 0.
  if (field != nullptr || base == nullptr) field = reinterpret_cast<T*>(base + reinterpret_cast<uintptr_t>(field));
}

// The commas stay when a part is empty: a printer "Office" with no model or location gives
// "Office,,".
std::string Description(const Destination& d) { return d.name + "," + d.make_and_model + "," + d.location; }

DWORD Attributes(const Destination& d) {
  return PRINTER_ATTRIBUTE_LOCAL | (d.is_default ? PRINTER_ATTRIBUTE_DEFAULT : 0);
}

// Fills the records in a vector of their own and copies them to the front at the end, since the
// layout's memory may move while strings are added. An empty list gives size 0.
template <class Record, class Fill>
std::vector<BYTE> Lay(const std::vector<Destination>& list, Fill&& fill, size_t* size) {
  EnumLayout layout(sizeof(Record), list.size());
  std::vector<Record> records(list.size());
  for (size_t i = 0; i < list.size(); ++i) fill(list[i], layout, &records[i]);
  if (!records.empty()) std::memcpy(layout.Bytes(), records.data(), sizeof(Record) * records.size());
  *size = layout.Size();
  return std::vector<BYTE>(layout.Bytes(), layout.Bytes() + layout.Size());
}

void FillLevel1(const Destination& d, EnumLayout& layout, PRINTER_INFO_1W* r) {
  // Fields a Fill function leaves alone are zero, because Lay creates the records
  // value-initialised.
  r->Flags = PRINTER_ENUM_ICON8;
  r->pDescription = Offset<WCHAR>(layout.AddString(Description(d)));
  r->pName = Offset<WCHAR>(layout.AddString(d.name));
  r->pComment = Offset<WCHAR>(layout.AddString(d.info));
}
void RelocateLevel1(PRINTER_INFO_1W* r, BYTE* base) {
  Relocate(r->pDescription, base);
  Relocate(r->pName, base);
  Relocate(r->pComment, base);
}

void FillLevel2(const Destination& d, EnumLayout& layout, PRINTER_INFO_2W* r) {
  *r = PRINTER_INFO_2W{};
  r->pPrinterName = Offset<WCHAR>(layout.AddString(d.name));
  // Details without a value here get an empty string instead of null, so a caller can read the
  // text without a check.
  r->pShareName = Offset<WCHAR>(layout.AddString(""));
  r->pPortName = Offset<WCHAR>(layout.AddString(d.device_uri));
  r->pDriverName = Offset<WCHAR>(layout.AddString(d.make_and_model));
  r->pComment = Offset<WCHAR>(layout.AddString(d.info));
  r->pLocation = Offset<WCHAR>(layout.AddString(d.location));
  r->pDevMode = Offset<DEVMODEW>(layout.AddDevMode(kp::print::DefaultDevMode(d)));
  r->pPrintProcessor = Offset<WCHAR>(layout.AddString(""));
  r->pDatatype = Offset<WCHAR>(layout.AddString("RAW"));
  r->pParameters = Offset<WCHAR>(layout.AddString(""));
  r->Attributes = Attributes(d);
}
// Must name each pointer FillLevel2 sets: one left out would reach the caller as a bare offset.
void RelocateLevel2(PRINTER_INFO_2W* r, BYTE* base) {
  for (LPWSTR* field : {&r->pPrinterName, &r->pShareName, &r->pPortName, &r->pDriverName, &r->pComment, &r->pLocation,
                        &r->pPrintProcessor, &r->pDatatype, &r->pParameters}) {
    Relocate(*field, base);
  }
  // Apart from the loop because its type differs from that of the strings.
  Relocate(r->pDevMode, base);
}

// The server name is null and stays so, which is why RelocateLevel4 moves the printer name alone.
void FillLevel4(const Destination& d, EnumLayout& layout, PRINTER_INFO_4W* r) {
  r->pPrinterName = Offset<WCHAR>(layout.AddString(d.name));
  r->pServerName = nullptr;
  r->Attributes = Attributes(d);
}
void RelocateLevel4(PRINTER_INFO_4W* r, BYTE* base) { Relocate(r->pPrinterName, base); }

// Copies the layout into the buffer when it fits and points its fields into it.
template <class Record, class Fill, class Move>
BOOL Answer(const std::vector<Destination>& list, Fill&& fill, Move&& move, BYTE* buffer, DWORD capacity, DWORD* needed,
            DWORD* returned) {
  size_t size = 0;
  // The layout is built even when the caller only asks for the size, as the strings decide how
  // large it is. The size is reported before the check, so a caller can call once with no buffer,
  // allocate, and call again.
  std::vector<BYTE> bytes = Lay<Record>(list, fill, &size);
  *needed = static_cast<DWORD>(size);
  // An empty list needs no bytes and so succeeds even with a null buffer.
  if (size > capacity || (size > 0 && buffer == nullptr)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (size > 0) std::memcpy(buffer, bytes.data(), size);
  auto* records = reinterpret_cast<Record*>(buffer);
  // Done on the caller's copy, not on `bytes`, so the pointers lead into the buffer the caller
  // keeps.
  for (size_t i = 0; i < list.size(); ++i) move(&records[i], buffer);
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}

// The printers a call asks for: the default one alone, one by name, or all.
std::vector<Destination> Selected(DWORD flags, LPCWSTR name) {
  std::vector<Destination> list = kp::print::ListDestinations();
  // The default flag wins when both flags are set, and the name is then ignored. A name flag with
  // a null or empty name leaves the whole list.
  if (flags & PRINTER_ENUM_DEFAULT) {
    std::erase_if(list, [](const Destination& d) { return !d.is_default; });
  } else if ((flags & PRINTER_ENUM_NAME) && name != nullptr && *name != L'\0') {
    const std::string wanted = kp::WideToUtf8(name);
    // The name must match exactly, including case; an unknown one gives an empty list, not an
    // error.
    std::erase_if(list, [&](const Destination& d) { return d.name != wanted; });
  }
  return list;
}

std::shared_ptr<PrinterObject> LookupPrinter(HANDLE handle) {
  return kp::kernel::LookupHandleAs<PrinterObject>(handle);
}

// The printer a DocumentPropertiesW call means: the handle's, else the one named.
bool PrinterOf(HANDLE handle, LPCWSTR name, Destination* out) {
  // A handle takes precedence over the name, and a bad handle fails without falling back to it.
  if (handle != nullptr) {
    const auto printer = LookupPrinter(handle);
    if (printer) *out = printer->destination;
    return printer != nullptr;
  }
  if (name != nullptr && kp::print::FindDestination(kp::WideToUtf8(name), out)) return true;
  SetLastError(ERROR_INVALID_PRINTER_NAME);
  return false;
}

// Settings start from the printer's defaults or the caller's input, pass through the dialog if
// asked for, and are written out last. Returns -1 on failure.
LONG Properties(HWND owner, HANDLE handle, LPCWSTR name, DEVMODEW* output, const DEVMODEW* input, DWORD mode) {
  Destination destination;
  if (!PrinterOf(handle, name, &destination)) return -1;
  // Mode 0 asks only how large a DEVMODEW is, but the printer must still be found first.
  if (mode == 0) return static_cast<LONG>(sizeof(DEVMODEW));
  std::optional<DEVMODEW> settings = kp::print::DefaultDevMode(destination);
  // The input flag with a null pointer keeps the defaults. Settings the printer cannot meet leave
  // this empty and end the call before a dialog is shown.
  if ((mode & DM_IN_BUFFER) && input != nullptr) settings = kp::print::MergeDevMode(destination, *input);
  if (!settings) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The dialog edits the settings in place. Leaving it by cancel returns before the copy below, so
  // the caller's output stays unchanged.
  if ((mode & DM_IN_PROMPT) && !kp::ui::ShowPrinterProperties(owner, destination, &*settings)) return IDCANCEL;
  if ((mode & DM_OUT_BUFFER) && output != nullptr) *output = *settings;
  return IDOK;
}

}  // namespace

extern "C" KPLATFORM_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, BYTE* pPrinterEnum, DWORD cbBuf,
                                            DWORD* pcbNeeded, DWORD* pcReturned) {
  // Both counts are required because they are written on all later paths, starting with zero so
  // that a failure never leaves old values.
  if (pcbNeeded == nullptr || pcReturned == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbNeeded = 0;
  *pcReturned = 0;
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    const std::vector<Destination> list = Selected(Flags, Name);
    switch (Level) {
      case 1:
        return Answer<PRINTER_INFO_1W>(list, FillLevel1, RelocateLevel1, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
      case 2:
        return Answer<PRINTER_INFO_2W>(list, FillLevel2, RelocateLevel2, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
      case 4:
        return Answer<PRINTER_INFO_4W>(list, FillLevel4, RelocateLevel4, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
      // The levels not handled above are refused with both counts still zero.
      default:
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
  });
}

extern "C" KPLATFORM_API BOOL GetDefaultPrinterW(LPWSTR pszBuffer, DWORD* pcchBuffer) {
  if (pcchBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    const std::vector<Destination> list = Selected(PRINTER_ENUM_DEFAULT, nullptr);
    // Having no default printer is an error of its own, distinct from a buffer that is too small.
    if (list.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    const std::wstring name = kp::Utf8ToWide(list.front().name);
    // Counted in characters with the terminating null: "Office" needs 7. The caller gets this
    // number both when the buffer is too small and on success.
    const auto needed = static_cast<DWORD>(name.size() + 1);
    if (pszBuffer == nullptr || *pcchBuffer < needed) {
      *pcchBuffer = needed;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::wmemcpy(pszBuffer, name.c_str(), needed);
    *pcchBuffer = needed;
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW*) {
  if (phPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Destination destination;
    // A null name is refused; the printer must be named. The third parameter is ignored.
    if (pPrinterName == nullptr || !kp::print::FindDestination(kp::WideToUtf8(pPrinterName), &destination)) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    *phPrinter = kp::kernel::InsertHandle(std::make_shared<PrinterObject>(std::move(destination)));
    return *phPrinter != nullptr ? TRUE : FALSE;
  });
}

extern "C" KPLATFORM_API BOOL ClosePrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    // Checks the kind of handle first, so that a handle to some other object is not closed through
    // this function.
    if (!LookupPrinter(hPrinter)) return FALSE;
    return kp::kernel::CloseHandleEntry(hPrinter) ? TRUE : FALSE;
  });
}

extern "C" KPLATFORM_API LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                  DEVMODEW* pDevModeOutput, DEVMODEW* pDevModeInput, DWORD fMode) {
  // -1 is the failure value, as 0 and above are taken by sizes and dialog results.
  return Guarded<LONG>(-1,
                       [&] { return Properties(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode); });
}
