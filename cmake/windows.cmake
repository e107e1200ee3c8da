# The Windows build: the program and the folder it is shipped in, which
# scripts/package --windows zips and wraps in an installer.

# A windowed program, so that no console opens beside the game started from
# Explorer or the Start menu. Its entry is the SDL host's, which finds the
# game's lines a place and runs the game's main under another name. The C
# and C++ runtimes are linked in: the folder needs no other DLL than SDL's.
set_target_properties(tolvenix PROPERTIES WIN32_EXECUTABLE ON)
target_sources(tolvenix PRIVATE ${PROJECT_SOURCE_DIR}/host/sdl/winmain.cpp)
set_source_files_properties(${PROJECT_SOURCE_DIR}/game/main.cpp DIRECTORY ${PROJECT_SOURCE_DIR}/game
  PROPERTIES COMPILE_DEFINITIONS main=gamemain)
target_link_options(tolvenix PRIVATE -static)

# Everything in one folder: the game finds its fonts beside tolvenix.exe.
find_file(HERSHEY_FONT_COPYRIGHT copyright PATHS /usr/share/doc/hershey-fonts-data
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "The licence of the Hershey fonts")
if(NOT HERSHEY_FONT_COPYRIGHT)
  message(FATAL_ERROR "The Hershey fonts' licence not found: install hershey-fonts-data")
endif()
install(TARGETS tolvenix RUNTIME DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS SDL2::SDL2 RUNTIME DESTINATION .)
install(FILES ${HERSHEY_FONT_DIR}/rowmant.jhf ${HERSHEY_FONT_DIR}/futural.jhf DESTINATION .)
install(FILES ${HERSHEY_FONT_COPYRIGHT} DESTINATION . RENAME hershey-fonts-licence.txt)
install(FILES ${TOLVENIX_DATA}/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
