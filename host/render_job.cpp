/*
 * Renders an image by cutting the wanted region into tiles that a set of threads works through.
 * RenderImage checks the shaders, sizes the image and hands a per-tile job to RunParallel; the job
 * traces the tile's samples, shades runs of hits on one shader as blocks, and averages the results
 * into pixels. The jobs share the image without a lock, because tiles do not overlap, so the image
 * must have its final size before the first thread starts.
 */
#include "host/render_job.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace host {
namespace {

// Numbers the region's tiles row by row from its top left corner. The region's own corner is the
// origin, not the camera image's, so tiles need not sit at multiples of kTileSize.
struct TileGrid {
    ImageRegion region;
    int columns = 0;
    int rows = 0;

    ImageRegion Tile(int index) const {
        const int x0 = region.x0 + (index % columns) * kTileSize;
        const int y0 = region.y0 + (index / columns) * kTileSize;
        // Tiles at the right and bottom edges are cut to the region. With x0 = 10 and x1 = 50
        // there are three columns, and the last runs from 42 to 50 instead of 58.
        return {x0, y0, std::min(x0 + kTileSize, region.x1), std::min(y0 + kTileSize, region.y1)};
    }
};

}  // namespace

// The calling thread does no work items itself: it waits and reports progress. With a count of 0
// one thread still starts, finds nothing to do and is joined, and 1 is returned.
int RunParallel(int count, int threads, const std::function<void(int)>& work,
                const ProgressFunction& progress) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;  // guarded by mutex
    const auto run = [&] {
        // The atomic increment gives each index to exactly one thread. Every thread ends by
        // drawing an index at or past count, so next finishes above count.
        for (int i = next++; i < count; i = next++) {
            work(i);
            bool last = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Counting under the mutex means exactly one thread sees the total reached, and
                // that one wakes the caller.
                last = ++done == count;
            }
            if (last) {
                changed.notify_one();
            }
        }
    };
    const int threadCount = std::max(1, std::min(threads, count));
    std::vector<std::thread> workers;
    try {
        for (int i = 0; i < threadCount; ++i) {
            workers.emplace_back(run);
        }
    } catch (...) {
        // Let the started threads finish the work before giving up.
        for (std::thread& worker : workers) {
            worker.join();
        }
        throw;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The caller wakes at least about every 100 ms to report. If the last item ends while
        // progress is running, the loop just stops, so a final report with done equal to total is
        // not guaranteed.
        while (done < count) {
            changed.wait_for(lock, std::chrono::milliseconds(100));
            if (progress) {
                const int sofar = done;
                // The lock is released so that a slow progress function does not hold up workers
                // that are counting an item as done.
                lock.unlock();
                progress(sofar, count);
                lock.lock();
            }
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return threadCount;
}

RenderStats RenderImage(const HitSource& scene, std::span<const SampleShader* const> shaders,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress) {
    if (shaders.empty()) {
        throw std::invalid_argument("no shader to render with");
    }
    const int channelCount = shaders[0]->ChannelCount();
    for (const SampleShader* shader : shaders) {
        if (shader->ChannelCount() != channelCount) {
            throw std::invalid_argument("the shaders of one render give different channels");
        }
    }
    const Camera& camera = scene.View();
    TileGrid grid;
    grid.region = ResolveRegion(settings.region, camera.Width(), camera.Height());
    // Rounds up, so a partial tile counts: a width of 40 gives (40 + 15) / 16 = 3 columns.
    grid.columns = (grid.region.Width() + kTileSize - 1) / kTileSize;
    grid.rows = (grid.region.Height() + kTileSize - 1) / kTileSize;
    image.width = grid.region.Width();
    image.height = grid.region.Height();
    image.channels = channelCount;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * image.channels, 0.0f);

    std::atomic<uint64_t> shadingSamples{0};
    const int n = settings.samplesPerSide;
    const double weight = 1.0 / (n * n);
    const auto channels = static_cast<size_t>(channelCount);
    const auto renderTile = [&](int index) {
        const ImageRegion tile = grid.Tile(index);
        // The tile's samples in pixel order, shaded in blocks of consecutive
        // hits on one shader, then summed per pixel in that same order.
        const size_t perPixel = static_cast<size_t>(n) * n;
        const size_t sampleCount = static_cast<size_t>(tile.Width()) * tile.Height() * perPixel;
        std::vector<ShadingSample> samples(sampleCount);
        // One past the last shader index marks a sample that shows the background: a miss, or a
        // hit whose shader index is out of range.
        std::vector<size_t> shaderOf(sampleCount, shaders.size());  // none: the background
        size_t at = 0;
        for (int y = tile.y0; y < tile.y1; ++y) {
            for (int x = tile.x0; x < tile.x1; ++x) {
                for (int sy = 0; sy < n; ++sy) {
                    for (int sx = 0; sx < n; ++sx, ++at) {
                        const double rasterX = x + (sx + 0.5) / n;
                        // Image rows count down from the top while raster y counts up, hence the
                        // flip. For a height of 512 and one sample per pixel, row 0 is sampled at
                        // y = 511.5.
                        const double rasterY = (camera.Height() - 1 - y) + (sy + 0.5) / n;
                        const Ray ray = camera.CameraRay(rasterX, rasterY);
                        const std::optional<ShadingHit> hit = scene.Trace(ray);
                        if (hit && hit->shader < shaders.size()) {
                            ShadingSample& sample = samples[at];
                            sample = hit->sample;
                            if (DotProduct(sample.normal, ray.direction) > 0.0) {
                                // The far side: the bitangent keeps pointing along +V.
                                sample.normal = sample.normal * -1.0;
                                sample.handedness = -sample.handedness;
                            }
                            sample.direction = ray.direction;
                            sample.rasterX = rasterX;
                            sample.rasterY = rasterY;
                            sample.rasterWidth = camera.Width();
                            shaderOf[at] = hit->shader;
                        }
                    }
                }
            }
        }
        std::vector<float> values(sampleCount * channels);
        std::vector<HostState> states(kShadeBlockSamples);
        for (HostState& state : states) {
            state.camera = &camera;
        }
        uint64_t shaded = 0;
        for (size_t first = 0; first < sampleCount;) {
            const size_t shader = shaderOf[first];
            if (shader == shaders.size()) {
                shaders[0]->FillBackground(kBackground, &values[first * channels]);
                ++first;
                continue;
            }
            // Extends the block while the shader stays the same, up to kShadeBlockSamples. Shaders
            // 0 0 1 1 1 give a block of two and a block of three; a background sample ends a block
            // too.
            size_t end = first + 1;
            while (end < sampleCount && end - first < static_cast<size_t>(kShadeBlockSamples) &&
                   shaderOf[end] == shader) {
                ++end;
            }
            shaders[shader]->ShadeBlock(states.data(), &samples[first],
                                        static_cast<int>(end - first), &values[first * channels]);
            shaded += end - first;
            first = end;
        }
        std::vector<double> sum(channels);
        at = 0;
        for (int y = tile.y0; y < tile.y1; ++y) {
            for (int x = tile.x0; x < tile.x1; ++x) {
                std::fill(sum.begin(), sum.end(), 0.0);
                for (size_t k = 0; k < perPixel; ++k, ++at) {
                    const float* sampleValues = &values[at * channels];
                    for (size_t c = 0; c < channels; ++c) {
                        sum[c] += sampleValues[c];
                    }
                }
                // The tile's coordinates are the camera image's, but the image holds only the
                // region, so the region's corner is subtracted.
                float* pixel = image.Pixel(x - grid.region.x0, y - grid.region.y0);
                for (size_t c = 0; c < channels; ++c) {
                    pixel[c] = static_cast<float>(sum[c] * weight);
                }
            }
        }
        shadingSamples += shaded;
    };

    const auto start = std::chrono::steady_clock::now();
    RenderStats stats;
    stats.threads = RunParallel(grid.columns * grid.rows, settings.threads, renderTile, progress);
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stats.pixelSamples = static_cast<uint64_t>(image.width) * image.height *
                         settings.samplesPerSide * settings.samplesPerSide;
    // RunParallel has joined its threads by now, so every tile's count is in the total.
    stats.shadingSamples = shadingSamples;
    return stats;
}

RenderStats RenderImage(const HitSource& scene, const SampleShader& shader,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress) {
    const SampleShader* const shaders[] = {&shader};
    return RenderImage(scene, shaders, settings, image, progress);
}

}  // namespace host
