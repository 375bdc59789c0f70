/*
 * Gives the inherited guide page the gateway's texts and the name of the search screen.
 */
#include "Classes/ViewControllers/Gateway/HFAddGatewayHelpViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"

const HFAddLockerHelpViewCtr::Page& HFAddGatewayHelpViewCtr::page() const {
    // Built once, so the returned reference outlives the call.
    static const Page kPage{
        kGatewayTitle,
        {250, 220, 80},
        "添加前请确认",
        {"1. 确认网关已接通电源，指示灯亮起；", "2. 手机打开蓝牙，靠近网关（2米以内）；",
         "3. 点击下方的按钮，搜索附近的网关。"},
        "添加须知",
        {"· 一个网关只能被一个账号添加；", "· 已被添加的网关显示为“已添加”，不能再次添加；",
         "· 添加成功后请为网关设置WiFi。"},
        "HFSearchAndAddGatewayViewCtr"};
    return kPage;
}
