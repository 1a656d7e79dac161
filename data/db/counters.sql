-- Usage counters: the only way the program changes "SYSVAR". Workstations
-- execute the four public procedures with the read-only account; the
-- procedures hold the right to change the rows, the accounts do not. Also the
-- right of the member trigger to draw member numbers.
-- "Today" is the server's date, so a workstation with a wrong clock cannot
-- start a new year. Written as CREATE OR ALTER, so the upgrade of an existing
-- database runs this file unchanged.

SET TERM ^ ;

-- Counts one form on the row NAME (found without regard to letter case; the
-- first in key order when several differ only in case). The first count of a
-- year, or on a row without a date, starts at 1 and keeps a positive old
-- count as last year's. A missing row counts nothing.
CREATE OR ALTER PROCEDURE "SYSVAR_COUNT" ("NAME" VARCHAR(30))
RETURNS ("COUNTED" INTEGER)
AS
DECLARE VARIABLE "ROW_NAME" VARCHAR(30);
BEGIN
  "COUNTED" = 0;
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
  "COUNTED" = ROW_COUNT;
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

-- The first MS form of a day only stamps the day and is not counted.
CREATE OR ALTER PROCEDURE "BUMP_MS_COUNT"
RETURNS ("COUNTED" INTEGER)
AS
DECLARE VARIABLE "CHECKED" INTEGER;
BEGIN
  "COUNTED" = 0;
  EXECUTE PROCEDURE "CHECKED_TODAY" RETURNING_VALUES :"CHECKED";
  IF ("CHECKED" = 1) THEN
    EXECUTE PROCEDURE "SYSVAR_COUNT" ('MS_Count') RETURNING_VALUES :"COUNTED";
END^

CREATE OR ALTER PROCEDURE "BUMP_CHN_COUNT"
RETURNS ("COUNTED" INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE "SYSVAR_COUNT" ('CHN_Count') RETURNING_VALUES :"COUNTED";
END^

CREATE OR ALTER PROCEDURE "BUMP_XPS_COUNT"
RETURNS ("COUNTED" INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE "SYSVAR_COUNT" ('XPS_Count') RETURNING_VALUES :"COUNTED";
END^

SET TERM ; ^

-- The procedures change the rows; the accounts only execute them.
GRANT SELECT, UPDATE ON "SYSVAR" TO PROCEDURE "SYSVAR_COUNT", PROCEDURE "CHECKED_TODAY";
GRANT EXECUTE ON PROCEDURE "SYSVAR_COUNT" TO PROCEDURE "BUMP_MS_COUNT", PROCEDURE "BUMP_CHN_COUNT",
  PROCEDURE "BUMP_XPS_COUNT";
GRANT EXECUTE ON PROCEDURE "CHECKED_TODAY" TO PROCEDURE "BUMP_MS_COUNT";
GRANT EXECUTE ON PROCEDURE "BUMP_MS_COUNT" TO USER QUORVEL;
GRANT EXECUTE ON PROCEDURE "BUMP_CHN_COUNT" TO USER QUORVEL;
GRANT EXECUTE ON PROCEDURE "BUMP_XPS_COUNT" TO USER QUORVEL;
GRANT EXECUTE ON PROCEDURE "CHECKED_TODAY" TO USER QUORVEL;

-- Member numbers come from the trigger alone: no account may draw or rewind them.
GRANT USAGE ON GENERATOR "ZALUSERINDEXGEN" TO TRIGGER "ACTUALMEMBERS_BI";

COMMIT;
