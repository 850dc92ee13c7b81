// SPDX-License-Identifier: GPL-3.0-or-later
// The raster editor's document: the image file the editor view shows. One page of the file
// at a time is edited in a tiled engine document; the file's other pages, its metadata, its
// colour profile and its save settings stay beside it, so that saving writes a whole file.
// Every change goes through an edit transaction that claims kinds of change and ends as an
// undo step (or is put back); the document owns the undo history.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/tie_document.h"
#include "kba/tie_layer_info.h"
#include "kba/tie_references.h"
#include "klu/editor/shared_image.h"
#include "klu/editor/tool_state.h"
#include "klu/editor/undo_history.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IKdaItem;

// The settings a document takes from the application when a page opens.
struct SKluDocumentOptions {
  std::wstring scratchFolder;      // "EditorScratchPath"; empty: the user's temporary folder
  int undoMinSteps = 1;            // "UndoMinSteps", 0 to 100
  int undoMemoryLimitMB = 2048;    // "ScratchMaxUsageForUndoInMB"
  int imageQuality = 3;            // "ImageQuality", 0 to 3
};

// What the document asks of the editor view that owns it.
class IKluDocumentOwner {
 public:
  virtual SKluDocumentOptions DocumentOptions() = 0;
  // The change notice: tools, status panes, caption and capabilities; a size change zooms
  // the view to fit.
  virtual void NotifyToolsDocumentChanged(int kinds, int sizeChanged) = 0;
  virtual void ShowImageInfo() = 0;
  virtual void UpdateTitle() = 0;
  virtual void UpdateCapabilities() = 0;
  virtual void ZoomToFit() = 0;
  // Tools and their state.
  virtual bool IsToolAvailable(int toolId) = 0;
  virtual int CurrentToolId() = 0;
  virtual void SelectTool(int toolId) = 0;
  // The undoable tools write their geometry into the record, and take it back.
  virtual void WriteToolGeometry(SKluToolState& record) = 0;
  virtual void RestoreToolGeometry(const SKluToolState& record) = 0;
  // The option bar shows the temporary layer's blend mode and opacity again.
  virtual void SyncLayerOptions() = 0;
  // A committed change of the selection, for the modeless filter dialog's preview.
  virtual void RefreshFilterDialogMask() = 0;
  // The feather, in pixels, that the selection tools give a mask before it is combined with the
  // selection (0: a hard edge).
  virtual int MaskFeather() = 0;
  // The engine document's notifications (on the engine's threads).
  virtual void OnEngineCallback(ETIECallbackReason reason, void* data) = 0;
  // Saving: the window the save's questions belong to, a numbered message box, and the
  // view's file path becoming the path written.
  virtual HWND DocumentWindow() = 0;
  virtual void ShowMessage(unsigned textId) = 0;
  virtual void SetFilePath(const wchar_t* path) = 0;
  // The path of the file the document shows; empty for a picture never saved.
  virtual std::wstring DocumentFilePath() = 0;

 protected:
  ~IKluDocumentOwner() = default;
};

class CKluImageDocument {
 public:
  using Undo = CKluUndoHistory;

  // An open edit: the kinds it claims, what it changed, and the state before it (the parts of
  // the step that was current when it began).
  struct EditTransaction {
    int kinds = 0;
    int appendixCount = 0;
    int mergeId = -1;
    int imageChanged = 0;
    SKluUndoStep before;
    int temporaryLayerChanged = 0;
    int selectionChanged = 0;
    int extendedDataChanged = 0;
  };

  explicit CKluImageDocument(IKluDocumentOwner* owner);
  ~CKluImageDocument();
  CKluImageDocument(const CKluImageDocument&) = delete;
  CKluImageDocument& operator=(const CKluImageDocument&) = delete;

