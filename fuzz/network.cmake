# The request layer's handling of server replies, and the form encoding.
lockapp_fuzzer(network_reply ${CMAKE_CURRENT_SOURCE_DIR}/network_reply.cpp DEPS core)
