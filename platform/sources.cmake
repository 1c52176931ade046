# The platform layer's sources, shared by its CMakeLists.txt and the fuzz
# project (fuzz/). The file helpers are apart because the image library links
# in only them. WIN32 picks the system's primitives; the WebAssembly build
# (EMSCRIPTEN) has POSIX files but no code page 932 converter, so it takes the
# tables of platform/web/ instead (platform/CMakeLists.txt provides them).
set(PLATFORM_FILE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path.cpp
)
set(PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/int_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_holder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_list.cpp
)
if(WIN32)
  list(APPEND PLATFORM_FILE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/win32/current_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/executable_path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/wide_path.cpp)
  list(APPEND PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/win32/allocator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/application_title.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/console.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/cp932.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/window_class.cpp)
else()
  list(APPEND PLATFORM_FILE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/posix/current_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/executable_path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/file.cpp)
  list(APPEND PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/posix/allocator.cpp)
  if(EMSCRIPTEN)
    list(APPEND PLATFORM_SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/web/cp932.cpp
      ${CMAKE_CURRENT_LIST_DIR}/web/cp932_tables.cpp)
  else()
    list(APPEND PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/posix/cp932.cpp)
  endif()
endif()
