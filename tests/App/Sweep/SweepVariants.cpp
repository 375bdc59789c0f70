// The ways through the flows' screens other than their acts', and the controls no case operates.

#include <algorithm>
#include <deque>

#include "App/DemoEnvironment.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepScreens.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

using D = DemoEnvironment;

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---- A period password of a Bluetooth-only lock: its presets, and windows picked past, today and far
// ahead, or ending before they start.
constexpr const char* kPeriodFlow = "send a period password";
constexpr const char* kHolder = "小王";
const Lines kPeriodHolder = {"clear sendLongTimePWPhoneNumberTF", "type sendLongTimePWPhoneNumberTF 13900002222",
                             "clear sendLongTimePWUserRemarkNameTF", std::string("type sendLongTimePWUserRemarkNameTF ") + kHolder};
const Lines kPeriodSend = {"tap longTimePWSendButton", "wait-gone 发送密码"};
// The holder's password's details, where its window shows.
const Lines kPeriodDetails = {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", std::string("wait-for ") + kHolder,
                              std::string("tap ") + kHolder, "wait-for 时效密码详情"};

Variant shownOnItsDetails(Variant variant) {
    variant.shows = windowShown(D::kSideLockAddress, kHolder);
    variant.backTo = kPeriodDetails;
    return variant;
}

Variant periodPreset(const Preset& preset) {
    return shownOnItsDetails({kPeriodFlow, preset.name.c_str(), joined({kPeriodHolder, {"tap " + preset.name}, kPeriodSend}),
                              {presetWindow(D::kSideLockAddress, kHolder, preset)}});
}

Variant periodPicked(const char* name, std::int64_t start, std::int64_t end, const char* refused = nullptr) {
    const auto from = pickedOn("startTimeDateButton", "startTimeTimeButton", start);
    const auto to = pickedOn("endTimeDateButton", "endTimeTimeButton", end);
    if (refused)
        return {.flow = kPeriodFlow, .name = name,
                .act = joined({kPeriodHolder, {"tap 自定义"}, from.lines, to.lines,
                               {"tap longTimePWSendButton", std::string("wait-for ") + refused, "alert 确定"}}),
                .changesNothing = true, .told = refused};
    return shownOnItsDetails({kPeriodFlow, name, joined({kPeriodHolder, {"tap 自定义"}, from.lines, to.lines, kPeriodSend}),
                              {windowPicked(D::kSideLockAddress, kHolder, from.text, to.text)}});
}

const std::vector<Preset> kPresets = {{"一天", 1}, {"一周", 7}, {"一月", 0, 1}, {"一年", 0, 0, 1}};

std::vector<Variant> passwordVariants() {
    std::vector<Variant> all;
    for (const auto& preset : kPresets) all.push_back(periodPreset(preset));
    all.push_back(periodPicked("a window begun yesterday", fromNow(-1, -7 * 60), fromNow(2, 3 * 60 + 1)));
    all.push_back(periodPicked("a window of today", fromNow(0, 5), fromNow(0, 4 * 60 + 17)));
    all.push_back(periodPicked("a window ending in thirty years", fromNow(3, 11), fromNow(30 * 365, 13)));
    all.push_back(periodPicked("a window ending before it begins", fromNow(9, 0), fromNow(8, 23 * 60),
                               "结束时间须晚于开始时间"));
    // A pick cancelled changes nothing: the preset's window goes out.
    all.push_back({kPeriodFlow, "a pick cancelled",
                   joined({kPeriodHolder,
                           {"tap 一周", "tap startTimeDateButton", "choose " + pickedOn("", "", fromNow(40)).text.substr(0, 10),
                            "tap 取消", "wait-gone <date sheet>"},
                           kPeriodSend}),
                   {presetWindow(D::kSideLockAddress, kHolder, {"一周", 7})}});
    return all;
}

// ---- Keys and members.
std::vector<Variant> keyVariants() { return {}; }

// ---- Gateways, networks, a lock's home and settings.
std::vector<Variant> deviceVariants() { return {}; }

}  // namespace

const std::vector<Variant> kVariants = [] {
    std::vector<Variant> all;
    for (auto part : {passwordVariants(), keyVariants(), deviceVariants()})
        all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return all;
}();

// By screen, in the order of the variants' parts.
const std::vector<LeftAlone> kLeftAlone = {
};

std::vector<Flow> variantFlows() {
    std::vector<Flow> flows;
    for (const auto& variant : kVariants) {
        const auto base = std::find_if(kFlows.begin(), kFlows.end(),
                                       [&](const Flow& f) { return f.name == std::string(variant.flow); });
        if (base == kFlows.end()) continue;
        Flow flow = *base;
        static std::deque<std::string> names;  // the flows' names, which outlive every run
        flow.name = names.emplace_back(std::string(variant.flow) + ": " + variant.name).c_str();
        flow.act = variant.act;
        if (!variant.intent.empty()) flow.intent = variant.intent;
        if (variant.seed)
            flow.seed = [base = flow.seed, own = variant.seed](DemoEnvironment& demo) {
                if (base) base(demo);
                own(demo);
            };
        if (variant.success) flow.success = variant.success;
        flow.along.insert(flow.along.end(), variant.along.begin(), variant.along.end());
        if (!variant.shows.empty()) {
            flow.shows = variant.shows;
            flow.backTo = [lines = variant.backTo](const Truth&) { return lines; };
        }
        flows.push_back(std::move(flow));
    }
    return flows;
}

const Variant* variantOf(const std::string& flowName) {
    const auto it = std::find_if(kVariants.begin(), kVariants.end(), [&](const Variant& v) {
        return flowName == std::string(v.flow) + ": " + v.name;
    });
    return it == kVariants.end() ? nullptr : &*it;
}

}  // namespace sweep
