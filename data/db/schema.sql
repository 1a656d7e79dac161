-- Institute database: member, group and system tables (Firebird, dialect 3, UTF-8).
-- The catalogue tables live in catalogue.sql, which SQLite reads as well.

CREATE GENERATOR "ZALUSERINDEXGEN";

CREATE TABLE "INST" (
  "KURZ"        VARCHAR(3) NOT NULL,
  "INSTITUTION" VARCHAR(100),
  CONSTRAINT "PK_INST" PRIMARY KEY ("KURZ")
);

CREATE TABLE "GROUPS" (
  "GROUP"    VARCHAR(10) NOT NULL,
  "FULLTEXT" VARCHAR(60) NOT NULL,
  "INST"     VARCHAR(3) NOT NULL,
  "ACTIVE"   INTEGER DEFAULT 1,
  CONSTRAINT "PK_GROUPS" PRIMARY KEY ("GROUP")
);

-- "GROUP" has no foreign key: members of a group that was removed must stay
-- readable (they are shown with an empty group name).
CREATE TABLE "ACTUALMEMBERS" (
  "ID"              INTEGER NOT NULL,
  "GROUP"           VARCHAR(3),
  "KURZ"            VARCHAR(3),
  "TITLE"           VARCHAR(30),
  "NAME"            VARCHAR(30),
  "SURNAME"         VARCHAR(30),
  "BIRTHNAME"       VARCHAR(30),
  "ROOM"            VARCHAR(20),
  "REMARK"          VARCHAR(100),
  "EMAIL"           VARCHAR(100),
  "PHONE"           VARCHAR(30),
  "MOBIL"           VARCHAR(30),
  "FAX"             VARCHAR(30),
  "OLDVALUE"        SMALLINT DEFAULT 0,
  "LOCKED"          SMALLINT DEFAULT 0 NOT NULL,
  "AKTUAL"          VARCHAR(10),
  "ENTRYDATE"       TIMESTAMP,
  "EXITDATE"        TIMESTAMP,
  "DEFAULT_CC_KURZ" VARCHAR(3),
  "NMRDATE"         VARCHAR(10),
  "MSDATE"          VARCHAR(10),
  "PERMANENT"       SMALLINT DEFAULT 0,
  "WEIBLICH"        SMALLINT DEFAULT 0,
  CONSTRAINT "PK_ACTUALMEMBERS" PRIMARY KEY ("ID")
);
CREATE INDEX "IX_ACTUALMEMBERS_KURZ" ON "ACTUALMEMBERS" ("KURZ");
-- A NameID belongs to one member whatever its letter case, also when two
-- administrators add members at the same moment.
CREATE UNIQUE INDEX "UX_ACTUALMEMBERS_KURZ_UPPER" ON "ACTUALMEMBERS" COMPUTED BY (UPPER("KURZ"));
CREATE INDEX "IX_ACTUALMEMBERS_GROUP" ON "ACTUALMEMBERS" ("GROUP");
-- The member list is read in surname order (the member editor, the NameID
-- proposal, the new-coworker search): through the index the server reads the
-- rows in that order instead of sorting whole rows.
CREATE INDEX "IX_ACTUALMEMBERS_SURNAME" ON "ACTUALMEMBERS" ("SURNAME");

CREATE TABLE "FORMERMEMBERS" (
  "ID"           INTEGER NOT NULL,
  "GROUP"        VARCHAR(3),
  "KURZ"         VARCHAR(3),
  "TITLE"        VARCHAR(30),
  "NAME"         VARCHAR(30),
  "SURNAME"      VARCHAR(30),
  "BIRTHNAME"    VARCHAR(30),
  "EMAIL"        VARCHAR(100),
  "REMARK"       VARCHAR(100),
  "ENTRYDATE"    TIMESTAMP,
  "QUITTINGDATE" TIMESTAMP,
  "ARCHIVDATE"   TIMESTAMP,
  CONSTRAINT "PK_FORMERMEMBERS" PRIMARY KEY ("ID")
);

-- Usage counters: "VALUE" and "OLDVALUE" hold whole decimal numbers as text.
CREATE TABLE "SYSVAR" (
  "VARIABLE"  VARCHAR(30) NOT NULL,
  "VALUE"     VARCHAR(30),
  "DATEVALUE" DATE,
  "OLDVALUE"  VARCHAR(30),
  CONSTRAINT "PK_SYSVAR" PRIMARY KEY ("VARIABLE")
);

-- The member triggers, which give member numbers, are in member-numbers.sql.

COMMIT;
