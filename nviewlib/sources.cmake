# The library's sources, shared by its CMakeLists.txt and the fuzz project
# (fuzz/), which compiles them with clang's sanitizers. The replacement file's
# system side comes from posix/ or win32/, picked by WIN32.
set(NVIEWLIB_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_patch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_sniff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huffman_coverage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/last_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lossless_patch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reencode_patch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replacement_file_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resave_like.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retained_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nviewlib.cpp
)
if(WIN32)
  list(APPEND NVIEWLIB_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/win32/replacement_file.cpp)
else()
  list(APPEND NVIEWLIB_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/posix/replacement_file.cpp)
endif()
