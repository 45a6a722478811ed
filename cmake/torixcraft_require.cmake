# The engine's libraries, found or named: a missing one stops the configure with the
# Debian package that holds it. The project's build and the fuzz build both use these.
find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config not found: apt-get install pkg-config (scripts/setup.sh installs it)")
endif()

# A library found through pkg-config as PkgConfig::<prefix>, or the stop.
macro(torixcraft_require prefix debian)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "${ARGN} not found: apt-get install ${debian} (scripts/setup.sh installs it)")
  endif()
endmacro()

# Dragonbox (libdragonbox-dev, header only) as dragonbox::dragonbox, or the stop.
macro(torixcraft_require_dragonbox)
  find_package(dragonbox CONFIG QUIET)
  if(NOT dragonbox_FOUND)
    message(FATAL_ERROR "dragonbox not found: apt-get install libdragonbox-dev (scripts/setup.sh installs it)")
  endif()
endmacro()
