// The quintrel tool as a user runs it: every subcommand against the output
// kept beside its cases in tests/data/tools/, bad command lines, and the
// lines `check` gives against the files themselves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/host/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::ProcessResult;
using host_test::ReadTextFile;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// Runs the quintrel program with argument lists a user could type and compares its exit code,
// standard output and standard error with stored texts or with literals. Small helpers list the
// case files, split text into lines and replace paths that depend on the machine, and the tests
// for the subcommands are built from them. Tests that write files, or that need another drive C,
// work in a ScratchDirectory of their own, so none relies on what another left behind. Several
// loops end by comparing a count with a minimum, so that a directory that has lost its cases does
// not pass unnoticed.
const std::string kTool = QUINTREL_TOOL;
const std::string kData = std::string(QUINTREL_TEST_DATA_DIR) + "/tools/";
// Unlike kData this has no slash at its end, so a file is kExamples + "/wood.tdf" but kData +
// "check/clean.tdf".
const std::string kExamples = QUINTREL_EXAMPLES_DIR;

// The file's path written "FILE", so the expected output does not depend on
// where the tree is.
std::string WithFile(std::string text, const std::string& path, const std::string& name) {
    // The search resumes one character into the name just written, which keeps the loop moving
    // forward. It ends only if the path is not empty and does not occur again inside the name.
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        text.replace(at, path.size(), name);
    }
    return text;
}

