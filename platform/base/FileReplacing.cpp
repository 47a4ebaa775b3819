// WriteFileReplacing: the one way the platform writes a whole file.
//
// The new contents go to an unnamed file in the target's folder (O_TMPFILE),
// which gets a name only once it is complete and on disk, so a kill at any
// moment before leaves nothing in the folder. A target that does not exist
// yet is linked in under its own name directly; an existing one is replaced
// by linking the file under a temporary name and renaming that over the
// target, both done by a short-lived helper process: a kill of the program
// between the two steps cannot stop the helper, so no temporary name is left
// behind. The folder is synced afterwards so the new name survives a power
// loss once the save has been reported.
//
// File systems without unnamed files get the older way: a named temporary
// file beside the target, renamed over it (a kill can leave that file).
// A folder that refuses new files while the target itself may be written
// gets the target overwritten in place, which is not atomic.
#include <fcntl.h>
#include <linux/falloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

namespace bellcut {
namespace {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool Valid() const { return fd_ >= 0; }
  // Closes now; false when the close reports a failed write-back.
  [[nodiscard]] bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Holds the file-size signal for this thread while a file is written. The
// kernel raises SIGXFSZ at the thread whose write crosses the size limit,
// and its default action ends the process without a word; held, the write
// fails with EFBIG instead and the error is reported like any other. A
// signal raised meanwhile is taken off the queue before the mask is restored.
class FileSizeSignalHold {
 public:
  FileSizeSignalHold() {
    ::sigemptyset(&xfsz_);
    ::sigaddset(&xfsz_, SIGXFSZ);
    ::pthread_sigmask(SIG_BLOCK, &xfsz_, &previous_);
    sigset_t pending;
    ::sigpending(&pending);
    pendingBefore_ = ::sigismember(&pending, SIGXFSZ) == 1;
  }
  FileSizeSignalHold(const FileSizeSignalHold&) = delete;
  FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;
  ~FileSizeSignalHold() {
    sigset_t pending;
    if (!pendingBefore_ && ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGXFSZ) == 1) {
      const timespec now{};
      const int saved = errno;
      while (::sigtimedwait(&xfsz_, nullptr, &now) == SIGXFSZ) {
      }
      errno = saved;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t xfsz_{};
  sigset_t previous_{};
  bool pendingBefore_ = false;
};

[[nodiscard]] bool WriteAll(int fd, std::span<const std::uint8_t> data, off_t offset) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A name under which an unnamed file can be linked: the /proc path of its
// descriptor, which linkat follows without the privilege AT_EMPTY_PATH needs.
[[nodiscard]] std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

[[nodiscard]] bool LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // No /proc: the direct form, which some systems allow only with privilege.
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Link and rename in a vfork child. The parent waits for it, but a SIGKILL
// of the parent does not reach the child, which finishes both steps (or
// removes the link again), so the temporary name never outlives the save.
// 0: replaced; 1: the temporary name was taken; 2: failed.
[[nodiscard]] int LinkAndRename(const char* source, const char* temp, const char* target, bool viaProc, int fd) {
  const pid_t child = ::vfork();
  if (child == 0) {
    const int linked = viaProc ? ::linkat(AT_FDCWD, source, AT_FDCWD, temp, AT_SYMLINK_FOLLOW)
                               : ::linkat(fd, "", AT_FDCWD, temp, AT_EMPTY_PATH);
    if (linked != 0) ::_exit(errno == EEXIST ? 1 : errno == ENOENT && viaProc ? 3 : 2);
    if (::rename(temp, target) != 0) {
      ::unlink(temp);
      ::_exit(2);
    }
    ::_exit(0);
  }
  if (child < 0) return 2;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

[[nodiscard]] std::string TemporaryName(const std::string& folder) {
  // Short and fixed in length, so a target name near the length limit still
  // gets one; the random part only has to avoid names already present.
  static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  static std::uint64_t state = 0;
  state = state * 6364136223846793005ULL + 1442695040888963407ULL +
          static_cast<std::uint64_t>(ts.tv_nsec) + (static_cast<std::uint64_t>(::getpid()) << 32);
  std::string name = folder + ".bellcut-";
  std::uint64_t v = state;
  for (int i = 0; i < 6; ++i, v /= 62) name += digits[v % 62];
  return name;
}

// Replaces path by the complete unnamed file fd. False with errno set.
[[nodiscard]] bool PublishUnnamed(int fd, const std::string& folder, const std::string& path, bool exists) {
  if (!exists) {
    if (LinkUnnamed(fd, path)) return true;
    if (errno != EEXIST) return false;  // else created meanwhile: replace it
  }
  const std::string source = DescriptorPath(fd);
  bool viaProc = true;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryName(folder);
    switch (LinkAndRename(source.c_str(), temp.c_str(), path.c_str(), viaProc, fd)) {
      case 0:
        return true;
      case 1:
        continue;
      case 3:
        viaProc = false;
        continue;
      default:
        errno = EIO;
        return false;
    }
  }
  errno = EEXIST;
  return false;
}

// The older way, for file systems without unnamed files.
[[nodiscard]] bool ReplaceThroughNamedFile(const std::string& folder, const std::string& path,
                                           std::span<const std::uint8_t> data, mode_t mode) {
  std::string temp = folder + ".bellcut-XXXXXX";
  UniqueFd fd(::mkstemp(temp.data()));
  if (!fd.Valid()) return false;
  bool ok = WriteAll(fd.Get(), data, 0) && ::fchmod(fd.Get(), mode) == 0 && ::fsync(fd.Get()) == 0;
  ok = fd.Close() && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
  }
  return ok;
}

// Overwrites the existing file in place, for a folder that takes no new file.
// The data is complete before the file is opened, and the space is reserved
// and the size limit checked first, so the usual failures (a full disk, the
// limit) are found before any byte of the old contents changes.
[[nodiscard]] bool OverwriteInPlace(const std::string& path, std::span<const std::uint8_t> data) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && data.size() > limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) return false;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!data.empty() && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(data.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return false;
  bool ok = WriteAll(fd.Get(), data, 0) && ::ftruncate(fd.Get(), static_cast<off_t>(data.size())) == 0 &&
            ::fsync(fd.Get()) == 0;
  return fd.Close() && ok;
}

// Makes a rename in the folder durable. Only an I/O error counts: some file
// systems cannot sync a folder at all.
[[nodiscard]] bool SyncFolder(const std::string& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return true;
  return ::fsync(dir.Get()) == 0 || errno != EIO;
}

}  // namespace

