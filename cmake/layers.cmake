# Helpers that define one library per layer with an explicit link list.
#
# The portable layers (base, platform, ui, bridge, app) get a guard include
# directory searched before any system one: it holds stand-ins for the GTK,
# WebKit, libsoup, curl and GIO headers that stop the compile with an error,
# so a backend include in a portable layer fails the build.

set(VERANTO_LAYER_GUARD_DIR ${PROJECT_SOURCE_DIR}/tools/layer-guard)

# veranto_layer(NAME <target> DIR <folder> [PORTABLE] [DEPS <targets...>])
function(veranto_layer)
  cmake_parse_arguments(L "PORTABLE" "NAME;DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${L_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${L_NAME} ${scope} ${PROJECT_SOURCE_DIR}/src)
  if(L_DEPS)
    target_link_libraries(${L_NAME} ${scope} ${L_DEPS})
  endif()
  if(L_PRIVATE_DEPS AND sources)
    target_link_libraries(${L_NAME} PRIVATE ${L_PRIVATE_DEPS})
  endif()
  if(L_PORTABLE AND sources)
    target_include_directories(${L_NAME} BEFORE PRIVATE ${VERANTO_LAYER_GUARD_DIR})
  endif()
endfunction()
