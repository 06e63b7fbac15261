-- The catalogue's six tables. The program reads whole rows by column position, so the
-- columns stay in this order; the program never alters the schema.
-- (The installation's carry-over in src/storage/db/CatalogueInstall.cpp names these columns.)

CREATE TABLE Bundles (
    "id"                TEXT PRIMARY KEY,
    "key"               TEXT,
    "name"              TEXT,
    "desc"              TEXT,
    "icon"              TEXT,
    "banner"            TEXT,
    "content"           TEXT,
    "likes"             INTEGER,
    "version"           REAL,
    "liked"             INTEGER,
    "installed"         INTEGER,
    "version_installed" REAL
);

CREATE TABLE Films (
    "id"        INTEGER PRIMARY KEY,
    "key"       TEXT,
    "name"      TEXT,
    "desc"      TEXT,
    "style"     TEXT,
    "filename"  TEXT,
    "version"   REAL,
    "new"       INTEGER,
    "bundle"    TEXT,
    "bundleimg" TEXT
);

CREATE TABLE Fx (
    "id"        INTEGER PRIMARY KEY,
    "key"       TEXT,
    "name"      TEXT,
    "desc"      TEXT,
    "style"     TEXT,
    "filename"  TEXT,
    "version"   REAL,
    "new"       INTEGER,
    "bundle"    TEXT,
    "bundleimg" TEXT
);

CREATE TABLE Borders (
    "id"        INTEGER PRIMARY KEY,
    "key"       TEXT,
    "name"      TEXT,
    "desc"      TEXT,
    "style"     TEXT,
    "filename"  TEXT,
    "version"   REAL,
    "new"       INTEGER,
    "bundle"    TEXT,
    "bundleimg" TEXT
);

CREATE TABLE Favorites (
    "id"      TEXT PRIMARY KEY,
    "film"    INTEGER,
    "fx"      INTEGER,
    "border"  INTEGER,
    "name"    TEXT,
    "factory" INTEGER,
    "icon"    TEXT,
    "banner"  TEXT,
    "sample"  TEXT
);

CREATE TABLE Settings (
    "id"    TEXT PRIMARY KEY,
    "value" TEXT
);
