-- One-time step on the Firebird server (not in a database of the program):
-- takes from every account the right to change its own password, which
-- Firebird 3 gives to all of them. Without it, anyone holding the
-- workstations' shared account can change its password and lock every other
-- workstation out. Afterwards only SYSDBA (or RDB$ADMIN) changes passwords.
-- Run against the server's security database, with the server stopped:
--   isql-fb -user SYSDBA -i refuse-password-change.sql /var/lib/firebird/3.0/system/security3.fdb
-- or in a database that is its own security database ("SecurityDatabase"
-- in databases.conf), as its owner. GRANT the same columns back to undo it.
REVOKE UPDATE (PLG$VERIFIER, PLG$SALT) ON PLG$SRP_VIEW FROM PUBLIC;
COMMIT;
