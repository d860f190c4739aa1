#include "TestSteps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace kerbo {

namespace {

void report(const QString &line)
{
    std::fputs(("kerbo-test: " + line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

void reportWindow(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const auto *box = qobject_cast<const QMessageBox *>(w);
    report(name + QLatin1Char('\t') + oneLine(w->windowTitle()) + QLatin1Char('\t') + (box ? oneLine(box->text()) : QString()));
}

// Tells which modal window was shown, by the name the tests look it up with.
class ModalReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || w->windowModality() == Qt::NonModal) return false;
        reportWindow(w);
        return false;
    }
};

QObject *find(QMainWindow &window, const QString &path)
{
    QObject *at = nullptr;
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!at) {
            // The windows shown first (a modal window's own controls), then the main window's.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == name) at = w;
            if (!at) at = window.findChild<QObject *>(name);
        } else {
            at = at->findChild<QObject *>(name);
        }
        if (!at) return nullptr;
    }
    return at;
}

// A mouse click on the first row's first visible cell, as the list's or grid's handlers expect.
bool clickFirstRow(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0) return false;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QRect cell = view->visualRect(model->index(0, c));
        if (cell.isEmpty()) continue; // a hidden column
        const QPoint at = cell.center();
        QWidget *viewport = view->viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &click);
        }
        return true;
    }
    return false;
}

bool use(QObject *target)
{
    // What the user could not use is not used: the step fails.
    if (auto *action = qobject_cast<QAction *>(target)) {
        if (!action->isEnabled()) return false;
        action->trigger();
        return true;
    }
    auto *w = qobject_cast<QWidget *>(target);
    if (!w || !w->isEnabled()) return false;
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr) {
        tabs->setCurrentWidget(w);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->click();
        return true;
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w)) return clickFirstRow(view);
    return false;
}

// Step `index` posts the next one (a short while later, for what it opened to settle) before it
// acts, so that the next one runs inside a modal window it opens. The timer only posts: the
// steps themselves always run from the event loop.
using Steps = std::shared_ptr<QStringList>;
void runStep(QPointer<QMainWindow> window, Steps steps, int index)
{
    if (!window || index >= steps->size()) return;
    QTimer::singleShot(100, window, [window, steps, index] {
        QMetaObject::invokeMethod(
            window, [window, steps, index] { runStep(window, steps, index + 1); }, Qt::QueuedConnection);
    });
    const QString step = steps->at(index).trimmed();
    if (step == QLatin1String("close")) {
        window->close();
        return;
    }
    QObject *target = find(*window, step);
    if (!target || !use(target)) {
        report(QStringLiteral("introuvable ou inactif ") + step);
        steps->clear(); // the following steps would act on the wrong window
    }
}

} // namespace

void runTestSteps(QMainWindow &window, const QString &steps)
{
    reportWindow(&window);
    qApp->installEventFilter(new ModalReporter(&window));
    auto list = std::make_shared<QStringList>(steps.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    QPointer<QMainWindow> guarded(&window);
    QMetaObject::invokeMethod(&window, [guarded, list] { runStep(guarded, list, 0); }, Qt::QueuedConnection);
}

} // namespace kerbo
