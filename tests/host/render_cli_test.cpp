// quintrel-render as a user runs it: command-line errors, help and version,
// renders through the probe shader library (which answers with what the
// renderer functions gave it) and through libquintrelMR.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/host/cli_runner.h"

namespace {

using host_test::DecodedImage;
using host_test::EnvironmentChanges;
using host_test::ProcessResult;
using host_test::ReadImage;
using host_test::ReadTextFile;
using host_test::RunProgram;
using host_test::ScratchDirectory;

// The program, the probe library and the data directory reach this file as string macros, so the
// build has to define them before the file compiles. The tests never link the renderer; they see
// it through its exit status, its two output streams and the images it writes.
const std::string kRender = QUINTREL_RENDER;
const std::string kProbe = QUINTREL_PROBE_SHADER;
const std::string kData = std::string(QUINTREL_TEST_DATA_DIR) + "/host/";
// RGBA bytes of a pixel whose ray hit nothing. The image loops use this colour to tell misses from
// hits, so a shader result with exactly these four bytes would be counted as a miss; the colours
// the tests expect on an object must stay clear of it.
constexpr uint8_t kBackground[4] = {51, 51, 64, 255};

// Splits on white space alone, with no quoting, so a word cannot contain a blank. Two apostrophes
// stand for an empty argument, which splitting could not produce otherwise: the text "--source ''
// -v" gives three words, the second of them empty.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word == "''" ? "" : word);
    }
    return words;
}

// Compares alpha as well as colour, so the pointer must have four readable bytes behind it.
bool IsBackground(const uint8_t* pixel) {
    return std::equal(pixel, pixel + 4, kBackground);
}

// Bad command lines: each case names its exit status, the arguments and the
// one-line reason printed after the program's prefix.
TEST(RenderCommandLine, BadOptionsGiveOneLineReason) {
    // Each row of the table reads "status | arguments | message". Blank lines are skipped, and so
    // are lines with # in the first column; a # further along is ordinary text.
    std::istringstream table(ReadTextFile(kData + "bad_options.txt"));
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // With no bar at all, first is npos and first + 1 wraps to 0, so the second search covers
        // the whole line and finds nothing either. The single assertion on second therefore
        // catches rows with no bar as well as rows with one.
        const size_t first = line.find('|');
        const size_t second = line.find('|', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        // std::stoi skips leading blanks and stops at the blank before the bar, so the status
        // column may be padded. A row that does not begin with a number makes it throw, which ends
        // the test as a failure.
        const int exitCode = std::stoi(line.substr(0, first));
        const std::string arguments = line.substr(first + 1, second - first - 1);
        // Blanks after the second bar are dropped, but blanks at the end of the row stay part of
        // the expected message. A row needs some text here: with nothing but blanks,
        // find_first_not_of returns npos and substr throws.
        const std::string message = line.substr(line.find_first_not_of(' ', second + 1));
        SCOPED_TRACE(arguments);
        ScratchDirectory scratch;
        // The output option goes before the words of the row, so a row can end in an option whose
        // value is missing without "-o" being taken for that value.
        std::vector<std::string> argv{"-o", scratch.File("out.png")};
        for (const std::string& word : Words(arguments)) {
            argv.push_back(word);
        }
        const ProcessResult run = RunProgram(kRender, argv);
        EXPECT_EQ(run.exitCode, exitCode);
        // The whole stream is compared, so a second line, a usage text or a missing newline fails
        // the row just as a different reason does.
        EXPECT_EQ(run.err, "quintrel-render: " + message + "\n");
        EXPECT_EQ(run.out, "");
        // A refused command line must also leave no output file behind, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("out.png")));
        ++cases;
    }
    // An empty table would run the loop zero times and pass without having tested a thing.
    EXPECT_GT(cases, 0) << "no cases read from bad_options.txt";
}

