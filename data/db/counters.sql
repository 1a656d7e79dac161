-- Usage counters: the only way the program changes "SYSVAR". Workstations
-- execute the four public procedures with the read-only account; the
-- procedures hold the right to change the rows, the accounts do not.
-- "Today" is the server's date, so a workstation with a wrong clock cannot
-- start a new year. Written as CREATE OR ALTER (and the table created only
-- when it is missing), so the upgrade of an existing database runs this file
-- unchanged.
--
-- Every issued form is counted under a key of its own. "COUNTED_FORMS" keeps
-- each key with its outcome, in the transaction of the count itself: a count
-- repeated because the reply to its commit was lost finds its key and
-- returns the first outcome instead of counting again.
--
-- The program calls the procedures in a snapshot transaction: every read
-- sees the rows as they were at its start, so a row that another workstation
-- is changing at that moment is never missed, and a change committed
-- meanwhile makes the update fail with a conflict that the program retries.

SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'COUNTED_FORMS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE "COUNTED_FORMS" (
        "FORM_KEY"   VARCHAR(64) NOT NULL,
        "COUNTER"    VARCHAR(30) NOT NULL,
        "COUNTED"    SMALLINT NOT NULL,
        "COUNTED_AT" TIMESTAMP NOT NULL,
        CONSTRAINT "PK_COUNTED_FORMS" PRIMARY KEY ("FORM_KEY"))';
END^

SET TERM ; ^
COMMIT;

SET TERM ^ ;

-- Counts one form on the row NAME (found without regard to letter case; the
-- first in key order when several differ only in case). The first count of a
-- year, or on a row without a date, starts at 1 and keeps a positive old
-- count as last year's. Returns 1 when counted, -1 when there is no such row.
CREATE OR ALTER PROCEDURE "SYSVAR_COUNT" ("NAME" VARCHAR(30))
RETURNS ("COUNTED" INTEGER)
AS
DECLARE VARIABLE "ROW_NAME" VARCHAR(30);
BEGIN
  "COUNTED" = -1;
  "ROW_NAME" = NULL;
  SELECT FIRST 1 "VARIABLE" FROM "SYSVAR" WHERE UPPER("VARIABLE") = UPPER(:"NAME")
    ORDER BY "VARIABLE" INTO :"ROW_NAME";
  IF ("ROW_NAME" IS NULL) THEN
    EXIT;
  UPDATE "SYSVAR" SET
    "OLDVALUE" = CASE WHEN ("DATEVALUE" IS NULL OR EXTRACT(YEAR FROM "DATEVALUE") < EXTRACT(YEAR FROM CURRENT_DATE))
                        AND COALESCE(CAST("VALUE" AS INTEGER), 0) > 0
                      THEN CAST(CAST("VALUE" AS INTEGER) AS VARCHAR(30)) ELSE "OLDVALUE" END,
    "VALUE" = CASE WHEN "DATEVALUE" IS NULL OR EXTRACT(YEAR FROM "DATEVALUE") < EXTRACT(YEAR FROM CURRENT_DATE)
                   THEN '1' ELSE CAST(COALESCE(CAST("VALUE" AS INTEGER), 0) + 1 AS VARCHAR(30)) END,
    "DATEVALUE" = CURRENT_DATE
  WHERE "VARIABLE" = :"ROW_NAME";
  IF (ROW_COUNT = 1) THEN
    "COUNTED" = 1;
END^

-- The MS day gate: 1 when the "LastValidCheck" stamp already holds today;
-- otherwise the stamp moves to today and the result is 0 (also without the row).
CREATE OR ALTER PROCEDURE "CHECKED_TODAY"
RETURNS ("CHECKED" INTEGER)
AS
BEGIN
  "CHECKED" = 0;
  UPDATE "SYSVAR" SET "DATEVALUE" = CURRENT_DATE
  WHERE "VARIABLE" = (SELECT FIRST 1 "VARIABLE" FROM "SYSVAR" WHERE UPPER("VARIABLE") = 'LASTVALIDCHECK'
                      ORDER BY "VARIABLE")
    AND ("DATEVALUE" IS NULL OR "DATEVALUE" <> CURRENT_DATE);
  IF (ROW_COUNT > 0) THEN
    EXIT;
  IF (EXISTS(SELECT 1 FROM "SYSVAR" WHERE UPPER("VARIABLE") = 'LASTVALIDCHECK')) THEN
    "CHECKED" = 1;
