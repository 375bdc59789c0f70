// Gateway records: the text fill of both records and the signal image rule.
#include <gtest/gtest.h>

#include "Classes/Core/Models/GatewayRecords.h"

// Fills gateway records from key and value maps and checks which keys land in which fields, then
// checks how a signal level picks its image. Numbers given for text fields arrive as their digits,
// and a key the record lacks is dropped without an error.
TEST(GatewayRecords, ListRowTakesTextsAndTheId) {
    HFUserGatewayListModel row;
    row.setValuesForKeys({{"id", 17},
                          {"node_no", 1234},
                          {"node_id", "5"},
                          {"remark_name", "客厅"},
                          {"comu_status", "00"},
                          {"wifi_rssi", "-1"},
                          {"unknown", "x"}});
    EXPECT_EQ(row.Id, "17");
    EXPECT_EQ(row.node_no, "1234");
    EXPECT_EQ(row.node_id, "5");
    EXPECT_EQ(row.remark_name, "客厅");
    // The leading zero survives, so status text must be compared as text and not as a number.
    EXPECT_EQ(row.comu_status, "00");
    EXPECT_EQ(row.wifi_rssi, "-1");
    EXPECT_FALSE(row.field("unknown"));
}

TEST(GatewayRecords, DetailsLeaveTheTimesAndUnknownKeys) {
    HFUserGatewayDetailsModel details;
    details.setValuesForKeys(
        {{"node_no", "10.9.0.1"}, {"install_time", 1700000000000LL}, {"lock_no", "x"}, {"house_code", 42}});
    EXPECT_EQ(details.node_no, "10.9.0.1");
    // The time was in the map, yet the field keeps 0: the fill does not write it, unlike
    // house_code, whose number 42 becomes text.
    EXPECT_EQ(details.install_time, 0);
    EXPECT_EQ(details.house_code, "42");
    EXPECT_FALSE(details.field("lock_no"));
}

TEST(GatewayRecords, SignalImageOnlyForSmallLevels) {
    // The whole text must be a number from 0 to 4, otherwise the 0 image is used. The name is
    // built from the value and not the text, so "03" gives image 3, while "3a" and " 3" are
    // refused.
    const std::pair<OptText, const char*> cases[] = {
        {"-1", "TTV_dev_list_wifi_0"}, {"0", "TTV_dev_list_wifi_0"},          {"2", "TTV_dev_list_wifi_2"},
        {"4", "TTV_dev_list_wifi_4"},  {"5", "TTV_dev_list_wifi_0"},          {"03", "TTV_dev_list_wifi_3"},
        {"", "TTV_dev_list_wifi_0"},   {std::nullopt, "TTV_dev_list_wifi_0"}, {"../x", "TTV_dev_list_wifi_0"},
        {"3a", "TTV_dev_list_wifi_0"}, {" 3", "TTV_dev_list_wifi_0"},         {"999", "TTV_dev_list_wifi_0"}};
    for (const auto& [rssi, image] : cases)
        EXPECT_EQ(gateway_images::signalImageName(rssi), image) << rssi.value_or("(absent)");
}