TEST(RenderCommandLine, HelpAndVersion) {
    const std::string help = ReadTextFile(kData + "help.txt");
    // An empty expectation would be met by a program that prints nothing, so the data file has to
    // be there and have content before the comparison means something.
    ASSERT_FALSE(help.empty());
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        // Another option with its value stands in front, so help has to be honoured wherever it
        // appears on the line, not just as the first argument.
        const ProcessResult run = RunProgram(kRender, {"--threads", "2", option});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, help);
        EXPECT_EQ(run.err, "");
    }
    const ProcessResult run = RunProgram(kRender, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("quintrel-render ") + QUINTREL_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

// Pixel centres whose primary ray meets the object, computed from the
// camera's placement alone: the eye at distance 4 from the origin, a vertical
// field of view with tan(half) = 1/3, the unit sphere at the origin or the
// plane z = 0 holding a square of half-size 2 turned by 30 degrees.
int ExpectedCoverage(int width, int height, bool plane) {
    // The conversion to double comes before the division; as integers, 48 / 32 would give 1
    // instead of 1.5.
    const double aspect = double(width) / height;
    int covered = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The ray direction is (dx, dy, -1). Adding 0.5 aims at the pixel's centre, and the
            // range -1 to 1 is scaled by tan(half) = 1/3 and, across, by the aspect. In a 64 x 64
            // image x = 63 gives (127 / 64 - 1) / 3 = 0.328.
            const double dx = (2.0 * (x + 0.5) / width - 1.0) / 3.0 * aspect;
            // Image rows count down from the top while y in space points up, so the row is
            // flipped: y = 0 of 64 takes the place of 63 and gives +0.328.
            const double dy = (2.0 * (height - 1 - y + 0.5) / height - 1.0) / 3.0;
            if (plane) {
                // The plane lies 4 units in front of the eye, so the ray meets it at 4 times its
                // direction. At 64 x 64 the outermost centres land at 1.3125; in the corner the
                // turned coordinate is 1.3125 * (0.866 + 0.5) = 1.793, still within 2, so the
                // square fills the image and the count is 4096.
                const double px = 4.0 * dx;
                const double py = 4.0 * dy;
                const double c = std::cos(M_PI / 6.0);
                const double s = std::sin(M_PI / 6.0);
                // Turning the hit point back by 30 degrees makes the square's sides parallel to
                // the axes, so two range tests decide. The bool adds 0 or 1 to the count.
                covered += std::fabs(c * px + s * py) <= 2.0 && std::fabs(-s * px + c * py) <= 2.0;
            } else {
                // Distance from the centre to the ray line below the radius.
                const double lengthSquared = dx * dx + dy * dy + 1.0;
                covered += 16.0 * (dx * dx + dy * dy) / lengthSquared < 1.0;
            }
        }
    }
    return covered;
}

// One run of the probe: the arguments are appended to the options all cases share, and check is
// called for the pixels that differ from the background, so it need not deal with misses.
struct ProbeCase {
    const char* name;
    std::vector<std::string> arguments;
    // Checks one covered pixel at (x, y) of a 64 x 64 image.
    std::function<void(int x, int y, const uint8_t* pixel)> check;
};

// The ramp's value at the centre of column x, as a byte. It is tied to a width of 64: column 0
// gives 0.5 / 64 * 255 = 1.99, so 2, and column 63 gives 253; the ends 0 and 255 are not reached.
int RampByte(int x) {
    return static_cast<int>(std::lround((x + 0.5) / 64.0 * 255.0));
}

// A difference of 1 is accepted because values such as 127.5 may round either way. The parameters
// are int so that a failure prints numbers; uint8_t would be printed as characters.
void ExpectByte(int actual, int expected, int x, int y, int channel) {
    EXPECT_NEAR(actual, expected, 1) << "pixel " << x << "," << y << " channel " << channel;
}

