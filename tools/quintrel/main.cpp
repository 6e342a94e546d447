// quintrel: the texture tool. Checks, formats, describes and draws texture
// files, and lists and checks component libraries.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/quintrel/run_location.h"
#include "tools/quintrel/tool_commands.h"

namespace {

// Reasons are one line: CLI11's own message without its hint lines.
int UsageError(const CLI::App& app, const CLI::ParseError& error) {
    // CLI11 may put several lines in what(). Cutting at the first line feed keeps the report to
    // one line, and a message without one is used whole.
    std::string reason = error.what();
    const size_t end = reason.find('\n');
    if (end != std::string::npos) {
        reason.resize(end);
    }
    std::string name = app.get_name();
    // Without arguments get_subcommands() gives the subcommands that were parsed, so a bad option
    // after "fmt" is reported as "quintrel fmt: ...".
    for (const CLI::App* sub : app.get_subcommands()) {
        name += " " + sub->get_name();
    }
    std::fprintf(stderr, "%s: %s\n", name.c_str(), reason.c_str());
    return tool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // The build tree stands in for drive C, so a fresh build finds its own
    // components directory unless the user mapped the drive. An installed
    // tool leaves the drive alone: it finds the components of its own tree.
    if (tool::RunsFromBuildTree()) {
        // The final 0 tells setenv not to overwrite, so a value the user has already set wins.
        // This runs before any subcommand.
        setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 0);
    }

    // The fixed second argument names the program, so usage errors and help say "quintrel"
    // whatever path it was started by.
    CLI::App app{
        "quintrel: check, format, describe and draw texture files (.tdf), and list "
        "and check component libraries",
        "quintrel"};
    app.set_version_flag("--version", std::string("quintrel ") + QUINTREL_VERSION);
    // Exactly one subcommand must be given. The dispatch at the end of main relies on this.
    app.require_subcommand(1);

    // CLI11 keeps references to the fields it fills, so each argument struct is a local of main
    // that outlives the parse. Fields that no option touches keep their defaults.
    tool::CheckArgs check;
    CLI::App* checkCommand =
        app.add_subcommand("check",
                           "Load each file as the shader library does and print every problem as "
                           "FILE:LINE: error|warning: MESSAGE");
    checkCommand->add_option("FILE", check.files, "texture files")->required();
    checkCommand->add_flag("--json", check.json, "print the problems as one JSON array");
    checkCommand->add_flag("--werror", check.werror, "count warnings as problems");

    tool::FmtArgs fmt;
    CLI::App* fmtCommand =
        app.add_subcommand("fmt", "Print each file's canonical text (as the document writes it)");
    fmtCommand->add_option("FILE", fmt.files, "texture files")->required();
    // The option is kept in a variable because --in-place must name it in excludes(). Giving both
    // flags is then a parse error, which ends with status 2.
    CLI::Option* fmtCheck = fmtCommand->add_flag(
        "--check", fmt.check, "write nothing; name each file that is not canonical");
    fmtCommand
        ->add_flag("--in-place", fmt.inPlace,
                   "rewrite each file that is not canonical (written beside it and renamed)")
        ->excludes(fmtCheck);

    tool::NewArgs made;
    CLI::App* newCommand = app.add_subcommand(
        "new", "Write a new texture with every control at its default, ready to edit");
    newCommand->add_option("FILE", made.file, "the texture file to make (.tdf)")->required();
    // IsMember turns away any other word while parsing, so RunNew gets one of these four from
    // here. capture_default_str shows the struct's default, "shaded", in the help.
    newCommand
        ->add_option("--kind", made.kind,
                     "what the texture gives: shaded (a root shader), color, percent or bump")
        ->check(CLI::IsMember({"shaded", "color", "percent", "bump"}))
        ->capture_default_str();
    // Only the text is taken here. Its CLASS/NAME form is not checked during the parse.
    newCommand->add_option("--component", made.component,
                           "the component to link in, as CLASS/NAME (see quintrel components)");
    newCommand->add_flag("--force", made.force, "replace the file if it exists");

    tool::InfoArgs info;
    CLI::App* infoCommand =
        app.add_subcommand("info", "Describe a texture: name, kind, tweaks, components, nodes");
    infoCommand->add_option("FILE", info.file, "texture file")->required();
    infoCommand->add_flag("--json", info.json, "print one JSON object");

    tool::GraphArgs graph;
    CLI::App* graphCommand =
        app.add_subcommand("graph", "Draw the node graph for Graphviz (DOT on standard output)");
    graphCommand->add_option("FILE", graph.file, "texture file")->required();
    graphCommand->add_option("-o,--output", graph.output,
                             "write FILE.dot, or FILE.svg or FILE.png through Graphviz's dot");

    tool::ComponentsArgs components;
    CLI::App* componentsCommand = app.add_subcommand(
        "components", "List the installed component libraries, classes and components");
    componentsCommand->add_option("CLASS", components.className, "only this class");
    componentsCommand->add_flag("--json", components.json, "print one JSON object");

    tool::PluginCheckArgs plugin;
    CLI::App* pluginCommand = app.add_subcommand(
        "plugin-check", "Load one component library on its own and check that it behaves");
    pluginCommand->add_option("LIBRARY", plugin.library, "component library (NAME.dll)")
        ->required();

    // CallForHelp and CallForVersion derive from ParseError, so they must be caught first.
    // Otherwise --help would be reported as a usage error with status 2 instead of 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Help is shown for the subcommand that was parsed, if there is one, so "quintrel fmt
        // --help" describes fmt and not the whole tool.
        const CLI::App* shown = &app;
        for (const CLI::App* sub : app.get_subcommands()) {
            shown = sub;
        }
        // help() puts its argument before the command's own name: a subcommand gets "quintrel
        // fmt", while the app itself passes nothing, to avoid naming the program twice.
        std::fputs(shown->help(shown == &app ? "" : "quintrel").c_str(), stdout);
        return tool::kExitClean;
    } catch (const CLI::CallForVersion&) {
        std::printf("quintrel %s\n", QUINTREL_VERSION);
        return tool::kExitClean;
    } catch (const CLI::ParseError& error) {
        return UsageError(app, error);
    }

    // One subcommand has been parsed by now, so the order of these tests does not matter. The
    // status each one returns becomes the exit status of the process.
    if (checkCommand->parsed()) {
        return tool::RunCheck(check);
    }
    if (fmtCommand->parsed()) {
        return tool::RunFmt(fmt);
    }
    if (newCommand->parsed()) {
        return tool::RunNew(made);
    }
    if (infoCommand->parsed()) {
        return tool::RunInfo(info);
    }
    if (graphCommand->parsed()) {
        return tool::RunGraph(graph);
    }
    if (componentsCommand->parsed()) {
        return tool::RunComponents(components);
    }
    // No test is needed: require_subcommand(1) makes the parse fail without a subcommand, and the
    // other six have been ruled out.
    return tool::RunPluginCheck(plugin);
}
