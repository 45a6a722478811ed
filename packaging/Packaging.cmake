# The Debian package: cpack -G DEB in the build folder makes
# torixcraft_<version>_<architecture>.deb. Its dependencies are computed from the
# programs by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME torixcraft)
set(CPACK_PACKAGE_VENDOR "The TORIXcraft developers")
set(CPACK_PACKAGE_CONTACT "The TORIXcraft developers <developers@torixcraft.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert TORIX, PDB and Alchemy atomic-structure files")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TORIXcraft converts atomic-structure files for people who run the TORIX
atomic-simulation program. It reads TORIX input files, output listings and
crystal files, and the PDB and Tripos Alchemy formats, and writes the Alchemy,
PDB or TORIX crystal layout, so that a TORIX model can be looked at in a
molecular viewer such as RasMol.

This package holds the desktop window (torixcraft) and the command-line
converter (torixcraft-convert), which also converts whole folders at once,
and the Python 3 module torixcraft, which reads the files into NumPy arrays
and lets ASE read and write them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/torixcraft/torixcraft")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for the distribution's python3 and hands out NumPy arrays;
# dpkg-shlibdeps adds the libraries of the programs and the module.
if(TORIXCRAFT_PYTHON_BUILT)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${PYTHON_VERSION_MAJOR}.${PYTHON_VERSION_MINOR}~), python3 (<< ${PYTHON_VERSION_MAJOR}.${PYTHON_VERSION_MINOR_NEXT}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-ase")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
