#pragma once
// The driver: walks the screens as a person would, for tests and for the terminal program.
//
//   Driver ui;
//   ASSERT_TRUE(ui.type("iphoneField", "13800000000")) << ui.error();
//   ASSERT_TRUE(ui.tap("登录")) << ui.error();
//   ASSERT_TRUE(ui.waitFor("温馨提示")) << ui.dump();
//   ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
//
// A query finds a visible control (windows from the highest level down, each in reading order):
// first a view whose text is exactly the query, then one whose text contains it, then one whose
// name is the query, then one whose role is the query's "<role>" as the dump prints it, then one whose
// tag is the query's number; among views with the same text,
// controls and table rows come before plain labels. Texts are what the dump shows: labels,
// button titles, field texts and placeholders. Every action returns false and sets
// error() when it cannot be done (nothing found, covered, refused); actions finish any
// controller transition they start, without moving the clock further.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/View.h"

namespace platform::ui {

class Driver {
  public:
    // --- Finding.
    ViewPtr find(const std::string& query);
    template <class T>
    std::shared_ptr<T> find(const std::string& query) {
        return std::dynamic_pointer_cast<T>(find(query));
    }
    bool exists(const std::string& query) { return find(query) != nullptr; }
    // While one lives, the screen is read once and every question about it (find, exists,
    // alertText, ...) answered from that reading: for a run of questions between two turns of the
    // loop, which would each read the whole screen again. Nothing may run or touch the screen
    // meanwhile; an action's settling reads it afresh.
    class Still {
      public:
        Still();
        ~Still();
        Still(const Still&) = delete;
        Still& operator=(const Still&) = delete;
    };

    // --- Touching, through hit testing over all windows by level: a covered or hidden control
    // cannot be tapped, and a window above blocks the touch.
    bool tap(const std::string& query, int taps = 1);
    bool tap(const ViewPtr& view, int taps = 1);
    // The control a tap on the query means, told apart from others that show the same text: with
    // `within`, the one nearest a view that shows that text (in the same row, under the same section
    // header); with `place`, the place-th of them in reading order, from 1; with neither, the only one.
    // A caption's control stands for the caption, and one that something covers is left out. Null, with
    // error() saying why, when none is meant or several are: each of them then named with the ways
    // that reach it alone (its name, the text of its section, its place).
    ViewPtr tapTarget(const std::string& query, const std::string& within = {}, int place = 0);
    // Whether a tap on what the query finds does something by itself: a control (the one a text
    // captions), a table row, a view that takes taps. A plain text such as a screen's title takes
    // the tap (it ends editing) and does nothing more.
    bool takesTaps(const std::string& query);
    // A tap at a point of the screen, whatever is there.
    bool tapAt(Point screenPoint, int taps = 1);
    // A finger moved from one screen point to another in `steps` moves over `seconds`.
    bool drag(Point from, Point to, int steps = 10, double seconds = 0.3);
    // A finger put down at the first screen point, moved to each next one in turn over `seconds`
    // and lifted at the last (a drawn pattern).
    bool drag(const std::vector<Point>& points, double seconds = 0.3);
    bool longPress(const std::string& query, double seconds = 1.0);
    // A swipe across the middle of the view, in a direction ("left", "right", "up", "down").
    bool swipe(const std::string& query, const std::string& direction);
    bool swipe(const ViewPtr& view, const std::string& direction);

    // --- Typing, as a keyboard would: the field is tapped (when not editing) and every character as
    // the user sees it (a letter with its accents, an emoji with its joined parts) is offered to its
    // delegate as one keystroke, after the field's text; refused keystrokes are dropped, and
    // typingRefusal() tells them.
    bool type(const std::string& query, const std::string& text);
    // What the last type() that reached a field had refused: the field, the characters (a secure
    // field's counted, never shown) and what it reads; empty when it took them all.
    const std::string& typingRefusal() const { return typingRefusal_; }
    // Deletes the field's text with the backspace key, one character at a time.
    bool clear(const std::string& query);
    // The return key of the field being edited.
    bool pressReturn();

    // --- Lists, pickers, alerts.
    // Taps the table row that shows the text, scrolling tables to find it.
    bool pickRow(const std::string& text);
    // Chooses the picker row with this title (in the first picker that has it) as a user would.
    bool choose(const std::string& value);
    // Presses the button of the topmost alert or sheet with this title.
    bool pressAlert(const std::string& button);
    // The topmost alert's texts, one per line (title, message, buttons), or empty.
    std::string alertText();
    // An alert is modal: while one (or a sheet) is up, an act on the screen under it is refused as a
    // tap there is, "VIEW is covered by <alert>: close it first (alert 确定)", with "the screen" for
    // an act on the screen as a whole (no view given). Empty when no alert is up, or when a finger aimed
    // at the view lands on the alert's own controls or on something over the alert.
    std::string refusalUnderAlert(const ViewPtr& view = nullptr);
    // Pulls the first visible table (or the one found by the query) down until it refreshes.
    bool pullToRefresh(const std::string& query = {});

    // --- Navigation: the bar's back button when it shows, else a swipe from the left edge.
    bool goBack();

    // --- Time on the main loop's clock.
    void wait(double seconds);
    bool waitUntil(const std::function<bool()>& condition, double timeout = 30);
    // Waits until a query finds something.
    bool waitFor(const std::string& query, double timeout = 30);
    // Lets controller transitions end (at most a few virtual seconds).
    void settle();

    std::string dump();
    const std::string& error() const { return error_; }

    // Told of each view the driver is about to operate, while it still shows: the view a finger
    // lands on (the deepest) and where, in its window; the field typed into or cleared; the picker
    // set (after the pick). For a sweep that counts which of a screen's controls were ever used.
    std::function<void(const ViewPtr& view, std::optional<Point> at)> operated;
    // Tells `operated` of a control worked by a move made outside the driver (a list dragged to its
    // end, which sets its load-more footer off).
    void noteOperated(const ViewPtr& view, std::optional<Point> at = std::nullopt) {
        if (operated) operated(view, at);
    }

  private:
    bool fail(std::string message);
    bool touchSequence(const WindowPtr& window, const std::vector<Point>& points, double seconds,
                       int tapCount);
    bool tapView(const ViewPtr& view, int taps);
    void multiTap(const WindowPtr& window, Point local, int taps);
    std::string error_;
    std::string typingRefusal_;
};

}  // namespace platform::ui
