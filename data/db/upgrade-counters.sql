-- Upgrade of a database of an earlier release, run after counters.sql
-- (scripts/firebird-create-db.sh --upgrade does both; counters.sql adds the
-- table of counted forms when it is missing). The editor account loses the
-- rights the workstations needed it for: workstations count through the
-- counter procedures with the read-only account, and member numbers come
-- from the member trigger alone. The public counter procedures now count
-- through "COUNT_FORM" and need the inner ones no more.
REVOKE UPDATE ON "SYSVAR" FROM USER QUORVELMAILER;
REVOKE USAGE ON GENERATOR "ZALUSERINDEXGEN" FROM USER QUORVELMAILER;
REVOKE EXECUTE ON PROCEDURE "SYSVAR_COUNT" FROM PROCEDURE "BUMP_MS_COUNT";
REVOKE EXECUTE ON PROCEDURE "SYSVAR_COUNT" FROM PROCEDURE "BUMP_CHN_COUNT";
REVOKE EXECUTE ON PROCEDURE "SYSVAR_COUNT" FROM PROCEDURE "BUMP_XPS_COUNT";
REVOKE EXECUTE ON PROCEDURE "CHECKED_TODAY" FROM PROCEDURE "BUMP_MS_COUNT";

-- The index of the member list's surname order (schema.sql), when it is missing.
SET TERM ^ ;
EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_ACTUALMEMBERS_SURNAME')) THEN
    EXECUTE STATEMENT 'CREATE INDEX "IX_ACTUALMEMBERS_SURNAME" ON "ACTUALMEMBERS" ("SURNAME")';
END^
SET TERM ; ^

COMMIT;
