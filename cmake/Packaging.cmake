# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that `make package` builds from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ormasto)
set(CPACK_PACKAGE_VENDOR "Ormasto")
set(CPACK_PACKAGE_CONTACT "Ormasto-Entwickler <ormasto@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of a discrete Hopfield network")
set(CPACK_PACKAGE_DESCRIPTION
    "Ormasto lays out the neurons of a Hopfield network as a grid of cells.\n"
    "Paint letters by clicking cells or load a black-and-white picture, store\n"
    "them as fundamental patterns, learn the weights by the Hebb rule and watch\n"
    "the network recall a letter from a distorted start. The user interface is\n"
    "German. The command ormasto-experiment measures the network's capacity\n"
    "without a window and writes the table as CSV; the Python module ormasto\n"
    "gives notebooks the same engine with numpy arrays.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the programs link. What they load at run time comes on
# top: the toolkit's German button texts, the font of the window, the font the dialogs are
# laid out for, and the metric-compatible stand-ins for the PostScript fonts that metafile
# texts name (Times, Helvetica, Courier ...).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, fonts-dejavu-core, fonts-liberation2, fonts-urw-base35")
# The Python module is built for one minor version of Python and imports numpy.
if(ORMASTO_PYTHON)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", python3 (>= ${ORMASTO_PYTHON_VERSION}), "
           "python3 (<< ${ORMASTO_PYTHON_BELOW}), python3-numpy")
endif()

include(CPack)
