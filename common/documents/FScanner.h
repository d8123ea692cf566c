#pragma once
// TBaseScanner: searches folders (or whole drives) for files matching a list of masks, or
// for matching entries inside ZIP archives, on a worker thread (TScanThread). Every event
// runs on the owner's thread while the worker waits; see ScanDispatcher.h for how the owner
// supplies that thread.
//
// Entry attributes on this platform: a folder carries faDirectory, a regular file faArchive;
// no write permission for the owner adds faReadOnly, a name starting with "." faHidden;
// sockets, devices, FIFOs and dangling links are faSysFile; faVolumeID never occurs.
// Symbolic links report what they point to, and a link to a folder is never walked.
//
// The worker lists folders ahead and hands its events over in batches (at most 512, at least
// every 50 ms); the owner's thread runs them in order while the worker waits. A stop takes
// effect before the next directory entry's events, so the counts are exactly those of the
// events delivered. A folder reported through NotifyOnNewDir is walked only after its event
// has been handled.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "documents/DosDateTime.h"
#include "documents/FileMask.h"
#include "documents/ScanDispatcher.h"
#include "documents/ScanDrives.h"
#include "documents/WorkSharer.h"
#include "platform/EnumSet.h"
#include "platform/Errors.h"

namespace pakton {

class EScannerError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

enum class TScanStrategy {
  ssGlobal,         // every drive of the kinds in ScanDrives
  ssSpecifiedDisk,  // the drive that holds Directory
  ssSpecifiedDir,   // the folders in Directory, separated by ";"
};

enum class TFileAttribute {
  tfaReadOnly, tfaHidden, tfaSysFile, tfaVolumeID, tfaDirectory, tfaArchive, tfaAnyFile
};

enum class TThreadPriority {
  tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical
};

using TScanDrives = TEnumSet<TScanDrive>;
using TFileAttributes = TEnumSet<TFileAttribute>;

// Attribute bits of a reported entry, and of the filter.
inline constexpr int faReadOnly = 1;
inline constexpr int faHidden = 2;
inline constexpr int faSysFile = 4;
inline constexpr int faVolumeID = 8;
inline constexpr int faDirectory = 16;
inline constexpr int faArchive = 32;
// The filter "all": any entry that is not a folder.
inline constexpr int faAnyFile = 0x3F;

// [tfaAnyFile] or any set containing it gives faAnyFile; otherwise the members' bits summed.
int AttributeBits(TFileAttributes attributes);

class TBaseScanner;

// One file (or folder) found: its name, the folder it lies in as the scan reached it, its
// attribute bits, its size in bytes (0 for a folder) and its last-write time in local time,
// to the 2 seconds of the DOS form.
using TDoFileFound = std::function<void(TBaseScanner& sender, const std::string& name,
                                        const std::string& path, int attr, int64_t size,
                                        TDateTime dateTime)>;
// One matching entry inside a ZIP archive; attr, size and dateTime are the archive's, and
// zipEntryName is the entry's name without its folders.
using TDoZipFileFound = std::function<void(TBaseScanner& sender, const std::string& zipName,
                                           const std::string& zipPath, int attr, int64_t size,
                                           TDateTime dateTime, const std::string& zipEntryName)>;
// Progress, once per folder entered: entries reported so far, their size, the folder.
using TDoProcess = std::function<void(TBaseScanner& sender, int64_t count, int64_t size,
                                      const std::string& current, int64_t currentSize,
                                      int64_t currentPos)>;
using TDoProcessDone = std::function<void(TBaseScanner& sender, int64_t count, int64_t size)>;

// The published settings of a scanner, with the defaults of a new one; a scan works on a
// copy taken when it starts.
struct TScanSettings {
  // ssSpecifiedDir: folders separated by ";"; ssSpecifiedDisk: a path on the drive to walk.
  std::string Directory = "/";
  std::string Files = "*";  // masks separated by ";"
  bool IncludeZip = false;  // list matching entries of ZIP archives instead of files
  TScanStrategy ScanStrategy = TScanStrategy::ssGlobal;
  TScanDrives ScanDrives{TScanDrive::sdHard, TScanDrive::sdCDROM, TScanDrive::sdRAM,
                         TScanDrive::sdNetwork};
  TFileAttributes Attributes{TFileAttribute::tfaArchive};
  bool NotifyOnNewDir = false;  // also report every folder met
  bool Recursive = true;
  // Leave out an entry whose time the DOS form cannot hold, instead of failing the scan.
  bool SkipUndatable = false;
  // Raising the priority above normal needs the right to do so; without it the worker
  // runs at normal priority.
  TThreadPriority Priority = TThreadPriority::tpTimeCritical;
};

// The worker of one scan. It holds its own copy of the settings and the results. Owned by
// its scanner through a shared pointer, which a running event call also takes, so that a
// handler destroying the scanner does not end the worker under the call.
class TScanThread : public std::enable_shared_from_this<TScanThread> {
public:
  // onDone runs on the owner's thread when the walk has ended (complete, stopped or failed).
  TScanThread(const TScanSettings& settings, TBaseScanner& owner, TScanDispatcher& dispatcher,
              std::function<void()> onDone);
  // Joins the worker; a worker still waiting for its owner gives up and ends without onDone.
  ~TScanThread();
  TScanThread(const TScanThread&) = delete;
  TScanThread& operator=(const TScanThread&) = delete;

