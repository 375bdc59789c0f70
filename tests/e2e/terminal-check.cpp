// Drives lockapp --demo as a person at a terminal would, through a pseudo-terminal: help, a line
// recalled with the up arrow, Ctrl-C ending a wait and then the program; and, with commands piped
// in, a refused line ending the run with status 1. Usage: terminal-check LOCKAPP

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int failures = 0;

void check(bool ok, const std::string& what, const std::string& output = {}) {
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    if (!output.empty()) std::fprintf(stderr, "--- output so far ---\n%s\n---\n", output.c_str());
}

class Terminal {
  public:
    explicit Terminal(const char* lockapp) {
        winsize size{40, 120, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("TERM", "xterm", 1);
            ::execl(lockapp, lockapp, "--demo", "--wait-timeout", "20", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    bool started() const { return pid_ > 0; }
    void send(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
    // Reads until the output after `from` holds the text; whether it came within the seconds.
    bool waitFor(const std::string& text, std::size_t from, double seconds = 30) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (output_.find(text, from) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !readSome(static_cast<int>(left))) return false;
        }
        return true;
    }
    // The exit status once the program has ended within the seconds, else -1.
    int waitExit(double seconds = 20) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            readSome(100);
        }
        return -1;
    }
    std::size_t mark() const { return output_.size(); }
    const std::string& output() const { return output_; }

  private:
    bool readSome(int milliseconds) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, milliseconds) <= 0) return true;
        char chunk[4096];
        const auto n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string output_;
};

void atTheKeyboard(const char* lockapp) {
    Terminal term(lockapp);
    check(term.started(), "lockapp starts on a pseudo-terminal");
    check(term.waitFor("help", 0) && term.waitFor("> ", 0), "the first screen says how to get help", term.output());

    auto from = term.mark();
    term.send("help wait\r");
    check(term.waitFor("wait SECONDS", from), "help wait tells about wait", term.output());

    // The up arrow brings back "help wait".
    term.waitFor("> ", from);
    from = term.mark();
    term.send("\x1b[A\r");
    check(term.waitFor("wait SECONDS", from), "the up arrow recalls the last line", term.output().substr(from));

    term.waitFor("> ", from);
    from = term.mark();
    term.send("wait 60\r");
    // The echo of the line, then Ctrl-C while the program waits.
    term.waitFor("wait 60", from);
    // The echo comes as the line is read, a moment before the wait begins: a busy machine needs it.
    term.waitFor("never printed", from, 1);
    const auto pressed = Clock::now();
    term.send("\x03");
    check(term.waitFor("interrupted", from, 20), "Ctrl-C ends the wait", term.output().substr(from));
    check(Clock::now() - pressed < std::chrono::seconds(20), "the wait ends at once, not after 60 s");

    from = term.mark();
    term.send("\x03");
    check(term.waitFor("Ctrl-C again", from), "a Ctrl-C at the prompt says how to quit", term.output().substr(from));
    term.send("\x03");
    check(term.waitExit() == 0, "a second Ctrl-C ends the program cleanly", term.output().substr(from));
}

// Commands piped in are a script: the refused second line ends the run with status 1, named by line.
void piped(const char* lockapp) {
    int in[2], err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0) return check(false, "pipes");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(in[1]);
        ::close(err[0]);
        ::execl(lockapp, lockapp, "--demo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    const std::string lines = "show\nfrobnicate\nshow\n";
    (void)!::write(in[1], lines.data(), lines.size());
    ::close(in[1]);
    std::string errors;
    char chunk[1024];
    for (ssize_t n; (n = ::read(err[0], chunk, sizeof chunk)) > 0;) errors.append(chunk, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 1, "a refused piped line makes the exit status 1", errors);
    check(errors.find("stdin:2: unknown command \"frobnicate\"") != std::string::npos,
          "the refused line is named by its number", errors);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: terminal-check LOCKAPP\n");
        return 2;
    }
    atTheKeyboard(argv[1]);
    piped(argv[1]);
    if (failures == 0) std::printf("terminal-check: all passed\n");
    return failures == 0 ? 0 : 1;
}
