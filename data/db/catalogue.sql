-- Catalogue tables and the organisation parameters, with the lists the MS, CHN
-- and XPS departments offer. The institute database (Firebird) and the external
-- users' local database (SQLite) are both built from this one file, so keep it
-- to SQL that both accept: quoted upper-case names, VARCHAR/INTEGER, one INSERT
-- per row, no transaction statements.
-- The loaders sort by the text column, so the text decides the order in which a
-- list is shown. The MS requests rely on it: publication classification first,
-- nominal mass second, structural information third. GC is the first separation.

CREATE TABLE "TOXICITY" ("TOX" VARCHAR(60));
INSERT INTO "TOXICITY" ("TOX") VALUES ('acutely toxic');
INSERT INTO "TOXICITY" ("TOX") VALUES ('carcinogenic');
INSERT INTO "TOXICITY" ("TOX") VALUES ('corrosive');
INSERT INTO "TOXICITY" ("TOX") VALUES ('explosive');
INSERT INTO "TOXICITY" ("TOX") VALUES ('flammable');
INSERT INTO "TOXICITY" ("TOX") VALUES ('harmful / irritant');
INSERT INTO "TOXICITY" ("TOX") VALUES ('mutagenic');
INSERT INTO "TOXICITY" ("TOX") VALUES ('no known hazard');
INSERT INTO "TOXICITY" ("TOX") VALUES ('oxidising');
INSERT INTO "TOXICITY" ("TOX") VALUES ('toxic to reproduction');

CREATE TABLE "PROPERTIES" ("PROPERTY" VARCHAR(60));
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('air sensitive');
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('hygroscopic');
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('light sensitive');
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('moisture sensitive');
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('smelly');
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('thermally labile');
INSERT INTO "PROPERTIES" ("PROPERTY") VALUES ('volatile');

CREATE TABLE "PROPERTIES_CHN" ("PROPERTY" VARCHAR(60));
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('air sensitive');
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('contains fluorine');
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('contains metals');
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('contains sulfur');
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('hygroscopic');
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('liquid');
INSERT INTO "PROPERTIES_CHN" ("PROPERTY") VALUES ('volatile');

CREATE TABLE "PROPERTIES_XPS" ("PROPERTY" VARCHAR(60));
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('air sensitive');
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('electrically conductive');
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('electrically insulating');
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('magnetic');
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('outgassing in vacuum');
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('powder');
INSERT INTO "PROPERTIES_XPS" ("PROPERTY") VALUES ('thin film on substrate');

CREATE TABLE "XPS_EXPORTS" ("EXPORTS" VARCHAR(60));
INSERT INTO "XPS_EXPORTS" ("EXPORTS") VALUES ('ASCII text (.txt)');
INSERT INTO "XPS_EXPORTS" ("EXPORTS") VALUES ('CSV table (.csv)');
INSERT INTO "XPS_EXPORTS" ("EXPORTS") VALUES ('PDF report with fitted spectra');
INSERT INTO "XPS_EXPORTS" ("EXPORTS") VALUES ('VAMAS (ISO 14976, .vms)');

CREATE TABLE "PURIFICATION" ("METHOD" VARCHAR(60));
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('column chromatography');
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('crystallisation');
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('distillation');
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('extraction');
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('none (crude product)');
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('preparative HPLC');
INSERT INTO "PURIFICATION" ("METHOD") VALUES ('sublimation');

CREATE TABLE "XPS_ADDEXPERIMENTS" (
  "METHOD"  VARCHAR(60),
  "SHORT"   VARCHAR(20),
  "COMMENT" VARCHAR(255)
);
INSERT INTO "XPS_ADDEXPERIMENTS" ("METHOD", "SHORT", "COMMENT") VALUES ('Angle-resolved XPS', 'ARXPS', 'Only for flat samples; about one hour per angle.');
INSERT INTO "XPS_ADDEXPERIMENTS" ("METHOD", "SHORT", "COMMENT") VALUES ('Auger electron spectroscopy', 'AES', 'Excited with the X-ray source; no spatial resolution.');
INSERT INTO "XPS_ADDEXPERIMENTS" ("METHOD", "SHORT", "COMMENT") VALUES ('Depth profile by argon sputtering', 'DP', 'Destroys the analysed area; state the layer thickness in the comment.');
INSERT INTO "XPS_ADDEXPERIMENTS" ("METHOD", "SHORT", "COMMENT") VALUES ('UV photoelectron spectroscopy', 'UPS', NULL);

CREATE TABLE "MS_SOLVENTS" (
  "SOLVENT"    VARCHAR(60),
  "SHORT"      VARCHAR(20),
  "APPLICABLE" INTEGER
);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Acetone', 'Me2CO', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Acetonitrile', 'MeCN', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Chloroform', 'CHCl3', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Dichloromethane', 'DCM', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Dimethylformamide', 'DMF', 0);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Dimethyl sulfoxide', 'DMSO', 0);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Ethyl acetate', 'EtOAc', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('n-Hexane', 'Hex', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Methanol', 'MeOH', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Tetrahydrofuran', 'THF', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Toluene', 'PhMe', 1);
INSERT INTO "MS_SOLVENTS" ("SOLVENT", "SHORT", "APPLICABLE") VALUES ('Water', 'H2O', 1);

