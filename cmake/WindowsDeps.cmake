# What the Windows build links besides the system: SQLite from the upstream
# amalgamation (scripts/win-sqlite.sh puts it into third_party/sqlite) and
# GoogleTest from the sources Debian installs.
set(QN_SQLITE_DIR ${CMAKE_SOURCE_DIR}/third_party/sqlite CACHE PATH "sqlite3.c and sqlite3.h")
if(NOT EXISTS ${QN_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "no ${QN_SQLITE_DIR}/sqlite3.c: run scripts/win-sqlite.sh ${QN_SQLITE_DIR}")
endif()
add_library(qn_sqlite3 STATIC ${QN_SQLITE_DIR}/sqlite3.c)
target_include_directories(qn_sqlite3 SYSTEM PUBLIC ${QN_SQLITE_DIR})
target_compile_definitions(qn_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
# Third-party code: its warnings are not ours to fix.
target_compile_options(qn_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS qn_sqlite3)

set(QN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own build names the targets GTest::gtest and GTest::gtest_main already.
