#pragma once
// The flow sweep's tables: the faults a step meets, the flows with what each changes, and the breaks
// that a flow's own rules make of a fault. FlowSweepTest.cpp runs them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DemoEnvironment;
namespace lockservice {
class LockService;
}
namespace locksim {
class SimulatedLock;
}

namespace sweep {

inline constexpr std::int64_t kMinuteMillis = 60'000;
inline constexpr std::int64_t kHourMillis = 60 * kMinuteMillis;
inline constexpr std::int64_t kDayMillis = 24 * kHourMillis;

using Lines = std::vector<std::string>;

enum class Fault {
    // A link's set-up, at each link the flow makes: the service is not found (103), the device ends
    // the link at once (106), the key exchange fails. The lock's being out of range and Bluetooth's
    // leaving the on state below come at each link too, and from the user's first touch.
    Fail103,
    Fail106,
    Exchange,
    // A command to a lock: its reply never comes, is of the wrong type, short or broken; the link is
    // cut instead of the reply, or before the reply, which then comes on whatever link is up; the
    // lock goes out of range or Bluetooth goes off, unknown or resetting as it comes; the lock
    // answers with a status other than done (each one the command's rules tell apart, and one no rule
    // knows): a refusal changing nothing, or a status that comes once it has carried it out.
    Mute,
    Wrong,
    Short,
    Broken,
    Cut,
    Late,
    Away,
    // At the first touch: the lock out of range since before the world started, so that the phone has
    // never seen it; or the phone's Bluetooth hanging as the application's next central starts, which
    // then never hears the adapter's state.
    Unseen,
    BluetoothSilent,
    BluetoothOff,
    BluetoothUnknown,
    BluetoothResetting,
    Status,
    // A command the lock takes whose work never comes about: it restarts on its old firmware after
    // the image it was given, or the network it was given never links.
    Undone,
    // A request to the service: never answered, answered with a page that is not JSON, refused (in
    // each way of the refusals below, or as a session the service has ended by either of its codes),
    // answered with success but without the data, or the network goes off as it is made; a page of a
    // list answered short though its total says more rows follow (as from a service that filters rows
    // after paging).
    Hang,
    NotJson,
    Refused,
    SessionEnded,
    SessionElsewhere,
    NoData,
    NetworkOff,
    ShortPage,
    // At a command or a request: the application is killed and opened again.
    Relaunch,
};
const char* nameOf(Fault fault);

inline const std::vector<Fault> kBluetooth = {Fault::BluetoothOff, Fault::BluetoothUnknown,
                                              Fault::BluetoothResetting};
// Whether the fault stays until the case ends (the network off, the lock out of range, Bluetooth not
// on), so that what the flow does after its success meets it too.
bool lasts(Fault fault);
inline const std::vector<Fault> kSessionLost = {Fault::SessionEnded, Fault::SessionElsewhere};

// How the service refuses a request.
struct Refusal {
    const char* code;
    const char* message;  // none when null
};
// "KX9001", "KX9001 without a message", or "KX3017 with an empty message".
std::string refusalName(const Refusal& refusal);

// Where a refusal comes besides a request's path or a command's code ("0x6004"): at every one.
inline constexpr const char* kEveryRequest = "every request";
inline constexpr const char* kEveryCommand = "every command";
// Where a radio fault comes besides a command's code: the user's first touch, or any link.
inline constexpr const char* kFirstTouch = "the first touch";
inline constexpr const char* kEveryLink = "every link";
// A status the lock answers a command with that no other row of the command names; a code the
// service answers a request with that no other row of the path names; and the refusal's own message
// as the text told.
inline constexpr std::uint32_t kOtherStatus = 0xFFFFFFFF;
inline constexpr const char* kOtherCode = "other";
inline constexpr const char* kItsMessage = "its message";

// A step of a flow's run: its first touch, or the nth link, command or request from there on.
struct Step {
    enum Kind { FirstTouch, Link, Command, Request } kind;
    int index = 0;     // the link's, the command's or the request's, in the run it was met in
    std::string what;  // the device, the command's device and code ("10.1.2.3 0x6004"), or the path
    std::size_t at = 0;  // its place among all the steps of the clean run (a first touch: 0)
    std::string name() const;
};

// One way the service or a lock refuses, and what the user must be told of it. The service answers a
// request with a code and maybe a message; a lock answers a command with a status, a refusal that
// changes nothing or one that comes once it has carried the command out. Each row (but an other
// status's or code's) is answered at every step it names, in every flow, a strike of its own. The text is the
// one the screens of the flows named tell it by: their own, or the service's message, which the
// refusal then carries. Each flow named sends it in its clean run. A radio fault's row (the lock out
// of range, Bluetooth off, a reply that never comes) names the words the flows' screens tell it by
// where it comes; the fault itself strikes every step of its kind whatever the rows say.
struct RefusalText {
    std::string at;  // a path, a command's code, kEveryRequest or kEveryCommand; kFirstTouch, kEveryLink
    Refusal refusal = {nullptr, nullptr};  // the service's
    std::uint32_t status = 0;              // the lock's
    bool carriedOut = false;
    const char* told = nullptr;  // none: the flows named go on
    std::vector<const char*> flows = {};
    const char* bare = nullptr;  // an other code's, when it comes without a message
    std::optional<Fault> radio = std::nullopt;
    bool byService() const { return refusal.code != nullptr; }
    bool atCommand() const { return !byService() && !radio; }
    // Whether a step of the kind and the name (`Step::what`) is one the row comes at.
    bool comesAt(Step::Kind kind, const std::string& what) const;
};
extern const std::vector<RefusalText> kRefusalTexts;

// A request that reads a list the screens show, and the words they tell its failed read by. To the
// application a success without the list is a reply that is not JSON: that list's failure, told in
// those words, or by nothing where the read is a quiet refresh on the way. A break the expected table names for a reply that is not JSON at such a step is so one
// of a success without data there too. A list read by pages meets a page cut short.
struct ListRead {
    const char* path;
    const char* told;
    bool paged = false;
};
extern const std::vector<ListRead> kListReads;
// The list read a step makes (`Step::what`); none when it reads none.
const ListRead* listReadAt(const std::string& what);

// One fault at one step.
struct Strike {
    Step step;
    Fault fault;
    const Refusal* refusal = nullptr;  // with Fault::Refused
    std::uint32_t status = 0;          // with Fault::Status
    bool carriedOut = false;           // with Fault::Status: the lock carried the command out first
    std::string name() const;
};

// The faults a step meets, each refusal and status a strike of its own; `exchanges` when the step's
// device runs the key exchange as its links are set up, `seenOnTheWay` when the flow's way to its start
// finds the device (then it is never one the phone has not seen).
std::vector<Strike> strikesAt(const Step& step, bool exchanges, bool seenOnTheWay);
// The text the flow's screens tell the strike's refusal or status by; none when no row names one.
const char* toldFor(const std::string& flow, const Strike& strike);

// Faults that come to the application by one way each, varied along a flow's steps rather than
// crossed with every one (SweepTurns.cpp): Bluetooth leaving the on state (off, unknown, resetting), a
// reply spoiled (of the wrong type, short, broken) and the session the service ended (by either of its
// codes, which the request layer reads as one). A step meets one fault of each group, in turn
// along the flow's steps from the flow's place in kFlows, so that every flow meets each of them; a step
// where the flow's tables tell the group's faults apart (by their words, or by an expected break that
// names some of them), and every step of a flow with fewer such steps than the group has faults, meets
// them all.
extern const std::vector<std::vector<Fault>> kVaried;
const std::vector<Fault>* variedGroupOf(Fault fault);
class Turns {
  public:
    // The flow's clean steps, which tell whether it varies a group at all.
    Turns(const std::string& flow, const std::vector<Step>& steps);
    // The strikes of the next step (`strikesAt`), each varied group's narrowed to the one whose turn it is.
    std::vector<Strike> at(const std::vector<Strike>& strikes);

