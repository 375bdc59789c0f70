#pragma once
// The marks the lists of the flows show on some of their rows (the network a device is on, the
// first-used lock, a device's network state), read off the screen dump against the truth.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/UIKit/View.h"
#include "Platform/UIKit/TableView.h"
#include "tests/App/Sweep/Sweep.h"

namespace sweep {

// What a list's rows must carry of a mark: each row by the name it shows, and the looks it may carry
// (one of them; none: it carries no look of the mark). A row the truth leaves out is not judged.
using MarkedRows = std::map<std::string, std::vector<std::string>>;

struct Mark {
    std::string name;
    // The screens whose list shows it, by the class the dump heads them with.
    std::vector<std::string> screens;
    // From the device list to the list for the flow (a "refresh" where the list shows what it read at
    // its last pull, which the user pulls to see afresh); none when there is no way to it.
    std::function<std::optional<Lines>(const Truth&, const Flow&)> to;
    // How the dump prints the mark in a row, each look it takes: a text or an image as printed, or "*",
    // a selected row.
    std::vector<std::string> looks = {};
    std::function<MarkedRows(const Truth&, const Flow&)> rows;
    // The list shows what it read at its last pull, or a pick the user has yet to confirm, so that it is
    // judged only as the user comes back: the rows on show tell the truth of that moment.
    bool pulled = false;
    // A change that fails leaves the list as it read it until it reads again: after a failure its
    // rows may stand as the truth stood at the first touch.
    bool keptOnFailure = false;
    // The list reads again only as it loads, and keeps what it read when a load fails (the user is
    // told): its rows may stand as the truth stood at the first touch, whatever the case's end.
    bool lags = false;
    // A choice of one (the first-used lock, the network a device is on): no row but one carries it at
    // any moment, a pick not yet confirmed included.
    bool single = false;
    // The class of the rows that show it, where the list shows rows of other kinds too; none: every row.
    std::string cells = {};
    // What the rows show at any moment, whatever the flow is doing: read before every line it runs.
    bool everyLine = false;
};
extern const std::vector<Mark> kMarks;
const Mark* markNamed(const std::string& name);

// The rows the lists of the marks kept on failure, or that lag, must carry, read now: by the mark's name.
std::map<std::string, MarkedRows> markedRows(const Truth& truth, const Flow& flow);

// The marks whose list the screen dump shows, judged against the truth (those read only once pulled
// left out); after a failure, a mark kept on failure may stand as `atFirstTouch` says.
std::vector<Break> marksShown(const Flow& flow, const Truth& truth, const std::string& dump, bool failed,
                              const std::map<std::string, MarkedRows>& atFirstTouch, const std::string& when);
// What the lists on show hold twice: a choice of one whose list shows now carried by more than one
// row on show (each with its rows), a list of records (kRecordRows) showing the same row more than
// once in a section (a record listed twice: rows piled at a reload). Cheap when no such list shows,
// so that it is read before every line of a flow.
std::vector<Break> doubledInLists(const std::string& when);
// The marks read before every line whose list shows now, judged against the truth (one that lags, or
// against `atFirstTouch`).
std::vector<Break> marksShownNow(const Flow& flow, const Truth& truth,
                                 const std::map<std::string, MarkedRows>& atFirstTouch, const std::string& when);
// Whether a list of records (kRecordRows) shows a row in view.
bool recordsInView();
// The rows of lists of records (kRecordRows) read as the user scrolls, by list and section: a record
// read at two places of one section is listed twice, whether or not both were in view at once.
class RecordsRead {
  public:
    void readInView();
    std::vector<Break> doubled(const std::string& when) const;

  private:
    std::map<std::pair<const void*, int>, std::map<std::string, std::set<int>>> rows_;
};
// The account's locks as its device list names them (the remark the service lists, else the address),
// each with what follows the tab in `more`, a column of the lock `l`, its profile `p` and the user `u`.
std::vector<std::pair<std::string, std::string>> listedLocks(const Truth& truth, const Account& account,
                                                             const std::string& more);
// The rows of the lists on show wholly in view, as the dump prints each (on one line), those of the
// class only when one is given.
std::vector<std::string> rowsInView(const std::string& cells = {});
// While one lives, the rows in view are read once for every question asked of them (each list's marks,
// the rows held twice, the texts derived), as nothing runs meanwhile to change them.
class RowsReadOnce {
  public:
    RowsReadOnce();
    ~RowsReadOnce();
    RowsReadOnce(const RowsReadOnce&) = delete;
    RowsReadOnce& operator=(const RowsReadOnce&) = delete;

    using Read = std::optional<std::vector<std::pair<std::shared_ptr<platform::ui::TableViewCell>, std::string>>>;

  private:
    Read rows_;
    Read* outer_;
};
// The classes of the screens on show.
std::set<std::string> screensOnShow();
// Whether the view is a row of a choice of one's list: a tap on it picks or unpicks, as a switch's does.
bool picksAChoice(platform::ui::ViewPtr view);
// The mark's list, which the dump must show (reached by its `to`), judged against the truth.
std::vector<Break> markReadBack(const Mark& mark, const Flow& flow, const Truth& truth,
                                const std::string& dump, const std::string& when);

}  // namespace sweep
