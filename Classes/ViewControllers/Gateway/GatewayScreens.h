#pragma once
// The screens of adding and keeping gateways.

// Registers the add-gateway guide page, the gateway search and the gateway Wi-Fi list.
void registerGatewayScreens();
