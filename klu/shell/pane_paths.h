// SPDX-License-Identifier: GPL-3.0-or-later
// The folders that browser panes carry over a rebuild of the Manager's layout: while the old
// panes are destroyed each one adds its folder at the front, and while the new ones are created
// each takes the front folder, so that the pane destroyed last gives its folder to the first
// new one. The main frame owns the list and says when it collects and when it restores.
#pragma once

#include <list>

#include "platform/win/types.h"

struct IKluPath;

class CPanePathList {
 public:
  CPanePathList() = default;
  CPanePathList(const CPanePathList&) = delete;
  CPanePathList& operator=(const CPanePathList&) = delete;
  ~CPanePathList() { ReleaseAll(); }

  // Keeps a reference of its own at the front; nothing for null.
  void Add(IKluPath* path);
  // Hands the front folder with its reference over; null when none is left.
  void Take(IKluPath** out);
  // Releases every folder.
  void ReleaseAll();
  BOOL IsEmpty() const;

 private:
  struct Entry {
    IKluPath* path;
    bool removed;
  };
  std::list<Entry> m_entries;
  // While a walk runs, removals only mark their entries.
  bool m_bWalking = false;
};

// What a browser pane asks of the owner of the list.
class IPanePathCarrier {
 public:
  virtual BOOL IsCollectingPanePaths() const = 0;
  virtual BOOL IsRestoringPanePaths() const = 0;
  virtual void AddPanePath(IKluPath* path) = 0;
  virtual void TakePanePath(IKluPath** out) = 0;

 protected:
  ~IPanePathCarrier() = default;
};

// The main frame registers itself while it exists; null otherwise.
void SetPanePathCarrier(IPanePathCarrier* carrier);
IPanePathCarrier* GetPanePathCarrier();
