/*
 * The production Clock: today's date and the local time, read from the system.
 */
#pragma once
#include "Seams.h"

namespace kerbo {
class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
} // namespace kerbo
