#pragma once
// Values at the edges of their types and ranges, which the sweep's world holds beside its ordinary
// ones: a card number at 2^31 - 1, 2^31 and 2^32 - 1, a battery of 0 and of 100, times past
// 2038-01-19 (2^31 seconds), ids past 2^31 and past 2^53, the longest name the service keeps. Each
// flow that reads or sends one must carry it unchanged or tell a refusal in its screen's words: the
// flows' own checks judge that (what a flow means to make so, the marks and the texts its screens
// show, what a run leaves alone), as they judge every ordinary value.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class DemoEnvironment;

namespace sweep {

inline constexpr std::uint32_t kTwoTo31 = 0x80000000u;
inline constexpr std::int64_t kTwoTo53 = std::int64_t{1} << 53;
// A moment past the end of a signed 32-bit count of seconds (2038-01-19 03:14:08 UTC), off the
// minute, so that a time cut to 32 bits or read a minute off shows.
inline constexpr std::int64_t kPast2038Seconds = std::int64_t{kTwoTo31} + 5 * 3600 + 67;
// A window this long ends past that moment from any moment the world starts at (2025 on); its length,
// not its end, is fixed, as the world's windows are set around the moment it starts.
inline constexpr std::int64_t kPast2038Span = 15LL * 365 * 24 * 3600 + 67;
// The largest slot a lock keeps one password in (0xFF names every password of a kind).
inline constexpr std::uint8_t kLargestPasswordSlot = 0xFE;
// The numbers of the side door's passwords the flows act on (王工's period password, 访客's one-time
// password), past what a signed 32-bit and a double's whole numbers hold; the service gives the next
// one it issues the number after the highest.
inline constexpr const char* kPeriodPasswordNumber = "9007199254740993";
inline constexpr const char* kOneTimePasswordNumber = "2147483648";

// One value at an edge: what it is, where the world holds it, the flows that read or send it (whose
// own checks judge it), and how it is put into the world: into the service's seed, and once the
// world has started into its devices and the service's own rows (ids it draws itself). A value the
// flow's own seed holds has neither.
struct Edge {
    const char* value;
    const char* where;
    std::vector<const char*> flows;
    std::function<void(nlohmann::json& seed)> seed = nullptr;
    std::function<void(DemoEnvironment& demo)> world = nullptr;
};
extern const std::vector<Edge> kEdges;

// Each edge's seed amendment, on the sweep's seed as amended so far; each throws when what it amends is
// not in the seed, so that a world that no longer holds an edge fails at its start.
void amendEdges(nlohmann::json& seed);
// Each edge's amendment of the started world.
void holdEdges(DemoEnvironment& demo);

}  // namespace sweep
