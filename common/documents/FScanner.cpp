#include "documents/FScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "archives/ZipDirectory.h"

namespace pakton {

// Shared by the worker and the calls it posts, which may outlive both worker and scanner.
struct TScanThread::TLink {
  std::atomic<uint32_t> Handled{0};   // moves when a posted call has run, or on abandon
  std::atomic<bool> Abandoned{false};  // set on the owner's thread when the worker's state goes
  std::exception_ptr Error;            // thrown by an event handler, for the worker
};

struct TScanThread::TEntry {
  std::string Name;
  int Attr = 0;
  int64_t Size = 0;
  std::time_t WriteTime = 0;
  bool RealFolder = false;  // a folder, not reached through a symbolic link
  dev_t Device = 0;
  ino_t Inode = 0;
};

struct TScanThread::TListing {
  std::string Folder;
  std::vector<TEntry> Entries;
};

// An event the worker has prepared; the owner's thread raises it.
struct TScanThread::TPendingEvent {
  enum class TKind { ekProcess, ekFile, ekZipFile, ekFailure };
  TKind Kind;
  std::string Text;  // ekProcess: the folder; ekZipFile: the entry name; ekFailure: the message
  std::shared_ptr<const TListing> Listing;  // ekFile, ekZipFile: the entry's folder
  size_t Index = 0;
  TDateTime DateTime{};
  bool Checkpoint = false;  // the first event of a directory entry: a stop takes effect here
};

namespace {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

int AttributesOf(const std::string& name, const struct stat& info) {
  int attr = S_ISDIR(info.st_mode) ? faDirectory : S_ISREG(info.st_mode) ? faArchive : faSysFile;
  if (!(info.st_mode & S_IWUSR)) attr |= faReadOnly;
  if (name.front() == '.') attr |= faHidden;
  return attr;
}

// Thread priorities are nice values of the thread on Linux.
void ApplyPriority(TThreadPriority priority) {
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  // Raising fails without the right to do so, which leaves the thread at normal priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice[static_cast<int>(priority)]);
}

}  // namespace

int AttributeBits(TFileAttributes attributes) {
  if (attributes.Contains(TFileAttribute::tfaAnyFile)) return faAnyFile;
  static constexpr std::pair<TFileAttribute, int> kBits[] = {
      {TFileAttribute::tfaReadOnly, faReadOnly}, {TFileAttribute::tfaHidden, faHidden},
      {TFileAttribute::tfaSysFile, faSysFile},   {TFileAttribute::tfaVolumeID, faVolumeID},
      {TFileAttribute::tfaDirectory, faDirectory}, {TFileAttribute::tfaArchive, faArchive}};
  int bits = 0;
  for (const auto& [member, bit] : kBits) {
    if (attributes.Contains(member)) bits |= bit;
  }
  return bits;
}

// ---------------------------------------------------------------------------------------
// TScanThread

TScanThread::TScanThread(const TScanSettings& settings, TBaseScanner& owner,
                         TScanDispatcher& dispatcher, std::function<void()> onDone)
    : FSettings(settings),
      FAttributeBits(AttributeBits(settings.Attributes)),
      FOwner(owner),
      FDispatcher(dispatcher),
      FOnDone(std::move(onDone)),
      FLink(std::make_shared<TLink>()) {}

TScanThread::~TScanThread() {
  if (FThread.joinable()) {
    Abandon();
    FThread.join();
  }
}

void TScanThread::Start() {
  FThread = std::thread([this] { Execute(); });
}

void TScanThread::OwnerGone() {
  FOrphaned = true;
  Terminate();
}

void TScanThread::Abandon() {
  Terminate();
  FLink->Abandoned.store(true, std::memory_order_release);
  FLink->Handled.fetch_add(1, std::memory_order_release);
  FLink->Handled.notify_one();
}

void TScanThread::Execute() {
  try {
    ApplyPriority(FSettings.Priority);
    FSharer = std::make_unique<TWorkSharer>([this] { ApplyPriority(FSettings.Priority); });
    Walk();
  } catch (const TAbandoned&) {
    return;
  } catch (const std::exception& error) {
    FCurrent = error.what();
    FStatus = -1;
  } catch (...) {
    FCurrent = "Unknown error";
    FStatus = -1;
  }
  // The last touch of this object: once posted, onDone may free it at any moment.
  FDispatcher.Post([link = FLink, done = FOnDone] {
    if (!link->Abandoned.load(std::memory_order_acquire)) done();
  });
}

// Runs call on the owner's thread and waits for it; an exception it throws comes back here.
void TScanThread::Synchronize(const std::function<void()>& call) {
  const uint32_t before = FLink->Handled.load(std::memory_order_acquire);
  // Abandon sets the flag before it moves Handled: seen here, or the wait below ends.
  if (FLink->Abandoned.load(std::memory_order_acquire)) throw TAbandoned{};
  FDispatcher.Post([link = FLink, worker = weak_from_this(), &call] {
    {
      // Expired: the scanner is gone, the worker no longer waits and call may be gone with its
      // stack. Otherwise held while call runs, so that a handler destroying the scanner cannot
      // end the worker, and free the stack call lives on, under it; letting go ends it then.
      const std::shared_ptr<TScanThread> self = worker.lock();
      if (self) {
        try {
          call();
        } catch (...) {
          link->Error = std::current_exception();
        }
      }
    }
    link->Handled.fetch_add(1, std::memory_order_release);
    link->Handled.notify_one();
  });
  AwaitChange(FLink->Handled, before);
  if (FLink->Abandoned.load(std::memory_order_acquire)) throw TAbandoned{};
  if (FLink->Error) std::rethrow_exception(std::exchange(FLink->Error, nullptr));
}

// Events are handed to the owner in batches: each one still runs on the owner's thread while
// the worker waits, a stop still takes effect before the next directory entry, and the counts
// grow as each event runs; but the worker and the owner meet a few times per thousand files
// instead of once per file, which on a busy machine decides the speed of the walk. The worker
// lists ahead of the events; what it listed after a stop is simply not reported.
constexpr size_t kMaxBatch = 512;  // keeps the owner's event loop responsive
constexpr auto kMaxBatchAge = std::chrono::milliseconds(50);  // keeps progress flowing

void TScanThread::Walk() {
  FMasks = TMaskList(FSettings.IncludeZip ? FSettings.Files + ";*.zip" : FSettings.Files);
  switch (FSettings.ScanStrategy) {
    case TScanStrategy::ssGlobal: {
      const std::vector<TMount> mounts = Mounts();
      for (const TMountedDrive& drive : MountedDrives(mounts)) {
        if (FSettings.ScanDrives.Contains(drive.Kind)) WalkDrive(drive.Root, mounts);
      }
      break;
    }
    case TScanStrategy::ssSpecifiedDisk: {
      const std::vector<TMount> mounts = Mounts();
      WalkDrive(MountRootOf(FSettings.Directory, mounts), mounts);
      break;
    }
    case TScanStrategy::ssSpecifiedDir:
      for (const std::string& folder : SplitTrimmed(FSettings.Directory, ';')) {
        FEntryStart = true;
        QueueProcess(folder);
        WalkFolder(folder, nullptr);
      }
      break;
  }
  Flush();
}

// A drive ends where another mount begins, as a drive letter ends at its volume.
void TScanThread::WalkDrive(const std::string& root, const std::vector<TMount>& mounts) {
  FOtherMounts.clear();
  for (const TMount& mount : mounts) {
    if (mount.Root != root) FOtherMounts.insert(mount.Root);
  }
  FEntryStart = true;
  QueueProcess(root);
  WalkFolder(root, nullptr);
  FOtherMounts.clear();
}

// The folder's progress event is queued by the caller. expected: the folder's own entry as
// its parent listed it; null for a starting folder.
void TScanThread::WalkFolder(const std::string& folder, const TEntry* expected) {
  if (std::chrono::steady_clock::now() - FLastHandOver > kMaxBatchAge) Flush();
  if (Terminated()) return;
  const std::shared_ptr<TListing> listing = ListFolder(folder, expected);
  if (!listing) return;  // unreadable: skipped
  for (size_t index = 0; index < listing->Entries.size(); ++index) {
    if (Terminated()) return;
    const TEntry& entry = listing->Entries[index];
    FEntryStart = true;
    if (Qualifies(entry) && FMasks.Matches(entry.Name)) {
      if (FSettings.IncludeZip) {
        SearchZip(listing, index);
      } else {
        QueueFile(listing, index);
      }
    }
    const bool notified = FSettings.NotifyOnNewDir && (entry.Attr & faDirectory);
    if (notified) QueueFile(listing, index);
    if (FSettings.Recursive && entry.RealFolder) {
      const std::string subfolder = JoinPath(folder, entry.Name);
      if (!FOtherMounts.contains(subfolder)) {
        QueueProcess(subfolder);
        // A handler told of a folder sees it before it is walked, and may change it.
        if (notified) Flush();
        WalkFolder(subfolder, &entry);
      }
    }
  }
}

// Reads the whole listing before anything is reported, so that one folder handle is open
// at a time however deep the tree. Null when the folder cannot be read.
std::shared_ptr<TScanThread::TListing> TScanThread::ListFolder(const std::string& folder,
                                                               const TEntry* expected) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (expected ? O_NOFOLLOW : 0);
  const int fd = open(folder.empty() ? "." : folder.c_str(), flags);
  if (fd < 0) return nullptr;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    close(fd);
    return nullptr;
  }
  // A folder replaced since its parent was listed (by a link to elsewhere, say) is not walked.
  struct stat self {};
  if (expected && (fstat(fd, &self) != 0 || self.st_dev != expected->Device ||
                   self.st_ino != expected->Inode)) {
    return nullptr;
  }
  auto listing = std::make_shared<TListing>();
  listing->Folder = folder;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") listing->Entries.emplace_back().Name = name;
  }
  std::vector<char> present(listing->Entries.size());
  FSharer->ForEach(listing->Entries.size(), [&](size_t index) {
    present[index] = StatEntry(fd, listing->Entries[index]);
  });
  std::erase_if(listing->Entries, [&](const TEntry& entry) {
    return !present[static_cast<size_t>(&entry - listing->Entries.data())];
  });
  return listing;
}