END^

-- Counts the form FORM_KEY on the row NAME once: a key counted before returns
-- its first outcome and changes nothing. The first MS form of a day only
-- stamps the day and is not counted. Returns 1 when counted, 0 when the day
-- gate kept the MS form from being counted, -1 when the counter row is
-- missing (then nothing is changed and the key is not kept).
CREATE OR ALTER PROCEDURE "COUNT_FORM" ("NAME" VARCHAR(30), "FORM_KEY" VARCHAR(64))
RETURNS ("COUNTED" INTEGER)
AS
BEGIN
  "COUNTED" = NULL;
  SELECT "COUNTED" FROM "COUNTED_FORMS" WHERE "FORM_KEY" = :"FORM_KEY" INTO :"COUNTED";
  IF ("COUNTED" IS NOT NULL) THEN
    EXIT;
  "COUNTED" = 1;
  IF ("NAME" = 'MS_Count') THEN
    EXECUTE PROCEDURE "CHECKED_TODAY" RETURNING_VALUES :"COUNTED";
  IF ("COUNTED" = 1) THEN
    EXECUTE PROCEDURE "SYSVAR_COUNT" (:"NAME") RETURNING_VALUES :"COUNTED";
  IF ("COUNTED" >= 0) THEN
    INSERT INTO "COUNTED_FORMS" ("FORM_KEY", "COUNTER", "COUNTED", "COUNTED_AT")
      VALUES (:"FORM_KEY", :"NAME", :"COUNTED", CURRENT_TIMESTAMP);
END^

CREATE OR ALTER PROCEDURE "BUMP_MS_COUNT" ("FORM_KEY" VARCHAR(64))
RETURNS ("COUNTED" INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE "COUNT_FORM" ('MS_Count', :"FORM_KEY") RETURNING_VALUES :"COUNTED";
END^

CREATE OR ALTER PROCEDURE "BUMP_CHN_COUNT" ("FORM_KEY" VARCHAR(64))
RETURNS ("COUNTED" INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE "COUNT_FORM" ('CHN_Count', :"FORM_KEY") RETURNING_VALUES :"COUNTED";
END^

CREATE OR ALTER PROCEDURE "BUMP_XPS_COUNT" ("FORM_KEY" VARCHAR(64))
RETURNS ("COUNTED" INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE "COUNT_FORM" ('XPS_Count', :"FORM_KEY") RETURNING_VALUES :"COUNTED";
END^

SET TERM ; ^

-- The procedures change the rows; the accounts only execute them.
GRANT SELECT, UPDATE ON "SYSVAR" TO PROCEDURE "SYSVAR_COUNT", PROCEDURE "CHECKED_TODAY";
GRANT SELECT, INSERT ON "COUNTED_FORMS" TO PROCEDURE "COUNT_FORM";
GRANT EXECUTE ON PROCEDURE "SYSVAR_COUNT" TO PROCEDURE "COUNT_FORM";
GRANT EXECUTE ON PROCEDURE "CHECKED_TODAY" TO PROCEDURE "COUNT_FORM";
GRANT EXECUTE ON PROCEDURE "COUNT_FORM" TO PROCEDURE "BUMP_MS_COUNT", PROCEDURE "BUMP_CHN_COUNT",
  PROCEDURE "BUMP_XPS_COUNT";
GRANT EXECUTE ON PROCEDURE "BUMP_MS_COUNT" TO USER QUORVEL;
GRANT EXECUTE ON PROCEDURE "BUMP_CHN_COUNT" TO USER QUORVEL;
GRANT EXECUTE ON PROCEDURE "BUMP_XPS_COUNT" TO USER QUORVEL;
GRANT EXECUTE ON PROCEDURE "CHECKED_TODAY" TO USER QUORVEL;


COMMIT;
