// A configuration file of a dozen kilobytes that costs gigabytes to read: its table "config"
// computes every value (a generated column of four million characters), for the tests that give
// it to vxmprobe and to the real controller.
#pragma once

#include <string>

namespace yrk::test
{

// The SQL text that makes it (for the sqlite3 program): the identity of a VXM240 and 24 rows of
// the setting CYCL.
inline std::string GeneratedColumnConfigSql()
{
    return "CREATE TABLE config (name VARCHAR(8) NOT NULL, readonly INTEGER, priority INTEGER, "
           "modes VARCHAR(20), suffix INTEGER, groups INTEGER, v0 VARCHAR(255), "
           "value AS (v0 || printf('%.*c', 4000000, '0')) VIRTUAL);"
           "INSERT INTO config (name, readonly, priority, modes, suffix, groups, v0) "
           "VALUES ('*IDN', 1, 0, '0', 0, 0, 'YRK,VXM240,1,2.120');"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24) "
           "INSERT INTO config (name, readonly, priority, modes, suffix, groups, v0) "
           "SELECT 'CYCL', 0, i, '0;1;2;3;4', 0, 0, '0.' || i FROM n;";
}

} // namespace yrk::test
