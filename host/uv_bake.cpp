/*
 * Shades a texture into the UV layout of chosen meshes. BakeUvLayout places the triangles in texel
 * space, bins them into square cells, and lets threads take one cell each: find the covering
 * triangle per sample, shade, average per texel. Once the cells are done, Pad spreads the results
 * outwards and the requested region is cut from the larger work area. Threads share the texel
 * arrays without a lock because no two cells hold the same texel; the overlap set has a mutex and
 * the sample count is atomic. DescribeOverlaps turns the collected pairs into a warning.
 */
#include "host/uv_bake.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace host {
namespace {

// Side of the square cells that bin the triangles and that the threads take.
constexpr int kCell = 16;

// A triangle's corners in texel space: x = u * width, y = (1 - v) * height.
struct UvTriangle {
    // Indices into the scene: the mesh, the triangle within it, and the instance whose placement
    // is used for shading.
    size_t mesh = 0;
    size_t face = 0;
    size_t instance = 0;
    double x[3] = {};
    double y[3] = {};
    double area = 0.0;  // twice the signed area
};

// The weights of the three corners at p; all >= 0 on or inside the edges.
// Both triangles of a shared edge compute the same value for it with the
// sign turned, so a point on the edge is inside both: no gaps.
void Weights(const UvTriangle& t, double px, double py, double w[3]) {
    // Twice the signed area of p with corners i and j. Dividing by t.area cancels the winding, so
    // mirrored islands also get positive weights inside. For corners (0,0), (4,0), (0,4) and p =
    // (1,1) the edges give 8, 4, 4 over an area of 16: weights 0.5, 0.25, 0.25.
    const auto edge = [&](int i, int j) {
        return (t.x[i] - px) * (t.y[j] - py) - (t.y[i] - py) * (t.x[j] - px);
    };
    w[0] = edge(1, 2) / t.area;
    w[1] = edge(2, 0) / t.area;
    w[2] = edge(0, 1) / t.area;
}

// Weights above this count as strictly inside, for overlaps: triangles that
// only share an edge or a corner do not overlap.
constexpr double kInsideMargin = 1e-9;

// Baked values, channels per texel, and which texels hold one.
struct Texels {
    int channels = 4;
    std::vector<float> values;
    std::vector<unsigned char> filled;

    // The index counts texels, not floats.
    float* At(size_t index) { return &values[index * static_cast<size_t>(channels)]; }
};

// Clamped to the image: columns 100 to 200 grown by 8 become 92 to 208, while an edge at 0 stays
// at 0.
ImageRegion Grow(const ImageRegion& r, int by, int width, int height) {
    return {std::max(r.x0 - by, 0), std::max(r.y0 - by, 0), std::min(r.x1 + by, width),
            std::min(r.y1 + by, height)};
}

// Extends the filled texels one ring per pass: a texel next to (8
// neighbours) filled ones takes the mean of their values, 0 in the alpha
// channels.
void Pad(Texels& texels, int width, int height, int passes, const std::vector<int>& alphaChannels) {
    const auto channels = static_cast<size_t>(texels.channels);
    // Each pass reads texels and writes next. Written in place, a texel filled early in the scan
    // would feed its right and lower neighbours in the same pass, and the ring would smear.
    Texels next = texels;
    std::vector<double> sum(channels);
    for (int pass = 0; pass < passes; ++pass) {
        bool grew = false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t index = static_cast<size_t>(y) * width + x;
                if (texels.filled[index] != 0) {
                    continue;
                }
                std::fill(sum.begin(), sum.end(), 0.0);
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width ||
                            ny >= height) {
                            continue;
                        }
                        const size_t neighbour = static_cast<size_t>(ny) * width + nx;
                        if (texels.filled[neighbour] != 0) {
                            const float* values = texels.At(neighbour);
                            for (size_t c = 0; c < channels; ++c) {
                                sum[c] += values[c];
                            }
                            ++count;
                        }
                    }
                }
                if (count > 0) {
                    float* values = next.At(index);
                    for (size_t c = 0; c < channels; ++c) {
                        values[c] = static_cast<float>(sum[c] / count);
                    }
                    // The bounds check matters because channel 3 of a three-channel texel would be
                    // the first value of the next texel.
                    for (int c : alphaChannels) {
                        if (c >= 0 && static_cast<size_t>(c) < channels) {
                            values[c] = 0.0f;
                        }
                    }
                    next.filled[index] = 1;
                    grew = true;
                }
            }
        }
        // Either all texels are filled or none is, so further passes would change nothing.
        if (!grew) {
            break;
        }
        texels = next;
    }
}

}  // namespace

