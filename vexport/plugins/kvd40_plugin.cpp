// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/kvd40_plugin.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "kba/kim.h"
#include "kba/orv_progress.h"
#include "kba/orv_stream.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "vexport/plugins/package_archive.h"
#include "vexport/plugins/plugin_classes.h"
#include "vexport/plugins/temporary_file.h"

namespace vexport {
namespace {

// Moves packages between the page engine's records and a stream, a data object or a file. On
// export, Receive feeds records to a packet writer, End puts the finished package into the stream
// or parks it in the job, and FinishExport hands a parked one to the data object. On import,
// BeginImport reads the whole source into memory and RunImport turns its packets back into records
// for the core. A job value is a pointer to a heap struct deleted by FinishExport, AbortExport or
// EndImport, so End must come before FinishExport and a job must not be used once ended.
constexpr uint32_t kTypeMask = 0xFFFF;
constexpr uint32_t kSkippableType = 40;
constexpr uint32_t kCopyPiece = 32768;

// Registering the same name again returns the same id, so every call describes one format and
// nothing needs caching.
FORMATETC PackageFormat() {
  const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kPackageClipboardFormat));
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The number carries no type, so each method must name the struct its own Begin call allocated:
// PackageExport for exports, PackageImport for imports.
template <typename Job>
Job* JobOf(uint64_t job) {
  return reinterpret_cast<Job*>(static_cast<uintptr_t>(job));
}

// 70000 bytes go out as 32768, 32768 and 4464. A piece the stream takes only in part counts as a
// failure, and an empty vector writes nothing and succeeds.
HRESULT WriteAll(IOrvStream* stream, const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size(); at += kCopyPiece) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(kCopyPiece, bytes.size() - at));
    uint32_t written = 0;
    const HRESULT result = stream->Write(bytes.data() + at, piece, &written);
    if (FAILED(result)) return result;
    if (written != piece) return E_FAIL;
  }
  return S_OK;
}

// The stream's bytes from its position to its end.
HRESULT ReadRest(IOrvStream* stream, std::vector<uint8_t>* bytes) {
  int32_t base = 0, end = 0;
  HRESULT result = stream->Tell(&base);
  if (SUCCEEDED(result)) result = stream->Seek(0, 2, &end);
  // Finding the end moved the position, so it goes back to the start before the read. With the
  // position at 100 and the end at 1100, 1000 bytes are asked for.
  if (SUCCEEDED(result)) result = stream->Seek(base, 0, nullptr);
  if (FAILED(result)) return result;
  if (end < base) return E_FAIL;
  bytes->resize(static_cast<size_t>(end - base));
  uint32_t read = 0;
  result = bytes->empty() ? S_OK : stream->Read(bytes->data(), static_cast<uint32_t>(bytes->size()), &read);
  if (FAILED(result)) return result;
  // Cuts the buffer to what the stream delivered, so no zero filling from the first resize passes
  // for package data.
  bytes->resize(read);
  return S_OK;
}

HRESULT ReadDataObject(IDataObject* data, std::vector<uint8_t>* bytes) {
  FORMATETC format = PackageFormat();
  STGMEDIUM medium{};
  const HRESULT result = data->GetData(&format, &medium);
  if (FAILED(result)) return result;
  HRESULT read = E_FAIL;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const auto* block = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal))) {
      // GlobalSize gives the size of the allocated block, which can exceed the size asked for, so
      // some bytes may follow the package.
      bytes->assign(block, block + GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      read = S_OK;
    }
  }
  // Once GetData has succeeded the medium must be released on every path, including a wrong medium
  // type or a failed lock.
  ReleaseStgMedium(&medium);
  return read;
}

HRESULT ReadSource(const tagORVIESOURCE& source, std::vector<uint8_t>* bytes) {
  switch (source.kind) {
    case kEndpointPath:
      // Only a path is unpacked as an archive; the stream and the data object are taken as bare
      // packets.
      return ReadPackageArchive(kp::WideToUtf8(source.path), bytes);
    case kEndpointStream:
      return ReadRest(source.stream, bytes);
    case kEndpointDataObject:
      return ReadDataObject(source.data_object, bytes);
    default:
      return E_INVALIDARG;
  }
}

bool HasEndpoint(const tagORVIESOURCE* endpoint, bool path_allowed) {
  if (!endpoint || !endpoint->pointer) return false;
  return endpoint->kind == kEndpointStream || endpoint->kind == kEndpointDataObject ||
         (path_allowed && endpoint->kind == kEndpointPath);
}

// Needs a non-empty package, which FinishExport checks before calling.
HRESULT GiveToDataObject(IDataObject* data, const std::vector<uint8_t>& package) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, package.size());
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(GlobalLock(block), package.data(), package.size());
  GlobalUnlock(block);
  FORMATETC format = PackageFormat();
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  // TRUE hands the block to the data object if the call succeeds; after a failure it still belongs
  // to this function and is freed here.
  const HRESULT result = data->SetData(&format, &medium, TRUE);
  if (FAILED(result)) GlobalFree(block);
  return result;
}

void DeleteImage(HIMAGE* image) {
  if (*image) KIMDeleteImage(*image);
  *image = 0;
}

}  // namespace

