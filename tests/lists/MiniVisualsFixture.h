#pragma once
// A working folder whose visual store holds pictures of solid colours, for the mini visuals.
#include "TempWorkDir.h"
#include "app/Startup.h"
#include "common/Doubles.h"
#include "lists/MiniVisuals.h"
#include "store/Table.h"
#include "workspace/Workspace.h"

#include <QColor>
#include <QImage>
#include <memory>

namespace kerbo::test {

struct MiniVisualsFolder {
    TempWorkDir dir;
    FakeServices fakes{dir.file(QStringLiteral("pdf"))};
    Workspace ws{dir.path(), fakes.services()};
    std::unique_ptr<MiniVisuals> visuals;
    MiniVisualsFolder()
    {
        prepareWorkspace(ws);
        visuals = std::make_unique<MiniVisuals>(ws);
    }

    // A colour told apart from its neighbours, for picture k.
    static QColor colour(int k) { return QColor(QColor::fromHsv((k * 47) % 360, 255, 200).rgb()); }
    static QString name(int k) { return QStringLiteral("Produit %1").arg(k, 2, 10, QLatin1Char('0')); }

    // Pictures 1..count, named so that the store's order is theirs.
    void fillStore(int count, QSize size = QSize(40, 30))
    {
        for (int k = 1; k <= count; ++k) addToStore(name(k), colour(k), size);
    }
    void addToStore(const QString &name, const QColor &colour, QSize size = QSize(40, 30))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        Table &v = ws.visuels();
        v.append();
        v.setValue(QStringLiteral("NomProduit"), name);
        v.setValue(QStringLiteral("NumProduit"), QString::number(v.recordCount() + 1));
        v.setPicture(QStringLiteral("VisuelProduit"), img);
        v.post();
    }
    QStringList names(Table &t)
    {
        QStringList out;
        for (int i = 0; i < t.recordCount(); ++i) out << t.valueAt(i, QStringLiteral("NomProduit")).toString();
        return out;
    }
};

} // namespace kerbo::test
