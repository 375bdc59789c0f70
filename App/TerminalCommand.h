#pragma once
// One line of the terminal driver's language, parsed. The texts of `tap`, `choose`, `alert` and `wait-for`
// are the rest of the line (double quotes around it keep blanks at its ends), less a tap's " in SECTION",
// " #N" and " xN" outside the quotes; `type` takes the
// field's text or name as one word and the rest as the text typed, less a last word refused outside
// double quotes, which says the field is to refuse it.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct TerminalCommand {
    enum class Kind {
        Nothing,  // a blank line or a comment
        Tap,
        Type,
        Clear,
        Choose,
        Back,
        Alert,
        Refresh,
        Scroll,
        Wait,
        WaitFor,
        WaitGone,
        Push,
        Open,
        OpenDrawer,
        Swipe,
        Fingerprint,
        Draw,
        Gate,
        GateAnswer,
        Sms,
        Sim,
        Bluetooth,
        Service,
        Clock,
        Network,
        Disk,
        LongPress,
        Photo,
        Background,
        Foreground,
        Relaunch,
        Phone,
        Show,
        Help,
        Quit,
    };
    // Answers of the waiting check; the user's fingerprint switch; the reader's state (a finger
    // enrolled, none enrolled, no sensor, locked after failed matches).
    enum class FingerprintAnswer {
        Pass,
        Fail,
        Cancel,
        SwitchOn,
        SwitchOff,
        Enrolled,
        NotEnrolled,
        NoSensor,
        Locked,
    };

    // How the open SMS composer ends.
    enum class SmsOutcome { Sent, Failed, Cancelled };

    Kind kind = Kind::Nothing;
    // tap, long-press, type and clear (the field), help (the command asked about), choose (the wheel row's
    // title), alert, wait-for, wait-gone, scroll, open (the class), draw (the digits), sim (the device's
    // address), swipe (what to swipe over; empty: the visible screen), photo (the file; empty: cancel),
    // service refuse, hang, garble and other-phone (the path), phone (camera or sms)
    std::string target;
    // type; sim, service, bluetooth, network and disk (what to do); swipe (left or right); photo (the
    // orientation's name); phone (none or present)
    std::string text;
    double seconds = 0;  // wait; wait-for's and wait-gone's time-out (0: the session's default)
    // scroll: a page down or up instead of to a text (a bare down or up; quoted, they are texts)
    enum class Direction { ToText, Down, Up };
    Direction direction = Direction::ToText;
    // push; open (the options); sim (card: the number or null; clock: seconds; fail: the failure;
    // drop, mute: the request code; answer: [code, status, data bytes]; garble: [code, how]); service
    // (clock: seconds; refuse: [code, message]; other-phone: the fields, key to value); clock (seconds)
    nlohmann::json payload;
    FingerprintAnswer answer = FingerprintAnswer::Pass;
    SmsOutcome sms = SmsOutcome::Sent;
    int taps = 1;          // tap: the taps in a row
    // tap: which of the controls that show the text is meant, by a text near it (in SECTION) or by its
    // place among them in reading order (#N, from 1; 0: the only one)
    std::string within;
    int place = 0;
    bool refusal = false;  // type: the field is to refuse (some of) the text
    long long option = 0;  // gate
    bool passed = true;    // gate-answer: YES
};

struct ParsedTerminalCommand {
    std::optional<TerminalCommand> command;
    std::string error;  // why the line is not a command
};

ParsedTerminalCommand parseTerminalCommand(const std::string& line);

// The longest a command or --wait-timeout may wait: longer times are typing mistakes, and far
// longer ones overflow the clock.
constexpr double kTerminalMaxSeconds = 24 * 3600;
// A number of seconds from 0 to kTerminalMaxSeconds, the whole text; none otherwise.
std::optional<double> parseTerminalSeconds(const std::string& text);

// The commands, an entry each: what terminalHelp and terminalCommandHelp print from.
extern const char* const kTerminalCommandHelp;
// What --help and help print: the commands, then what each marker of a printed screen means.
std::string terminalHelp();
// What `help COMMAND` prints: the lines of kTerminalCommandHelp about that command; empty when no
// command has that name.
std::string terminalCommandHelp(const std::string& verb);
