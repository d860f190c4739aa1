/*
 * Shared fixture for sheet tests: a temporary folder, fake services and a workspace prepared on
 * it, with the products table open. addSheet posts a full sheet row, then edits it to copy its
 * order number into NumProduit. addPicture finds that number by the sheet's name and stores an 8
 * by 8 colour image in the pictures table. names lists a table's product names sorted. dir is
 * declared first because fakes and ws are built from its paths.
 */
#pragma once
// A working folder with its tables ready, and helpers to add sheets and pictures.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QDate>
#include <QImage>

namespace kerbo::test {

struct SheetsFolder {
    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    Workspace ws{dir.path(), fakes.services()};
    SheetsFolder() { prepareWorkspace(ws); ws.produits().open(); }
    Table &p() { return ws.produits(); }

    // A sheet with its number copied into NumProduit, as capture stores it.
    void addSheet(const QString &name, const QDate &closing = QDate(2027, 1, 31), int rating = 10,
                  const QString &piece1 = QStringLiteral("- RIB"))
    {
        Table &t = p();
        t.append();
        t.setValue(QStringLiteral("NomProduit"), name);
        t.setValue(QStringLiteral("Preuve"), QStringLiteral("Preuve d'achat spécifique non nécessaire"));
        // An invalid date leaves DateLimite unset.
        if (closing.isValid()) t.setValue(QStringLiteral("DateLimite"), closing);
        t.setValue(QStringLiteral("Interet"), rating);
        t.setValue(QStringLiteral("Piece1"), piece1);
        t.setValue(QStringLiteral("Adresse1"), QStringLiteral("ODR ") + name);
        t.setValue(QStringLiteral("Adresse2"), QStringLiteral("CS 1234"));
        t.setValue(QStringLiteral("Adresse3"), QStringLiteral("13100 AIX"));
        t.post();
        // NumOrdre is only filled once the row is posted, so a second edit copies it into
        // NumProduit.
        t.edit();
        t.setValue(QStringLiteral("NumProduit"), t.text(QStringLiteral("NumOrdre")));
        t.post();
    }
    void addPicture(const QString &name, Qt::GlobalColor colour)
    {
        // When no sheet has that name, the picture is stored with an empty number.
        const QString num = p().locate(QStringLiteral("NomProduit"), name) ? p().text(QStringLiteral("NumProduit")) : QString();
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colour);
        Table &v = ws.visuels();
        // The pictures table is opened on first use only.
        if (!v.isOpen()) v.open();
        v.append();
        v.setValue(QStringLiteral("NomProduit"), name);
        v.setValue(QStringLiteral("NumProduit"), num);
        v.setPicture(QStringLiteral("VisuelProduit"), img);
        v.post();
    }
    QStringList names(Table &t)
    {
        QStringList out;
        for (const QVariantList &r : t.query(QStringLiteral("SELECT NomProduit FROM %1 ORDER BY NomProduit").arg(t.name())))
            out << r.value(0).toString();
        return out;
    }
};

} // namespace kerbo::test