TEST(RenderProbe, RendererFunctionsAsTheLibrarySeesThem) {
    const ProbeCase cases[] = {
        {"static value",
         {"--source", "0", "--tweak", "t=0.25"},
         [](int x, int y, const uint8_t* p) {
             // 0.25 * 255 = 63.75, which rounds to 64 in all three colour channels.
             for (int c = 0; c < 3; ++c) ExpectByte(p[c], 64, x, y, c);
         }},
        {"value connected to the ramp",
         {"--source", "0", "--ramp-tweak", "t"},
         [](int x, int y, const uint8_t* p) {
             for (int c = 0; c < 3; ++c) ExpectByte(p[c], RampByte(x), x, y, c);
         }},
        {"static colour",
         {"--source", "1", "--tweak-color", "t=1,0.5,0"},
         [](int x, int y, const uint8_t* p) {
             ExpectByte(p[0], 255, x, y, 0);
             ExpectByte(p[1], 128, x, y, 1);
             ExpectByte(p[2], 0, x, y, 2);
         }},
        {"colour connected to the ramp",
         {"--source", "1", "--ramp-tweak", "t"},
         [](int x, int y, const uint8_t* p) {
             for (int c = 0; c < 3; ++c) ExpectByte(p[c], RampByte(x), x, y, c);
         }},
        {"raster space",
         {"--source", "3"},
         [](int x, int y, const uint8_t* p) {
             ExpectByte(p[0], RampByte(x), x, y, 0);
             // The raster y the shader sees counts from the bottom, the image row from the top,
             // hence 63 - y: the top row expects 253 in green.
             ExpectByte(p[1], RampByte(63 - y), x, y, 1);
             // Depth 3 to 4 in front of the eye, over 8.
             EXPECT_GE(p[2], 95);
             // 3 / 8 * 255 = 95.6 and 4 / 8 * 255 = 127.5, so the two bounds hold whether the byte
             // was cut off or rounded.
             EXPECT_LE(p[2], 128);
         }},
        {"object space",
         {"--source", "2"},
         [](int x, int y, const uint8_t* p) {
             double lengthSquared = 0.0;
             for (int c = 0; c < 3; ++c) {
                 // Undoes the probe's packing of -2 to 2 into a byte: 0 is -2, 255 is +2 and the
                 // middle, 128, is about 0. One step is 4 / 255 = 0.016, so rounding three
                 // channels moves the length by far less than the 0.06 allowed around the radius
                 // of 2.
                 const double v = (p[c] / 255.0 - 0.5) * 4.0;
                 lengthSquared += v * v;
             }
             EXPECT_NEAR(std::sqrt(lengthSquared), 2.0, 0.06) << "pixel " << x << "," << y;
         }},
        {"object space of the plane",
         {"--source", "2", "--object", "plane"},
         [](int x, int y, const uint8_t* p) { ExpectByte(p[2], 128, x, y, 2); }},
        {"camera space direction",
         {"--source", "4"},
         [](int x, int y, const uint8_t* p) {
             // The centre of this pixel is half a pixel off the axis, where x and y of the
             // direction are about 0.005 in size. That still packs to the middle byte within the
             // tolerance of 1.
             if (x == 32 && y == 32) {
                 ExpectByte(p[0], 128, x, y, 0);
                 ExpectByte(p[1], 128, x, y, 1);
             }
             // At the edge of the sphere the unit direction still has z = -0.968. With -1 packed
             // as 0 and 0 as 128 that comes to about 4, so the bound of 8 holds over the whole
             // object.
             EXPECT_LT(p[2], 8) << "looking down -Z";
         }},
    };
    for (const ProbeCase& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDirectory scratch;
        std::vector<std::string> argv{
            "probe.tdf", "--library", kProbe, "--res", "64",
            "64",        "-t",        "3",    "-o",    scratch.File("probe.png")};
        argv.insert(argv.end(), k.arguments.begin(), k.arguments.end());
        const ProcessResult run = RunProgram(kRender, argv);
        // A fatal assertion returns from the test body, so a failed run ends the remaining cases
        // too; without an image there is nothing further to compare.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The file name reached the library through the tag database, and
        // the record came back through the user pointer and was released.
        EXPECT_EQ(run.err, "info: probe: file probe.tdf\ninfo: probe: exit\n");
        const DecodedImage image = ReadImage(scratch.File("probe.png"));
        ASSERT_TRUE(image.valid) << image.error;
        // The size is settled before the loops, which address pixels up to 63, 63 and rely on the
        // ramp's width of 64.
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 64);
        int covered = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* pixel = image.Pixel(x, y);
                if (IsBackground(pixel)) {
                    continue;
                }
                ++covered;
                EXPECT_EQ(pixel[3], 255);
                k.check(x, y, pixel);
            }
            if (HasFailure()) {
                break;  // one row of mismatches tells enough
            }
        }
        // The formula for the expected count is picked from the case's own arguments, so a new
        // case on the plane needs no further flag.
        const bool plane =
            std::find(k.arguments.begin(), k.arguments.end(), "plane") != k.arguments.end();
        // Rays that graze the outline may fall either way through rounding, which is what the
        // margin of 2 pixels is for. The count also catches an object that is missing, since then
        // no pixel would have reached check.
        EXPECT_NEAR(covered, ExpectedCoverage(64, 64, plane), 2);
    }
}

