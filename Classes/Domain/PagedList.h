#pragma once
// How every list read a page at a time reads its pages, while the service's rows change between them
// (another phone opens the door, a lock is removed). A paging session runs from a refresh (a pull, a
// new search, the screen opening) to the next one; within it:
// - a row already listed (by its id) is not listed again: rows that newer ones pushed onto the next
//   page show once;
// - a range that ends "now" keeps the moment of the refresh as its end (a fetch's `sessionStart`):
//   rows newer than the first page stay out of the pages after it until the next refresh;
// - a page whose total fell below the one the session holds means rows of the pages read moved up past
//   them: the pages are read again from page 1 into a list of their own that then replaces the one
//   shown at once (`keepingTopRow` keeps the row at the list's top where it was), so nothing blanks
//   meanwhile and no row is lost;
// - a page that came back short is the list's end only when no total says more rows lie past it (a
//   service may filter rows after paging): otherwise the page after it comes next, at once when the
//   page brought nothing to list.
// The list's end, or a page that failed, is asked again by the next load-more.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UIKit/TableView.h"

namespace paged_list {

// The list's total as a page's "data" gives it ("total": a number, or its digits as text); none
// without one, and then no page says a row was lost.
std::optional<std::int64_t> totalOf(const nlohmann::json& data);

template <class Row>
struct Page {
    std::vector<Row> rows;
    std::optional<std::int64_t> total;
    // The read failed (already told, or quiet): the rows are what the phone kept instead, if any.
    platform::ErrorPtr failure;

    static Page failed(platform::ErrorPtr error) { return {{}, std::nullopt, std::move(error)}; }
    // The page as the callers of a plain list read it: its rows, or its failure.
    platform::Result<std::vector<Row>> result() && {
        if (failure) return platform::Failure{std::move(failure)};
        return std::move(rows);
    }
};

// The id of the row at `path` of a one-section list of models that carry one (`Id`).
template <class Rows>
std::optional<std::string> idAt(const Rows& rows, platform::ui::IndexPath path) {
    if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return std::nullopt;
    return rows[static_cast<std::size_t>(path.row)]->Id;
}

// What a page handed to the screen stands for.
enum class Kind {
    First,   // a refresh's page 1: it replaces the list (one failed or empty leaves the session)
    More,    // a load-more's rows not listed yet, or its failure: they go after the list's
    Reload,  // the session's pages read again: they replace the list whole
};

// Hands a pager's pages to the screen's `show` while the screen lives.
template <class Screen, class Row>
std::function<void(Kind, Page<Row>)> shownBy(std::weak_ptr<Screen> screen,
                                             void (Screen::*show)(Kind, Page<Row>)) {
    return [screen = std::move(screen), show](Kind kind, Page<Row> page) {
        if (auto shown = screen.lock()) ((*shown).*show)(kind, std::move(page));
    };
}

// Replaces what the table shows through `replace` (which reloads it), keeping the first row in view
// that is still listed at the same place on the screen; `keyAt` names a row (none for a row without
// an id).
void keepingTopRow(platform::ui::TableView& table,
                   const std::function<std::optional<std::string>(platform::ui::IndexPath)>& keyAt,
                   const std::function<void()>& replace);

template <class Row>
class Pager {
  public:
    using Done = std::function<void(Page<Row> page)>;
    // Asks for one page (page 1 first) of the pager's size; `done` may run later, once. `sessionStart`
    // is the phone's clock at the refresh that began the session (seconds since 1970): the end of a
    // range that ends now.
    using Fetch = std::function<void(std::int64_t page, std::int64_t size, double sessionStart, Done done)>;
    using Deliver = std::function<void(Kind kind, Page<Row> page)>;
    // A row's id; none for a row without one, which is always listed.
    using IdOf = std::function<std::optional<std::string>(const Row& row)>;

    Pager(std::int64_t pageSize, IdOf idOf) : state_(std::make_shared<State>(pageSize, std::move(idOf))) {}

    // A new session once its first page brings rows: the range's end taken now. A refresh asked again
    // before the page came drops it; one that failed or brought nothing leaves the session as it was
    // (a load-more on its way still lands), as the screen keeps its rows then.
    void refresh(Fetch fetch, Deliver deliver) {
        auto& s = *state_;
        const auto asked = ++s.refreshes;
        readFirst(state_, asked, platform::phone_clock::nowSeconds(), 1, std::move(fetch),
                  std::move(deliver));
    }

    // The page after the last one read whole (or short of rows the service left out). While the pages
    // are read again it asks nothing: the reading ends with their rows.
    void loadMore(Fetch fetch, Deliver deliver) { readMore(state_, 0, std::move(fetch), std::move(deliver)); }

    std::int64_t pageSize() const { return state_->size; }
    // The pages of this session read through (whole, or short while more rows follow); the last page
    // that brought rows (0: none yet).
    std::int64_t pagesRead() const { return state_->pagesRead; }
    std::int64_t lastPage() const { return state_->lastPage; }
    // The last page read was the list's end: it came back short, and no total says more rows follow.
    bool atEnd() const { return state_->lastShort; }
    bool reloading() const { return state_->reloading; }

  private:
    // A session's pages read again, until they replace the list.
    struct Again {
        std::vector<Row> rows;
        std::set<std::string> listed;
        std::optional<std::int64_t> total;
        std::int64_t pagesRead = 0, lastPage = 0;
        int tries = 1;
    };
    struct State {
        State(std::int64_t size, IdOf idOf) : size(size), idOf(std::move(idOf)) {}
        const std::int64_t size;
        const IdOf idOf;
        std::uint64_t refreshes = 0, generation = 0;
        double started = 0;
        std::set<std::string> listed;
        std::optional<std::int64_t> total;
        std::int64_t pagesRead = 0, lastPage = 0;
        bool lastShort = false;
        bool reloading = false;

