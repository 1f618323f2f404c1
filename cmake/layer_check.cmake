# The upward-include check of one layer, run at build time (cmake -P, see layers.cmake).
#
#   cmake -DROOT=<src> -DLAYER=<folder under ROOT> -DALLOWED=<folders> -DKNOWN=<folders>
#         [-DSTAMP=<file>] -P layer_check.cmake
#
# (folder lists comma-separated, so that they pass through command lines whole)
#
# Every quoted include of every header and source under ROOT/LAYER is resolved the way the
# compiler resolves it (beside the including file first, else from ROOT) and, when it lands
# in one of the KNOWN folders (every layer's), must land in one of the ALLOWED ones: the
# layer itself and the layers it links. Any other is an include from above: each is listed
# and the check fails. STAMP is written when the layer passes.
cmake_minimum_required(VERSION 3.25)

foreach(required ROOT LAYER KNOWN)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "layer_check.cmake needs -D${required}=...")
  endif()
endforeach()

string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" KNOWN "${KNOWN}")

# The known folder a path under ROOT belongs to: the longest one that contains it.
function(owning_folder path out)
  set(best "")
  foreach(folder IN LISTS KNOWN)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" bestLength)
    if((path STREQUAL folder OR path MATCHES "^${folder}/") AND length GREATER bestLength)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false ${ROOT}/${LAYER}/*.h ${ROOT}/${LAYER}/*.cpp)
set(problems "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  get_filename_component(dir ${file} DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    # Beside the including file, or a path that climbs out of it, else from the root.
    if(EXISTS ${dir}/${included} OR included MATCHES "^\\.\\.?/")
      set(resolved "${dir}/${included}")
    else()
      set(resolved "${ROOT}/${included}")
    endif()
    cmake_path(NORMAL_PATH resolved)
    cmake_path(IS_PREFIX ROOT "${resolved}" NORMALIZE inside)
    if(NOT inside)
      continue()
    endif()
    file(RELATIVE_PATH relative ${ROOT} ${resolved})
    owning_folder("${relative}" owner)
    if(owner STREQUAL "" OR owner IN_LIST ALLOWED)
      continue()
    endif()
    file(RELATIVE_PATH shown ${ROOT} ${file})
    string(APPEND problems "  ${shown} includes \"${included}\" (${owner})\n")
  endforeach()
endforeach()

if(problems)
  string(REPLACE ";" ", " allowed "${ALLOWED}")
  message(FATAL_ERROR "An include from above in ${LAYER}, which may include only ${allowed}:\n"
                      "${problems}")
endif()
if(DEFINED STAMP)
  get_filename_component(stampDir ${STAMP} DIRECTORY)
  file(MAKE_DIRECTORY ${stampDir})
  file(TOUCH ${STAMP})
endif()
