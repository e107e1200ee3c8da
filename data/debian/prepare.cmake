# Run by CPack on the staged files of the Debian package, to do what Debian's
# own packaging tools would: strip the game of its symbols and of the
# compiler's notes; compress the manual pages and the changelog, without a
# timestamp so that the same sources give the same package; and give every
# folder the usual mode, which otherwise follows the umask of whoever builds.
set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
execute_process(
  COMMAND ${CPACK_TOLVENIX_STRIP} --remove-section=.comment
    --remove-section=.note ${staged}/${CPACK_TOLVENIX_GAME}
  COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE pages ${staged}/share/man/* ${staged}/share/doc/*/changelog)
foreach(page ${pages})
  execute_process(COMMAND gzip -9n ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
