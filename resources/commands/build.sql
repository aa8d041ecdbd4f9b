-- Expands the staging tables into one table per model and one "<model>_init"
-- table each. A row is copied when the model's suffix column is not NULL.
CREATE TABLE "VXM12" (
  shortname TEXT PRIMARY KEY, scpiname TEXT, scriptname TEXT, type TEXT NOT NULL,
  suffix INTEGER, "groups" INTEGER, list TEXT, modes TEXT, unit TEXT, datatype TEXT,
  abstract TEXT, abstract_de TEXT, scriptsyntax TEXT, minfirmware TEXT);
CREATE TABLE "VXM240" (
  shortname TEXT PRIMARY KEY, scpiname TEXT, scriptname TEXT, type TEXT NOT NULL,
  suffix INTEGER, "groups" INTEGER, list TEXT, modes TEXT, unit TEXT, datatype TEXT,
  abstract TEXT, abstract_de TEXT, scriptsyntax TEXT, minfirmware TEXT);
CREATE TABLE "VXM360" (
  shortname TEXT PRIMARY KEY, scpiname TEXT, scriptname TEXT, type TEXT NOT NULL,
  suffix INTEGER, "groups" INTEGER, list TEXT, modes TEXT, unit TEXT, datatype TEXT,
  abstract TEXT, abstract_de TEXT, scriptsyntax TEXT, minfirmware TEXT);

INSERT INTO "VXM12" SELECT shortname, scpiname, scriptname, type, s12, g12, list,
  modes, unit, datatype, abstract, abstract_de, scriptsyntax, minfirmware
  FROM command WHERE s12 IS NOT NULL ORDER BY rowid;
INSERT INTO "VXM240" SELECT shortname, scpiname, scriptname, type, s240, g240, list,
  modes, unit, datatype, abstract, abstract_de, scriptsyntax, minfirmware
  FROM command WHERE s240 IS NOT NULL ORDER BY rowid;
INSERT INTO "VXM360" SELECT shortname, scpiname, scriptname, type, s360, g360, list,
  modes, unit, datatype, abstract, abstract_de, scriptsyntax, minfirmware
  FROM command WHERE s360 IS NOT NULL ORDER BY rowid;

CREATE TABLE "VXM12_init" (groupid INTEGER NOT NULL, commandlist TEXT NOT NULL);
CREATE TABLE "VXM240_init" (groupid INTEGER NOT NULL, commandlist TEXT NOT NULL);
CREATE TABLE "VXM360_init" (groupid INTEGER NOT NULL, commandlist TEXT NOT NULL);
INSERT INTO "VXM12_init" SELECT groupid, commandlist FROM initgroup
  WHERE model = 'VXM12' ORDER BY rowid;
INSERT INTO "VXM240_init" SELECT groupid, commandlist FROM initgroup
  WHERE model = 'VXM240' ORDER BY rowid;
INSERT INTO "VXM360_init" SELECT groupid, commandlist FROM initgroup
  WHERE model = 'VXM360' ORDER BY rowid;