PackageImport::~PackageImport() {
  if (progress) progress->Release();
}

// ---- The transport side ----

CEKvd40TransportSide::~CEKvd40TransportSide() { DeleteImage(&preview_); }

HRESULT CEKvd40TransportSide::Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) {
  if (!record) return E_INVALIDARG;
  // The first record settles the form of the package: `zip_` gets its final value here, and
  // SetOption ignores the three packaging options afterwards.
  if (!started_) {
    started_ = true;
    // Only a stream takes an archive: a data object always gets the bare packet stream.
    zip_ = zip_ && job_->target->kind == kEndpointStream;
  }
  const uint32_t type = record->type & kTypeMask;
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  // In the bare form this test fails and a preview goes to the writer like other records. In an
  // archive, a preview record without an image leaves the earlier preview in place.
  if (type == kPreviewRecordType && zip_) {
    // The archive carries the preview as an entry of its own, from the last preview sent.
    if (const uint64_t image = RecordImage(bytes, record->size)) {
      DeleteImage(&preview_);
      preview_ = KIMCreateImageFrom(static_cast<HIMAGE>(image), 1);
    }
    return S_FALSE;
  }
  if (type == kSkippableType && skip_type_40_) return S_FALSE;
  return writer_.PutRecord(bytes, record->size, &images_);
}

HRESULT CEKvd40TransportSide::Begin(void** context, intptr_t) {
  if (!context) return E_INVALIDARG;
  *context = nullptr;
  return S_OK;
}

HRESULT CEKvd40TransportSide::End(void*, intptr_t) {
  // Without a record there is no package, and nothing is written. A second call also returns here,
  // so the target never gets the package twice.
  if (!started_ || ended_) return S_OK;
  ended_ = true;
  std::vector<uint8_t> content = writer_.Finish();
  if (job_->target->kind == kEndpointDataObject) {
    // The job keeps the package until FinishExport, which is the call that sets it on the data
    // object.
    job_->package = std::move(content);
    return S_OK;
  }
  return zip_ ? WriteArchive(content) : WriteAll(job_->target->stream, content);
}

HRESULT CEKvd40TransportSide::WriteArchive(const std::vector<uint8_t>& content) {
  std::vector<uint8_t> preview;
  // A preview that cannot be saved does not fail the export; the archive is then written without
  // one.
  const bool has_preview = preview_ && SUCCEEDED(SaveBitmapFile(preview_, &preview));
  const TemporaryFile package;
  if (package.Path().empty()) return E_FAIL;
  const int level = high_compression_ ? kPackageHighDeflateLevel : kPackageDeflateLevel;
  const HRESULT written = WritePackageArchive(package.Path(), content, level, has_preview ? &preview : nullptr);
  if (FAILED(written)) return written;
  // The archive is built at a path but the target is a stream, so the file is read back whole and
  // copied.
  std::ifstream in(package.Path(), std::ios::binary);
  const std::vector<uint8_t> archive{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return E_FAIL;
  return WriteAll(job_->target->stream, archive);
}

HRESULT CEKvd40TransportSide::SetOption(void*, uint32_t option, intptr_t value) {
  const auto word = static_cast<uint32_t>(value);
  switch (option) {
    case kOptionHeaderValue:
      writer_.SetOptionValue(word);
      break;
    case kOptionSetFlags:
      // Sets and clears build on the current flags: 0x5 with 0x2 set is 0x7, and clearing 0x4 then
      // leaves 0x3.
      writer_.SetFlags(writer_.Flags() | word);
      break;
    case kOptionClearFlags:
      writer_.SetFlags(writer_.Flags() & ~word);
      break;
    // How the package is written is settled by its first record.
    case kOptionZip:
      if (!started_) zip_ = value != 0;
      break;
    case kOptionHighCompression:
      if (!started_) high_compression_ = value != 0;
      break;
    case kOptionSkipType40:
      if (!started_) skip_type_40_ = value != 0;
      break;
    default:
      break;
  }
  return S_OK;
}

// ---- The plug-in ----

CIEKvd40Plugin::~CIEKvd40Plugin() { delete current_; }

HRESULT CIEKvd40Plugin::BeginExport(IOrvTransportCore*, IUnknown*, tagORVIESOURCE* target, uint32_t pages,
                                    const SIZE* page_sizes, uint32_t* state, uint64_t* job) {
  if (!state || !job || (pages && !page_sizes) || !HasEndpoint(target, false)) return E_INVALIDARG;
  auto* opened = new (std::nothrow) PackageExport;
  if (!opened) return E_OUTOFMEMORY;
  opened->target = target;
  try {
    for (uint32_t i = 0; i < pages; ++i) {
      opened->pages.push_back({static_cast<uint32_t>(page_sizes[i].cx), static_cast<uint32_t>(page_sizes[i].cy)});
    }
  } catch (const std::bad_alloc&) {
    delete opened;
    return E_OUTOFMEMORY;
  }
  *job = reinterpret_cast<uintptr_t>(opened);
  return S_OK;
}

HRESULT CIEKvd40Plugin::PrepareExport(intptr_t, uint32_t, uint64_t job) { return job ? S_OK : E_INVALIDARG; }

// The side copies the pointer to the job, not the job, so it must receive no more calls once
// FinishExport or AbortExport has deleted it.
HRESULT CIEKvd40Plugin::GetExportSide(IOrvTransportSide** side, uint32_t, uint64_t job) {
  if (!side || !job) return E_INVALIDARG;
  *side = nullptr;
  try {
    auto* made = new CEKvd40TransportSide(JobOf<PackageExport>(job));
    made->AddRef();
    *side = made;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CIEKvd40Plugin::FinishExport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  PackageExport* finished = JobOf<PackageExport>(job);
  HRESULT result = S_OK;
  if (finished->target->kind == kEndpointDataObject && !finished->package.empty()) {
    result = GiveToDataObject(finished->target->data_object, finished->package);
  }
  // The job goes even when the data object refused the package, so the handle is dead after either
  // result.
  delete finished;
  return result;
}

// Drops a parked package undelivered; bytes that End already wrote to a stream stay there.
HRESULT CIEKvd40Plugin::AbortExport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  delete JobOf<PackageExport>(job);
  return S_OK;
}

HRESULT CIEKvd40Plugin::BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t,
                                    uint32_t* state, uint64_t* job) {
  if (!document || !state || !job || !HasEndpoint(source, true)) return E_INVALIDARG;
  auto* opened = new (std::nothrow) PackageImport;
  if (!opened) return E_OUTOFMEMORY;
  HRESULT result;
  try {
    result = ReadSource(*source, &opened->package);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(result)) result = opened->reader.Open(opened->package.data(), opened->package.size());
  if (FAILED(result)) {
    delete opened;
    return result;
  }
  if (progress) progress->QueryInterface(IID_IOrvProgress, reinterpret_cast<void**>(&opened->progress));
  *state |= kImportCentres;
  if (opened->reader.Flags() & kPackageOwnPlacement) *state |= kImportKeepsPlacement;
  // Only one import is current. Starting another deletes an unended earlier one, whose job value
  // is then invalid; a failed start returns above and leaves it alone.
  delete current_;
  current_ = opened;
  *job = reinterpret_cast<uintptr_t>(opened);
  return S_OK;
}

