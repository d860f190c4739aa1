#pragma once
// The one exception of the storage layer; it carries the engine's message, in French.
#include <QString>
#include <stdexcept>

namespace kerbo {
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
} // namespace kerbo
