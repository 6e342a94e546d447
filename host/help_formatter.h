#pragma once

#include <CLI/App.hpp>
#include <CLI/Formatter.hpp>
#include <string>

// The --help layout of quintrel-render: the usage line, the description,
// then each group of options with its heading, "-o, --output FILE" in the
// left column (long-only options indented to line up), and the footer.
namespace host {

class HelpFormatter : public CLI::Formatter {
  public:
    explicit HelpFormatter(std::string usage);

    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
    std::string make_option_name(const CLI::Option* option, bool positional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;

  private:
    std::string usage_;
};

}  // namespace host
