#pragma once
// Which controls of the flows' screens the sweep ever operated: every control a screen showed while a
// flow acted on it, and every one a finger, a keyboard or a pick reached, each named by its screen and
// by what the terminal calls it ("HFBleSendPWViewCtr: [一周]").

#include <map>
#include <optional>
#include <set>
#include <string>

#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/View.h"

namespace sweep {

// The control a view is or lies in, by its screen and its name: a button, a field, a switch, each
// segment of a segmented control, a picker, a view that takes taps. None for what is no control (a
// label, a table row's own text) and for an alert's buttons, whose answers the other-answer check takes.
// `at`, where a finger lands in the view's window: which segment it picks.
std::optional<std::string> controlOf(const platform::ui::ViewPtr& view, std::optional<platform::ui::Point> at = {});

class Coverage {
  public:
    static Coverage& shared();
    // Every control on show that takes a touch, as seen by the flow.
    void noteShown(const std::string& flow);
    void noteOperated(const std::string& control) { operated_.insert(control); }
    // The controls shown and never operated, each with the first flow that showed it.
    std::map<std::string, std::string> neverOperated() const;
    // Kept in and read back from a file, for the shards of one run to be summed.
    void save(const std::string& file) const;
    const std::map<std::string, std::string>& shown() const { return shown_; }
    bool wasOperated(const std::string& c) const { return operated_.count(c) > 0; }
    void load(const std::string& file);

  private:
    std::map<std::string, std::string> shown_;
    std::set<std::string> operated_;
};

}  // namespace sweep
