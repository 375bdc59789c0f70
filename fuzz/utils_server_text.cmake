lockapp_fuzzer(utils_server_text ${CMAKE_CURRENT_SOURCE_DIR}/utils_server_text.cpp DEPS utils)
