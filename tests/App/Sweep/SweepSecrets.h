#pragma once
// The secrets a case handles, and the files under the phone's home that hold one outside the secure
// store: in clear, as hexadecimal either case, as base64, as a query or a form writes it, or as a JSON
// string holds it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

struct Secret {
    std::string what;   // "the sign-in password", "a lock's key"
    std::string bytes;  // its value, as the bytes it is made of
};

// A secret found in a file: what it is, in what form and where ("a lock's key, as base64, in
// Library/Caches/Logs/….log"), and what was written just before it (a key's name, a log line's start).
struct Leak {
    std::string what;
    std::string before;
    std::string told() const { return what + ", after \"" + before + "\""; }
};

// What the lines type into a field named as a password's ("type wifiPasswordTF \" home 2026 \"").
std::vector<Secret> typedSecrets(const Lines& lines);
// What the world holds now: the service's session tokens, keypad passwords (one-time, period, custom),
// lock passwords, lock keys and the commands it issued (open-door, add-card, reset, card and password
// deletions); the devices' keys, passwords, and the passwords of the networks they see or joined.
std::vector<Secret> worldSecrets(const Truth& truth,
                                 const std::vector<std::shared_ptr<locksim::SimulatedLock>>& devices);

// The secrets, each in every form it may be written in, searched for in one pass over each file.
// A secret shorter than kShortest bytes or of one byte repeated is left out (it would match by chance:
// a key not yet drawn is all zeros), and one of digits only matches only where it is no part of a
// longer word: no letter or digit beside it, nor a decimal point with a digit beyond (not inside a
// number, a time to the microsecond or an id, nor inside an identifier drawn at random, each of which
// holds a given run of six digits now and then).
class SecretSearch {
  public:
    static constexpr std::size_t kShortest = 6;
    explicit SecretSearch(const std::vector<Secret>& secrets);
    // Each file under the home, but the secure store's own, that holds a secret: "a lock's key, as
    // base64, in Library/Caches/Logs/….log". With `logWritten`, once the lines handed to the log (which
    // writes on a thread of its own) are written.
    std::vector<Leak> leaksUnder(const std::filesystem::path& home, bool logWritten) const;
    // Where in the text a secret stands, in the same words.
    std::vector<Leak> leaksIn(const std::string& text, const std::string& where) const;

  private:
    struct Needle {
        std::size_t start;  // its first two bytes
        std::string text;
        std::string name;  // the secret and the form
        bool digits;
    };
    // By their first two bytes; those that begin a needle are marked, so most of a text's bytes are
    // passed over at one look.
    std::vector<Needle> needles_;
    std::array<std::uint64_t, (1 << 16) / 64> starts_{};
};

}  // namespace sweep
