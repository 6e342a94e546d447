#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

// A host process that set a locale with a decimal comma: sets the category
// to the first such locale installed and restores the previous one when it
// goes. When none is installed the test should skip; where the run requires
// the locale (QUINTREL_REQUIRE_COMMA_LOCALE set, as CI does) it fails too.
class CommaLocale {
  public:
    explicit CommaLocale(int category) : category_(category) {
        const char* previous = std::setlocale(category, nullptr);
        saved_ = previous != nullptr ? previous : "C";
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (std::setlocale(category, name) != nullptr) {
                name_ = name;
                return;
            }
        }
        if (std::getenv("QUINTREL_REQUIRE_COMMA_LOCALE") != nullptr) {
            ADD_FAILURE() << "no locale with a decimal comma is installed "
                             "(generate one: localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
        }
    }
    ~CommaLocale() { Restore(); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Back to the previous locale, so that the test's own output is not affected.
    void Restore() { std::setlocale(category_, saved_.c_str()); }
    bool Installed() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

  private:
    int category_;
    std::string saved_;
    std::string name_;
};
