/*
 * Turns one line of terminal text into a TerminalCommand, or into a message that says why it is
 * refused. parseTerminalCommand cuts off the verb, picks a branch by it and lets the small
 * splitters take the rest apart; sim and service lines go on to parsers of their own. Each branch
 * ends in ok or fail, so a result holds either a command or a message. A command is only described
 * here, not carried out. The help text is data as well: terminalCommandHelp reads it by its
 * indentation, and the parser asks that function whether a command has an entry.
 */
#include "App/TerminalCommand.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Services/ImagePicker.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/NSStringHex.h"

namespace {

using Kind = TerminalCommand::Kind;

// The blanks include the carriage return, so a line from a file with CRLF endings loses it. Text
// of blanks alone gives an empty string; without that check substr would get npos as its start and
// throw.
std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The rest of a line as one text; surrounding double quotes are dropped.
std::string unquote(const std::string& text) {
    // Trimming comes first, so blanks outside the quotes go while those inside stay: a quoted " a
    // " keeps both of its blanks.
    auto value = trim(text);
    // The size check is there because a lone quote is both front and back of its text. Only the
    // outermost pair is dropped; quotes further in are kept as characters.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// Splits off the first word.
std::pair<std::string, std::string> firstWord(const std::string& text) {
    // Quotes have no meaning here; a blank inside them splits too. Callers that must keep a quoted
    // text whole cut it out themselves or use quotedWords.
    const auto value = trim(text);
    const auto space = value.find_first_of(" \t");
    if (space == std::string::npos) return {value, {}};
    // The remainder is trimmed again, so a run of blanks counts as one gap: "a   b c" gives "a"
    // and "b c". With a single word the second half is empty.
    return {value.substr(0, space), trim(value.substr(space + 1))};
}

// Bounds both the taps in a row and the place among several controls, since splitCount reads both.
constexpr int kMaxTaps = 100;

// A tap's trailing " xN" (the taps in a row) or " #N" (which of the controls that show its text, in
// reading order) outside quotes, by the mark `sign`: N, or 0 when N is no number from 1 to kMaxTaps;
// `count` stays as it was when there is none. The text before it.
std::string splitCount(const std::string& text, char sign, int& count) {
    // Only the last word is looked at, which also covers quotes without counting them: in "a x2"
    // written with quotes the last word is x2 and a quote, which is not all digits, so the text
    // comes back whole.
    const auto mark = text.find_last_of(" \t");
    if (mark == std::string::npos || mark + 1 >= text.size() || text[mark + 1] != sign) return text;
    const auto digits = text.substr(mark + 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return text;
    // More than three digits become 0 before std::stoi runs, so it cannot overflow. Leading zeros
    // count as digits: x0005 has four and ends as 0, like x101 after the next check. The caller
    // turns that 0 into a refusal.
    count = digits.size() > 3 ? 0 : std::stoi(digits);
    if (count > kMaxTaps) count = 0;
    return trim(text.substr(0, mark));
}

// A tap's " in SECTION" (outside quotes): the text near the control meant. The text before it.
std::string splitWithin(const std::string& text, std::string& within) {
    // Takes the first " in " outside quotes, so a later one belongs to the section: "a in b in c"
    // gives the text "a" and the section "b in c". Once a quote is opened and not closed, no
    // further mark is found.
    auto mark = std::string::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size() && mark == std::string::npos; ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (!quoted && text.compare(i, 4, " in ") == 0) mark = i;
    }
    if (mark == std::string::npos) return text;
    auto before = trim(text.substr(0, mark));
    auto after = trim(text.substr(mark + 4));
    if (before.empty() || after.empty()) return text;
    // The section loses its quotes here, but the text before it keeps them, because the caller
    // still has to unquote that part.
    within = unquote(after);
    return before;
}

// A trailing " refused" of a typed text (outside quotes) says the field is to refuse it. The text
// before it.
std::string splitRefused(const std::string& text, bool& refused) {
    // A blank must stand before the word: the text "abc refused" gives "abc" and sets the flag,
    // while "refused" alone is the text to type. Inside quotes the last word ends in a quote
    // character and so does not match.
    const auto mark = text.find_last_of(" \t");
    refused = mark != std::string::npos && text.compare(mark + 1, std::string::npos, "refused") == 0;
    return refused ? trim(text.substr(0, mark)) : text;
}

// Gives back no command at all, even if the branch had already filled some of its fields, so a
// branch may set fields first and check them afterwards.
ParsedTerminalCommand fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

// The counterpart of fail: a command together with an empty message.
ParsedTerminalCommand ok(TerminalCommand command) {
    return {std::move(command), {}};
}

// A whole number, decimal or hexadecimal after "0x", from `low` to `high`; none otherwise.
std::optional<long long> parseInteger(const std::string& text, long long low, long long high) {
    // The sign is taken off before the base is decided, so "-0x10" reads as -16. A plus sign is
    // left in and fails the digit check.
    const bool negative = !text.empty() && text.front() == '-';
    const auto digits = text.substr(negative ? 1 : 0);
    // More than two characters are asked for, so a bare "0x" counts as decimal and is refused for
    // its x.
    const bool hex =
        digits.size() > 2 && (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0);
    const auto body = hex ? digits.substr(2) : digits;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Past 15 digits every value is out of any range asked for here.
    if (body.empty() || body.size() > 15 || body.find_first_not_of(allowed) != std::string::npos)
        return std::nullopt;
    // The length limit keeps this line from throwing or overflowing: 15 hexadecimal digits stay
    // below 2 to the 60th and 15 decimal ones below 10 to the 15th, and both fit a long long with
    // either sign.
    const long long value = std::stoll(body, nullptr, hex ? 16 : 10) * (negative ? -1 : 1);
    if (value < low || value > high) return std::nullopt;
    return value;
}

// A clock may run ahead or behind by up to ten years: a lock's clock is 32-bit Unix seconds.
constexpr long long kMaxClockSkew = 10LL * 365 * 24 * 3600;

// The command with how far a clock runs ahead (negative: behind) as its payload; `usage` names the
// command in the refusal.
ParsedTerminalCommand withClockSkew(TerminalCommand command, const std::string& text,
                                    const std::string& usage) {
    // Both bounds are inclusive, 315360000 seconds each way. As parseInteger does the reading,
    // hexadecimal works too: 0x3C is 60 seconds.
    auto seconds = parseInteger(text, -kMaxClockSkew, kMaxClockSkew);
    if (!seconds) return fail(usage + " needs whole seconds, at most ten years either way");
    // The payload is a bare number for all three clocks; the kind, and for sim and service the
    // text, tell which clock is meant.
    command.payload = *seconds;
    return ok(command);
}

// Pairs of hexadecimal digits, at most a reply's data bytes; none otherwise.
std::optional<platform::Bytes> parseHexBytes(const std::string& text) {
    // Two digits make one byte, hence twice the limit. The digits are checked before the
    // conversion, so a blank between pairs is refused: data bytes have to be written as one word.
    if (text.size() > 2 * kBleCmdMaxReplyDataLength ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return stringToHex(text);  // none for an odd length
}

// The address goes into target as it was typed, without a check of its form, and the action into
// text. The shape of payload depends on the action, so whoever reads it must look at text first: a
// null or number for card, a string for wifi and fail, a number for clock, drop and mute, an array
// for garble and answer.
ParsedTerminalCommand parseSim(const std::string& rest) {
    auto [address, afterAddress] = firstWord(rest);
    auto [what, values] = firstWord(afterAddress);
    if (address.empty() || what.empty()) return fail("sim needs an address and what to do (see help)");
    TerminalCommand command;
    command.kind = Kind::Sim;
    command.target = address;
    command.text = what;
    if (what == "card") {
        if (values == "none") {
            // Null stands for no card, which keeps it apart from card number 0.
            command.payload = nullptr;
            return ok(command);
        }
        // The digit check comes first because parseInteger alone would also take a hexadecimal
        // number or a minus sign. Empty text passes that check, as it has no wrong character, and
        // is then refused by parseInteger.
        auto number = values.find_first_not_of("0123456789") == std::string::npos
                          ? parseInteger(values, 0, 0xFFFFFFFFLL)
                          : std::nullopt;
        if (!number) return fail("sim ADDRESS card needs none or a number from 0 to 4294967295");
        command.payload = *number;
        return ok(command);
    }
    // Anything after these words is refused rather than ignored, so a mistyped line does not pass
    // for a shorter one.
    if (what == "away" || what == "near") {
        if (!values.empty()) return fail("sim ADDRESS " + what + " takes nothing after it");
        return ok(command);
    }
    if (what == "wifi") {
        if (values != "never" && values != "joins") return fail("sim ADDRESS wifi takes never or joins");
        command.payload = values;
        return ok(command);
    }
    if (what == "clock") return withClockSkew(command, values, "sim ADDRESS clock");
    if (what == "fail") {
        // The values are compared as text and stored as text: the payload is the string "103", not
        // the number.
        if (values != "103" && values != "106" && values != "exchange")
            return fail("sim ADDRESS fail takes 103, 106 or exchange");
        command.payload = values;
        return ok(command);
    }
    if (what == "drop" || what == "mute" || what == "answer" || what == "garble") {
        // This rest hides the parameter of the same name: from here on it is what follows the
        // request code, no longer the whole line after sim.
        auto [codeText, rest] = firstWord(values);
        // A request code is 16 bits wide here and may be written in either base: 0x6011 and 24593
        // give the same payload.
        auto code = parseInteger(codeText, 0, 0xFFFF);
        if (!code) return fail("sim ADDRESS " + what + " needs a request code, e.g. 0x6011");
        if (what == "garble") {
            if (rest != "wrong" && rest != "short" && rest != "broken")
                return fail("sim ADDRESS garble needs a request code and wrong, short or broken");
            // Code and kind of damage travel together as a two-element array, in this order.
            command.payload = nlohmann::json::array({*code, rest});
            return ok(command);
        }
        // Drop and mute need no more than the code, so their payload is the bare number and not an
        // array.
        if (what != "answer") {
            if (!rest.empty()) return fail("sim ADDRESS " + what + " takes only a request code");
            command.payload = *code;
            return ok(command);
        }
        // What follows the status is kept whole as hexText, so extra words reach parseHexBytes and
        // fail there at the blank.
        auto [statusText, hexText] = firstWord(rest);
        auto status = parseInteger(statusText, 0, 0xFFFFFFFFLL);
        if (!status) return fail("sim ADDRESS answer needs a request code and a status, e.g. 0x6014 0x8003");
        auto data = parseHexBytes(hexText);
        if (!data)
            return fail(
                "sim ADDRESS answer takes after the status nothing or its data bytes as pairs of "
                "hexadecimal digits, at most " +
                std::to_string(kBleCmdMaxReplyDataLength));
        // The order is fixed: request code, status, data bytes. For 0x6014 0x8003 the first two
        // elements are 24596 and 32771.
        command.payload = nlohmann::json::array({*code, *status, *data});
        return ok(command);
    }
    return fail("sim takes card, away, near, wifi, clock, fail, drop, mute, answer or garble (see help)");
}

// The rows a short page leaves out when the line does not say.
constexpr long long kShortPageRows = 5;
constexpr long long kMaxShortPageRows = 1000;
// The words of a text split at blanks outside double quotes, the quotes dropped.
std::optional<std::vector<std::string>> quotedWords(const std::string& text) {
    // A quote may open in the middle of a word, so name="小 王" comes out as the single word name=小
    // 王.
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the word's own length so that a quoted empty text still counts as
    // a word, while a run of blanks adds none.
    bool quoted = false, inWord = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            // std::exchange hands the finished word over and leaves an empty one to collect the
            // next in.
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An open quote gives no list at all, which differs from the empty list that blank text gives.
    // The caller refuses both.
    if (quoted) return std::nullopt;
    if (inWord) words.push_back(word);
    return words;
}

// `service other-phone PATH KEY=VALUE...`: the path, and the form's fields as an object.
ParsedTerminalCommand parseOtherPhone(TerminalCommand command, const std::string& values) {
    constexpr const char* kUsage = "service other-phone needs a path and KEY=VALUE fields (see help)";
    const auto words = quotedWords(values);
    // A first word with an equals sign is a field, so the path was left out: "service other-phone
    // name=x" is refused instead of taking name=x as its path.
    if (!words || words->empty() || words->front().find('=') != std::string::npos) return fail(kUsage);
    command.target = words->front();
    command.payload = nlohmann::json::object();
    for (std::size_t i = 1; i < words->size(); ++i) {
        const auto& word = (*words)[i];
        // The split is at the first equals sign, so a value may hold more of them: a=b=c is the
        // key a with the value b=c. An empty value is accepted, an empty key is not.
        const auto mark = word.find('=');
        if (mark == std::string::npos || mark == 0) return fail(kUsage);
        const auto key = word.substr(0, mark);
        // Without this check the assignment below would overwrite the earlier value and the line
        // would run with only the last one.
        if (command.payload.contains(key)) return fail("service other-phone has the field " + key + " twice");
        // Values stay strings as typed. Forms such as now+5m are not worked out here, so they are
        // not checked here either.
        command.payload[key] = word.substr(mark + 1);
    }
    return ok(command);
}

// Built like parseSim, with the action in text, but target holds a path and only for the actions
// that take one. The path is checked for being there, not for being one the service knows.
ParsedTerminalCommand parseService(const std::string& rest) {
    auto [what, values] = firstWord(rest);
    TerminalCommand command;
    command.kind = Kind::Service;
    command.text = what;
    if (what == "down" || what == "up" || what == "paths") {
        if (!values.empty()) return fail("service " + what + " takes nothing after it");
        return ok(command);
    }
    if (what == "clock") return withClockSkew(command, values, "service clock");
    if (what == "hang" || what == "garble") {
        auto [path, after] = firstWord(values);
        if (path.empty() || !after.empty())
            return fail("service " + what + " needs a path and nothing after it");
        command.target = path;
        return ok(command);
    }
    if (what == "short") {
        auto [path, rows] = firstWord(values);
        if (path.empty()) return fail("service short needs a path");
        // Empty rows must be told apart before parsing, as parseInteger refuses empty text. So
        // "short PATH" leaves out 5 rows, while "short PATH 0" is refused by the lower bound of 1.
        const auto leftOut = rows.empty() ? std::optional<long long>(kShortPageRows)
                                          : parseInteger(rows, 1, kMaxShortPageRows);
        if (!leftOut)
            return fail("service short takes a path and the rows to leave out, 1 to " +
                        std::to_string(kMaxShortPageRows));
        command.target = path;
        command.payload = *leftOut;
        return ok(command);
    }
    if (what == "refuse") {
        auto [path, afterPath] = firstWord(values);
        // The message is all that follows the code, so it may hold blanks without quotes. Left
        // out, it becomes an empty string, and the payload still has two elements.
        auto [code, message] = firstWord(afterPath);
        if (path.empty() || code.empty()) return fail("service refuse needs a path and a code");
        // Besides odd codes this catches a line whose code was forgotten and whose quoted message
        // stands in its place, because the quote character is not allowed.
        if (code.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") !=
            std::string::npos)
            return fail("service refuse needs a code of letters and digits, e.g. KX3016");
        command.target = path;
        command.payload = nlohmann::json::array({code, unquote(message)});
        return ok(command);
    }
    if (what == "other-phone") return parseOtherPhone(command, values);
    return fail("service takes down, up, clock, refuse, hang, garble, short, paths or other-phone (see help)");
}

}  // namespace

// Serves wait and the -t option. Fractions and exponents are accepted, since std::stod does the
// reading; zero passes here, and a caller that cannot use it must refuse it itself.
std::optional<double> parseTerminalSeconds(const std::string& text) {
    try {
        size_t used = 0;
        // std::stod stops at the first character it cannot use and reports how far it came: for
        // "5s" used is 1 of 2, so the next check refuses the text. It throws when there is no
        // number or the value is out of range, and both end as none.
        const double value = std::stod(text, &used);
        // Written so that NaN fails too.
        if (used != text.size() || !(value >= 0 && value <= kTerminalMaxSeconds)) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The layout matters to terminalCommandHelp: two blanks start an entry, deeper lines continue it
// and a line at the margin ends it. A new command needs an entry here as well as a branch in the
// parser, or "help" with its name is refused. The refusal messages repeat parts of this text and
// have to be kept in step by hand.
const char* const kTerminalCommandHelp =
    "Commands (one a line; blank lines and lines starting with # are skipped):\n"
    "  tap TEXT|NAME [xN]     tap a control: exact text first, then contained text, then a view's name;\n"
    "                         a text on several controls is refused, naming each and how to reach it:\n"
    "                         tap TEXT in SECTION takes the one nearest that text (its own row's, its\n"
    "                         section's title, even cut off or scrolled away), tap TEXT #N the N-th in\n"
    "                         reading order, e.g. tap 更多 in 推送信息;\n"
    "                         xN taps it N times in a row as one multi-tap, e.g. tap versionLabel x10;\n"
    "                         a button takes no tap while its last tap's request, lock command or\n"
    "                         closing is out, so tap 添加门卡 x2 does one tap's work (one pop-up)\n"
    "  type FIELD TEXT [refused]\n"
    "                         type TEXT after the text of the field found by FIELD (a name or a shown\n"
    "                         text): it appends, so clear FIELD first to replace it; each character as\n"
    "                         seen (an accented letter, a joined emoji) is one keystroke, and one the\n"
    "                         field refuses (past its length, not a digit) fails the line, naming them;\n"
    "                         with refused the line expects that: it passes when the field refuses some\n"
    "                         of TEXT (its alert, if it shows one, is then on the screen) and fails when\n"
    "                         it takes it all. A TEXT ending in \" refused\" goes in double quotes\n"
    "  clear FIELD            delete the field's text, one character at a time\n"
    "  choose TITLE           turn a wheel to the row with that title, in the first picker that shows\n"
    "                         one (its screen hears the turn as from a user), e.g. choose 海淀区; a date\n"
    "                         sheet takes a date that exists, as its wheels show it: yyyy-MM-dd, HH:mm or\n"
    "                         yyyy-MM-dd HH:mm, e.g. choose 2030-01-02\n"
    "  back                   the navigation bar's back button (or a swipe from the left edge)\n"
    "  alert BUTTON           press a button of the alert on top\n"
    "  refresh                pull the visible table down until it refreshes\n"
    "  refresh until-gone TEXT\n"
    "                         pull it again every two seconds, as a person would, until TEXT no\n"
    "                         longer shows (time-out: --wait-timeout): what the list reads may still\n"
    "                         be on its way to the service\n"
    "  scroll TEXT|NAME       scroll the list that holds TEXT or NAME until it shows\n"
    "  scroll down|up         drag the visible list a page on (at its end, more may load)\n"
    "  wait SECONDS           let time pass (at most a day, like every time-out)\n"
    "  wait-for [-t SECONDS] TEXT|NAME\n"
    "                         wait until TEXT or NAME shows (default time-out: --wait-timeout);\n"
    "                         a role as the screen prints it, such as <busy>, is found too\n"
    "  wait-gone [-t SECONDS] TEXT|NAME\n"
    "                         wait until TEXT or NAME no longer shows\n"
    "  push JSON              deliver a push payload, e.g. push {\"action\":3,\"aps\":{\"alert\":\"hi\"}}\n"
    "  open CLASS [JSON]      make the screen of that class with the options, e.g.\n"
    "                         open HFLockerListViewCtr {\"hideBackButton\":true}, and push it onto the\n"
    "                         visible screen's navigation controller (present it when there is none)\n"
    "  open drawer            build the side-drawer layout from the visible screen and push it, as\n"
    "                         no screen of the application does (the older home list in the centre)\n"
    "  swipe left|right [TEXT|NAME]\n"
    "                         swipe across the control, or across the visible screen without one\n"
    "  fingerprint pass|fail|cancel\n"
    "                         answer the fingerprint check that waits\n"
    "  fingerprint on|off     the user's fingerprint switch (on only when a check can run)\n"
    "  fingerprint enrolled|not-enrolled|no-sensor|locked\n"
    "                         the reader's state (default: enrolled)\n"
    "  draw DIGITS            draw a pattern on the visible gesture grid, dot centre to dot centre\n"
    "                         (dots 0 to 8, row by row from the top left), e.g. draw 0125\n"
    "  gate OPTION            ask the security gate (2: the fingerprint when switched on, else the\n"
    "                         gesture password); its answer is printed when it comes\n"
    "  gate-answer YES|NO     wait for the gate's oldest answer not yet taken; another answer or\n"
    "                         none fails the line\n"
    "  sms sent|failed|cancelled\n"
    "                         finish the open SMS composer with that outcome (its bar has no failed)\n"
    "  long-press TEXT|NAME   press a control or row for three seconds (longer than any press a screen\n"
    "                         waits for)\n"
    "  bluetooth on|off|resetting|unknown|unsupported|unauthorized\n"
    "                         the phone's Bluetooth: switched on or off, or a state the phone reports\n"
    "  bluetooth silent       the phone's Bluetooth never tells the application's next central its state\n"
    "                         (one is made at each launch, and as a lock's link is let go), so what\n"
    "                         waits for it hears \"unknown\" after a second; bluetooth on (or another\n"
    "                         state) tells it and ends the silence\n"
    "  phone camera|sms none|present\n"
    "                         the phone has no camera, or cannot send text messages; or has it again\n"
    "  sim ADDRESS card NUMBER|none\n"
    "                         put a card with that number (0 to 4294967295) on the reader of the\n"
    "                         demo's simulated lock at ADDRESS, e.g. sim 10.1.2.3 card 305419896; none:\n"
    "                         no card comes to the reader during an enrolment\n"
    "  sim ADDRESS away|near  the lock or gateway leaves radio range or comes back\n"
    "  sim ADDRESS wifi never|joins\n"
    "                         the lock or gateway never joins a Wi-Fi network it is given, even with\n"
    "                         the right password, or joins it again as usual\n"
    "  sim ADDRESS fail 103|106|exchange\n"
    "                         the next connection to the lock fails: 103, its service is never found\n"
    "                         (after about a minute of retries); 106, the lock ends the link while it is\n"
    "                         set up; exchange, the key exchange fails (a lock that runs one, type 16)\n"
    "  sim ADDRESS drop CODE  the next command with that request code (one the lock takes, e.g. 0x6011)\n"
    "                         is carried out, but the link drops before its reply\n"
    "  sim ADDRESS mute CODE  the next command with that request code is carried out, never answered\n"
    "  sim ADDRESS answer CODE STATUS [HEX]\n"
    "                         the next command with that request code is not carried out but answered\n"
    "                         with STATUS and the data bytes HEX, if given (e.g. sim 10.1.2.3 answer\n"
    "                         0x6004 0x1001: an expired opening)\n"
    "  sim ADDRESS garble CODE wrong|short|broken\n"
    "                         the next command with that request code is carried out and its reply comes\n"
    "                         under the wrong reply code, without its last four bytes, or damaged so that\n"
    "                         it never parses\n"
    "  sim ADDRESS clock SECONDS\n"
    "                         the lock's clock runs SECONDS ahead of the true time (negative: behind)\n"
    "  service clock SECONDS  the demo service's clock runs SECONDS ahead (negative: behind)\n"
    "  service refuse PATH CODE [MESSAGE]\n"
    "                         the demo service answers the next request to PATH with that code and\n"
    "                         message, changing nothing (e.g. service refuse lock/add.do KX3016 已绑定);\n"
    "                         the success code KX0000 answers success without the reply's data\n"
    "  service hang PATH      the demo service never answers the next request to PATH (it times out)\n"
    "  service garble PATH    the demo service answers the next request to PATH with a proxy's error page,\n"
    "                         not JSON; neither runs the request\n"
    "  service short PATH [ROWS]\n"
    "                         the demo service's next page of PATH comes short: its last ROWS rows\n"
    "                         (default 5) are left out and its total stays, as from a service that\n"
    "                         filters rows after paging (e.g. service short lock/open_lock_his_list.do)\n"
    "  service down|up        the demo service stops answering (connection refused) or answers again\n"
    "  service paths          list the paths the demo service answers (for refuse, hang, garble, short)\n"
    "  service other-phone PATH KEY=VALUE...\n"
    "                         another phone signed in to the phone's account sends the demo service a\n"
    "                         request to PATH with those fields (its session's own beside them) and the\n"
    "                         answer's code and message print; a VALUE now, or now+N / now-N with N\n"
    "                         ending in m, h or d, is the service's clock in milliseconds moved by N\n"
    "                         (e.g. service other-phone common/user/edit.do name=\"小 王\")\n"
    "  clock SECONDS          the phone's clock runs SECONDS ahead of the true time (negative: behind;\n"
    "                         0: right again): the dates it reads move, its timers do not\n"
    "  network off|on         the phone has no network (requests fail at once), or has it again\n"
    "  disk full|unwritable|ok\n"
    "                         the phone's disk is full (a write that needs new room fails; overwriting,\n"
    "                         shrinking and removing still work), takes no write at all, or is fine again\n"
    "  photo FILE [ORIENTATION]\n"
    "                         pick the JPEG or PNG file in the photo picker that shows, taken in the\n"
    "                         orientation (up, down, left, right, or one of them -mirrored; default up);\n"
    "                         a relative FILE is read from the script's folder\n"
    "  photo cancel           cancel the photo picker that shows\n"
    "  background, foreground the application leaves or comes back to the screen\n"
    "  relaunch               the application is killed and opened again: a fresh start over the same\n"
    "                         home (preferences, keychain, databases), phone and demo world\n"
    "  show                   print the screen\n"
    "  help [COMMAND]         list the commands, or say what one does\n"
    "  quit                   end the program (at the keyboard also Ctrl-D, or Ctrl-C twice)\n"
    "The screen is printed once it has settled after every command (no request under way, no\n"
    "screen moving; at most 10 s), and again whenever it changes later. Texts may be put in\n"
    "double quotes. At the keyboard Ctrl-C cancels the line being typed or the command under way.\n"
    "A knob that acts once (sim fail, drop, mute, answer, garble; service refuse, hang, garble, short)\n"
    "prints \"armed: KNOB\" when set and \"fired: KNOB\" once it has acted.\n";

// The list of screen markers is taken from dumpLegend at each call and not written out here, so it
// follows whatever that function returns.
std::string terminalHelp() {
    std::string out =
        std::string(kTerminalCommandHelp) + "What a screen prints, each line indented under what holds it:\n";
    constexpr std::size_t kColumn = 23;
    for (const auto& m : platform::ui::dumpLegend()) {
        const std::string marker = m.marker;
        // With the two leading blanks, 23 columns put the meaning at column 25, in line with the
        // descriptions above. A marker of 23 characters or more gets a single blank; without that
        // case the unsigned subtraction would wrap round for longer ones.
        out += "  " + marker + std::string(marker.size() < kColumn ? kColumn - marker.size() : 1, ' ') +
               m.meaning + "\n";
    }
    return out;
}

// Collects every entry whose first word equals the verb, in the order of the text, so "open" gives
// both of its entries and "sim" all of them. Nothing found gives an empty string, which the parser
// takes as an unknown command.
std::string terminalCommandHelp(const std::string& verb) {
    // An entry is a line indented by two blanks and the lines indented further below it.
    std::string out;
    bool inEntry = false;
    const std::string text = kTerminalCommandHelp;
    for (std::size_t at = 0; at < text.size();) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const auto line = text.substr(at, end - at);
        at = end + 1;
        // Lines at the margin belong to no entry. This keeps the closing paragraph out of the
        // entry for quit, which stands right before it.
        if (line.compare(0, 2, "  ") != 0) {
            inEntry = false;
            continue;
        }
        // A third character that is not blank starts a new entry. Deeper lines skip this block and
        // leave inEntry as the last heading set it.
        if (line.size() > 2 && line[2] != ' ') {
            // "background, foreground" names two commands.
            inEntry = false;
            // The names end at the first double blank after the indentation. If there is none, as
            // in the heading of type, find gives npos, the count becomes huge and substr stops at
            // the end of the line.
            std::string names = line.substr(2, line.find("  ", 2) - 2);
            for (std::size_t from = 0; from <= names.size();) {
                auto comma = names.find(',', from);
                if (comma == std::string::npos) comma = names.size();
                // Only the first word of each piece between commas counts. That is what finds
                // foreground: a single blank parts it from its description, so its piece runs on
                // to the end of the line.
                if (firstWord(names.substr(from, comma - from)).first == verb) inEntry = true;
                from = comma + 1;
            }
        }
        if (inEntry) out += line + "\n";
    }
    return out;
}

// Verbs are matched exactly, capitals included. The order of the branches matters in two places,
// where a special form of refresh and of open must come before the general one.
ParsedTerminalCommand parseTerminalCommand(const std::string& line) {
    const auto text = trim(line);
    // A blank line or a comment is a success with a command left at its initial values, not a
    // refusal, so scripts may hold such lines.
    if (text.empty() || text.front() == '#') return ok({});
    const auto [verb, rest] = firstWord(text);

    // Verbs that stand alone. The table is static, so it is built on the first call and kept for
    // the later ones.
    static const std::map<std::string, Kind> bare{{"back", Kind::Back},
                                                  {"refresh", Kind::Refresh},
                                                  {"background", Kind::Background},
                                                  {"foreground", Kind::Foreground},
                                                  {"relaunch", Kind::Relaunch},
                                                  {"show", Kind::Show},
                                                  {"quit", Kind::Quit}};
    TerminalCommand command;
    // Has to come before the lookup in the table below, which also knows refresh but refuses
    // anything written after it.
    if (verb == "refresh" && !rest.empty()) {
        auto [option, text] = firstWord(rest);
        command.kind = Kind::Refresh;
        command.target = unquote(text);
        if (option != "until-gone" || command.target.empty())
            return fail("refresh takes nothing, or until-gone TEXT");
        return ok(command);
    }
    if (auto found = bare.find(verb); found != bare.end()) {
        if (!rest.empty()) return fail(verb + " takes nothing after it");
        command.kind = found->second;
        return ok(command);
    }
    // For these four the whole rest is one text, so blanks in it need no quotes. Only tap looks
    // for marks in it.
    static const std::map<std::string, Kind> withText{
        {"tap", Kind::Tap}, {"alert", Kind::Alert}, {"clear", Kind::Clear}, {"choose", Kind::Choose}};
    if (auto found = withText.find(verb); found != withText.end()) {
        command.kind = found->second;
        auto text = rest;
        // Three cases must stay apart: -1 means that no #N was written, 0 that its number was out
        // of range, and anything above is a valid place.
        int place = -1;
        // The marks are taken off from the end inwards: first xN, then #N, then the section. So
        // "更多 #2 x3" gives three taps on the second 更多, while in "更多 x3 #2" the x3 is not the last
        // word when it is looked for and stays part of the text.
        if (verb == "tap")
            text = splitWithin(splitCount(splitCount(rest, 'x', command.taps), '#', place), command.within);
        command.target = unquote(text);
        // A count below 1 is what splitCount leaves for a number out of range, such as x0 or x101.
        if (command.taps < 1)
            return fail("tap x takes a number of taps from 1 to " + std::to_string(kMaxTaps));
        if (place == 0) return fail("tap # takes a place from 1 to " + std::to_string(kMaxTaps));
        // Turns the -1 for no place into 0, so in the finished command 0 means that none was
        // given.
        command.place = std::max(place, 0);
        // The two ways to choose among equal controls exclude each other, so "a in b #2" is
        // refused and neither of them silently wins.
        if (command.place > 0 && !command.within.empty())
            return fail("tap takes a control by its section (in SECTION) or by its place (#N), not both");
        if (command.target.empty()) return fail(verb + " needs a text");
        return ok(command);
    }
    if (verb == "type") {
        // The field is the first word and all the rest is the text, which may therefore hold
        // blanks without quotes.
        auto [field, typed] = firstWord(rest);
        command.kind = Kind::Type;
        command.target = unquote(field);
        // The trailing word is split off before the quotes are dropped. The other way round, a
        // quoted "not refused" would lose the quotes that mark it as plain text, and only "not"
        // would be typed.
        command.text = unquote(splitRefused(typed, command.refusal));
        if (command.target.empty() || command.text.empty()) return fail("type needs a field and a text");
        return ok(command);
    }
    if (verb == "wait") {
        // Zero is allowed here, and a missing number is refused because std::stod throws on empty
        // text.
        auto value = parseTerminalSeconds(rest);
        if (!value) return fail("wait needs a number of seconds, at most a day");
        command.kind = Kind::Wait;
        command.seconds = *value;
        return ok(command);
    }
    if (verb == "wait-for" || verb == "wait-gone") {
        command.kind = verb == "wait-for" ? Kind::WaitFor : Kind::WaitGone;
        auto target = rest;
        // The option counts only as the very first word, and without it seconds keeps its initial
        // value. To wait for a text that is itself -t, put it in quotes: the first word then
        // differs from the option.
        if (auto [option, after] = firstWord(rest); option == "-t") {
            auto [number, query] = firstWord(after);
            auto value = parseTerminalSeconds(number);
            // Zero passes parseTerminalSeconds but is no use as a time-out, so it is refused here.
            if (!value || *value == 0)
                return fail(verb + " -t needs a positive number of seconds, at most a day");
            command.seconds = *value;
            target = query;
        }
        command.target = unquote(target);
        if (command.target.empty()) return fail(verb + " needs a text");
        return ok(command);
    }
    if (verb == "scroll") {
        command.kind = Kind::Scroll;
        command.target = unquote(rest);
        if (command.target.empty()) return fail("scroll needs a text, down or up");
        // The direction is compared with the rest as typed, quotes included: scroll down drags the
        // list, while a quoted "down" is looked for as a text. The target is down in both cases,
        // so the direction has to be asked first.
        if (rest == "down") command.direction = TerminalCommand::Direction::Down;
        if (rest == "up") command.direction = TerminalCommand::Direction::Up;
        return ok(command);
    }
    if (verb == "push") {
        command.kind = Kind::Push;
        // The last argument turns exceptions off: bad or empty JSON gives a discarded value, which
        // the next line refuses along with valid JSON that is not an object, such as a list.
        command.payload = nlohmann::json::parse(rest, nullptr, false);
        if (command.payload.is_discarded() || !command.payload.is_object())
            return fail("push needs a JSON object");
        return ok(command);
    }
    // Must stand before the general open below, which would take drawer for a class name.
    if (verb == "open" && rest == "drawer") {
        command.kind = Kind::OpenDrawer;
        return ok(command);
    }
    if (verb == "swipe") {
        auto [direction, target] = firstWord(rest);
        if (direction != "left" && direction != "right")
            return fail("swipe takes left or right, then a text or nothing");
        command.kind = Kind::Swipe;
        command.text = direction;
        // Here an empty target is not refused: it says that the swipe goes across the visible
        // screen and not across one control.
        command.target = unquote(target);
        return ok(command);
    }
    if (verb == "open") {
        auto [className, options] = firstWord(rest);
        command.kind = Kind::Open;
        command.target = className;
        // Without options the payload is an empty object, so a command that passes the check below
        // holds an object in either case. The options are all that follows the class name, so the
        // JSON may contain blanks.
        command.payload =
            options.empty() ? nlohmann::json::object() : nlohmann::json::parse(options, nullptr, false);
        if (command.target.empty() || command.payload.is_discarded() || !command.payload.is_object())
            return fail("open needs a class name and, after it, nothing or a JSON object of options");
        return ok(command);
    }
    if (verb == "fingerprint") {
        static const std::map<std::string, TerminalCommand::FingerprintAnswer> answers{
            {"pass", TerminalCommand::FingerprintAnswer::Pass},
            {"fail", TerminalCommand::FingerprintAnswer::Fail},
            {"cancel", TerminalCommand::FingerprintAnswer::Cancel},
            {"on", TerminalCommand::FingerprintAnswer::SwitchOn},
            {"off", TerminalCommand::FingerprintAnswer::SwitchOff},
            {"enrolled", TerminalCommand::FingerprintAnswer::Enrolled},
            {"not-enrolled", TerminalCommand::FingerprintAnswer::NotEnrolled},
            {"no-sensor", TerminalCommand::FingerprintAnswer::NoSensor},
            {"locked", TerminalCommand::FingerprintAnswer::Locked}};
        // The whole rest is the key, so a second word makes the lookup fail. The message below
        // lists the keys by hand; a new entry in the table has to be added there too.
        auto found = answers.find(rest);
        if (found == answers.end())
            return fail(
                "fingerprint takes pass, fail, cancel, on, off, enrolled, not-enrolled, no-sensor or locked");
        command.kind = Kind::Fingerprint;
        command.answer = found->second;
        return ok(command);
    }
    if (verb == "draw") {
        command.kind = Kind::Draw;
        command.target = rest;
        // Checks only that there are digits and that each names a dot. Length and repeated dots
        // are not judged here, so "draw 00" is accepted.
        if (command.target.empty() || command.target.find_first_not_of("012345678") != std::string::npos)
            return fail("draw needs the digits of the dots, 0 to 8");
        return ok(command);
    }
    if (verb == "gate") {
        command.kind = Kind::Gate;
        try {
            size_t used = 0;
            // std::stoll throws on text without a number and on one too large, and stops early at
            // other characters: "2x" and "0x2" each use one character only and are refused by the
            // length check. Unlike parseInteger it sets no range of its own.
            command.option = std::stoll(rest, &used);
            if (used != rest.size()) return fail("gate needs a whole number, the option");
        } catch (const std::exception&) {
            return fail("gate needs a whole number, the option");
        }
        return ok(command);
    }
    if (verb == "gate-answer") {
        // Only the capital forms are taken, so after this check anything but YES is NO.
        if (rest != "YES" && rest != "NO") return fail("gate-answer takes YES or NO");
        command.kind = Kind::GateAnswer;
        command.passed = rest == "YES";
        return ok(command);
    }
    if (verb == "sms") {
        static const std::map<std::string, TerminalCommand::SmsOutcome> outcomes{
            {"sent", TerminalCommand::SmsOutcome::Sent},
            {"failed", TerminalCommand::SmsOutcome::Failed},
            {"cancelled", TerminalCommand::SmsOutcome::Cancelled}};
        auto found = outcomes.find(rest);
        if (found == outcomes.end()) return fail("sms takes sent, failed or cancelled");
        command.kind = Kind::Sms;
        command.sms = found->second;
        return ok(command);
    }
    if (verb == "help") {
        command.kind = Kind::Help;
        command.target = rest;
        // Known here means having an entry in the help text, not having a branch in this function.
        // The whole rest is looked up as one name, so "help sim card" is refused while "help sim"
        // works.
        if (!rest.empty() && terminalCommandHelp(rest).empty())
            return fail("no command is called \"" + rest + "\" (help lists them)");
        return ok(command);
    }
    if (verb == "sim") return parseSim(rest);
    if (verb == "bluetooth") {
        if (rest != "on" && rest != "off" && rest != "resetting" && rest != "unknown" &&
            rest != "unsupported" && rest != "unauthorized" && rest != "silent")
            return fail("bluetooth takes on, off, resetting, unknown, unsupported, unauthorized or silent");
        command.kind = Kind::Bluetooth;
        command.text = rest;
        return ok(command);
    }
    if (verb == "service") return parseService(rest);
    if (verb == "clock") {
        command.kind = Kind::Clock;
        // Shares its reading and limits with the two clocks of the demo world; the kind set above
        // is what makes this one the phone's.
        return withClockSkew(command, rest, "clock");
    }
    if (verb == "network") {
        if (rest != "off" && rest != "on") return fail("network takes off or on");
        command.kind = Kind::Network;
        command.text = rest;
        return ok(command);
    }
    if (verb == "disk") {
        if (rest != "full" && rest != "unwritable" && rest != "ok")
            return fail("disk takes full, unwritable or ok");
        command.kind = Kind::Disk;
        command.text = rest;
        return ok(command);
    }
    if (verb == "phone") {
        auto [part, state] = firstWord(rest);
        // The state is all that follows the part, so an extra word fails the comparison. Every
        // pairing of the two parts and the two states is valid.
        if ((part != "camera" && part != "sms") || (state != "none" && state != "present"))
            return fail("phone takes camera or sms, then none or present");
        command.kind = Kind::Phone;
        command.target = part;
        command.text = state;
        return ok(command);
    }
    if (verb == "long-press") {
        command.kind = Kind::LongPress;
        command.target = unquote(rest);
        if (command.target.empty()) return fail("long-press needs a text");
        return ok(command);
    }
    if (verb == "photo") {
        command.kind = Kind::Photo;
        // Cancelling leaves target empty, which no accepted file does, so the two can be told
        // apart later. A file really called cancel can be given in quotes, as the comparison sees
        // the quotes.
        if (rest == "cancel") return ok(command);
        // A file in double quotes may hold blanks.
        auto [file, orientation] = firstWord(rest);
        // firstWord would cut a quoted name at its first blank, so the file is taken again up to
        // the closing quote. In photo "my pic.png" left, the file is my pic.png and the
        // orientation left.
        if (rest.size() > 1 && rest.front() == '"') {
            const auto close = rest.find('"', 1);
            if (close == std::string::npos) return fail("photo's file has no closing double quote");
            // Both quotes stay on for now, as unquote below takes them off together with those of
            // the simple case.
            file = rest.substr(0, close + 1);
            orientation = trim(rest.substr(close + 1));
        }
        command.target = unquote(file);
        // The default is filled in before the check, so imageOrientationNamed gets a name even
        // when none was typed.
        command.text = orientation.empty() ? "up" : orientation;
        if (command.target.empty()) return fail("photo needs a file, or cancel");
        if (!platform::imageOrientationNamed(command.text))
            return fail("photo takes the orientation up, down, left or right, or one of them -mirrored");
        return ok(command);
    }
    // Reached only by an unknown verb, since each branch above returns once its verb matches.
    return fail("unknown command \"" + verb + "\" (see help)");
}
