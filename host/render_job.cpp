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

void RenderRows(const Scene& scene, const SampleShader& shader, const RenderSettings& settings,
                Image& image, SharedProgress& shared) {
    HostState hostState{};
    hostState.scene = &scene;
    const int n = settings.samplesPerSide;
    const double weight = 1.0 / (n * n);
    const auto channels = static_cast<size_t>(image.channels);
    std::vector<double> sum(channels);
    std::vector<float> values(channels);
    uint64_t shaded = 0;
    for (int row = shared.nextRow++; row < image.height; row = shared.nextRow++) {
        for (int x = 0; x < image.width; ++x) {
            std::fill(sum.begin(), sum.end(), 0.0);
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const double rasterX = x + (sx + 0.5) / n;
                    const double rasterY = (image.height - 1 - row) + (sy + 0.5) / n;
                    const Ray ray = scene.CameraRay(rasterX, rasterY);
                    const std::optional<SurfaceHit> hit = scene.Intersect(ray);
                    if (hit) {
                        ShadingSample sample;
                        sample.point = hit->point;
                        sample.normal = hit->normal;
                        sample.tangent = hit->tangent;
                        sample.direction = ray.direction;
                        sample.rasterX = rasterX;
                        sample.rasterY = rasterY;
                        shader.Shade(hostState, sample, values.data());
                        ++shaded;
                    } else {
                        shader.FillBackground(kBackground, values.data());
                    }
                    for (size_t c = 0; c < channels; ++c) {
                        sum[c] += values[c];
                    }
                }
            }
            float* pixel = &image.pixels[(static_cast<size_t>(row) * image.width + x) * channels];
            for (size_t c = 0; c < channels; ++c) {
                pixel[c] = static_cast<float>(sum[c] * weight);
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

RenderStats RenderImage(const Scene& scene, const SampleShader& shader,
                        const RenderSettings& settings, Image& image,
                        const ProgressFunction& progress) {
    image.width = scene.Width();
    image.height = scene.Height();
    image.channels = shader.ChannelCount();
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * image.channels, 0.0f);
    SharedProgress shared;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    const int threadCount = std::max(1, std::min(settings.threads, image.height));
    try {
        for (int i = 0; i < threadCount; ++i) {
            workers.emplace_back(RenderRows, std::cref(scene), std::cref(shader),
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
