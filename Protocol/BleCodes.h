#pragma once
// Every code a lock packet carries, in one place: the request codes, the reply codes (a request's code
// less 0x4000) and the statuses a reply comes with. The application's lock link, the command models, the
// simulated lock and the service emulator name codes only through this table.
//
//   auto packet = ble_cmd_new(values, kBleCmdAddCard, params);
//   if (ack->cmdType() == kBleReplySetFuncPW && ack->status() == kBleStatusOk) ...

#include <cstdint>

// Request codes. The application builds the ones up to 0x601B and 0x608F itself; the password, card and
// open-door commands are made by the service and relayed unchanged.
enum BleCmdCode : std::uint16_t {
    kBleCmdFetchKeySucc = 0x6000,
    kBleCmdFetchKey = 0x6001,
    kBleCmdSetTime = 0x6002,
    kBleCmdUnlock = 0x6004,
    kBleCmdSetFuncPW = 0x6005,
    kBleCmdGetHistory = 0x6006,
    kBleCmdGetPower = 0x6007,
    kBleCmdReset = 0x6008,
    kBleCmdQueryHistory = 0x600B,
    kBleCmdBeginUpdate = 0x600C,
    kBleCmdExecUpdate = 0x600D,
    kBleCmdDeletePassword = 0x600E,
    kBleCmdQueryLockStatus = 0x600F,
    kBleCmdQueryWifiSSID = 0x6010,
    kBleCmdSetWifiPwd = 0x6011,
    kBleCmdQueryWifiLinkStatus = 0x6012,
    kBleCmdSetWifiResult = 0x6013,
    kBleCmdAddCard = 0x6014,
    kBleCmdQueryOpLockCard = 0x6015,
    kBleCmdSetOpCardResult = 0x6016,
    kBleCmdDeleteCard = 0x6018,
    kBleCmdSetLockAudioMode = 0x6019,
    kBleCmdQueryLockAudioMode = 0x601A,
    kBleCmdQueryWifiSSIDNow = 0x601B,
    kBleCmdGetSetCmdSuc = 0x608F,
};

constexpr std::uint16_t kBleReplyOffset = 0x4000;

// The code of the reply to a request.
constexpr std::uint16_t ble_reply_code(BleCmdCode request) {
    return static_cast<std::uint16_t>(request - kBleReplyOffset);
}

// Reply codes, as BleCmdAck::cmdType() reports them.
enum BleReplyCode : std::uint16_t {
    kBleReplyFetchKeySucc = ble_reply_code(kBleCmdFetchKeySucc),                // 0x2000
    kBleReplyFetchKey = ble_reply_code(kBleCmdFetchKey),                        // 0x2001
    kBleReplySetTime = ble_reply_code(kBleCmdSetTime),                          // 0x2002
    kBleReplyUnlock = ble_reply_code(kBleCmdUnlock),                            // 0x2004
    kBleReplySetFuncPW = ble_reply_code(kBleCmdSetFuncPW),                      // 0x2005
    kBleReplyGetHistory = ble_reply_code(kBleCmdGetHistory),                    // 0x2006
    kBleReplyGetPower = ble_reply_code(kBleCmdGetPower),                        // 0x2007
    kBleReplyReset = ble_reply_code(kBleCmdReset),                              // 0x2008
    kBleReplyQueryHistory = ble_reply_code(kBleCmdQueryHistory),                // 0x200B
    kBleReplyBeginUpdate = ble_reply_code(kBleCmdBeginUpdate),                  // 0x200C
    kBleReplyExecUpdate = ble_reply_code(kBleCmdExecUpdate),                    // 0x200D
    kBleReplyDeletePassword = ble_reply_code(kBleCmdDeletePassword),            // 0x200E
    kBleReplyQueryLockStatus = ble_reply_code(kBleCmdQueryLockStatus),          // 0x200F
    kBleReplyQueryWifiSSID = ble_reply_code(kBleCmdQueryWifiSSID),              // 0x2010
    kBleReplySetWifiPwd = ble_reply_code(kBleCmdSetWifiPwd),                    // 0x2011
    kBleReplyQueryWifiLinkStatus = ble_reply_code(kBleCmdQueryWifiLinkStatus),  // 0x2012
    kBleReplySetWifiResult = ble_reply_code(kBleCmdSetWifiResult),              // 0x2013
    kBleReplyAddCard = ble_reply_code(kBleCmdAddCard),                          // 0x2014
    kBleReplyQueryOpLockCard = ble_reply_code(kBleCmdQueryOpLockCard),          // 0x2015
    kBleReplySetOpCardResult = ble_reply_code(kBleCmdSetOpCardResult),          // 0x2016
    kBleReplyDeleteCard = ble_reply_code(kBleCmdDeleteCard),                    // 0x2018
    kBleReplySetLockAudioMode = ble_reply_code(kBleCmdSetLockAudioMode),        // 0x2019
    kBleReplyQueryLockAudioMode = ble_reply_code(kBleCmdQueryLockAudioMode),    // 0x201A
    kBleReplyQueryWifiSSIDNow = ble_reply_code(kBleCmdQueryWifiSSIDNow),        // 0x201B
    kBleReplyGetSetCmdSuc = ble_reply_code(kBleCmdGetSetCmdSuc),                // 0x208F
};

// Reply statuses. Most replies know only done and failed; the others belong to one command each.
enum BleStatus : std::uint32_t {
    kBleStatusOk = 0,
    kBleStatusFailed = 1,
    // 0x6001: the key was handed out before (the reply still carries it).
    kBleStatusKeyFetchedBefore = 0x8002,
    // 0x6004: the door opened again (a success too), or the command's window has passed or not begun.
    kBleStatusDoorOpenedAgain = 0x8006,
    kBleStatusCommandExpired = 0x1001,
    // 0x6014: no permission, or the lock's card store is full.
    kBleStatusCardNoPermission = 1,
    kBleStatusCardStoreFull = 2,
    // 0x6018 and 0x6016: the lock holds no such card (a deletion counts as done).
    kBleStatusNoSuchCard = 2,
};

// 0x608F data: each record it clears starts with this marker.
constexpr std::uint16_t kBleNamedRecordMarker = 0x2080;
