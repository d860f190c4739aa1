#pragma once
// The layout of a bank statement (RIB or RIP, simple or international), read from a small text
// file of our own: texts with account fields, lines and boxes placed in millimetres on an A4
// page. The format is described in docs/statement-layouts.md.
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QPainter;
class QPagedPaintDevice;

namespace kerbo {

// A layout file that cannot be used; the message is in French and names the file and line.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct LayoutItem {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QPointF from;         // mm from the page's top-left corner (text: top-left of the text)
    QPointF to;           // line: end point; box: width and height
    QString text;         // with {Field} placeholders
    QString family;       // font named by the layout ("Arial", "Times New Roman" ...)
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
    double width = 0;     // text: width of the box it is aligned in (0: to the page's edge)
    double pen = 0.3;     // line and box: pen width in mm
};

struct StatementLayout {
    QString title;
    QList<LayoutItem> items;
    QStringList fields() const; // every field the layout names, in order, without repeats
};

// Reads a layout; `knownFields` are the fields a placeholder may name (compared ignoring case,
// written back with their own spelling). Throws LayoutError.
StatementLayout parseStatementLayout(const QString &text, const QStringList &knownFields, const QString &fileName);
StatementLayout loadStatementLayout(const QString &path, const QStringList &knownFields);

// Fills the placeholders of a text with the values given by `value(field)`.
QString fillPlaceholders(const QString &text, const std::function<QString(const QString &)> &value);

// Draws one page. Positions are taken from the page's corner whatever the device's margins.
void renderStatement(const StatementLayout &layout, const std::function<QString(const QString &)> &value,
                     QPainter &painter, QPagedPaintDevice &device);

} // namespace kerbo
