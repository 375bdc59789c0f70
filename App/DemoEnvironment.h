#pragma once
// `lockapp --demo`: the lock service emulator on a free loopback port, with a fresh database in a
// temporary folder outside the user's home and the fixed demo seed, and the demo's locks and gateways
// in range on the simulated radio, each telling the service when it joins a Wi-Fi network. The
// application is pointed at both; everything stops with the object.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Peers/LockService/LockService.h"

namespace locksim {
class SimulatedLock;
}

class DemoEnvironment {
  public:
    static constexpr const char* kMobile = "13800138000";
    static constexpr const char* kPassword = "lock2026";
    // An installer's account ("role_code" "2"), with a key to the courtyard gate.
    static constexpr const char* kInstallerMobile = "13800138001";
    static constexpr const char* kInstallerPassword = "install2026";
    // Every image code and every SMS code the demo's service issues, and a number no account has.
    static constexpr const char* kImageCode = "8888";
    static constexpr const char* kSmsCode = "123456";
    static constexpr const char* kFreeMobile = "13900139000";
    static constexpr const char* kLockAddress = "10.1.2.3";
    static constexpr int kLockType = 16;
    static constexpr const char* kMemberLockAddress = "10.1.2.4";
    static constexpr int kMemberLockType = 1;
    static constexpr const char* kSideLockAddress = "10.1.2.5";
    static constexpr int kSideLockType = 1;
    // The landlord's networked lock "院门", on which the demo user and the installer hold members' keys.
    static constexpr const char* kGateLockAddress = "10.1.2.6";
    static constexpr int kGateLockType = 16;
    static constexpr const char* kGatewayAddress = "10.1.3.1";
    static constexpr int kGatewayType = 160;
    // A gateway not added yet, in range.
    static constexpr const char* kFactoryGatewayAddress = "10.9.0.2";
    // Locks not bound yet, in range: one with the key exchange and Wi-Fi (kind "2") and one
    // Bluetooth-only (kind "1").
    static constexpr const char* kFactoryLockAddress = "10.1.9.1";
    static constexpr int kFactoryLockType = 16;
    static constexpr const char* kFactoryBleLockAddress = "10.1.9.2";
    static constexpr int kFactoryBleLockType = 1;

    // The seed, its lock's access window starting one day before `nowMillis`, ending a year after.
    static nlohmann::json seed(std::int64_t nowMillis);
    // What of the seed the service keeps in memory rather than in its database: the fixed codes.
    static nlohmann::json settings();

    DemoEnvironment();
    ~DemoEnvironment();
    DemoEnvironment(const DemoEnvironment&) = delete;
    DemoEnvironment& operator=(const DemoEnvironment&) = delete;

    // Starts the service and the lock and sets the application's "serviceBaseURL"; false (with
    // error()) when the service cannot start.
    bool start();
    // The service's options, set before start(), which gives them the database in the demo's folder.
    // Tests that start many demos and reach the service in process spend less: fewer password-hash
    // rounds, one worker.
    lockservice::Options serviceOptions;
    // Changes the seed before the service takes it, set before start(): a test's own world around the
    // demo's (more locks of the same accounts).
    std::function<void(nlohmann::json& seed, std::int64_t nowMillis)> amendSeed;
    // The moment the seed's windows are around (milliseconds); the machine's when unset.
    std::optional<std::int64_t> seedAtMillis;
    // A database file the service starts on, copied, in place of an empty one: the service's of a demo
    // of the same seed, moment and amendment, kept as its seed left it. The seed is then neither made
    // nor amended again, only its settings given: tests that start many such demos seed once.
    std::filesystem::path seededDatabase;
    void stop();

    std::string baseURL() const;
    lockservice::LockService* service() const { return service_.get(); }
    // Stops the service (its port refuses connections, and stays its own) or starts it again on the
    // same port with the same records; false (with error()) when it cannot listen there again.
    bool setServiceUp(bool up);
    const std::filesystem::path& folder() const { return folder_; }
    const std::string& error() const { return error_; }
    std::shared_ptr<locksim::SimulatedLock> lock() const { return lock_; }
    std::shared_ptr<locksim::SimulatedLock> memberLock() const { return memberLock_; }
    std::shared_ptr<locksim::SimulatedLock> sideLock() const { return sideLock_; }
    std::shared_ptr<locksim::SimulatedLock> gateLock() const { return gateLock_; }
    std::shared_ptr<locksim::SimulatedLock> factoryLock() const { return factoryLock_; }
    std::shared_ptr<locksim::SimulatedLock> factoryBleLock() const { return factoryBleLock_; }
    std::shared_ptr<locksim::SimulatedLock> gateway() const { return gateway_; }
    std::shared_ptr<locksim::SimulatedLock> factoryGateway() const { return factoryGateway_; }

  private:
    // Every simulated lock and gateway slot.
    std::array<std::shared_ptr<locksim::SimulatedLock>*, 8> devices();

    std::filesystem::path folder_;
    std::unique_ptr<lockservice::LockService> service_;
    std::shared_ptr<locksim::SimulatedLock> lock_;
    std::shared_ptr<locksim::SimulatedLock> memberLock_;
    std::shared_ptr<locksim::SimulatedLock> sideLock_;
    std::shared_ptr<locksim::SimulatedLock> gateLock_;
    std::shared_ptr<locksim::SimulatedLock> factoryLock_;
    std::shared_ptr<locksim::SimulatedLock> factoryBleLock_;
    std::shared_ptr<locksim::SimulatedLock> gateway_;
    std::shared_ptr<locksim::SimulatedLock> factoryGateway_;
    std::string error_;
    int port_ = 0;
};
