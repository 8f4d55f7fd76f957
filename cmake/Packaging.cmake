# Desktop integration, documentation and the Debian package (cpack -G DEB).
# Every path is relative to the install prefix, so `cmake --install --prefix P`
# gives a working program under any P; the package uses the prefix /usr.
include(GNUInstallDirs)

set(KEYDECK_HOMEPAGE "https://keydeck.org" CACHE STRING "Project home page, named by the package")
set(KEYDECK_MAINTAINER "KeyDeck developers <maintainers@keydeck.org>"
    CACHE STRING "Maintainer named by the package")
set(KEYDECK_APP_ID org.keydeck.KeyDeck)

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(generated ${CMAKE_BINARY_DIR}/dist)

# udev reads lib/, never a multiarch or lib64 directory.
install(FILES ${dist}/70-keydeck.rules DESTINATION lib/udev/rules.d)
# The user unit that udev asks for when the keyboard appears, the uinput module
# at boot, and libinput's view of the output keyboard (disable-while-typing).
install(FILES ${dist}/keydeck.service DESTINATION lib/systemd/user)
install(FILES ${dist}/keydeck-uinput.conf DESTINATION lib/modules-load.d RENAME keydeck.conf)
install(FILES ${dist}/50-keydeck.quirks DESTINATION ${CMAKE_INSTALL_DATADIR}/libinput)
install(FILES ${dist}/${KEYDECK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${dist}/${KEYDECK_APP_ID}.metainfo.xml.in
               ${generated}/${KEYDECK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${KEYDECK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${dist}/icons/keydeck.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${dist}/icons/keydeck-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME keydeck.png)
endforeach()

# The login entry lives in the system configuration directory, which for the
# prefix /usr is /etc, not /usr/etc. Decided when installing, because cpack and
# `cmake --install --prefix` choose the prefix then; file(INSTALL) adds DESTDIR.
string(CONFIGURE [[
    if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
        set(keydeck_sysconf "/etc")
    else()
        set(keydeck_sysconf "${CMAKE_INSTALL_PREFIX}/etc")
    endif()
    file(INSTALL "@dist@/keydeck-autostart.desktop"
         DESTINATION "${keydeck_sysconf}/xdg/autostart")
]] autostart_code @ONLY)
install(CODE "${autostart_code}")

# A stripped install (the package) also drops the compiler's notes, as Debian's
# own packages do.
if(CMAKE_OBJCOPY)
    string(CONFIGURE [[
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND "@CMAKE_OBJCOPY@" --remove-section=.comment --remove-section=.note
                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/keydeck"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
    ]] strip_code @ONLY)
    install(CODE "${strip_code}")
endif()

# Documentation, compressed the way Debian's policy asks (gzip -9n: no time stamp).
find_program(KEYDECK_GZIP gzip REQUIRED)
configure_file(${dist}/keydeck.1 ${generated}/keydeck.1 @ONLY)
# A package of its own source (native): the changelog is "changelog".
configure_file(${dist}/debian/changelog.in ${generated}/changelog @ONLY)
configure_file(${dist}/debian/copyright.in ${generated}/copyright @ONLY)
set(compressed "")
foreach(doc keydeck.1 changelog)
    add_custom_command(OUTPUT ${generated}/${doc}.gz
        COMMAND ${KEYDECK_GZIP} -9nc ${generated}/${doc} > ${generated}/${doc}.gz
        DEPENDS ${generated}/${doc}
        VERBATIM)
    list(APPEND compressed ${generated}/${doc}.gz)
endforeach()
add_custom_target(keydeck_docs ALL DEPENDS ${compressed})
add_dependencies(keydeck keydeck_docs)
install(FILES ${generated}/keydeck.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/copyright ${generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/keydeck)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keydeck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KEYDECK_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "KeyDeck developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for a family of USB gaming keyboards")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KeyDeck sets the keyboard's lighting (22 main effects, 12 side-light modes),
shows its firmware version and restores its factory settings. Key
reassignments and macros are carried out on the computer: a key can play a
recorded macro, send another key, a media key or a key combination, or start
a program. KeyDeck starts hidden in the notification area at login and speaks
English and Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KEYDECK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
file(WRITE ${generated}/conffiles "/etc/xdg/autostart/keydeck-autostart.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${dist}/debian/postinst ${dist}/debian/postrm ${generated}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
