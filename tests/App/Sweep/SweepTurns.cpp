// The faults varied along a flow's steps rather than crossed with every one of them.

#include <algorithm>

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

const std::vector<std::vector<Fault>> kVaried = {
    kBluetooth, {Fault::Wrong, Fault::Short, Fault::Broken}, kSessionLost};

const std::vector<Fault>* variedGroupOf(Fault fault) {
    for (const auto& group : kVaried)
        if (std::find(group.begin(), group.end(), fault) != group.end()) return &group;
    return nullptr;
}

namespace {

bool in(const std::vector<Fault>& group, Fault fault) {
    return std::find(group.begin(), group.end(), fault) != group.end();
}

// Whether the flow's tables tell the group's faults apart at the step: a refusal row tells them by
// different words, or an expected break names some of them and not the others.
bool toldApart(const std::string& flow, const Step& step, const std::vector<Fault>& group) {
    std::optional<std::string> first;
    for (const auto fault : group) {
        const char* told = toldFor(flow, {step, fault});
        const std::string text = told ? told : "";
        if (first && *first != text) return true;
        first = text;
    }
    return std::any_of(kExpected.begin(), kExpected.end(), [&](const Expected& entry) {
        if (std::none_of(entry.flows.begin(), entry.flows.end(), [&](const char* f) { return flow == f; }) ||
            (entry.step && tableName(step.what) != entry.step))
            return false;
        const auto named = std::count_if(group.begin(), group.end(), [&](Fault fault) {
            return std::any_of(entry.faults.begin(), entry.faults.end(), [&](const Struck& s) { return s.fault == fault; });
        });
        return named > 0 && named < std::ptrdiff_t(group.size());
    });
}

}  // namespace

Turns::Turns(const std::string& flow, const std::vector<Step>& steps) : flow_(flow) {
    const auto place = std::find_if(kFlows.begin(), kFlows.end(), [&](const Flow& f) { return flow == f.name; });
    const auto first = std::size_t(place - kFlows.begin());
    for (const auto& group : kVaried) {
        const auto varied = std::count_if(steps.begin(), steps.end(), [&](const Step& step) {
            const auto strikes = strikesAt(step, true, false);
            return std::any_of(strikes.begin(), strikes.end(), [&](const Strike& s) { return in(group, s.fault); }) &&
                   !toldApart(flow, step, group);
        });
        // A flow of fewer such steps than the group has faults meets them all at each.
        next_.push_back(varied < std::ptrdiff_t(group.size()) ? std::nullopt : std::optional(first % group.size()));
    }
}

std::vector<Strike> Turns::at(const std::vector<Strike>& strikes) {
    std::vector<Strike> kept;
    std::vector<bool> met(kVaried.size(), false);
    for (const auto& strike : strikes) {
        const auto* group = variedGroupOf(strike.fault);
        const auto g = group ? std::size_t(group - kVaried.data()) : 0;
        if (group && next_[g] && !toldApart(flow_, strike.step, *group)) {
            met[g] = true;
            if (strike.fault != (*group)[*next_[g]]) continue;
        }
        kept.push_back(strike);
    }
    for (std::size_t g = 0; g < kVaried.size(); ++g)
        if (met[g]) next_[g] = (*next_[g] + 1) % kVaried[g].size();
    return kept;
}

bool namesWhole(const Expected& entry, const std::vector<Fault>& group) {
    return std::all_of(group.begin(), group.end(), [&](Fault fault) {
        return std::any_of(entry.faults.begin(), entry.faults.end(), [&](const Struck& s) { return s.fault == fault; });
    });
}

}  // namespace sweep
