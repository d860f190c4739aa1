#pragma once
// Every table of the program: file, fields in order with type and width, key and indexes.
#include "Schema.h"

namespace kerbo::schemas {

TableSchema produits();   // Produits, tables/produits.db (35 fields: Identif comes with the upgrade)
TableSchema archives();   // Archives, tables/archives.db
TableSchema produits2();  // produits2, tables/produits2.db: same 35 fields, no key, no index
TableSchema memoire();    // Memoire, tables/memoire.db (Identif comes with the upgrade)
TableSchema comptes();    // Comptes, tables/comptes.db
TableSchema comptesOcas();// ComptesOcas, tables/comptesocas.db
TableSchema phrase1();
TableSchema phrase2();
TableSchema rembours3(); // 12 fields: DateRelance comes with the upgrade
TableSchema visuels();
TableSchema visuels2();
TableSchema visuels3();
TableSchema visuelsTemp();
TableSchema tableListe(); // created on demand by the mini-sheet lists
TableSchema liens();      // keyless dBASE table tables/liens.dbf
TableSchema sor(int n);   // sor/sor1.dbf ... sor/sor4.dbf, LISTE1..LISTE3
// An account table laid out at another path (the templates under courriers/).
TableSchema accountTable(const QString &name, const QString &file);

// The field added by the schema upgrade of Produits, Archives and Memoire.
FieldDef identifierField();
// The field added by the schema upgrade of Rembours3: the day the last reminder of a claim was
// written (empty until then), after NomFichierRTF and Nom.
FieldDef reminderDateField();

} // namespace kerbo::schemas
