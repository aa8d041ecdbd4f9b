-- Every instrument command is written down once, in the staging table
-- "command"; build.sql expands it into one table per model.
--
-- Columns of "command" besides those that the model tables keep:
--   s12, g12, s240, g240, s360, g360: suffix count and highest group index of
--   the command on the VXM12, VXM240 and VXM360. NULL in a model's suffix
--   column means that model does not have the command. A command whose list
--   or modes differ between models is written once per variant, each row with
--   NULL for the models it does not describe.
--
-- Type letters (case-sensitive): m measurable value for continuous output,
-- r readable, w writable, c part of a configuration but only read back.
-- A row holding both r and w, or c, is a setting of the configuration.
-- State and action commands that are not part of a configuration carry "w"
-- (or "r") alone even where the instrument also answers their query form.
--
-- Short names are letters only (a leading "*" for the common commands), at
-- most 7 characters; units at most 7 characters. "deg" stands for the degree
-- sign. Modes: 0 Norm, 1 CEharm, 2 Flick, 3 Harm, 4 Trans.
CREATE TEMP TABLE command (
  shortname    TEXT NOT NULL,
  scpiname     TEXT,
  scriptname   TEXT,
  type         TEXT NOT NULL,
  list         TEXT,
  modes        TEXT,
  unit         TEXT,
  datatype     TEXT,
  abstract     TEXT,
  abstract_de  TEXT,
  scriptsyntax TEXT,
  minfirmware  TEXT,
  s12 INTEGER, g12 INTEGER,
  s240 INTEGER, g240 INTEGER,
  s360 INTEGER, g360 INTEGER
);

-- Upload groups of the settings, smaller first; written per model.
CREATE TEMP TABLE initgroup (
  model       TEXT NOT NULL,
  groupid     INTEGER NOT NULL,
  commandlist TEXT NOT NULL
);
