# The hardening flags of dpkg-buildflags (hardening=+all): the flags it
# gives with hardening on that it does not give with hardening off, so that
# the build type keeps its own optimisation and debug flags.  Taken by the
# shipped code of Release and RelWithDebInfo builds (not by the tests and
# benchmarks, nor by the sanitized build, whose instrumentation takes the
# place of fortified calls).
option(ZELVARAN_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)

function(zelvaran_buildflags options flag out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${options} ${DPKG_BUILDFLAGS} --get ${flag}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

function(zelvaran_hardening_flags flag out)
  # hardening=-all would also turn PIE off, which the compiler's default keeps on.
  zelvaran_buildflags("hardening=+all" ${flag} on)
  zelvaran_buildflags("hardening=-all,+pie" ${flag} off)
  list(REMOVE_ITEM on ${off})
  set(${out} ${on} PARENT_SCOPE)
endfunction()

# zelvaran_harden(): the hardening flags for the targets of the folders
# added after it, until zelvaran_unharden().
function(zelvaran_harden)
  set(ZELVARAN_HARDENED OFF CACHE INTERNAL "Whether the shipped code takes the hardening flags")
  get_directory_property(compile COMPILE_OPTIONS)
  get_directory_property(link LINK_OPTIONS)
  set_property(GLOBAL PROPERTY zelvaran_unhardened_compile "${compile}")
  set_property(GLOBAL PROPERTY zelvaran_unhardened_link "${link}")
  # dpkg-buildflags speaks for Debian's own ELF programs, not for Windows ones.
  if(NOT ZELVARAN_HARDENING OR ZELVARAN_SANITIZE OR WIN32
     OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    return()
  endif()
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags (dpkg-dev) is not installed: this build has no hardening flags")
    return()
  endif()
  zelvaran_hardening_flags(CPPFLAGS cppflags)
  zelvaran_hardening_flags(CXXFLAGS cxxflags)
  zelvaran_hardening_flags(CFLAGS cflags)
  zelvaran_hardening_flags(LDFLAGS ldflags)
  message(STATUS "Hardening flags: ${cppflags} ${cxxflags} ${ldflags}")
  add_compile_options(${cppflags})
  foreach(flag IN LISTS cxxflags)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
  endforeach()
  foreach(flag IN LISTS cflags)
    add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
  endforeach()
  add_link_options(${ldflags})
  set(ZELVARAN_HARDENED ON CACHE INTERNAL "Whether the shipped code takes the hardening flags")
endfunction()

function(zelvaran_unharden)
  get_property(compile GLOBAL PROPERTY zelvaran_unhardened_compile)
  get_property(link GLOBAL PROPERTY zelvaran_unhardened_link)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${compile}" LINK_OPTIONS "${link}")
endfunction()
