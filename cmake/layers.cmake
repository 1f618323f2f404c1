# Helpers that define one library per layer with an explicit link list.
#
# The portable layers (base, platform, ui, bridge, app) get a guard include
# directory searched before any system one: it holds stand-ins for the GTK,
# WebKit, libsoup, curl and GIO headers that stop the compile with an error,
# so a backend include in a portable layer fails the build.
#
# Every layer also has an include check (layer_check.cmake), run before the layer
# compiles: a file may include veranto headers only from its own folder and the folders of
# the layers it links, so an include from above (ui -> app, a backend -> app) fails the
# build. The link lists are the one statement of the layering; the check holds the
# includes to them.

set(VERANTO_LAYER_GUARD_DIR ${PROJECT_SOURCE_DIR}/tools/layer-guard)
set(VERANTO_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/layer_check.cmake)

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
  veranto_layer_folder(${L_NAME} ${L_DIR})
endfunction()

# Registers the folder of a layer made without veranto_layer (a library with build rules of
# its own): its files get the include check too. HEADERS_FROM names folders whose
# header-only parts the layer uses without linking their library.
#   veranto_layer_folder(<target> <folder> [HEADERS_FROM <folders under src...>])
function(veranto_layer_folder target dir)
  cmake_parse_arguments(F "" "" "HEADERS_FROM" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${dir})
  set_target_properties(${target} PROPERTIES VERANTO_LAYER_FOLDER ${folder}
    VERANTO_LAYER_HEADERS_FROM "${F_HEADERS_FROM}")
  set_property(GLOBAL APPEND PROPERTY VERANTO_LAYERS ${target})
endfunction()

# The folders of `target`'s layer and of every layer it links, directly or not.
function(veranto_layer_reach target out)
  set(reach)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(folder ${current} VERANTO_LAYER_FOLDER)
    if(folder)
      list(APPEND reach ${folder})
      get_target_property(headers ${current} VERANTO_LAYER_HEADERS_FROM)
      if(headers)
        list(APPEND reach ${headers})
      endif()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      if(links)
        list(APPEND pending ${links})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# The include check of one folder under `root`, as a target that builds `stamp_target`
# before it; `allowed` are the folders it may include from. Used by veranto_layer_checks and
# by the check's own probes (tools/layer-check-probe).
function(veranto_include_check name root folder allowed known)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/layer-check/${name}.stamp)
  string(REPLACE ";" "," allowed "${allowed}")
  string(REPLACE ";" "," known "${known}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYER=${folder} -DALLOWED=${allowed}
            -DKNOWN=${known} -DSTAMP=${stamp} -P ${VERANTO_LAYER_CHECK_SCRIPT}
    DEPENDS ${files} ${VERANTO_LAYER_CHECK_SCRIPT}
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${name} DEPENDS ${stamp})
endfunction()

# Called once every layer exists (end of the top CMakeLists.txt): a backend that links the
# app (or the test support) fails the configuration, and every registered layer gets its
# include check, built before the layer itself. The programs (src/main) sit on top and
# are not checked, but nothing may include them.
function(veranto_layer_checks)
  get_property(layers GLOBAL PROPERTY VERANTO_LAYERS)
  set(known main)
  foreach(layer IN LISTS layers)
    get_target_property(folder ${layer} VERANTO_LAYER_FOLDER)
    list(APPEND known ${folder})
  endforeach()
  string(REPLACE ";" "," folders "${known}")
  set(VERANTO_LAYER_FOLDERS ${folders} PARENT_SCOPE)
  foreach(layer IN LISTS layers)
    get_target_property(folder ${layer} VERANTO_LAYER_FOLDER)
    veranto_layer_reach(${layer} allowed)
    # A backend implements ports: it links nothing of the app or above it.
    if(folder MATCHES "^backends/")
      foreach(above app testing main)
        if(above IN_LIST allowed)
          message(FATAL_ERROR "${layer} (src/${folder}) links src/${above}: a backend knows "
                              "nothing of the app; the programs in src/main give it what it needs")
        endif()
      endforeach()
    endif()
    veranto_include_check(${layer}_include_check ${PROJECT_SOURCE_DIR}/src ${folder}
      "${allowed}" "${known}")
    add_dependencies(${layer} ${layer}_include_check)
  endforeach()
endfunction()
