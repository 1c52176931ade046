# The applier engine's sources, shared by its CMakeLists.txt and the fuzz
# project (fuzz/). Target-folder access comes from posix/ or win32/.
set(ZELFIN_ENGINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/applier_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apply_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/background_flush.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bit_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_seal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_relay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prompt_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/put_into_place.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_prediction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_splicing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_survey.cpp
)
if(WIN32)
  list(APPEND ZELFIN_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32/target_folder_access.cpp)
else()
  list(APPEND ZELFIN_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/posix/target_folder_access.cpp)
endif()
