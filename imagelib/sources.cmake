# The library binding's sources, shared by its CMakeLists.txt and the fuzz
# project (fuzz/).
set(IMAGELIB_SOURCES ${CMAKE_CURRENT_LIST_DIR}/gra.cpp)
if(WIN32)
  list(APPEND IMAGELIB_SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32/library_module.cpp)
elseif(EMSCRIPTEN)
  list(APPEND IMAGELIB_SOURCES ${CMAKE_CURRENT_LIST_DIR}/web/library_module.cpp)
else()
  list(APPEND IMAGELIB_SOURCES ${CMAKE_CURRENT_LIST_DIR}/posix/library_module.cpp)
endif()
