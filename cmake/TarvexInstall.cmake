# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`./build.sh package`). Only the programs and their files are installed:
# no test, tool or library.
include(GNUInstallDirs)

set(TARVEX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvex)
set(TARVEX_PACKAGE_CONTACT "The Tarvex developers <tarvex@example.org>")

install(TARGETS tarvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tarvex-odds)
  install(TARGETS tarvex-odds RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The chart module, which tarvex-odds loads from its own folder's
  # ../lib/tarvex (chart/CMakeLists.txt); a library, so not executable.
  # None where the program is built without its charts.
  if(TARGET tarvex_chart_module)
    install(TARGETS tarvex_chart_module LIBRARY DESTINATION ${TARVEX_MODULE_DIR}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endif()

# Debian keeps manual pages and changelogs compressed with gzip -9n: no name
# or time in the header, so the same page always gives the same bytes.
find_program(TARVEX_GZIP gzip REQUIRED)
function(tarvex_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "${TARVEX_GZIP} -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(TARVEX_MAN_PAGES ${PROJECT_SOURCE_DIR}/docs/man/tarvex.1)
if(TARGET tarvex-odds)
  list(APPEND TARVEX_MAN_PAGES ${PROJECT_SOURCE_DIR}/docs/man/tarvex-odds.1)
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/docs/man)
set(TARVEX_COMPRESSED_DOCS "")
foreach(page ${TARVEX_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/docs/man/${name}.gz)
  tarvex_gzip(${page} ${compressed})
  list(APPEND TARVEX_COMPRESSED_DOCS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The package's changelog: one entry for the release, dated by the build
# (SOURCE_DATE_EPOCH, where set, makes it reproducible).
string(TIMESTAMP TARVEX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
  ${PROJECT_BINARY_DIR}/docs/changelog @ONLY)
tarvex_gzip(${PROJECT_BINARY_DIR}/docs/changelog ${PROJECT_BINARY_DIR}/docs/changelog.gz)
list(APPEND TARVEX_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/docs/changelog.gz)
add_custom_target(tarvex_compressed_docs ALL DEPENDS ${TARVEX_COMPRESSED_DOCS})

# Everything the install rules take, for a build of the package alone
# (configured with CMAKE_SKIP_INSTALL_ALL_DEPENDENCY, as ./build.sh package is).
add_custom_target(tarvex_installed)
add_dependencies(tarvex_installed tarvex tarvex_compressed_docs)
if(TARGET tarvex-odds)
  add_dependencies(tarvex_installed tarvex-odds)
endif()

install(FILES README.md docs/copyright ${PROJECT_BINARY_DIR}/docs/changelog.gz
  DESTINATION ${TARVEX_DOC_DIR})
# The schemas of tarvex-odds' files and history, where the tree has them.
file(GLOB TARVEX_SCHEMA_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*-schema.md
  ${PROJECT_SOURCE_DIR}/docs/*schema*.json)
install(FILES ${TARVEX_SCHEMA_DOCS} DESTINATION ${TARVEX_DOC_DIR})

# The demo race day: `tarvex --data /usr/share/tarvex/demo/data` shows it.
# Its replay script runs the day's maker from a build tree, so it stays there.
install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/tarvex/demo
  PATTERN debug.txt EXCLUDE
  PATTERN replay.sh EXCLUDE)
# Its odds files are Shift-JIS by design, which lintian would take for a
# text file in a national encoding.
install(FILES packaging/lintian/tarvex DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)

set(TARVEX_COMPLETIONS packaging/bash-completion/tarvex)
if(TARGET tarvex-odds)
  list(APPEND TARVEX_COMPLETIONS packaging/bash-completion/tarvex-odds)
endif()
install(FILES ${TARVEX_COMPLETIONS}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VENDOR "The Tarvex developers")
set(CPACK_PACKAGE_CONTACT ${TARVEX_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pre-race odds of Japanese horse races on a text screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarvex shows the pre-race odds of Japanese horse races on a full 80x25\n"
  "text screen, from the fixed-width Shift-JIS odds files an outside program\n"
  "keeps in a data directory: win and place odds, the bracket quinella\n"
  "matrix, the quinella pairs of a horse and the most popular combinations.\n"
  "It runs in any terminal terminfo knows, in UTF-8 or the locale's character\n"
  "set.\n")
if(TARGET tarvex-odds)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
    "\n"
    "tarvex-odds exports races to JSON and CSV, imports them back into odds\n"
    "files, checks odds for what looks wrong and keeps a history of the odds\n"
    "in SQLite, to list or to draw as a chart.\n")
endif()
string(APPEND CPACK_PACKAGE_DESCRIPTION "\n" "A demo race day is in /usr/share/tarvex/demo.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The charts' titles are Japanese: without a font that has it they show
# boxes (tarvex-odds chart warns then). The viewer itself needs no font.
if(TARGET tarvex-odds)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Only what the install rules above name: nothing a dependency might add.
set(CPACK_INSTALL_CMAKE_PROJECTS ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ALL /)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