  // ---- The document and its pages ----
  // Takes over a loaded image with all its pages (the caller's reference) and opens page 1.
  HRESULT AttachImage(HIMAGE image);
  // 1 when page n is already open.
  HRESULT OpenPage(int n);
  HRESULT ClosePage(int writeBack);
  HRESULT DeletePage();
  HRESULT Close();
  void NotifyChanged(int kinds, int sizeChanged);
  // A new reference to the editable copy of the extended data.
  HRESULT GetEditableExtendedData(HIMAGE* out);
  // A media item over the document for metadata readers and writers: writable when the edit
  // given holds the extended data, whose values flow back into the document once the item is
  // released for the last time (the edit cannot be committed before). Without an edit it
  // only reads.
  HRESULT CreateMediaItem(EditTransaction* transaction, IKdaItem** out);
  class ItemInfoAppendix;
  HRESULT SetExtendedData(HIMAGE image);
  // Writes the file: in place through the shared save routine (metadata only for a camera
  // RAW file whose metadata alone changed), or else in the format and with the options chosen
  // on the filter dialog's Format page, starting from the format the path's extension names
  // (a different format takes its own extension). 1 when a file was written, 0 otherwise.
  int SaveToFile(const wchar_t* path, int inPlace);
  // Writes a web copy in the format chosen on the filter dialog's web page, starting from
  // JPEG; the document then stands for the file written as after SaveToFile. 1 when a file
  // was written, 0 otherwise (the document keeps its path and modified state).
  int SaveForWeb(const wchar_t* path);

  bool IsOpen() const { return engine_ != nullptr && pageNumber_ > 0; }
  bool IsModified() const { return sourceChanged_ || imageModified_ || extendedDataModified_; }
  int SourceChanged() const { return sourceChanged_; }
  int ImageModified() const { return imageModified_; }
  int ExtendedDataModified() const { return extendedDataModified_; }
  HIMAGE SourceImage() const { return source_; }
  HIMAGE ExtendedDataImage() const { return extendedData_; }
  int PageNumber() const { return pageNumber_; }
  CTIEDocument* Engine() const { return engine_; }
  // Counts the page engines made so far: a new value means another page or document, even
  // where the new engine took the address of the one that went.
  unsigned EngineSerial() const { return engineSerial_; }
  int HeldKinds() const { return held_; }
  int PristineCounter() const { return pristineCounter_; }
  const Undo& History() const { return undo_; }
  const tagKbaFormatInfo& FormatInfo() const { return formatInfo_; }

  // ---- Exchange with bitmap-core images ----
  bool MakeBufferDescriptor(HIMAGE image, STIEImageDataBufferEx& buffer);
  HRESULT ReshapePageImage(SIZE size, TIEImageBufferType type, int withAlpha);
  HRESULT WriteBackPage();
  HRESULT CopyOutBackground(HIMAGE* out);
  HRESULT CopyOutRegion(HIMAGE* out, const RECT& rect, int plainMemory);
  HRESULT CopyOutSelectionMask(HIMAGE* out);
  HRESULT CopyExtendedDataTo(HIMAGE image);
  HRESULT SetBackground(ITIEImage* image, ITIEAlpha* alpha, int resizeAllowed, int* sizeChanged, int* sizeChanged2);
  static bool ConvertPagesForEditing(HIMAGE* source);
  HRESULT SetMergeValue(EditTransaction* transaction, int value);
  static HRESULT ReleaseImage(HIMAGE* image);
  HRESULT GetSize(SIZE& size);
  HRESULT GetType(TIEImageBufferType& type, int& hasAlpha);
  HRESULT BeginUpdate();
  HRESULT EndUpdate();
  HRESULT CopyBackgroundTo(STIEImageDataBufferEx* buffer);
  HRESULT CopyBlendedTo(STIEImageDataBufferEx* buffer, int demultiply);
  // S_OK when a temporary layer exists, S_FALSE when none (the engine's convention).
  HRESULT TemporaryLayerExists();
  // The temporary layer's kind; none without an engine document or a layer.
  ETIETemporaryLayerType GetTemporaryLayerType();
  // The queries of the temporary layer answer E_UNEXPECTED without an engine document, and
  // pass the engine's answer on otherwise (E_UNEXPECTED without a layer of the kind asked).
  HRESULT GetTemporaryLayerSize(SIZE& size);
  // The drop shadow of a floating image, text or symbol layer.
  HRESULT GetLayerEffects(STIELayer_EffectsInfo& info);
  // The placement of a floating image, text or symbol layer, in document pixels.
  HRESULT GetFloatingWarp(STIELayer_FloatingImage_WarpInfo& info);
  HRESULT GetFloatingText(STIELayer_FloatingText_TextInfo& info);
  // The font height (0 when none) for which a floating text fills `size` in the directions
  // asked; `size` then holds the text's measured size. S_FALSE when no direction is asked.
  HRESULT CheckFloatingTextTool(const STIEDoubleSize& unused, STIEDoubleSize& size, int& fontHeight, int fitWidth,
                                int fitHeight);
  HRESULT GetGradient(STIELayer_GradualFilter_GradientInfo& info);
  HRESULT GetSelectionPosition(POINT& position);
  HRESULT QueryBackgroundCopy(TIEImageAndAlphaRef& copy);
  HRESULT QuerySelectionCopy(TIERef<ITIEAlpha>& copy, POINT& offset);

