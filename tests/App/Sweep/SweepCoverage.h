#pragma once
// Which controls of the flows' screens the sweep ever operated: every control a screen showed while a
// flow acted on it, and every one a finger, a keyboard or a pick reached, each named by its screen and
// by what the terminal calls it ("HFBleSendPWViewCtr: [一周]").

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/View.h"

namespace sweep {

// The control a view is or lies in, by its screen and its name: a button, a field, a switch, each
// segment of a segmented control, a picker, a view that takes taps, a list's row. None for what is no control
// (a label) and for an alert's buttons, whose answers the other-answer check takes. `at`, where a finger
// lands in the view's window: which segment it picks.
std::optional<std::string> controlOf(const platform::ui::ViewPtr& view,
                                     std::optional<platform::ui::Point> at = {});

// A list whose rows are records (a lock, a member, a network): its rows go by what they hold, and the
// one tapped stands for all.
struct RecordRows {
    const char* screen;
    const char* cell;  // the rows' reuse identifier
    const char* holds;
};
extern const std::vector<RecordRows> kRecordRows;
// The list of records a row belongs to, if its rows are records.
const RecordRows* recordListOf(const std::shared_ptr<platform::ui::TableViewCell>& cell);

class Coverage {
  public:
    static Coverage& shared();
    // Every control on show that takes a touch, as seen by the flow.
    void noteShown(const std::string& flow);
    void noteOperated(const std::string& control) { operated_.insert(control); }
    // A control a finger, a keyboard or a pick reached; a record list's row also by where it stood.
    void noteOperated(const platform::ui::ViewPtr& view, std::optional<platform::ui::Point> at);
    // A list's row is a control only where a tap on it does something, which only a tap tells
    // (`rowsOnShow`, tried by the sweep): a row of text or of fields takes none.
    static std::vector<std::pair<std::string, platform::ui::ViewPtr>> rowsOnShow();
    void noteWorks(const std::string& row) { works_.insert(row); }
    // The controls shown and never operated, each with the first flow that showed it.
    std::map<std::string, std::string> neverOperated() const;
    // The record lists whose picked row was always its section's first, where a slip of index (the
    // first record opened for the one picked) looks right.
    std::vector<std::string> pickedFirstOnly() const;
    // Kept in and read back from a file, for the shards of one run to be summed.
    void save(const std::string& file) const;
    const std::map<std::string, std::string>& shown() const { return shown_; }
    bool wasOperated(const std::string& c) const { return operated_.count(c) > 0; }
    void load(const std::string& file);

  private:
    std::map<std::string, std::string> shown_;
    std::set<std::string> operated_;
    std::set<std::string> rows_;   // the shown controls that are rows, which count only where they work
    std::set<std::string> works_;  // the rows a tap was seen to work
    std::map<std::string, bool> records_;  // a record list's row picked: ever below its section's first?
};

}  // namespace sweep
