#pragma once
// A second phone on the flow's account (LockService::otherPhone): between two lines of a flow, it
// changes what the flow's screens show or will send (a lock's or a gateway's name or place, a member's
// or a password's window, a reminder), or takes away what the flow acts on (a password, a card, a
// member). One table (kOtherPhone), judged by Judge::withOtherPhone (SweepOtherPhone.cpp).

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Peers/LockService/LockService.h"
#include "tests/App/Sweep/Sweep.h"

namespace sweep {

// The other phone, signed in beside the one the sweep drives: what it asks the service, with its
// session's fields. A refusal fails the test: what the table means it to change must be made so.
class OtherPhone {
  public:
    OtherPhone(lockservice::LockService& service, const Account& account);
    nlohmann::json call(const std::string& path, lockservice::Form form) const;

  private:
    lockservice::LockService* service_;
    lockservice::Form session_;
};

// What the other phone does in a flow, and where. The world it leaves is what the flow is judged
// against from then on: the flow shows its success once and makes what it means so (its intents read
// after the change, so that what the user left alone is what the other phone left), or tells the change
// and sends nothing; it changes nothing beyond what it changes, and never puts back what the other phone
// changed. One that takes away what the flow acts on must tell a failure, show no success and change
// nothing.
struct OtherPhoneChange {
    // The flow, by its name: one of kFlows, a variant ("FLOW: VARIANT") or one only typed. One row a flow.
    const char* flow;
    // What the other phone does, as a report names it ("renames the gateway").
    const char* does;
    // The line of the flow's way or act before which it acts: where a read or a send follows.
    const char* before;
    std::function<void(const Truth&, const OtherPhone&)> change;
    // What the user then does to read again (a pull), before that line.
    Lines then = {};
    // The line after which the screen has read again, and the views that then show what the service
    // holds (judged once the reads are done, each found).
    const char* readBy = nullptr;
    std::vector<Shows> shows = {};
    // It takes away what the flow acts on; the text the failure is told by.
    bool removes = false;
    const char* told = nullptr;
};
extern const std::vector<OtherPhoneChange> kOtherPhone;
const OtherPhoneChange* otherPhoneChangeOf(const std::string& flow);
// The flows of the table's rows, in its order.
std::vector<Flow> otherPhoneFlows();

}  // namespace sweep
