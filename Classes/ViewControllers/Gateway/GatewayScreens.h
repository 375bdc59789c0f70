#pragma once
// The screens of adding and keeping gateways.

// Registers every screen of the folder under its class name.
void registerGatewayScreens();
