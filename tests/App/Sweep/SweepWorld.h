#pragma once
// The sweep's world around the demo's: more locks of the same accounts, listed before and after the
// flows' own (one of them the demo user's first-used lock), and lists long enough to page; what every
// lock but the flow's holds, which no flow may change; the paged lists read whole off the screen; and
// the world a case runs in (World): the demo, its devices and service, and the faults armed at its steps.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/DemoEnvironment.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepOtherPhone.h"
#include "tests/App/Sweep/SweepTruth.h"
#include "tests/support/LockAppTest.h"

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
// them, newest first: each by its day's header (its date and weekday) and its time, in the service's
// zone (Asia/Shanghai).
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
    // The path its pages are read by.
    const char* path;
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
// Whether the rows shown are those expected but one, each once, in order (a row the service left out).
bool showsAllButOne(const Rows& shown, const Rows& expected);

// What the service says when it has ended the session.
inline constexpr const char* kSessionLostText = "登录失效";

// A step as the run met it.
struct Met {
    Step::Kind kind;
    std::string what;
};

// The world a case runs in: the demo's devices and service, every link, command and request recorded
// as it comes, and the faults armed to strike at them.
class World : public testing_support::LockAppTest {
  protected:
    // The flow the world is set for.
    virtual const Flow& flow() const = 0;
    // Looks at the screens, as each step comes.
    virtual void look() = 0;
    // The application killed and opened again over the same home, phone and world.
    virtual void relaunch() = 0;

    // The demo's world in force at the machine's moment (its seed's windows are around it), with the
    // flow's own seed, and the application launched over it; with `deviceUnseen`, the flow's device out
    // of range from before the launch (Fault::Unseen).
    void startDemo(bool deviceUnseen);
    void endDemo();
    double now() const;
    std::vector<std::string> deviceAddresses() const;
    // Each account has a head image on the service, so that what the phone caches of the images it
    // shows is there to be judged when the session ends.
    void seedHeadImages();
    // Every request goes to the demo's service in process, and is recorded; an armed fault may take
    // it. A request that changes the service's records makes its path one that writes.
    void installTransport();
    // The service carries the request out and answers it; `at`, its place in `met`.
    void answer(const std::string& path, const platform::URLRequest& request,
                const platform::InProcessTransport::Responder& reply, std::size_t at);
    // The service carries the request out and says it succeeded, without the data it would give.
    std::string withoutData(const std::string& path, const platform::URLRequest& request);
    void endSessions();
    int serviceChanges();
    static std::string refusalBody(const Refusal& refusal);
    // Keeps a step as it comes; the armed strike it fires, if any.
    const Strike* record(Step::Kind kind, const std::string& what);
    void onLink(const std::string& address);
    void onCommand(const std::string& address, std::uint16_t code);
    // The lock goes out of range, or Bluetooth goes off, unknown or resetting, or hangs as the
    // application's next central starts, which then never hears its first report.
    static void loseRadio(Fault fault, const std::shared_ptr<locksim::SimulatedLock>& lock);
    // The steps of the flow's clean run, from its first touch on, in the order they came.
    std::vector<Step> stepsMet(std::size_t to) const;
    // The writes met in [from, to): each request of a path that changed the service's records, and each
    // command that changes a lock, by path or by device and code.
    std::map<std::string, int> writesMet(std::size_t from, std::size_t to) const;
    // Another phone of the flow's account, signed in beside this one as it is first asked for.
    const OtherPhone& otherPhone();
    // The demo's locks and gateways.
    std::vector<std::shared_ptr<locksim::SimulatedLock>> devices() const;
    std::shared_ptr<locksim::SimulatedLock> deviceAt(const std::string& address) const;
    bool exchangesKeys(const Step& step) const;
    // The application killed and opened again over the same home, phone and world, once the step
    // under way has returned to the loop.
    void relaunchSoon();
    // Lifts every fault the case may have left.
    void clearFaults();
    struct Armed {
        Strike strike;
        bool fired = false;
        std::string instead;  // what the step was when it came, when not the strike's
    };
    // The phone's clock as its owner set it, ahead of true time (behind: negative); the service and
    // the locks keep true time. And the moment the world starts at, when not the machine's.
    platform::Micros phoneAhead = 0;
    std::optional<platform::Micros> startsAt;
    std::unique_ptr<DemoEnvironment> demo;
    std::optional<OtherPhone> secondPhone;  // the world's, once asked for
    std::shared_ptr<platform::InProcessTransport> transport;
    std::vector<platform::InProcessTransport::Responder> hung;
    // Takes a request to answer later, after a test's own rule; whether it took it.
    std::function<bool(const std::string& path, const platform::URLRequest&,
                       const platform::InProcessTransport::Responder&, std::size_t at)>
        holds;
    std::vector<Met> met;                     // every link, command and request, as they came
    std::map<std::size_t, std::map<std::string, std::string>> formsSent;  // each request's fields, by its place in `met`
    std::vector<double> metAt;                // when each came, virtual seconds
    std::map<Step::Kind, int> metOfKind, actFrom;
    std::size_t actTimeline = 0;  // where the flow's own steps began
    std::vector<Armed> armed;
    double deadline = std::numeric_limits<double>::infinity();
    std::set<std::string> writingPaths;  // paths whose requests changed the service's records
    std::set<std::size_t> wrote;         // the requests in `met` that changed the service's records
};

}  // namespace sweep