  void Start();
  // Asks the walk to end before its next directory entry.
  void Terminate() { FTerminated.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return FTerminated.load(std::memory_order_relaxed); }
  // Owner's thread: the scanner is being destroyed; no event reaches it any more.
  void OwnerGone();
  bool Orphaned() const { return FOrphaned; }

  // Read on the owner's thread, in an event or after the end.
  int GetStatus() const { return FStatus; }  // 0, or -1 after a failure
  const std::string& Current() const { return FCurrent; }  // the folder; after a failure, the message
  uint32_t Count() const { return FCount; }
  int64_t Size() const { return FSize; }

private:
  struct TEntry;
  struct TListing;
  struct TPendingEvent;
  struct TLink;
  struct TAbandoned {};

  void Execute();
  void Walk();
  void WalkDrive(const std::string& root, const std::vector<TMount>& mounts);
  void WalkFolder(const std::string& folder, const TEntry* expected);
  std::shared_ptr<TListing> ListFolder(const std::string& folder, const TEntry* expected);
  static bool StatEntry(int folderFd, TEntry& entry);
  bool Qualifies(const TEntry& entry) const;
  void SearchZip(const std::shared_ptr<const TListing>& listing, size_t index);
  void QueueProcess(const std::string& folder);
  void QueueFile(const std::shared_ptr<const TListing>& listing, size_t index,
                 const std::string& zipEntryName = {});
  void Queue(TPendingEvent&& event);
  void Flush();
  void RunEvents(const std::vector<TPendingEvent>& events);
  void Synchronize(const std::function<void()>& call);
  void Abandon();

  const TScanSettings FSettings;
  const int FAttributeBits;
  TMaskList FMasks;
  TBaseScanner& FOwner;
  TScanDispatcher& FDispatcher;
  std::function<void()> FOnDone;
  std::shared_ptr<TLink> FLink;
  std::atomic<bool> FTerminated{false};
  bool FOrphaned = false;  // owner's thread only
  std::unordered_set<std::string> FOtherMounts;  // not entered during a drive walk
  std::vector<TPendingEvent> FPending;  // events not yet handed to the owner
  bool FEntryStart = false;             // the next queued event begins a new entry
  std::chrono::steady_clock::time_point FLastHandOver = std::chrono::steady_clock::now();

  uint32_t FCount = 0;
  int64_t FSize = 0;
  std::string FCurrent;
  int FStatus = 0;
  std::unique_ptr<TWorkSharer> FSharer;  // created on the worker, which alone uses it
  std::thread FThread;
};

// The scanner component. Owner's thread only, except where noted.
class TBaseScanner : public TScanSettings {
public:
  // dispatcher must outlive the scanner.
  explicit TBaseScanner(TScanDispatcher& dispatcher);
  // Stops a running scan without waiting for its events; none of them runs afterwards.
  // A handler may destroy its own scanner (a dialog closing itself when the scan ends), as
  // long as it touches neither the scanner nor its own captures afterwards.
  virtual ~TBaseScanner();
  TBaseScanner(const TBaseScanner&) = delete;
  TBaseScanner& operator=(const TBaseScanner&) = delete;

  // A new scanner binds OnProcess and OnFileFound to DoProcess and DoFileFound; assigning
  // them replaces that binding.
  TDoProcess OnProcess;
  TDoProcessDone OnProcessDone;
  TDoFileFound OnFileFound;
  TDoZipFileFound OnZipFileFound;

  // Starts a scan with the current settings; does nothing while one runs. Throws
  // EScannerError when the worker cannot start (a thread limit).
  void Scan();
  // Asks a running scan to end soon; OnProcessDone still comes, with the counts reached.
  void Stop();
  // True from Scan until OnProcessDone has returned.
  bool InProcess() const { return FThread != nullptr; }
  // The running scan's worker, also inside OnProcessDone (where GetStatus tells whether the
  // scan failed and Current holds the message); null when idle.
  const TScanThread* ScanThread() const { return FThread.get(); }

protected:
  virtual void DoProcess(int64_t count, int64_t size, const std::string& current,
                         int64_t currentSize, int64_t currentPos);
  virtual void DoFileFound(const std::string& name, const std::string& path, int attr,
                           int64_t size, TDateTime dateTime);

private:
  void ScanDone();

  TScanDispatcher& FDispatcher;
  std::shared_ptr<TScanThread> FThread;
};

}  // namespace pakton
