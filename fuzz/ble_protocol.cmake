# The lock protocol: packets, envelope frames (both sides) and every reply decoder.
lockapp_fuzzer(ble_packet_parse ${CMAKE_CURRENT_SOURCE_DIR}/ble_packet_parse.cpp DEPS ble)
lockapp_fuzzer(ble_frame_parse ${CMAKE_CURRENT_SOURCE_DIR}/ble_frame_parse.cpp DEPS ble locksim)
lockapp_fuzzer(ble_reply_decode ${CMAKE_CURRENT_SOURCE_DIR}/ble_reply_decode.cpp DEPS ble)