  private:
    std::string flow_;
    std::vector<std::optional<std::size_t>> next_;  // by group; none where it is crossed
};

// The command code of a command step ("10.1.2.3 0x6004" → 0x6004).
std::uint16_t commandCode(const std::string& what);
// A step as the expected table and the reports name it: a command by its code ("0x6004"), a request by
// its path, a link by its device.
std::string tableName(const std::string& what);
// Whether a lock command changes what the lock holds or does (an opening, a password, the clock),
// rather than only reading it.
bool changesLock(std::uint16_t code);

// Who a flow signs in as, and a lock shown once signed in.
struct Account {
    const char* mobile;
    const char* password;
    const char* lock;
};
extern const Account kDemoUser;
extern const Account kInstaller;

// Where a flow's effect is read: the service's records and the demo's devices.
struct Truth {
    lockservice::LockService* service;
    std::function<std::shared_ptr<locksim::SimulatedLock>(const std::string& address)> device;
    // True time now, Unix seconds: the service's and the locks' clock, which the phone's may be off.
    std::function<std::int64_t()> trueNow;
    // Whether the screen shows the text: for the flows whose result is only what they show.
    std::function<bool(const std::string& text)> shown;
    // What the phone told the user since the first touch: its alerts and messages, and the text
    // messages it composed for the user to send ("to NUMBER: BODY").
    std::function<std::vector<std::string>()> told;
};
// One thing a flow changes, read from the truth as a text that is the same in any run that made the
// same change (counts and names rather than ids, times or drawn digits).
struct Facet {
    std::string name;
    std::function<std::string(const Truth&)> read;
    // For a count that a success raises by a known number (an opening counted once): that number, and
    // the count when it is not the facet's own value.
    std::optional<long long> rises = std::nullopt;
    std::function<long long(const Truth&)> counted = nullptr;
};

// A fact about the world that a flow means to make so, as the user asked for it (the lock's clock in
// step, the member picked gone and the others kept, the name typed given): read from the world before
// the first touch, it gives the check of the world after the act, which says what is so instead
// (nothing when the fact holds). Judged after the clean run and after every case that shows its
// success, since a wrong value made alike by every run is still wrong.
using Check = std::function<std::optional<std::string>(const Truth&)>;
struct Intent {
    std::string name;
    std::function<Check(const Truth&)> before;
};

// A view of a flow's screens that shows a setting, and the setting as it should show, read from the
// lock and the service: after a failure the old value, after a success the new one, and so again once
// the user has left the screen and come back.
struct Shows {
    std::string name;
    // The view: a name or text the terminal finds ("selectSwitch-门锁断网"); "row TEXT": the table row
    // that shows TEXT; empty: the device list, which must show the value itself.
    std::string view;
    // The text the view shows for the setting as the truth holds it ("selectSwitch-门锁断网 on").
    std::function<std::string(const Truth&)> value;
    // Where the lock and the service hold it differently (the lock took it, the service was not told),
    // the text for the other side: the view may show either.
    std::function<std::string(const Truth&)> also = nullptr;
    // A text the view may show instead, that claims no value (a version not read: "?").
    const char* unknown = nullptr;
    // A pick the screen keeps to be saved again while the user stays on it (saved as the user leaves):
    // judged once the user has left and come back.
    bool pending = false;
};

struct Flow {
    const char* name;
    // From the device list to the screen the flow starts on; never faulted. Lines are the terminal's,
    // and "scroll-to TEXT": the list scrolled down, a page at a time, loading more, until TEXT shows.
    Lines to;
    // The flow from the user's first touch; a `wait-for` of it gives up early when another alert
    // comes. It ends with the success shown and closed. What it picks (a window's days and times, a
    // region) it picks on every button or wheel the screen offers, each unlike the others and the old
    // value, and its intent holds each as picked: one taken for another shows.
    Lines act;
    // What only a success shows: a text, in an alert, a message or on a screen, or after "gone " a
    // text that goes (the screen the act left closed, the item it took off a list). The moment it first
    // shows is the flow's success. None when the flow shows no success of its own: it succeeds by
    // getting through its last line with no failure shown.
    const char* success;
    // The device the flow is about: out of range or without Bluetooth from the first touch, and the
    // one whose cards, passwords and key must keep agreeing with the service.
    const char* device;
    // Whether the way to the start finds the device (a scan lists it, or the way opens or sets it): no
    // case of a device the phone has never seen.
    bool seenOnTheWay = false;
    // What a success changes on the lock and the service (or, for a flow that only shows, what it
    // shows against the records): unchanged after a failure, as the clean run left it after a
    // success.
    std::vector<Facet> effect;
    // What a success makes so, as the user asked for it.
    std::vector<Intent> intent = {};
    // The fewest steps its clean run takes from the first touch: a step lost turns the flow red.
    int floor = 1;
    // The writes its clean run makes more than once, by path or command code ("0x6004"): every
    // other request that changes the service and every command that changes the lock is made once.
    Lines repeats = {};
    // Texts of alerts and messages the flow shows on its way (a question, a step done); a question
    // may be a pop-up's or a screen's, waited for before the tap that answers it.
    Lines along = {};
    // From the device list to the flow's start once `to` has been done before (after a relaunch);
    // `to` when empty.
    Lines resume = {};
    // Texts of a screen that reports the failure, where the flow reports it so and not by an alert.
    Lines failures = {};
    // What the flow makes, as the device list names it, and how it is used, and whether the service
    // lists it: whenever the service lists it after a case, the application lists it too after a pull
    // and it works; when the service does not, the application does not list it.
    const char* made = nullptr;
    Lines use = {};
    std::function<bool(const Truth&)> madeOnService = nullptr;
    // From the device list to where `made` would show, with the list pulled again (then scrolled
    // down, loading more, until it shows).
    Lines seek = {"refresh"};
    Account account = kDemoUser;
    // Puts into the demo's world what the flow's branch needs, before the application starts.
    std::function<void(DemoEnvironment&)> seed = nullptr;
    // The settings its screens show (see Shows): judged after the clean run and every case.
    std::vector<Shows> shows = {};
    // From the device list back to where its settings show, as the world now names things (a lock
    // renamed by the case); `resume`, else `to`, when null.
    std::function<Lines(const Truth&)> backTo = nullptr;
    // The marks whose lists the user reaches from the device list to read after the clean run and
    // the first case of each kind of fault (kMarks, SweepMarks.cpp, by name): those the act may
    // change. Every mark whose list shows as a case ends is read then too.
    std::vector<std::string> marks = {};
};
extern const std::vector<Flow> kFlows;

// The fields of the service's records and of the devices a flow may change, named as `changedBeyond`
// (SweepTruth.h) names them ("gateways.info.remark_name", "device the lock's openings"): every other
// field stays as it was, whatever the case. A flow with no row changes nothing.
struct Changes {
    const char* flow;
    std::vector<std::string> fields;
};
extern const std::vector<Changes> kChanges;
// The fields the flow may change: its row's, and those any case may change (what a fault leaves). A
// variant's are those its row names, else its flow's; one that changes nothing, those any case may.
std::vector<std::string> changesOf(const std::string& flow);
std::vector<std::string> changesOfAnyCase();

// Work the application does again only once its pace has passed since it was last done (a lock's
// battery reading, read and uploaded at most every two hours): the flows whose clean run sets it off,
// the command's code ("0x6007") or the request's path, and the pace in seconds.
struct Paced {
    const char* name;
    std::vector<const char*> flows;
    const char* what;
    double pace;
};
extern const std::vector<Paced> kPaced;

// A fault as an expected break names it: a refusal by its `refusalName`, a lock's refusal by its status.
struct Struck {
    Struck(Fault fault) : fault(fault) {}
    Struck(Fault fault, const char* refusal) : fault(fault), refusal(refusal) {}
    Struck(Fault fault, std::uint32_t status) : fault(fault), status(status) {}
    Fault fault;
    const char* refusal = nullptr;
    std::uint32_t status = 0;
    bool meets(const Strike& strike) const;
    std::string name() const;
};

// A break of a case that the flow's own rules make so. Matched by the flow, the step's text exactly
// (a command's code, as "0x6004", a request's path, a linked device's address), the fault and the
// break's kind exactly; a step or a fault is always named.
struct Expected {
    std::vector<const char*> flows;
    const char* step;            // any when null
    std::vector<Struck> faults;  // any when empty
    const char* breaks;          // the break's kind, as `Break::kind`
};
extern const std::vector<Expected> kExpected;

// A break: its kind (what the expected table matches, "the failure was reported 2 times") and
// what more it says.
struct Break {
    std::string kind;
    std::string detail = {};
};

// Whether the entry excuses the break of this flow at this strike.
bool excuses(const Expected& entry, const std::string& flow, const Strike& strike, const Break& broken);
// Whether the entry names every fault of the group: then the one whose turn it was stands for them all.
bool namesWhole(const Expected& entry, const std::vector<Fault>& group);

// What people type into a field, by what the field holds: a keypad password (6 to 16 ASCII digits), a
// mobile number (11 ASCII digits), a name or a place (any text, kept as typed), a network's password
// (any text, kept as typed), a network's name, which is picked from the networks a device sees, and an
// account's password (6 to 16 characters of any text, kept as typed).
enum class FieldKind { KeypadPassword, Mobile, Name, WifiPassword, NetworkName, AccountPassword };

// An input that breaks careless code, and what the field's rules make of it: the values the lock and
// the service may then hold (any one of them; none when it must be refused), and whether a refusal
// the screen tells is right too. A field that refuses keystrokes may also hand on what it kept, when
// that is a value of its kind.
struct Input {
    const char* name;
    std::string typed;
    std::vector<std::string> kept;
    bool mayRefuse = false;
    // The text the screen must tell its refusal by, the whole input's or a keystroke's; with a keystroke
    // refused, the field then holds exactly `kept`.
    const char* told = nullptr;
};
const std::vector<Input>& inputsOf(FieldKind kind);
// The inputs the field a flow types into must refuse, whatever its kind: blanks only, past its limit
// by one character, and a character its limit cuts (SweepRefusals.cpp). None for a field that takes any.
const std::vector<Input>& refusalsOf(const std::string& flow, const std::string& field);
// Whether a field of this kind may hold the text at all.
bool validFor(FieldKind kind, const std::string& text);

// A flow that types: the fields its act types into (a network's name by the text the act taps), and
// what it means to make so with the values held. The one place a typed value's intent is written: the
// flow's clean run and cases are judged by it with the values its act types, the typing check with
// what people type.
struct Typing {
    const char* flow;
    std::vector<std::pair<std::string, FieldKind>> fields;
    std::function<std::vector<Intent>(const std::map<std::string, std::string>& held)> intent;
    // Puts into the world what the values typed need before the act, for the typing check (the
    // account signing in with them, the network joined with them); the flow's own seed holds its own.
    std::function<void(DemoEnvironment&, const std::map<std::string, std::string>& held)> prepare = nullptr;
};
extern const std::vector<Typing> kTypings;
// The fields a flow types what the world sent into (the text message's code, the picture's), as given:
// no row of the table types them.
inline constexpr const char* kSmsCodeField = "verifyCodeTextField";
inline constexpr const char* kImageCodeField = "imageCodeTextField";
inline constexpr const char* kGivenCodeFields[] = {kSmsCodeField, kImageCodeField};
// The row of the flow named; none when it types nothing.
const Typing* typingOf(const std::string& flow);
// The field a line types into and the text it types, read as the terminal reads the line (a "?" before
// it left off); none for a line that types nothing.
struct Typed {
    std::string field;
    std::string text;
};
std::optional<Typed> typedIn(const std::string& line);
// A text as a terminal line carries it, read back byte for byte: in double quotes, which keep blanks
// at its ends; the terminal drops one pair and reads no escapes, so quotes and backslashes inside stay.
std::string terminalText(const std::string& text);
// The line that types the text into the field.
std::string typeLine(const std::string& field, const std::string& text);
// The text the flow's act types into the field (the network's: the one it taps).
std::string typedBy(const Flow& flow, const std::string& field);
// What the flow means to make so: its own intents and, when it types, its typing's with the values its
// act types.
std::vector<Intent> intentsOf(const Flow& flow);
// Flows only the typing check and the taps run, for fields no flow of `kFlows` types into: a period
// password's own digits (the swept flow lets the service draw them), a family member's number and
// remark, the sign-in's number and password, the remarks saved on the detail screens the swept flows
// pass, and the searches of the device and gateway lists.
extern const std::vector<Flow> kTypedOnly;
// The user's own page, then the settings' "退出登录", from wherever the user stands, to its success
// closed: the sign-in screen shows.
extern const Lines kSignOut;
// Adding a family member to "前门".
Flow addFamilyMember(const std::string& mobile, const std::string& remark);
// The account behind the number the grant and the family member's flows type (and the mobile the
// typed runs keep): one with no key to any lock.
inline constexpr const char* kGrantee = "钱九";
inline constexpr const char* kGranteeMobile = "13900001111";
// The text the act taps for the network it picks, and the field's key in `Typing::fields`.
inline constexpr const char* kPickedNetwork = "Home-5G";
inline constexpr const char* kNetworkField = "network";
// The password of the network the Wi-Fi flows join, as typed: spaces around and inside it are part
// of it, as a network's password may hold them.
inline constexpr const char* kWifiPassword = " home 2026 ";

// A moment picked on a form's two buttons of a window's edge (a day's, then a time's), each in its date
// sheet, in the phone's zone: the moment as "yyyy-MM-dd HH:mm", and the lines that pick it.
struct Picked {
    std::string text;
    Lines lines;
};
Picked pickedOn(const std::string& dayButton, const std::string& timeButton, std::int64_t micros);
// The machine's moment as the sweep first asked for it (microseconds): every world starts at it (a
// clock case at its own) and the tables pick around it, so that each world is seeded alike.
std::int64_t sweepMoment();
// That moment plus so many days and minutes (the sweep's world is set around it).
std::int64_t fromNow(int days, int minutes = 0);

// Another way through a flow's screens than its act's: the controls, presets and picks its act leaves
// alone, each as a user would use them. Run from the flow's start in a fresh world (its `to`, seed and
// account) and judged as a clean run is: a success shows once and makes its intents so, and nothing
// fails; or, `changesNothing` (a cancel, a pick the screen refuses), it sends no write, changes nothing
// the flow changes, shows no success and tells what `told` says (when given). A variant that succeeds
// with `told` is told that refusal once on its way (a pick refused, then sent as the screen amended it).
struct Variant {
    const char* flow;
    const char* name;
    Lines act;
    // What it means to make so: the flow's own (its typing's with the values its act types) when none.
    std::vector<Intent> intent = {};
    // What only its success shows: the flow's own when null.
    const char* success = nullptr;
    bool changesNothing = false;
    const char* told = nullptr;
    Lines along = {};
    // What its screens then show of what it did (instead of the flow's), and the way there from the
    // device list: judged once the user has left and come back.
    std::vector<Shows> shows = {};
    Lines backTo = {};
    // What its world holds beyond the flow's (after the flow's own seed).
    std::function<void(DemoEnvironment&)> seed = nullptr;
    // The rows the list on show holds once the act is done, each once and in order, scrolled to its
    // end (loading more), each by a text it shows.
    std::function<std::vector<std::string>(const Truth&)> lists = nullptr;
    // The marks read after it, where its flow's are gone with what it did (a gateway handed over).
    std::optional<std::vector<std::string>> marks = {};
    // What it may change of the service's records and the devices, named as kChanges names them, where
    // that is not what its flow may change.
    std::optional<std::vector<std::string>> changes = {};
};
extern const std::vector<Variant> kVariants;
// A line of a variant's act that stands for its flow's own act, whole.
inline constexpr const char* kItsAct = "<its act>";
// The variants as flows, each named "FLOW: VARIANT".
std::vector<Flow> variantFlows();
const Variant* variantOf(const std::string& flowName);

// A control of the flows' screens that no case operates, and why none need.
struct LeftAlone {
    const char* control;  // as the coverage names it: "SCREEN: [NAME]"
    const char* why;
};
extern const std::vector<LeftAlone> kLeftAlone;

// The phone's zone for every case, whatever the machine's (see kPhoneZone): what a user picks on a
// window's buttons is read in it.
inline constexpr const char* kPhoneZoneName = "Asia/Kolkata";

}  // namespace sweep
