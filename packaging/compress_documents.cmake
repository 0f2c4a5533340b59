# Run by CPack on the package's staging folder before it is packed: manual
# pages, the changelog and documents over 4 KiB are compressed with
# `gzip -9n`, as Debian's policy asks (no name or time stamp in the archive,
# so the same files give the same package).

file(GLOB_RECURSE manual_pages "${CPACK_TEMPORARY_DIRECTORY}/usr/share/man/*")
file(GLOB documents "${CPACK_TEMPORARY_DIRECTORY}/usr/share/doc/fernwick/*")
set(to_compress ${manual_pages})
foreach(document IN LISTS documents)
  file(SIZE "${document}" size)
  get_filename_component(name "${document}" NAME)
  if(name STREQUAL "changelog" OR (size GREATER 4096 AND NOT name STREQUAL "copyright"))
    list(APPEND to_compress "${document}")
  endif()
endforeach()

foreach(file IN LISTS to_compress)
  execute_process(COMMAND gzip -9n "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