// Gives the names without extension, because a case is a pair: name.tdf is the input and
// name.expected is the output. A directory is read in no fixed order, so the names are sorted to
// keep runs alike.
std::vector<std::string> CheckCases() {
    std::vector<std::string> cases;
    for (const auto& entry : fs::directory_iterator(kData + "check")) {
        if (entry.path().extension() == ".tdf") {
            cases.push_back(entry.path().stem().string());
        }
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

// Blank lines are kept, so line n of the file is element n - 1. A newline at the very end adds no
// empty element: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Leading spaces are skipped, so the indentation of a control does not matter. A blank line gives
// an empty string.
std::string FirstWord(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word;
}

// Each bad file and the clean one: the problems as expected, exit 1 exactly
// when one is an error; with --werror also when one is a warning.
TEST(QuintrelCheck, EachCaseGivesItsProblems) {
    const std::vector<std::string> cases = CheckCases();
    // Stops the test here if cases have gone missing, as a shorter list would otherwise pass more
    // easily.
    ASSERT_GE(cases.size(), 24u);
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        const std::string file = kData + "check/" + name + ".tdf";
        const std::string expected = ReadTextFile(kData + "check/" + name + ".expected");
        const ProcessResult run = RunProgram(kTool, {"check", file});
        EXPECT_EQ(WithFile(run.out, file, "FILE"), expected);
        EXPECT_EQ(run.err, "");
        // The stored text also decides the exit code, so a case needs no second file: one ":
        // error: " line means 1, while warnings alone or no text at all mean 0.
        const bool errors = expected.find(": error: ") != std::string::npos;
        EXPECT_EQ(run.exitCode, errors ? 1 : 0);
        const ProcessResult strict = RunProgram(kTool, {"check", "--werror", file});
        // With --werror any problem counts, so only a case with an empty expected text may exit 0.
        // The option changes the exit code and must leave the printed text as it was.
        EXPECT_EQ(strict.exitCode, expected.empty() ? 0 : 1);
        EXPECT_EQ(strict.out, run.out);
    }
}

// The line of every problem is the line it names: the control, keyword,
// node or tweak that the message quotes starts that line of the file.
TEST(QuintrelCheck, LinesAreTheLinesOfTheFile) {
    // The expected files already hold "FILE" in place of the path, so they can be read here
    // without running the tool. The three groups are the line number, the severity and the
    // message.
    const std::regex located("FILE:([0-9]+): (error|warning): (.*)");
    const std::regex quoted("\"([^\"]+)\"");
    // Recognises messages that speak of a node by its number, either at the start or after "Unable
    // to create Torvelle : ... node".
    const std::regex node("^(node|Unable to create Torvelle : .* node) ([0-9]+)");
    size_t placed = 0;
    for (const std::string& name : CheckCases()) {
        const std::vector<std::string> file = Lines(ReadTextFile(kData + "check/" + name + ".tdf"));
        for (const std::string& line : Lines(ReadTextFile(kData + "check/" + name + ".expected"))) {
            std::smatch match;
            // The whole line must have the located form; a line of another shape carries no number
            // to look up and is passed over.
            if (!std::regex_match(line, match, located)) {
                continue;
            }
            SCOPED_TRACE(name + ": " + line);
            const size_t number = std::stoul(match[1]);
            // Must be an ASSERT, since the next line indexes the file with this number: it counts
            // from 1, so a file of 50 lines allows 50 and reads element 49.
            ASSERT_LE(number, file.size());
            const std::string& text = file[number - 1];
            // Copied into a named string because part keeps iterators into the text it was matched
            // against, and that text has to outlive it.
            const std::string message = match[3];
            // Filled by the searches in the conditions below, whose order matters. A tweak message
            // also holds a quoted name, so it has to be caught before the general quoted case,
            // which compares the first word of the line and not the text after the colon.
            std::smatch part;
            const std::string ends = "the file ends here";
            // The size is compared first, as the subtraction is unsigned and would wrap around for
            // a message shorter than the ending.
            if (message.size() >= ends.size() &&
                message.compare(message.size() - ends.size(), ends.size(), ends) == 0) {
                // A problem found at the end of the file is placed on its last line.
                EXPECT_EQ(number, file.size());
            } else if (message.rfind("component \"", 0) == 0 ||
                       std::regex_search(message, part, node) ||
                       message.rfind("Unable to create - ", 0) == 0 ||
                       message.rfind("Mismatched braces", 0) == 0) {
                // A node: its node line, with its id.
                EXPECT_EQ(text.rfind("    ", 0), 0u);
                // A node line looks like "    Noise 2 : fBm Color": four spaces, then a name and
                // id, then " : " before the component.
                EXPECT_NE(text.find(" : "), std::string::npos);
            } else if (message.rfind("tweak \"", 0) == 0 &&
                       std::regex_search(message, part, quoted)) {
                // The tweak's name is whatever follows the first " : ", and 3 is the length of
                // that separator. The rest of the line is compared whole, so a name with spaces in
                // it works too.
                EXPECT_EQ(text.substr(text.find(" : ") + 3), part[1].str());
            } else if (std::regex_search(message, part, quoted)) {
                // For a control or keyword the quoted name has to be the first word of the line,
                // however far it is indented.
                EXPECT_EQ(FirstWord(text), part[1].str());
            } else {
                // "Name, Expecting ...", "Name: value ..." and "Name takes a ...":
                // the control's line.
                EXPECT_EQ(FirstWord(text), message.substr(0, message.find_first_of(",: ")));
            }
            ++placed;
        }
    }
    // Guards the pattern as well as the cases: if the form of the messages changed, located would
    // match nothing and the loop would check nothing.
    EXPECT_GE(placed, 12u);
}

TEST(QuintrelCheck, JsonHoldsTheSameProblems) {
    const std::string a = kData + "check/values_clamped.tdf";
    const std::string b = kData + "check/bad_value_without_search.tdf";
    // Two files go into one run, so the stored JSON also fixes how the problems of several files
    // are joined. Their paths become A and B to keep them apart.
    const ProcessResult run = RunProgram(kTool, {"check", "--json", a, b});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithFile(WithFile(run.out, a, "A"), b, "B"),
              ReadTextFile(kData + "check_json.expected"));
    const ProcessResult clean = RunProgram(kTool, {"check", "--json", kData + "check/clean.tdf"});
    EXPECT_EQ(clean.exitCode, 0);
    // A file without problems still gives valid JSON, an empty array, where the plain form prints
    // nothing.
    EXPECT_EQ(clean.out, "[]\n");
}

TEST(QuintrelCheck, TheExamplesHaveNoErrors) {
    std::vector<std::string> argv{"check"};
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() == ".tdf") {
            argv.push_back(entry.path().string());
        }
    }
    // Sorting starts after the first element so that "check" stays the subcommand. The files need
    // a fixed order because the stored text holds the output for them all in one piece.
    std::sort(argv.begin() + 1, argv.end());
    const ProcessResult run = RunProgram(kTool, argv);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Only the directory is replaced, so a line still says which example it is about, as in
    // "examples/wood.tdf".
    EXPECT_EQ(WithFile(run.out, kExamples, "examples"),
              ReadTextFile(kData + "check_examples.expected"));
}

