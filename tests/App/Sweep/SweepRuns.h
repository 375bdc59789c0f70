#pragma once
// The runs of a flow: its lines played on the terminal as a user would, the world run on until it is
// quiet, and the screens looked at all along for the alerts and messages they show and for the flow's
// success.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/TerminalSession.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Controls.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepDerived.h"
#include "tests/App/Sweep/SweepMarks.h"
#include "tests/App/Sweep/SweepOffers.h"
#include "tests/App/Sweep/SweepWorld.h"

namespace sweep {

// The longest a flow may take to end, in virtual seconds from its first touch: a link given up after
// its retries, a request's time-out and the alert after them, or the wait for a lock to restart after
// a firmware update (three minutes).
inline constexpr double kLongest = 240;
// What stands among the alerts and messages for a success that a screen told (not an alert).
inline constexpr const char* kSuccessScreen = "<the screen of its success>";

// Whether an alert is one that the layers under a flow show on their own (the request layer's time-out,
// the session's end, the lock link's word that Bluetooth is unavailable), not the flow's own end.
bool layerText(const std::string& text);
// Signing in from the sign-in screen.
Lines signIn(const Account& account);

struct Announcement {
    std::string text;
    std::size_t steps;  // how many steps had been met when it first showed
    bool afterRelaunch;
};

// The flow played on the world: its lines run, the world drained, the screens looked at.
class Runs : public World {
  protected:
    // The demo's world (startDemo), signed in as the flow's account.
    void startWorld(bool deviceUnseen = false);
    // The phone keeps a lock of the world's own as the first-used one (not the service's mark, which
    // would open its screen at the sign-in): the flows act on locks that are neither it nor the first
    // listed.
    void pickFirstUsedLock();
    void endWorld();
    void freshWorld(bool deviceUnseen = false);
    Truth truth();
    // When the application asked the service for a path, from the requests met since the world began.
    AskedAt askedAt() const;
    // The text message of the composer on show: to whom, and what ("" when none shows).
    static std::string composed();
    // From here on the flow's own steps are counted, from 0 of each kind.
    void beginAct();
    void relaunch() override;
    // Looks at the screens every kSampleEvery seconds (and before each line of a flow and each step),
    // and keeps each alert and message once, as it first shows.
    void startSampling();
    void sampleLater(const std::weak_ptr<int>& alive);
    void look() override;
    // The flow's success as it first shows after the first touch: in an alert or a message among those
    // just seen, else on a screen (a text that shows, or goes), which is then noted as an alert would be.
    // Not on the sign-in screen or after a relaunch, where the success of the old run cannot show.
    // A screen's success is taken to have come as soon as it could: before the alerts seen with it (the
    // screen a success opens is what the alerts of its later reads show over), and before the steps met
    // since the last look (the reads the screen made as it opened).
    void lookForTheSuccess(std::size_t alerts, std::size_t steps);
    // Whether the screens show it: a text; after "gone ", no such text; after "disabled ", a control of
    // that title that takes no touch.
    bool shows(const std::string& what);
    // The controls on screen (in a window, shown with every view above them) that take a touch, or
    // that do not.
    static std::vector<std::shared_ptr<platform::ui::Control>> controlsShown(bool enabled);
    // A busy indicator, a progress indicator or a pop-up that takes no touch (the firmware's progress)
    // still shows; a pop-up with a form waits for the user.
    bool busy();
    // Runs the lines; false (with the line and why) at the first that cannot be done. A wait for a
    // text gives up as soon as an alert without it shows, or at the deadline.
    // With `fromHere`, a first line that cannot be done is no failure of the flow: the failure
    // left the user elsewhere (`failed` stays empty); and a field is typed afresh, as the user who
    // tries again over what the failed try typed would.
    bool run(const Lines& lines, std::string& failed, bool fromHere = false);
    // The user scrolls the list down a page at a time, letting more rows load at its end, until the
    // text shows; whether it does.
    bool scrolledTo(const std::string& text);
    // Runs the world until every timer has run (the flow's, and what the devices still do) or
    // kWatched has passed since `from`, closing each alert as it comes (its cancel when it has one).
    // The screens are looked at after each pass of the loop, at most every kSampleEvery seconds. The
    // moment something last showed: an alert, or a busy sign.
    double drain(double from);
    // The flow shows one of its failure screens.
    bool failureScreen();
    // The session has ended: the sign-in screen shows and no session is stored.
    bool sessionEnded();
    // Closes the alert: its cancel when it has one, else its first button; false when it has none.
    bool closeAlert(const std::string& text);
    // Back to the device list as the user goes: the back button, and yes to a question on the way;
    // from the sign-in screen, by signing in again; from the home of the first-used lock that the list
    // opened at the sign-in (or its older screen), which has no way back, by its menu's list.
    // With `readingDown`, each list of records on a screen without an alert is first read down to its
    // end: the rows a reload added below those in view show too.
    void backToList(bool readingDown = false);
    // The list of records on show read down a page at a time: no record at two places of a section.
    void readDown(const std::string& when);
    // Back to the device list, at its top, where the user left it before the flow.
    void backToListTop();
    // Whether the alert, message or screen told the flow's success.
    bool tellsSuccess(const std::string& text) const;
    // From a fresh world, the flow's start reached and the strikes armed for its first touch on; false
    // when the start could not be reached (`failed` says where).
    bool startCase(const std::vector<Strike>& strikes, std::string& failed);
    // The act under the armed strikes: whether it got through (else `failed` says where it stopped).
    bool actUnderFaults(std::string& failed);
    // The case played again to where it ended and the faults lifted, for the try from the start that
    // the user made instead of the one where they stood.
    void playedAgain(const std::vector<Strike>& strikes);
    // Back to the device list as the user goes, and the flow from its start (after a relaunch, from
    // where it resumes): the line it failed at, or none.
    std::string triedFromTheStart();
    // Closes what shows over the screens as the user would (an alert, the text composer, a pop-up),
    // until the sign-in screen shows; whether it does.
    bool closeWhatIsOnTop();
    // The alerts and messages shown since `from`, one a line, a repeated one once with its count.
    std::string announced(std::size_t from, std::size_t to = std::string::npos) const;
    // The pages of a mark's list read down from its top.
    static constexpr int kMarkPages = 6;
    std::unique_ptr<TerminalSession> session;
    std::shared_ptr<int> sampling;
    std::vector<std::weak_ptr<platform::ui::View>> shown;
    std::vector<Announcement> announcements;
    std::optional<std::size_t> relaunchedAt;  // the announcements shown before the relaunch
    int relaunchCount = 0;
    std::size_t actAnnouncements = 0;        // the alerts and messages shown before the first touch
    std::vector<std::string> textsComposed;  // the text messages composed since the first touch
    bool watchingSuccess = false;            // for the screen of the flow's success, from the first touch
    std::size_t stepsAtLastLook = 0;
    // The loop's work but the sampler's own (`work`) as the last look ended: a look while it stands
    // still would see the screen as it was.
    std::uint64_t workAtLastLook = 0;
    std::uint64_t samplesRun = 0;
    std::uint64_t work() const { return platform::RunLoop::main().workRun() - samplesRun; }
    bool inFaultedAct = false;  // a failure screen ends the act's waits
    bool noteControls = false;  // the controls on show are noted before each line (Coverage)
    bool listsWrongTold = false;  // a list read wrong (listsReadNow), told once a test
    // What the lists on show hold wrong at any moment: a choice or a record on two rows, a row that
    // carries a mark read at every line otherwise than held; told once a test.
    void listsReadNow(const std::string& when);
    // The flow's act, the controls on show noted before each of its lines, and what its screens offer
    // judged (`offersRead`).
    bool runActNoted(std::string& failed);
    // While set, what the screens offer is judged before each line of a run (a clean one: its offers are
    // every run's).
    std::optional<OffersRead> offersRead;
    // Whether each line of the dump before, in order, is among those of the dump after: no value it
    // showed is gone or changed, whatever shows beside it now. A field being typed in reads as any other,
    // and a preset picked as one not (a pick made by hand unpicks it).
    static bool shownStill(const std::string& before, const std::string& after);
    // Each date sheet the act opens, confirmed as it opens (its wheels left alone), changes no value the
    // screen showed: the wheels open on what their button shows (a field that showed none may show its
    // pick now). Each from a fresh world, where the act opens it.
    void pickersConfirmedAsTheyOpen();
    // Which rows of the act's screens a tap works, for the coverage: the act runs with each row on show
    // that this process has not tried yet tapped once before its line. A row that changes nothing (on
    // the screen, in what is sent or linked) takes no tap, and the act goes on; one that does something
    // is a control, and the act starts again in a fresh world, past the rows tried.
    void tryRows();
    bool tryingRows = false, aRowWorked = false;
    // The screen as a row's tap may leave it without having done anything: the row selected (and
    // another one not), the typing ended.
    static std::string untouched(const std::string& screen);
    // Taps each row on show not tried yet; false at the first that does something: the world is no
    // longer the act's.
    bool rowsTakeNoTap();
    std::map<std::string, MarkedRows> marksAtFirstTouch;  // the rows each mark's list was to carry then
};

}  // namespace sweep