HRESULT CIEKvd40Plugin::PrepareImport(intptr_t, uint32_t, uint64_t job) { return job ? S_OK : E_INVALIDARG; }

HRESULT CIEKvd40Plugin::GetSourcePages(void** pages, uint32_t* count) {
  if (!pages || !count) return E_INVALIDARG;
  if (!current_) return E_UNEXPECTED;
  // The caller gets a pointer into the reader's own table: it must not free it, nor use it after
  // the import has ended or been replaced.
  const std::vector<PackagePage>& table = current_->reader.Pages();
  *pages = const_cast<PackagePage*>(table.data());
  *count = static_cast<uint32_t>(table.size());
  return S_OK;
}

HRESULT CIEKvd40Plugin::SetImportOption(uint32_t, intptr_t, uint32_t, uint64_t) { return S_FALSE; }

HRESULT CIEKvd40Plugin::RunImport(IOrvTransportCore* core, void* channel, const RECT*, void*, const SIZE*, uint32_t,
                                  uint64_t job) {
  if (!core || !job) return E_INVALIDARG;
  PackageImport& import = *JobOf<PackageImport>(job);
  // Every run reads from the first packet.
  HRESULT result = import.reader.Open(import.package.data(), import.package.size());
  if (FAILED(result)) return result;
  if (import.progress) import.progress->ShowBar(1);
  KimPacketImages images;
  RunTimeRecord record;
  const uint32_t count = import.reader.PacketCount();
  for (uint32_t i = 0; SUCCEEDED(result); ++i) {
    try {
      result = import.reader.Next(&record, &images);
    } catch (const std::bad_alloc&) {
      result = E_OUTOFMEMORY;
    }
    // S_FALSE from Next marks the end of the packets. It counts as success, so the loop condition
    // alone would not stop on it.
    if (result != S_OK) break;
    // The handle is taken before the send, so releasing it does not depend on what the receiver
    // does to the record.
    HIMAGE image = RecordImage(record.data(), record.size());
    result = core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0, channel);
    // The receiver keeps a reference or a copy of its own.
    DeleteImage(&image);
    if (import.progress) {
      // Counts from zero: four packets report 0, 0.25, 0.5 and 0.75.
      const float fraction = static_cast<float>(i) / static_cast<float>(count);
      import.progress->Step(&fraction, nullptr, nullptr);
    }
  }
  // The normal end leaves S_FALSE from Next, which becomes S_OK; a failure passes through. S_FALSE
  // from SendRecord does not end the run.
  return result == S_FALSE ? S_OK : result;
}

HRESULT CIEKvd40Plugin::EndImport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  PackageImport* ended = JobOf<PackageImport>(job);
  // Clears the pointer before the deletion, otherwise the next BeginImport or the destructor would
  // delete the same import again.
  if (ended == current_) current_ = nullptr;
  delete ended;
  return S_OK;
}

}  // namespace vexport
