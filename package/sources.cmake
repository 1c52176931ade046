# The package format's sources, shared by its CMakeLists.txt and the fuzz
# project (fuzz/). SHA-256 comes from the system's own library where there is
# one; the WebAssembly build has none and uses the portable one, which the
# native tests also build (PACKAGE_PORTABLE_SHA256_SOURCES) to check it
# against the system's.
set(PACKAGE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/content_sums.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scramble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seal_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sha256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splice_list.cpp
)
set(PACKAGE_PORTABLE_SHA256_SOURCES ${CMAKE_CURRENT_LIST_DIR}/portable/sha256_blocks.cpp)
if(WIN32)
  list(APPEND PACKAGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32/sha256_bcrypt.cpp)
elseif(EMSCRIPTEN)
  list(APPEND PACKAGE_SOURCES
    ${PACKAGE_PORTABLE_SHA256_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/portable/sha256_portable.cpp)
else()
  list(APPEND PACKAGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/posix/sha256_openssl.cpp)
endif()
