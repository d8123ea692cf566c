# Installation: the programs in bin/, the program folder (stub template, shipped themes) in
# lib/velmora-pakton/, desktop entries, the MIME type, icons, man pages and the package's
# documents under share/. Included after every folder, so the programs' targets exist.
#
# A new program joins with one pakton_install_program() line below (or installs itself
# from its folder and joins the list of such programs); its desktop entry goes to
# data/desktop/ and its man page to docs/man/.

include(GNUInstallDirs)

set(PAKTON_INSTALL_PROGRAMDIR "lib/velmora-pakton" CACHE STRING
    "The program folder (stub template, shipped themes), relative to the prefix")
set(PAKTON_THEME_FOLDER_NAME "VelmoraPakton4Themes")
set(PAKTON_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/velmora-pakton")

# The programs find the program folder from their own folder, so a moved prefix still works.
file(RELATIVE_PATH _pakton_program_folder_from_bin
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${PAKTON_INSTALL_PROGRAMDIR})
target_compile_definitions(pakton_platform PRIVATE
  PAKTON_PROGRAM_FOLDER_FROM_BIN="${_pakton_program_folder_from_bin}")

# Everything the install rules copy; `make deb` builds only this, not the tests.
add_custom_target(pakton_installables)

# Man pages are installed compressed, as Debian wants them.
set(_pakton_man_pages)
function(pakton_man_page page)
  get_filename_component(_name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" _section ${_name})
  set(_copy ${CMAKE_BINARY_DIR}/man/${_name})
  add_custom_command(OUTPUT ${_copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/man/${page} ${_copy}
    COMMAND gzip -9nf ${_copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  install(FILES ${_copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})
  set(_pakton_man_pages ${_pakton_man_pages} ${_copy}.gz PARENT_SCOPE)
endfunction()

# pakton_install_program(TARGET [DESKTOP entry ...] [MAN page ...])
# Installs a program that this build makes; nothing when the target does not exist.
function(pakton_install_program target)
  cmake_parse_arguments(ARG "" "" "DESKTOP;MAN" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_dependencies(pakton_installables ${target})
  foreach(_entry ${ARG_DESKTOP})
    install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${_entry}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endforeach()
  foreach(_page ${ARG_MAN})
    pakton_man_page(${_page})
  endforeach()
  set(_pakton_man_pages ${_pakton_man_pages} PARENT_SCOPE)
endfunction()

pakton_install_program(paktoncmd MAN paktoncmd.1)
pakton_install_program(paktonsign MAN paktonsign.1)
# The file managers' menu entry; its man page comes with the Qt programs' list below. The
# package's postinst registers the entry for every user, its prerm takes it out again.
pakton_install_program(VMPSHL4)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/prerm.in ${CMAKE_BINARY_DIR}/debian/prerm
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The stub is installed as the viewer and as the stub template of the program folder; both
# are the stripped copies the build makes beside it.
if(TARGET paktonstub)
  add_dependencies(pakton_installables paktonstub)
  install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Pakton_Viewer
          DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/SDF.dll DESTINATION ${PAKTON_INSTALL_PROGRAMDIR})
  # The template for recipients on Windows, where the cross compiler built it.
  if(TARGET paktonstub_win)
    add_dependencies(pakton_installables paktonstub_win)
    install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/SDFWin.dll DESTINATION ${PAKTON_INSTALL_PROGRAMDIR})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/velmora-pakton-viewer.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/velmora-pakton.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/application-x-velmora-pakton-qlvp.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
  pakton_man_page(Pakton_Viewer.1)
endif()

# The Qt programs install themselves from their folders; here they get their man pages,
# and `make deb` builds them. A later program joins this list.
foreach(_program paktonpack VMPEditor VMPSHL4)
  if(TARGET ${_program})
    add_dependencies(pakton_installables ${_program})
    if(EXISTS ${PROJECT_SOURCE_DIR}/docs/man/${_program}.1)
      pakton_man_page(${_program}.1)
    endif()
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/themes/
        DESTINATION ${PAKTON_INSTALL_PROGRAMDIR}/Themes)
# The themes' previews are drawn by the build (editor/CMakeLists.txt); the wizard's theme
# selection shows them too.
get_property(_pakton_theme_previews GLOBAL PROPERTY PAKTON_THEME_PREVIEWS)
if(_pakton_theme_previews)
  install(FILES ${_pakton_theme_previews} DESTINATION ${PAKTON_INSTALL_PROGRAMDIR}/Themes)
  add_dependencies(pakton_installables pakton_theme_previews)
  if(TARGET paktonpack)
    add_dependencies(paktonpack pakton_theme_previews)
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/velmora-pakton.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

add_custom_target(pakton_man_pages ALL DEPENDS ${_pakton_man_pages})
add_dependencies(pakton_installables pakton_man_pages)

# The Debian documents: the copyright, the changelog (compressed) and the lintian overrides.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(pakton_debian_documents ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_dependencies(pakton_installables pakton_debian_documents)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${PAKTON_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velmora-pakton)

# The themes folder all users share: the Debian package's postinst makes it. The same
# script runs at a plain `cmake --install` (as root, into the real system); never while
# staging into DESTDIR, which is also how CPack installs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env
              \"PAKTON_SHIPPED_THEMES=\${CMAKE_INSTALL_PREFIX}/${PAKTON_INSTALL_PROGRAMDIR}/Themes\"
              sh ${CMAKE_BINARY_DIR}/debian/postinst configure
      RESULT_VARIABLE _pakton_result)
    if(NOT _pakton_result EQUAL 0)
      message(WARNING \"The shared themes folder could not be made (install as root); each \"
                      \"user's programs fall back to ~/.local/share/${PAKTON_THEME_FOLDER_NAME}.\")
    endif()
  endif()")
# A plain installation registers the menu entry of the program it installed.
if(TARGET VMPSHL4)
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      execute_process(
        COMMAND \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/VMPSHL4 --register --system
        OUTPUT_QUIET ERROR_QUIET)
    endif()")
endif()
