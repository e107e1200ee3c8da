# HERSHEY_FONT_DIR: the folder of the Hershey fonts of Debian's
# hershey-fonts-data, for the game's build and the fuzzers' alike. A cross
# build (the browser's, Windows') packs them from the build machine, outside
# its target's root.
if(CMAKE_CROSSCOMPILING)
  set(fontsearch NO_CMAKE_FIND_ROOT_PATH)
endif()
find_path(HERSHEY_FONT_DIR rowmant.jhf
  PATHS /usr/share/hershey-fonts /usr/local/share/hershey-fonts
  ${fontsearch}
  DOC "Folder holding the Hershey .jhf font files")
if(NOT HERSHEY_FONT_DIR)
  message(FATAL_ERROR "Hershey fonts not found: install hershey-fonts-data")
endif()

# SYSTEM_FONT_DIR: the folder the game looks in after the current one. On
# Windows none is fixed when it is built: the fonts go beside the program,
# and the SDL host names its folder at start.
if(WIN32)
  set(SYSTEM_FONT_DIR "")
else()
  set(SYSTEM_FONT_DIR ${HERSHEY_FONT_DIR})
endif()