// A component that answers NaN is named, once, at its node's line; the node
// that mixes it in is not blamed.
TEST(QuintrelCheck, NonFiniteValuesAreReported) {
    ScratchDirectory drive;
    const fs::path components = fs::path(drive.Path()) / "KVE/components/windows";
    fs::create_directories(components);
    // The scratch drive gets just the library that answers NaN and the colour library. They are
    // links, so the built files are used where they are.
    fs::create_symlink(std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/nan_value/test_nan_value.dll",
                       components / "test_nan_value.dll");
    fs::create_symlink(
        std::string(QUINTREL_DRIVE_C_DIR) + "/KVE/components/windows/quintrel_color.dll",
        components / "quintrel_color.dll");
    const std::string file = kData + "non_finite/nan_component.tdf";
    // The environment given here points the tool at the scratch drive for this run only.
    const ProcessResult run =
        RunProgram(kTool, {"check", file}, {{"QUINTREL_DRIVE_C", drive.Path()}});
    // A value that is not finite is a warning: exit 0 here, and 1 below once --werror is given.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(WithFile(run.out, file, "FILE"),
              ReadTextFile(kData + "non_finite/nan_component.expected"));
    const ProcessResult strict =
        RunProgram(kTool, {"check", "--werror", file}, {{"QUINTREL_DRIVE_C", drive.Path()}});
    EXPECT_EQ(strict.exitCode, 1);
}

