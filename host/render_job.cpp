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

struct SharedProgress {
    std::atomic<int> nextRow{0};
    std::atomic<uint64_t> shadingSamples{0};
    std::mutex mutex;
    std::condition_variable changed;
    int rowsDone = 0;  // guarded by mutex
};

void RenderRows(const Scene& scene, ShaderInstance& instance, ShadeFunction shade,
                const RenderSettings& settings, Image& image, SharedProgress& shared) {
    HostState hostState{};
    hostState.scene = &scene;
    const int n = settings.samplesPerSide;
    const double weight = 1.0 / (n * n);
    uint64_t shaded = 0;
    for (int row = shared.nextRow++; row < image.height; row = shared.nextRow++) {
        for (int x = 0; x < image.width; ++x) {
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const double rasterX = x + (sx + 0.5) / n;
                    const double rasterY = (image.height - 1 - row) + (sy + 0.5) / n;
                    const Ray ray = scene.CameraRay(rasterX, rasterY);
                    const std::optional<SurfaceHit> hit = scene.Intersect(ray);
                    float color[4] = {kBackground[0], kBackground[1], kBackground[2],
                                      kBackground[3]};
                    if (hit) {
                        // A fresh state per sample: the shader may replace the normal.
                        hostState.rasterX = rasterX;
                        hostState.rasterY = rasterY;
                        miState& state = hostState.state;
                        state.point = {static_cast<float>(hit->point.x),
                                       static_cast<float>(hit->point.y),
                                       static_cast<float>(hit->point.z)};
                        state.normal = {static_cast<float>(hit->normal.x),
                                        static_cast<float>(hit->normal.y),
                                        static_cast<float>(hit->normal.z)};
                        state.dir = {static_cast<float>(ray.direction.x),
                                     static_cast<float>(ray.direction.y),
                                     static_cast<float>(ray.direction.z)};
                        state.shader = instance.Function();
                        miColor result{0.0f, 0.0f, 0.0f, 0.0f};
                        shade(&result, &state, &instance.Parameters());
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
            const size_t first = (static_cast<size_t>(row) * image.width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                const auto mean = static_cast<float>(sum[c] * weight);
                image.linear[first + c] = mean;
                image.rgba[first + c] = ToByte(mean);
            }
        }
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            last = ++shared.rowsDone == image.height;
        }
        if (last) {
            shared.changed.notify_one();
        }
    }
    shared.shadingSamples += shaded;
}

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

RenderStats RenderImage(const Scene& scene, ShaderInstance& instance, ShadeFunction shade,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress) {
    image.width = scene.Width();
    image.height = scene.Height();
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    image.linear.assign(image.rgba.size(), 0.0f);
    SharedProgress shared;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    const int threadCount = std::max(1, std::min(settings.threads, image.height));
    try {
        for (int i = 0; i < threadCount; ++i) {
            workers.emplace_back(RenderRows, std::cref(scene), std::ref(instance), shade,
                                 std::cref(settings), std::ref(image), std::ref(shared));
        }
    } catch (...) {
        // Let the started threads finish their rows before giving up.
        for (std::thread& worker : workers) {
            worker.join();
        }
        throw;
    }
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        while (shared.rowsDone < image.height) {
            shared.changed.wait_for(lock, std::chrono::milliseconds(100));
            if (progress) {
                const int done = shared.rowsDone;
                lock.unlock();
                progress(done, image.height);
                lock.lock();
            }
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    RenderStats stats;
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stats.pixelSamples = static_cast<uint64_t>(image.width) * image.height *
                         settings.samplesPerSide * settings.samplesPerSide;
    stats.shadingSamples = shared.shadingSamples;
    stats.threads = threadCount;
    return stats;
}

}  // namespace host
