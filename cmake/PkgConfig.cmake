# kavro_install_pkg_config(NAME DESCRIPTION VERSION): installs NAME.pc for
# the library NAME and its header. The file finds its prefix from its own
# place (${pcfiledir}), so it stays right in any install prefix or package.
function(kavro_install_pkg_config name description version)
  set(pcdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH up /${pcdir} /)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(PC_NAME ${name})
  set(PC_DESCRIPTION ${description})
  set(PC_VERSION ${version})
  set(PC_PREFIX "\${pcfiledir}/${up}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc DESTINATION ${pcdir})
endfunction()
