#pragma once
// One executable runs every test class of its folder: each class registers itself with
// KERBO_TEST(Class), and the shared main runs them in turn.
#include <QObject>
#include <functional>
#include <vector>

namespace kerbo::test {
using Factory = std::function<QObject *()>;
std::vector<std::pair<const char *, Factory>> &registry();
struct Registrar {
    Registrar(const char *name, Factory f) { registry().emplace_back(name, std::move(f)); }
};
} // namespace kerbo::test

#define KERBO_TEST(Class) \
    static kerbo::test::Registrar kerboRegistrar_##Class(#Class, [] { return new Class; });
