# Run by CPack between staging the package's files and zipping them: every
# staged file gets the time SOURCE_DATE_EPOCH names (the last commit's when
# the release script sets it), so that the zip of one commit is the same
# byte for byte whenever and wherever it is made.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(path ${staged})
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${path}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
