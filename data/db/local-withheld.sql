-- Applied to the external users' local database after the catalogue seed:
-- the mail account parameters ("..._Login", "..._Pass", any letter case)
-- stay behind, as they do when quorvel-cli export-local-db copies an
-- institute database. External users never mail a form, and the file leaves
-- the institute.
DELETE FROM "ORGANISATION"
 WHERE "PARAMETER_NAME" LIKE '%\_Login' ESCAPE '\'
    OR "PARAMETER_NAME" LIKE '%\_Pass' ESCAPE '\';
