/*
 * Gathers named factories that build test objects: the macro hands one to add during static
 * initialisation, and an object is made when its factory is called.
 */
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Each test class registers itself; the folder's one test program runs them all.
class TestRegistry {
public:
    using Factory = std::function<std::unique_ptr<QObject>()>;
    static std::vector<std::pair<const char *, Factory>> &all();
    static bool add(const char *name, Factory factory);
};

// Class must be an unqualified name, as it is pasted into a variable's name.
#define QUILLMERE_TEST(Class)                                                                                \
    static const bool Class##Registered = TestRegistry::add(#Class, [] {                                     \
        return std::unique_ptr<QObject>(new Class);                                                          \
    });
