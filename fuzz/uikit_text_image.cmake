# The screen layer's parsers: image data and UTF-16 text ranges.
lockapp_fuzzer(uikit_text_image ${CMAKE_CURRENT_SOURCE_DIR}/uikit_text_image.cpp DEPS platform_uikit)
