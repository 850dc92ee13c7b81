// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/html_text_layout.h"

#include <cstddef>

namespace kba::runtime {
namespace {

// Walks the measured runs from front to back and edits the vector in place to fit a maximum width.
// LayOut takes one run, places it, breaks it at a space or cuts it with an ellipsis, and answers
// the index to go on with. Splitting and cutting insert or erase runs, so indices are carried
// along rather than iterators. The width and run count of the line being filled are shared by
// these steps and return to zero when a line ends. Runs must be measured beforehand, since the
// first fit test reads their stored width.
constexpr int kNoLimit = -1;

class HtmlLayout {
 public:
  HtmlLayout(std::vector<HtmlRun>& runs, int max_width, HtmlMeasurer& measurer)
      : runs_(runs), max_width_(max_width), measurer_(measurer) {}

  void Run() {
    for (size_t next = 0; next < runs_.size();) next = LayOut(next);
  }

 private:
  // Lays out one run and answers the index of the next run to lay out.
  size_t LayOut(size_t index) {
    // Stripping comes before the fit test so that the dropped spaces do not count. The very first
    // run of the text keeps its leading spaces.
    if (index > 0 && runs_[index - 1].line_end) DropLeadingSpaces(runs_[index]);
    if (Fits(runs_[index].width)) return Place(index);
    if (runs_[index].style.wrap) return Wrap(index);
    return CutWithEllipsis(index);
  }

  bool Fits(int width) const { return line_width_ + width <= max_width_; }

  int Width(const HtmlRun& run, int length) { return measurer_.Measure(run, run.text, length).cx; }

  void DropLeadingSpaces(HtmlRun& run) {
    int spaces = 0;
    while (spaces < run.length && run.text[spaces] == L' ') ++spaces;
    if (spaces == 0) return;
    run.text += spaces;
    run.length -= spaces;
    MeasureHtmlRun(run, measurer_);
  }

  size_t Place(size_t index) {
    line_width_ += runs_[index].width;
    ++runs_on_line_;
    if (runs_[index].line_end || index + 1 == runs_.size()) StartLine();
    return index + 1;
  }

  void StartLine() {
    line_width_ = 0;
    runs_on_line_ = 0;
  }

  // Splits the run after `length` characters; the rest follows as a run of its own that
  // keeps the line end.
  void Split(size_t index, int length) {
    // The copy takes over the line end, so it must be made before the first part's flag is
    // cleared.
    HtmlRun rest = runs_[index];
    rest.text += length;
    rest.length -= length;
    runs_[index].length = length;
    runs_[index].line_end = false;
    MeasureHtmlRun(runs_[index], measurer_);
    MeasureHtmlRun(rest, measurer_);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(rest));
  }

  static int SkipSpaces(const HtmlRun& run, int at) {
    while (at < run.length && run.text[at] == L' ') ++at;
    return at;
  }

  static int WordEnd(const HtmlRun& run, int at) {
    while (at < run.length && run.text[at] != L' ') ++at;
    return at;
  }

  // The longest prefix, ending just after a space, that fits on the line; 0 when none does.
  int FittingPrefix(const HtmlRun& run) {
    int fitting = 0;
    for (int at = SkipSpaces(run, 0);;) {
      const int end = WordEnd(run, at);
      // The space after a word counts towards the width, and a last word without one never joins
      // the prefix. At 10 per character and a limit of 50, "ab cd ef" gives 3: "ab " takes 30, "ab
      // cd " would take 60.
      if (end >= run.length || !Fits(Width(run, end + 1))) return fitting;
      fitting = end + 1;
      at = SkipSpaces(run, fitting);
    }
  }

  size_t Wrap(size_t index) {
    if (const int prefix = FittingPrefix(runs_[index])) {
      Split(index, prefix);
      runs_[index].line_end = true;
      return Place(index);
    }
    if (runs_on_line_ > 0) {
      // The line is closed before this run and the same index is laid out again. The run count is
      // then 0, so this branch cannot repeat for it.
      runs_[index - 1].line_end = true;
      StartLine();
      return index;
    }
    // Alone on its line and its first word is too wide: that word is cut with "...".
    const int word = WordEnd(runs_[index], SkipSpaces(runs_[index], 0));
    if (word < runs_[index].length) Split(index, word);
    // Ending the line here keeps DropRestOfLine from erasing the words just split off; they go on
    // on the next line.
    runs_[index].line_end = true;
    runs_[index].style.wrap = false;
    return CutWithEllipsis(index);
  }

  HtmlRun EllipsisRun(const HtmlRun& run, SIZE size) const {
    HtmlRun ellipsis;
    ellipsis.text = kHtmlEllipsis;
    ellipsis.length = kHtmlEllipsisLength;
    ellipsis.width = size.cx;
    ellipsis.height = size.cy;
    ellipsis.style = run.style;
    ellipsis.link = run.link;
    ellipsis.line_end = true;
    return ellipsis;
  }

  // Removes the runs after `index` up to and including the end of its line.
  void DropRestOfLine(size_t index) {
    size_t end = index;
    while (end < runs_.size() && !runs_[end].line_end) ++end;
    // Without a further line end, the last run closes the range.
    if (end == runs_.size()) --end;
    const auto first = runs_.begin() + static_cast<std::ptrdiff_t>(index) + 1;
    runs_.erase(first, runs_.begin() + static_cast<std::ptrdiff_t>(end) + 1);
  }

  size_t CutWithEllipsis(size_t index) {
    const SIZE ellipsis = measurer_.Ellipsis(runs_[index]);
    if (!Fits(ellipsis.cx)) {
      // Later lines go as well, and answering the new size ends the loop in Run.
      runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(index), runs_.end());
      return runs_.size();
    }
    HtmlRun& run = runs_[index];
    // At least one character gives way to the ellipsis. At 10 per character, an ellipsis of 30 and
    // an empty line of 50, "abcdef" goes down from 5 to 2 and becomes "ab...".
    int kept = run.length > 0 ? run.length - 1 : 0;
    while (kept > 0 && !Fits(Width(run, kept) + ellipsis.cx)) --kept;
    DropRestOfLine(index);
    HtmlRun mark = EllipsisRun(runs_[index], ellipsis);
    if (kept == 0) {
      runs_[index] = std::move(mark);
    } else {
      runs_[index].length = kept;
      runs_[index].line_end = false;
      MeasureHtmlRun(runs_[index], measurer_);
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(++index), std::move(mark));
    }
    StartLine();
    return index + 1;
  }

  std::vector<HtmlRun>& runs_;
  const int max_width_;
  HtmlMeasurer& measurer_;
  int line_width_ = 0;
  int runs_on_line_ = 0;
};

}  // namespace

void MeasureHtmlRun(HtmlRun& run, HtmlMeasurer& measurer) {
  const SIZE size = measurer.Measure(run, run.text, run.length);
  run.width = size.cx;
  run.height = size.cy;
}

void LayoutHtmlRuns(std::vector<HtmlRun>& runs, int max_width, HtmlMeasurer& measurer) {
  if (max_width == kNoLimit) return;
  HtmlLayout(runs, max_width, measurer).Run();
}

}  // namespace kba::runtime
