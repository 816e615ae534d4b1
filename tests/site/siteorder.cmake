# Run by ctest after the site tests are discovered (TEST_INCLUDE_FILES): each test of a kind's
# suite waits for the one before it in the suite's own order, as the tests share the kind's site
# and its data (one test's failed logins count toward a later one's lockout). test_site is set
# by the including file.
foreach(kind Sqlite PostgreSQL MariaDB)
  execute_process(COMMAND "${test_site}" --gtest_list_tests "--gtest_filter=Site${kind}.*"
                  OUTPUT_VARIABLE listed RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(WARNING "test_site did not list the Site${kind} tests (${result}): their order is ctest's")
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${listed}")
  set(previous "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([A-Za-z0-9_]+)")
      set(name "Site${kind}.${CMAKE_MATCH_1}")
      if(previous)
        set_tests_properties("${name}" PROPERTIES DEPENDS "${previous}")
      endif()
      set(previous "${name}")
    endif()
  endforeach()
endforeach()
