# The release being built, as the newest entry of packaging/changelog (the
# Debian package's changelog, kept by hand) names it. Its version must be the
# project's; FERNWICK_RELEASE_DATE becomes its date as YYYY-MM-DD, for the
# software-centre metadata.

set(changelog_file ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_file})
file(STRINGS ${changelog_file} changelog)
list(GET changelog 0 heading)
if(NOT heading MATCHES "^fernwick \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${heading}\", not with an entry for version ${PROJECT_VERSION}")
endif()

# The entry ends with " -- NAME <ADDRESS>  Sat, 12 Dec 2026 14:30:00 +0000".
list(FILTER changelog INCLUDE REGEX "^ -- ")
list(GET changelog 0 trailer)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in \"${trailer}\"")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND month_names ${CMAKE_MATCH_2} month)
if(month EQUAL -1)
  message(FATAL_ERROR "packaging/changelog: no month \"${CMAKE_MATCH_2}\"")
endif()
math(EXPR month "${month} + 1")
foreach(part day month)
  string(LENGTH "${${part}}" digits)
  if(digits EQUAL 1)
    string(PREPEND ${part} 0)
  endif()
endforeach()
set(FERNWICK_RELEASE_DATE ${year}-${month}-${day})
