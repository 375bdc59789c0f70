#pragma once
// What a screen fills in for the user (a name offered for a new item, a value prefilled, a preset
// window), read as the screen offers it, before the user's typing or picking replaces it, and judged
// against the truth: one table row a kind (SweepOffers.cpp).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/App/Sweep/Sweep.h"

class DemoEnvironment;
namespace platform::ui {
class View;
}

namespace sweep {

// What a run has judged of the offers so far: each field once (the user's typing replaces its offer),
// each preset window once as its preset fills it in.
struct OffersRead {
    std::vector<std::weak_ptr<platform::ui::View>> fields;
    // The forms whose window a preset filled in and the user has not picked on since, by the row's name,
    // with the label that filled it; the windows judged already.
    std::map<std::string, std::string> presetFilled;
    std::vector<std::weak_ptr<platform::ui::View>> formsSeen;
    std::set<std::string> windowsJudged;
    std::string lastTapped;  // what the run's last tap named (the network picked off a list)
};

// The offers on show before the line: a field's, once, as soon as it shows one and at the latest
// before the line types into it or clears it; a preset window's, as its preset fills it in (the
// form's own as it opens, or the one the last line tapped). Each that the truth does not give is a
// break, saying what the screen offered and what the truth is.
std::vector<Break> offeredOtherwise(const Truth& truth, const Flow& flow, const std::string& line,
                                    OffersRead& read);

// The kinds of the table, by name; and how the coverage notes a kind judged in a run ("offer judged:
// KIND"), which some run of the sweep must do for each.
std::vector<std::string> offerKinds();
inline constexpr const char* kOfferJudged = "offer judged: ";

// The front door holds, beside its two cards named by their slots, a third card named as the next one
// would be by the count and remarked as the one after it: the name a new card is offered is past both.
void seedCardsNamedAhead(DemoEnvironment& demo);
// The front door is placed in a street, which its address screen offers to edit.
void seedLockPlaced(DemoEnvironment& demo);

}  // namespace sweep