// QUINTREL_COMPONENTS is read after the fixed directory, here an empty
// drive C: the components it names are the ones check judges with.
TEST(QuintrelCheck, ReadsTheComponentsPath) {
    ScratchDirectory drive;
    const std::string buildComponents =
        std::string(QUINTREL_DRIVE_C_DIR) + "/KVE/components/windows";
    const std::string file = kExamples + "/wood.tdf";
    // The run on the usual drive is the reference: the run that gets its components through the
    // path must print the same.
    const ProcessResult usual = RunProgram(kTool, {"check", file});
    ASSERT_EQ(usual.exitCode, 0) << usual.out;

    // With an empty drive and no components path the same file has to draw "is not installed".
    // This shows that the scratch drive really offers nothing, so the success of the next run can
    // only come from the path.
    const ProcessResult without =
        RunProgram(kTool, {"check", file},
                   {{"QUINTREL_DRIVE_C", drive.Path()}, {"QUINTREL_COMPONENTS", std::nullopt}});
    EXPECT_NE(without.out.find("is not installed"), std::string::npos) << without.out;

    // Directories are separated by a colon. The first one does not exist and has to be passed over
    // in silence, which is why standard error must be empty.
    const ProcessResult with =
        RunProgram(kTool, {"check", file},
                   {{"QUINTREL_DRIVE_C", drive.Path()},
                    {"QUINTREL_COMPONENTS", "/nonexistent:" + buildComponents}});
    EXPECT_EQ(with.exitCode, 0);
    EXPECT_EQ(with.out, usual.out);
    EXPECT_EQ(with.err, "");

    // The path now names two directories that exist, and both are needed. The stored text is the
    // one the test above gets with the same libraries linked into a drive.
    const std::string nan = kData + "non_finite/nan_component.tdf";
    const ProcessResult test =
        RunProgram(kTool, {"check", nan},
                   {{"QUINTREL_DRIVE_C", drive.Path()},
                    {"QUINTREL_COMPONENTS",
                     std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/nan_value:" + buildComponents}});
    EXPECT_EQ(WithFile(test.out, nan, "FILE"),
              ReadTextFile(kData + "non_finite/nan_component.expected"));
}

// Goes down into subdirectories of both trees, so a new .tdf file placed anywhere below them is
// picked up by the fmt test without being listed.
std::vector<fs::path> EveryTextureFile() {
    std::vector<fs::path> files;
    for (const std::string& root : {std::string(QUINTREL_TEST_DATA_DIR), kExamples}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() == ".tdf") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// fmt of every example and test file: a file that loads (placeholders
// included) gives text that fmt leaves as it is; one that does not load
// gives nothing and exit 1.
TEST(QuintrelFmt, FormattingAFormattedFileChangesNothing) {
    ScratchDirectory scratch;
    size_t formatted = 0;
    size_t refused = 0;
    for (const fs::path& file : EveryTextureFile()) {
        SCOPED_TRACE(file.string());
        const ProcessResult first = RunProgram(kTool, {"fmt", file});
        // A refused file must print nothing to standard output, because a user may have sent that
        // output to a file. The reason goes to standard error.
        if (first.exitCode != 0) {
            EXPECT_EQ(first.exitCode, 1);
            EXPECT_EQ(first.out, "");
            EXPECT_NE(first.err.find("left as it is"), std::string::npos) << first.err;
            ++refused;
            continue;
        }
        const std::string copy = scratch.File("formatted.tdf");
        // Opened as binary so that the bytes are those fmt printed. The unnamed stream is closed
        // at the end of this statement, so the next run reads a complete file; the copy of the
        // previous round is overwritten.
        std::ofstream(copy, std::ios::binary) << first.out;
        const ProcessResult again = RunProgram(kTool, {"fmt", copy});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.out, first.out);
        // Asks the same question through --check, which has to agree with the comparison of the
        // two outputs above.
        const ProcessResult checked = RunProgram(kTool, {"fmt", "--check", copy});
        EXPECT_EQ(checked.exitCode, 0) << checked.out;
        EXPECT_EQ(checked.out, "");
        ++formatted;
    }
    // Both branches need enough files: if fmt refused everything, or loaded everything, the loop
    // alone would not notice.
    EXPECT_GE(formatted, 30u);
    EXPECT_GE(refused, 8u);
}

// The examples are kept as fmt writes them, so that a change of the writer
// or of an example that leaves them otherwise shows here.
TEST(QuintrelFmt, TheExamplesAreCanonical) {
    std::vector<std::string> arguments = {"fmt", "--check"};
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() == ".tdf") {
            arguments.push_back(entry.path().string());
        }
    }
    // The count includes "fmt" and "--check", so 17 arguments mean at least 15 examples.
    ASSERT_GE(arguments.size(), 17u);
    const ProcessResult run = RunProgram(kTool, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

// A transform given in parts is written back in parts, with the digits it
// was given; one given as rows gets the fewest digits that read back as
// the same matrix.
TEST(QuintrelFmt, KeepsTheFormOfATransform) {
    const ProcessResult run = RunProgram(kTool, {"fmt", kData + "fmt/transform_forms.tdf"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadTextFile(kData + "fmt/transform_forms.expected"));
}

TEST(QuintrelFmt, WritesTheDocumentsOwnText) {
    const std::string file = kData + "fmt/comment_and_spacing.tdf";
    const ProcessResult run = RunProgram(kTool, {"fmt", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadTextFile(kData + "fmt/comment_and_spacing.expected"));
    // The expected text is passed as a second file. It is canonical already, so only the first may
    // be named, yet one such file is enough for exit 1.
    const ProcessResult checked =
        RunProgram(kTool, {"fmt", "--check", file, kData + "fmt/comment_and_spacing.expected"});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_EQ(WithFile(checked.out, file, "FILE"), "FILE: not canonical\n");
}

TEST(QuintrelFmt, InPlaceRewritesOnlyWhatLoads) {
    ScratchDirectory scratch;
    const std::string file = scratch.File("texture.tdf");
    fs::copy_file(kData + "fmt/comment_and_spacing.tdf", file);
    // Mode 0640 is set on purpose, to see that the rewritten file keeps the permissions it had and
    // does not get those of a newly made file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ProcessResult run = RunProgram(kTool, {"fmt", "--in-place", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadTextFile(file), ReadTextFile(kData + "fmt/comment_and_spacing.expected"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);

    // The second half takes a file that does not load: the exit code is 1, the text stays as it
    // was, and the reason is compared with a stored one.
    const std::string bad = "check/bad_value_with_search.tdf";
    const std::string target = scratch.File("bad.tdf");
    fs::copy_file(kData + bad, target, fs::copy_options::overwrite_existing);
    run = RunProgram(kTool, {"fmt", "--in-place", target});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadTextFile(target), ReadTextFile(kData + bad));
    EXPECT_EQ(WithFile(run.err, target, "FILE"),
              ReadTextFile(kData + "fmt/bad_value_with_search.err"));
}

// A component that is not installed keeps its entry through fmt: the
// formatted file names it with its values, and check finds the same problems.
TEST(QuintrelFmt, KeepsTheEntryOfAComponentThatIsNotInstalled) {
    ScratchDirectory scratch;
    const std::string original = kData + "check/component_not_installed.tdf";
    const std::string file = scratch.File("texture.tdf");
    fs::copy_file(original, file);
    const ProcessResult run = RunProgram(kTool, {"fmt", "--in-place", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadTextFile(file);
    // The entry is searched for in two pieces, its beginning with the node line and its end with
    // the closing brace, so the lines of the transform between them are not fixed here.
    EXPECT_NE(text.find("    Noise 2 : fBmm Color\n    {\n        ZephData: 1, 0, 250\n"
                        "        Transform:\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("            Scale                : 1\n    }\n"), std::string::npos)
        << text;
    const ProcessResult before = RunProgram(kTool, {"check", original});
    // The outputs are compared with their line numbers, so this also shows that fmt did not move
    // the lines that have problems.
    const ProcessResult after = RunProgram(kTool, {"check", file});
    EXPECT_EQ(after.exitCode, before.exitCode);
    EXPECT_EQ(WithFile(after.out, file, "FILE"), WithFile(before.out, original, "FILE"));
}

// What --in-place rewrites: the file a symbolic link leads to (the link
// stays), every hard link of it alike, and only a regular file.
TEST(QuintrelFmt, InPlaceFollowsLinksAndRefusesWhatIsNoFile) {
    ScratchDirectory scratch;
    const std::string expected = ReadTextFile(kData + "fmt/comment_and_spacing.expected");
    const std::string file = scratch.File("texture.tdf");
    fs::copy_file(kData + "fmt/comment_and_spacing.tdf", file);
    const std::string symbolic = scratch.File("symbolic.tdf");
    const std::string hard = scratch.File("hard.tdf");
    // The target is relative and so is looked up beside the link, in the scratch directory.
    fs::create_symlink("texture.tdf", symbolic);
    fs::create_hard_link(file, hard);

    ProcessResult run = RunProgram(kTool, {"fmt", "--in-place", symbolic});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(symbolic));
    EXPECT_EQ(ReadTextFile(file), expected);
    // Two names share the file, texture.tdf and hard.tdf. Writing a new file and renaming it over
    // the old one would leave a count of 1 and the old text under the other name.
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_TRUE(fs::equivalent(file, hard));
    EXPECT_EQ(ReadTextFile(hard), expected);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 3);

    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here.
    // The tool therefore has to look at the kind of file before it opens it, or this run would
    // hang.
    const std::string fifo = scratch.File("fifo.tdf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The first entry spells out its type so that the loop knows what the braces hold. The path
    // comes last in each list, which the check of the message relies on.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"fmt", fifo},
                                                      {"fmt", "--check", fifo},
                                                      {"fmt", "--in-place", fifo},
                                                      {"fmt", "--in-place", scratch.Path()}}) {
        run = RunProgram(kTool, arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(WithFile(run.err, arguments.back(), "FILE"),
                  std::string("quintrel fmt: FILE: not a regular file (") +
                      (arguments.back() == fifo ? "a FIFO" : "a directory") + "); left as it is\n");
    }
}

// A file its user may not write is left alone, though the directory would
// let a new file be renamed over it. Run as another user when the test runs
// as root, who may write anything.
TEST(QuintrelFmt, InPlaceRefusesAFileTheUserMayNotWrite) {
    ScratchDirectory scratch;
    // Opened to everybody so that the directory is no obstacle, also for the other user: the
    // refusal can then come only from the mode of the file itself.
    fs::permissions(scratch.Path(), fs::perms::all);
    const std::string file = scratch.File("texture.tdf");
    fs::copy_file(kData + "fmt/comment_and_spacing.tdf", file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> arguments = {"fmt", "--in-place", file};
    std::string program = kTool;
    // Permission bits do not hold root back, so the test would prove nothing if the tool ran as
    // root.
    if (geteuid() == 0) {
        // Put in front of "fmt", so that the command becomes setpriv with its options, then the
        // tool, then the tool's own arguments. Clearing the groups keeps the new user from
        // inheriting rights through those of root.
        arguments.insert(arguments.begin(),
                         {"--reuid=65534", "--regid=65534", "--clear-groups", kTool});
        program = "/usr/bin/setpriv";
    }
    const ProcessResult run = RunProgram(program, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithFile(run.err, file, "FILE"),
              "quintrel fmt: FILE: you may not write it; left as it is\n");
    // The message alone is not enough: the text must be the one copied in, still not canonical.
    EXPECT_EQ(ReadTextFile(file), ReadTextFile(kData + "fmt/comment_and_spacing.tdf"));
}

// new, for each kind with and without a component: a texture that check
// finds nothing to say about, in canonical form, with the component linked
// where the kind wants it.
TEST(QuintrelNew, EachKindMakesACleanCanonicalTexture) {
    // One call of new and what its file should hold. The node lines are joined with a "|" after
    // each, so their number and order are checked in a single comparison.
    struct Case {
        std::string kind;       // empty: the default
        std::string component;  // empty: none
        std::string nodes;      // the node lines, in order
        std::string type;
    };
    const std::vector<Case> cases = {
        {"", "", "Shader 1 : Torvelle_Shader Color|", "Shaded"},
        {"shaded", "Patterns/Checker",
         "Shader 1 : Torvelle_Shader Color|Patterns 2 : Checker Color|", "Shaded"},
        {"color", "", "Noise 1 : fBm Color|", "Color"},
        {"color", "Patterns/Bricks", "Patterns 1 : Bricks Color|", "Color"},
        {"percent", "", "Noise 1 : fBm Percent|", "Percent"},
        {"percent", "Color/Gradient", "Color 1 : Gradient Percent|", "Percent"},
        {"bump", "", "Noise 1 : fBm Bump|", "Bump"},
        {"bump", "Patterns/Wood", "Patterns 1 : Wood Bump|", "Bump"},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.component);
        // Each case needs a name of its own, since new refuses a file that exists. Shaded with
        // Patterns/Checker gives new_shaded_Checker.tdf, and the case with neither gives
        // new__.tdf.
        const std::string file = scratch.File("new_" + c.kind + "_" +
                                              fs::path(c.component).filename().string() + ".tdf");
        std::vector<std::string> arguments = {"new", file};
        // The option is left out when the kind is empty, so that case tests the default and not an
        // empty value.
        if (!c.kind.empty()) {
            arguments.insert(arguments.end(), {"--kind", c.kind});
        }
        if (!c.component.empty()) {
            arguments.insert(arguments.end(), {"--component", c.component});
        }
        const ProcessResult made = RunProgram(kTool, arguments);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        // On success nothing is printed, on either stream.
        EXPECT_EQ(made.out + made.err, "");
        const ProcessResult checked = RunProgram(kTool, {"check", "--werror", file});
        EXPECT_EQ(checked.exitCode, 0);
        EXPECT_EQ(checked.out, "");
        const ProcessResult formatted = RunProgram(kTool, {"fmt", "--check", file});
        EXPECT_EQ(formatted.exitCode, 0) << formatted.out << formatted.err;

        const std::string text = ReadTextFile(file);
        std::string nodes;
        for (const std::string& line : Lines(text)) {
            // Picks the lines indented by exactly four spaces that hold " : ". Controls inside a
            // node are indented further, and braces have no " : ". The size is tested before
            // line[4] is read.
            if (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ' &&
                line.find(" : ") != std::string::npos) {
                nodes += line.substr(4) + "|";
            }
        }
        EXPECT_EQ(nodes, c.nodes);
        EXPECT_NE(text.find("\nType: " + c.type + "\n"), std::string::npos) << text;
        // Link_To 2 names the node with id 2, the component that new put after the shader. Only
        // the case that spells out "shaded" has one; the default makes a shader alone, so it must
        // have no link.
        const bool linked =
            text.find("Surface_Color        : Link_To 2 | Color\n") != std::string::npos;
        EXPECT_EQ(linked, c.kind == "shaded");
    }
}

// new never replaces a file unless told, and then keeps its mode.
TEST(QuintrelNew, ReplacesAFileOnlyWithForce) {
    ScratchDirectory scratch;
    const std::string file = scratch.File("texture.tdf");
    std::ofstream(file) << "mine\n";
    // Mode 0600, so that the check after --force can tell a kept mode from a default one.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ProcessResult run = RunProgram(kTool, {"new", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithFile(run.err, file, "FILE"),
              "quintrel new: FILE: exists; give --force to replace it\n");
    EXPECT_EQ(ReadTextFile(file), "mine\n");

    run = RunProgram(kTool, {"new", "--force", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Searching backwards from position 0 can only match at the start, so this tests how the file
    // begins.
    EXPECT_EQ(ReadTextFile(file).rfind("Torvelle texture\n", 0), 0u);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // One entry means that no temporary file was left beside the texture.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);
}

TEST(QuintrelInfo, DescribesTheTexture) {
    struct Case {
        std::string file;
        std::vector<std::string> flags;
        std::string expected;
    };
    const Case cases[] = {
        {kExamples + "/brick_wall.tdf", {}, "info/brick_wall.txt"},
        {kExamples + "/brick_wall.tdf", {"--json"}, "info/brick_wall.json"},
        {kExamples + "/missing_component.tdf", {}, "info/missing_component.txt"},
        {kData + "info/tweaks_and_triggers.tdf", {}, "info/tweaks_and_triggers.txt"},
        {kData + "info/tweaks_and_triggers.tdf", {"--json"}, "info/tweaks_and_triggers.json"},
    };
    for (const Case& c : cases) {
        // Traced by the stored file and not by the input, as the same texture appears twice, once
        // plain and once with --json.
        SCOPED_TRACE(c.expected);
        std::vector<std::string> argv{"info", c.file};
        argv.insert(argv.end(), c.flags.begin(), c.flags.end());
        const ProcessResult run = RunProgram(kTool, argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, ReadTextFile(kData + c.expected));
    }
    // A texture that does not load gives no partial description: standard output stays empty, and
    // the error names the line before the closing message.
    const std::string bad = kData + "check/bad_value_with_search.tdf";
    const ProcessResult run = RunProgram(kTool, {"info", bad});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        WithFile(run.err, bad, "FILE"),
        "FILE:44: error: Scale, Expecting a decimal number\nquintrel info: FILE: not loaded\n");
}

TEST(QuintrelGraph, DrawsNodesLinksTweaksAndTriggers) {
    for (const std::string& name :
         {std::string("brick_wall"), std::string("tweaks_and_triggers")}) {
        SCOPED_TRACE(name);
        const std::string file = name == "brick_wall" ? kExamples + "/brick_wall.tdf"
                                                      : kData + "info/tweaks_and_triggers.tdf";
        const ProcessResult run = RunProgram(kTool, {"graph", file});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, ReadTextFile(kData + "graph/" + name + ".dot"));
        // The same graph is written a second time with -o. The file has to hold exactly what went
        // to standard output.
        ScratchDirectory scratch;
        const ProcessResult written =
            RunProgram(kTool, {"graph", file, "-o", scratch.File("g.dot")});
        EXPECT_EQ(written.exitCode, 0);
        EXPECT_EQ(ReadTextFile(scratch.File("g.dot")), run.out);
    }
}

TEST(QuintrelGraph, PicturesGoThroughGraphviz) {
    ScratchDirectory scratch;
    const std::string file = kExamples + "/brick_wall.tdf";
    // Graphviz may not be installed where the tests run, so the pictures are checked only if the
    // shell finds dot. The failure case further down needs no dot and runs either way.
    if (RunProgram("/bin/sh", {"-c", "command -v dot"}).exitCode == 0) {
        const ProcessResult svg = RunProgram(kTool, {"graph", file, "-o", scratch.File("g.svg")});
        EXPECT_EQ(svg.exitCode, 0) << svg.err;
        EXPECT_NE(ReadTextFile(scratch.File("g.svg")).find("<svg"), std::string::npos);
        const ProcessResult png = RunProgram(kTool, {"graph", file, "-o", scratch.File("g.png")});
        EXPECT_EQ(png.exitCode, 0) << png.err;
        // A PNG file starts with a byte that is not text, followed by the letters PNG, hence three
        // characters from position 1.
        EXPECT_EQ(ReadTextFile(scratch.File("g.png")).substr(1, 3), "PNG");
    }
    // Without dot on the path: a clear reason, no picture, no leftovers.
    const ProcessResult missing = RunProgram(kTool, {"graph", file, "-o", scratch.File("none.svg")},
                                             {{"PATH", scratch.Path()}});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "quintrel graph: Graphviz's dot program is not installed (Debian package "
              "graphviz); write a .dot file instead\n");
    EXPECT_FALSE(fs::exists(scratch.File("none.svg")));
    // The intermediate dot file must be gone after the failure too, not only the picture.
    EXPECT_FALSE(fs::exists(scratch.File("none.svg.dot.tmp")));
}

TEST(QuintrelComponents, ListsClassesComponentsAndControls) {
    const ProcessResult text = RunProgram(kTool, {"components", "Color"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The listing names where the libraries lie, so the directory of the build is replaced before
    // comparing.
    EXPECT_EQ(WithFile(text.out, QUINTREL_DRIVE_C_DIR, "C:"),
              ReadTextFile(kData + "components/color.txt"));
    const ProcessResult json = RunProgram(kTool, {"components", "--json", "Examples"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, ReadTextFile(kData + "components/examples.json"));
    // Without a class the listing covers all the libraries; only their names are looked for, so a
    // new component does not break this part.
    const ProcessResult all = RunProgram(kTool, {"components"});
    EXPECT_EQ(all.exitCode, 0);
    for (const char* library :
         {"null.dll", "quintrel_noise.dll", "quintrel_patterns.dll", "quintrel_color.dll",
          "quintrel_space.dll", "quintrel_animation.dll"}) {
        EXPECT_NE(all.out.find(library), std::string::npos) << library;
    }
    // A misspelt class is an error with a suggestion, not an empty listing.
    const ProcessResult unknown = RunProgram(kTool, {"components", "Noize"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(
        unknown.err,
        "quintrel components: no installed component has the class Noize (did you mean Noise?)\n");
}

// A library that the engine does not add is listed with the reason.
TEST(QuintrelComponents, NamesTheLibrariesThatFailed) {
    ScratchDirectory drive;
    const fs::path components = fs::path(drive.Path()) / "KVE/components/windows";
    fs::create_directories(components);
    for (const char* library :
         {"no_SupportsType/test_no_SupportsType.dll", "init_fails/test_init_fails.dll",
          "negative_classes/test_negative_classes.dll",
          "interface_newer/test_interface_newer.dll"}) {
        // Only the file name is kept, so the libraries lie side by side in one folder although
        // they come from different directories.
        fs::create_symlink(std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/" + library,
                           components / fs::path(library).filename());
    }
    // Has the extension of a library but plain text inside, so it is tried and fails to load.
    std::ofstream(components / "text.dll") << "not a library\n";
    const ProcessResult run =
        RunProgram(kTool, {"components"}, {{"QUINTREL_DRIVE_C", drive.Path()}});
    // Libraries that failed are part of the listing and do not make the command itself fail.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "failed libraries:");
    // The heading is taken off before sorting, which would otherwise move it among the entries.
    lines.erase(lines.begin());
    std::sort(lines.begin(), lines.end());
    // Refused for its version alone, with the engine's own reason.
    const std::regex newer(
        "  C:/KVE/components/windows/test_interface_newer\\.dll: built for component interface "
        "version ([0-9]+), this engine serves version ([0-9]+)");
    std::smatch versions;
    ASSERT_GE(lines.size(), 2u);
    // After sorting, test_interface_newer.dll stands second, between test_init_fails.dll and
    // test_negative_classes.dll. A library added to this test with a name that sorts earlier would
    // shift it.
    ASSERT_TRUE(std::regex_match(lines[1], versions, newer)) << lines[1];
    // The numbers are read from the message, so the test survives a change of version: the library
    // has to be exactly one ahead of the engine.
    EXPECT_EQ(std::stoi(versions[1]), std::stoi(versions[2]) + 1);
    // Removed because its line holds version numbers; the remaining four can then be compared word
    // for word.
    lines.erase(lines.begin() + 1);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "  C:/KVE/components/windows/test_init_fails.dll: added, but it offers no component",
            "  C:/KVE/components/windows/test_negative_classes.dll: Invalid class count -1",
            "  C:/KVE/components/windows/test_no_SupportsType.dll: lacks the export "
            "QMComp_SupportsType",
            "  C:/KVE/components/windows/text.dll: does not load as a shared library (or a "
            "library it needs is missing)",
        }));
}

// The libraries of QUINTREL_COMPONENTS are listed from where they are, with
// forward slashes (the registry joins folder and file with a backslash), and
// the fixed directory (an empty drive C) gives none.
TEST(QuintrelComponents, ListsTheComponentsPath) {
    ScratchDirectory drive;
    const std::string nan = std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/nan_value";
    const ProcessResult run = RunProgram(
        kTool, {"components"}, {{"QUINTREL_DRIVE_C", drive.Path()}, {"QUINTREL_COMPONENTS", nan}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> libraries;
    for (const std::string& line : Lines(run.out)) {
        if (line.rfind("library ", 0) == 0) {
            // Drops the 8 characters of "library " and keeps the path.
            libraries.push_back(line.substr(8));
        }
    }
    // Compared as a whole list, so a library from any other place would fail the test as well.
    EXPECT_EQ(libraries, std::vector<std::string>{nan + "/test_nan_value.dll"}) << run.out;
}

TEST(QuintrelCommandLine, EverySubcommandHasHelp) {
    for (const char* sub : {"check", "fmt", "new", "info", "graph", "components", "plugin-check"}) {
        SCOPED_TRACE(sub);
        const ProcessResult run = RunProgram(kTool, {sub, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find(std::string("Usage: quintrel ") + sub), std::string::npos)
            << run.out;
        EXPECT_EQ(run.err, "");
    }
    const ProcessResult top = RunProgram(kTool, {"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("plugin-check"), std::string::npos);
}

// Bad command lines: exit 2 and one line that says why.
TEST(QuintrelCommandLine, BadCommandLinesExitTwo) {
    // Each line of the table holds the arguments, then " | ", then the message expected on
    // standard error. Empty lines and those that start with "#" are skipped.
    std::istringstream table(ReadTextFile(kData + "bad_command_lines.txt"));
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        SCOPED_TRACE(line);
        std::vector<std::string> argv;
        // The arguments are split at white space without any quoting, so none can contain a space.
        // A line that starts with " | " runs the tool with no arguments.
        std::istringstream words(line.substr(0, bar));
        for (std::string word; words >> word;) {
            argv.push_back(word);
        }
        const ProcessResult run = RunProgram(kTool, argv);
        EXPECT_EQ(run.exitCode, 2);
        // The message begins 3 characters after the position found, the length of " | ". The
        // newline is added because reading the table took it away.
        EXPECT_EQ(run.err, line.substr(bar + 3) + "\n");
        EXPECT_EQ(run.out, "");
        ++cases;
    }
    // An empty table would leave the loop without a single run.
    EXPECT_GE(cases, 6);
}

}  // namespace
