// lockapp: the lock companion application, run in a terminal.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::printf("usage: lockapp [--version] [--help]\n");
            return 0;
        }
    }
    std::printf("lockapp %s\n", LOCKAPP_VERSION);
    return 0;
}
