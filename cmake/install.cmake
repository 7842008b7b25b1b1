# What `cmake --install` puts under the prefix, and the Debian package `cpack -G DEB` makes of it:
#   bin/                      holdrix, its language modules, the hx-* tools, librecsim.so
#   lib/                      libwavrec.so and libzeliolib.so (versioned, with their sonames);
#                             a build with shared program libraries adds those
#   include/                  wavrec.h, zeliolib.h
#   lib/pkgconfig/            wavrec.pc, zeliolib.pc
#   share/holdrix/runtime/    the template of a station's runtime tree, where the tools take it from
# The pkg-config files name their prefix from where they lie, so an install moved as a whole
# (cmake --install --prefix P, the package) still builds against it.
# Components: Program (the program, its modules, the template), Tools (the hx-* tools),
# Libraries (the two shared libraries) and Development (headers, link names, pkg-config files).
set(HOLDRIX_INSTALL_LIBDIR lib)

install(TARGETS holdrix RUNTIME DESTINATION bin COMPONENT Program)
install(TARGETS lang_1 lang_2 lang_3 LIBRARY DESTINATION bin COMPONENT Program)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/runtime/ DESTINATION share/holdrix/runtime COMPONENT Program)
# The tools take the template from share/holdrix/runtime beside their bin/ folder
# (tools/runtime_template.h): an installed tool from its own install, never from the source
# tree it was built from. The build folder holds the same path as a link to the source tree's
# runtime/, so that a tool of the build finds the template the same way.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/holdrix)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/runtime ${CMAKE_BINARY_DIR}/share/holdrix/runtime SYMBOLIC)
if(HOLDRIX_SHARED_PROGRAM)
  install(TARGETS holdrix_program holdrix_analysis plat_kernel plat_ui plat_gdi plat_devices
    LIBRARY DESTINATION ${HOLDRIX_INSTALL_LIBDIR} COMPONENT Program)
endif()

install(TARGETS ${HOLDRIX_TOOL_PROGRAMS} RUNTIME DESTINATION bin COMPONENT Tools)
install(TARGETS recsim_module LIBRARY DESTINATION bin COMPONENT Tools)

foreach(library wavrec zeliolib)
  set_target_properties(${library} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  install(TARGETS ${library}
    LIBRARY DESTINATION ${HOLDRIX_INSTALL_LIBDIR} COMPONENT Libraries NAMELINK_COMPONENT Development)
  install(FILES ${CMAKE_SOURCE_DIR}/${library}/include/${library}.h DESTINATION include COMPONENT Development)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/${library}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc DESTINATION ${HOLDRIX_INSTALL_LIBDIR}/pkgconfig
    COMPONENT Development)
endforeach()

# The package: one .deb of every component; its library dependencies are read from the
# installed programs and libraries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME holdrix)
set(CPACK_PACKAGE_VENDOR "Holdrix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Holter-ECG analysis workstation, its tools and the Wavrec and zeliolib libraries")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Holdrix developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text drawing needs a font of Arial's metrics.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
include(CPack)