  // ---- Edit transactions ----
  HRESULT BeginEdit(EditTransaction** out, int kinds);
  HRESULT BackgroundImage_Update(EditTransaction* transaction, STIEImageDataBufferEx* buffer);
  HRESULT ReplaceBackgroundFromImage(EditTransaction* transaction, HIMAGE image);
  HRESULT Document_ConvertToType(EditTransaction* transaction, TIEImageBufferType type, int withAlpha);
  HRESULT ReplaceBackground(EditTransaction* transaction, ITIEImage* image, ITIEAlpha* alpha);
  HRESULT Background_Flatten(EditTransaction* transaction, int option, COLORREF colour);
  HRESULT CommitTemporaryLayer(EditTransaction* transaction);
  HRESULT TemporaryLayer_InitAsFilterResult(EditTransaction* transaction);
  HRESULT TemporaryLayer_UpdateImageAndAlpha(EditTransaction* transaction, STIEImageDataBufferEx* image,
                                             STIEImageDataBufferEx* alpha);
  HRESULT TemporaryLayer_Discard(EditTransaction* transaction);
  HRESULT TemporaryLayer_InitAsFloatingImage(EditTransaction* transaction);
  HRESULT TemporaryLayer_InitAsFloatingText(EditTransaction* transaction);
  HRESULT TemporaryLayer_InitAsFloatingSymbol(EditTransaction* transaction);
  HRESULT TemporaryLayer_InitAsGradualFilter(EditTransaction* transaction);
  // The gradual filter's line, colour and band; the edit must hold the temporary layer.
  HRESULT TemporaryLayer_SetGradient(EditTransaction* transaction, const STIELayer_GradualFilter_GradientInfo& info);
  HRESULT TemporaryLayer_SetOpacity(EditTransaction* transaction, float opacity);
  HRESULT TemporaryLayer_SetImageBlendMode(EditTransaction* transaction, ETIEImageBlendMode mode);
  // The drop shadow of the floating layer; the edit must hold the temporary layer.
  HRESULT TemporaryLayer_SetEffectsInfo(EditTransaction* transaction, const STIELayer_EffectsInfo& info);
  // The floating image, text or symbol layer's placement, its natural rectangle again, and the
  // feather of its edge; the edit must hold the temporary layer.
  HRESULT TemporaryLayer_FloatingImage_UpdateWarpInfo(EditTransaction* transaction,
                                                      const STIELayer_FloatingImage_WarpInfo& info);
  HRESULT TemporaryLayer_FloatingImage_ResetWarpInfo(EditTransaction* transaction);
  HRESULT TemporaryLayer_FloatingImage_SetAlphaBlur(EditTransaction* transaction, int radius);
  // The floating text or symbol layer's text record, and the record's font size taken from the
  // layer's present frame (drawn at once with `draw`).
  HRESULT TemporaryLayer_FloatingText_UpdateTextInfo(EditTransaction* transaction,
                                                     const STIELayer_FloatingText_TextInfo& info);
  HRESULT TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(EditTransaction* transaction, int draw);
  // A brush stroke's layer, and its dabs stamped into the layer's coverage (capped at each dab's
  // opacity when `opacityVaries`) or into the selection.
  HRESULT TemporaryLayer_InitAsBrushTool(EditTransaction* transaction, const STIEBrushToolConfig& config);
  HRESULT TemporaryLayer_DrawCirclesIntoAlpha(EditTransaction* transaction, ETIEBrushShape shape,
                                              const STIEBrushDrawer_DrawCircles_Circle* dabs, int count,
                                              int opacityVaries);
  HRESULT Selection_DrawCircles(EditTransaction* transaction, ETIEBrushShape shape,
                                const STIEBrushDrawer_DrawCircles_Circle* dabs, int count);
  HRESULT SelectNone(EditTransaction* transaction);
  HRESULT SelectAll(EditTransaction* transaction);
  HRESULT InvertSelection(EditTransaction* transaction);
  HRESULT CombineSelectionWithMask(EditTransaction* transaction, int mode, HIMAGE mask, POINT at);
  // CombineSelectionWithMask at the origin after a box blur of twice the owner's feather; the
  // caller's mask stays as it was.
  HRESULT CombineSelectionWithFeather(EditTransaction* transaction, int mode, HIMAGE mask);
  // The selected pixels' alpha becomes `opacity` (0 transparent, 1 opaque) weighted by the
  // selection; a document without alpha gains it first.
  HRESULT SetSelectionOpacity(EditTransaction* transaction, float opacity);
  HRESULT Selection_Replace(EditTransaction* transaction, ITIEAlpha* alpha, POINT origin);
  HRESULT Selection_SetPosition(EditTransaction* transaction, POINT position);
  HRESULT Selection_Align(EditTransaction* transaction);
  HRESULT Selection_Modify(EditTransaction* transaction, ITIEAlpha* alpha, POINT origin, int grow, int innerWidth,
                           int outerWidth, int feather, int smooth);
  // The selection filled, or the band along its edge filled, with the settings; pixel edits.
  HRESULT Selection_Fill(EditTransaction* transaction, const STIEFillConfig& config);
  HRESULT Selection_Stroke(EditTransaction* transaction, int innerWidth, int outerWidth, int feather,
                           const STIEFillConfig& config);
  HRESULT SetExtendedDataFromImage(EditTransaction* transaction, HIMAGE* image);
  HRESULT CopyExtendedDataFrom(EditTransaction* transaction, HIMAGE source);
  HRESULT ReplaceImage(EditTransaction* transaction, HIMAGE image, bool keepType);
  // A filter's result shown as the temporary layer over the background.
  HRESULT ShowImageAsFilterResult(EditTransaction* transaction, HIMAGE image, float opacity, ETIEImageBlendMode mode);
  // A result of the document's size goes through the temporary layer (kinds 2 and 4), one of
  // another size replaces the image.
  HRESULT ApplyImage(EditTransaction* transaction, HIMAGE image, bool keepType);
  void SyncSourceImage();

