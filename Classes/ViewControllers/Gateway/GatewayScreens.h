#pragma once
// The screens of adding and keeping gateways.

// Registers the add-gateway guide page and the gateway search.
void registerGatewayScreens();
