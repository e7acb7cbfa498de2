# Shared build settings and helpers for every subsystem.

set(TAVRIN_DIST ${CMAKE_BINARY_DIR}/dist CACHE PATH "Program folder a user copies")
set(TAVRIN_TESTBIN ${CMAKE_BINARY_DIR}/tests)
# The key of the shipped database and its initial administrator password (stored hashed).
set(TAVRIN_DB_KEY "36925814" CACHE STRING "8-digit key of db/print.sh")
set(TAVRIN_ADMIN_PASSWORD "888888" CACHE STRING "Initial administrator password of db/print.sh")

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # No MinGW runtime DLL ships: everything static.
  add_link_options(-static -static-libgcc -static-libstdc++)
  set(WIDL x86_64-w64-mingw32-widl)
  set(WIDL_FLAGS -I/usr/include/wine/wine/windows -L/usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
endif()
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>)

# tavrin_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [DRIVER script.sh args...])
# One test executable = one CTest entry; under the cross build CTest runs it through Wine.
# With DRIVER, the script runs it instead (its path first, then the arguments given); an
# exit code 77 from the script is a skip.
function(tavrin_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DRIVER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TAVRIN_TESTBIN})
  target_compile_definitions(${name} PRIVATE TAVRIN_DIST_DIR="${TAVRIN_DIST}" TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_DRIVER)
    list(POP_FRONT T_DRIVER driver)
    add_test(NAME ${name} COMMAND bash ${driver} $<TARGET_FILE:${name}> ${T_DRIVER})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# How long a check of an exported workbook in LibreOffice may take, and within that how long
# its conversion may: the rest is the check's room to end LibreOffice and say so. A first
# start of LibreOffice in a new profile takes 19 s on a quiet machine and took up to 106 s
# on one whose every core was taken; the bound only guards against a hang.
set(TAVRIN_XLSX_CHECK_TIMEOUT 900)
set(TAVRIN_XLSX_CONVERT_WITHIN 840)

# tavrin_add_xlsx_check(name FILE base FIXTURE fixture)
# The workbook test-out/<base>.xlsx, written by the tests of `fixture`, read by LibreOffice
# (outside Wine) and compared with test-out/<base>.expect; skipped (77) where soffice is
# not installed.
function(tavrin_add_xlsx_check name)
  cmake_parse_arguments(X "" "FILE;FIXTURE" "" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/test-out)
  add_test(NAME ${name}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/check_xlsx.py --within ${TAVRIN_XLSX_CONVERT_WITHIN}
            ${out}/${X_FILE}.xlsx ${out}/${X_FILE}.expect)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED ${X_FIXTURE} SKIP_RETURN_CODE 77 TIMEOUT ${TAVRIN_XLSX_CHECK_TIMEOUT})
endfunction()

# tavrin_idl(file.idl base): widl makes <base>.tlb, <base>_h.h and <base>_i.c in the current binary dir.
function(tavrin_idl idl base)
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${idl})
  set(flags ${WIDL_FLAGS} -I${CMAKE_CURRENT_SOURCE_DIR} -m64)
  add_custom_command(
    OUTPUT ${out}/${base}.tlb ${out}/${base}_h.h ${out}/${base}_i.c
    COMMAND ${WIDL} ${flags} -t -o ${out}/${base}.tlb ${src}
    COMMAND ${WIDL} ${flags} -h -o ${out}/${base}_h.h ${src}
    COMMAND ${WIDL} ${flags} -u -o ${out}/${base}_i.c ${src}
    DEPENDS ${src}
    COMMENT "widl ${idl}")
endfunction()

# tavrin_control_typelib(IDL idl BASE base GENERATOR target SOURCE gen.cpp TLB out.tlb [ANSI_936])
# A control library's interface: widl makes <base>_h.h and <base>_i.c (the C++ header and
# the GUIDs) from the IDL; the shipped type library comes from the library's generator
# (run under Wine), which writes the member tables the control dispatches with. With
# ANSI_936 it runs in code page 936: its help strings are stored in the ANSI code page.
function(tavrin_control_typelib)
  cmake_parse_arguments(T "ANSI_936" "IDL;BASE;GENERATOR;SOURCE;TLB" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${T_IDL})
  set(flags ${WIDL_FLAGS} -I${CMAKE_CURRENT_SOURCE_DIR} -m64)
  add_custom_command(
    OUTPUT ${out}/${T_BASE}_h.h ${out}/${T_BASE}_i.c
    COMMAND ${WIDL} ${flags} -h -o ${out}/${T_BASE}_h.h ${src}
    COMMAND ${WIDL} ${flags} -u -o ${out}/${T_BASE}_i.c ${src}
    DEPENDS ${src}
    COMMENT "widl ${T_IDL}")
  add_executable(${T_GENERATOR} ${T_SOURCE})
  target_link_libraries(${T_GENERATOR} PRIVATE tavrin_tlbgen)
  target_link_options(${T_GENERATOR} PRIVATE -municode)
  set(env WINEDEBUG=-all)
  if(T_ANSI_936)
    list(APPEND env LC_ALL=zh_CN.UTF-8)
  endif()
  add_custom_command(
    OUTPUT ${out}/${T_TLB}
    COMMAND ${CMAKE_COMMAND} -E env ${env} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_GENERATOR}> ${T_TLB}
    WORKING_DIRECTORY ${out}
    DEPENDS ${T_GENERATOR}
    COMMENT "tlbgen ${T_TLB}")
endfunction()

# Place a deliverable in the program folder (subdir "" or "dll").
function(tavrin_dist target subdir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TAVRIN_DIST}/${subdir}
    LIBRARY_OUTPUT_DIRECTORY ${TAVRIN_DIST}/${subdir}
    PREFIX "")
endfunction()
