# Reads a PE file's export and import tables with the MinGW objdump: only DLLs
# every Windows has are imported (linked -static: no MinGW runtime or zlib DLL
# to ship) and, for NVIEWLIB.DLL (EXPORTS_SIX), exactly the six names of the
# library's ABI and our extensions are exported.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

if(EXPORTS_SIX)
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n((\t\\[[^\n]*\n)*)" table "${dump}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\n" found "${CMAKE_MATCH_1}")
list(TRANSFORM found STRIP)
list(SORT found)
set(wanted Load_GIF Load_JPG NViewLibDecode NViewLibDecodeReusing NViewLibEncodeMemory NViewLibJpegSize NViewLibLastError NViewLibLoad NViewLibLoadMemory NViewLibLoadRetained
    NViewLibPatchLossless NViewLibPatchReencode NViewLibResaveLike NViewLibSaveAsJPG NViewLibSetCustomLang NViewLibSetLanguage)
if(NOT found STREQUAL wanted)
  message(FATAL_ERROR "exports: '${found}', expected '${wanted}'")
endif()
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
list(TRANSFORM imports TOLOWER)
foreach(dll IN LISTS imports)
  if(NOT dll MATCHES "^(kernel32|user32|gdi32|shell32|ole32|comdlg32|comctl32|advapi32|msvcrt|bcrypt)\\.dll$")
    message(FATAL_ERROR "imports ${dll}, which a Windows machine does not have")
  endif()
endforeach()
message(STATUS "exports: ${found}; imports: ${imports}")
