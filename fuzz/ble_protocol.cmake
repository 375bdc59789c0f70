# The lock protocol: packets, envelope frames (both sides) and every reply decoder. They link the
# codec and the simulated lock only, never the application's lock link, core or screens.
lockapp_fuzzer(ble_packet_parse ${CMAKE_CURRENT_SOURCE_DIR}/ble_packet_parse.cpp DEPS protocol
               FORBID ${LOCKAPP_NOT_FOR_PEERS})
lockapp_fuzzer(ble_frame_parse ${CMAKE_CURRENT_SOURCE_DIR}/ble_frame_parse.cpp DEPS protocol locksim
               FORBID ${LOCKAPP_NOT_FOR_PEERS})
lockapp_fuzzer(ble_reply_decode ${CMAKE_CURRENT_SOURCE_DIR}/ble_reply_decode.cpp DEPS protocol
               FORBID ${LOCKAPP_NOT_FOR_PEERS})