void WriteFileReplacing(const std::string& requested, std::span<const std::uint8_t> data) {
  if (requested.empty() || requested.find('\0') != std::string::npos) throw FileCreateError(requested);
  // Writing through a symbolic link replaces the file it points to, not the link.
  std::string path = requested;
  struct stat target {};
  if (::lstat(path.c_str(), &target) == 0 && S_ISLNK(target.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      path = resolved;
      std::free(resolved);
    }
  }
  // The new file is made in the target's folder so the final link or rename
  // stays within one file system and is atomic.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") throw FileCreateError(requested);

  const bool exists = ::stat(path.c_str(), &target) == 0;
  // A directory cannot be replaced by a file, and a file the owner may not
  // write is not overwritten, as creating it in place would not be allowed.
  if (exists && (S_ISDIR(target.st_mode) || ::access(path.c_str(), W_OK) != 0)) throw FileCreateError(requested);

  // The new file gets the permissions a plainly created file would get; an
  // existing target keeps its own.
  mode_t mode;
  if (exists) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  const FileSizeSignalHold hold;
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  bool created = fd.Valid();
  bool ok = false;
  if (created) {
    ok = WriteAll(fd.Get(), data, 0) && ::fchmod(fd.Get(), mode) == 0 && ::fsync(fd.Get()) == 0 &&
         PublishUnnamed(fd.Get(), folder, path, exists);
    ok = fd.Close() && ok;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // EISDIR: a kernel that does not know O_TMPFILE takes it for O_DIRECTORY.
    ok = ReplaceThroughNamedFile(folder, path, data, mode);
    created = ok || (errno != EACCES && errno != EPERM);
  }
  if (ok) {
    if (!SyncFolder(folder)) throw FileCreateError(requested);
    return;
  }
  // The folder refuses new files (a read-only folder we do not own): an
  // existing target we may write is overwritten in place.
  if (!created && exists && (errno == EACCES || errno == EPERM) && S_ISREG(target.st_mode) &&
      OverwriteInPlace(path, data))
    return;
  throw FileCreateError(requested);
}

}  // namespace bellcut
