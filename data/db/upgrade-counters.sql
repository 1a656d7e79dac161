-- Upgrade of a database of Quorvel 5.3.5 or earlier, run after counters.sql
-- (scripts/firebird-create-db.sh --upgrade does both): the editor account
-- loses the rights the workstations needed it for. Workstations now count
-- through the counter procedures with the read-only account, and member
-- numbers come from the member trigger alone.
REVOKE UPDATE ON "SYSVAR" FROM USER QUORVELMAILER;
REVOKE USAGE ON GENERATOR "ZALUSERINDEXGEN" FROM USER QUORVELMAILER;

COMMIT;
