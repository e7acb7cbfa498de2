# Skin files of the program folder (skin\...), drawn by our generator.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(TAVRIN_SKIN_STAMP ${CMAKE_BINARY_DIR}/skin.stamp)
add_custom_command(
  OUTPUT ${TAVRIN_SKIN_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_skin.py ${TAVRIN_DIST}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVRIN_SKIN_STAMP}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gen_skin.py
  COMMENT "Drawing the skin files")
add_custom_target(tavrin_skins ALL DEPENDS ${TAVRIN_SKIN_STAMP})
foreach(t controls_tests msgbox_tests)
  if(TARGET ${t})
    add_dependencies(${t} tavrin_skins)
  endif()
endforeach()
