-- Member numbers ("ID" of "ACTUALMEMBERS") come from the generator, drawn by
-- the member trigger. An account that may not use the generator itself (the
-- member editor's among them) can neither choose the number of a member it
-- adds nor change the number of a member: either would let the generator's
-- next number run into one already taken. The database's owner, SYSDBA and
-- accounts granted the generator (say an institute's import tool) may.
-- Written as CREATE OR ALTER, so the upgrade of an existing database runs
-- this file unchanged.

CREATE OR ALTER EXCEPTION "MEMBER_NUMBER_FIXED"
  'Member numbers are given by the database: a member''s "ID" can be neither chosen nor changed.';

SET TERM ^ ;

-- True for an account that may set member numbers itself.
CREATE OR ALTER PROCEDURE "MAY_SET_MEMBER_NUMBER"
RETURNS ("MAY" SMALLINT)
AS
BEGIN
  "MAY" = 0;
  IF (CURRENT_USER = 'SYSDBA'
      OR EXISTS(SELECT 1 FROM RDB$RELATIONS
                WHERE RDB$RELATION_NAME = 'ACTUALMEMBERS' AND RDB$OWNER_NAME = CURRENT_USER)
      OR EXISTS(SELECT 1 FROM RDB$USER_PRIVILEGES
                WHERE RDB$USER = CURRENT_USER AND RDB$USER_TYPE = 8
                  AND RDB$RELATION_NAME = 'ZALUSERINDEXGEN' AND RDB$PRIVILEGE = 'G')) THEN
    "MAY" = 1;
END^

-- Rows appended without a member number get the next value of the generator.
CREATE OR ALTER TRIGGER "ACTUALMEMBERS_BI" FOR "ACTUALMEMBERS" ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE "MAY" SMALLINT;
BEGIN
  IF (NEW."ID" IS NULL) THEN
  BEGIN
    NEW."ID" = GEN_ID("ZALUSERINDEXGEN", 1);
    EXIT;
  END
  EXECUTE PROCEDURE "MAY_SET_MEMBER_NUMBER" RETURNING_VALUES :"MAY";
  IF ("MAY" = 0) THEN
    EXCEPTION "MEMBER_NUMBER_FIXED";
END^

CREATE OR ALTER TRIGGER "ACTUALMEMBERS_BU" FOR "ACTUALMEMBERS" ACTIVE BEFORE UPDATE POSITION 0
AS
DECLARE VARIABLE "MAY" SMALLINT;
BEGIN
  IF (NEW."ID" IS NOT DISTINCT FROM OLD."ID") THEN
    EXIT;
  EXECUTE PROCEDURE "MAY_SET_MEMBER_NUMBER" RETURNING_VALUES :"MAY";
  IF ("MAY" = 0) THEN
    EXCEPTION "MEMBER_NUMBER_FIXED";
END^

SET TERM ; ^

-- No account may draw or rewind member numbers: only the trigger does.
GRANT USAGE ON GENERATOR "ZALUSERINDEXGEN" TO TRIGGER "ACTUALMEMBERS_BI";
GRANT EXECUTE ON PROCEDURE "MAY_SET_MEMBER_NUMBER" TO TRIGGER "ACTUALMEMBERS_BI", TRIGGER "ACTUALMEMBERS_BU";
GRANT USAGE ON EXCEPTION "MEMBER_NUMBER_FIXED" TO TRIGGER "ACTUALMEMBERS_BI", TRIGGER "ACTUALMEMBERS_BU";

COMMIT;
