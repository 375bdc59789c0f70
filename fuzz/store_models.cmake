lockapp_fuzzer(store_models ${CMAKE_CURRENT_SOURCE_DIR}/store_models.cpp DEPS core)
