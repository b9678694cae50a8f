# The Debian packages, installed under /usr: polarune (the program, its libraries and data in
# /usr/lib/polarune, /usr/bin/polarune a link to it) and polarune-account-server. The
# dependencies come from dpkg-shlibdeps, which finds the private libraries through their
# $ORIGIN run paths. Binaries are stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME polarune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The polarune developers")
set(CPACK_PACKAGE_CONTACT "The polarune developers <polarune@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL polarune account_server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/polarune/polarune)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_POLARUNE_PACKAGE_NAME polarune)
set(CPACK_DEBIAN_POLARUNE_PACKAGE_SECTION utils)
# BlueZ reaches a real cooler; the texts are Chinese by default and want a CJK font; the login
# token is kept in the Secret Service; alert sounds go through libcanberra (loaded when a
# sound first plays, so not found by the shared-library scan) and the desktop's sound server.
set(CPACK_DEBIAN_POLARUNE_PACKAGE_RECOMMENDS "bluez, fonts-noto-cjk | fonts-wqy-microhei, libcanberra0, libcanberra-pulse, sound-theme-freedesktop")
set(CPACK_DEBIAN_POLARUNE_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager, polarune-account-server")
set(CPACK_DEBIAN_POLARUNE_DESCRIPTION "companion for a Bluetooth LE liquid cooler
polarune finds and connects to a liquid-cooling unit (pump, fans and two
cold plates) over Bluetooth LE, reads the CPU temperature every 1.5 seconds
and drives the cooler from it. It edits the cooler's per-mode parameters,
shows live temperatures and powers, draws the control curves, and syncs its
settings for users of an account server.")

set(CPACK_DEBIAN_ACCOUNT_SERVER_PACKAGE_NAME polarune-account-server)
set(CPACK_DEBIAN_ACCOUNT_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_ACCOUNT_SERVER_DESCRIPTION "reference account server for polarune
polarune-account-server answers the account requests of polarune: log-in,
registration, and upload and download of settings. Users, password hashes
and token digests are kept in an SQLite database.")

include(CPack)