  // ---- Undo history: recording ----
  HRESULT CommitEdit(EditTransaction** transaction, const wchar_t* title);
  HRESULT CommitEdit(EditTransaction** transaction, unsigned titleId);
  HRESULT AbortEdit(EditTransaction** transaction);
  HRESULT RecordStep(const wchar_t* title, int kinds, int mergeId);
  HRESULT RecordToolStep(unsigned titleId, int mergeId);
  void ClearUndo();
  HRESULT TrimUndo();
  HRESULT ResetUndo();
  HRESULT ResetUndoIfEmpty();

  // ---- Undo history: stepping ----
  HRESULT ApplySteps(int n, bool undo);
  HRESULT UndoSteps(int n) { return ApplySteps(n, true); }
  HRESULT RedoSteps(int n) { return ApplySteps(n, false); }
  void CaptureToolState(SKluToolState& record);
  void RestoreToolState(const SKluToolState& record);
  void MarkReachable() { undo_.MarkReachable(held_); }
  void MarkSaved();
  // Marks the document and all steps modified (true), or the present state saved (false).
  void SetDocumentModified(bool modified);
  int UndoReach() const { return undo_.UndoReach(held_); }
  int RedoReach() const { return undo_.RedoReach(held_); }
  // The names of the steps within reach, newest first.
  int ListUndoNames(std::vector<std::wstring>& names) const { return undo_.ListUndoNames(held_, names); }
  int ListRedoNames(std::vector<std::wstring>& names) const { return undo_.ListRedoNames(held_, names); }