        // Whether rows follow page `page`, which brought `rows`: a whole page, or a total past it.
        bool goesOnPast(std::int64_t page, std::size_t rows, std::optional<std::int64_t> listTotal) const {
            if (static_cast<std::int64_t>(rows) >= size) return true;
            return listTotal && page < *listTotal / size + (*listTotal % size != 0 ? 1 : 0);
        }
        void account(std::int64_t page, std::size_t rows) {
            lastShort = !goesOnPast(page, rows, total);
            if (!lastShort) pagesRead = std::max(pagesRead, page);
            if (rows > 0) lastPage = page;
        }
        std::vector<Row> unlisted(const std::vector<Row>& rows, std::set<std::string>& seen) const {
            std::vector<Row> fresh;
            for (const auto& row : rows) {
                const auto id = idOf ? idOf(row) : std::nullopt;
                if (!id || seen.insert(*id).second) fresh.push_back(row);
            }
            return fresh;
        }
    };
    // A list that keeps shrinking while it is read is read again this many times at most, then taken
    // as read; and so many pages in a row that bring nothing to list are passed over at most.
    static constexpr int kTries = 3;

    // Page `number` as the first of a session, the pages before it having brought no row.
    static void readFirst(const std::shared_ptr<State>& state, std::uint64_t asked, double started,
                          std::int64_t number, Fetch fetch, Deliver deliver) {
        std::weak_ptr<State> weak = state;
        fetch(number, state->size, started, [weak, asked, started, number, fetch, deliver](Page<Row> page) {
            auto s = weak.lock();
            if (!s || s->refreshes != asked) return;
            if (!page.failure && page.rows.empty() && number <= kTries &&
                s->goesOnPast(number, 0, page.total))
                return readFirst(s, asked, started, number + 1, fetch, deliver);
            if (page.failure || page.rows.empty()) {
                // The screen keeps its rows, and so the session they belong to; what the phone kept
                // instead stands for the list as it stands, whatever this session listed.
                std::set<std::string> seen;
                page.rows = s->unlisted(page.rows, seen);
                return deliver(Kind::First, std::move(page));
            }
            // The pages of the session before this one say nothing any more.
            ++s->generation;
            s->reloading = false;
            s->started = started;
            s->listed.clear();
            s->total = page.total;
            s->pagesRead = number - 1;
            s->lastPage = 0;
            s->account(number, page.rows.size());
            page.rows = s->unlisted(page.rows, s->listed);
            deliver(Kind::First, std::move(page));
        });
    }

    // The next page of the session; `passed` pages before it brought nothing to list.
    static void readMore(const std::shared_ptr<State>& state, int passed, Fetch fetch, Deliver deliver) {
        auto& s = *state;
        if (s.reloading) return;
        const auto generation = s.generation;
        const auto number = s.pagesRead + 1;
        std::weak_ptr<State> weak = state;
        fetch(number, s.size, s.started, [weak, generation, number, passed, fetch, deliver](Page<Row> page) {
            auto s = weak.lock();
            if (!s || s->generation != generation) return;
            if (!page.failure && page.total && s->total && *page.total < *s->total)
                return readAgain(s, number, fetch, deliver);
            if (!page.failure) {
                if (page.total) s->total = page.total;
                s->account(number, page.rows.size());
            }
            page.rows = s->unlisted(page.rows, s->listed);
            if (!page.failure && page.rows.empty() && !s->lastShort && passed < kTries)
                return readMore(s, passed + 1, fetch, deliver);
            deliver(Kind::More, std::move(page));
        });
    }

    // Reads pages 1 to `through` again, then hands them over as one list.
    static void readAgain(const std::shared_ptr<State>& s, std::int64_t through, const Fetch& fetch,
                          const Deliver& deliver) {
        s->reloading = true;
        readPage(s, s->generation, std::make_shared<Again>(), 1, through, fetch, deliver);
    }
    static void readPage(const std::shared_ptr<State>& state, std::uint64_t generation,
                         const std::shared_ptr<Again>& again, std::int64_t number, std::int64_t through,
                         const Fetch& fetch, const Deliver& deliver) {
        std::weak_ptr<State> weak = state;
        fetch(number, state->size, state->started,
              [weak, generation, again, number, through, fetch, deliver](Page<Row> page) {
                  auto s = weak.lock();
                  if (!s || s->generation != generation) return;
                  if (page.failure) {
                      // The list stays as it was, and so does the session: the next load-more finds the
                      // total fallen again.
                      s->reloading = false;
                      deliver(Kind::More, Page<Row>::failed(page.failure));
                      return;
                  }
                  if (page.total && again->total && *page.total < *again->total && again->tries < kTries) {
                      auto anew = std::make_shared<Again>();
                      anew->tries = again->tries + 1;
                      return readPage(s, generation, anew, 1, through, fetch, deliver);
                  }
                  if (page.total) again->total = page.total;
                  for (auto& row : s->unlisted(page.rows, again->listed))
                      again->rows.push_back(std::move(row));
                  const bool full = s->goesOnPast(number, page.rows.size(), again->total);
                  if (full) again->pagesRead = number;
                  if (!page.rows.empty()) again->lastPage = number;
                  if (full && number < through)
                      return readPage(s, generation, again, number + 1, through, fetch, deliver);
                  s->listed = std::move(again->listed);
                  s->total = again->total;
                  s->pagesRead = again->pagesRead;
                  s->lastPage = again->lastPage;
                  s->lastShort = !full;
                  s->reloading = false;
                  deliver(Kind::Reload, Page<Row>{std::move(again->rows), again->total, nullptr});
              });
    }

    std::shared_ptr<State> state_;
};

}  // namespace paged_list