CREATE TABLE "MS_REQUEST2" (
  "REQUEST"    VARCHAR(100),
  "REQCOMMENT" VARCHAR(500)
);
INSERT INTO "MS_REQUEST2" ("REQUEST", "REQCOMMENT") VALUES ('Accurate Mass for Publication', 'You will be asked whether the compound is new; accurate mass is only measured for a given empirical formula.');
INSERT INTO "MS_REQUEST2" ("REQUEST", "REQCOMMENT") VALUES ('Mass (nominal)', 'Routine check of the molecular mass, ± 0.2 Da.');
INSERT INTO "MS_REQUEST2" ("REQUEST", "REQCOMMENT") VALUES ('Structural Information (MS/MS)', 'Fragmentation of one ion by appointment only; bring a mass spectrum of the compound.');
INSERT INTO "MS_REQUEST2" ("REQUEST", "REQCOMMENT") VALUES ('Unknown Compound, Identification', NULL);

CREATE TABLE "MS_METHOD" (
  "METHOD"  VARCHAR(60),
  "SHORT"   VARCHAR(20),
  "COMMENT" VARCHAR(255)
);
INSERT INTO "MS_METHOD" ("METHOD", "SHORT", "COMMENT") VALUES ('Atmospheric Pressure Chemical Ionisation', 'APCI', 'Medium polarity compounds, up to about 1500 Da.');
INSERT INTO "MS_METHOD" ("METHOD", "SHORT", "COMMENT") VALUES ('Chemical Ionisation', 'CI', 'Volatile compounds when EI shows no molecular ion.');
INSERT INTO "MS_METHOD" ("METHOD", "SHORT", "COMMENT") VALUES ('Electron Ionisation', 'EI', 'Volatile, thermally stable compounds up to about 800 Da.');
INSERT INTO "MS_METHOD" ("METHOD", "SHORT", "COMMENT") VALUES ('Electrospray Ionisation', 'ESI', 'Polar and ionic compounds; the sample must dissolve in MeOH or MeCN.');
INSERT INTO "MS_METHOD" ("METHOD", "SHORT", "COMMENT") VALUES ('Field Desorption', 'FD', NULL);
INSERT INTO "MS_METHOD" ("METHOD", "SHORT", "COMMENT") VALUES ('Matrix-Assisted Laser Desorption/Ionisation', 'MALDI', 'Large molecules, polymers and metal complexes.');

CREATE TABLE "MS_SEPARATION" (
  "SEPARATION" VARCHAR(60),
  "COMMENT"    VARCHAR(255),
  "HINT"       VARCHAR(255),
  "LABEL"      VARCHAR(60)
);
INSERT INTO "MS_SEPARATION" ("SEPARATION", "COMMENT", "HINT", "LABEL") VALUES ('GC (gas chromatography)', 'Filter the sample through a short column first; involatile residues damage the column.', 'e.g. 50 °C for 2 min, then 10 K/min to 300 °C', 'Temperature Program');
INSERT INTO "MS_SEPARATION" ("SEPARATION", "COMMENT", "HINT", "LABEL") VALUES ('HPLC (reversed phase)', 'C18 column; give eluent and gradient.', 'e.g. MeCN/H2O 10:90 to 100:0 in 20 min', 'Eluent and Gradient');
INSERT INTO "MS_SEPARATION" ("SEPARATION", "COMMENT", "HINT", "LABEL") VALUES ('SEC (size exclusion)', 'Polymers only; THF as eluent.', NULL, NULL);

-- Organisation parameters, looked up by exact name. Mailing is switched off in
-- the seed; an institute sets "SendMail_MS"/"SendMail_CHN" to 'true' once its
-- mail account is entered.
CREATE TABLE "ORGANISATION" (
  "PARAMETER_NAME" VARCHAR(60) NOT NULL,
  "PARAMETER"      VARCHAR(255)
);
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('SendMail_MS', 'false');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('SendMail_CHN', 'false');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('SendMail_MS_Login', 'ms-forms');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('SendMail_MS_Pass', '');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('HomePage_MS', 'https://www.zal.example/analytics/ms/');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('HomePage_NMR', 'https://www.zal.example/analytics/nmr/');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('HomePage_CHN', 'https://www.zal.example/analytics/chn/');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('HomePage_XPS', 'https://www.zal.example/analytics/xps/');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Faculty_MS', 'Faculty of Chemistry');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Department_MS', 'Mass Spectrometry');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('LabManager_MS', 'Dr. Ines Kowalczyk');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Phone_MS', '4710');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Fax_MS', '4719');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Email_MS', 'ms@zal.example');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Faculty_CHN', 'Faculty of Chemistry');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Department_CHN', 'Elemental Analysis');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('LabManager_CHN', 'Petra Lindqvist');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Phone_CHN', '4720');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Fax_CHN', '4729');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Email_CHN', 'chn@zal.example');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Faculty_XPS', 'Faculty of Chemistry');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Department_XPS', 'Surface Analysis');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('LabManager_XPS', 'Dr. Tomás Ferreira');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Phone_XPS', '4730');
INSERT INTO "ORGANISATION" ("PARAMETER_NAME", "PARAMETER") VALUES ('Email_XPS', 'xps@zal.example');
