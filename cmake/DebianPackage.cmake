# The Debian packages `cpack -G DEB` makes, one per install component
# (scripts/package builds them and checks them with lintian).
#
#   rgbhist_deb_package(COMPONENT component PACKAGE name SECTION section
#                       SUMMARY "one line" DESCRIPTION "paragraphs"
#                       [DEPENDS ...] [RECOMMENDS ...] [SHLIBDEPS])
#
# declares the package of `component` and installs into it what Debian asks
# of every package: its machine-readable copyright and its changelog,
# compressed, under share/doc/<name>. A component is installed with
# `install(... COMPONENT component)`; CMAKE_INSTALL_DEFAULT_COMPONENT_NAME
# names the one that takes every install() naming none. It may be called
# from any folder: the settings are kept as global properties until
# rgbhist_make_packages(), at the end of the top CMakeLists, hands them all
# to CPack.

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_VENDOR "Show RGB Histogram")
set(CPACK_PACKAGE_CONTACT "Show RGB Histogram maintainers <maintainers@rgbhist.org>"
    CACHE STRING "The Debian packages' maintainer, as \"Name <address>\"")
# scripts/package strips the files itself: Debian also drops the sections
# that only name the compiler.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripForDebian.cmake)

find_program(GZIP gzip REQUIRED)
set(RGBHIST_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/desktop/debian)
set(RGBHIST_CHANGELOG_DATE "Wed, 16 Dec 2026 12:00:00 +0000")

# `file` compressed as Debian wants it: the most, with no name or time in the
# header, so the same input gives the same bytes. Sets `out` to the result.
function(rgbhist_gzip file out)
  get_filename_component(name ${file} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gz
                     COMMAND ${GZIP} -9nc ${file} > ${gz} DEPENDS ${file} VERBATIM)
  string(MAKE_C_IDENTIFIER "gz_${gz}" target)
  add_custom_target(${target} ALL DEPENDS ${gz})
  set(${out} ${gz} PARENT_SCOPE)
endfunction()

# A CPack setting, kept until rgbhist_make_packages().
function(rgbhist_cpack_set name value)
  set_property(GLOBAL APPEND PROPERTY RGBHIST_CPACK_NAMES ${name})
  set_property(GLOBAL PROPERTY RGBHIST_CPACK_${name} "${value}")
endfunction()

function(rgbhist_deb_package)
  cmake_parse_arguments(ARG "SHLIBDEPS" "COMPONENT;PACKAGE;SECTION;SUMMARY;DESCRIPTION" "DEPENDS;RECOMMENDS" ${ARGN})
  string(TOUPPER ${ARG_COMPONENT} c)
  set_property(GLOBAL APPEND PROPERTY RGBHIST_DEB_COMPONENTS ${ARG_COMPONENT})
  rgbhist_cpack_set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${ARG_PACKAGE})
  rgbhist_cpack_set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${ARG_SECTION})
  rgbhist_cpack_set(CPACK_COMPONENT_${c}_DESCRIPTION "${ARG_SUMMARY}\n${ARG_DESCRIPTION}")
  if(ARG_SHLIBDEPS)
    rgbhist_cpack_set(CPACK_DEBIAN_${c}_PACKAGE_SHLIBDEPS ON)
  endif()
  if(ARG_DEPENDS)
    list(JOIN ARG_DEPENDS ", " depends)
    rgbhist_cpack_set(CPACK_DEBIAN_${c}_PACKAGE_DEPENDS "${depends}")
  endif()
  if(ARG_RECOMMENDS)
    list(JOIN ARG_RECOMMENDS ", " recommends)
    rgbhist_cpack_set(CPACK_DEBIAN_${c}_PACKAGE_RECOMMENDS "${recommends}")
  endif()

  # The version is native (no Debian revision), so the changelog is
  # changelog.gz.
  set(PACKAGE ${ARG_PACKAGE})
  set(MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(DATE "${RGBHIST_CHANGELOG_DATE}")
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian-${ARG_PACKAGE}/changelog)
  configure_file(${RGBHIST_DEBIAN_DIR}/changelog.in ${changelog} @ONLY)
  rgbhist_gzip(${changelog} changelog_gz)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${ARG_PACKAGE})
  install(FILES ${RGBHIST_DEBIAN_DIR}/copyright ${changelog_gz} DESTINATION ${doc} COMPONENT ${ARG_COMPONENT})
endfunction()

# Hands every package's settings to CPack; called once, after the last
# install rule.
macro(rgbhist_make_packages)
  get_property(names GLOBAL PROPERTY RGBHIST_CPACK_NAMES)
  foreach(name IN LISTS names)
    get_property(${name} GLOBAL PROPERTY RGBHIST_CPACK_${name})
  endforeach()
  # Named, so that one package is made per component even while there is
  # only one.
  get_property(CPACK_COMPONENTS_ALL GLOBAL PROPERTY RGBHIST_DEB_COMPONENTS)
  include(CPack)
endmacro()
