#include "model/nds.h"

#include "model/types.h"

namespace emu::nds {

const Area AREA = {"nds", R"(
CREATE TABLE trees (
    seq INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE nds_objects (
    tree TEXT NOT NULL REFERENCES trees(name) ON DELETE CASCADE,
    dn_key TEXT NOT NULL, dn TEXT NOT NULL, class TEXT NOT NULL,
    PRIMARY KEY (tree, dn_key)
) WITHOUT ROWID;
CREATE TABLE nds_attributes (
    tree TEXT NOT NULL, dn_key TEXT NOT NULL, attribute TEXT NOT NULL,
    PRIMARY KEY (tree, dn_key, attribute),
    FOREIGN KEY (tree, dn_key) REFERENCES nds_objects(tree, dn_key) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE nds_values (
    tree TEXT NOT NULL, dn_key TEXT NOT NULL, attribute TEXT NOT NULL, seq INTEGER NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (tree, dn_key, attribute, seq),
    FOREIGN KEY (tree, dn_key, attribute) REFERENCES nds_attributes(tree, dn_key, attribute) ON DELETE CASCADE
) WITHOUT ROWID;
)"};

std::optional<std::string> tree(Db& db, std::string_view name) {
    Statement q = db.query(Sql("SELECT name FROM trees WHERE name = ?"), name);
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

std::optional<NdsObject> object(Db& db, std::string_view tree, std::string_view dn) {
    Statement q = db.query(Sql("SELECT dn, class FROM nds_objects WHERE tree = ? AND dn_key = ?"), tree, upper(dn));
    if (!q.next()) return std::nullopt;
    return NdsObject{q.text(0), q.text(1)};
}

std::vector<std::string> values(Db& db, std::string_view tree, std::string_view dn, std::string_view attribute) {
    std::vector<std::string> out;
    Statement q = db.query(Sql("SELECT value FROM nds_values WHERE tree = ? AND dn_key = ? AND attribute = ? "
                               "ORDER BY seq"),
                           tree, upper(dn), attribute);
    while (q.next()) out.push_back(q.text(0));
    return out;
}

}  // namespace emu::nds