// Fills in what the entry's name leads to; false when it is gone meanwhile. Thread-safe.
bool TScanThread::StatEntry(int folderFd, TEntry& entry) {
  struct stat info {};
  if (fstatat(folderFd, entry.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const bool realFolder = S_ISDIR(info.st_mode);
  if (S_ISLNK(info.st_mode)) {
    // A link shows what it points to; a dangling one stays a link.
    struct stat target {};
    if (fstatat(folderFd, entry.Name.c_str(), &target, 0) == 0) info = target;
  }
  entry.Attr = AttributesOf(entry.Name, info);
  entry.Size = S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
  entry.WriteTime = info.st_mtim.tv_sec;
  entry.RealFolder = realFolder;
  entry.Device = info.st_dev;
  entry.Inode = info.st_ino;
  return true;
}

bool TScanThread::Qualifies(const TEntry& entry) const {
  return (entry.Attr & FAttributeBits) == FAttributeBits ||
         (FAttributeBits == faAnyFile && !(entry.Attr & faDirectory));
}

void TScanThread::SearchZip(const std::shared_ptr<const TListing>& listing, size_t index) {
  const TEntry& entry = listing->Entries[index];
  if (!(entry.Attr & faArchive)) return;  // only a regular file can be an archive
  ListZipFileEntryNames(JoinPath(listing->Folder, entry.Name), [&](const std::string& entryPath) {
    if (Terminated()) return false;
    const std::string entryName = entryPath.substr(entryPath.rfind('\\') + 1);
    if (FMasks.Matches(entryName)) QueueFile(listing, index, entryName);
    return !Terminated();
  });
}

void TScanThread::QueueProcess(const std::string& folder) {
  Queue({TPendingEvent::TKind::ekProcess, folder});
}

// A file (or, with a zip entry name, an archive entry) to report. A time the DOS form cannot
// hold fails the scan at this point of the event order.
void TScanThread::QueueFile(const std::shared_ptr<const TListing>& listing, size_t index,
                            const std::string& zipEntryName) {
  const TEntry& entry = listing->Entries[index];
  const auto dos = FileTimeToDos(entry.WriteTime);
  if (!dos) {
    if (FSettings.SkipUndatable) return;
    Queue({TPendingEvent::TKind::ekFailure,
           "File time outside the years 1980 to 2107: " + JoinPath(listing->Folder, entry.Name)});
    Flush();  // throws, unless a stop came first
    return;
  }
  const auto kind = FSettings.IncludeZip ? TPendingEvent::TKind::ekZipFile
                                         : TPendingEvent::TKind::ekFile;
  Queue({kind, zipEntryName, listing, index, DosToDateTime(*dos)});
}

void TScanThread::Queue(TPendingEvent&& event) {
  event.Checkpoint = std::exchange(FEntryStart, false);
  FPending.push_back(std::move(event));
  if (FPending.size() >= kMaxBatch) Flush();
}

void TScanThread::Flush() {
  if (FPending.empty()) return;
  const std::vector<TPendingEvent> events = std::move(FPending);
  FPending.clear();
  Synchronize([&] { RunEvents(events); });
  FLastHandOver = std::chrono::steady_clock::now();
}

// On the owner's thread, while the worker waits.
void TScanThread::RunEvents(const std::vector<TPendingEvent>& events) {
  for (const TPendingEvent& event : events) {
    if (FOrphaned || (event.Checkpoint && Terminated())) return;
    if (event.Kind == TPendingEvent::TKind::ekProcess) {
      FCurrent = event.Text;
      if (FOwner.OnProcess) FOwner.OnProcess(FOwner, FCount, FSize, event.Text, 0, 0);
      continue;
    }
    if (event.Kind == TPendingEvent::TKind::ekFailure) throw EScannerError(event.Text);
    const TEntry& entry = event.Listing->Entries[event.Index];
    const std::string& folder = event.Listing->Folder;
    ++FCount;
    FSize += entry.Size;
    if (event.Kind == TPendingEvent::TKind::ekFile) {
      if (FOwner.OnFileFound) {
        FOwner.OnFileFound(FOwner, entry.Name, folder, entry.Attr, entry.Size, event.DateTime);
      }
    } else if (FOwner.OnZipFileFound) {
      FOwner.OnZipFileFound(FOwner, entry.Name, folder, entry.Attr, entry.Size, event.DateTime,
                            event.Text);
    }
  }
}

// ---------------------------------------------------------------------------------------
// TBaseScanner

TBaseScanner::TBaseScanner(TScanDispatcher& dispatcher) : FDispatcher(dispatcher) {
  OnProcess = [this](TBaseScanner&, int64_t count, int64_t size, const std::string& current,
                     int64_t currentSize, int64_t currentPos) {
    DoProcess(count, size, current, currentSize, currentPos);
  };
  OnFileFound = [this](TBaseScanner&, const std::string& name, const std::string& path,
                       int attr, int64_t size, TDateTime dateTime) {
    DoFileFound(name, path, attr, size, dateTime);
  };
}

// Inside one of the scanner's own events the running call still holds the worker and ends it
// when it returns; otherwise it ends here, with the last holder.
TBaseScanner::~TBaseScanner() {
  if (FThread) FThread->OwnerGone();
}

void TBaseScanner::DoProcess(int64_t, int64_t, const std::string&, int64_t, int64_t) {}

void TBaseScanner::DoFileFound(const std::string&, const std::string&, int, int64_t,
                               TDateTime) {}

void TBaseScanner::Scan() {
  if (FThread) return;
  auto thread = std::make_shared<TScanThread>(*this, *this, FDispatcher, [this] { ScanDone(); });
  try {
    thread->Start();
  } catch (const std::system_error& error) {
    throw EScannerError(std::string("Cannot start the scan: ") + error.what());
  }
  FThread = std::move(thread);
}

void TBaseScanner::Stop() {
  if (FThread) FThread->Terminate();
}

// Runs on the owner's thread after the worker's last event; the worker is leaving. The
// handler may destroy the scanner: the worker is held here so that it can tell.
void TBaseScanner::ScanDone() {
  const std::shared_ptr<TScanThread> thread = FThread;
  std::exception_ptr error;
  try {
    if (OnProcessDone) OnProcessDone(*this, thread->Count(), thread->Size());
  } catch (...) {
    error = std::current_exception();
  }
  if (!thread->Orphaned()) FThread.reset();
  if (error) std::rethrow_exception(error);
}

}  // namespace pakton
