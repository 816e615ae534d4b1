# Helpers shared by every folder.

set(CORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Where an installation puts things, below its prefix: programs in bin, the product's own
# shared libraries in lib/corvane, the base folder in share/corvane.
set(CORVANE_INSTALL_LIBDIR lib/corvane)
set(CORVANE_INSTALL_BASEDIR share/corvane)

# corvane_library(NAME <target> [SHARED|STATIC] SOURCES ... [LIBS ...])
function(corvane_library)
  cmake_parse_arguments(A "SHARED;STATIC;MODULE" "NAME" "SOURCES;LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_MODULE)
    set(kind MODULE)
  endif()
  add_library(${A_NAME} ${kind} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE ${CORVANE_WARNINGS})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON)
  if(A_LIBS)
    target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  endif()
  # Every shared library of the product goes into the installation's private library folder;
  # those of the tests and benchmarks stay in the build tree.
  if((A_SHARED OR A_MODULE) AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
    install(TARGETS ${A_NAME} LIBRARY DESTINATION ${CORVANE_INSTALL_LIBDIR})
  endif()
endfunction()

# corvane_test(NAME <target> SOURCES ... [LIBS ...] [GUI] [PROPERTIES <test properties>])
# One GoogleTest executable; GUI tests get a QApplication on the offscreen platform.
function(corvane_test)
  cmake_parse_arguments(A "GUI" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE ${CORVANE_WARNINGS})
  set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON)
  if(A_GUI)
    target_link_libraries(${A_NAME} PRIVATE corv_testmain_gui)
  else()
    target_link_libraries(${A_NAME} PRIVATE corv_testmain)
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  gtest_discover_tests(${A_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};CORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT 600 ${A_PROPERTIES})
endfunction()

# corvane_folder_library(NAME <target> [LIBS ...]): a shared library of every source in the
# current folder, so a new file needs no edit here.
function(corvane_folder_library)
  cmake_parse_arguments(A "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  corvane_library(NAME ${A_NAME} SHARED SOURCES ${sources} LIBS ${A_LIBS})
endfunction()
