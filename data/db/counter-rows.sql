-- The rows of the usage counters, added where they are missing (a new
-- database, or one that lost a row); rows already there keep their counts.
-- The program itself never adds them: without its row a form is not counted.
INSERT INTO "SYSVAR" ("VARIABLE", "VALUE", "DATEVALUE", "OLDVALUE")
  SELECT 'MS_Count', '0', CURRENT_DATE, NULL FROM RDB$DATABASE
  WHERE NOT EXISTS(SELECT 1 FROM "SYSVAR" WHERE UPPER("VARIABLE") = 'MS_COUNT');
INSERT INTO "SYSVAR" ("VARIABLE", "VALUE", "DATEVALUE", "OLDVALUE")
  SELECT 'CHN_Count', '0', CURRENT_DATE, NULL FROM RDB$DATABASE
  WHERE NOT EXISTS(SELECT 1 FROM "SYSVAR" WHERE UPPER("VARIABLE") = 'CHN_COUNT');
INSERT INTO "SYSVAR" ("VARIABLE", "VALUE", "DATEVALUE", "OLDVALUE")
  SELECT 'XPS_Count', '0', CURRENT_DATE, NULL FROM RDB$DATABASE
  WHERE NOT EXISTS(SELECT 1 FROM "SYSVAR" WHERE UPPER("VARIABLE") = 'XPS_COUNT');
-- Only the day stamp of this row is used; yesterday, so the first MS form of
-- today stamps the day.
INSERT INTO "SYSVAR" ("VARIABLE", "VALUE", "DATEVALUE", "OLDVALUE")
  SELECT 'LastValidCheck', NULL, CURRENT_DATE - 1, NULL FROM RDB$DATABASE
  WHERE NOT EXISTS(SELECT 1 FROM "SYSVAR" WHERE UPPER("VARIABLE") = 'LASTVALIDCHECK');

COMMIT;
