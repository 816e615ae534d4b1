# Helpers shared by every folder.

set(CORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Where an installation puts things, below its prefix: programs in bin, the product's own
# shared libraries in lib/corvane, the base folder in share/corvane.
set(CORVANE_INSTALL_LIBDIR lib/corvane)
set(CORVANE_INSTALL_BASEDIR share/corvane)

# The include folder of a folder of the tree: a folder of the build tree that holds only a link
# to it, under the path the tree's includes name it by ("libs/ui/..."). A library shows its users
# the include folders of its own folders, so a file sees the headers of its own library and of
# those it links, and an include of a layer above (which nothing below links) does not compile.
function(corvane_include_folder out folder)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${folder})
  string(REPLACE "/" "_" name "${rel}")
  set(view ${CMAKE_BINARY_DIR}/include/${name})
  if(NOT IS_SYMLINK ${view}/${rel})
    get_filename_component(parent ${view}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${folder} ${view}/${rel} SYMBOLIC)
  endif()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# corvane_own_includes(<target> [FOLDERS ...]): the target sees the headers of its own folders
# (the current folder by default; others relative to it), and shows them to its users.
function(corvane_own_includes target)
  cmake_parse_arguments(A "" "" "FOLDERS" ${ARGN})
  if(NOT A_FOLDERS)
    set(A_FOLDERS .)
  endif()
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  endif()
  foreach(f IN LISTS A_FOLDERS)
    get_filename_component(folder ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    corvane_include_folder(view ${folder})
    target_include_directories(${target} ${scope} ${view})
  endforeach()
endfunction()

# corvane_library(NAME <target> [SHARED|STATIC] SOURCES ... [LIBS ...] [FOLDERS ...])
# FOLDERS: the folders whose headers the library shows (corvane_own_includes). The libraries of
# the tests and benchmarks see the whole tree.
function(corvane_library)
  cmake_parse_arguments(A "SHARED;STATIC;MODULE" "NAME" "SOURCES;LIBS;FOLDERS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_MODULE)
    set(kind MODULE)
  endif()
  add_library(${A_NAME} ${kind} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE ${CORVANE_WARNINGS})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    corvane_own_includes(${A_NAME} FOLDERS ${A_FOLDERS})
  endif()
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