// Every option lands in its field of the parameter block, the last of a
// repeated option counts, and tweak overrides take the slots in the order
// their names first appear.
TEST(RenderProbe, OptionsFillTheParameterBlock) {
    ScratchDirectory scratch;
    // The list mixes awkward values on purpose of coverage: negative numbers that begin like
    // options, a plus sign, an exponent and names with a blank. "--space" ends as camera, its
    // second value. "gain" is set first as a number and later as a colour, so it keeps the first
    // slot with the colour, followed by tint and wave.
    const ProcessResult run = RunProgram(kRender, {"--library",
                                                   kProbe,
                                                   "--res",
                                                   "4",
                                                   "4",
                                                   "-o",
                                                   scratch.File("p.png"),
                                                   "-v",
                                                   "1",
                                                   "--convert",
                                                   "percent",
                                                   "--source",
                                                   "Alpha",
                                                   "--alpha",
                                                   "CC smoothness",
                                                   "--bump-scale",
                                                   "-2.5",
                                                   "--bump-size",
                                                   "+50",
                                                   "--scale",
                                                   "2",
                                                   "0.5",
                                                   "1e3",
                                                   "--space",
                                                   "world",
                                                   "--point",
                                                   "--coordinate",
                                                   "1",
                                                   "-2",
                                                   "3.25",
                                                   "--space",
                                                   "camera",
                                                   "--frame",
                                                   "12",
                                                   "--tweak",
                                                   "gain=0.5",
                                                   "--tweak-color",
                                                   "tint=1,0.5,0",
                                                   "--ramp-tweak",
                                                   "wave",
                                                   "--tweak-color",
                                                   "gain=0,0,1",
                                                   "wood grain.tdf"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // At this verbosity the probe reports the parameters it received on the error stream, so
    // comparing that text with the kept file checks the fields together, including those no option
    // touched if the report lists them.
    EXPECT_EQ(run.err, ReadTextFile(kData + "probe_parameters.txt"));
}

// The probe keeps the frame its set-up read and shades with it (frame / 10
// as grey), so each image shows the frame its instance was set up for.
TEST(RenderSequence, EachFrameGetsItsOwnSetUpAndFile) {
    // A file that must exist after the run and the grey at its centre. The grey follows from frame
    // / 10 * 255: frame 6 gives 153, frame 3 gives 76.5 and so 77, frame 10 gives 255.
    struct Frame {
        const char* file;
        int grey;
    };
    // The output is what "-o" receives, before a frame number is put in. The absent names are the
    // neighbours a wrong range or a wrong naming rule would create, such as the unnumbered name
    // itself.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string output;
        std::vector<Frame> frames;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"one frame keeps its name as given",
         {"--frame", "6"},
         "f.##.png",
         {{"f.##.png", 153}},
         {"f.06.png"}},
        {"an upper-case extension is PNG too", {"--frame", "6"}, "f.PNG", {{"f.PNG", 153}}, {}},
        {"hashes take the padded number",
         {"--frames", "3-4"},
         "f.##.png",
         {{"f.03.png", 77}, {"f.04.png", 102}},
         {"f.02.png", "f.05.png", "f.##.png"}},
        {"without hashes the number goes before the extension",
         {"--frames", "9-10"},
         "f.png",
         {{"f.0009.png", 230}, {"f.0010.png", 255}},
         {"f.png", "f.0011.png"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDirectory scratch;
        std::vector<std::string> argv{"probe.tdf", "--library", kProbe, "--res",
                                      "16",        "16",        "-t",   "2",
                                      "--source",  "5",         "-o",   scratch.File(k.output)};
        argv.insert(argv.end(), k.arguments.begin(), k.arguments.end());
        const ProcessResult run = RunProgram(kRender, argv);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string err;
        std::string wrote;
        for (const Frame& frame : k.frames) {
            // Set-up and release happen once per frame, so the pair of lines is expected once for
            // each file of the case. An instance kept across frames would print it too few times.
            err += "info: probe: file probe.tdf\ninfo: probe: exit\n";
            wrote += "wrote " + scratch.File(frame.file) + " ";
        }
        EXPECT_EQ(run.err, err);
        std::string actualWrote;
        std::istringstream out(run.out);
        for (std::string line; std::getline(out, line);) {
            if (line.rfind("wrote ", 0) == 0) {
                // Keeps the line up to and including the blank before the bracket, since the
                // details after it are not compared. Without " (" the search gives npos, npos + 1
                // is 0 and an empty string is added, so the comparison below fails.
                actualWrote += line.substr(0, line.find(" (") + 1);
            }
        }
        // The names are joined in the order printed, so files written out of frame order fail as
        // well.
        EXPECT_EQ(actualWrote, wrote);
        for (const Frame& frame : k.frames) {
            SCOPED_TRACE(frame.file);
            const DecodedImage image = ReadImage(scratch.File(frame.file));
            ASSERT_TRUE(image.valid) << image.error;
            // Pixel 8, 8 of 16 x 16 lies next to the axis and so on the sphere, well inside its
            // outline.
            const uint8_t* centre = image.Pixel(8, 8);
            for (int c = 0; c < 3; ++c) {
                ExpectByte(centre[c], frame.grey, 8, 8, c);
            }
        }
        for (const std::string& file : k.absent) {
            EXPECT_FALSE(std::filesystem::exists(scratch.File(file))) << file;
        }
    }
}

// What quintrel-render prints before the shader's own lines when the texture
// file it was given does not exist.
std::string NotLoaded(const std::string& file) {
    // Two lines come out: the failed open, which has the file name at both ends, and then the
    // program's own line with its prefix. The name must be spelled exactly as it was passed on the
    // command line.
    return file + ": error: Unable to open file: " + file + "\nquintrel-render: " + file +
           ": not loaded\n";
}

// libquintrelMR set up and torn down once per frame in one process: the same
// warnings each time, nothing left held, the same not-loaded image.
TEST(RenderSequence, ShaderLibrarySetsUpAgainPerFrame) {
    const std::string expected = ReadTextFile(kData + "missing_texture_verbose0.txt");
    ASSERT_FALSE(expected.empty());
    ScratchDirectory scratch;
    const ProcessResult run = RunProgram(kRender,
                                         {scratch.File("missing.tdf"), "--res", "24", "24",
                                          "--frames", "1-2", "-o", scratch.File("m.png")},
                                         {{"QUINTREL_DRIVE_C", scratch.Path()}});
    ASSERT_EQ(run.exitCode, 1) << run.err;
    // The texture is reported as not loaded once for the run, while the shader's warnings come
    // from its set-up and so appear twice, once per frame.
    EXPECT_EQ(run.err, NotLoaded(scratch.File("missing.tdf")) + expected + expected);
    const DecodedImage first = ReadImage(scratch.File("m.0001.png"));
    const DecodedImage second = ReadImage(scratch.File("m.0002.png"));
    ASSERT_TRUE(first.valid) << first.error;
    ASSERT_TRUE(second.valid) << second.error;
    const uint8_t* centre = first.Pixel(12, 12);
    // The background is not this green, so the test also shows that the ray hit the object.
    EXPECT_TRUE(centre[0] == 0 && centre[1] == 255 && centre[2] == 0);
    EXPECT_TRUE(first.rgba == second.rgba);
}

// Each name of --source and --alpha reaches the shader as the choice of that
// name: set-up at verbosity 2 reports the choice by its own name, whether or
// not the texture links that attribute.
TEST(RenderShaderLibrary, ChoiceNamesReachTheShader) {
    const char* const sources[] = {"Color",          "Bump",       "Color+Bump",   "Diffuse level",
                                   "Specular level", "Glossiness", "Reflectivity", "Metal level",
                                   "Anisotropy",     "Luminosity", "Transparency", "Alpha"};
    const char* const alphas[] = {"None",          "Diffuse level", "Specular level", "Glossiness",
                                  "Reflectivity",  "Metal level",   "Anisotropy",     "Luminosity",
                                  "Transparency",  "Environment",   "Alpha",          "CC level",
                                  "CC glossiness", "CC thickness",  "CC smoothness"};
    // Looks for the name in either of two messages, the one for a linked attribute and the one for
    // a missing one, so the test does not depend on what the texture links. The alpha choice
    // "None" is reported in lower case. The newline ends the name: without it a search for "Color"
    // would also accept "Color+Bump".
    const auto reports = [](const std::string& err, const std::string& name, bool alpha) {
        const std::string linked = alpha ? "info: .... alpha:: " : "info: ... source:: ";
        const std::string missing =
            alpha ? "warning: KVEsourcing alpha failed.. " : "warning: KVEsourcing failed.. ";
        const std::string shown = alpha && name == "None" ? "none" : name;
        return err.find(linked + shown + "\n") != std::string::npos ||
               err.find(missing + shown + "\n") != std::string::npos;
    };
    // There are 15 alpha names and 12 sources, so the sources start again: i = 12 pairs "Color"
    // with "CC glossiness". The loop has to run over the longer list, or names at its end would go
    // untested.
    for (size_t i = 0; i < std::size(alphas); ++i) {
        const std::string source = sources[i % std::size(sources)];
        const std::string alpha = alphas[i];
        SCOPED_TRACE(source + " / " + alpha);
        ScratchDirectory scratch;
        const ProcessResult run =
            RunProgram(kRender, {std::string(QUINTREL_EXAMPLES_DIR) + "/wood.tdf", "--res", "2",
                                 "2", "-t", "1", "-v", "2", "--source", source, "--alpha", alpha,
                                 "-o", scratch.File("out.png")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The combined choice is reported as its two parts, so Color is looked for as the source
        // and Bump as the end of some line.
        if (source == "Color+Bump") {
            EXPECT_TRUE(reports(run.err, "Color", false)) << run.err;
            EXPECT_NE(run.err.find("Bump\n"), std::string::npos) << run.err;
        } else {
            EXPECT_TRUE(reports(run.err, source, false)) << run.err;
        }
        EXPECT_TRUE(reports(run.err, alpha, true)) << run.err;
    }
}

// QUINTREL_COMPONENTS supplies component directories after the fixed one:
// with drive C empty, the build's components found through it render as
// they do from the fixed directory, and each directory that holds no
// library is warned about.
TEST(RenderShaderLibrary, ComponentsPathFindsComponents) {
    const std::string wood = std::string(QUINTREL_EXAMPLES_DIR) + "/wood.tdf";
    const std::string components = std::string(QUINTREL_DRIVE_C_DIR) + "/KVE/components/windows";
    ScratchDirectory scratch;
    // Texture, size and thread count are fixed here, so the two runs differ just in output file
    // and environment and their images can be compared byte for byte.
    const auto render = [&](const std::string& output, const EnvironmentChanges& environment) {
        return RunProgram(kRender, {wood, "--res", "24", "24", "-t", "2", "-o", output},
                          environment);
    };
    const ProcessResult fixed = render(scratch.File("fixed.png"), {});
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_EQ(fixed.err, "");
    // Drive C now points at the scratch directory. The search list has three entries: a directory
    // that does not exist, an empty one between the two colons, and the real one. The empty entry
    // must be passed over without a warning, which is why two blocks are expected and not three.
    const ProcessResult searched =
        render(scratch.File("searched.png"),
               {{"QUINTREL_DRIVE_C", scratch.Path()},
                {"QUINTREL_COMPONENTS", scratch.File("none") + "::" + components}});
    ASSERT_EQ(searched.exitCode, 0) << searched.err;
    EXPECT_EQ(searched.err,
              "warning: ------------------------------------\n"
              "warning: KVE failed to load libraries\n"
              "warning: KVE components path failed:: C:/KVE/components/windows/\n"
              "warning: ------------------------------------\n"
              "warning: ------------------------------------\n"
              "warning: KVE failed to load libraries\n"
              "warning: KVE components path failed:: " +
                  scratch.File("none") +
                  "\n"
                  "warning: ------------------------------------\n");
    const DecodedImage expected = ReadImage(scratch.File("fixed.png"));
    const DecodedImage actual = ReadImage(scratch.File("searched.png"));
    ASSERT_TRUE(expected.valid && actual.valid);
    EXPECT_TRUE(expected.rgba == actual.rgba);
}

// A component that answers NaN where the texture point's x is above 0 (red
// and blue; green stays): through QUINTREL_COMPONENTS, rendered on four
// threads at verbosity 4, those values read as 0 and the node reports them
// once.
TEST(RenderShaderLibrary, ANonFiniteComponentValueIsZeroAndReportedOnce) {
    ScratchDirectory scratch;
    const ProcessResult run = RunProgram(
        kRender,
        {kData + "not_a_number.tdf", "--res", "32", "32", "-t", "4", "-v", "4", "--object", "plane",
         "-o", scratch.File("nan.png")},
        {{"QUINTREL_COMPONENTS", std::string(QUINTREL_TEST_COMPONENTS_DIR) + "/not_a_number"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string report =
        "warning: KVEsource   :: Component  Broken - Own (color)\n"
        "warning: KVEseverity :: 2\n"
        "warning: KVEmessage  :: Evaluate returned a value that is not a finite number; it reads "
        "as 0\n";
    const size_t first = run.err.find(report);
    EXPECT_NE(first, std::string::npos) << run.err;
    // The search resumes one character after the first match, so a second report anywhere later in
    // the stream is found, including one from another thread.
    EXPECT_EQ(run.err.find(report, first + 1), std::string::npos) << run.err;
    const DecodedImage image = ReadImage(scratch.File("nan.png"));
    ASSERT_TRUE(image.valid) << image.error;
    int given = 0;
    int zeroed = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            if (IsBackground(p)) {
                continue;
            }
            ASSERT_EQ(p[1], 128) << "pixel " << x << "," << y;
            ASSERT_EQ(p[0], p[2]) << "pixel " << x << "," << y;
            // A value of 255 is what the component gave, 0 is a replaced NaN. Values in between
            // are counted in neither sum, which leaves room for pixels on the line x = 0 that may
            // mix both sides.
            given += p[0] == 255;
            zeroed += p[0] == 0;
        }
    }
    // Both halves of the plane must show up; otherwise an image that is zero throughout, or one
    // where no NaN arose, would pass.
    EXPECT_GT(given, 0);
    EXPECT_GT(zeroed, 0);
}

// A texture file that does not exist, at verbosity 0: the shader prints its
// warning blocks and every sample gets the not-loaded green.
TEST(RenderShaderLibrary, MissingTextureIsGreen) {
    // The two sizes differ in shape: 48 x 32 checks the aspect of the view, and 40 x 40 does not
    // divide evenly into tiles.
    struct Case {
        const char* object;
        int width;
        int height;
    };
    const std::string expected = ReadTextFile(kData + "missing_texture_verbose0.txt");
    ASSERT_FALSE(expected.empty());
    for (const Case& k : {Case{"sphere", 48, 32}, Case{"plane", 40, 40}}) {
        SCOPED_TRACE(k.object);
        ScratchDirectory scratch;
        // An empty drive C: no component libraries, whatever the build holds.
        const ProcessResult run = RunProgram(
            kRender,
            {scratch.File("missing.tdf"), "--object", k.object, "--res", std::to_string(k.width),
             std::to_string(k.height), "-t", "50", "-o", scratch.File("out.png")},
            {{"QUINTREL_DRIVE_C", scratch.Path()}});
        ASSERT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, NotLoaded(scratch.File("missing.tdf")) + expected);
        EXPECT_EQ(run.out.rfind("wrote " + scratch.File("out.png"), 0), 0u) << run.out;
        EXPECT_NE(run.out.find(" samples/s\n"), std::string::npos) << run.out;
        // More threads than 16-pixel tiles: only one thread per tile rendered.
        const int tiles = ((k.width + 15) / 16) * ((k.height + 15) / 16);
        EXPECT_NE(run.out.find(" with " + std::to_string(tiles) + " threads, "), std::string::npos)
            << run.out;
        const DecodedImage image = ReadImage(scratch.File("out.png"));
        ASSERT_TRUE(image.valid) << image.error;
        ASSERT_EQ(image.width, k.width);
        ASSERT_EQ(image.height, k.height);
        int green = 0;
        for (int y = 0; y < k.height; ++y) {
            for (int x = 0; x < k.width; ++x) {
                const uint8_t* p = image.Pixel(x, y);
                if (IsBackground(p)) {
                    continue;
                }
                ++green;
                ASSERT_TRUE(p[0] == 0 && p[1] == 255 && p[2] == 0 && p[3] == 255)
                    << "pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << ","
                    << int(p[2]) << "," << int(p[3]);
            }
        }
        // The first letter of the object's name selects the plane's formula, so a further object
        // starting with p would be counted as a plane.
        EXPECT_NEAR(green, ExpectedCoverage(k.width, k.height, k.object[0] == 'p'), 2);
    }
}

}  // namespace
