# kavro_install_pkg_config(NAME DESCRIPTION VERSION): installs NAME.pc for
# the library NAME and its header (the development package). The prefix is
# written at install time, so the file names plain folders (-I/usr/include,
# not a path through ../..) in the package and in any --prefix.
function(kavro_install_pkg_config name description version)
  set(pcdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  set(PC_NAME ${name})
  set(PC_DESCRIPTION ${description})
  set(PC_VERSION ${version})
  # Left for the install step to fill in.
  set(PC_PREFIX "@KAVRO_PC_PREFIX@")
  set(template ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc.in)
  set(installed ${CMAKE_BINARY_DIR}/pkgconfig/installed/${name}.pc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${template} @ONLY)
  install(CODE "set(KAVRO_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${template}\" \"${installed}\" @ONLY)" COMPONENT dev)
  install(FILES ${installed} DESTINATION ${pcdir} COMPONENT dev)
endfunction()
