#pragma once
// The sweep's world around the demo's: more locks of the same accounts, listed before and after the
// flows' own (one of them the demo user's first-used lock), and lists long enough to page; what every
// lock but the flow's holds, which no flow may change; and the paged lists read whole off the screen.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace platform::ui {
class TableView;
}

namespace sweep {

// Adds the locks listed first and last (those that differ among them), and the records that make the
// lists page, to the demo's seed.
void amendWorld(nlohmann::json& seed, std::int64_t nowMillis);

// Who holds a lock that differs: the demo user, its owner; or a key to the landlord's lock, the demo
// user's or the installer's.
enum class Holder { Own, Member, Installer };
// A lock of the world that leaves out something the service may leave out of a lock (its remark, its
// online state, its versions, its battery level, its members' names), each beside the flows' locks of
// its kind and holder. Every other field has a value of its own: a battery level, versions, a name no
// other lock has. Nobody's radio has them.
struct Differing {
    const char* lacks;  // what it leaves out, as a report names it
    // Its remark and name; none: it has neither, and shows by its address.
    const char* name;
    const char* address;
    bool networked;
    Holder holder;
    // The keys of the lock's entry it leaves out; or its members (but one) have neither a name nor a
    // remark.
    std::vector<const char*> leftOut;
    bool namelessMembers = false;
};
extern const std::vector<Differing> kDiffering;
// The name of the demo user's first-used lock, a lock of the world's own (not the first listed).
extern const char* const kFirstUsedLock;
// The landlord's locks the demo user's key opens only from tomorrow, or opened until a week ago: each
// with what a tap on it must tell, and in what words the variants name it.
enum class KeyWindow { Current, Ended, Ahead };
struct OutOfWindow {
    const char* name;
    const char* address;
    KeyWindow window;
    const char* told;
    const char* tapped;  // the variants' names: the lock tapped on the device list
    const char* picked;  // and picked as the first-used lock
};
inline constexpr OutOfWindow kOutOfWindow[] = {
    {"民宿", "10.1.5.31", KeyWindow::Ahead, "您的授权尚未生效", "a lock whose key begins tomorrow tapped",
     "a lock whose key begins tomorrow picked"},
    {"旧居", "10.1.5.32", KeyWindow::Ended, "您的授权已过期", "a lock whose key has ended tapped",
     "a lock whose key has ended picked"},
};

// The records of the lock from one moment until another (milliseconds) as its records list shows
// them, newest first: each by its day's header and its time, in the service's zone (Asia/Shanghai).
Rows recordsListed(const Truth& truth, const std::string& address, std::int64_t fromMillis, std::int64_t untilMillis);

// What each lock other than the one at `address` holds on the service (every table's rows of it) and,
// for the demo's simulated devices, on the device: lock → text.
std::map<std::string, std::string> othersHeld(const Truth& truth, const std::string& address,
                                              const std::vector<std::string>& devices);

// A paged list a flow's world shows: how to reach it from the device list, and the rows it must show,
// each once and in this order, as a text each row's cell holds (read from the world, `?` the
// account's mobile).
struct PagedList {
    const char* name;
    const char* flow;
    Lines to;
    std::function<Rows(const Truth&, const Account&)> rows;
    // The rows a page of it holds, as the application asks for them.
    std::size_t page = 10;
};
extern const std::vector<PagedList> kPagedLists;

// The texts of every row of the table, in order, as its data source gives them, each after its
// section's header.
Rows tableRows(platform::ui::TableView& table);
// Whether the row holds the text: each of its parts, where a tab parts it (a day's header and a time).
bool rowHolds(const std::string& row, const std::string& text);
// Where the rows shown differ from the rows expected (nothing when each shows once, in order).
std::optional<std::string> rowsDiffer(const Rows& shown, const Rows& expected);

}  // namespace sweep
