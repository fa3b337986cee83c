# Header-only libraries of the host (Debian's /usr/include) for the cross
# build. Their CMake packages would add all of /usr/include, whose C library
# headers are the host's, so each gets a root of its own holding only its
# folder.
#   tarvex_host_header_library(TARGET FOLDER)   e.g. CLI11::CLI11 CLI
function(tarvex_host_header_library target folder)
  if(TARGET ${target})
    return()
  endif()
  set(root ${PROJECT_BINARY_DIR}/host-headers/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${root}
    INTERFACE_INCLUDE_DIRECTORIES ${root})
endfunction()
