-- The command database dist/vxmcommands.db: run with sqlite3 from this folder.
-- The staging tables are temporary; only the model tables reach the file.
PRAGMA foreign_keys = OFF;
BEGIN;
.read schema.sql
.read measuring.sql
.read settings.sql
.read system.sql
.read init.sql
.read build.sql
COMMIT;
