# ck_layer(<target> [FOLDERS <folder>...] [HEADERS <header>...] [GLOB <dir>...]
#          [SOURCES <file>...] [EXCLUDE <file>...] [EXCLUDE_SOURCES_OF <target>...])
#
# One layer of the program as a static library. Its sources are the files of
# the GLOB folders (not their subfolders) and the SOURCES listed, less
# EXCLUDE and the sources of the EXCLUDE_SOURCES_OF layers that share a folder
# with it. Its headers are seen by the code of this layer and of the layers
# that link it, and by nothing else: FOLDERS names the folders of src/ that
# become visible as "folder/Header.h", each through a link of its own under
# the build folder, so that only the layers linked are on a file's include
# path and an include against the direction fails to compile. HEADERS makes
# single headers of src/ visible the same way ("printing/PrintColumns.h").
function(ck_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "FOLDERS;HEADERS;GLOB;SOURCES;EXCLUDE;EXCLUDE_SOURCES_OF")
  set(sources)
  foreach(dir IN LISTS L_GLOB)
    file(GLOB found CONFIGURE_DEPENDS
      "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.h" "${CMAKE_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS L_SOURCES)
    list(APPEND sources "${CMAKE_SOURCE_DIR}/${file}")
  endforeach()
  set(excluded)
  foreach(file IN LISTS L_EXCLUDE)
    list(APPEND excluded "${CMAKE_SOURCE_DIR}/${file}")
  endforeach()
  foreach(other IN LISTS L_EXCLUDE_SOURCES_OF)
    get_target_property(other_sources ${other} SOURCES)
    list(APPEND excluded ${other_sources})
  endforeach()
  if(excluded)
    list(REMOVE_ITEM sources ${excluded})
  endif()
  add_library(${target} STATIC ${sources})
  if(L_FOLDERS OR L_HEADERS)
    set(root "${CMAKE_BINARY_DIR}/layers/${target}")
    foreach(path IN LISTS L_FOLDERS L_HEADERS)
      get_filename_component(parent "${root}/${path}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${path}" "${root}/${path}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
  ck_target_options(${target})
endfunction()
