#include "platform/base/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <mutex>

#include "platform/base/Exceptions.h"

namespace bellcut {
namespace {

// The guarded mappings, read by the SIGBUS handler. A handler may only use
// lock-free atomics, so this is a fixed table rather than a container; a
// slot is free while its begin is 0. Slots are claimed and released on the
// threads that map and unmap; the handler only reads them.
struct GuardSlot {
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::uintptr_t> End{0};
  std::atomic<std::atomic<bool>*> CutShort{nullptr};
};
constexpr std::size_t kGuardSlots = 64;
std::array<GuardSlot, kGuardSlots> guards;

struct sigaction previousAction {};
std::uintptr_t pageSize = 4096;

// Hands a fault that is not ours to the handler that was installed before,
// or to the default action (the fault repeats when this handler returns, and
// the default action ends the process as it would have without us).
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
    previousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
      previousAction.sa_handler != nullptr) {
    previousAction.sa_handler(signal);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardSlot& slot : guards) {
    const std::uintptr_t begin = slot.Begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= slot.End.load(std::memory_order_acquire)) continue;
    // A page past the file's end: a private page of zeros takes its place
    // and the access is made again when we return.
    void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
      break;  // cannot repair: the fault takes its usual course
    if (std::atomic<bool>* flag = slot.CutShort.load(std::memory_order_acquire)) flag->store(true);
    errno = savedErrno;
    return;
  }
  errno = savedErrno;
  PassOn(signal, info, context);
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousAction);
  });
}

// A slot for [begin, begin + size), or nullptr when all are taken.
GuardSlot* Guard(void* begin, std::size_t size, std::atomic<bool>* cutShort) {
  InstallHandler();
  for (GuardSlot& slot : guards) {
    std::uintptr_t expected = 0;
    // Claimed with a placeholder first, so the handler never sees a begin
    // without its end and flag.
    if (!slot.Begin.compare_exchange_strong(expected, 1)) continue;
    slot.CutShort.store(cutShort, std::memory_order_release);
    slot.End.store(reinterpret_cast<std::uintptr_t>(begin) + size, std::memory_order_release);
    slot.Begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
    return &slot;
  }
  return nullptr;
}

// One mapping, unguarded and unmapped when the last holder goes.
struct Mapping {
  void* Base = nullptr;
  std::size_t Size = 0;
  std::atomic<bool> CutShort{false};
  GuardSlot* Slot = nullptr;

  Mapping() = default;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() {
    if (Slot != nullptr) {
      Slot->Begin.store(1, std::memory_order_release);  // matches no address
      Slot->End.store(0, std::memory_order_release);
      Slot->CutShort.store(nullptr, std::memory_order_release);
      Slot->Begin.store(0, std::memory_order_release);
    }
    if (Base != nullptr) ::munmap(Base, Size);
  }
};

// Reads the file into private memory; a file that shrinks meanwhile leaves
// zeros and counts as cut short.
void ReadInto(int fd, Mapping& m) {
  auto* out = static_cast<std::uint8_t*>(m.Base);
  std::size_t done = 0;
  while (done < m.Size) {
    const ssize_t n = ::pread(fd, out + done, m.Size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m.CutShort.store(true);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

MappedFile MapFileCopyOnWrite(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + path + "\"");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError("Cannot open file \"" + path + "\"");
  }
  MappedFile out;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0) {
    ::close(fd);
    return out;
  }
  auto mapping = std::make_shared<Mapping>();
  mapping->Size = size;
  // The handler must know the range before a page of it can be touched, so
  // a slot is taken first; without one the file is read instead.
  void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    ::close(fd);
    throw EFOpenError("Cannot map file \"" + path + "\"");
  }
  mapping->Base = base;
  mapping->Slot = Guard(base, size, &mapping->CutShort);
  // Private and writable: pages are shared with the page cache until
  // written, then copied, so the file itself is never modified.
  if (mapping->Slot == nullptr) {
    ReadInto(fd, *mapping);
  } else if (::mmap(base, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    ::close(fd);
    throw EFOpenError("Cannot map file \"" + path + "\"");
  }
  ::close(fd);  // the mapping keeps its own reference to the file
  out.Bytes = std::span<std::uint8_t>(static_cast<std::uint8_t*>(base), size);
  out.FileBacked = mapping->Slot != nullptr;
  out.CutShort = std::shared_ptr<const std::atomic<bool>>(mapping, &mapping->CutShort);
  out.Holder = std::move(mapping);
  return out;
}

void ReleaseResidentPages(const MappedFile& file) noexcept { ReleaseResidentPages(file, 0, file.Bytes.size()); }

void ReleaseResidentPages(const MappedFile& file, std::size_t from, std::size_t to) noexcept {
  // The mapping starts on a page boundary (mmap chose it); a partial page at
  // either end is kept. A private page that was written would lose its
  // changes, but nothing writes to a file's pages.
  to = std::min(to, file.Bytes.size());
  if (!file.FileBacked || from >= to) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (from + page - 1) / page * page;
  const std::size_t end = to == file.Bytes.size() ? to : to / page * page;
  if (first < end) (void)::madvise(file.Bytes.data() + first, end - first, MADV_DONTNEED);
}

}  // namespace bellcut
