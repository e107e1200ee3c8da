# HERSHEY_FONT_DIR: the folder of the Hershey fonts of Debian's
# hershey-fonts-data, for the game's build and the fuzzers' alike. The
# browser build packs them from the build machine, outside Emscripten's root.
if(EMSCRIPTEN)
  set(fontsearch NO_CMAKE_FIND_ROOT_PATH)
endif()
find_path(HERSHEY_FONT_DIR rowmant.jhf
  PATHS /usr/share/hershey-fonts /usr/local/share/hershey-fonts
  ${fontsearch}
  DOC "Folder holding the Hershey .jhf font files")
if(NOT HERSHEY_FONT_DIR)
  message(FATAL_ERROR "Hershey fonts not found: install hershey-fonts-data")
endif()
