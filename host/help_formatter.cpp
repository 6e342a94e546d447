/*
 * Lays out the help text by overriding parts of CLI11's Formatter. make_help writes the frame and
 * hands each group to the inherited make_group, which comes back to make_option_name and
 * make_option_opts for the left column. The usage line is the text given to the constructor, not
 * derived from the app.
 */
#include "host/help_formatter.h"

#include <sstream>
#include <utility>

namespace host {

namespace {
constexpr size_t kOptionColumn = 29;
}

HelpFormatter::HelpFormatter(std::string usage) : usage_(std::move(usage)) {
    column_width(kOptionColumn);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string /*name*/,
                                     CLI::AppFormatMode /*mode*/) const {
    std::ostringstream out;
    out << "Usage: " << usage_ << "\n" << app->get_description() << "\n";
    for (const std::string& group : app->get_groups()) {
        const std::vector<const CLI::Option*> options =
            app->get_options([&group](const CLI::Option* option) {
                return option->get_group() == group && option->nonpositional();
            });
        // CLI11 uses an empty group name for hidden options; a group left without options gets no
        // heading.
        if (!group.empty() && !options.empty()) {
            out << make_group(group, false, options);
        }
    }
    const std::string footer = app->get_footer();
    if (!footer.empty()) {
        out << "\n" << footer << "\n";
    }
    return out.str();
}

std::string HelpFormatter::make_option_name(const CLI::Option* option, bool positional) const {
    if (positional) {
        return option->get_name(true, false);
    }
    std::string name;
    for (const std::string& shortName : option->get_snames()) {
        name += (name.empty() ? "-" : ", -") + shortName;
    }
    // Four blanks take the place of "-o, ", so long names start in the same column with or without
    // a short one.
    name = name.empty() ? "    " : name + ", ";
    std::string longNames;
    for (const std::string& longName : option->get_lnames()) {
        longNames += (longNames.empty() ? "--" : ", --") + longName;
    }
    return name + longNames;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    // Shows just the option's own text, without the type name, default value and other marks that
    // CLI11 would add.
    return option->get_option_text().empty() ? std::string() : " " + option->get_option_text();
}

}  // namespace host
