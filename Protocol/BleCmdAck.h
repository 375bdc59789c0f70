#pragma once
// A parsed lock reply and its typed forms. handleResponseCMD makes the subclass that belongs to the
// reply code; each subclass decodes `extra` when it receives it and never reads past it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using BleBytes = std::vector<std::uint8_t>;

struct WIFIItem {
    // The name to show: the device's bytes read as UTF-8, each ill-formed part shown as U+FFFD.
    std::string SSID;
    std::string BSSID;
    std::string SECURITY;
    // Signal strength text; the sort key of lists.
    std::string INDOCATOR;
    bool isConnected = false;
    std::string pw;
    // The name's bytes as the device gave them, UTF-8 or not: what names the network to the device.
    // Empty in an entry not read from a device, whose `SSID` is then its name.
    std::string ssidBytes;

    const std::string& nameBytes() const { return ssidBytes.empty() ? SSID : ssidBytes; }
};

struct HistoryItem {
    std::int32_t unlockerType = 0;
    std::int32_t lockerPos = 0;
    std::int32_t unlockTime = 0;
};

class BleCmdAck {
  public:
    BleCmdAck() { initParam(); }
    virtual ~BleCmdAck() = default;

    std::int32_t cmdType() const { return cmdType_; }
    void setCmdType(std::int32_t v) { cmdType_ = v; }
    std::int32_t status() const { return status_; }
    void setStatus(std::int32_t v) { status_ = v; }
    std::int32_t length() const { return length_; }
    void setLength(std::int32_t v) { length_ = v; }
    // Nothing until set; an empty buffer when the reply carried no data.
    const std::optional<BleBytes>& extra() const { return extra_; }
    // Subclasses store and then decode; they rely on cmdType and status being set first.
    virtual void setExtra(BleBytes extra) { extra_ = std::move(extra); }

    // The typed form for this reply's code (cmdType, status, then extra copied in; length stays −1),
    // or nothing for a code without one.
    std::shared_ptr<BleCmdAck> handleResponseCMD() const;

  protected:
    void initParam();
    const BleBytes& data() const { return *extra_; }

  private:
    std::int32_t cmdType_ = -1;
    std::int32_t status_ = -1;
    std::int32_t length_ = -1;
    std::optional<BleBytes> extra_;
};

class BleFetchKeySuccAck : public BleCmdAck {};
class BleSetTimeAck : public BleCmdAck {};
class BleUnlockAck : public BleCmdAck {};
class BleSetFuncPWAck : public BleCmdAck {};
class BleQueryHistoryAck : public BleCmdAck {};
class BleCardOpertaionAck : public BleCmdAck {};

class BleFetchKeyAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    // The lock's 16-byte key.
    const std::optional<BleBytes>& keyPassword() const { return keyPassword_; }

  private:
    std::optional<BleBytes> keyPassword_;
};

class BleHistoryAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    // The entries the data holds whole, at most as many as the lock claims; the count matches the list.
    std::int32_t historyCount() const { return historyCount_; }
    const std::vector<HistoryItem>& historyItems() const { return historyItems_; }

  private:
    std::int32_t historyCount_ = 0;
    std::vector<HistoryItem> historyItems_;
};

class BleGetLockPowerAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    // None when the reply does not carry the level (a short or broken one).
    std::optional<std::int32_t> power() const { return power_; }
    // The lock's clock, Unix seconds.
    std::int64_t time() const { return time_; }

  private:
    std::optional<std::int32_t> power_;
    std::int64_t time_ = 0;
};

class BleQueryWifiSSIDAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    const std::optional<std::string>& SSID_NUM() const { return SSID_NUM_; }
    const std::vector<WIFIItem>& wifiListArray() const { return wifiListArray_; }

    // Lock text bytes to text: zero bytes dropped, the rest read as UTF-8, each ill-formed part (a
    // stray byte, a sequence cut short, overlong or a surrogate) one U+FFFD.
    static std::string stringForData(const BleBytes& data);
    // True when the text starts (after white space) with a hexadecimal number, "0x" allowed.
    static bool scanWIFIRSSIValue(const std::string& text);

  private:
    // Both split the lock's bytes before reading them as text, so each name keeps its own bytes.
    void decodeNetworkList(const std::string& bytes);
    void decodeConnectedNetwork(const std::string& bytes);

    std::optional<std::string> SSID_NUM_;
    std::vector<WIFIItem> wifiListArray_;
};

class BleQuerySetWifiPWResultAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    // 0 or 1: the lock is connected to the network.
    std::uint64_t ble_status() const { return ble_status_; }
    std::uint64_t now_time() const { return now_time_; }

  private:
    std::uint64_t ble_status_ = 0;
    std::uint64_t now_time_ = 0;
};

class BleQueryCardOpertaionAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    // 0 card read, 1 still waiting, 2 card enrolled already.
    std::optional<std::uint32_t> step_status() const { return step_status_; }
    std::optional<std::uint32_t> pwd_no() const { return pwd_no_; }
    std::optional<std::uint32_t> card_num() const { return card_num_; }
    // Milliseconds.
    std::optional<std::int64_t> start_time() const { return start_time_; }
    std::optional<std::int64_t> end_time() const { return end_time_; }

  private:
    std::optional<std::uint32_t> step_status_;
    std::optional<std::uint32_t> pwd_no_;
    std::optional<std::uint32_t> card_num_;
    std::optional<std::int64_t> start_time_;
    std::optional<std::int64_t> end_time_;
};

class BleQueryLockerAudioModeAck : public BleCmdAck {
  public:
    void setExtra(BleBytes extra) override;
    std::uint64_t audio_mode() const { return audio_mode_; }

  private:
    std::uint64_t audio_mode_ = 0;
};
