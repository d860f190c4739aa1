#pragma once
// The "Rembours." tab shown on the ledger's folder with its two accounts, and the letter editor
// it opens; read through the widgets' objectNames.
#include "LedgerFixture.h"
#include "letters/ui/LetterEditor.h"
#include "refunds/ui/RefundsTab.h"
#include "store/TableModel.h"
#include "store/ui/TableGrid.h"

#include <QApplication>
#include <memory>

namespace kerbo::test {

struct RefundsTabFixture : LedgerFixture {
    explicit RefundsTabFixture(bool sample = true)
    {
        if (sample) addSample();
        addAccount(QStringLiteral("MARTIN Anne"));
        addAccount(QStringLiteral("D'ARTAGNAN jean"));
        editor = std::make_unique<LetterEditor>(fakes.services());
        tab = std::make_unique<RefundsTab>(*ws, *editor);
        tab->resize(1020, 640);
        tab->show();
        QApplication::setActiveWindow(tab.get());
    }
    ~RefundsTabFixture()
    {
        tab.reset();
        editor.reset();
    }
    template <typename T> T *w(const char *name) const
    {
        T *found = tab->findChild<T *>(QLatin1String(name));
        if (!found) qWarning("no %s", name);
        return found;
    }
    TableGrid *grid() const { return tab->grid(); }
    // The values of one grid column, top to bottom, as shown.
    QStringList gridColumn(const QString &field) const
    {
        TableModel *m = grid()->tableModel();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, m->column(field))).toString();
        return out;
    }
    std::unique_ptr<LetterEditor> editor;
    std::unique_ptr<RefundsTab> tab;
};

} // namespace kerbo::test
