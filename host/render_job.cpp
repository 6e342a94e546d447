#include "host/render_job.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {
namespace {

struct TileGrid {
    ImageRegion region;
    int columns = 0;
    int rows = 0;

    ImageRegion Tile(int index) const {
        const int x0 = region.x0 + (index % columns) * kTileSize;
        const int y0 = region.y0 + (index / columns) * kTileSize;
        return {x0, y0, std::min(x0 + kTileSize, region.x1), std::min(y0 + kTileSize, region.y1)};
    }
};

}  // namespace

uint8_t ToByte(float value) {
    if (!(value > 0.0f)) {
        return 0;  // also NaN
    }
    if (value >= 1.0f) {
        return 255;
    }
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

int RunParallel(int count, int threads, const std::function<void(int)>& work,
                const ProgressFunction& progress) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;  // guarded by mutex
    const auto run = [&] {
        for (int i = next++; i < count; i = next++) {
            work(i);
            bool last = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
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
        while (done < count) {
            changed.wait_for(lock, std::chrono::milliseconds(100));
            if (progress) {
                const int sofar = done;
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

RenderStats RenderImage(const HitSource& scene, std::span<ShaderInstance* const> instances,
                        ShadeFunction shade, const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress) {
    const Camera& camera = scene.View();
    TileGrid grid;
    grid.region = ResolveRegion(settings.region, camera.Width(), camera.Height());
    grid.columns = (grid.region.Width() + kTileSize - 1) / kTileSize;
    grid.rows = (grid.region.Height() + kTileSize - 1) / kTileSize;
    image.width = grid.region.Width();
    image.height = grid.region.Height();
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);

    std::atomic<uint64_t> shadingSamples{0};
    const int n = settings.samplesPerSide;
    const double weight = 1.0 / (n * n);
    const auto renderTile = [&](int index) {
        const ImageRegion tile = grid.Tile(index);
        HostState hostState{};
        hostState.camera = &camera;
        uint64_t shaded = 0;
        for (int y = tile.y0; y < tile.y1; ++y) {
            for (int x = tile.x0; x < tile.x1; ++x) {
                double sum[4] = {0.0, 0.0, 0.0, 0.0};
                for (int sy = 0; sy < n; ++sy) {
                    for (int sx = 0; sx < n; ++sx) {
                        const double rasterX = x + (sx + 0.5) / n;
                        const double rasterY = (camera.Height() - 1 - y) + (sy + 0.5) / n;
                        const Ray ray = camera.CameraRay(rasterX, rasterY);
                        const std::optional<ShadingHit> hit = scene.Trace(ray);
                        float color[4] = {kBackground[0], kBackground[1], kBackground[2],
                                          kBackground[3]};
                        if (hit && hit->shader < instances.size()) {
                            ShaderInstance& instance = *instances[hit->shader];
                            // A fresh state per sample: the shader may replace the normal.
                            FillShadingState(*hit, ray.direction, rasterX, rasterY, camera.Width(),
                                             instance.Function(), hostState);
                            miColor result{0.0f, 0.0f, 0.0f, 0.0f};
                            shade(&result, &hostState.state, &instance.Parameters());
                            ++shaded;
                            color[0] = result.r;
                            color[1] = result.g;
                            color[2] = result.b;
                            color[3] = result.a;
                        }
                        for (int c = 0; c < 4; ++c) {
                            sum[c] += color[c];
                        }
                    }
                }
                uint8_t* pixel =
                    &image.rgba[(static_cast<size_t>(y - grid.region.y0) * image.width +
                                 (x - grid.region.x0)) *
                                4];
                for (int c = 0; c < 4; ++c) {
                    pixel[c] = ToByte(static_cast<float>(sum[c] * weight));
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
    stats.shadingSamples = shadingSamples;
    return stats;
}

}  // namespace host
