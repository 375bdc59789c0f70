#pragma once
// The protocol reaching up to a peer; a commented-out include is no include.
// #include "Classes/Core/ScreenServices.h"
#include "Peers/LockSim/LockEngine.h"
