// Writes the default studio environment of the physically based look as an
// OpenEXR file: run at build time, so no picture is downloaded or kept in
// the sources.

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <vector>

#include "host/studio_environment.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_studio_environment OUT.exr\n", stderr);
        return 2;
    }
    const std::vector<float> pixels =
        host::StudioEnvironment(host::kStudioWidth, host::kStudioHeight);
    auto out = OIIO::ImageOutput::create(argv[1]);
    OIIO::ImageSpec header(host::kStudioWidth, host::kStudioHeight, 3, OIIO::TypeDesc::HALF);
    header.attribute("oiio:ColorSpace", "Linear");
    header.attribute("compression", "zip");
    if (!out || !out->open(argv[1], header) ||
        !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) || !out->close()) {
        std::fprintf(stderr, "make_studio_environment: cannot write %s: %s\n", argv[1],
                     out ? out->geterror().c_str() : OIIO::geterror().c_str());
        return 1;
    }
    return 0;
}
