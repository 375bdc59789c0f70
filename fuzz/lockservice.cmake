# The emulator's parsers of what a client sends: the framing of a request as it comes in, and
# uploaded images. Peers of the application: they never link it.
lockapp_fuzzer(service_request_arrival ${CMAKE_CURRENT_SOURCE_DIR}/service_request_arrival.cpp DEPS lockservice
               FORBID ${LOCKAPP_NOT_FOR_PEERS})
lockapp_fuzzer(service_image_check ${CMAKE_CURRENT_SOURCE_DIR}/service_image_check.cpp DEPS lockservice
               FORBID ${LOCKAPP_NOT_FOR_PEERS})
