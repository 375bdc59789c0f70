#pragma once
// The screens of adding and keeping gateways.

// Registers the add-gateway guide page, the gateway search, the gateway Wi-Fi list and the gateway
// details.
void registerGatewayScreens();
