# The skinned message box (included from app/CMakeLists.txt).
add_library(tavrin_msgbox STATIC ${CMAKE_CURRENT_LIST_DIR}/MsgBox.cpp ${CMAKE_CURRENT_LIST_DIR}/MsgBoxLayout.cpp)
target_include_directories(tavrin_msgbox PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrin_msgbox PUBLIC tavrin_controls tavrin_app shell32)
if(BUILD_TESTING)
  tavrin_add_test(msgbox_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/MsgBoxTest.cpp LIBS tavrin_msgbox)
  set_tests_properties(msgbox_tests PROPERTIES RESOURCE_LOCK display)
endif()