BakeResult BakeUvLayout(const MeshScene& scene, const std::vector<size_t>& meshes,
                        const Camera& camera, const SampleShader& shader,
                        const BakeSettings& settings, const ProgressFunction& progress) {
    // At least one texel each way, whatever the settings say.
    const int width = std::max(settings.width, 1);
    const int height = std::max(settings.height, 1);
    const ImageRegion region = ResolveRegion(settings.region, width, height);
    // Padding reaches from texels outside the region into it.
    const ImageRegion work = Grow(region, std::max(settings.padding, 0), width, height);

    // Kept in the order of meshes, then faces. That order decides which triangle wins a sample
    // that several cover, so it must not depend on the threads.
    std::vector<UvTriangle> triangles;
    for (size_t mesh : meshes) {
        const Mesh& m = scene.meshes[mesh];
        // A mesh without the chosen UV set adds no triangles, and neither does one that no
        // instance places.
        if (settings.uvSet < 0 || static_cast<size_t>(settings.uvSet) >= m.uvSets.size()) {
            continue;
        }
        // The instance count serves as "not found"; the loop stops at the first instance of the
        // mesh.
        size_t placement = scene.instances.size();
        for (size_t i = 0; i < scene.instances.size() && placement == scene.instances.size(); ++i) {
            if (scene.instances[i].mesh == mesh) {
                placement = i;
            }
        }
        if (placement == scene.instances.size()) {
            continue;
        }
        const std::vector<MeshUv>& uvs = m.uvSets[static_cast<size_t>(settings.uvSet)];
        for (size_t face = 0; face < m.triangles.size(); ++face) {
            UvTriangle t;
            t.mesh = mesh;
            t.face = face;
            t.instance = placement;
            for (int c = 0; c < 3; ++c) {
                const MeshUv& uv = uvs[m.triangles[face][c]];
                t.x[c] = uv[0] * width;
                t.y[c] = (1.0 - uv[1]) * height;
            }
            t.area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
            // Weights divides by the area, so zero must not get through. Infinite or NaN UVs make
            // the area non-finite and drop out here too.
            if (std::isfinite(t.area) && t.area != 0.0) {
                triangles.push_back(t);
            }
        }
    }

    // Bin the triangles by the cells of the work area their bounds touch.
    const int columns = (work.Width() + kCell - 1) / kCell;
    // Rounded up so that a partial cell covers the rest: a height of 100 gives 7 rows, the last 4
    // texels high.
    const int rows = (work.Height() + kCell - 1) / kCell;
    // Lists of indices into triangles, ascending within each cell. Bounds may touch a cell the
    // triangle itself misses, so these are candidates only.
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(columns) * rows);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const UvTriangle& t = triangles[i];
        const double lowX = std::min({t.x[0], t.x[1], t.x[2]}) - work.x0;
        const double highX = std::max({t.x[0], t.x[1], t.x[2]}) - work.x0;
        const double lowY = std::min({t.y[0], t.y[1], t.y[2]}) - work.y0;
        const double highY = std::max({t.y[0], t.y[1], t.y[2]}) - work.y0;
        // Tested on doubles before the casts below, as converting a double too large for int is
        // undefined.
        if (!(highX >= 0.0 && highY >= 0.0 && lowX < work.Width() && lowY < work.Height())) {
            continue;
        }
        // The clamps keep the cells in range: in a work area 100 wide, bounds from -5 to 40 give
        // columns 0 to 2.
        const int c0 = static_cast<int>(std::max(lowX, 0.0)) / kCell;
        const int c1 = static_cast<int>(std::min(highX, work.Width() - 1.0)) / kCell;
        const int r0 = static_cast<int>(std::max(lowY, 0.0)) / kCell;
        const int r1 = static_cast<int>(std::min(highY, work.Height() - 1.0)) / kCell;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                cells[static_cast<size_t>(r) * columns + c].push_back(static_cast<uint32_t>(i));
            }
        }
    }

    const int channelCount = shader.ChannelCount();
    const auto channels = static_cast<size_t>(channelCount);
    Texels texels;
    texels.channels = channelCount;
    texels.values.assign(static_cast<size_t>(work.Width()) * work.Height() * channels, 0.0f);
    // Bytes rather than vector<bool>, whose packed bits would make threads on neighbouring texels
    // write the same memory.
    texels.filled.assign(static_cast<size_t>(work.Width()) * work.Height(), 0);
    std::mutex overlapMutex;
    // A pair seen at many samples or in several cells is held once, and iteration is in sorted
    // order.
    std::set<UvOverlap> overlaps;
    std::atomic<uint64_t> shadingSamples{0};
    const int n = std::max(settings.samplesPerSide, 1);

    // Runs on several threads at once. It only reads cells and triangles, and writes only the
    // texels of its own cell.
    const auto bakeCell = [&](int index) {
        const std::vector<uint32_t>& candidates = cells[static_cast<size_t>(index)];
        if (candidates.empty()) {
            return;
        }
        // With 7 columns, index 9 is column 2, row 1: the cell starts 32 texels right of and 16
        // below the work area's corner.
        const int x0 = work.x0 + (index % columns) * kCell;
        const int y0 = work.y0 + (index / columns) * kCell;
        std::set<UvOverlap> found;
        std::vector<uint32_t> strict;
        // The cell's samples in texel order and how many each texel has;
        // they are shaded in blocks and summed per texel in that order.
        std::vector<ShadingSample> samples;
        std::vector<std::pair<size_t, int>> texelSamples;  // texel index, samples
        for (int y = y0; y < std::min(y0 + kCell, work.y1); ++y) {
            for (int x = x0; x < std::min(x0 + kCell, work.x1); ++x) {
                int covered = 0;
                for (int sy = 0; sy < n; ++sy) {
                    for (int sx = 0; sx < n; ++sx) {
                        // Samples sit at the centres of an n by n grid: for n = 2, at 0.25 and
                        // 0.75 of the texel.
                        const double px = x + (sx + 0.5) / n;
                        const double py = y + (sy + 0.5) / n;
                        const UvTriangle* first = nullptr;
                        double firstWeights[3] = {};
                        strict.clear();
                        for (uint32_t candidate : candidates) {
                            const UvTriangle& t = triangles[candidate];
                            double w[3];
                            Weights(t, px, py, w);
                            // Written as a negation so that a NaN weight counts as outside.
                            if (!(w[0] >= 0.0 && w[1] >= 0.0 && w[2] >= 0.0)) {
                                continue;
                            }
                            // The first candidate in list order gives the sample its surface
                            // point. The loop still goes on, because the rest are needed to find
                            // overlaps.
                            if (first == nullptr) {
                                first = &t;
                                std::copy(w, w + 3, firstWeights);
                            }
                            if (w[0] > kInsideMargin && w[1] > kInsideMargin &&
                                w[2] > kInsideMargin) {
                                strict.push_back(candidate);
                            }
                        }
                        const bool inRegion =
                            x >= region.x0 && x < region.x1 && y >= region.y0 && y < region.y1;
                        // Pairs are made with the lowest triangle only: A, B and C stacked on one
                        // sample give A-B and A-C, not B-C.
                        for (size_t k = 1; inRegion && k < strict.size(); ++k) {
                            const UvTriangle& a = triangles[strict[0]];
                            const UvTriangle& b = triangles[strict[k]];
                            found.insert({a.mesh, a.face, b.mesh, b.face});
                        }
                        if (first == nullptr) {
                            continue;
                        }
                        // The three weights sum to 1, so the last two fix the point.
                        const MeshPoint point =
                            EvaluateMeshPoint(scene, first->instance, first->face, firstWeights[1],
                                              firstWeights[2], settings.uvSet);
                        // Straight onto the surface; raster positions are texel positions.
                        ShadingSample& sample = samples.emplace_back();
                        sample.point = point.worldPoint;
                        sample.normal = point.worldNormal;
                        sample.tangent = point.worldTangent;
                        sample.handedness = point.handedness;
                        sample.direction = point.worldNormal * -1.0;
                        sample.rasterX = px;
                        // Texel rows count downwards and raster y upwards, as V does. Both raster
                        // values refer to the whole image, so a region gets the same positions as
                        // a full bake.
                        sample.rasterY = height - py;
                        sample.rasterWidth = width;
                        // Points into the scene, which must stay unchanged while the cells are
                        // shaded.
                        sample.worldToObject = &scene.instances[first->instance].worldToObject;
                        sample.hasUv = point.hasUv;
                        sample.uv[0] = point.uv[0];
                        sample.uv[1] = point.uv[1];
                        ++covered;
                    }
                }
                // A texel without covered samples gets no entry, so it stays unfilled and Pad may
                // fill it later.
                if (covered > 0) {
                    texelSamples.emplace_back(
                        static_cast<size_t>(y - work.y0) * work.Width() + (x - work.x0), covered);
                }
            }
        }
        std::vector<float> values(samples.size() * channels);
        // One state per slot of a block, made anew for each cell so that no two threads share one;
        // successive blocks reuse them.
        std::vector<HostState> states(kShadeBlockSamples);
        for (HostState& state : states) {
            state.camera = &camera;
        }
        for (size_t first = 0; first < samples.size(); first += kShadeBlockSamples) {
            // The last block of a cell may be shorter than the rest.
            const size_t count = std::min<size_t>(kShadeBlockSamples, samples.size() - first);
            shader.ShadeBlock(states.data(), &samples[first], static_cast<int>(count),
                              &values[first * channels]);
        }
        const uint64_t shaded = samples.size();
        std::vector<double> sum(channels);
        // Walks on through the samples across texels, which works only because samples and
        // texelSamples were filled in the same loop order.
        size_t next = 0;
        for (const auto& [at, covered] : texelSamples) {
            std::fill(sum.begin(), sum.end(), 0.0);
            for (int k = 0; k < covered; ++k, ++next) {
                const float* sampleValues = &values[next * channels];
                for (size_t c = 0; c < channels; ++c) {
                    sum[c] += sampleValues[c];
                }
            }
            float* texel = texels.At(at);
            for (size_t c = 0; c < channels; ++c) {
                // Divided by the covered samples, not by n * n, so texels on an island's edge do
                // not darken: one hit of 0.8 out of four samples gives 0.8, not 0.2.
                texel[c] = static_cast<float>(sum[c] / covered);
            }
            texels.filled[at] = 1;
        }
        shadingSamples += shaded;
        if (!found.empty()) {
            // Pairs are gathered per cell first, so the lock is taken at most once per cell.
            std::lock_guard<std::mutex> lock(overlapMutex);
            overlaps.insert(found.begin(), found.end());
        }
    };

    BakeResult result;
    const auto start = std::chrono::steady_clock::now();
    result.stats.threads = RunParallel(columns * rows, settings.threads, bakeCell, progress);
    // Pad looks across cell borders, so it comes after the parallel part. Its time counts in the
    // seconds below.
    Pad(texels, work.Width(), work.Height(), std::max(settings.padding, 0), settings.alphaChannels);
    result.stats.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.stats.shadingSamples = shadingSamples;
    // Counts every sample position in the region, covered or not. shadingSamples counts covered
    // ones and includes the margin around the region, so it can be the larger of the two.
    result.stats.pixelSamples = static_cast<uint64_t>(region.Width()) * region.Height() * n * n;

    Image& image = result.image;
    image.width = region.Width();
    image.height = region.Height();
    image.channels = channelCount;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * channels, 0.0f);
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            // Shifts from image to work area positions: for a region starting at 100 with padding
            // 8, work.x0 is 92 and reading starts at column 8.
            const float* texel =
                texels.At(static_cast<size_t>(y - work.y0) * work.Width() + (x - work.x0));
            std::copy(texel, texel + channels, image.Pixel(x - region.x0, y - region.y0));
        }
    }
    // Report only overlaps seen inside the region, so parts of a farm job
    // each name their own.
    result.overlapCount = overlaps.size();
    for (const UvOverlap& overlap : overlaps) {
        // The list is capped, while overlapCount above holds the full number.
        if (result.overlaps.size() == kMaxOverlaps) {
            break;
        }
        result.overlaps.push_back(overlap);
    }
    return result;
}

std::string DescribeOverlaps(const MeshScene& scene, const BakeResult& result) {
    if (result.overlaps.empty()) {
        return {};
    }
    constexpr size_t kNamed = 8;
    // The first pair's mesh is named once at the front; a face is marked with its mesh only where
    // that differs.
    const size_t mesh = result.overlaps.front().firstMesh;
    const auto face = [&](size_t m, size_t f) {
        return std::to_string(f) + (m != mesh ? " of mesh " + scene.meshes[m].name : "");
    };
    std::string text = "UV islands overlap in mesh " + scene.meshes[mesh].name + ": faces";
    for (size_t i = 0; i < std::min(result.overlaps.size(), kNamed); ++i) {
        const UvOverlap& o = result.overlaps[i];
        text += (i == 0 ? " " : ", ") + face(o.firstMesh, o.firstFace) + " and " +
                face(o.secondMesh, o.secondFace);
    }
    // Uses the full count, not the capped list: 1200 pairs give 8 named and "1192 more pairs".
    if (result.overlapCount > kNamed) {
        text += " (and " + std::to_string(result.overlapCount - kNamed) + " more pairs)";
    }
    return text;
}

}  // namespace host
