#pragma once
// A peer that includes the application's lock link, and the protocol it may include.
#include "Protocol/BleCmdCodec.h"
#include "Classes/Ble/BleCmdHelper.h"
