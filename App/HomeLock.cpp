#include "App/HomeLock.h"

#include <fcntl.h>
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

}  // namespace

HomeLock::HomeLock(const std::filesystem::path& home) {
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    const auto file = home / kFileName;
    const auto cannot = [&](int error) {
        return "cannot lock the home " + home.string() + " (" + file.string() + ": " + std::strerror(error) + ")";
    };
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        refusal_ = cannot(errno);
        return;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            const auto pid = holderOf(fd);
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
