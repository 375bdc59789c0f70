#include "App/HomeLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The process id the holder wrote, or empty.
std::string holderOf(int fd) {
    char text[32] = {};
    const auto n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string pid(text, static_cast<std::size_t>(n));
    pid.erase(pid.find_last_not_of("\n") + 1);
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

// What a file that is not a regular one is, in a person's words.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace

HomeLock::HomeLock(const std::filesystem::path& home) {
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    const auto file = home / kFileName;
    const auto cannot = [&](int error) {
        return "cannot lock the home " + home.string() + " (" + file.string() + ": " + std::strerror(error) +
               "): give another --home";
    };
    const auto misplaced = [&](mode_t mode) {
        return "the home " + home.string() + " cannot be held: " + file.string() + " is " + kindOf(mode) +
               ", not the file lockapp locks: move it away, or give another --home";
    };
    // Looked at first: opening a folder fails with a cause that says little, and a named pipe would be
    // opened as if it were the file.
    struct stat seen {};
    if (::stat(file.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
        refusal_ = misplaced(seen.st_mode);
        return;
    }
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        refusal_ = cannot(errno);
        return;
    }
    // Put there between the look and the open.
    if (::fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        refusal_ = misplaced(seen.st_mode);
        ::close(fd);
        return;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            const auto pid = holderOf(fd);
            inUse_ = true;
            refusal_ = "the home " + home.string() + " is in use by another lockapp" +
                       (pid.empty() ? std::string() : " (pid " + pid + ")");
        } else {
            refusal_ = cannot(error);
        }
        ::close(fd);
        return;
    }
    const auto pid = std::to_string(::getpid()) + "\n";
    // Were it not written, the hold would stand all the same; a second copy's message lacks the id.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
}

HomeLock::~HomeLock() {
    if (fd_ >= 0) ::close(fd_);
}
