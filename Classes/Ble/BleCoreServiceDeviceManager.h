#pragma once
// The frame transport over a ready link: a frame goes out in 20-byte pieces written with response,
// one piece in flight (the next one on the confirmation of the last), and the notified reply pieces
// are gathered until the reply parser accepts them as one whole reply. A send timer guards every
// confirmation, a receive timer the reply.

#include <cstdint>

#include "Classes/Ble/BleCoreServicePeripheralDeviceManager.h"
#include "Protocol/BleLinkCipher.h"

class BleCoreServiceDeviceManager : public BleCoreServicePeripheralDeviceManager {
  public:
    static constexpr std::size_t kPieceLength = 20;
    static constexpr std::size_t kMaxPieces = 255;
    static constexpr double kSendTimeout = 2;
    static constexpr double kDefaultReceiveTimeout = 6;
    // The code of a frame that could not be written at all (empty, too long, no write characteristic).
    static constexpr int kNotWrittenCode = 9;

    static std::shared_ptr<BleCoreServiceDeviceManager> create();

    void setConnectedDevice(BleDevicePtr device) override;

    void writeValue(const platform::Bytes& bytes, const BleDevicePtr& device);
    void readValue(const BleDevicePtr& device);
    void setReceiveDataTimeOutInterval(double seconds);
    double receiveDataTimeOutInterval() const { return receiveInterval_; }

    std::size_t maxSendLengthForPeripher(const platform::bt::PeripheralPtr& peripheral,
                                         std::size_t defaultLength) const;
    static platform::bt::ServicePtr getService(const std::string& uuid,
                                               const platform::bt::PeripheralPtr& peripheral);
    static platform::bt::CharacteristicPtr getCharacteristic(const std::string& uuid,
                                                             const platform::bt::ServicePtr& service);

    void appendData(const platform::Bytes& value);
    void finishReceiveData();
    void sendTimeOut();
    void receiveTimeout();
    void sendFinishCountTimerCount();
    void receiveFinishCountTimerCount();

    // The key exchange state of the current link; a new hand-over starts it afresh. The reply parser
    // reads it to decipher; the exchange driver updates it.
    BleLinkExchange& linkExchange() { return linkExchange_; }

    const platform::Bytes& uploadData() const { return uploadData_; }
    int sendCount() const { return sendCount_; }

    void peripheralDidWriteValue(const platform::bt::PeripheralPtr& p,
                                 const platform::bt::CharacteristicPtr& c, platform::ErrorPtr error) override;
    void peripheralDidUpdateValue(const platform::bt::PeripheralPtr& p,
                                  const platform::bt::CharacteristicPtr& c,
                                  platform::ErrorPtr error) override;

  private:
    BleCoreServiceDeviceManager() = default;
    void writeNextPiece();
    // Back to idle with both timers paused.
    void endExchange();
    // Stops the frame under way: no further piece is written.
    void stopFrame();
    void reportNotWritten(const std::string& reason);

    BleLinkExchange linkExchange_;
    platform::Bytes receiveData_;
    platform::Bytes uploadData_;
    std::shared_ptr<NSSafeTimer> sendFinishCountTimer_;
    std::shared_ptr<NSSafeTimer> receiveFinishCountTimer_;
    double receiveInterval_ = kDefaultReceiveTimeout;
    bool uploadError_ = false;
    int sendCount_ = 0;

    // Counts the frames handed to writeValue.
    std::uint64_t frameSerial_ = 0;
    // The frame being written.
    platform::Bytes frame_;
    std::size_t nextPiece_ = 0;
    platform::bt::PeripheralPtr framePeripheral_;
    platform::bt::CharacteristicPtr frameCharacteristic_;
};
