// The firmware upload of BleCmdHelper: a state machine on the main run loop. The next packet goes
// out on the reply to the last, so one packet is in flight and no worker thread is needed. The upload
// lives in the reply callback the service holds, and every way it ends (done, failed, cancelled, link
// lost or taken) is reported once.
#include <algorithm>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleDebugLog.h"

namespace {

constexpr std::uint8_t kUpdatePackType = 1;
constexpr std::uint16_t kUpdateReplyCode = kBleCmdExecUpdate - kBleReplyOffset;

class FirmwareUpload : public std::enable_shared_from_this<FirmwareUpload> {
  public:
    FirmwareUpload(const BleCmdHelper::Service& service, BleCmdHelper::Device device, BleBytes image,
                   BleCmdHelper::Progress progress)
        : service_(service),
          device_(std::move(device)),
          image_(std::move(image)),
          progress_(std::move(progress)),
          packetSize_(BleCmdHelper::getSendPackDataLengthForPack_type(kUpdatePackType)),
          packets_((image_.size() + packetSize_ - 1) / packetSize_) {}

    std::size_t packets() const { return packets_; }

    void start(const BleCmdHelper::Service& service) {
        BleDebugLog("开始软件更新");
        // A cancel left over from an earlier transfer is not meant for this one.
        service->setCancelSendData(false);
        service->setReceiveDataTimeOutInterval(BleCmdHelper::kUpdateReceiveTimeout);
        sendNext(service);
    }

  private:
    double progressNow() const { return static_cast<double>(accepted_) / static_cast<double>(packets_); }

    // The end: 1, or the error that stopped the upload.
    void finish(const BleCmdHelper::Service& service, platform::Result<double> end) {
        service->setReceiveDataTimeOutInterval(0);
        service->setCancelSendData(false);
        if (progress_) progress_(std::move(end));
    }

    void sendNext(const BleCmdHelper::Service& service) {
        if (service->cancelSendData()) {
            finish(service, platform::makeError(BleCmdHelper::kErrorCode, BleCmdHelper::kUpdateCancelled));
            return;
        }
        const std::size_t seq = accepted_ + 1;
        const std::size_t offset = accepted_ * packetSize_;
        const std::size_t length = std::min(packetSize_, image_.size() - offset);
        const bool last = seq == packets_;
        std::weak_ptr<BleService> weakService = service;
        auto self = shared_from_this();
        BleCmdHelper::sendPerExecUpdateCmdForService(
            service, device_, kUpdatePackType, static_cast<std::uint16_t>(seq), last ? 1 : 0,
            last ? static_cast<std::uint16_t>(length) : 0,
            std::span<const std::uint8_t>(image_).subspan(offset, length),
            [self, weakService](const platform::Result<BleBytes>& reply) {
                if (auto service = weakService.lock()) self->replied(service, reply);
            });
    }

    void replied(const BleCmdHelper::Service& service, const platform::Result<BleBytes>& reply) {
        platform::ErrorPtr error = reply.error();
        // A lock that took the last packet installs the image and restarts, and the link may go before
        // its reply does: the image is sent, and the wait for the restarted lock tells by the version it
        // advertises whether it took it.
        if (error && error->code == BleCmdHelper::kLinkLostCode && accepted_ + 1 == packets_) {
            BleDebugLog("最后一包的应答随连接断开而丢失");
            finish(service, 1.0);
            return;
        }
        // No retry helps when the link went, or when another exchange has it (it took the link before the
        // next packet, or pushed this packet's answer aside): the upload ends there.
        if (error &&
            (error->code == BleCmdHelper::kLinkLostCode || error->code == BleCmdHelper::kLinkBusyCode)) {
            failures_ = BleCmdHelper::kUpdateFailureLimit;
        } else if (!error) {
            auto ack = BleCmdHelper::parseReply(service, reply);
            if (!ack) {
                error =
                    platform::makeError(BleCmdHelper::kReplyIncompleteCode, BleCmdHelper::kReplyErrorDomain);
            } else if (ack->cmdType() != kUpdateReplyCode || ack->status() != 0) {
                error = platform::makeError(BleCmdHelper::kReplyWrongCode, BleCmdHelper::kReplyErrorDomain);
            }
            if (error) BleDebugLog("发送失败 需要重发  %d", error->code);
            failures_ = error ? failures_ + 1 : 0;
        } else {
            ++failures_;
        }
        if (!error) ++accepted_;
        BleDebugLog("已发送包数：%zu 总包数：%zu 进度：%.4f", accepted_, packets_, progressNow());
        if (failures_ >= BleCmdHelper::kUpdateFailureLimit) {
            finish(service, std::move(error));
            return;
        }
        if (accepted_ == packets_) {
            finish(service, 1.0);
            return;
        }
        if (progress_) progress_(progressNow());
        sendNext(service);
    }

    std::weak_ptr<BleService> service_;
    BleCmdHelper::Device device_;
    BleBytes image_;
    BleCmdHelper::Progress progress_;
    std::size_t packetSize_;
    std::size_t packets_;
    std::size_t accepted_ = 0;
    unsigned failures_ = 0;
};

}  // namespace

std::size_t BleCmdHelper::getSendPackDataLengthForPack_type(int packType) {
    switch (packType) {
        case 1:
            return 256;
        case 2:
            return 512;
        case 3:
            return 1024;
        default:
            return 128;
    }
}

void BleCmdHelper::sendPerExecUpdateCmdForService(const Service& service, const Device& device,
                                                  std::uint8_t packType, std::uint16_t packSeq,
                                                  std::uint32_t endFlag, std::uint16_t endLength,
                                                  std::span<const std::uint8_t> packData, Response response) {
    if (!service) return;
    BleDebugLog("软件更新");
    sendCmd(execUpdateWithPack_type(packType, packSeq, endFlag, endLength, packData), device, service,
            std::move(response));
}

void BleCmdHelper::sendExecUpdateCmdForService(const Service& service, const Device& device,
                                               const BleBytes& image, Progress response) {
    if (!service) return;
    auto upload = std::make_shared<FirmwareUpload>(service, device, image, response);
    if (image.empty() || upload->packets() > kMaxUpdatePackets) {
        if (response) response(paramError());
        return;
    }
    upload->start(service);
}