 private:
  // The checks every guarded operation makes first.
  HRESULT CheckEdit(EditTransaction* transaction, int kinds) const;
  // Runs a guarded engine call and notes its change flags on success.
  template <typename Call>
  HRESULT Guarded(EditTransaction* transaction, int kinds, int* flag, Call call);
  HRESULT PaintThroughEngine(const std::function<HRESULT()>& paint);
  HRESULT SelectionOperation(EditTransaction* transaction, ETIESelectionOperation operation);
  // A new temporary layer of the engine's kind; E_UNEXPECTED while one exists.
  template <typename Init>
  HRESULT InitTemporaryLayer(EditTransaction* transaction, Init init);
  HRESULT WriteExtendedData(EditTransaction* transaction, HIMAGE* image);
  // The open page's pixels (and alpha) into the page image.
  HRESULT CopyEngineToPage();
  void ReleaseEngine();
  // The save's common steps around `write`, which writes the reference and answers the path
  // written, or empty when nothing was written.
  int Save(const wchar_t* path, const std::function<std::wstring(HIMAGE)>& write);
  std::wstring WriteInPlace(HIMAGE reference, const wchar_t* path);
  // Through the filter dialog's page, starting from the format.
  std::wstring WriteWithFormat(HIMAGE reference, const wchar_t* path, int pageId, UINT formatId);
  HRESULT InstallPage(HIMAGE page);
  void EndTransaction(EditTransaction** transaction);
  HRESULT RestoreFromTransaction(EditTransaction& transaction, int* sizeChanged);
  // The parts a new step starts from: the current step's, or nothing for an empty history.
  HRESULT StartingPoint(SKluUndoStep& start, bool& hasStart);
  HRESULT CollectStepParts(const SKluUndoStep& start, bool hasStart, int kinds, SKluUndoStep& step);
  bool CanMerge(int mergeId, int kinds) const;
  HRESULT PutBackStep(const SKluUndoStep& target, int held, int kinds, int* sizeChanged);
  // The step's temporary layer with its drop shadow.
  HRESULT PutBackTemporaryLayer(const SKluUndoStep& step);
  static void EngineCallback(ETIECallbackReason reason, void* data, void* userData);

  IKluDocumentOwner* owner_;
  Undo undo_;
  int pristineCounter_ = -1;
  int sourceChanged_ = 0;
  int imageModified_ = 0;
  int extendedDataModified_ = 0;
  HIMAGE source_ = 0;
  HIMAGE extendedData_ = 0;
  HIMAGE editableExtendedData_ = 0;
  int pageNumber_ = 0;
  HIMAGE pageImage_ = 0;
  CTIEDocument* engine_ = nullptr;
  unsigned engineSerial_ = 0;
  tagKbaFormatInfo formatInfo_{};
  int undoMinSteps_ = 1;
  int undoMemoryLimitMB_ = 256;
  int held_ = 0;
};
